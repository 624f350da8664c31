#pragma once
// The player tab (Tplayform): the user highlights a Quarver file, sets the playback options of
// four pages (Common, Display, Sound, Expert) and presses "&Play"; the form builds the player's
// command line and hands it to the command engine. The same tab plays the most recent video again,
// opens the analysis, makes a self-running executable and changes a file's frame rate for good.
// The layout lives in resources/Play.ui and one .ui file per page (PlayCommonPage.ui, ...); this
// class holds the handlers, named after control and event, and copies its controls into a
// PlayerOptions record (engine/player.h), which holds every rule that needs no widget.
#include <QWidget>

#include <memory>
#include <string>

#include "engine/player.h"

namespace Ui {
class PlayForm;
class PlayCommonPage;
class PlayDisplayPage;
class PlaySoundPage;
class PlayExpertPage;
} // namespace Ui

namespace qv {

class Engine;
class FileList;
class Tselff;

class Tplayform : public QWidget {
    Q_OBJECT

public:
    explicit Tplayform(Engine& engine, QWidget* parent = nullptr);
    ~Tplayform() override;

    // The option record from the controls as they stand, and back.
    PlayerOptions Options() const;
    void SetOptions(const PlayerOptions& options);
    // The player's switch block from the controls (also what the executable maker gets).
    std::string PlayerSwitches() const;
    // The full name of the highlighted file; empty when none is highlighted.
    std::string HighlightedFile() const;
    // The track mask the seven track boxes edit.
    uint8_t TrackMask() const { return trackMask_; }
    // The executable maker while it is open from this tab, or null.
    Tselff* Maker() const { return maker_; }

    // The main window refreshes the file lists with this after a tool has reported: the tab's
    // own list and, while the executable maker is open, the maker's output list.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormCreate();
    void FormClose();
    void playfileChange();
    void playfileDblClick();
    void playplayClick();
    void lastClick();
    void tuneClick();
    void selfplayClick();
    void playpermClick();
    void playdefClick();
    void playmainClick();
    void playtabChange(int page, bool* allow);
    void playtrackClick(int track, bool ticked);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FileList* fileList() const;
    std::string listDirectory() const;
    void showPage(int page, bool moveFocus);

    Engine& engine_;
    std::unique_ptr<Ui::PlayForm> form_;
    std::unique_ptr<Ui::PlayCommonPage> commonPage_;
    std::unique_ptr<Ui::PlayDisplayPage> displayPage_;
    std::unique_ptr<Ui::PlaySoundPage> soundPage_;
    std::unique_ptr<Ui::PlayExpertPage> expertPage_;
    uint8_t trackMask_ = kAllTracks;
    Tselff* maker_ = nullptr;
    int pageGuard_ = 0;
    bool closed_ = false;
};

} // namespace qv

#pragma once
// The self-running executable maker (Tselff, "Compile Quarver Executable"): joins a player, its
// switches and Quarver files into one program with the compile tool. Opened modally from the
// player tab with the highlighted video and the tab's player switches. While it is open, its own
// file picker has the file manager menus and tool reports come to it first (it passes them on to
// the main window); both go back when it closes. The layout lives in resources/Self.ui; the
// rules without widgets in engine/selfmaker.h.
#include <QDialog>

#include <memory>
#include <string>

#include "engine/filemanager.h"
#include "engine/selfmaker.h"
#include "platform/report.h"

namespace Ui {
class SelfForm;
} // namespace Ui

namespace qv {

class Engine;
class PickerDialogScope;

class Tselff : public QDialog {
    Q_OBJECT

public:
    // `owner` is the form that opens the maker (the player tab).
    Tselff(Engine& engine, QWidget* owner = nullptr);
    ~Tselff() override;

    // Shows the maker modally for one video (a full name) and the player switches to start with.
    void Execute(const std::string& inputFile, const std::string& playerSwitches);

    // The system chosen: the option buttons are tested MS-DOS first, then Windows 3.1.
    TargetSystem System() const;
    // Where tool reports go while the maker is open; 0 without a report channel.
    plat::WindowHandle Handle() const { return handle_; }

    // The output list read again, after the compile tool has reported.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormShow();
    void FormClose();
    void outtextChange();
    void outfileChange();
    void outokClick();
    void ListClick();

    // Closing by any road (Co&mpile never closes) gives back what the maker took over.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Engine& engine_;
    std::unique_ptr<Ui::SelfForm> form_;
    std::string inputFile_;
    std::string playerSwitches_;
    // What the maker takes over while it is open, given back by FormClose.
    bool shown_ = false;
    int savedHelpTopic_ = 0;
    std::unique_ptr<PickerDialogScope> scope_;
    plat::WindowHandle handle_ = 0;
    std::string savedDirectory_;
    // The output list's highlighted file when the output field last followed it.
    std::string shownHighlight_;
};

} // namespace qv

#pragma once
// The compressor tab (Tquarvform): the user highlights files, sets the options of five pages and
// presses "&Quarv"; the form builds one QuarvC command line and hands it to the command engine.
// The layout lives in resources/Quarv.ui and one .ui file per page (QuarvQuarvPage.ui, ...); this
// class holds the handlers, named after control and event, and the state between them. Every
// value comes from GlobalSettings when the form is created and goes back when it is closed.
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;

namespace Ui {
class QuarvForm;
class QuarvQuarvPage;
class QuarvPalettePage;
class QuarvFramePage;
class QuarvSoundPage;
class QuarvExpertPage;
} // namespace Ui

namespace qv {

class Engine;
class FileListView;
struct Quarv;

class Tquarvform : public QWidget {
    Q_OBJECT

public:
    explicit Tquarvform(Engine& engine, QWidget* parent = nullptr);
    ~Tquarvform() override;

    // The switch block of the command line from the controls as they stand (without the frame
    // settings switch, which needs its file).
    std::string SwitchBlock() const;
    // The file list the action works on (`quarvfile`).
    FileListView& FileList() const;

    // The type menu and its items, in the order of the output types, then the two flags.
    QMenu* typemenu;
    QAction* outputTypes[9];
    QAction* mixorig;
    QAction* overwrite;

    // The main window refreshes the file list with this after a tool has reported.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormCreate();
    void FormClose();
    void quarvfileChange();
    void quarvquarvClick();
    void quarvdefClick();
    void quarvmainClick();
    void outtypeClick();
    void SetOutputType(int index);
    void regcomptypeChange();
    void keycomptypeChange();
    void regeditChange();
    void keyeditChange();
    void quarvtabChange(int page, bool* allow);
    void browsepalClick();
    void palnameChange();
    void mixrateClick();
    void mixrateExit();
    void Timer1Timer();
    void mixlossyChange();
    void dosoundClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Quarv& settings() const;
    void amountTypeChange(bool key);
    void amountChange(bool key);
    void toggleFlag(bool& flag, QAction* item);

    Engine& engine_;
    std::unique_ptr<Ui::QuarvForm> form_;
    std::unique_ptr<Ui::QuarvQuarvPage> quarvPage_;
    std::unique_ptr<Ui::QuarvPalettePage> palettePage_;
    std::unique_ptr<Ui::QuarvFramePage> framePage_;
    std::unique_ptr<Ui::QuarvSoundPage> soundPage_;
    std::unique_ptr<Ui::QuarvExpertPage> expertPage_;
    int amountGuard_ = 0;
    int pageGuard_ = 0;
    bool closed_ = false;
};

} // namespace qv

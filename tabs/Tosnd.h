#pragma once
// The sound processor tab (Ttosndform): the user highlights files with sound, sets the output rate,
// quality and channels and, where needed, how to read the input, and presses "&Convert"; the form
// builds one AudProc command line and hands it to the command engine. The layout lives in
// resources/Tosnd.ui with one .ui file per option page; this class holds the handlers, named after
// control and event, and the state between them. The rules themselves (switch block, typed rate,
// defaults, settings keys) are the engine's (engine/tosnd.h): the form fills a TosndOptions from
// its controls and calls them.
#include <QWidget>

#include <memory>
#include <string>

#include "engine/tosnd.h"

namespace Ui {
class TosndForm;
class TosndOutputPage;
class TosndInputPage;
} // namespace Ui

namespace qv {

class Engine;
class FileListView;

class Ttosndform : public QWidget {
    Q_OBJECT

public:
    explicit Ttosndform(Engine& engine, QWidget* parent = nullptr);
    ~Ttosndform() override;

    // The options as the controls show them now.
    TosndOptions Options() const;
    // The switch block "&Convert" would hand to AudProc.
    std::string SwitchBlock() const;
    // The file list the action works on.
    FileListView* FileList() const;

    // The main window refreshes the file list with this after a tool has reported.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormCreate();
    void FormClose();
    void tosndfileChange();
    void tosndtosndClick();
    void tosnddefClick();
    void tosndmainClick();
    void tosndtabChange(int page, bool* allow);
    void inputtypeChange();
    void tosndrateClick();
    void tosndrateExit();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SoundProcessor& settings() const;
    // Puts the options' control values into the controls (not the picker, page or rate list).
    void showOptions(const TosndOptions& options);

    Engine& engine_;
    std::unique_ptr<Ui::TosndForm> form_;
    std::unique_ptr<Ui::TosndOutputPage> outputPage_;
    std::unique_ptr<Ui::TosndInputPage> inputPage_;
    int pageGuard_ = 0;
    bool ready_ = false;
    bool closed_ = false;
};

} // namespace qv

#pragma once
// The Scriptor tab (Tscriptform): runs a highlighted QuarvScript program, or edits one on its
// edit page and runs that. The layout lives in resources/Script.ui with one .ui file per page
// (ScriptHandlingPage.ui, ScriptEditPage.ui); this class holds the handlers, named after control
// and event. The form lives only while its tab is shown, so the script being edited goes into
// GlobalSettings::ScriptRun when the form closes and comes back from there when it is created;
// the main window asks about unsaved changes when the program closes (SaveKeptScript while the
// tab is not shown).
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QTimer;

namespace Ui {
class ScriptForm;
class ScriptHandlingPage;
class ScriptEditPage;
} // namespace Ui

namespace qv {

class Engine;
struct ScriptRunState;

class Tscriptform : public QWidget {
    Q_OBJECT

public:
    explicit Tscriptform(Engine& engine, QWidget* parent = nullptr);
    ~Tscriptform() override;

    // The save question for the script in the text box (Save As straight away when forced): true
    // when the caller may go on. A Save As renames the edit page after the new name.
    bool SaveScript(bool forceSaveAs);

    QMenu* scriptmenu;
    QTimer* Timer;

    // A script handed to the program from outside: highlighted in the file list and, while the
    // "Script Handling" page is shown, opened in the editor as "&Edit" opens it.
    void OpenScript(const std::string& file);

    // The main window refreshes the file list with this after a tool has reported.
    Q_INVOKABLE void RefreshFileLists();

    // Handlers, by control and event.
    void FormCreate();
    void FormClose();
    void scripttabChange();
    void scriptfileChange();
    void scripteditClick();
    void scriptnewClick();
    void saveasClick();
    void scriptrunClick();
    void scriptmainClick();
    void scriptmenufindClick();
    void scriptmenugotoClick();
    void scriptmenuhelpClick();
    void TimerTimer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScriptRunState& state() const;
    bool editPageShown() const;
    void renameEditPage();
    void showEditPage();

    Engine& engine_;
    std::unique_ptr<Ui::ScriptForm> form_;
    std::unique_ptr<Ui::ScriptHandlingPage> handlingPage_;
    std::unique_ptr<Ui::ScriptEditPage> editPage_;
    int lastLineShown_ = 0;
    int pageGuard_ = 0;
    bool closed_ = false;
};

// The main window's save question for the script kept while the Scriptor is not shown, with the
// same values as SaveScript (the picker's remembered directory for an untitled script). Updates
// the kept name and change flag; true when the program may close.
bool SaveKeptScript(Engine& engine);

} // namespace qv

#pragma once
// The Command tab (Tcommandform): a small shell on top of the command engine. Lines typed into
// `commandtorun` run through RunCommand; `commandhistory` shows the engine's CommandHistory while
// the tab is open.
#include <QWidget>

#include <cstddef>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class Engine;
class HistoryBox;

class Tcommandform : public QWidget {
    Q_OBJECT

public:
    explicit Tcommandform(Engine& engine, QWidget* parent = nullptr);
    ~Tcommandform() override;

    // Makes the box the history's view (the main window does this once the form is docked) and
    // puts its caret at the end of the text.
    void AttachHistory();
    // Highlights one line of the history, numbered as CommandHistory::LinesGone counts (a line
    // that has gone from the top: the first line), and scrolls to it.
    void ShowHistoryLine(std::size_t number);

    QGroupBox* commandgroup;
    QLineEdit* commandtorun;
    QGroupBox* historygroup;
    QPlainTextEdit* commandhistory;
    QPushButton* commandmain;
    QPushButton* commandhelp;
    QPushButton* commandhow;
    QPushButton* commandrun;
    QPushButton* newbatch;

    QMenu* histmenu;
    QAction* histmenucopy;
    QAction* histclear;
    QAction* histmenusaveas;
    QAction* histmenujobs;
    QMenu* commandmenu;
    QAction* commandmenucmds;
    QAction* commandmenudirs;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commandrunClick();
    void commandtorunChange(const QString& text);
    void commandtorunEnter();
    void recall(bool up);
    void escapeInField();
    void copyHistory();
    void clearHistory();
    void saveHistoryAs();
    void recentCommands();
    void recentDirectories();
    void requestMainTab();

    Engine& engine_;
    HistoryBox* box_;
    bool firstEntry_ = true;
    // Esc was pressed in the history box (it acts on the release).
    bool escapePressed_ = false;
};

} // namespace qv

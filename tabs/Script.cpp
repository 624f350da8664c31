#include "tabs/Script.h"

#include "dialogs/Edit.h"
#include "dialogs/Mess.h"
#include "engine/engine.h"
#include "engine/filemanager.h"
#include "engine/listfile.h"
#include "engine/picker.h"
#include "engine/script.h"
#include "platform/files.h"
#include "ui_Script.h"
#include "ui_ScriptEditPage.h"
#include "ui_ScriptHandlingPage.h"
#include "widgets/Notebook.h"
#include "widgets/WButton.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"
#include "widgets/panel.h"
#include "widgets/text8.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace qv {

namespace {

QString Q8(const std::string& text) {
    return FromText8(text);
}
std::string T8(const QString& text) {
    return ToText8(text);
}

// The kept lines as the text box shows them, and back, closing line end and all.
QString TextOfLines(const TextList& lines) {
    return Q8(EditorText(lines));
}
TextList LinesOfText(const QString& text) {
    return EditorLines(T8(text));
}

SaveChangesOptions ScriptSaveOptions(bool forceSaveAs, const std::string& directory) {
    SaveChangesOptions options;
    options.helpTopic = kScriptSaveHelpTopic;
    options.forceSaveAs = forceSaveAs;
    options.defaultExtension = QLatin1String(kScriptDefaultExtension);
    options.filterList = QLatin1String(kScriptFileFilter);
    options.defaultDirectory = Q8(directory);
    return options;
}

// A page caption shows "&" as an accelerator unless it is doubled.
QString TabCaption(const std::string& text) {
    return Q8(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

Tscriptform::Tscriptform(Engine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), form_(std::make_unique<Ui::ScriptForm>()),
      handlingPage_(std::make_unique<Ui::ScriptHandlingPage>()),
      editPage_(std::make_unique<Ui::ScriptEditPage>()) {
    form_->setupUi(this);
    handlingPage_->setupUi(form_->scripthandlingpage);
    editPage_->setupUi(form_->scripteditpage);
    MakeLoweredPanel(form_->scriptline);
    setFixedSize(size());

    QPlainTextEdit* memo = editPage_->scriptmemo;
    memo->installEventFilter(this);
    // Lines are counted as the text box shows them: one line per paragraph, never wrapped.
    memo->setWordWrapMode(QTextOption::NoWrap);

    scriptmenu = new QMenu(memo);
    scriptmenu->setObjectName(QStringLiteral("scriptmenu"));
    const auto makeItem = [this, memo](const char* name, const QString& caption, QKeySequence key,
                                       auto action) {
        QAction* item = scriptmenu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(key);
        // The shortcuts belong to the text box: Ctrl+C in the file list is not a copy of text.
        item->setShortcutContext(Qt::WidgetShortcut);
        memo->addAction(item);
        connect(item, &QAction::triggered, this, action);
        return item;
    };
    QAction* undo = makeItem("scriptmenuundo", QStringLiteral("&Undo"),
                             QKeySequence(Qt::CTRL | Qt::Key_Z), [memo] { memo->undo(); });
    QAction* cut = makeItem("scriptmenucut", QStringLiteral("Cu&t"),
                            QKeySequence(Qt::CTRL | Qt::Key_X), [memo] { memo->cut(); });
    QAction* copy = makeItem("scriptmenucopy", QStringLiteral("&Copy"),
                             QKeySequence(Qt::CTRL | Qt::Key_C), [memo] { memo->copy(); });
    makeItem("scriptmenupaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
             [memo] { memo->paste(); });
    scriptmenu->addSeparator()->setObjectName(QStringLiteral("scriptmenusep"));
    makeItem("scriptmenufind", QStringLiteral("&Find Text"), QKeySequence(Qt::CTRL | Qt::Key_F),
             [this] { scriptmenufindClick(); });
    makeItem("scriptmenugoto", QStringLiteral("&Goto Line"), QKeySequence(Qt::CTRL | Qt::Key_G),
             [this] { scriptmenugotoClick(); });
    scriptmenu->addSeparator()->setObjectName(QStringLiteral("scriptmenusep2"));
    makeItem("scriptmenuhelp", QStringLiteral("Help on Current Command"),
             QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { scriptmenuhelpClick(); });
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo, undo, cut, copy](QPoint at) {
                undo->setEnabled(memo->document()->isUndoAvailable());
                const bool selection = memo->textCursor().hasSelection();
                cut->setEnabled(selection);
                copy->setEnabled(selection);
                scriptmenu->exec(memo->viewport()->mapToGlobal(at));
                // The shortcuts stay live whatever the menu showed.
                for (QAction* item : {undo, cut, copy})
                    item->setEnabled(true);
            });

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    connect(Timer, &QTimer::timeout, this, &Tscriptform::TimerTimer);

    connect(form_->scripttab, &QTabWidget::currentChanged, this, &Tscriptform::scripttabChange);
    connect(form_->scriptedit, &QPushButton::clicked, this, &Tscriptform::scripteditClick);
    connect(form_->scriptnew, &QPushButton::clicked, this, &Tscriptform::scriptnewClick);
    connect(form_->saveas, &QPushButton::clicked, this, &Tscriptform::saveasClick);
    connect(form_->scriptrun, &QPushButton::clicked, this, &Tscriptform::scriptrunClick);
    connect(form_->scriptmain, &QPushButton::clicked, this, &Tscriptform::scriptmainClick);
    connect(form_->scripthelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    connect(form_->scripthow, &QPushButton::clicked, this, [] { ShowHowDoI(); });
    connect(handlingPage_->scriptfile, &FileList::changed, this, &Tscriptform::scriptfileChange);

    FormCreate();
}

Tscriptform::~Tscriptform() = default;

ScriptRunState& Tscriptform::state() const {
    return engine_.settings.ScriptRun;
}

bool Tscriptform::editPageShown() const {
    return form_->scripttab->currentIndex() == kScriptEditPage;
}

void Tscriptform::FormCreate() {
    const QuarvScript& s = engine_.settings.Script;
    FileList* list = handlingPage_->scriptfile;
    handlingPage_->scriptfilter->setFilter(kScriptFileFilter);
    InitFilePicker(engine_, list, handlingPage_->scriptdir, handlingPage_->scriptdrive,
                   handlingPage_->scriptfilter, s.Filter, s.Directory, s.Filename);
    // A double click (or Enter) on a script runs it rather than showing its text.
    disconnect(list, &FileList::opened, nullptr, nullptr);
    connect(list, &FileList::opened, this, [this] { scriptrunClick(); });

    lastLineShown_ = 0;
    QPlainTextEdit* memo = editPage_->scriptmemo;
    memo->setPlainText(TextOfLines(state().Lines));
    memo->document()->setModified(state().Modified);

    ++pageGuard_;
    form_->scripttab->setCurrentIndex(state().Page == kScriptEditPage ? kScriptEditPage
                                                                      : kScriptHandlingPage);
    --pageGuard_;
    renameEditPage();
    Timer->setInterval(kScriptTimerFirstInterval);
    scripttabChange();
}

void Tscriptform::FormClose() {
    if (closed_) return;
    closed_ = true;
    Timer->stop();
    QuarvScript& s = engine_.settings.Script;
    SaveFilePicker(handlingPage_->scriptfile, s.Directory, s.Filename);
    s.Filter = static_cast<uint8_t>(std::max(0, handlingPage_->scriptfilter->currentIndex()));
    QPlainTextEdit* memo = editPage_->scriptmemo;
    ScriptRunState& kept = state();
    kept.Page = static_cast<uint8_t>(form_->scripttab->currentIndex());
    kept.Modified = memo->document()->isModified();
    kept.Lines = LinesOfText(memo->toPlainText());
    // A caret the timer has not put back yet (the edit page was never shown) stays kept.
    if (kept.CaretPosition == 0) kept.CaretPosition = memo->textCursor().selectionStart();
}

void Tscriptform::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void Tscriptform::keyPressEvent(QKeyEvent* event) {
    // "Back to &Main" is the Escape button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        form_->scriptmain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Tscriptform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editPage_->scriptmemo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            engine_.ui().SetTabRequest(kTabRequestMain);
            return true;
        }
        // Ctrl+Page Down goes to the end of the text, as Ctrl+End does.
        if (key->key() == Qt::Key_PageDown && key->modifiers() == Qt::ControlModifier) {
            editPage_->scriptmemo->moveCursor(QTextCursor::End);
            editPage_->scriptmemo->ensureCursorVisible();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tscriptform::RefreshFileLists() {
    RefreshFileList(engine_, *handlingPage_->scriptfile, {});
}

void Tscriptform::renameEditPage() {
    form_->scripttab->setTabText(kScriptEditPage, TabCaption(ScriptEditCaption(state().FileName)));
}

void Tscriptform::scripttabChange() {
    if (pageGuard_ > 0) return;
    const bool highlighted = !HighlightedFile(*handlingPage_->scriptfile).empty();
    const ScriptPageView view = ScriptPageChange(form_->scripttab->currentIndex(), highlighted);
    form_->scriptline->setVisible(view.linePanelShown);
    form_->scriptedit->setText(QLatin1String(view.editCaption));
    form_->scriptrun->setEnabled(view.runEnabled);
    form_->scriptedit->setEnabled(view.runEnabled);
    form_->saveas->setEnabled(view.saveAsEnabled);
    if (view.timerRunning)
        Timer->start();
    else
        Timer->stop();
    if (view.focusTextBox)
        editPage_->scriptmemo->setFocus();
    else
        handlingPage_->scriptfile->setFocus();
}

void Tscriptform::scriptfileChange() {
    if (engine_.FileListBusy > 0 || editPageShown()) return;
    const bool highlighted = !HighlightedFile(*handlingPage_->scriptfile).empty();
    form_->scriptrun->setEnabled(highlighted);
    form_->scriptedit->setEnabled(highlighted);
}

bool Tscriptform::SaveScript(bool forceSaveAs) {
    QString name = Q8(state().FileName);
    const bool goOn =
        SaveChanges(name, editPage_->scriptmemo,
                    ScriptSaveOptions(forceSaveAs, handlingPage_->scriptfile->Directory()));
    state().FileName = T8(name);
    renameEditPage();
    return goOn;
}

void Tscriptform::showEditPage() {
    form_->scripttab->setCurrentIndex(kScriptEditPage);
    // Already on the edit page the notebook reports no change; the page still gets its state.
    scripttabChange();
    editPage_->scriptmemo->setFocus();
}

void Tscriptform::OpenScript(const std::string& file) {
    if (!TakeFileName(*handlingPage_->scriptfile, file)) return;
    handlingPage_->scriptfile->Changed();
    if (!editPageShown()) scripteditClick();
}

void Tscriptform::scripteditClick() {
    if (editPageShown()) {
        SaveScript(false);
        engine_.AddRecentFile(state().FileName);
        return;
    }
    const std::string file = HighlightedFile(*handlingPage_->scriptfile);
    if (file.empty() || !SaveScript(false)) return;
    const std::optional<std::string> content = plat::ReadWholeFile(file);
    if (!content) {
        // The script in the editor stays as it was.
        ShowError(QStringLiteral("Error, cannot open file: ") + Q8(file));
        return;
    }
    QPlainTextEdit* memo = editPage_->scriptmemo;
    memo->setPlainText(Q8(TextFromFileContent(*content)));
    state().FileName = file;
    state().CaretPosition = 0;
    renameEditPage();
    showEditPage();
    memo->document()->setModified(false);
    engine_.AddRecentFile(file);
}

void Tscriptform::scriptnewClick() {
    if (!SaveScript(false)) return;
    QPlainTextEdit* memo = editPage_->scriptmemo;
    memo->clear();
    state().FileName.clear();
    state().CaretPosition = 0;
    renameEditPage();
    showEditPage();
    memo->document()->setModified(false);
}

void Tscriptform::saveasClick() {
    SaveScript(true);
    engine_.AddRecentFile(state().FileName);
}

void Tscriptform::scriptrunClick() {
    if (!editPageShown()) {
        FileList* list = handlingPage_->scriptfile;
        const std::string file = HighlightedFile(*list);
        if (file.empty()) return;
        const ScriptRunCommand run = ScriptRunFromList(file, list->Directory());
        engine_.RunCommand(run.directory, run.commandLine);
        engine_.AddRecentFile(file);
        return;
    }
    if (!SaveScript(false)) return;
    if (state().FileName.empty()) {
        ShowError(QLatin1String(kScriptNotSavedError));
        return;
    }
    const ScriptRunCommand run = ScriptRunFromEditor(state().FileName);
    engine_.RunCommand(run.directory, run.commandLine);
    engine_.AddRecentFile(state().FileName);
}

void Tscriptform::scriptmainClick() {
    engine_.ui().SetTabRequest(kTabRequestMain);
}

void Tscriptform::scriptmenufindClick() {
    QString findText = Q8(engine_.settings.Script.FindText);
    FindInText(findText, editPage_->scriptmemo);
    engine_.settings.Script.FindText = T8(findText);
}

void Tscriptform::scriptmenugotoClick() {
    QString gotoText = Q8(engine_.settings.Script.GotoLine);
    GotoLine(gotoText, editPage_->scriptmemo);
    engine_.settings.Script.GotoLine = T8(gotoText);
}

void Tscriptform::scriptmenuhelpClick() {
    const QTextCursor caret = editPage_->scriptmemo->textCursor();
    // A selection over several lines has paragraph separators where the line breaks were.
    QString selection = caret.selectedText();
    selection.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const std::string keyword = ScriptHelpKeyword(T8(selection), T8(caret.block().text()));
    if (!keyword.empty()) SearchHelp(Q8(keyword));
}

void Tscriptform::TimerTimer() {
    QPlainTextEdit* memo = editPage_->scriptmemo;
    const ScriptCaretStep step = TakeKeptCaret(state());
    if (step.putCaret) {
        QTextCursor caret = memo->textCursor();
        caret.setPosition(std::clamp(step.position, 0, memo->document()->characterCount() - 1));
        memo->setTextCursor(caret);
        memo->ensureCursorVisible();
    }
    if (Timer->interval() != step.interval) Timer->setInterval(step.interval);
    if (!memo->hasFocus()) return;
    const int line = memo->textCursor().blockNumber();
    if (ScriptLineChanged(lastLineShown_, line))
        form_->scriptline->setText(
            Q8(ScriptLinePanelText(line, engine_.settings.ThousandsSeparator)));
}

bool SaveKeptScript(Engine& engine) {
    ScriptRunState& kept = engine.settings.ScriptRun;
    QString name = Q8(kept.FileName);
    bool modified = kept.Modified;
    const bool goOn = SaveChanges(
        name, [&kept] { return TextOfLines(kept.Lines); }, modified,
        ScriptSaveOptions(false, engine.settings.Script.Directory));
    kept.FileName = T8(name);
    kept.Modified = modified;
    return goOn;
}

} // namespace qv

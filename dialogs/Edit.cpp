#include "dialogs/Edit.h"

#include "dialogs/Mess.h"
#include "dialogs/Open.h"
#include "dialogs/Out.h"
#include "dialogs/dialoglayer.h"
#include "dialogs/str.h"
#include "engine/engine.h"
#include "engine/listfile.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "widgets/help.h"
#include "widgets/host.h"
#include "widgets/panel.h"
#include "widgets/text8.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace qv {

namespace {

constexpr int kClientWidth = 572;
constexpr int kClientHeight = 277;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 25;
constexpr int kFindHelpTopic = 1098;
constexpr int kGotoHelpTopic = 1097;

QString CommandDirectory() {
    if (WindowHost* main = MainHost()) return FromText8(main->engine().settings.CommandDirectory);
    return FromText8(plat::GetCurrentDir());
}

std::string ThousandsSeparator() {
    if (WindowHost* main = MainHost()) return main->engine().settings.ThousandsSeparator;
    return ",";
}

QString FileNameOnly(const QString& name) {
    return FromText8(plat::ExtractFileName(ToText8(name)));
}

// The editor's name for a file: fully expanded, lower case, ".qbt" when it has no extension.
QString EditorName(const QString& name) {
    std::string full = plat::ToLower(plat::FullPath(ToText8(name)));
    if (!full.empty() && plat::ExtractFileExt(full).empty()) full += Teditform::kDefaultExtension;
    return FromText8(full);
}

// The text box's text exactly as it holds it: toPlainText() would also turn no-break spaces into
// blanks and line separators into line ends, which would change the file's bytes.
QString BoxText(const QPlainTextEdit* text) {
    QString raw = text->document()->toRawText();
    for (QChar& c : raw)
        if (c == QChar::ParagraphSeparator) c = QLatin1Char('\n');
    return raw;
}

// Lower case for the letters A to Z only, as the editor's search compares.
void LowerAToZ(QString& text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
}

} // namespace

bool SaveChanges(QString& fileName, const std::function<QString()>& text, bool& modified,
                 const SaveChangesOptions& options) {
    const HelpTopicScope topic(options.helpTopic);
    const QString directory =
        options.defaultDirectory.isEmpty() ? CommandDirectory() : options.defaultDirectory;
    const QString oldName = fileName;
    QString target = fileName;
    bool saveAs = options.forceSaveAs;
    if (!saveAs) {
        if (!modified) return true;
        const QString question = fileName.isEmpty()
                                     ? QStringLiteral("Save your changes ?")
                                     : QStringLiteral("Save changes to ") + FileNameOnly(fileName) +
                                           QStringLiteral(" ?");
        const int answer = AskYesNoCancel(question, 1);
        if (answer == 2) return true;
        if (answer != 1) return false;
        saveAs = fileName.isEmpty();
    }
    if (saveAs) {
        OutputFileRequest request;
        request.caption = QStringLiteral("Save As Filename:");
        request.groupCaption = QStringLiteral(" Save your file as: ");
        request.okCaption = QStringLiteral("&Save");
        request.filterList = options.filterList;
        request.helpTopic = options.helpTopic;
        request.suggestion = fileName.isEmpty()
                                 ? FromText8(AddBackslash(ToText8(directory))) +
                                       QStringLiteral("untitled") + options.defaultExtension
                                 : fileName;
        const QString chosen = ChooseOutputFile(request);
        if (chosen.isEmpty()) return false;
        // A new file gets the name as typed; the program keeps it in lower case.
        target = chosen;
        fileName = FromText8(plat::ToLower(ToText8(chosen)));
    }
    modified = false;
    if (!SaveFileSafely(ToText8(target), FileContentFromText(ToText8(text())))) {
        ShowError(QStringLiteral("Error, could not save file."));
        modified = true;
        // Nothing was written under a newly chosen name; the text keeps the one it had.
        fileName = oldName;
        return false;
    }
    return true;
}

bool SaveChanges(QString& fileName, QPlainTextEdit* text, const SaveChangesOptions& options) {
    bool modified = text->document()->isModified();
    const bool goOn = SaveChanges(
        fileName, [text] { return BoxText(text); }, modified, options);
    text->document()->setModified(modified);
    return goOn;
}

void FindInText(QString& findText, QPlainTextEdit* text) {
    if (!AskText(QStringLiteral("Find Text:"), QStringLiteral("Find:"),
                 QStringLiteral("&Find Next"), kFindHelpTopic, findText))
        return;
    QTextCursor cursor = text->textCursor();
    qsizetype found = -1;
    if (!findText.isEmpty()) {
        QString wanted = findText;
        LowerAToZ(wanted);
        QString whole = BoxText(text);
        LowerAToZ(whole);
        const qsizetype from = qsizetype(cursor.selectionStart()) + 1;
        if (from < whole.size()) found = whole.indexOf(wanted, from);
        if (found < 0) found = whole.indexOf(wanted, 0);
    }
    if (found < 0) {
        ShowError(QStringLiteral("Find text was not found."));
        cursor.clearSelection();
        text->setTextCursor(cursor);
        text->setFocus();
        return;
    }
    cursor.setPosition(static_cast<int>(found));
    cursor.setPosition(static_cast<int>(found + findText.size()), QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    text->setFocus();
    text->ensureCursorVisible();
}

void GotoLine(QString& gotoText, QPlainTextEdit* text) {
    if (AskText(QStringLiteral("Goto Line Number:"), QStringLiteral("Goto:"),
                QStringLiteral("&Goto"), kGotoHelpTopic, gotoText)) {
        const QString typed = gotoText.trimmed();
        bool number = false;
        const qlonglong line = typed.toLongLong(&number);
        const bool digitsOnly =
            !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            });
        if (number && digitsOnly && line >= 1 && line <= text->document()->blockCount()) {
            const QTextBlock block =
                text->document()->findBlockByNumber(static_cast<int>(line - 1));
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock);
            text->setTextCursor(cursor);
            text->ensureCursorVisible();
        }
    }
    text->setFocus();
}

Teditform::Teditform() : savedHelpTopic_(HelpTopic()) {
    setObjectName(QStringLiteral("Teditform"));
    PrepareDialog(this, false);
    setFixedSize(kClientWidth, kClientHeight);
    HelpTopic() = kHelpTopic;
    QApplication::setOverrideCursor(Qt::ArrowCursor);

    text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("text"));
    text->setGeometry(8, 8, 447, 261);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setUndoRedoEnabled(true);
    text->setTabChangesFocus(false);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPointSize(9);
    text->setFont(fixed);
    text->installEventFilter(this);

    const auto makeButton = [this](const char* name, const QString& caption, int top) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(475, top, kButtonWidth, kButtonHeight);
        // Enter in the text box breaks the line; it presses no button.
        button->setAutoDefault(false);
        return button;
    };
    cancel = makeButton("cancel", QStringLiteral("&Close"), 8);
    newButton = makeButton("new", QStringLiteral("&New"), 39);
    save = makeButton("save", QStringLiteral("&Open"), 70);
    Button1 = makeButton("Button1", QStringLiteral("&Save"), 101);
    saveas = makeButton("saveas", QStringLiteral("Save &As"), 132);
    help = makeButton("help", QStringLiteral("&Help"), 163);

    line = new QLabel(QStringLiteral(" Line: 1"), this);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(463, 244, kButtonWidth + 12, kButtonHeight);
    MakeLoweredPanel(line);
    notText = new QLabel(QStringLiteral("Read only: not a text file (NUL bytes)."), this);
    notText->setObjectName(QStringLiteral("nottext"));
    notText->setGeometry(475, 194, kButtonWidth, 46);
    notText->setWordWrap(true);
    notText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notText->hide();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kLineIntervalMs);
    connect(Timer, &QTimer::timeout, this, &Teditform::TimerTimer);
    Timer->start();
    loader_ = new QTimer(this);
    loader_->setInterval(0);
    connect(loader_, &QTimer::timeout, this, [this] { appendPending(false); });

    popup = new QMenu(text);
    popup->setObjectName(QStringLiteral("popup"));
    const auto makeItem = [this](const char* name, const QString& caption, QKeySequence key,
                                 auto action) {
        QAction* item = popup->addAction(caption);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(key);
        item->setShortcutContext(Qt::WidgetShortcut);
        text->addAction(item);
        connect(item, &QAction::triggered, this, action);
        return item;
    };
    QAction* undo = makeItem("scriptmenuundo", QStringLiteral("&Undo"),
                             QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { text->undo(); });
    QAction* cut = makeItem("scriptmenucut", QStringLiteral("Cu&t"),
                            QKeySequence(Qt::CTRL | Qt::Key_X), [this] { text->cut(); });
    QAction* copy = makeItem("scriptmenucopy", QStringLiteral("&Copy"),
                             QKeySequence(Qt::CTRL | Qt::Key_C), [this] { text->copy(); });
    makeItem("scriptmenupaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
             [this] { text->paste(); });
    QAction* separator = popup->addSeparator();
    separator->setObjectName(QStringLiteral("scriptmenusep"));
    makeItem("scriptmenufind", QStringLiteral("&Find Text"), QKeySequence(Qt::CTRL | Qt::Key_F),
             [this] { scriptmenufindClick(); });
    makeItem("scriptmenugoto", QStringLiteral("&Goto Line"), QKeySequence(Qt::CTRL | Qt::Key_G),
             [this] { scriptmenugotoClick(); });
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text, &QWidget::customContextMenuRequested, this, [this, undo, cut, copy](QPoint at) {
        undo->setEnabled(text->document()->isUndoAvailable());
        const bool selection = text->textCursor().hasSelection();
        cut->setEnabled(selection);
        copy->setEnabled(selection);
        popup->exec(text->viewport()->mapToGlobal(at));
        undo->setEnabled(true);
        cut->setEnabled(true);
        copy->setEnabled(true);
    });

    connect(cancel, &QPushButton::clicked, this, &Teditform::cancelClick);
    connect(newButton, &QPushButton::clicked, this, &Teditform::newClick);
    connect(save, &QPushButton::clicked, this, &Teditform::saveClick);
    connect(Button1, &QPushButton::clicked, this, &Teditform::Button1Click);
    connect(saveas, &QPushButton::clicked, this, &Teditform::saveasClick);
    connect(help, &QPushButton::clicked, this, [] { ShowContextHelp(); });
    AddHelpKey(this);

    const OwnerRect main = DialogOwnerRect();
    PlaceDialog(this, main.left + kButtonWidth / 2, main.top + kButtonHeight);
    renewCaption();
    text->setFocus();
}

Teditform::~Teditform() {
    QApplication::restoreOverrideCursor();
    HelpTopic() = savedHelpTopic_;
}

bool Teditform::LoadFile(const QString& fullName) {
    const std::optional<std::string> content = plat::ReadWholeFile(ToText8(fullName));
    if (!content) return false;
    setText(FromText8(TextFromFileContent(*content)));
    fileName_ = fullName;
    renewCaption();
    return true;
}

void Teditform::setText(const QString& whole) {
    loader_->stop();
    pending_.clear();
    pendingAt_ = 0;
    wholeText_.reset();
    QString shown = whole;
    // Data that is not text (it holds NUL bytes) would be changed by a save as text, and its
    // "lines" may run for megabytes, which the box lays out as a whole. It is shown in pieces,
    // read-only, and a Save As writes it as it came. Text lines of any length stay editable.
    if (whole.contains(QChar(u'\0'))) {
        wholeText_ = whole;
        shown.clear();
        for (qsizetype at = 0; at < whole.size();) {
            qsizetype end = whole.indexOf(QLatin1Char('\n'), at);
            if (end < 0) end = whole.size();
            for (qsizetype piece = at; piece < end; piece += kPieceLength) {
                shown += QStringView(whole).mid(piece, std::min(kPieceLength, end - piece));
                if (piece + kPieceLength < end) shown += QLatin1Char('\n');
            }
            if (end < whole.size()) shown += QLatin1Char('\n');
            at = end + 1;
        }
    }
    text->setReadOnly(wholeText_.has_value());
    notText->setVisible(wholeText_.has_value());

    // A large text is shown from its first part at once; the rest follows in parts between
    // events, read-only until it is all there.
    qsizetype first = shown.size();
    if (shown.size() > kLoadPiece) {
        first = shown.lastIndexOf(QLatin1Char('\n'), kLoadPiece);
        if (first <= 0) first = kLoadPiece;
        pending_ = shown.mid(first);
        shown.truncate(first);
    }
    text->setUndoRedoEnabled(false);
    text->setPlainText(shown);
    if (!pending_.isEmpty()) {
        text->setReadOnly(true);
        loader_->start();
    } else {
        text->setUndoRedoEnabled(true);
    }
    text->document()->setModified(false);
    lastLineShown_ = -1;
}

void Teditform::appendPending(bool all) {
    while (pendingAt_ < pending_.size()) {
        qsizetype end = pending_.size();
        if (end - pendingAt_ > kLoadPiece) {
            end = pending_.lastIndexOf(QLatin1Char('\n'), pendingAt_ + kLoadPiece);
            if (end <= pendingAt_) end = pendingAt_ + kLoadPiece;
        }
        const bool modified = text->document()->isModified();
        QTextCursor cursor(text->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(pending_.mid(pendingAt_, end - pendingAt_));
        text->document()->setModified(modified);
        pendingAt_ = end;
        if (!all) break;
    }
    if (pendingAt_ < pending_.size()) return;
    loader_->stop();
    pending_.clear();
    pendingAt_ = 0;
    text->setUndoRedoEnabled(true);
    text->setReadOnly(wholeText_.has_value());
}

void Teditform::finishLoading() {
    if (loading()) appendPending(true);
}

QString Teditform::documentText() {
    finishLoading();
    return wholeText_ ? *wholeText_ : BoxText(text);
}

void Teditform::StartUntitled(const QString& initial, const QString& directory) {
    fileName_.clear();
    defaultDirectory_ = directory;
    setText(initial);
    text->document()->setModified(true);
    renewCaption();
}

void Teditform::renewCaption() {
    setWindowTitle(QStringLiteral("Quarver Text Editor: ") +
                   (fileName_.isEmpty() ? QStringLiteral("Untitled") : FileNameOnly(fileName_)));
}

bool Teditform::saveChanges(bool force) {
    SaveChangesOptions options;
    options.helpTopic = kSaveHelpTopic;
    options.forceSaveAs = force;
    options.defaultExtension = QLatin1String(kDefaultExtension);
    options.filterList = QLatin1String(kFilterList);
    options.defaultDirectory = defaultDirectory_;
    // A text still being put into the box is unchanged; it is completed only to be written.
    bool modified = text->document()->isModified();
    const bool goOn = SaveChanges(
        fileName_, [this] { return documentText(); }, modified, options);
    text->document()->setModified(modified);
    renewCaption();
    return goOn;
}

void Teditform::TimerTimer() {
    if (!text->hasFocus()) return;
    const int current = text->textCursor().blockNumber();
    if (current == lastLineShown_) return;
    line->setText(QStringLiteral(" Line: ") +
                  FromText8(FormatThousands(int64_t(current) + 1, ThousandsSeparator())));
    lastLineShown_ = current;
}

void Teditform::cancelClick() {
    reject();
}

void Teditform::reject() {
    // A program that is being ended closes its windows without asking.
    if (WindowHost* main = MainHost(); main && main->TerminationRequested()) {
        QDialog::reject();
        return;
    }
    if (saveChanges(false)) QDialog::reject();
}

void Teditform::newClick() {
    if (saveChanges(false)) {
        setText(QString());
        fileName_.clear();
        renewCaption();
    }
    text->setFocus();
}

void Teditform::saveClick() {
    if (saveChanges(false)) {
        InputFileRequest request;
        request.filterList = QLatin1String(kFilterList);
        request.helpTopic = kOpenHelpTopic;
        request.start = fileName_.isEmpty() ? FromText8(AddBackslash(ToText8(CommandDirectory()))) +
                                                  QStringLiteral("untitled")
                                            : fileName_;
        const InputFileChoice choice = ChooseInputFile(request);
        if (!choice.name.isEmpty()) {
            const QString name = EditorName(choice.name);
            if (!LoadFile(name)) ShowError(QStringLiteral("Error, cannot open file: ") + name);
        }
    }
    text->setFocus();
}

void Teditform::Button1Click() {
    saveChanges(false);
    text->setFocus();
}

void Teditform::saveasClick() {
    saveChanges(true);
    setFocus();
}

void Teditform::scriptmenufindClick() {
    finishLoading();
    FindInText(findText_, text);
}

void Teditform::scriptmenugotoClick() {
    finishLoading();
    GotoLine(gotoText_, text);
}

bool Teditform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageDown && key->modifiers() == Qt::ControlModifier) {
            finishLoading();
            text->moveCursor(QTextCursor::End);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

QString RunEditor(Teditform& editor) {
    ShownDialog record;
    record.kind = DialogKind::Window;
    record.caption = editor.windowTitle();
    record.helpTopic = Teditform::kHelpTopic;
    record.buttons =
        QStringList{editor.cancel->text(),  editor.newButton->text(), editor.save->text(),
                    editor.Button1->text(), editor.saveas->text(),    editor.help->text()};
    DialogLayer::run(&editor, record, [&editor](const DialogAnswer&) { editor.cancelClick(); });
    return editor.fileName();
}

} // namespace

void EditFile(const QString& fileName) {
    const QString name = FromText8(StripQuotes(ToText8(fileName)));
    Teditform editor;
    if (!name.isEmpty()) {
        const QString fullName = EditorName(name);
        if (!editor.LoadFile(fullName)) {
            ShowError(QStringLiteral("Error, cannot open file: ") + fullName);
            return;
        }
    }
    RunEditor(editor);
}

QString EditText(const QString& initial, const QString& directory) {
    Teditform editor;
    editor.StartUntitled(initial, directory);
    return RunEditor(editor);
}

} // namespace qv

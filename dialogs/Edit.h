#pragma once
// The text editor (Teditform), and the helpers it shares with the Scriptor tab and the main
// window's closing check: SaveChanges, FindInText and GotoLine work on any text box and on state
// that belongs to the caller.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qv {

// The "edit" command: one pair of surrounding double quotes is stripped; a name becomes its full
// lower-case form, with ".qbt" appended when it has no extension, and is loaded ("Error, cannot
// open file: " + name when it cannot be read, and the editor is not shown). An empty name opens an
// untitled, empty text.
void EditFile(const QString& fileName);
// A new, modified, untitled text whose save dialog starts in `directory`; the full name it was
// saved under, or empty.
QString EditText(const QString& text, const QString& directory);

// What SaveChanges needs besides the caller's own state.
struct SaveChangesOptions {
    int helpTopic = 0;        // HelpTopic while the question and the save dialog are up
    bool forceSaveAs = false; // straight to the save dialog, without the question
    QString defaultExtension; // ".qbt": an untitled text is offered as "untitled" + this
    QString filterList;       // the save dialog's filter list ("name|mask|...")
    QString defaultDirectory; // where an untitled text is offered; empty: CommandDirectory
};

// Asks before unsaved changes are lost and saves them: "Save changes to " + name + " ?" (or
// "Save your changes ?" untitled), Save As for an untitled text or when forced, then writes the
// text as 8-bit lines with CR LF. `fileName` (full name, empty: untitled) and `modified` are the
// caller's and are updated: a Save As sets the chosen name in lower case, a written file clears
// `modified`. `text` is asked for only when the text is written. Returns true when the caller may
// go on; false after Cancel, a cancelled Save As or a failed save ("Error, could not save file.",
// the text stays modified under its old name).
bool SaveChanges(QString& fileName, const std::function<QString()>& text, bool& modified,
                 const SaveChangesOptions& options);
// The same on a text box, whose own change flag is the modified flag.
bool SaveChanges(QString& fileName, QPlainTextEdit* text, const SaveChangesOptions& options);

// Asks for a text ("Find Text:", topic 1098, starting with `findText`, which keeps what was typed)
// and selects its next place after the start of the selection, without regard to the case of A to
// Z, wrapping once to the top; "Find text was not found." otherwise.
void FindInText(QString& findText, QPlainTextEdit* text);
// Asks for a line number ("Goto Line Number:", topic 1097, starting with `gotoText`) and puts the
// caret at the end of that line; anything but a number from 1 to the number of lines does nothing.
// The text box has the focus afterwards.
void GotoLine(QString& gotoText, QPlainTextEdit* text);

class Teditform : public QDialog {
    Q_OBJECT

public:
    static constexpr int kHelpTopic = 1104;
    static constexpr int kSaveHelpTopic = 1088;
    static constexpr int kOpenHelpTopic = 1105;
    static constexpr int kLineIntervalMs = 250;
    static constexpr const char* kFilterList =
        "Batch files (*.qbt)|*.qbt|QuarvScript files (*.qs)|*.qs|Text files (*.txt)|*.txt|"
        "All files (*.*)|*.*";
    static constexpr const char* kDefaultExtension = ".qbt";
    // Data that is not text is shown in rows of at most this many characters (read-only); texts
    // larger than one load piece are put into the box piece by piece between events.
    static constexpr qsizetype kPieceLength = 4096;
    static constexpr qsizetype kLoadPiece = 1 << 20;

    Teditform();
    ~Teditform() override;

    // Loads a file (a full lower-case name) into the text and makes it the document; false, with
    // the text left as it was, when it cannot be read.
    bool LoadFile(const QString& fullName);
    // The untitled document's text and directory, marked modified.
    void StartUntitled(const QString& text, const QString& directory);

    // A large text is still being put into the box (read-only until then).
    bool loading() const { return !pending_.isEmpty(); }
    void finishLoading();
    // The document's text with "\n" between lines, as it is to be saved.
    QString documentText();

    QString fileName() const { return fileName_; }
    QString findText() const { return findText_; }
    QString gotoText() const { return gotoText_; }

    QPlainTextEdit* text;
    QPushButton* cancel;
    QPushButton* help;
    QPushButton* newButton; // "new"
    QPushButton* save;      // "&Open"
    QPushButton* Button1;   // "&Save"
    QPushButton* saveas;
    QLabel* line;
    QLabel* notText; // says why the box is read-only when the file is not text
    QTimer* Timer;
    QMenu* popup;

    void TimerTimer();
    void cancelClick();
    void newClick();
    void saveClick(); // "&Open"
    void Button1Click();
    void saveasClick();
    void scriptmenufindClick();
    void scriptmenugotoClick();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool saveChanges(bool force);
    void renewCaption();
    void setText(const QString& whole);
    void appendPending(bool all);

    QString fileName_;
    QString defaultDirectory_;
    QString findText_;
    QString gotoText_;
    int lastLineShown_ = 0;
    QTimer* loader_;
    QString pending_;                  // the part of a large text that is not in the box yet
    qsizetype pendingAt_ = 0;          // how much of it has been put in since
    std::optional<QString> wholeText_; // the text as read, when the box shows it in pieces
    int savedHelpTopic_;
};

} // namespace qv

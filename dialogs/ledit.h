#pragma once
// The list file editor (Tlistedit): a modal window in which the user orders the entries of a list
// file, inserts and removes files and sets each entry's start and end frame.
#include <QDialog>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

// Edits an existing list file (one pair of surrounding double quotes is stripped) and shows the
// editor modally; the full lower-case name the list was left under, empty when its changes were
// dropped or it could not be loaded ("Error loading " + name).
QString EditListFile(const QString& fileName);
// A new, modified "untitled.lst" in `directory` holding the bare `names` in their order; the full
// name it was saved under, or empty when it was not saved.
QString NewListFile(const QString& directory, const QStringList& names);

class Tlistedit : public QDialog {
    Q_OBJECT

public:
    static constexpr int kHelpTopic = 1110;
    static constexpr const char* kFilterList = "List Files (*.lst)|*.lst|All files (*.*)|*.*";
    static constexpr const char* kInsertFilterList =
        "Graphics files|*.avi;*.flc;*.fli;*.qrv;*.tga;*.bmp;*.jpg;*.pcx;*.tif;*.gif;*.lst|"
        "AVI files only|*.avi|Flic files only|*.flc;*.fli|Quarv files only|*.qrv|"
        "TGA files only|*.tga|BMP files only|*.bmp|JPG files only|*.jpg|PCX files only|*.pcx|"
        "TIF files only|*.tif|GIF files only|*.gif|List files only|*.lst|All files *.*|*.*";

    Tlistedit();
    ~Tlistedit() override;

    // Loads a list file's lines as the entries and highlights the first; false when the file
    // cannot be read (nothing is shown then).
    bool LoadFile(const QString& fullName);
    // Starts a new list under `fullName` with these entries, modified.
    void StartNew(const QString& fullName, const QStringList& entries);

    QString fileName() const { return fileName_; }
    bool modified() const { return modified_; }
    QStringList entries() const;

    QGroupBox* group;
    QListWidget* lst;
    QPushButton* add;
    QPushButton* del;
    QPushButton* mup;
    QPushButton* mdown;
    QLabel* startlabel;
    QLabel* endlabel;
    QLineEdit* fstart;
    QLineEdit* fend;
    QPushButton* save;
    QPushButton* saveas;
    QPushButton* help;

    void lstClick();
    void fstartChange();
    void fendChange();
    void addClick();
    // Inserts files as bare names in front of the highlighted entry (at the top when none is).
    void insertFiles(const QStringList& files);
    void delClick();
    void mupClick();
    void mdownClick();
    void saveClick();
    // Save As; true when the list was written.
    bool saveasClick();
    // Asks before changes are lost; true when the editor may go on (close).
    bool SaveChanges();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void renewCaption();
    void highlight(int row);
    void fieldChange(bool start);
    bool writeTo(const QString& fullName);

    QString fileName_;
    bool modified_ = false;
    bool showing_ = false; // the fields are being filled from the entry, not typed into
    int savedHelpTopic_;
};

} // namespace qv

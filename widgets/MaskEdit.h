#pragma once
// An edit field with an edit mask in the notation the program's forms use: "99999" five optional
// digits, "0" a required digit, "#" a digit or sign, "c"/"C" any character, "l"/"L" a letter,
// "a"/"A" a letter or digit, "\" makes the next character a literal, and any other character is a
// literal. An optional ";1" or ";0" says whether the literals belong to the text, and a further
// ";x" names the character shown in empty places ("_" when not given), as in "999\ \%;1;_".
//
// The user can type only what the mask allows, in overwrite mode, and the field always shows the
// mask's full length with the blank character in empty places. Text() is what the program reads:
// the places in order, a blank for every empty one, literals included when the mask saves them.
// A click or typing into the empty end of the field starts at its first free place, so no
// keystroke is lost.
// Use it in a .ui file as a promoted QLineEdit (class qv::MaskEdit, header tabs/MaskEdit.h) with
// the string property "editMask".
#include <QLineEdit>

namespace qv {

class MaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString editMask READ editMask WRITE setEditMask)

public:
    explicit MaskEdit(QWidget* parent = nullptr);

    QString editMask() const { return editMask_; }
    void setEditMask(const QString& mask);

    // What the field holds, as described above; a field without a mask gives its plain text.
    QString Text() const;
    // Fills the places from the left with the characters of `text` that fit them; literals in the
    // text that stand where the mask has them are skipped over.
    void SetText(const QString& text);

    // The mask in the input-mask notation of the underlying field, and the blank character.
    static QString TranslateMask(const QString& editMask, bool* saveLiterals = nullptr,
                                 QChar* blank = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A caret in the empty places after the last filled one goes to the first of them: typing
    // there would otherwise fill the places from where the caret stands and drop what no longer
    // fits.
    void caretToFirstFreePlace();

    struct Place {
        bool literal;
        QChar character; // the literal itself
    };
    QString editMask_;
    QList<Place> places_;
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
};

} // namespace qv

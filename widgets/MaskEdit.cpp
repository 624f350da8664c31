#include "widgets/MaskEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qv {

namespace {

// Mask characters and their meaning in the underlying field's notation.
QChar FieldMaskCharacter(QChar c) {
    switch (c.unicode()) {
    case '9':
        return QLatin1Char('0'); // optional digit
    case '0':
        return QLatin1Char('9'); // required digit
    case '#':
        return QLatin1Char('#'); // optional digit or sign
    case 'c':
        return QLatin1Char('x'); // optional character
    case 'C':
        return QLatin1Char('X'); // required character
    case 'l':
        return QLatin1Char('a'); // optional letter
    case 'L':
        return QLatin1Char('A'); // required letter
    case 'a':
        return QLatin1Char('n'); // optional letter or digit
    case 'A':
        return QLatin1Char('N'); // required letter or digit
    default:
        return QChar();
    }
}

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

QString MaskEdit::TranslateMask(const QString& editMask, bool* saveLiterals, QChar* blank) {
    // The mask part ends at the first ";" that is not escaped.
    QString maskPart;
    int i = 0;
    for (; i < editMask.size(); ++i) {
        if (editMask[i] == QLatin1Char('\\') && i + 1 < editMask.size()) {
            maskPart += editMask[i];
            maskPart += editMask[++i];
            continue;
        }
        if (editMask[i] == QLatin1Char(';')) break;
        maskPart += editMask[i];
    }
    const QStringList options = editMask.mid(i + 1).split(QLatin1Char(';'));
    if (saveLiterals) *saveLiterals = i >= editMask.size() || options[0] != QLatin1String("0");
    if (blank)
        *blank = options.size() > 1 && !options[1].isEmpty() ? options[1][0] : QLatin1Char('_');

    QString field;
    for (int k = 0; k < maskPart.size(); ++k) {
        const QChar c = maskPart[k];
        if (c == QLatin1Char('\\') && k + 1 < maskPart.size()) {
            field += QLatin1Char('\\');
            field += maskPart[++k];
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            // "<>" together switches case conversion off.
            if (c == QLatin1Char('<') && k + 1 < maskPart.size() &&
                maskPart[k + 1] == QLatin1Char('>')) {
                field += QLatin1Char('!');
                ++k;
            } else {
                field += c;
            }
        } else if (const QChar mapped = FieldMaskCharacter(c); !mapped.isNull()) {
            field += mapped;
        } else {
            field += QLatin1Char('\\');
            field += c;
        }
    }
    return field;
}

void MaskEdit::setEditMask(const QString& mask) {
    editMask_ = mask;
    places_.clear();
    if (mask.isEmpty()) {
        setInputMask(QString());
        return;
    }
    const QString field = TranslateMask(mask, &saveLiterals_, &blank_);
    for (int k = 0; k < field.size(); ++k) {
        const QChar c = field[k];
        if (c == QLatin1Char('\\')) {
            places_.append({true, field[++k]});
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) {
            continue;
        } else {
            places_.append({false, QChar()});
        }
    }
    setInputMask(field + QLatin1Char(';') + blank_);
    setMaxLength(static_cast<int>(places_.size()));
}

QString MaskEdit::Text() const {
    if (places_.isEmpty()) return QLineEdit::text();
    const QString shown = displayText();
    QString result;
    for (int k = 0; k < places_.size(); ++k) {
        const QChar c = k < shown.size() ? shown[k] : blank_;
        if (places_[k].literal) {
            if (saveLiterals_) result += places_[k].character;
        } else {
            result += c == blank_ ? QLatin1Char(' ') : c;
        }
    }
    return result;
}

void MaskEdit::SetText(const QString& text) {
    if (places_.isEmpty()) {
        setText(text);
        return;
    }
    // One character of the text per place, literals standing for themselves; the field refuses
    // what a place does not accept and leaves its blank there. Places after the text stay blank
    // (a blank given to a place that takes any character would be taken as a character).
    QString fill;
    int t = 0;
    int filled = 0;
    for (const Place& place : places_) {
        if (t >= text.size()) break;
        if (place.literal) {
            fill += place.character;
            if (text[t] == place.character) ++t;
            continue;
        }
        fill += text[t++];
        filled = static_cast<int>(fill.size());
    }
    setText(fill.left(filled));
}

void MaskEdit::caretToFirstFreePlace() {
    if (places_.isEmpty() || hasSelectedText()) return;
    const QString shown = displayText();
    const auto filled = [&](qsizetype k) {
        return !places_[k].literal && k < shown.size() && shown[k] != blank_;
    };
    qsizetype firstFree = 0;
    for (qsizetype k = 0; k < places_.size(); ++k)
        if (filled(k)) firstFree = k + 1;
    // Literals are no places to type into; a field filled to its end has no free place.
    while (firstFree < places_.size() && places_[firstFree].literal)
        ++firstFree;
    if (firstFree < places_.size() && cursorPosition() > firstFree)
        setCursorPosition(static_cast<int>(firstFree));
}

void MaskEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) caretToFirstFreePlace();
}

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        caretToFirstFreePlace();
    QLineEdit::keyPressEvent(event);
}

} // namespace qv

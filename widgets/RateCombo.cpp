#include "widgets/RateCombo.h"

#include "engine/textutil.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace qv {

RateCombo::RateCombo(QWidget* parent) : QComboBox(parent), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1);
    timer_->setSingleShot(false);
    // Enter in a typed rate keeps it typed: it never becomes an entry of the list.
    setInsertPolicy(QComboBox::NoInsert);
}

int RateCombo::typedEntry() const {
    return typedEntry_ >= 0 ? typedEntry_ : count() - 1;
}

void RateCombo::Click() {
    timer_->start();
}

void RateCombo::TimerFired() {
    timer_->stop();
    const int index = currentIndex();
    if (index >= 0 && index == typedEntry()) {
        ready_ = false;
        setEditable(true);
        // A rate is typed, not completed from the entries' captions.
        setCompleter(nullptr);
        setCurrentIndex(-1);
        setEditText(QString());
        ready_ = true;
    } else if (index >= 0) {
        SetListOnly(index);
    }
}

void RateCombo::SetListOnly(int index) {
    const bool hadFocus = hasFocus() || (lineEdit() && lineEdit()->hasFocus());
    setEditable(false);
    setCurrentIndex(index);
    if (hadFocus) setFocus();
}

void RateCombo::Exit() {
    if (!ready_ || !Typed()) return;
    bool number = false;
    const long long value =
        QString::fromStdString(TrimBlanks(currentText().toStdString())).toLongLong(&number);
    if (number && value != 0) return;
    ready_ = false;
    setEditText(QString());
    SetListOnly(0);
    ready_ = true;
}

void RateCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the drop-down list is no exit.
    if (event->reason() != Qt::PopupFocusReason) emit exited();
}

} // namespace qv

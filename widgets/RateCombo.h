#pragma once
// A list-only combo box whose last entry ("Let me enter a specific rate.") lets the user type a
// value instead. Choosing an entry starts a 1 ms timer (`timer()`); when it fires, the typing
// entry makes the box editable and empty, any other entry makes it list-only again with that entry
// kept. When the focus leaves the box while a typed value is in it, a value that is not a whole
// number other than 0 gives way to the first entry. The ready flag keeps that exit rule idle while
// the form is set up or the box restyled.
//
// The tab form connects its handlers: `activated` -> its ...Click (which calls Click()), the
// timer's timeout -> its Timer1Timer (which calls TimerFired()), `exited` -> its ...Exit (which
// calls Exit()). Use it in a .ui file as a promoted QComboBox (class qv::RateCombo, header
// tabs/RateCombo.h).
#include <QComboBox>

class QTimer;

namespace qv {

class RateCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int typedEntry READ typedEntry WRITE setTypedEntry)

public:
    explicit RateCombo(QWidget* parent = nullptr);

    // The entry that lets the user type; -1 (the default) means the last entry.
    int typedEntry() const;
    void setTypedEntry(int index) { typedEntry_ = index; }

    QTimer* timer() const { return timer_; }
    bool ready() const { return ready_; }
    void setReady(bool ready) { ready_ = ready; }

    // The steps of the rate list.
    void Click();      // an entry was chosen: start the timer
    void TimerFired(); // the timer: become editable for the typing entry, list-only otherwise
    void Exit();       // the focus left: drop a typed value that is no rate
    // List-only at `index`.
    void SetListOnly(int index);
    // No entry selected: the user's own value is in the box.
    bool Typed() const { return currentIndex() < 0; }

signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QTimer* timer_;
    int typedEntry_ = -1;
    bool ready_ = false;
};

} // namespace qv

#pragma once
// A push button whose caption breaks into several lines when it does not fit on one, as the tab
// forms' long captions need. The "&" accelerator works as on any push button. Use it in a .ui file
// as a promoted QPushButton (class qv::WButton, header tabs/WButton.h).
#include <QPushButton>

namespace qv {

class WButton : public QPushButton {
    Q_OBJECT

public:
    explicit WButton(QWidget* parent = nullptr);
    explicit WButton(const QString& text, QWidget* parent = nullptr);

    // The height the caption needs when it is wrapped to `width`.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect captionRect() const;
};

} // namespace qv

#include "widgets/WButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace qv {

namespace {
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kMargin = 4;
} // namespace

WButton::WButton(QWidget* parent) : QPushButton(parent) {}

WButton::WButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QRect WButton::captionRect() const {
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

int WButton::heightForWidth(int width) const {
    const QRect needed =
        fontMetrics().boundingRect(QRect(0, 0, width - 2 * kMargin, 1000), kCaptionFlags, text());
    return std::max(QPushButton::sizeHint().height(), needed.height() + 2 * kMargin);
}

void WButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear(); // the frame alone; the caption is drawn wrapped below
    painter.drawControl(QStyle::CE_PushButton, option);
    QRect area = captionRect();
    if (isDown() || isChecked()) area.translate(1, 1);
    int flags = kCaptionFlags;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.drawItemText(area, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

} // namespace qv

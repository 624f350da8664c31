#include "widgets/ColumnHeader.h"

#include <QStyleOptionHeader>
#include <QStylePainter>

namespace qv {

namespace {
constexpr int kPadding = 8;
}

ColumnHeader::ColumnHeader(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColumnHeader::setSections(const QStringList& sections) {
    sections_ = sections;
    updateGeometry();
    update();
}

QRect ColumnHeader::sectionRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += fontMetrics().horizontalAdvance(sections_[i]) + kPadding;
    const bool last = index == sections_.size() - 1;
    const int width = last ? std::max(0, this->width() - left)
                           : fontMetrics().horizontalAdvance(sections_[index]) + kPadding;
    return {left, 0, width, height()};
}

QSize ColumnHeader::sizeHint() const {
    int width = 0;
    for (const QString& caption : sections_)
        width += fontMetrics().horizontalAdvance(caption) + kPadding;
    return {width, fontMetrics().height() + 6};
}

void ColumnHeader::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    for (int i = 0; i < sections_.size(); ++i) {
        QStyleOptionHeader option;
        option.initFrom(this);
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        option.state |= QStyle::State_Raised;
        option.rect = sectionRect(i);
        option.text = sections_[i];
        option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.section = i;
        option.position = sections_.size() == 1       ? QStyleOptionHeader::OnlyOneSection
                          : i == 0                    ? QStyleOptionHeader::Beginning
                          : i == sections_.size() - 1 ? QStyleOptionHeader::End
                                                      : QStyleOptionHeader::Middle;
        painter.drawControl(QStyle::CE_Header, option);
    }
}

} // namespace qv

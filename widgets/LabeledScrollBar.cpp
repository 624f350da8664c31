#include "widgets/LabeledScrollBar.h"

#include <QLabel>

namespace qv {

LabeledScrollBar::LabeledScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    // The bar takes the focus like any control, so that the arrow keys move it.
    setFocusPolicy(Qt::StrongFocus);
    // Right and Up move towards the maximum, as the label's number reads.
    setInvertedControls(false);
    connect(this, &QScrollBar::valueChanged, this, &LabeledScrollBar::UpdateLabel);
}

QLabel* LabeledScrollBar::label() const {
    if (labelName_.isEmpty() || !parentWidget()) return nullptr;
    return parentWidget()->findChild<QLabel*>(labelName_, Qt::FindDirectChildrenOnly);
}

void LabeledScrollBar::UpdateLabel() {
    if (QLabel* target = label(); target && !labelFormat_.isEmpty())
        target->setText(labelFormat_.arg(value()));
}

} // namespace qv

#include "widgets/panel.h"

#include <QFrame>
#include <QPalette>

namespace qv {

void MakeLoweredPanel(QFrame* frame) {
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    QPalette edges = frame->palette();
    edges.setColor(QPalette::Light, edges.color(QPalette::Mid));
    frame->setPalette(edges);
}

} // namespace qv

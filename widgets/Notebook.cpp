#include "widgets/Notebook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace qv {

Notebook::Notebook(QWidget* parent) : QTabWidget(parent), tabs_(new NotebookTabs(this)) {
    setTabBar(tabs_);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

void Notebook::setTabsPerRow(int count) {
    tabsPerRow_ = std::max(1, count);
    tabs_->updateGeometry();
    tabs_->update();
}

int Notebook::rowCount() const {
    return std::max(1, (count() + tabsPerRow_ - 1) / tabsPerRow_);
}

QRect Notebook::tabArea(int index) const {
    const int rows = rowCount();
    const int height = tabs_->rowHeight();
    const int width = tabs_->width() / tabsPerRow_;
    const int row = index / tabsPerRow_;
    const int currentRow = std::max(0, currentIndex()) / tabsPerRow_;
    // The rows turn like a drum: the current tab's row sits next to the pages, the rows after it
    // follow above it in order.
    const int position = (row - currentRow + rows) % rows; // 0: next to the pages
    const int top = (rows - 1 - position) * height;
    const int column = index % tabsPerRow_;
    const int right = column == tabsPerRow_ - 1 ? tabs_->width() : (column + 1) * width;
    return {column * width, top, right - column * width, height};
}

bool Notebook::RequestPage(int index) {
    if (index < 0 || index >= count() || !isTabEnabled(index)) return false;
    if (index == currentIndex()) return true;
    bool allow = true;
    emit changing(index, &allow);
    if (allow) setCurrentIndex(index);
    return currentIndex() == index;
}

void Notebook::keyPressEvent(QKeyEvent* event) {
    const bool ctrlTab = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                         (event->modifiers() & Qt::ControlModifier);
    if (ctrlTab && count() > 1) {
        const bool back =
            event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        RequestPage((currentIndex() + (back ? count() - 1 : 1)) % count());
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

NotebookTabs::NotebookTabs(Notebook* notebook) : QTabBar(notebook), notebook_(notebook) {
    setDrawBase(false);
    setExpanding(false);
    connect(this, &QTabBar::currentChanged, this, [this] { update(); });
}

int NotebookTabs::rowHeight() const {
    return fontMetrics().height() + 8;
}

QSize NotebookTabs::sizeHint() const {
    const int width = notebook_ ? notebook_->width() : 0;
    return {width, rowHeight() * (notebook_ ? notebook_->rowCount() : 1)};
}

QSize NotebookTabs::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void NotebookTabs::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const int current = currentIndex();
    for (int pass = 0; pass < 2; ++pass) {
        // The current tab last, so that it overlaps its neighbours.
        for (int i = 0; i < count(); ++i) {
            if ((i == current) != (pass == 1)) continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            option.rect = notebook_->tabArea(i);
            option.position = QStyleOptionTab::Middle;
            option.shape = QTabBar::RoundedNorth;
            if (i == current) {
                option.state |= QStyle::State_Selected;
                if (hasFocus()) option.state |= QStyle::State_HasFocus;
            } else {
                option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            }
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }
}

void NotebookTabs::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    for (int i = 0; i < count(); ++i) {
        if (notebook_->tabArea(i).contains(event->position().toPoint())) {
            setFocus(Qt::MouseFocusReason);
            notebook_->RequestPage(i);
            break;
        }
    }
    event->accept();
}

void NotebookTabs::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void NotebookTabs::mouseMoveEvent(QMouseEvent* event) {
    event->accept(); // no dragging of tabs
}

void NotebookTabs::keyPressEvent(QKeyEvent* event) {
    const int n = count();
    if (n > 0 && event->modifiers() == Qt::NoModifier) {
        int step = 0;
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) step = n - 1;
        if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) step = 1;
        if (step) {
            notebook_->RequestPage((currentIndex() + step) % n);
            event->accept();
            return;
        }
    }
    event->ignore();
}

void NotebookTabs::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace qv

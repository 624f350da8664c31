#pragma once
// A tabbed notebook whose tabs stand in several rows of `tabsPerRow` tabs each, the row of the
// page being shown next to the pages, as the tab forms' option notebooks have them. A page change
// the user asks for (a click on a tab, the arrow keys on the tabs, Ctrl+Tab) is first offered to
// `changing`, whose handler may refuse it; changes made by program code are not offered.
//
// Use it in a .ui file as a promoted QTabWidget (class qv::Notebook, header tabs/Notebook.h) with
// the pages as its children and the int property "tabsPerRow".
#include <QTabBar>
#include <QTabWidget>

namespace qv {

class NotebookTabs;

class Notebook : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(int tabsPerRow READ tabsPerRow WRITE setTabsPerRow)

public:
    explicit Notebook(QWidget* parent = nullptr);

    int tabsPerRow() const { return tabsPerRow_; }
    void setTabsPerRow(int count);
    int rowCount() const;
    // Where a tab is drawn and clicked, in the tab bar's coordinates.
    QRect tabArea(int index) const;

    // Offers a change to the page `index` as the user's; true when it was not refused and the
    // notebook shows that page.
    bool RequestPage(int index);

signals:
    // Set *allow to false to refuse the change (the page shown may have been changed meanwhile).
    void changing(int index, bool* allow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class NotebookTabs;
    NotebookTabs* tabs_;
    int tabsPerRow_ = 4;
};

// The tab rows; drawn and hit-tested by the notebook's row layout.
class NotebookTabs : public QTabBar {
    Q_OBJECT

public:
    explicit NotebookTabs(Notebook* notebook);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Notebook* notebook_;
};

} // namespace qv

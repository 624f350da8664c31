#pragma once
// A row of column captions above a text box, drawn as a list's header but inactive: it takes no
// clicks and no focus. Each section is as wide as its caption, the last one takes the rest. Use it
// in a .ui file as a promoted QWidget (class qv::ColumnHeader, header tabs/ColumnHeader.h) with the
// string-list property "sections".
#include <QStringList>
#include <QWidget>

namespace qv {

class ColumnHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList sections READ sections WRITE setSections)

public:
    explicit ColumnHeader(QWidget* parent = nullptr);

    QStringList sections() const { return sections_; }
    void setSections(const QStringList& sections);
    // Where a section is drawn.
    QRect sectionRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList sections_;
};

} // namespace qv

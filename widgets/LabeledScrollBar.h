#pragma once
// A scroll bar that keeps a label's text in step with its position, as "Lossy (3):" beside the
// lossy-sound bar. The label is a sibling named by "labelName"; "labelFormat" holds "%1" where the
// position goes. The label's design-time text stays until the position first changes. Use it in a
// .ui file as a promoted QScrollBar (class qv::LabeledScrollBar, header tabs/LabeledScrollBar.h).
#include <QScrollBar>

class QLabel;

namespace qv {

class LabeledScrollBar : public QScrollBar {
    Q_OBJECT
    Q_PROPERTY(QString labelName READ labelName WRITE setLabelName)
    Q_PROPERTY(QString labelFormat READ labelFormat WRITE setLabelFormat)

public:
    explicit LabeledScrollBar(QWidget* parent = nullptr);

    QString labelName() const { return labelName_; }
    void setLabelName(const QString& name) { labelName_ = name; }
    QString labelFormat() const { return labelFormat_; }
    void setLabelFormat(const QString& format) { labelFormat_ = format; }

    QLabel* label() const;
    // Puts the position into the label now (the change handlers call it).
    void UpdateLabel();

private:
    QString labelName_;
    QString labelFormat_;
};

} // namespace qv

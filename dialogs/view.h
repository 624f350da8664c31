#pragma once
// The graphics viewer (TViewform): a picture in a modal window sized to it, with a context menu
// to close it or print it. Any key closes it.
#include "dialogs/viewload.h"

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QPrinter;

namespace qv {

inline constexpr int kHelpTopicViewer = 1120;

// Shows a picture in a viewer window of its own; false when no reader of the viewer can read it.
// Returns once the viewer has closed.
bool ShowGraphicsFile(const QString& fileName);

class TViewform : public QDialog {
    Q_OBJECT

public:
    // The picture fills the window but for a margin of this many pixels on every side.
    static constexpr int kMargin = 5;

    TViewform(const QString& fileName, LoadedPicture picture);

    QMenu* PopupMenu1;
    QAction* viewclose;
    QAction* viewprint;

    const QImage& image() const { return picture_.image; }
    int depth() const { return picture_.depth; }
    // Screen position of the last mouse button press or release: where the menu opens.
    QPoint menuPosition() const { return menuPosition_; }
    // The format of the picture that went to the printer last (a palette picture goes in full
    // colour).
    QImage::Format lastPrintedFormat() const { return lastPrintedFormat_; }

    // "&Print": the print dialog, then the picture on the chosen printer.
    void viewprintClick();
    // The picture as the window shows it, scaled to the printer's page; false when the printer
    // cannot be written to.
    bool printPicture(QPrinter& printer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintPicture(QPainter& painter);

    LoadedPicture picture_;
    QPixmap shown_; // the picture as the screen draws it, made once
    QPoint menuPosition_;
    QImage::Format lastPrintedFormat_ = QImage::Format_Invalid;
};

} // namespace qv

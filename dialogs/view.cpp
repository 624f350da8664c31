#include "dialogs/view.h"

#include "dialogs/Mess.h"
#include "dialogs/dialoglayer.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace qv {

namespace {

QString NameWithoutDirectory(const QString& fileName) {
    const qsizetype cut =
        std::max({fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')),
                  fileName.lastIndexOf(QLatin1Char(':'))});
    return fileName.mid(cut + 1);
}

bool OnlyModifier(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

TViewform::TViewform(const QString& fileName, LoadedPicture picture)
    : picture_(std::move(picture)) {
    setObjectName(QStringLiteral("TViewform"));
    PrepareDialog(this, true);
    setWindowTitle(QStringLiteral("View graphics file: ") + NameWithoutDirectory(fileName));
    setFixedSize(picture_.image.width() + 2 * kMargin, picture_.image.height() + 2 * kMargin);
    setAttribute(Qt::WA_OpaquePaintEvent);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    viewclose = PopupMenu1->addAction(QStringLiteral("&Close"));
    viewclose->setObjectName(QStringLiteral("viewclose"));
    viewprint = PopupMenu1->addAction(QStringLiteral("&Print"));
    viewprint->setObjectName(QStringLiteral("viewprint"));
    viewprint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The shortcut works without the menu being open; every other key closes the window.
    addAction(viewprint);
    connect(viewclose, &QAction::triggered, this, &QDialog::reject);
    connect(viewprint, &QAction::triggered, this, &TViewform::viewprintClick);
}

void TViewform::paintPicture(QPainter& painter) {
    // The margin stays the paper's own colour.
    painter.drawImage(kMargin, kMargin, picture_.image);
}

void TViewform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawing a palette picture converts it every time; the screen keeps its converted copy.
    if (shown_.isNull()) shown_ = QPixmap::fromImage(picture_.image);
    painter.fillRect(rect(), palette().window());
    painter.drawPixmap(kMargin, kMargin, shown_);
}

void TViewform::keyPressEvent(QKeyEvent* event) {
    // Ctrl or Shift on its way to a shortcut is not yet a key of its own.
    if (OnlyModifier(event->key())) {
        event->ignore();
        return;
    }
    reject();
}

void TViewform::mousePressEvent(QMouseEvent* event) {
    menuPosition_ = event->globalPosition().toPoint();
}

void TViewform::mouseReleaseEvent(QMouseEvent* event) {
    menuPosition_ = event->globalPosition().toPoint();
    PopupMenu1->popup(menuPosition_);
}

bool TViewform::printPicture(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    const double scale = std::min(static_cast<double>(page.width()) / std::max(1, width()),
                                  static_cast<double>(page.height()) / std::max(1, height()));
    painter.scale(scale, scale);
    paintPicture(painter);
    lastPrintedFormat_ = picture_.image.format();
    return painter.end();
}

void TViewform::viewprintClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("prt"));
    ShownDialog record;
    record.kind = DialogKind::Window;
    record.caption = dialog.windowTitle();
    record.helpTopic = HelpTopic();
    DialogLayer::run(&dialog, record, [&dialog](const DialogAnswer&) { dialog.reject(); });
    if (dialog.result() != QDialog::Accepted) return;
    repaint();

    bool printed = false;
    if (picture_.image.format() == QImage::Format_Indexed8) {
        // Printers are given full colour; the window keeps its palette picture.
        QImage rgb;
        if (!ConvertPaletteToRgb(picture_.image, rgb)) return;
        QImage kept = std::move(picture_.image);
        picture_.image = std::move(rgb);
        printed = printPicture(printer);
        picture_.image = std::move(kept);
    } else {
        printed = printPicture(printer);
    }
    if (!printed) ShowError(QStringLiteral("Error, could not print the picture."));
}

bool ShowGraphicsFile(const QString& fileName) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<LoadedPicture> picture = LoadPictureFile(ToText8(fileName));
    QApplication::restoreOverrideCursor();
    // Not a picture the viewer reads: the caller hands the file on, no message.
    if (!picture) return false;

    TViewform form(fileName, std::move(*picture));
    const OwnerRect main = DialogOwnerRect();
    PlaceDialog(&form, main.left + 50, main.top + 50);
    const HelpTopicScope topic(kHelpTopicViewer);
    ShownDialog record;
    record.kind = DialogKind::Window;
    record.caption = form.windowTitle();
    record.helpTopic = kHelpTopicViewer;
    DialogLayer::run(&form, record, [&form](const DialogAnswer&) { form.reject(); });
    return true;
}

} // namespace qv

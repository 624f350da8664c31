#include "widgets/filedrop.h"

#include "engine/filedrop.h"
#include "platform/paths.h"
#include "widgets/filepicker.h"
#include "widgets/host.h"
#include "widgets/text8.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <vector>

namespace qv {

namespace {

// The dropped local files as program paths; other addresses (web links) are no files.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        // The host name's bytes as the file system has them.
        const std::string host = QFile::encodeName(url.toLocalFile()).toStdString();
        const std::string program = plat::ProgramPath(host);
        if (!program.empty()) paths.push_back(program);
    }
    return paths;
}

bool CarriesFiles(const QMimeData* data) {
    return data && data->hasUrls();
}

// The error box after the drop has been answered: the program that dragged is not kept waiting
// while the user reads it.
void ShowErrorLater(QObject* context, const std::string& error) {
    QTimer::singleShot(0, context, [text = FromText8(error)] { ShowErrorBox(text); });
}

class DropFilter : public QObject {
public:
    using Handler = std::function<void(const std::vector<std::string>&)>;
    DropFilter(QWidget* target, Handler handler) : QObject(target), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!CarriesFiles(drag->mimeData())) break;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!CarriesFiles(drop->mimeData())) break;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            handler_(DroppedPaths(drop->mimeData()));
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Handler handler_;
};

} // namespace

void AcceptFileDrops(FileList* list) {
    if (!list) return;
    QPointer<FileList> target = list;
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(
        new DropFilter(list->viewport(), [target](const std::vector<std::string>& paths) {
            if (!target) return;
            const std::string error = DropFilesOnList(*target, paths);
            if (!error.empty()) ShowErrorLater(target, error);
        }));
}

void AcceptBatchDrops(QPlainTextEdit* history, std::function<void(const std::string&)> run) {
    if (!history) return;
    QPointer<QPlainTextEdit> target = history;
    history->setAcceptDrops(true);
    history->viewport()->setAcceptDrops(true);
    history->viewport()->installEventFilter(
        new DropFilter(history->viewport(), [target, run](const std::vector<std::string>& paths) {
            if (!target) return;
            std::string error;
            const std::string batch = DroppedBatchFile(paths, error);
            if (!error.empty()) {
                ShowErrorLater(target, error);
                return;
            }
            // Run after the drop is answered: the batch may take long and show windows.
            QTimer::singleShot(0, target, [run, batch] { run(batch); });
        }));
}

} // namespace qv

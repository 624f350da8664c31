#include "widgets/help.h"

#include "platform/paths.h"
#include "platform/process.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace qv {

namespace {

HelpViewer* g_viewer = nullptr;

QString& FileSetting() {
    static QString file;
    return file;
}

class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            ShowContextHelp();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SetHelpViewer(HelpViewer* viewer) {
    g_viewer = viewer;
}

int& HelpTopic() {
    static int topic = kHelpTopicMainTab;
    return topic;
}

void SetHelpFile(const QString& programPath) {
    if (FileSetting() == programPath) return;
    FileSetting() = programPath;
    if (g_viewer) g_viewer->FileChanged();
}

QString HelpFile() {
    if (!FileSetting().isEmpty()) return FileSetting();
    // Until the settings say where the program lies, the help file is the one next to it.
    return QString::fromStdString(plat::ProgramPath(plat::ExecutableDirectory() + "quarver.hlp"));
}

void ShowHelpTopic(int topic) {
    if (g_viewer) g_viewer->ShowTopic(topic);
}

void ShowContextHelp() {
    ShowHelpTopic(HelpTopic());
}

void ShowHowDoI() {
    ShowHelpTopic(kHelpTopicHowDoI);
}

void SearchHelp(const QString& keyword) {
    if (g_viewer) g_viewer->Search(keyword);
}

void AddHelpKey(QWidget* window) {
    window->installEventFilter(new HelpKeyFilter(window));
}

void QuitHelp() {
    if (g_viewer) g_viewer->Quit();
}

} // namespace qv

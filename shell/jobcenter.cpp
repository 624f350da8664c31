#include "shell/jobcenter.h"

#include "dialogs/Jobs.h"
#include "shell/notifications.h"
#include "shell/topwin.h"
#include "tabs/Command.h"
#include "widgets/text8.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSocketNotifier>

#include <algorithm>

namespace qv {

JobCenter::JobCenter(Ttopwin& main)
    : QObject(&main), main_(main), jobs_(main.engine().jobs), notifier_(new DesktopNotifier(this)) {
    jobs_.SetReportServer(&main_.reportServer());
    // Progress records may reach any handle (the main window's, a batch runner's, a dialog's):
    // they all come here, and none of them is ever counted as a report.
    main_.reportServer().SetIdentifierHandler(
        plat::kToolProgressIdentifier, [this](const plat::ReportRecord& record) {
            return jobs_.TakeProgress(record) != Jobs::npos ? 1 : 0;
        });
    if (jobs_.fd() >= 0) {
        ends_ = new QSocketNotifier(jobs_.fd(), QSocketNotifier::Read, this);
        connect(ends_, &QSocketNotifier::activated, this, [this] { jobs_.ProcessPending(); });
    }
    connect(notifier_, &DesktopNotifier::activated, this, &JobCenter::ShowCommandTab);
    jobs_.AddObserver(this);
    qApp->installEventFilter(this);
}

JobCenter::~JobCenter() {
    qApp->removeEventFilter(this);
    delete window_.data();
    jobs_.RemoveObserver(this);
    main_.reportServer().SetIdentifierHandler(plat::kToolProgressIdentifier, nullptr);
    jobs_.SetReportServer(nullptr);
}

Tjobsform* JobCenter::JobsWindow() const {
    return window_;
}

void JobCenter::ShowJobs() {
    if (!window_) {
        window_ = new Tjobsform(jobs_, &main_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        connect(window_, &Tjobsform::showInHistory, this, &JobCenter::ShowHistoryLine);
        // Below the main window, as far as the screen lets it: never partly off the screen.
        const QRect main = main_.frameGeometry();
        QPoint at(main.left(), main.bottom() + 8);
        if (QScreen* screen = main_.screen()) {
            const QRect room = screen->availableGeometry();
            window_->resize(std::min(window_->width(), room.width() - 16),
                            std::min(window_->height(), room.height() / 2));
            // The frame is not known before the first show; room is left for a usual one.
            const QSize size = window_->size() + QSize(16, 40);
            at.setX(std::clamp(at.x(), room.left(),
                               std::max(room.left(), room.right() - size.width())));
            at.setY(std::clamp(at.y(), room.top(),
                               std::max(room.top(), room.bottom() - size.height())));
        }
        window_->move(at);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void JobCenter::ShowCommandTab() {
    if (main_.isMinimized() || !main_.isVisible()) main_.showNormal();
    main_.raise();
    main_.activateWindow();
    // Under an open dialog the switch waits for the main window's timer, as F9 would.
    if (QApplication::activeModalWidget())
        main_.SetTabRequest(Ttopwin::kCommandTab);
    else
        main_.SelectTab(Ttopwin::kCommandTab);
}

void JobCenter::ShowHistoryLine(std::size_t historyLine) {
    ShowCommandTab();
    if (auto* command = qobject_cast<Tcommandform*>(main_.CurrentTabForm()))
        command->ShowHistoryLine(historyLine);
}

void JobCenter::JobAdded(std::size_t) {
    updateLauncher();
}

void JobCenter::JobChanged(std::size_t) {
    updateLauncher();
}

void JobCenter::JobSettled(std::size_t index) {
    updateLauncher();
    // Where the user already looks at the history, the report is there to see.
    if (main_.IsCommandTabShown() && main_.isActiveWindow()) return;
    const Job& job = jobs_.Rows()[index];
    const bool failed = job.state == JobState::Failed || job.state == JobState::NoReport;
    QString summary = FromText8(job.tool);
    const std::string file = job.files.substr(0, job.files.find(' '));
    if (!file.empty()) summary += QStringLiteral(": ") + FromText8(file);
    const QString body =
        FromText8(job.reported ? job.FirstReportLine() : job.NoReportLine()).trimmed();
    notifier_->Notify(summary, body, failed);
}

void JobCenter::updateLauncher() {
    int running = 0;
    int percentSum = 0;
    for (const Job& job : jobs_.Rows()) {
        if (job.state != JobState::Running) continue;
        ++running;
        percentSum += job.percent < 0 ? 0 : job.percent;
    }
    const int percent = running ? percentSum / running : 0;
    if (running == launcherCount_ && percent == launcherPercent_) return;
    launcherCount_ = running;
    launcherPercent_ = percent;
    notifier_->SetLauncherProgress(percent / 100.0, running, running > 0);
}

bool JobCenter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &main_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_J &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            ShowJobs();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv

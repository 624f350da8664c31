#pragma once
// What the main window does for the jobs: it watches the started tools' ends, hands progress
// records to the jobs, opens the jobs window (Ctrl+J anywhere in the main window), tells the user
// of a finished tool where they are (a desktop notification when the Command tab is not shown or
// the main window is not active) and keeps the task bar's progress.
#include "engine/jobs.h"

#include <QObject>
#include <QPointer>

#include <cstddef>

class QSocketNotifier;

namespace qv {

class DesktopNotifier;
class Tjobsform;
class Ttopwin;

class JobCenter : public QObject, public JobsObserver {
    Q_OBJECT

public:
    explicit JobCenter(Ttopwin& main);
    ~JobCenter() override;

    // Opens the jobs window, or brings it to the front.
    void ShowJobs();
    Tjobsform* JobsWindow() const;
    DesktopNotifier& Notifier() { return *notifier_; }
    // The Command tab with a history line highlighted (a number as Job::historyLine).
    void ShowHistoryLine(std::size_t historyLine);
    // The main window raised on the Command tab (an activated notification).
    void ShowCommandTab();

    void JobAdded(std::size_t index) override;
    void JobChanged(std::size_t index) override;
    void JobSettled(std::size_t index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLauncher();

    Ttopwin& main_;
    Jobs& jobs_;
    QSocketNotifier* ends_ = nullptr;
    DesktopNotifier* notifier_;
    QPointer<Tjobsform> window_;
    int launcherCount_ = -1;
    int launcherPercent_ = -1;
};

} // namespace qv

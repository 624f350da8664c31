#pragma once
// The jobs window (Tjobsform): every tool started in this run with its files, directory, start
// time, progress, state, time taken and report. Not modal: it follows the jobs as they run. "Stop"
// ends a running tool; "Show in History" shows the tool's command line on the Command tab.
#include "engine/jobs.h"

#include <QWidget>

#include <cstddef>
#include <memory>

class QPushButton;
class QTableWidget;
class QTimer;

namespace Ui {
class JobsForm;
}

namespace qv {

class Tjobsform : public QWidget, public JobsObserver {
    Q_OBJECT

public:
    static constexpr int kHelpTopic = 1112;
    enum Column {
        ColTool,
        ColFiles,
        ColDirectory,
        ColStarted,
        ColProgress,
        ColState,
        ColTime,
        ColReport,
        ColumnCount
    };

    explicit Tjobsform(Jobs& jobs, QWidget* parent = nullptr);
    ~Tjobsform() override;

    QTableWidget* jobslist;
    QPushButton* jobsstop;
    QPushButton* jobshistory;
    QPushButton* jobshelp;
    QPushButton* jobsclose;

    // The job of the highlighted row, or Jobs::npos.
    std::size_t SelectedJob() const;
    void SelectJob(std::size_t index);

    // Texts the rows show, shared with the desktop notifications.
    static QString ElapsedText(std::chrono::steady_clock::duration taken);

    void JobAdded(std::size_t index) override;
    void JobChanged(std::size_t index) override;

signals:
    // The user asked to see a job's command line: its line number in the history.
    void showInHistory(std::size_t historyLine);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillRow(std::size_t index);
    void updateButtons();
    void tick();
    void jobsstopClick();
    void jobshistoryClick();

    Jobs& jobs_;
    std::unique_ptr<Ui::JobsForm> form_;
    QTimer* clock_;
};

} // namespace qv

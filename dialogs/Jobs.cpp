#include "dialogs/Jobs.h"

#include "widgets/help.h"
#include "widgets/text8.h"

#include "ui_Jobs.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <ctime>

namespace qv {

namespace {

constexpr int kPercentRole = Qt::UserRole;
constexpr int kClockMs = 1000;

// The progress column: a bar with the tool's own text on it. A row without progress shows no bar.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant percent = index.data(kPercentRole);
        if (!percent.isValid() || percent.toInt() < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent.toInt();
        const QString text = index.data(Qt::DisplayRole).toString();
        bar.text = text.isEmpty() ? QStringLiteral("%1%").arg(bar.progress) : text;
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        bar.state = option.state | QStyle::State_Horizontal;
        bar.palette = option.palette;
        bar.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

QString StartedText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    return QString::fromLatin1(buffer);
}

QString ReportText(const Job& job) {
    if (job.reported) return FromText8(job.FirstReportLine());
    if (job.state == JobState::NoReport) return FromText8(job.NoReportLine()).trimmed();
    return {};
}

} // namespace

Tjobsform::Tjobsform(Jobs& jobs, QWidget* parent)
    : QWidget(parent, Qt::Window), jobs_(jobs), form_(std::make_unique<Ui::JobsForm>()) {
    form_->setupUi(this);
    jobslist = form_->jobslist;
    jobsstop = form_->jobsstop;
    jobshistory = form_->jobshistory;
    jobshelp = form_->jobshelp;
    jobsclose = form_->jobsclose;
    setWindowIcon(QApplication::windowIcon());

    jobslist->setItemDelegateForColumn(ColProgress, new ProgressDelegate(jobslist));
    QHeaderView* header = jobslist->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics metrics(font());
    const int widths[ColumnCount] = {
        metrics.horizontalAdvance(QStringLiteral("QuarvMix__")),
        metrics.horizontalAdvance(QStringLiteral("clip.avi clip.qrv__")),
        metrics.horizontalAdvance(QStringLiteral("C:\\WORK\\VIDEO__")),
        metrics.horizontalAdvance(QStringLiteral("00:00:00__")),
        metrics.horizontalAdvance(QStringLiteral("frame 1200 of 6000__")),
        metrics.horizontalAdvance(QStringLiteral("ended without a report__")),
        metrics.horizontalAdvance(QStringLiteral("00:00:00__")),
        0};
    for (int column = 0; column < ColReport; ++column)
        header->resizeSection(column, widths[column]);
    jobslist->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);

    clock_ = new QTimer(this);
    clock_->setInterval(kClockMs);
    connect(clock_, &QTimer::timeout, this, &Tjobsform::tick);
    clock_->start();

    connect(jobslist, &QTableWidget::itemSelectionChanged, this, &Tjobsform::updateButtons);
    connect(jobsstop, &QPushButton::clicked, this, &Tjobsform::jobsstopClick);
    connect(jobshistory, &QPushButton::clicked, this, &Tjobsform::jobshistoryClick);
    connect(jobshelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    connect(jobsclose, &QPushButton::clicked, this, &QWidget::close);

    for (std::size_t i = 0; i < jobs_.Count(); ++i)
        JobAdded(i);
    jobs_.AddObserver(this);
    // The newest job is the one the user most likely came for.
    if (jobs_.Count() > 0) SelectJob(jobs_.Count() - 1);
    updateButtons();
}

Tjobsform::~Tjobsform() {
    jobs_.RemoveObserver(this);
}

QString Tjobsform::ElapsedText(std::chrono::steady_clock::duration taken) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(taken).count();
    const long long s = seconds < 0 ? 0 : seconds;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::size_t Tjobsform::SelectedJob() const {
    const QList<QTableWidgetItem*> items = jobslist->selectedItems();
    if (items.isEmpty()) return Jobs::npos;
    const int row = items.first()->row();
    return row >= 0 && static_cast<std::size_t>(row) < jobs_.Count() ? static_cast<std::size_t>(row)
                                                                     : Jobs::npos;
}

void Tjobsform::SelectJob(std::size_t index) {
    if (index >= static_cast<std::size_t>(jobslist->rowCount())) return;
    jobslist->selectRow(static_cast<int>(index));
    jobslist->scrollToItem(jobslist->item(static_cast<int>(index), ColTool));
}

void Tjobsform::JobAdded(std::size_t index) {
    const int row = static_cast<int>(index);
    if (jobslist->rowCount() <= row) jobslist->setRowCount(row + 1);
    for (int column = 0; column < ColumnCount; ++column)
        if (!jobslist->item(row, column)) jobslist->setItem(row, column, new QTableWidgetItem);
    fillRow(index);
}

void Tjobsform::JobChanged(std::size_t index) {
    if (index < static_cast<std::size_t>(jobslist->rowCount())) fillRow(index);
    updateButtons();
}

void Tjobsform::fillRow(std::size_t index) {
    const Job& job = jobs_.Rows()[index];
    const int row = static_cast<int>(index);
    auto set = [&](int column, const QString& text) {
        QTableWidgetItem* item = jobslist->item(row, column);
        if (item->text() != text) item->setText(text);
        return item;
    };
    set(ColTool, FromText8(job.tool));
    set(ColFiles, FromText8(job.files))->setToolTip(FromText8(job.files));
    set(ColDirectory, FromText8(job.directory));
    set(ColStarted, StartedText(job.started));
    // A tool that never says how far it is shows no bar until it has finished.
    // A finished job is whole, whatever its last progress record said ("frame 57 of 60" may be
    // the last one a tool sends before it writes its output).
    int percent = job.percent;
    QString progressText = FromText8(job.progressText);
    if (job.state == JobState::Finished) {
        percent = 100;
        progressText.clear();
    }
    QTableWidgetItem* progress = set(ColProgress, progressText);
    progress->setData(kPercentRole, percent);
    set(ColState, QLatin1String(JobStateText(job.state)));
    set(ColTime, ElapsedText(job.Taken(std::chrono::steady_clock::now())));
    set(ColReport, ReportText(job))->setToolTip(FromText8(job.report));
    const bool failed = job.state == JobState::Failed || job.state == JobState::NoReport;
    jobslist->item(row, ColState)
        ->setForeground(failed ? QBrush(QColor(0xB0, 0x00, 0x00)) : QBrush());
}

void Tjobsform::updateButtons() {
    const std::size_t index = SelectedJob();
    const bool any = index != Jobs::npos;
    const Job* job = any ? &jobs_.Rows()[index] : nullptr;
    jobsstop->setEnabled(job && job->state == JobState::Running && job->pid != 0 &&
                         !job->stopRequested);
    jobshistory->setEnabled(any);
}

void Tjobsform::tick() {
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < jobs_.Count(); ++i) {
        const Job& job = jobs_.Rows()[i];
        if (job.state == JobState::Running)
            jobslist->item(static_cast<int>(i), ColTime)->setText(ElapsedText(job.Taken(now)));
    }
}

void Tjobsform::jobsstopClick() {
    const std::size_t index = SelectedJob();
    if (index != Jobs::npos) jobs_.Stop(index);
    updateButtons();
}

void Tjobsform::jobshistoryClick() {
    const std::size_t index = SelectedJob();
    if (index != Jobs::npos) emit showInHistory(jobs_.Rows()[index].historyLine);
}

void Tjobsform::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(kHelpTopic);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qv

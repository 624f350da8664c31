#include "dialogs/Batch.h"

#include "dialogs/Mess.h"
#include "dialogs/dialoglayer.h"
#include "engine/batch.h"
#include "engine/engine.h"
#include "platform/paths.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <utility>

namespace qv {

namespace {

constexpr int kHelpTopicBatch = 1102;
constexpr int kClientWidth = 555;
constexpr int kClientHeight = 117;
constexpr int kWaitPollMs = 100;

} // namespace

struct Tbatchform::Channel {
    // Reports taken for this runner's handle; a line that started a tool waits until it grows.
    int reportsTaken = 0;
};

Tbatchform::Tbatchform(BatchRun& run, const BatchHost& host, std::shared_ptr<Channel> channel,
                       plat::WindowHandle handle)
    : run_(run), host_(host), channel_(std::move(channel)), handle_(handle),
      savedHelpTopic_(HelpTopic()) {
    setObjectName(QStringLiteral("Tbatchform"));
    PrepareDialog(this, false);
    setWindowTitle(QStringLiteral("Quarver for Windows Batch Player: ") +
                   FromText8(plat::ExtractFileName(run.FileName())));
    setFixedSize(kClientWidth, kClientHeight);

    HelpTopic() = kHelpTopicBatch;
    // Whoever started the batch may show the hourglass; the runner is worked with the arrow.
    QApplication::setOverrideCursor(Qt::ArrowCursor);

    group = new QGroupBox(QStringLiteral(" Batch File contents: "), this);
    group->setObjectName(QStringLiteral("batchgroup"));
    group->setGeometry(8, 4, 436, 105);

    batchfile = new QPlainTextEdit(group);
    batchfile->setObjectName(QStringLiteral("batchfile"));
    batchfile->setGeometry(8, 20, 420, 77);
    batchfile->setReadOnly(true);
    batchfile->setLineWrapMode(QPlainTextEdit::NoWrap);
    batchfile->setUndoRedoEnabled(false);
    batchfile->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(456, 12, 89, 25);
    quarvhelp = new QPushButton(QStringLiteral("&Help"), this);
    quarvhelp->setObjectName(QStringLiteral("quarvhelp"));
    quarvhelp->setGeometry(456, 44, 89, 25);
    connect(cancel, &QPushButton::clicked, this, &Tbatchform::cancelClick);
    connect(quarvhelp, &QPushButton::clicked, this, [] { ShowContextHelp(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Tbatchform::runLines);

    // Centred under the main window's middle, over its lower quarter.
    const OwnerRect owner = DialogOwnerRect();
    PlaceDialog(this, owner.left + (owner.width - DialogOuterWidth(this)) / 2,
                owner.top + owner.height * 3 / 4);
}

Tbatchform::~Tbatchform() {
    QApplication::restoreOverrideCursor();
    HelpTopic() = savedHelpTopic_;
}

void Tbatchform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        Timer1->start();
    }
}

bool Tbatchform::stopping() const {
    return cancelled_ || run_.Stopped() || (host_.terminating && host_.terminating());
}

void Tbatchform::setLineText(int index, const QString& text) {
    QTextBlock block = batchfile->document()->findBlockByNumber(index);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    QTextCursor at(block);
    batchfile->setTextCursor(at);
    batchfile->ensureCursorVisible();
}

void Tbatchform::runLines() {
    QPointer<Tbatchform> self(this);
    const auto& lines = run_.Lines();
    for (std::size_t i = 0; i < lines.size() && !stopping(); ++i) {
        if (BatchRun::IsBlankLine(lines[i])) continue;
        const int index = static_cast<int>(i);
        const QString text = FromText8Line(lines[i]);
        setLineText(index, QLatin1String(kMarker) + text);

        const int reportsBefore = channel_->reportsTaken;
        const bool reportFollows = run_.RunLine(i, handle_);
        if (!self) return;
        // Events keep flowing while the tool works; its report arrives through them.
        waiting_ = reportFollows;
        // A tool that died without a report can never send one: the batch goes on then too.
        while (reportFollows && channel_->reportsTaken == reportsBefore &&
               run_.ToolStillWorking(handle_) && !stopping()) {
            QEventLoop wait;
            QTimer::singleShot(kWaitPollMs, &wait, &QEventLoop::quit);
            wait.exec();
            if (!self) return;
        }
        waiting_ = false;
        setLineText(index, text);
        QCoreApplication::processEvents();
        if (!self) return;
    }
    finished_ = true;
    accept();
}

void Tbatchform::cancelClick() {
    if (finished_ || cancelled_) return;
    if (AskYesNo(QStringLiteral("Cancel the batch file ?"), 2)) cancelled_ = true;
}

void Tbatchform::reject() {
    // Esc is Cancel with its question; the runner closes itself once the running line is done.
    if (finished_) {
        QDialog::reject();
        return;
    }
    cancelClick();
}

void Tbatchform::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

void Tbatchform::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowContextHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The runner's report handle for as long as the runner lives, released however it ends. A tool
// that reports after its runner has gone finds no window; the main window's handle takes such
// reports instead (see the main window), so that nothing holds a handle for a tool that never
// reports.
class RunnerHandle {
public:
    RunnerHandle(plat::ReportServer* server, plat::ReportServer::Handler handler)
        : server_(server), handle_(server ? server->RegisterWindow(std::move(handler)) : 0) {}
    ~RunnerHandle() {
        if (server_ && handle_) server_->UnregisterWindow(handle_);
    }
    RunnerHandle(const RunnerHandle&) = delete;
    RunnerHandle& operator=(const RunnerHandle&) = delete;

    plat::WindowHandle handle() const { return handle_; }
    // A server was given but had no handle left.
    bool exhausted() const { return server_ && !handle_; }

private:
    plat::ReportServer* server_;
    plat::WindowHandle handle_;
};

} // namespace

void RunBatchFile(Engine& engine, const std::string& fileName, const std::string& parameters,
                  const BatchHost& host) {
    BatchRun run(engine, fileName, parameters);

    auto channel = std::make_shared<Tbatchform::Channel>();
    const auto passOn = host.passOn;
    RunnerHandle handle(host.server, [channel, passOn](const plat::ReportRecord& record) {
        const int answer = passOn ? passOn(record) : 0;
        if (answer == 1) ++channel->reportsTaken;
        return answer;
    });
    if (handle.exhausted()) {
        // Without a handle the tools of this batch could not report back, and the runner would
        // wait for them for ever.
        const std::string what =
            "run the batch file " + fileName + ": too many windows are waiting for tool reports.";
        engine.AddLine("  Cannot " + what);
        ShowError(QStringLiteral("Error, cannot ") + FromText8(what));
        return;
    }

    Tbatchform form(run, host, channel, handle.handle());
    if (!run.Load()) {
        ShowError(QStringLiteral("Error, couldn't load ") + FromText8(fileName));
        return;
    }
    QStringList lines;
    for (const std::string& line : run.Lines())
        lines.append(FromText8Line(line));
    form.batchfile->setPlainText(lines.join(QLatin1Char('\n')));
    form.exec();
}

} // namespace qv

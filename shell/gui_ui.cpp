#include "shell/gui_ui.h"

#include "platform/paths.h"
#include "platform/process.h"

#include "analysis/Tune.h"
#include "dialogs/Batch.h"
#include "dialogs/Copyf.h"
#include "dialogs/Edit.h"
#include "dialogs/Find.h"
#include "dialogs/List.h"
#include "dialogs/Mess.h"
#include "dialogs/ledit.h"
#include "dialogs/str.h"
#include "dialogs/view.h"
#include "shell/topwin.h"
#include "widgets/help.h"
#include "widgets/text8.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

namespace {

QString Q(const std::string& text) {
    return FromText8(text);
}

} // namespace

int GuiUserInterface::AskChoice(const std::string& message, const std::string& first,
                                const std::string& second, int defaultButton) {
    return qv::AskChoice(Q(message), Q(first), Q(second), defaultButton);
}

int GuiUserInterface::AskYesNoCancel(const std::string& message, int defaultButton) {
    return qv::AskYesNoCancel(Q(message), defaultButton);
}

bool GuiUserInterface::AskYesNo(const std::string& message, int defaultButton) {
    return qv::AskYesNo(Q(message), defaultButton);
}

void GuiUserInterface::ShowInfo(const std::string& message) {
    qv::ShowInfo(Q(message));
}

void GuiUserInterface::ShowError(const std::string& message) {
    qv::ShowError(Q(message));
}

bool GuiUserInterface::AskText(const std::string& caption, const std::string& label,
                               const std::string& okCaption, int helpTopic, std::string& text) {
    QString edited = Q(text);
    const bool accepted = qv::AskText(Q(caption), Q(label), Q(okCaption), helpTopic, edited);
    text = ToText8(edited);
    return accepted;
}

std::string GuiUserInterface::ChooseFromList(const std::string& caption,
                                             const std::string& groupCaption,
                                             const std::vector<std::string>& entries,
                                             int helpTopic) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(entries.size()));
    for (const std::string& entry : entries)
        list.append(Q(entry));
    return ToText8(qv::ChooseFromList(Q(caption), Q(groupCaption), list, helpTopic));
}

bool GuiUserInterface::IsShiftDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void GuiUserInterface::SetBusyCursor(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The click shows as taken before a long command starts.
        if (window_.isVisible()) window_.repaint();
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool GuiUserInterface::IsCommandTabShown() {
    return window_.IsCommandTabShown();
}

void GuiUserInterface::SetTabRequest(int request) {
    window_.SetTabRequest(request);
}

void GuiUserInterface::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void GuiUserInterface::OpenTextEditor(const std::string& fileName) {
    EditFile(FromText8(fileName));
}

void GuiUserInterface::OpenListEditor(const std::string& fileName) {
    EditListFile(FromText8(fileName));
}

bool GuiUserInterface::OpenAnalysis(const std::string& fileName) {
    return qv::OpenAnalysis(Q(fileName));
}

void GuiUserInterface::FindFiles(Engine& engine, const std::string& pattern) {
    FindFilesToHistory(engine, pattern);
}

void GuiUserInterface::RunBatchFile(Engine& engine, const std::string& fileName,
                                    const std::string& parameters) {
    BatchHost host;
    host.server = &window_.reportServer();
    host.passOn = [this](const plat::ReportRecord& record) { return window_.HandleReport(record); };
    host.terminating = [this] { return window_.TerminationRequested(); };
    qv::RunBatchFile(engine, fileName, parameters, host);
}

CopyOutcome GuiUserInterface::CopyWithProgress(std::string& source, std::string& target) {
    return qv::CopyWithProgress(source, target);
}

void GuiUserInterface::ShowContextHelp() {
    qv::ShowContextHelp();
}

bool GuiUserInterface::ShowGraphicsFile(const std::string& fileName) {
    return qv::ShowGraphicsFile(FromText8(fileName));
}

bool GuiUserInterface::OpenWithDesktop(const std::string& fileName, const std::string& directory) {
    // The desktop's opener serves for both the "play" verb and the default one. It tells of a file
    // it cannot open only by its exit status (its words go to the terminal), so the program waits
    // for that without blocking and says so in a box, as it does when the opener is missing.
    const QString name = Q(fileName);
    const auto failed = [name] {
        qv::ShowError(QStringLiteral("Error, cannot open file: ") + name);
    };
    const std::string host = plat::HostPath(fileName);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (host.empty() || program.isEmpty()) {
        failed();
        return false;
    }
    // No parent: an opener that still runs when the program ends (some run the viewer in the
    // foreground) is left running rather than killed with it.
    auto* opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setInputChannelMode(QProcess::ForwardedInputChannel);
    const std::string workingDirectory = plat::HostPath(directory);
    if (!workingDirectory.empty()) opener->setWorkingDirectory(Q(workingDirectory));
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         failed();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) failed();
                         opener->deleteLater();
                     });
    opener->start(program, {QString::fromLocal8Bit(host.c_str())});
    return true;
}

std::string GuiUserInterface::NewListFile(const std::string& directory,
                                          const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list << FromText8(name);
    return ToText8(qv::NewListFile(FromText8(directory), list));
}

std::string GuiUserInterface::EditText(const std::string& text, const std::string& directory) {
    return ToText8(qv::EditText(FromText8(text), FromText8(directory)));
}

} // namespace qv

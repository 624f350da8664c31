#include "shell/fileopen.h"

#include "engine/cmdline.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "shell/topwin.h"
#include "tabs/Script.h"
#include "widgets/text8.h"

#include <QPointer>
#include <QTimer>

#include <filesystem>

namespace qv {

namespace {

constexpr int kScriptorTab = 4;
// A running instance answers at once; one that hangs must not keep the desktop waiting long.
constexpr int kHandOverTimeoutMs = 3000;

// The name as one word of a command line.
std::string Quoted(const std::string& name) {
    return name.find(' ') != std::string::npos ? "\"" + name + "\"" : name;
}

} // namespace

bool OpenProgramFile(Ttopwin& window, const std::string& programPath) {
    const OpenKind kind = OpenKindOf(programPath);
    if (kind == OpenKind::Unknown) return false;
    // A modal window (a dialog, the batch runner) has the program's attention: it cannot be
    // interrupted by a file from outside.
    if (window.isVisible() && !window.isEnabled()) return false;
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
    }
    if (kind == OpenKind::Batch) {
        // Exactly as a batch named on the command line: the timer runs it on the Command tab.
        window.StartupCommand = Quoted(programPath);
        window.SelectTab(Ttopwin::kCommandTab);
        return true;
    }
    QPointer<Ttopwin> target = &window;
    QTimer::singleShot(0, &window, [target, kind, programPath] {
        if (!target) return;
        switch (kind) {
        case OpenKind::Video:
            // Through the command engine, as the Player and Mixer tabs open it: the error box for
            // a bad file and the history line come with it.
            target->engine().RunCommand({}, "qrvtune " + Quoted(programPath));
            break;
        case OpenKind::List:
            target->engine().RunCommand({}, "listedit " + Quoted(programPath));
            break;
        case OpenKind::Script:
            target->SelectTab(kScriptorTab);
            if (auto* form = qobject_cast<Tscriptform*>(target->CurrentTabForm()))
                form->OpenScript(programPath);
            break;
        default:
            break;
        }
    });
    return true;
}

std::string OpenArgumentPath(const std::string& argument) {
    if (argument.size() >= 2 && argument[1] == ':') return argument;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    const std::string host = error ? argument : absolute.lexically_normal().string();
    const std::string program = plat::ProgramPath(host);
    return program.empty() ? argument : program;
}

bool HandToRunningInstance(const std::string& programPath) {
    plat::ReportRecord record;
    record.message = plat::kRestoreMessage;
    record.identifier = 0;
    record.hasData = true;
    record.text = programPath;
    for (const plat::WindowHandle handle : plat::OtherInstanceWindows())
        if (plat::SendReport(handle, record, kHandOverTimeoutMs) == 1) return true;
    return false;
}

} // namespace qv

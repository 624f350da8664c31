// Quarver for Windows: the main window and its event loop.
#include "engine/cmdline.h"
#include "shell/fileopen.h"
#include "shell/termination.h"
#include "shell/topwin.h"
#include "tabs/About.h"
#include "widgets/text8.h"

#include <QApplication>

#include <cstdio>

namespace {

std::vector<std::string> Arguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace

int main(int argc, char* argv[]) {
    // --version and --help answer before anything needs a display.
    const qv::ProgramArguments early = qv::ParseProgramArguments(Arguments(argc, argv));
    if (early.action == qv::ProgramArguments::Action::Version ||
        early.action == qv::ProgramArguments::Action::Help) {
        const std::string text = early.action == qv::ProgramArguments::Action::Version
                                     ? qv::VersionText(qv::kVersionText)
                                     : qv::UsageText();
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarver for Windows"));
    // What is left once QApplication has taken its own options out of argv.
    const qv::ProgramArguments arguments = qv::ParseProgramArguments(Arguments(argc, argv));
    if (arguments.action == qv::ProgramArguments::Action::Invalid) {
        std::fprintf(stderr, "quarver: %s\n%s", arguments.error.c_str(), qv::UsageText().c_str());
        return 2;
    }
    std::string openPath;
    if (!arguments.openFile.empty()) {
        openPath = qv::OpenArgumentPath(arguments.openFile);
        if (qv::OpenKindOf(openPath) == qv::OpenKind::Unknown) {
            std::fprintf(stderr, "quarver: cannot open %s: not a .qbt, .qrv, .lst or .qs file\n",
                         arguments.openFile.c_str());
            return 2;
        }
        // The desktop opens each file with a new start; a running Quarver takes it instead.
        if (qv::HandToRunningInstance(openPath)) return 0;
    }
    // The parameters as their bytes came: a file name that is not valid UTF-8 must still name the
    // same file.
    QStringList parameters;
    for (const std::string& parameter : arguments.parameters)
        parameters << qv::FromText8(parameter);
    int result = 0;
    {
        qv::Ttopwin window(parameters);
        qv::InstallTerminationHandler(&window, [&window] { window.RequestTermination(); });
        // A batch must be in place before the first show, which then opens the Command tab.
        if (!openPath.empty()) qv::OpenProgramFile(window, openPath);
        window.show();
        result = QApplication::exec();
    }
    return result;
}

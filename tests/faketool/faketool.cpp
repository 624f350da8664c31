// A tool for the tests: it does what its file arguments say, in order, and reports to the window
// named by "/#" the way the real tools do.
//
//   progress:P:TEXT   a progress record of P per cent with TEXT ("_" stands for a blank)
//   report:TEXT       the closing report (its answer awaited, as the tools do)
//   fling:TEXT        the report sent without waiting for the answer, then on at once
//   hold:FILE         waits until FILE (a host path) exists; gives up after a minute
//   die:SIGNAL        ends by that signal
//   exit:N            ends with exit status N
// Anything else is a file name and is ignored. Without any of these it ends with status 0 and
// no report, like a foreign program.
#include "platform/report.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Blanks(std::string text) {
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

} // namespace

int main(int argc, char** argv) {
    plat::WindowHandle handle = 0;
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("/#", 0) == 0) {
            handle = std::strtoull(arg.c_str() + 2, nullptr, 10);
            continue;
        }
        steps.push_back(arg);
    }
    for (const std::string& step : steps) {
        const std::size_t colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string value =
            colon == std::string::npos ? std::string() : step.substr(colon + 1);
        if (verb == "progress") {
            const std::size_t second = value.find(':');
            plat::ReportRecord record;
            record.identifier = plat::kToolProgressIdentifier;
            record.text = value.substr(0, second) + "\t" +
                          (second == std::string::npos ? "" : Blanks(value.substr(second + 1)));
            plat::SendReport(handle, record, 2000);
        } else if (verb == "report" || verb == "fling") {
            plat::ReportRecord record;
            record.text = Blanks(value);
            plat::SendReport(handle, record, verb == "report" ? 5000 : 0);
        } else if (verb == "hold") {
            struct stat st;
            for (int waited = 0; stat(value.c_str(), &st) != 0 && waited < 60000; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (verb == "die") {
            std::signal(std::atoi(value.c_str()), SIG_DFL);
            raise(std::atoi(value.c_str()));
        } else if (verb == "exit") {
            return std::atoi(value.c_str());
        }
    }
    return 0;
}

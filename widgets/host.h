#pragma once
// What the dialogs and the shared widgets need of the program around them, without knowing its
// main window: the engine that runs its commands, its report channel, whether the program is being
// ended, and the error box. The main window installs itself as the host; the dialog layer installs
// the error box. In a test that builds a widget alone there is no host.
#include "platform/report.h"

#include <QString>

namespace qv {

class Engine;

class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual Engine& engine() = 0;
    virtual plat::ReportServer& reportServer() = 0;
    // A record for the main window's own report handle; returns the answer (1: taken).
    virtual int HandleReport(const plat::ReportRecord& record) = 0;
    virtual bool TerminationRequested() const = 0;
    // Opens the jobs window (the tools started in this run).
    virtual void ShowJobs() {}
};

// The main window while it exists, else null.
WindowHost* MainHost();
void SetMainHost(WindowHost* host);

// The program's error box ("Error, ..."), for widgets that find an error while no dialog of their
// own is open. Without an installed box the text is dropped.
using ErrorBoxFunction = void (*)(const QString& message);
void SetErrorBox(ErrorBoxFunction box);
void ShowErrorBox(const QString& message);

} // namespace qv

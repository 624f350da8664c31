#pragma once
// Files handed to the program from the desktop: "quarver --open FILE" at start-up, or the same
// file handed by a second start to the instance already running (a restore message whose record
// carries the file's program path).
#include <QString>

#include <functional>
#include <string>

namespace qv {

class Ttopwin;

// Opens a file by its kind: a ".qbt" runs as the start-up batch on the Command tab, a ".qrv"
// opens the analysis window, a ".lst" the list editor, a ".qs" the Scriptor tab. Everything but
// the batch happens on the next turn of the event loop, once the window is up. False (nothing
// done) for any other kind of file, or while the window cannot take it (a modal window is open,
// the program is closing).
bool OpenProgramFile(Ttopwin& window, const std::string& programPath);

// The program path of a file named on the command line: host paths, absolute or relative to the
// working directory, become program paths; a program path ("C:\...") stays as it is.
std::string OpenArgumentPath(const std::string& argument);

// Hands the file to an instance already running; true when one took it.
bool HandToRunningInstance(const std::string& programPath);

} // namespace qv

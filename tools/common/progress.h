#pragma once
// Progress of a long job, sent to the window named by "/#" so that the program can show how far a
// tool is. Cheap to call for every frame: at most one record goes out every quarter second, and
// none at all without "/#".
#include "tools/common/toolmain.h"
#include <cstdint>
#include <string>

namespace qv::tools {

// Tells the program that `done` of `total` steps are finished; `text` is a short line such as
// "frame 120 of 600". Call ProgressBegin once before the first step.
void ProgressBegin(const ToolArgs& args);
void Progress(int64_t done, int64_t total, const std::string& text);

} // namespace qv::tools

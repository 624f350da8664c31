#include "tools/common/progress.h"
#include "platform/report.h"
#include <algorithm>
#include <chrono>
#include <optional>

namespace qv::tools {

namespace {
std::optional<plat::WindowHandle> g_handle;
std::chrono::steady_clock::time_point g_last;
bool g_sentAny = false;
} // namespace

void ProgressBegin(const ToolArgs& args) {
    g_handle = args.handle;
    g_sentAny = false;
}

void Progress(int64_t done, int64_t total, const std::string& text) {
    if (!g_handle || total <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (g_sentAny && now - g_last < std::chrono::milliseconds(250)) return;
    g_last = now;
    g_sentAny = true;
    const int64_t percent = std::clamp<int64_t>(done * 100 / total, 0, 100);
    plat::ReportRecord record;
    record.identifier = plat::kToolProgressIdentifier;
    record.text = std::to_string(percent) + "\t" + text;
    // A short wait: progress is worth nothing late, and a busy program must not slow the tool.
    plat::SendReport(*g_handle, record, 200);
}

} // namespace qv::tools

#include "widgets/host.h"

namespace qv {

namespace {
WindowHost* g_host = nullptr;
ErrorBoxFunction g_errorBox = nullptr;
} // namespace

WindowHost* MainHost() {
    return g_host;
}

void SetMainHost(WindowHost* host) {
    g_host = host;
}

void SetErrorBox(ErrorBoxFunction box) {
    g_errorBox = box;
}

void ShowErrorBox(const QString& message) {
    if (g_errorBox) g_errorBox(message);
}

} // namespace qv

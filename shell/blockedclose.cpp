#include "shell/blockedclose.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

std::uint32_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

BlockedCloseWatch::BlockedCloseWatch(QWidget* window, std::function<void()> refused,
                                     std::uint32_t protocols, std::uint32_t deleteWindow)
    : window_(window), refused_(std::move(refused)), protocols_(protocols),
      deleteWindow_(deleteWindow) {
    if (protocols_ != 0 && deleteWindow_ != 0) return;
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) {
            protocols_ = Atom(connection, "WM_PROTOCOLS");
            deleteWindow_ = Atom(connection, "WM_DELETE_WINDOW");
        }
    }
}

bool BlockedCloseWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                          qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || !message || !window_ || protocols_ == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != protocols_ ||
        client->data.data32[0] != deleteWindow_ || !window_->isWindow() ||
        client->window != static_cast<xcb_window_t>(window_->internalWinId()))
        return false;
    // Qt goes on to drop the request; the box it deserves cannot open inside the event
    // dispatch, so it comes right after.
    if (QApplication::activeModalWidget()) QTimer::singleShot(0, window_.data(), refused_);
    return false;
}

} // namespace qv

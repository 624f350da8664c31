#pragma once
// The window manager's request to close a window that a modal window blocks. Qt drops such a
// request without a word, so the user who clicks the main window's close box while a dialog is
// open would see nothing happen; the request is watched for in the X events instead.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace qv {

class BlockedCloseWatch : public QAbstractNativeEventFilter {
public:
    // `refused` runs on the next turn of the event loop after a close request for `window` that
    // arrived while a modal window was open. The two atoms name the window manager's message
    // (WM_PROTOCOLS, WM_DELETE_WINDOW); left 0 they are looked up on the program's X display,
    // and without one the watch sees nothing.
    BlockedCloseWatch(QWidget* window, std::function<void()> refused, std::uint32_t protocols = 0,
                      std::uint32_t deleteWindow = 0);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> refused_;
    std::uint32_t protocols_ = 0;
    std::uint32_t deleteWindow_ = 0;
};

} // namespace qv

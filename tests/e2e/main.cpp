// The end-to-end test program: it starts the real program and its tools as separate processes,
// or runs the program's main window in this process where a test has to press its buttons. A
// dialog nobody answers fails the test instead of waiting for a user.
#include "dialogs/dialoglayer.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::DialogLayer::setInteractive(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once
// One QApplication per test program, made on first use, for tests that create
// widgets (run with QT_QPA_PLATFORM=offscreen).
#include <QApplication>

namespace tavrin::testing {

inline QApplication& qt_test_app() {
    static int argc = 1;
    static char name[] = "tavrin-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main() has returned crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace tavrin::testing

#pragma once
// The main of a Qt Test executable: with no display to open windows on, the tests run on Qt's
// offscreen platform (unless QT_QPA_PLATFORM says otherwise).

#include <QApplication>
#include <QTest>
#include <cstdlib>

namespace kelsor::testing {

inline void UseOffscreenWithoutDisplay() {
  const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!display && std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace kelsor::testing

#define KELSOR_GUI_TEST_MAIN(TestClass)               \
  int main(int argc, char** argv) {                   \
    kelsor::testing::UseOffscreenWithoutDisplay();    \
    QApplication application(argc, argv);             \
    TestClass test;                                   \
    return QTest::qExec(&test, argc, argv);           \
  }

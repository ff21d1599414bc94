// The desktop's test executable: `test_gui [SUITE] [Qt Test options]` runs one suite (a test
// class) or, without a name, all of them. With no X server the tests run on Qt's offscreen
// platform.
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "chem/element_table.h"
#include "gui_test_support.h"

int main(int argc, char** argv) {
  const bool display = qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (!display && !wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  kelsor::LoadElementTable();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelsor"));
  // What the desktop remembers goes to a folder of this run, never to the user's settings.
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QLocale::setDefault(QLocale::c());

  QStringList arguments = QApplication::arguments();
  QString only;
  if (arguments.size() > 1 && !arguments.at(1).startsWith(QLatin1Char('-'))) only = arguments.takeAt(1);

  int failed = 0;
  bool found = false;
  for (const auto& [name, factory] : kelsor::testing::Suites()) {
    if (!only.isEmpty() && name != only) continue;
    found = true;
    const std::unique_ptr<QObject> suite = factory();
    failed += QTest::qExec(suite.get(), arguments);
  }
  if (!found) {
    qCritical("test_gui: no suite named %s", qPrintable(only));
    return 2;
  }
  return failed == 0 ? 0 : 1;
}

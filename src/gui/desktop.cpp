#include "gui/desktop.h"

#include <QApplication>

#include "gui/main_window.h"
#include "gui/user_dialogs.h"

namespace kelsor {

int RunDesktop(int& argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelsor"));
  // The settings file: ~/.config/kelsor/Kelsor.conf.
  QApplication::setOrganizationName(QStringLiteral("kelsor"));
  QtUserDialogs dialogs;
  MainWindow window(dialogs);
  window.show();
  return QApplication::exec();
}

}  // namespace kelsor

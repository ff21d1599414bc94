/*
 * Starts the Qt application, shows the main window and hands over the files to open once events
 * are being processed.
 */
#include "gui/desktop.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "gui/main_window.h"
#include "gui/user_dialogs.h"

namespace kelsor {

int RunDesktop(int& argc, char** argv, const std::vector<std::string>& openFiles) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelsor"));
  // The settings file: ~/.config/kelsor/Kelsor.conf.
  QApplication::setOrganizationName(QStringLiteral("kelsor"));
  QtUserDialogs dialogs;
  MainWindow window(dialogs);
  window.show();
  QStringList files;
  for (const std::string& file : openFiles) files << QFile::decodeName(QByteArray::fromStdString(file));
  // A zero timer fires only when the event loop runs, after the window is shown; the list is
  // captured by value.
  if (!files.isEmpty()) QTimer::singleShot(0, &window, [&window, files] { window.OpenFiles(files); });
  return QApplication::exec();
}

}  // namespace kelsor

#pragma once
// The standard dialogs the desktop asks a person through: picking a file to open or to save, and
// message boxes. Behind one small interface so that tests can answer them without a person.

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;

namespace kelsor {

class UserDialogs {
 public:
  enum class MessageKind { Information, Warning, Error };

  virtual ~UserDialogs() = default;

  /// Asks for an existing file to open. Filters are name filters as Qt writes them
  /// ("Description (*.a *.b)"), the first one preselected; none shows every file.
  /// Answers nothing when the person cancels.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& caption,
                                              const QStringList& filters) = 0;
  /// Asks for the name of a file to write, with no filter; asks before an existing file is
  /// chosen. Answers nothing when the person cancels.
  virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& caption) = 0;
  /// A message box with one OK button. A carriage return in Text starts a new line.
  virtual void ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageKind kind) = 0;
  /// Asks for an existing folder; nothing when the person cancels.
  virtual std::optional<QString> FolderName(QWidget* parent, const QString& caption) = 0;
  /// A question with one button per answer (Answers, the first one the default). Answers the
  /// index of the button pressed; nothing when the box is closed without an answer.
  virtual std::optional<int> Ask(QWidget* parent, const QString& text, const QString& caption,
                                 const QStringList& answers) = 0;
};

/// The real dialogs: Qt's own file dialog (the same on every desktop, matching file names in any
/// case) and message boxes.
class QtUserDialogs final : public UserDialogs {
 public:
  std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QStringList& filters) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& caption) override;
  void ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageKind kind) override;
  std::optional<int> Ask(QWidget* parent, const QString& text, const QString& caption,
                         const QStringList& answers) override;
  std::optional<QString> FolderName(QWidget* parent, const QString& caption) override;
};

/// Text with every carriage return (alone or before a line feed) turned into a line feed.
QString MessageLines(const QString& text);

/// A pattern such as "*.SDF" made to match any case of its letters ("*.[Ss][Dd][Ff]").
QString AnyCasePattern(const QString& pattern);

/// Sets up Dialog as the open-file dialog with Filters: Qt's own dialog, showing each filter's
/// description only, accepting one existing file.
void PrepareOpenDialog(QFileDialog& dialog, const QStringList& filters);

/// A name filter whose shown text is Description and which matches Patterns in any case.
QString NameFilter(const QString& description, const QStringList& patterns);

}  // namespace kelsor

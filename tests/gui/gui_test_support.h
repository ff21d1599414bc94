#pragma once
// What the desktop's tests share: dialogs answered without a person, a hook on windows being
// shown, and the registry of test suites.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/user_dialogs.h"

class QListWidget;
class QWidget;

namespace kelsor::testing {

/// Answers the file dialogs from queues and records every question and message box.
class FakeDialogs final : public UserDialogs {
 public:
  struct OpenCall {
    QString Caption;
    QStringList Filters;
  };
  struct Message {
    QString Text;
    QString Caption;
    MessageKind Kind;
  };

  /// Each test starts as the first start of the desktop: nothing remembered.
  FakeDialogs();

  struct Question {
    QString Text;
    QString Caption;
    QStringList Answers;
  };
  std::deque<std::optional<int>> AskAnswers;  ///< one per question; none left: no answer
  std::vector<Question> Questions;

  std::deque<std::optional<QString>> FolderAnswers;  ///< one per folder dialog; empty: cancelled
  std::deque<std::optional<QString>> OpenAnswers;  ///< one per open-file dialog; empty: cancelled
  std::deque<std::optional<QString>> SaveAnswers;   ///< one per save-file dialog; empty: cancelled
  std::vector<OpenCall> OpenCalls;
  int SaveCalls = 0;
  std::vector<Message> Messages;

  std::optional<QString> OpenFileName(QWidget* parent, const QString& caption, const QStringList& filters) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& caption) override;
  void ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageKind kind) override;
  std::optional<QString> FolderName(QWidget* parent, const QString& caption) override;
  std::optional<int> Ask(QWidget* parent, const QString& text, const QString& caption,
                         const QStringList& answers) override;

  /// The captions of all messages so far, in order.
  QStringList Captions() const;
};

/// Calls Handler with every window of the given object name when it is shown. Deferred handlers
/// run from the event loop once the window is up (a modal dialog's own loop), so they can close
/// it; a handler that is not deferred runs inside the show itself.
class WhenShown final : public QObject {
 public:
  WhenShown(const QString& objectName, std::function<void(QWidget*)> handler, bool deferred = true);
  ~WhenShown() override;
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString objectName_;
  std::function<void(QWidget*)> handler_;
  bool deferred_;
  int count_ = 0;
};

/// Runs Step each time the events are processed (a zero-interval timer) until it answers true:
/// the way to act while a run keeps the event loop turning.
class EveryPass final : public QObject {
 public:
  explicit EveryPass(std::function<bool()> step);
  bool Done() const { return done_; }

 private:
  QTimer timer_;
  std::function<bool()> step_;
  bool done_ = false;
};

/// The texts of a list box's items, top to bottom.
QStringList ItemTexts(const QListWidget* list);

/// A file of the examples folder.
QString ExampleFile(const QString& name);
/// A file of the tests' data folder.
QString TestDataFile(const QString& name);

/// The suite registry of the test executable: each *_test.cpp registers its test class.
using SuiteFactory = std::function<std::unique_ptr<QObject>()>;
int RegisterSuite(const char* name, SuiteFactory factory);
std::vector<std::pair<QString, SuiteFactory>>& Suites();

}  // namespace kelsor::testing

#define KELSOR_GUI_SUITE(Class)                                              \
  [[maybe_unused]] static const int Class##Registration =                    \
      kelsor::testing::RegisterSuite(#Class, [] { return std::make_unique<Class>(); })

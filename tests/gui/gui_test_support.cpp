#include "gui_test_support.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QSettings>
#include <QWidget>

namespace kelsor::testing {
namespace {

// An empty queue and a queued nullopt both give nullopt, but only the latter uses up an entry:
// {nullopt, "a"} answers cancelled, then "a".
std::optional<QString> TakeFront(std::deque<std::optional<QString>>& answers) {
  if (answers.empty()) return std::nullopt;
  const bool given = answers.front().has_value();
  const QString answer = answers.front().value_or(QString());
  answers.pop_front();
  return given ? std::optional<QString>(answer) : std::nullopt;
}

}  // namespace

// A second FakeDialogs built midway through a test would wipe what an earlier window remembered.
FakeDialogs::FakeDialogs() { QSettings().clear(); }

std::optional<int> FakeDialogs::Ask(QWidget*, const QString& text, const QString& caption, const QStringList& answers) {
  Questions.push_back({text, caption, answers});
  if (AskAnswers.empty()) return std::nullopt;
  const std::optional<int> answer = AskAnswers.front();
  AskAnswers.pop_front();
  return answer;
}

std::optional<QString> FakeDialogs::FolderName(QWidget*, const QString&) { return TakeFront(FolderAnswers); }

std::optional<QString> FakeDialogs::OpenFileName(QWidget*, const QString& caption, const QStringList& filters) {
  OpenCalls.push_back({caption, filters});
  return TakeFront(OpenAnswers);
}

std::optional<QString> FakeDialogs::SaveFileName(QWidget*, const QString&) {
  ++SaveCalls;
  return TakeFront(SaveAnswers);
}

void FakeDialogs::ShowMessage(QWidget*, const QString& text, const QString& caption, MessageKind kind) {
  Messages.push_back({text, caption, kind});
}

QStringList FakeDialogs::Captions() const {
  QStringList captions;
  for (const Message& message : Messages) captions << message.Caption;
  return captions;
}

WhenShown::WhenShown(const QString& objectName, std::function<void(QWidget*)> handler, bool deferred)
    : objectName_(objectName), handler_(std::move(handler)), deferred_(deferred) {
  qApp->installEventFilter(this);
}

WhenShown::~WhenShown() { qApp->removeEventFilter(this); }

// Counts at the show itself, even if a deferred handler has yet to run. The timer's context object
// drops the call if this hook is destroyed first, and the QPointer covers the window. Returning
// false lets the event go on to the window.
bool WhenShown::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType() && watched->objectName() == objectName_) {
    auto* widget = static_cast<QWidget*>(watched);
    ++count_;
    if (!deferred_) {
      handler_(widget);
    } else {
      QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(widget)] {
        if (window) handler_(window);
      });
    }
  }
  return false;
}

EveryPass::EveryPass(std::function<bool()> step) : step_(std::move(step)) {
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (!done_ && step_()) {
      done_ = true;
      timer_.stop();
    }
  });
  timer_.start();
}

QStringList ItemTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

QString ExampleFile(const QString& name) { return QStringLiteral(KELSOR_EXAMPLES_DIR "/") + name; }
QString TestDataFile(const QString& name) { return QStringLiteral(KELSOR_TEST_DATA_DIR "/") + name; }

// A function-local static exists from its first use, so registrations from other source files work
// in whatever order they are initialized.
std::vector<std::pair<QString, SuiteFactory>>& Suites() {
  static std::vector<std::pair<QString, SuiteFactory>> suites;
  return suites;
}

int RegisterSuite(const char* name, SuiteFactory factory) {
  Suites().emplace_back(QString::fromLatin1(name), std::move(factory));
  return static_cast<int>(Suites().size());
}

}  // namespace kelsor::testing

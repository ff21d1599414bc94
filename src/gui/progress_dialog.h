#pragma once
// The small non-modal progress window of an import or an S-matrix run: three lines and Cancel.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelsor {

class ProgressDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit ProgressDialog(const QString& caption, QWidget* parent = nullptr);

  void SetTitle(const QString& text);
  void SetItem(const QString& text);
  void SetGeneral(const QString& text);
  void DisableCancel();

  /// True once Cancel was pressed; never reset. The window does not close by itself: the run
  /// that opened it reads the flag and closes it.

 signals:
  void cancelRequested();

 public slots:
  /// Cancel, Escape and closing the window all ask the run to stop.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Cancel();

  QLabel* title_;
  QLabel* item_;
  QLabel* general_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

}  // namespace kelsor

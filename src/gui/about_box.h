#pragma once
// The "About Kelsor" box.

#include <QDialog>

namespace kelsor {

class AboutBox final : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace kelsor

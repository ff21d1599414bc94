#pragma once
// The small non-modal progress window of an import or an S-matrix run:
// three text lines and a Cancel button.

#include <string>

namespace kelsor {

class TProgressWindow {
 public:
  virtual ~TProgressWindow() = default;
  virtual void SetTitle(const std::string& text) = 0;    ///< lblTitle
  virtual void SetItem(const std::string& text) = 0;     ///< lblItem
  virtual void SetGeneral(const std::string& text) = 0;  ///< lblGeneral
  /// True once the user has pressed Cancel; never reset.
  virtual bool Cancelled() const = 0;
  /// Greys out the Cancel button once the work can no longer be cancelled.
  virtual void DisableCancel() {}
};

}  // namespace kelsor

#pragma once
// Keeps a long operation's user interface alive between its steps.

namespace kelsor {

/// Takes at most one pending window message and dispatches it.
class TMessagePump {
 public:
  virtual ~TMessagePump() = default;
  /// Dispatches one pending message, if any.
  virtual void DispatchOne() = 0;
};

/// A pump with nothing to dispatch: batch mode and the core tests.
class TQuietMessagePump final : public TMessagePump {
 public:
  void DispatchOne() override {}
};

}  // namespace kelsor

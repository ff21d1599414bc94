#pragma once
// Tests that cannot run on a machine missing something skip there, but never in CI: a skipped test
// would catch nothing where the suite is meant to catch everything.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kelsor::testing {

/// True when the suite runs in continuous integration (CI=true in the environment).
inline bool RunningInCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace kelsor::testing

/// Skips the test with Reason, or fails it in CI.
#define KELSOR_SKIP_OUTSIDE_CI(reason)                                     \
  do {                                                                     \
    if (::kelsor::testing::RunningInCI()) FAIL() << reason << " (in CI)"; \
    GTEST_SKIP() << reason;                                                \
  } while (0)

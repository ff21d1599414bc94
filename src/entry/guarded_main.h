#pragma once
// What both programs' main functions share: whatever escapes a run becomes a message naming what
// was asked and the exit status 70, never an abort.

#include <cstdio>
#include <exception>
#include <new>
#include <string>

namespace kelsor {

/// What the command line asked for, to name it in a message: the command file, or the option and
/// its value.
inline std::string WhatWasAsked(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '\0') return "the desktop";
  std::string asked = argv[1];
  if (argv[1][0] == '-' && argc >= 3) asked += std::string(" \"") + argv[2] + "\"";
  return asked;
}

/// Runs Run(argc, argv) and answers its status; an exception is reported on standard error.
template <typename TRun>
int GuardedMain(int argc, char** argv, TRun run) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kelsor: %s: not enough memory.\n", WhatWasAsked(argc, argv).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelsor: %s: %s\n", WhatWasAsked(argc, argv).c_str(), error.what());
  } catch (...) {
    std::fprintf(stderr, "kelsor: %s: unknown failure.\n", WhatWasAsked(argc, argv).c_str());
  }
  return 70;
}

}  // namespace kelsor

// kelsor COMMANDFILE: runs the batch mode with no window and no display.
// kelsor (no argument, or an empty one): opens the desktop.
// kelsor --balance "EQUATION": balances a chemical equation.
// kelsor --draw SETFILE OUT.svg|OUT.png [...]: draws a structure set into a picture file.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <iostream>
#include <limits>
#include <new>
#include <string>

#include "app/batch_run.h"
#include "chem/element_table.h"
#include "equation/balance_command.h"
#include "platform/physical_memory.h"
#ifdef KELSOR_WITH_DESKTOP
#include "gui/desktop.h"
#include "gui/draw_command.h"
#endif

namespace {

/// KELSOR_MATRIX_BYTE_LIMIT caps the memory of the bit matrix (a decimal number of bytes);
/// without it the cap is half of the physical memory.
std::uint64_t MatrixByteLimit() {
  const char* text = std::getenv("KELSOR_MATRIX_BYTE_LIMIT");
  std::uint64_t limit = kelsor::DefaultMatrixByteLimit();
  if (text != nullptr && *text != '\0') {
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc() && stop == end) limit = value;
    else std::fprintf(stderr, "kelsor: KELSOR_MATRIX_BYTE_LIMIT is not a number of bytes; ignored\n");
  }
  return limit;
}

/// The batch run of a command file: no window, and no display needed.
int RunBatchMode(const char* commandFileName) {
  kelsor::TBatchRunOptions options;
  options.Out = &std::cout;
  options.Err = &std::cerr;
  options.MatrixByteLimit = MatrixByteLimit();
  return kelsor::RunBatch(commandFileName, options);
}

/// The desktop; a build without it can only say how it is used.
int RunInteractive(int& argc, char** argv, const std::vector<std::string>& openFiles) {
#ifdef KELSOR_WITH_DESKTOP
  return kelsor::RunDesktop(argc, argv, openFiles);
#else
  (void)argc;
  (void)argv;
  (void)openFiles;
  std::fprintf(stderr,
               "usage: kelsor COMMANDFILE\n"
               "Computes the S-matrix described by the command file (see docs/batch-mode.md).\n"
               "This kelsor was built without the desktop.\n");
  return 2;
#endif
}

/// What the command line asked for, to name it in a message: the command file, or the option and
/// its value.
std::string WhatWasAsked(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '\0') return "the desktop";
  std::string asked = argv[1];
  if (argv[1][0] == '-' && argc >= 3) asked += std::string(" \"") + argv[2] + "\"";
  return asked;
}

}  // namespace

int RunKelsor(int argc, char** argv) {
  if (kelsor::IsBalanceCommandLine(argc, argv)) return kelsor::RunBalanceFromCommandLine(argc, argv);
  kelsor::LoadElementTable();
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kelsor::BatchUsageText().c_str(), stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--draw") == 0) {
#ifdef KELSOR_WITH_DESKTOP
    return kelsor::RunDrawCommand(argc, argv);
#else
    std::fprintf(stderr, "kelsor --draw: unavailable; this kelsor was built without the desktop (Qt)\n");
    return 2;
#endif
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kelsor %s\n", KELSOR_VERSION);
    return 0;
  }
  // `kelsor --open FILE...`: the desktop with the files loaded (a desktop entry starts it so).
  if (argc >= 2 && std::strcmp(argv[1], "--open") == 0) {
    const std::vector<std::string> files(argv + 2, argv + argc);
    int desktopArgc = 1;
    return RunInteractive(desktopArgc, argv, files);
  }
  // An empty first argument is no command file either.
  const bool commandFileGiven = argc >= 2 && argv[1][0] != '\0';
  if (commandFileGiven) return RunBatchMode(argv[1]);
  return RunInteractive(argc, argv, {});
}

int main(int argc, char** argv) {
  // Whatever escapes is a message and a status, never an abort.
  try {
    return RunKelsor(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "kelsor: %s: not enough memory.\n", WhatWasAsked(argc, argv).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelsor: %s: %s\n", WhatWasAsked(argc, argv).c_str(), error.what());
  } catch (...) {
    std::fprintf(stderr, "kelsor: %s: unknown failure.\n", WhatWasAsked(argc, argv).c_str());
  }
  return 70;
}

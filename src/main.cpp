// kelsor COMMANDFILE: runs the batch mode with no window and no display.
// kelsor (no argument, or an empty one): opens the desktop.
// kelsor --balance "EQUATION": balances a chemical equation.
// kelsor --draw SETFILE OUT.svg|OUT.png [...]: draws a structure set into a picture file.
//
// This program links no window system: the desktop and --draw are the program kelsor-desktop,
// which kelsor hands the command line over to (entry/desktop_handover.h).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/batch_run.h"
#include "chem/element_table.h"
#include "entry/guarded_main.h"
#include "equation/balance_command.h"
#include "platform/physical_memory.h"
#ifdef KELSOR_WITH_DESKTOP
#include "entry/desktop_handover.h"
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

#ifndef KELSOR_WITH_DESKTOP
/// A build without the desktop can only say how it is used.
int PrintBatchOnlyUsage() {
  std::fprintf(stderr,
               "usage: kelsor COMMANDFILE\n"
               "Computes the S-matrix described by the command file (see docs/batch-mode.md).\n"
               "This kelsor was built without the desktop.\n");
  return 2;
}
#endif

int RunKelsor(int argc, char** argv) {
  if (kelsor::IsBalanceCommandLine(argc, argv)) return kelsor::RunBalanceFromCommandLine(argc, argv);
#ifdef KELSOR_WITH_DESKTOP
  if (kelsor::IsDesktopCommandLine(argc, argv)) return kelsor::HandOverToDesktop(argv);
#else
  if (argc >= 2 && std::strcmp(argv[1], "--draw") == 0) {
    std::fprintf(stderr, "kelsor --draw: unavailable; this kelsor was built without the desktop (Qt)\n");
    return 2;
  }
#endif
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kelsor::BatchUsageText().c_str(), stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kelsor %s\n", KELSOR_VERSION);
    return 0;
  }
  // An empty first argument is no command file either.
  [[maybe_unused]] const bool commandFileGiven = argc >= 2 && argv[1][0] != '\0' && std::strcmp(argv[1], "--open") != 0;
#ifndef KELSOR_WITH_DESKTOP
  if (!commandFileGiven) return PrintBatchOnlyUsage();
#endif
  kelsor::LoadElementTable();
  return RunBatchMode(argv[1]);
}

}  // namespace

int main(int argc, char** argv) { return kelsor::GuardedMain(argc, argv, RunKelsor); }

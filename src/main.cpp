// kelsor COMMANDFILE: runs the batch mode with no window and no display.
// kelsor --balance "EQUATION": balances a chemical equation.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "app/batch_run.h"
#include "chem/element_table.h"
#include "equation/balance_command.h"
#include "platform/physical_memory.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (kelsor::IsBalanceCommandLine(argc, argv)) return kelsor::RunBalanceFromCommandLine(argc, argv);
  kelsor::LoadElementTable();
  // An empty first argument is no command file either: without one there is nothing to run
  // until the desktop exists.
  if (argc < 2 || argv[1][0] == '\0') {
    std::fprintf(stderr,
                 "usage: kelsor COMMANDFILE\n"
                 "Computes the S-matrix described by the command file (see docs/batch-mode.md).\n");
    return 2;
  }
  kelsor::TBatchRunOptions options;
  options.Out = &std::cout;
  options.Err = &std::cerr;
  options.MatrixByteLimit = MatrixByteLimit();
  return kelsor::RunBatch(argv[1], options);
}

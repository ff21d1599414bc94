#pragma once
// The settings of an unattended run and the command file they come from.
//
// A command file is a text of lines "Key=Value" (CR LF or LF line ends). A line is recognised by
// the key at its very start, compared without regard to case; anything between the key and the
// first "=" is ignored; unrecognised lines are passed over; a later line replaces an earlier one.

#include <cstdint>
#include <string>

#include "app/result_options.h"

namespace kelsor {

/// The eight settings of a batch run; all empty (SMatrixParam 0) until a command file is read.
struct TBatchSettings {
  std::string SubstrFileName;     ///< "Substr File": the substructure set
  std::string StructureFileName;  ///< "Structure File": the molecular structure set
  std::string ResultFileName;     ///< "Result File"
  std::string ProgressFileName;   ///< "Progress File": percentage or negative result code
  std::string StopFileName;       ///< "Stop File": its existence stops the run
  std::string SemEndFileName;     ///< "Sem End File": holds "1" once the run has ended
  std::string ElementFileName;    ///< "Elementtable": element file read before importing
  TResultOptions SMatrixParam = 0;  ///< "S-Matrix Param": the option word of the run
  /// The "S-Matrix Param" value held no whole number of 0..32767 (a decimal, text, a larger
  /// number): the option word is then 32767, which sets every option.
  bool SMatrixParamUnreadable = false;
  /// "Threads": the most threads the S-matrix run uses; 0 (no key, or no whole number above 0):
  /// the variable KELSOR_THREADS, else the hardware threads.
  int Threads = 0;
};

/// Result codes of a batch run; the progress file receives them negated. Codes 1 to 32 are bits
/// and combine.
enum TBatchErrorCode : std::int32_t {
  BatchNoSubstrFile = 1,       ///< "Substr File" names no existing file
  BatchNoStructureFile = 2,    ///< "Structure File" names no existing file
  BatchNoResultFile = 4,       ///< no "Result File"
  BatchNoStopFile = 8,         ///< no "Stop File"
  BatchNoSemEndFile = 16,      ///< no "Sem End File"
  BatchBadElementFile = 32,    ///< the element file was refused
  BatchResultFileFailed = 64,  ///< the result file could not be created or written
  BatchUnexpectedError = 128,  ///< any other error ended the run (input/output, memory)
};

/// Bases of the import failure codes: base + the entries the set held afterwards.
enum TImportFailureBase : std::int32_t {
  SubstructureImportFailed = 10001,
  StructureImportFailed = 30001,
};

/// The value of a command line: the text after its first "=" without leading blanks (trailing
/// blanks stay); empty when there is no "=".
std::string CommandValue(const std::string& line);

/// True when a name is given (not empty); nothing else is tested.
bool IsNameGiven(const std::string& path);

/// Reads the settings from the command file Path. A file that cannot be opened leaves every
/// setting empty. The values keep the case they are written in: file names are case-sensitive.
TBatchSettings ParseCommandFile(const std::string& path);

}  // namespace kelsor

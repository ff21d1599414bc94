#pragma once
// The settings of an unattended run and the command file they come from.
//
// A command file is a text of lines "Key=Value" (CR LF or LF line ends). A line is recognised by
// the key at its very start, compared without regard to case; anything between the key and the
// first "=" is ignored; unrecognised lines are passed over (and listed, so that a run can name
// them); a later line replaces an earlier one. A UTF-8 byte-order mark before the first line is
// skipped. File names lose the blanks after them and a pair of double quotes around them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/result_options.h"

namespace kelsor {

/// A line of the command file, numbered from 1.
struct TCommandLine {
  std::int32_t Number = 0;
  std::string Text;
};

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
  /// The "S-Matrix Param" value is not a plain decimal number of 0..32767 (nothing but digits):
  /// empty, hexadecimal, text, a decimal fraction, a sign, a larger number. The option word is
  /// still what the integer scanner makes of it.
  bool SMatrixParamUnreadable = false;
  std::string SMatrixParamText;  ///< the "S-Matrix Param" value as written, without blanks after it
  std::int32_t SMatrixParamLine = 0;   ///< the line that set SMatrixParam, 0 when none did
  std::int32_t StructureFileLine = 0;  ///< the line that set StructureFileName, 0 when none did
  /// The lines that hold no recognised key, blank lines aside: they are passed over.
  std::vector<TCommandLine> UnknownLines;
  /// Lines of a known key whose value cannot be used as written, each with what the run does
  /// instead (the Text of each): a line without "=", a Threads value that is not a whole number
  /// above 0. The run goes on with what the line gives.
  std::vector<TCommandLine> ValueWarnings;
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

/// A file name value as written on other systems: without the blanks and tabs after it and
/// without a pair of double quotes around it.
std::string FileNameValue(const std::string& value);

/// True when a name is given (not empty); nothing else is tested.
bool IsNameGiven(const std::string& path);

/// What is wrong with the environment variable KELSOR_THREADS when it is set to Value (null when
/// it is not set): empty when it holds a whole number above 0 or nothing, else a warning that
/// says it is passed over.
std::string ThreadsVariableWarning(const char* value);

/// Reads the settings from the command file Path. A file that cannot be opened leaves every
/// setting empty. The values keep the case they are written in: file names are case-sensitive.
TBatchSettings ParseCommandFile(const std::string& path);

}  // namespace kelsor

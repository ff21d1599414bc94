#include "app/batch_run.h"

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/batch_messages.h"
#include "app/batch_outputs.h"
#include "app/batch_settings.h"
#include "app/import.h"
#include "app/smatrix.h"
#include "chem/element_table.h"
#include "chem/files.h"
#include "chem/kelsor_exception.h"
#include "chem/scanning.h"
#include "platform/run_reporter.h"
#include "platform/status_files.h"
#include "structure/dataset.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

/// Why an output file may not be written under FileName: it is one of Files (an input, the stop
/// file, an output checked before it), it is not a regular file, or (for a status file) nothing
/// can be written there. Empty when it may.
std::string OutputProblem(const std::string& fileName, const std::vector<TRunFile>& files, bool statusFile) {
  const std::string clash = OutputClash(fileName, files);
  if (!clash.empty()) return clash;
  if (!statusFile) return NotARegularFile(fileName);
  const std::string problem = StatusFileProblem(fileName);
  return problem.empty() ? "" : "cannot be written: " + problem + ".";
}

/// The end a batch run comes to: the text for the progress file and the exit status.
struct TBatchEnd {
  /// The progress text, none when the run's own percentages stand in the progress file.
  std::optional<std::string> Progress;
  int Status = BatchFailed;
};

TBatchEnd EndWithCode(std::int32_t code, int status = BatchFailed) { return {IntToText(-code, 0), status}; }

/// One batch run in its steps: read the settings, check the files, import, run, finish. A step
/// that ends the run answers how it ends; Finish writes that end.
class TBatchRun {
 public:
  TBatchRun(const std::string& commandFileName, const TBatchRunOptions& options)
      : commandFileName_(commandFileName), options_(options), reporter_(*options.Out, *options.Err) {}

  int Execute() {
    TBatchEnd end;
    try {
      end = Steps();
    } catch (const std::exception& error) {
      end = Unexpected(std::string("Error: ") + error.what());
    } catch (...) {
      end = Unexpected("Error: unknown failure.");
    }
    return Finish(end);
  }

 private:
  TBatchEnd Steps() {
    ReadSettings();
    if (std::optional<TBatchEnd> end = CheckFiles()) return *end;
    if (std::optional<TBatchEnd> end = Import()) return *end;
    return Run();
  }

  /// Reads the command file, when it names an existing file, and warns about what it cannot use.
  void ReadSettings() {
    if (!IsNameGiven(commandFileName_) || !FileExists(commandFileName_)) {
      message_ = "Invalid command file name.";
      if (IsNameGiven(commandFileName_)) message_ += '\r' + InputFileProblem("Command file", commandFileName_);
      return;
    }
    try {
      settings_ = ParseCommandFile(commandFileName_);
    } catch (const EStructureImportError& error) {
      // Not a text file of lines (UTF-16, an endless line) or unreadable: the run cannot start.
      throw std::runtime_error("Command file: " + commandFileName_ + ", line " + IntToText(error.LineNumber, 0) +
                               ": " + error.what());
    }
    commandFileRead_ = true;
    WarnAboutCommandFile(commandFileName_, settings_, reporter_);
    files_ = BatchInputFiles(commandFileName_, settings_);
    if (IsNameGiven(settings_.StopFileName))
      files_.push_back({"Stop File", settings_.StopFileName, TRunFile::TRole::Stop});
  }

  /// A failed check adds its bit to the code and names its setting on standard error, unless no
  /// command file was read.
  void FailCheck(std::int32_t bit, const std::string& text) {
    code_ |= bit;
    if (commandFileRead_) reporter_.Say(text);
  }

  /// Checks the outputs (each may replace no input, not the stop file and no output checked
  /// before it), then the inputs, then reads the element file. Ends the run when a check failed
  /// or no progress file can be written.
  std::optional<TBatchEnd> CheckFiles() {
    progressFileNamed_ = settings_.ProgressFileName;
    if (commandFileRead_ && IsNameGiven(settings_.ProgressFileName)) {
      // A progress file that would replace another file, or that cannot be written, counts as none.
      const std::string problem = OutputProblem(settings_.ProgressFileName, files_, true);
      if (!problem.empty()) {
        reporter_.Say(KeyAndFile("Progress File", settings_.ProgressFileName) + problem);
        settings_.ProgressFileName.clear();
      } else {
        files_.push_back({"Progress File", settings_.ProgressFileName, TRunFile::TRole::Output});
      }
    }
    std::string resultProblem;
    if (IsNameGiven(settings_.ResultFileName)) {
      resultProblem = OutputProblem(settings_.ResultFileName, files_, false);
      if (resultProblem.empty()) files_.push_back({"Result File", settings_.ResultFileName, TRunFile::TRole::Output});
    }
    std::string semaphoreProblem;
    if (IsNameGiven(settings_.SemEndFileName)) {
      semaphoreProblem = OutputProblem(settings_.SemEndFileName, files_, true);
      // A semaphore file left by an earlier run goes before anything else is written, so that
      // nobody takes it for the end of this one.
      if (semaphoreProblem.empty() && !RemoveStaleSemaphoreFile(settings_.SemEndFileName))
        semaphoreProblem = "cannot remove the semaphore file of an earlier run.";
      semaphoreRefused_ = !semaphoreProblem.empty();
    }
    started_ = commandFileRead_ && IsNameGiven(settings_.ProgressFileName);
    if (commandFileRead_ && !started_) message_ += "\rInvalid progress file name.";
    if (!started_) reporter_.Say(message_);
    reporter_.UseStatusFiles(settings_.ProgressFileName, settings_.StopFileName);

    if (const std::string problem = InputFileProblem("Substr File", settings_.SubstrFileName); !problem.empty())
      FailCheck(BatchNoSubstrFile, problem);
    if (const std::string problem = InputFileProblem("Structure File", settings_.StructureFileName); !problem.empty())
      FailCheck(BatchNoStructureFile, problem);
    if (!IsNameGiven(settings_.ResultFileName))
      FailCheck(BatchNoResultFile, "Result File: not named.");
    else if (!resultProblem.empty())
      FailCheck(BatchNoResultFile, KeyAndFile("Result File", settings_.ResultFileName) + resultProblem);
    if (!IsNameGiven(settings_.StopFileName)) {
      FailCheck(BatchNoStopFile, "Stop File: not named.");
    } else if (const std::string problem = NotARegularFile(settings_.StopFileName); !problem.empty()) {
      // The stop file is looked at during the run; something that is not a regular file would
      // stop it at once, or keep it waiting.
      FailCheck(BatchNoStopFile, KeyAndFile("Stop File", settings_.StopFileName) + problem);
    }
    if (!IsNameGiven(settings_.SemEndFileName))
      FailCheck(BatchNoSemEndFile, "Sem End File: not named.");
    else if (semaphoreRefused_)
      FailCheck(BatchNoSemEndFile, KeyAndFile("Sem End File", settings_.SemEndFileName) + semaphoreProblem);

    if (!started_) return NotStarted();
    if (code_ != 0) return EndWithCode(code_);
    if (IsNameGiven(settings_.ElementFileName)) {
      const std::string problem = KindOfFile(settings_.ElementFileName) == TFileKind::Special
                                      ? NotARegularFile(settings_.ElementFileName)
                                      : (ReadElementFile(settings_.ElementFileName) != 0 ? "Invalid Elementfile." : "");
      if (!problem.empty()) {
        reporter_.Say(KeyAndFile("Elementtable", settings_.ElementFileName) + problem);
        return EndWithCode(BatchBadElementFile);
      }
    }
    return std::nullopt;
  }

  /// The end of a run that never started: its code, or -1, on standard output.
  TBatchEnd NotStarted() const {
    return code_ != 0 ? EndWithCode(code_, BatchNotStarted) : TBatchEnd{"-1", BatchNotStarted};
  }

  /// Imports both sets; a failed substructure import does not keep the molecular structures from
  /// being imported, and the later failure's code counts. Then no output may be a file a database
  /// opened, whatever its name.
  std::optional<TBatchEnd> Import() {
    if (IsNameGiven(settings_.SubstrFileName)) {
      if (const std::string failure = ImportForBatch("Substr File", settings_.SubstrFileName, substructures_, reporter_);
          !failure.empty()) {
        reporter_.Say(failure);
        code_ = SubstructureImportFailed + EntriesOf(substructures_);
      }
    }
    if (IsNameGiven(settings_.StructureFileName)) {
      if (const std::string failure = ImportForBatch("Structure File", settings_.StructureFileName, molecules_, reporter_);
          !failure.empty()) {
        reporter_.Say(failure);
        code_ = StructureImportFailed + EntriesOf(molecules_);
      } else if (!molecules_) {
        // A named file without any structure is an empty molecular set, not a reason to
        // search the substructures against themselves.
        molecules_ = std::make_unique<TStructureSet>();
      }
    }

    std::vector<TRunFile> opened = OpenedFilesOf("Substr File", substructures_.get());
    for (const TRunFile& file : OpenedFilesOf("Structure File", molecules_.get())) opened.push_back(file);
    if (!opened.empty()) {
      const std::string progressClash = OutputClash(settings_.ProgressFileName, opened);
      if (!progressClash.empty()) {
        reporter_.Say(KeyAndFile("Progress File", settings_.ProgressFileName) + progressClash +
                      "\rInvalid progress file name.");
        settings_.ProgressFileName.clear();
        reporter_.UseStatusFiles(settings_.ProgressFileName, settings_.StopFileName);
        started_ = false;
      }
      const std::string resultClash = OutputClash(settings_.ResultFileName, opened);
      if (code_ < SubstructureImportFailed && !resultClash.empty())
        FailCheck(BatchNoResultFile, KeyAndFile("Result File", settings_.ResultFileName) + resultClash);
      const std::string semaphoreClash = OutputClash(settings_.SemEndFileName, opened);
      if (!semaphoreClash.empty()) {
        semaphoreRefused_ = true;
        // An import code stays as it is; the line still says why no semaphore file comes.
        if (code_ >= SubstructureImportFailed)
          reporter_.Say(KeyAndFile("Sem End File", settings_.SemEndFileName) + semaphoreClash);
        else
          FailCheck(BatchNoSemEndFile, KeyAndFile("Sem End File", settings_.SemEndFileName) + semaphoreClash);
      }
    }
    if (!started_) return NotStarted();
    if (code_ != 0) return EndWithCode(code_);
    if (!substructures_) {
      reporter_.Say(IsNameGiven(settings_.SubstrFileName)
                        ? KeyAndFile("Substr File", settings_.SubstrFileName) +
                              "holds no structure; there are no substructures to search."
                        : "Substr File: not named; there are no substructures to search.");
      return TBatchEnd{"-1", BatchFailed};
    }
    return std::nullopt;
  }

  /// Computes the S-matrix of the substructures against the molecular structures, or against
  /// themselves when no structure file is named.
  TBatchEnd Run() {
    if (!molecules_) WarnAboutSelfComparison(commandFileName_, settings_, reporter_);
    TSMatrixEnvironment environment;
    environment.Reporter = &reporter_;
    environment.MatrixByteLimit = options_.MatrixByteLimit;
    environment.Threads = settings_.Threads;
    TDataset& against = molecules_ ? *molecules_ : *substructures_;
    const TSMatrixResult result =
        ComputeSMatrix(*substructures_, against, settings_.ResultFileName, settings_.SMatrixParam, environment);
    switch (result.Outcome) {
      case TSMatrixOutcome::ResultFileFailed:
        reporter_.Say(KeyAndFile("Result File", settings_.ResultFileName) + "the result file cannot be written.");
        return EndWithCode(BatchResultFileFailed);
      case TSMatrixOutcome::Cancelled:
        reporter_.Say(StopText(settings_, result, substructures_->Count(), reporter_.KeepsPartialResult()));
        return {std::nullopt, BatchStopped};
      default:
        // An empty substructure set reports no percentage during the run.
        if (result.Started == 0) return {IntToText(100, 4), BatchSucceeded};
        return {std::nullopt, BatchSucceeded};
    }
  }

  /// Everything may fail in ways no file foresees; the run still ends with a code.
  TBatchEnd Unexpected(const std::string& text) {
    reporter_.Say(text);
    return EndWithCode(BatchUnexpectedError);
  }

  /// Writes the end's progress text and the semaphore file; answers the exit status.
  int Finish(TBatchEnd end) {
    bool progressFailed = false;
    if (end.Progress) {
      try {
        progressFailed = !WriteProgress(settings_.ProgressFileName, *end.Progress, *options_.Out);
      } catch (const std::exception& error) {
        end = Unexpected(std::string("Error: ") + error.what());
        try {
          progressFailed = !WriteProgress(settings_.ProgressFileName, *end.Progress, *options_.Out);
        } catch (...) {
        }
      }
    }
    // A caller that waits for a status file must learn that it will not come.
    if (progressFailed || reporter_.ProgressWriteFailed()) {
      reporter_.Say(KeyAndFile("Progress File", progressFileNamed_) + "cannot be written.");
      if (end.Status == BatchSucceeded) end.Status = BatchFailed;
    }
    // The semaphore file ends every attempt, also a failed one, unless it would replace an input.
    if (IsNameGiven(settings_.SemEndFileName) && !semaphoreRefused_ && !WriteSemaphoreFile(settings_.SemEndFileName)) {
      reporter_.Say(KeyAndFile("Sem End File", settings_.SemEndFileName) + "cannot be written.");
      if (end.Status == BatchSucceeded) end.Status = BatchFailed;
    }
    return end.Status;
  }

  const std::string commandFileName_;
  const TBatchRunOptions& options_;
  TBatchReporter reporter_;
  TBatchSettings settings_;
  std::string message_;           // the reasons the run cannot start
  std::vector<TRunFile> files_;   // what an output may not replace
  std::string progressFileNamed_;  // as named, also when the run may not write it
  bool commandFileRead_ = false;
  bool started_ = false;
  bool semaphoreRefused_ = false;
  std::int32_t code_ = 0;
  std::unique_ptr<TDataset> substructures_;
  std::unique_ptr<TDataset> molecules_;
};

}  // namespace

std::string BatchUsageText() {
  return "usage: kelsor COMMANDFILE\n"
         "       kelsor --open FILE...\n"
         "       kelsor --balance \"EQUATION\"\n"
         "       kelsor --draw SETFILE OUT.svg|OUT.png [--columns N] [--cell WxH] [--first N] [--count N]\n"
         "                     [--hydrogens]\n"
         "       kelsor --help | --version\n"
         "Computes the S-matrix of a substructure set and a molecular structure set, unattended.\n"
         "The command file holds lines Key=Value with the keys:\n"
         "  Substr File      the substructures (SD file or Molfile, .LXF, or a database .SLB with its .IDN)\n"
         "  Structure File   the molecular structures (without it: the substructures against themselves)\n"
         "  Result File      the S-matrix (required)\n"
         "  S-Matrix Param   the option word, a decimal number (for example 23: size lines, identifiers, commas)\n"
         "  Progress File    the percentage or a negative result code (required)\n"
         "  Stop File        the run stops when this file appears (required)\n"
         "  Sem End File     holds 1 when the run has ended (required)\n"
         "  Elementtable     an element file read before the import\n"
         "  Threads          the most threads the search uses (default: KELSOR_THREADS, else all)\n"
         "Relative names are taken from the current folder. A structure holds at most 10 atoms\n"
         "(explicit hydrogens included), a structure file at most 10 entries; use a database for more.\n"
         "Environment: KELSOR_THREADS, the most threads when the command file has no Threads key;\n"
         "KELSOR_MATRIX_BYTE_LIMIT, the bytes the bit matrix may take (default: half of the memory);\n"
         "a larger matrix is written transposed, one line per substructure.\n"
         "The full description, the result file and every code: docs/batch-mode.md.\n"
         "kelsor --balance \"H2 + O2 = H2O\" balances a chemical equation: one line per component with its\n"
         "coefficient on standard output; a message on standard error (exit status 1) when it cannot.\n"
         "kelsor --open opens the desktop with the files loaded (first the substructures, then the molecular\n"
         "structures; with one file it asks which set).\n"
         "kelsor --draw draws a structure set (any file the import reads) into an SVG or PNG picture as the\n"
         "structure set window draws it, with no display.\n";
}

int RunBatch(const std::string& commandFileName, const TBatchRunOptions& options) {
  return TBatchRun(commandFileName, options).Execute();
}

}  // namespace kelsor

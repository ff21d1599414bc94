#include "app/batch_run.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/batch_outputs.h"
#include "app/batch_settings.h"
#include "app/file_names.h"
#include "app/import.h"
#include "app/smatrix.h"
#include "chem/element_table.h"
#include "chem/files.h"
#include "chem/kelsor_exception.h"
#include "chem/line_source.h"
#include "chem/quoted_text.h"
#include "chem/scanning.h"
#include "platform/run_reporter.h"
#include "platform/status_files.h"
#include "structure/dataset.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

std::int32_t EntriesOf(const std::unique_ptr<TDataset>& set) { return set ? set->Count() : 0; }

/// "KEY: FILE: " for a line on standard error.
std::string KeyAndFile(const std::string& key, const std::string& fileName) { return key + ": " + fileName + ": "; }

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

std::string RecordName(const std::string& name) {
  const std::string trimmed = TrimBlanks(name);
  return trimmed.empty() ? "" : " " + QuotedForMessage(trimmed);
}

/// The lines that name the records an import left out; the rows of the result follow the stored
/// entries, so every later record moves up.
void WarnLeftOutRecords(const std::string& key, const std::string& fileName, const TImportReport& report,
                        TBatchReporter& reporter) {
  for (const TLeftOutRecord& record : report.Invalid)
    reporter.Warn(KeyAndFile(key, fileName) + "record " + IntToText(record.Number, 0) + RecordName(record.Name) +
                  " left out: it is not a valid structure (" + record.Reason +
                  "); the records after it move up one row in the result.");
  if (report.FirstBeyondCapacity > 0) {
    const std::int32_t count = report.LastBeyondCapacity - report.FirstBeyondCapacity + 1;
    const std::string records = count == 1 ? "record " + IntToText(report.FirstBeyondCapacity, 0)
                                           : "records " + IntToText(report.FirstBeyondCapacity, 0) + " to " +
                                                 IntToText(report.LastBeyondCapacity, 0) + " (" +
                                                 IntToText(count, 0) + ")";
    reporter.Warn(KeyAndFile(key, fileName) + records + " left out: a structure file loads at most " +
                  IntToText(MaxSetEntries, 0) + " entries; use a database for more.");
  }
}

/// The reader error that ended an import, with the record it stood in.
std::string ReaderErrorText(const std::string& key, const std::string& fileName, const EStructureImportError& error,
                            const TImportReport& report, std::int32_t stored) {
  std::string text = key + ": " + fileName;
  if (error.LineNumber > 0) text += ", line " + IntToText(error.LineNumber, 0);
  text += ": ";
  if (report.StopRecord > 0) text += "record " + IntToText(report.StopRecord, 0) + RecordName(report.StopRecordName) + ": ";
  text += error.what();
  if (report.StopRecord == 0) return text;
  const std::int32_t atoms = report.StopRecordAtoms;
  if (atoms > MaxAtoms && atoms != NoIntValue)
    text += " It has " + IntToText(atoms, 0) + " atoms; a structure holds at most " + IntToText(MaxAtoms, 0) +
            ", explicit hydrogens included. A database takes such a record: it is searched as an empty"
            " structure and the run goes on.";
  return text + " The import ended there with " + IntToText(stored, 0) + " entries stored.";
}

/// Imports one set. A failed import, also by a reader error, says on Err which file failed and why.
bool ImportForBatch(const std::string& key, const std::string& fileName, std::unique_ptr<TDataset>& set,
                    TBatchReporter& reporter) {
  TImportReport report;
  try {
    const bool imported = ImportAll(fileName, set, reporter, &report);
    WarnLeftOutRecords(key, fileName, report, reporter);
    if (report.CutShortRecord > 0)
      reporter.Warn(KeyAndFile(key, fileName) + "the file ends inside record " + IntToText(report.CutShortRecord, 0) +
                    ", which was read only in part.");
    if (set && !set->OpeningWarning().empty()) reporter.Warn(set->OpeningWarning());
    if (imported) return true;
  } catch (const EStructureImportError& error) {
    WarnLeftOutRecords(key, fileName, report, reporter);
    reporter.Say(ReaderErrorText(key, fileName, error, report, EntriesOf(set)));
    return false;
  } catch (const std::exception& error) {
    // An internal error (out of memory, say) still ends the run as one, naming what it loaded.
    throw std::runtime_error(KeyAndFile(key, fileName) + error.what());
  }
  std::string reason;
  if (IsDatabaseFileName(fileName))
    reason = "the database cannot be opened (it needs its data file and its index file .IDN).";
  else if (!std::ifstream(fileName, std::ios::binary).is_open())
    reason = "the file cannot be opened.";
  else
    reason = "the import stopped at record " + IntToText(report.StopRecord, 0) + RecordName(report.StopRecordName) +
             ", which was refused; " + IntToText(EntriesOf(set), 0) + " entries were stored before it.";
  reporter.Say(KeyAndFile(key, fileName) + reason);
  return false;
}

/// Warnings about the command file itself: lines that hold no key, values that cannot be used as
/// written, an option word that is not a plain decimal number; and about KELSOR_THREADS.
void WarnAboutCommandFile(const std::string& commandFileName, const TBatchSettings& settings,
                          TBatchReporter& reporter) {
  for (const TCommandLine& line : settings.UnknownLines)
    reporter.Warn(commandFileName + ", line " + IntToText(line.Number, 0) + ": " + QuotedForMessage(line.Text) +
                  " holds no known key and is ignored (the keys are Substr File, Structure File, Result File, "
                  "S-Matrix Param, Progress File, Stop File, Sem End File, Elementtable, Threads).");
  if (settings.SMatrixParamUnreadable) {
    const std::string& text = settings.SMatrixParamText;
    std::string hint;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      std::size_t end = 0;
      try {
        const unsigned long value = std::stoul(text.substr(2), &end, 16);
        if (end == text.size() - 2 && value <= 32767) hint = " (" + text + " is " + std::to_string(value) + ")";
      } catch (const std::exception&) {
      }
    }
    reporter.Warn(commandFileName + ", line " + IntToText(settings.SMatrixParamLine, 0) + ": S-Matrix Param " +
                  QuotedForMessage(text) + " is not a decimal number from 0 to 32767" + hint + "; the run uses the option word " +
                  IntToText(settings.SMatrixParam, 0) + ".");
  }
  for (const TCommandLine& line : settings.ValueWarnings)
    reporter.Warn(commandFileName + ", line " + IntToText(line.Number, 0) + ": " + line.Text);
  if (const std::string problem = ThreadsVariableWarning(std::getenv("KELSOR_THREADS")); !problem.empty())
    reporter.Warn(problem);
}

/// The run compares the substructures with themselves: says so, with the reason.
void WarnAboutSelfComparison(const std::string& commandFileName, const TBatchSettings& settings,
                             TBatchReporter& reporter) {
  const std::string where = settings.StructureFileLine > 0
                                ? commandFileName + ", line " + IntToText(settings.StructureFileLine, 0) +
                                      ": Structure File has no value"
                                : commandFileName + ": no Structure File is named";
  reporter.Warn(where + "; the substructures are compared with themselves.");
}

/// The stop file ended the run: which substructure it stopped before and what was written.
std::string StopText(const TBatchSettings& settings, const TSMatrixResult& result, std::int32_t substructures,
                     bool partial) {
  const std::string when = result.Started <= 1 ? "present when the search began"
                                               : "found before substructure " + IntToText(result.Started, 0) +
                                                     " of " + IntToText(substructures, 0);
  const std::string written = partial ? "the rows of the substructures searched before it were written (its first "
                                        "line is \"1\")"
                                      : "no matrix was written (its first line is not \"1\")";
  return KeyAndFile("Stop File", settings.StopFileName) + when + "; the run stopped and " + written + ".";
}

}  // namespace

std::string BatchUsageText() {
  return "usage: kelsor COMMANDFILE\n"
         "       kelsor --balance \"EQUATION\"\n"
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
         "coefficient on standard output; a message on standard error (exit status 1) when it cannot.\n";
}

int RunBatch(const std::string& commandFileName, const TBatchRunOptions& options) {
  std::ostream& out = *options.Out;
  TBatchReporter reporter(*options.Out, *options.Err);
  TBatchSettings settings;
  bool batchMode = false;
  bool progressReported = false;
  bool progressFailed = false;
  std::string progressFileName;  // as named, also when the run may not write it

  // Everything below may fail in ways no file foresees; the run still ends with a code.
  auto finishWithCode = [&](std::int32_t code) {
    if (!WriteProgress(settings.ProgressFileName, IntToText(-code, 0), out)) progressFailed = true;
    progressReported = true;
  };
  auto finishWithText = [&](const std::string& text) {
    if (!WriteProgress(settings.ProgressFileName, text, out)) progressFailed = true;
    progressReported = true;
  };

  int status = BatchFailed;
  bool semaphoreRefused = false;
  try {
    std::string message;
    std::vector<TRunFile> files;  // what an output may not replace
    if (IsNameGiven(commandFileName) && FileExists(commandFileName)) {
      try {
        settings = ParseCommandFile(commandFileName);
      } catch (const EStructureImportError& error) {
        // Not a text file of lines (UTF-16, an endless line) or unreadable: the run cannot start.
        throw std::runtime_error("Command file: " + commandFileName + ", line " + IntToText(error.LineNumber, 0) +
                                 ": " + error.what());
      }
      batchMode = true;
      WarnAboutCommandFile(commandFileName, settings, reporter);
      files = BatchInputFiles(commandFileName, settings);
      if (IsNameGiven(settings.StopFileName)) files.push_back({"Stop File", settings.StopFileName, TRunFile::TRole::Stop});
    } else {
      message = "Invalid command file name.";
      if (IsNameGiven(commandFileName)) message += '\r' + InputFileProblem("Command file", commandFileName);
    }
    const bool commandFileRead = batchMode;
    progressFileName = settings.ProgressFileName;
    // The outputs in the order they are checked; each may replace no input, not the stop file and
    // no output checked before it.
    if (batchMode && IsNameGiven(settings.ProgressFileName)) {
      // A progress file that would replace another file, or that cannot be written, counts as none.
      const std::string problem = OutputProblem(settings.ProgressFileName, files, true);
      if (!problem.empty()) {
        reporter.Say(KeyAndFile("Progress File", settings.ProgressFileName) + problem);
        settings.ProgressFileName.clear();
      } else {
        files.push_back({"Progress File", settings.ProgressFileName, TRunFile::TRole::Output});
      }
    }
    std::string resultProblem;
    if (IsNameGiven(settings.ResultFileName)) {
      resultProblem = OutputProblem(settings.ResultFileName, files, false);
      if (resultProblem.empty()) files.push_back({"Result File", settings.ResultFileName, TRunFile::TRole::Output});
    }
    std::string semaphoreProblem;
    if (IsNameGiven(settings.SemEndFileName)) {
      semaphoreProblem = OutputProblem(settings.SemEndFileName, files, true);
      semaphoreRefused = !semaphoreProblem.empty();
      // A semaphore file left by an earlier run goes before anything else is written, so that
      // nobody takes it for the end of this one.
      if (!semaphoreRefused && !RemoveStaleSemaphoreFile(settings.SemEndFileName))
        semaphoreProblem = "cannot remove the semaphore file of an earlier run.";
      semaphoreRefused = !semaphoreProblem.empty();
    }
    if (batchMode && !IsNameGiven(settings.ProgressFileName)) {
      message += "\rInvalid progress file name.";
      batchMode = false;
    }
    bool started = batchMode;
    if (!batchMode) reporter.Say(message);
    reporter.UseStatusFiles(settings.ProgressFileName, settings.StopFileName);

    std::int32_t code = 0;
    // Each failed check names its setting on standard error, unless no command file was read.
    auto check = [&](bool failed, std::int32_t bit, const std::string& text) {
      if (failed) {
        code |= bit;
        batchMode = false;
        if (commandFileRead) reporter.Say(text);
      }
    };
    const std::string substrProblem = InputFileProblem("Substr File", settings.SubstrFileName);
    check(!substrProblem.empty(), BatchNoSubstrFile, substrProblem);
    const std::string structureProblem = InputFileProblem("Structure File", settings.StructureFileName);
    check(!structureProblem.empty(), BatchNoStructureFile, structureProblem);
    if (IsNameGiven(settings.ResultFileName))
      check(!resultProblem.empty(), BatchNoResultFile, KeyAndFile("Result File", settings.ResultFileName) + resultProblem);
    else
      check(true, BatchNoResultFile, "Result File: not named.");
    if (IsNameGiven(settings.StopFileName)) {
      // The stop file is looked at during the run; something that is not a regular file would
      // stop it at once, or keep it waiting.
      const std::string problem = NotARegularFile(settings.StopFileName);
      check(!problem.empty(), BatchNoStopFile, KeyAndFile("Stop File", settings.StopFileName) + problem);
    } else {
      check(true, BatchNoStopFile, "Stop File: not named.");
    }
    if (IsNameGiven(settings.SemEndFileName))
      check(semaphoreRefused, BatchNoSemEndFile, KeyAndFile("Sem End File", settings.SemEndFileName) + semaphoreProblem);
    else
      check(true, BatchNoSemEndFile, "Sem End File: not named.");

    if (batchMode && IsNameGiven(settings.ElementFileName)) {
      const std::string problem = KindOfFile(settings.ElementFileName) == TFileKind::Special
                                      ? NotARegularFile(settings.ElementFileName)
                                      : (ReadElementFile(settings.ElementFileName) != 0 ? "Invalid Elementfile." : "");
      if (!problem.empty()) {
        reporter.Say(KeyAndFile("Elementtable", settings.ElementFileName) + problem);
        check(true, BatchBadElementFile, "");
      }
    }

    std::unique_ptr<TDataset> substructures;
    std::unique_ptr<TDataset> molecules;
    if (batchMode && IsNameGiven(settings.SubstrFileName) &&
        !ImportForBatch("Substr File", settings.SubstrFileName, substructures, reporter))
      code = SubstructureImportFailed + EntriesOf(substructures);
    if (batchMode && IsNameGiven(settings.StructureFileName)) {
      if (!ImportForBatch("Structure File", settings.StructureFileName, molecules, reporter)) {
        code = StructureImportFailed + EntriesOf(molecules);
      } else if (!molecules) {
        // A named file without any structure is an empty molecular set, not a reason to
        // search the substructures against themselves.
        molecules = std::make_unique<TStructureSet>();
      }
    }

    // A database names the files it opened: no output may be one of them, whatever their names.
    std::vector<TRunFile> opened = OpenedFilesOf("Substr File", substructures.get());
    for (const TRunFile& file : OpenedFilesOf("Structure File", molecules.get())) opened.push_back(file);
    if (!opened.empty()) {
      const std::string progressClash = OutputClash(settings.ProgressFileName, opened);
      if (!progressClash.empty()) {
        reporter.Say(KeyAndFile("Progress File", settings.ProgressFileName) + progressClash +
                     "\rInvalid progress file name.");
        settings.ProgressFileName.clear();
        reporter.UseStatusFiles(settings.ProgressFileName, settings.StopFileName);
        started = false;
        batchMode = false;
        substructures.reset();
      }
      const std::string resultClash = OutputClash(settings.ResultFileName, opened);
      if (code < SubstructureImportFailed)
        check(!resultClash.empty(), BatchNoResultFile, KeyAndFile("Result File", settings.ResultFileName) + resultClash);
      const std::string semaphoreClash = OutputClash(settings.SemEndFileName, opened);
      if (!semaphoreClash.empty()) {
        semaphoreRefused = true;
        // An import code stays as it is; the line still says why no semaphore file comes.
        if (code >= SubstructureImportFailed)
          reporter.Say(KeyAndFile("Sem End File", settings.SemEndFileName) + semaphoreClash);
        else
          check(true, BatchNoSemEndFile, KeyAndFile("Sem End File", settings.SemEndFileName) + semaphoreClash);
      }
    }

    if (code != 0) {
      finishWithCode(code);
    } else if (substructures) {
      if (!molecules) WarnAboutSelfComparison(commandFileName, settings, reporter);
      TSMatrixEnvironment environment;
      environment.Reporter = &reporter;
      environment.MatrixByteLimit = options.MatrixByteLimit;
      environment.Threads = settings.Threads;
      TDataset& against = molecules ? *molecules : *substructures;
      const TSMatrixResult result =
          ComputeSMatrix(*substructures, against, settings.ResultFileName, settings.SMatrixParam, environment);
      switch (result.Outcome) {
        case TSMatrixOutcome::ResultFileFailed:
          reporter.Say(KeyAndFile("Result File", settings.ResultFileName) + "the result file cannot be written.");
          finishWithCode(BatchResultFileFailed);
          break;
        case TSMatrixOutcome::Cancelled:
          reporter.Say(StopText(settings, result, substructures->Count(), reporter.KeepsPartialResult()));
          progressReported = true;
          status = BatchStopped;
          break;
        default:
          // An empty substructure set reports no percentage during the run.
          if (result.Started == 0) finishWithText(IntToText(100, 4));
          progressReported = true;
          status = BatchSucceeded;
          break;
      }
    } else {
      if (batchMode) {
        reporter.Say(IsNameGiven(settings.SubstrFileName)
                         ? KeyAndFile("Substr File", settings.SubstrFileName) +
                               "holds no structure; there are no substructures to search."
                         : "Substr File: not named; there are no substructures to search.");
      }
      finishWithText("-1");
    }
    if (!started && status == BatchFailed) status = BatchNotStarted;
  } catch (const std::exception& error) {
    reporter.Say(std::string("Error: ") + error.what());
    status = BatchFailed;
  } catch (...) {
    reporter.Say("Error: unknown failure.");
    status = BatchFailed;
  }
  if (status == BatchFailed && !progressReported) {
    try {
      finishWithCode(BatchUnexpectedError);
    } catch (...) {
    }
  }
  // A caller that waits for a status file must learn that it will not come.
  if (progressFailed || reporter.ProgressWriteFailed()) {
    reporter.Say(KeyAndFile("Progress File", progressFileName) + "cannot be written.");
    if (status == BatchSucceeded) status = BatchFailed;
  }
  // The semaphore file ends every attempt, also a failed one, unless it would replace an input.
  if (IsNameGiven(settings.SemEndFileName) && !semaphoreRefused && !WriteSemaphoreFile(settings.SemEndFileName)) {
    reporter.Say(KeyAndFile("Sem End File", settings.SemEndFileName) + "cannot be written.");
    if (status == BatchSucceeded) status = BatchFailed;
  }
  return status;
}

}  // namespace kelsor

#include "app/batch_run.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "app/batch_settings.h"
#include "app/file_names.h"
#include "app/import.h"
#include "app/smatrix.h"
#include "platform/status_files.h"
#include "chem/element_table.h"
#include "chem/files.h"
#include "chem/kelsor_exception.h"
#include "chem/scanning.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

std::int32_t EntriesOf(const std::unique_ptr<TDataset>& set) { return set ? set->Count : 0; }

/// Why an import without a reader error failed, for standard error.
std::string ImportFailureText(const std::string& fileName, const std::unique_ptr<TDataset>& set) {
  if (IsDatabaseFileName(fileName))
    return "the database cannot be opened (it needs its data file and its index file .IDN).";
  if (!std::ifstream(fileName, std::ios::binary).is_open()) return "the file cannot be opened.";
  return "the import stopped at a record that was refused; " + IntToText(EntriesOf(set), 0) +
         " entries were stored before it.";
}

/// Imports one set. A failed import, also by a reader error, says on Err which file failed and why.
bool ImportForBatch(const std::string& fileName, std::unique_ptr<TDataset>& set, TBatchReporter& reporter) {
  try {
    TImportReport report;
    const bool imported = ImportAll(fileName, set, reporter, &report);
    // The set holds at most MaxSetEntries valid structures; what it did not take is not in the result.
    if (report.Errors > 0)
      reporter.Warn(fileName +
                      ": records that could not be stored were left out (an invalid structure, or more than " +
                      IntToText(MaxSetEntries, 0) + " structures in a file); the set holds " +
                      IntToText(EntriesOf(set), 0) + " entries.");
    if (report.CutShortRecord > 0)
      reporter.Warn(fileName + ": the file ends inside record " + IntToText(report.CutShortRecord, 0) +
                      ", which was read only in part.");
    if (set && !set->OpeningWarning().empty()) reporter.Warn(set->OpeningWarning());
    if (imported) return true;
  } catch (const EStructureImportError& error) {
    const std::string line = error.LineNumber > 0 ? ", line " + IntToText(error.LineNumber, 0) : "";
    reporter.Say(fileName + line + ": " + error.what());
    return false;
  }
  reporter.Say(fileName + ": " + ImportFailureText(fileName, set));
  return false;
}

}  // namespace

int RunBatch(const std::string& commandFileName, const TBatchRunOptions& options) {
  std::ostream& out = *options.Out;
  TBatchReporter reporter(*options.Out, *options.Err);
  TBatchSettings settings;
  bool batchMode = false;
  bool progressReported = false;

  // Everything below may fail in ways no file foresees; the run still ends with a code.
  auto finishWithCode = [&](std::int32_t code) {
    WriteProgress(settings.ProgressFileName, IntToText(-code, 0), out);
    progressReported = true;
  };

  int status = BatchFailed;
  try {
    std::string message;
    if (IsNameGiven(commandFileName) && FileExists(commandFileName)) {
      settings = ParseCommandFile(commandFileName);
      batchMode = true;
      if (settings.SMatrixParamUnreadable)
        reporter.Warn(commandFileName +
                        ": S-Matrix Param is not a whole number from 0 to 32767; the run uses the option word " +
                        IntToText(settings.SMatrixParam, 0) + ".");
    } else {
      message = "Invalid command file name.";
    }
    if (batchMode && !IsNameGiven(settings.ProgressFileName)) {
      message += "\rInvalid progress file name.";
      batchMode = false;
    }
    const bool started = batchMode;
    if (!batchMode) reporter.Say(message);
    reporter.UseStatusFiles(settings.ProgressFileName, settings.StopFileName);

    std::int32_t code = 0;
    auto check = [&](bool failed, std::int32_t bit) {
      if (failed) {
        code |= bit;
        batchMode = false;
      }
    };
    check(IsNameGiven(settings.SubstrFileName) && !FileExists(settings.SubstrFileName), BatchNoSubstrFile);
    check(IsNameGiven(settings.StructureFileName) && !FileExists(settings.StructureFileName), BatchNoStructureFile);
    check(!IsNameGiven(settings.ResultFileName), BatchNoResultFile);
    check(!IsNameGiven(settings.StopFileName), BatchNoStopFile);
    check(!IsNameGiven(settings.SemEndFileName), BatchNoSemEndFile);

    if (batchMode && IsNameGiven(settings.ElementFileName) && ReadElementFile(settings.ElementFileName) != 0) {
      reporter.Say(settings.ElementFileName + ": Invalid Elementfile.");
      check(true, BatchBadElementFile);
    }

    std::unique_ptr<TDataset> substructures;
    std::unique_ptr<TDataset> molecules;
    if (batchMode && IsNameGiven(settings.SubstrFileName) &&
        !ImportForBatch(settings.SubstrFileName, substructures, reporter))
      code = SubstructureImportFailed + EntriesOf(substructures);
    if (batchMode && IsNameGiven(settings.StructureFileName)) {
      if (!ImportForBatch(settings.StructureFileName, molecules, reporter)) {
        code = StructureImportFailed + EntriesOf(molecules);
      } else if (!molecules) {
        // A named file without any structure is an empty molecular set, not a reason to
        // search the substructures against themselves.
        molecules = std::make_unique<TStructureSet>();
      }
    }

    if (code != 0) {
      finishWithCode(code);
    } else if (substructures) {
      TSMatrixEnvironment environment;
      environment.Reporter = &reporter;
      environment.MatrixByteLimit = options.MatrixByteLimit;
      environment.Threads = settings.Threads;
      TDataset& against = molecules ? *molecules : *substructures;
      const TSMatrixResult result =
          ComputeSMatrix(*substructures, against, settings.ResultFileName, settings.SMatrixParam, environment);
      switch (result.Outcome) {
        case TSMatrixOutcome::ResultFileFailed:
          reporter.Say(settings.ResultFileName + ": the result file cannot be written.");
          finishWithCode(BatchResultFileFailed);
          break;
        case TSMatrixOutcome::Cancelled:
          progressReported = true;
          status = BatchStopped;
          break;
        default:
          // An empty substructure set reports no percentage during the run.
          if (result.Started == 0) WriteProgress(settings.ProgressFileName, IntToText(100, 4), out);
          progressReported = true;
          status = BatchSucceeded;
          break;
      }
    } else {
      WriteProgress(settings.ProgressFileName, "-1", out);
      progressReported = true;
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
  // The semaphore file ends every attempt, also a failed one.
  if (IsNameGiven(settings.SemEndFileName)) WriteSemaphoreFile(settings.SemEndFileName);
  return status;
}

}  // namespace kelsor

/*
 * Words the lines a batch run writes to standard error about its imports, its command file and its
 * stop. Warnings go straight to the reporter, while a failed import and a stop come back as text
 * that the caller says itself. An import fills one report, from which first the warnings and then
 * the reason for a failure are built, so the warnings come before the failure. The functions share
 * no state; what they say depends on their arguments and, for one warning, on an environment
 * variable.
 */
#include "app/batch_messages.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "app/batch_settings.h"
#include "app/import.h"
#include "app/smatrix.h"
#include "chem/kelsor_exception.h"
#include "chem/line_source.h"
#include "chem/quoted_text.h"
#include "chem/scanning.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "structure/structure.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

// The leading space belongs to the name, so callers append the result directly to the record
// number; a blank name adds nothing and leaves no double space.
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
  // Zero means that no record was beyond the limit. Both ends are included, hence the + 1: first
  // 11 and last 15 read "records 11 to 15 (5)", while first and last 11 read "record 11".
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
  // KeyAndFile does not fit here, because the line number goes between the file name and the
  // colon.
  std::string text = key + ": " + fileName;
  if (error.LineNumber > 0) text += ", line " + IntToText(error.LineNumber, 0);
  text += ": ";
  if (report.StopRecord > 0) text += "record " + IntToText(report.StopRecord, 0) + RecordName(report.StopRecordName) + ": ";
  text += error.what();
  // Without a record number the error belongs to no record, so neither the atom count nor the
  // number of stored entries is added.
  if (report.StopRecord == 0) return text;
  const std::int32_t atoms = report.StopRecordAtoms;
  // NoIntValue marks an atom count that is not known; it is ruled out so that it is never printed
  // as a number of atoms.
  if (atoms > MaxAtoms && atoms != NoIntValue)
    text += " It has " + IntToText(atoms, 0) + " atoms; a structure holds at most " + IntToText(MaxAtoms, 0) +
            ", explicit hydrogens included. kelsor-db create builds a database from such a file: it folds"
            " terminal hydrogens and skips, with a message, records of more than 10 heavy atoms.";
  return text + " The import ended there with " + IntToText(stored, 0) + " entries stored.";
}

}  // namespace

std::int32_t EntriesOf(const std::unique_ptr<TDataset>& set) { return set ? set->Count() : 0; }

std::string KeyAndFile(const std::string& key, const std::string& fileName) { return key + ": " + fileName + ": "; }

// There are three ways out: an empty string for success, a text for a failure the run reports with
// its own code, and a std::runtime_error for everything else derived from std::exception.
std::string ImportForBatch(const std::string& key, const std::string& fileName, std::unique_ptr<TDataset>& set,
                           TBatchReporter& reporter) {
  // Declared outside the try block, so that the handlers can still read what was recorded before
  // the import threw.
  TImportReport report;
  try {
    const bool imported = ImportAll(fileName, set, reporter, &report);
    WarnLeftOutRecords(key, fileName, report, reporter);
    if (report.CutShortRecord > 0)
      reporter.Warn(KeyAndFile(key, fileName) + "the file ends inside record " + IntToText(report.CutShortRecord, 0) +
                    ", which was read only in part.");
    // The set is tested because an import can succeed without creating one, as for a file that
    // holds no structure.
    if (set && !set->OpeningWarning().empty()) reporter.Warn(set->OpeningWarning());
    if (imported) return "";
  } catch (const EStructureImportError& error) {
    // The records left out before the error are still named, ahead of the failure text.
    WarnLeftOutRecords(key, fileName, report, reporter);
    return ReaderErrorText(key, fileName, error, report, EntriesOf(set));
  } catch (const std::exception& error) {
    // An internal error (out of memory, say) still ends the run as one, naming what it loaded.
    throw std::runtime_error(KeyAndFile(key, fileName) + error.what());
  }
  // Reached only when ImportAll answered false without throwing; whatever is not an opening
  // failure is worded as a refused record.
  switch (report.Failure) {
    case TImportFailure::DatabaseNotOpened:
      return KeyAndFile(key, fileName) + "the database cannot be opened (it needs its data file and its index file .IDN).";
    case TImportFailure::FileNotOpened:
      return KeyAndFile(key, fileName) + "the file cannot be opened.";
    default:
      return KeyAndFile(key, fileName) + "the import stopped at record " + IntToText(report.StopRecord, 0) +
             RecordName(report.StopRecordName) + ", which was refused; " + IntToText(EntriesOf(set), 0) +
             " entries were stored before it.";
  }
}

void WarnAboutCommandFile(const std::string& commandFileName, const TBatchSettings& settings,
                          TBatchReporter& reporter) {
  for (const TCommandLine& line : settings.UnknownLines)
    reporter.Warn(commandFileName + ", line " + IntToText(line.Number, 0) + ": " + QuotedForMessage(line.Text) +
                  " holds no known key and is ignored (the keys are Substr File, Structure File, Result File, "
                  "S-Matrix Param, Progress File, Stop File, Sem End File, Elementtable, Threads).");
  if (settings.SMatrixParamUnreadable) {
    const std::string& text = settings.SMatrixParamText;
    std::string hint;
    // A hexadecimal value is not accepted, but its decimal form is offered: "0x17" adds "(0x17 is
    // 23)". The length test rules out a bare "0x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      std::size_t end = 0;
      try {
        const unsigned long value = std::stoul(text.substr(2), &end, 16);
        // All characters after the prefix must be digits, so "0x17z" gets no hint, and neither
        // does a value above 32767. When std::stoul throws, because there is no digit or the
        // number is too large, the hint stays empty and the warning is still given.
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

void WarnAboutSelfComparison(const std::string& commandFileName, const TBatchSettings& settings,
                             TBatchReporter& reporter) {
  // A line number above 0 tells a key written without a value from a key that does not occur in
  // the command file.
  const std::string where = settings.StructureFileLine > 0
                                ? commandFileName + ", line " + IntToText(settings.StructureFileLine, 0) +
                                      ": Structure File has no value"
                                : commandFileName + ": no Structure File is named";
  reporter.Warn(where + "; the substructures are compared with themselves.");
}

// Started is the number of the substructure the search had come to: 5 of 20 reads "found before
// substructure 5 of 20", and 1 or less means that none was finished. The caller must pass as
// partial whether the rows were really kept, since the text promises them.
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

}  // namespace kelsor

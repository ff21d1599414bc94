#include "app/import.h"

#include <cstring>

#include "app/file_names.h"
#include "chem/gzip_input.h"
#include "chem/kelsor_exception.h"
#include "chem/line_source.h"
#include "chem/scanning.h"
#include "database/database.h"
#include "formats/lexiform_reader.h"
#include "formats/molfile_reader.h"
#include "formats/sd_records.h"
#include "search/substructure.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

/// Counters of one import from a text file.
struct TImportCounters {
  std::int32_t Records = 0;  ///< records read (Molfile branch) or stored (LXF branch)
  std::int32_t Errors = 0;   ///< records the set refused on Append
  bool Refused = false;      ///< a reader refused a record: the import ends
  std::int32_t CutShortRecord = 0;  ///< the record the file ended in before its bonds were read
  bool Cancelled = false;    ///< Cancel was pressed
  TImportReport* Report = nullptr;  ///< receives the records left out and the record that stopped the import
  std::vector<std::string> ReaderNotes;  ///< what the readers stored otherwise than the file says
};

/// Keeps the notes of record Number of File.
void KeepNotes(TImportCounters& counters, const TLineSource& file, std::int32_t number, const TReaderNotes& notes) {
  for (std::string& line : RecordNoteLines(file.FileName(), number, notes)) counters.ReaderNotes.push_back(std::move(line));
}

/// Shows the readers' notes: one warning each in batch mode, one warning listing them on the desktop.
void WarnAboutNotes(const std::vector<std::string>& notes, TRunReporter& reporter) {
  reporter.WarnEach("The structures read differ from the file:", notes);
}

/// Append refused the current entry: notes why in the report.
void NoteLeftOut(TImportCounters& counters, const TStructureSet& set, std::int32_t number, const std::string& name) {
  if (!counters.Report) return;
  TImportReport& report = *counters.Report;
  const TValidityFault fault = set.Structure.ValidityFault();
  if (fault.Rule != TValidityRule::Valid) {
    report.Invalid.push_back({number, name, ValidityFaultText(fault)});
    return;
  }
  if (report.FirstBeyondCapacity == 0) report.FirstBeyondCapacity = number;
  report.LastBeyondCapacity = number;
}

/// The record being read ended the import.
void NoteStop(TImportCounters& counters, const std::string& name) {
  if (!counters.Report) return;
  counters.Report->StopRecord = counters.Records;
  counters.Report->StopRecordName = name;
}

/// What the record's lines collected so far say of it, for naming a record its file failed in.
TMolfileRecordHeader PartialHeader(const TMolfileRecordText& record) {
  TMolfileRecordHeader header;
  if (!record.Lines.empty()) header.Name = std::string(record.Lines[0]);
  if (record.Lines.size() >= 4) header.AtomCount = ScanIntInColumns(std::string(record.Lines[3]), 1, 3);
  return header;
}

void ReadMolfileRecords(TLineSource& file, TStructureSet& set, TImportCounters& counters, TRunReporter& reporter) {
  TLineSourceInput input(file);
  TSdRecordCollector records(input);
  TMolfileRecordText record;
  bool goOn = true;
  while (goOn && !counters.Refused && counters.Records <= MaxSetEntries) {
    ++counters.Records;
    std::int32_t ident = 0;
    TMolfileRecordHeader header;
    TReaderNotes notes;
    std::int32_t code = 0;
    try {
      if (!records.Collect(record)) {
        // Nothing but blank lines was left (an empty file): there is no record to store.
        --counters.Records;
        break;
      }
      // The reader looks at the line after a record before it gives the record: a file that
      // cannot be read there ends the import in that record.
      (void)file.AtEnd();
      code = ReadMolfileRecordText(record, file.FileName(), set.Structure, ident, &header, &notes);
    } catch (const EStructureImportError&) {
      if (header.Name.empty() && header.AtomCount == 0) header = PartialHeader(record);
      if (counters.Report) counters.Report->StopRecordAtoms = header.AtomCount;
      NoteStop(counters, header.Name);
      KeepNotes(counters, file, counters.Records, notes);
      throw;
    }
    KeepNotes(counters, file, counters.Records, notes);
    if (code == ResultRefused) {
      counters.Refused = true;
      NoteStop(counters, header.Name);
    } else {
      if (code & MolfileCutShort) counters.CutShortRecord = counters.Records;
      PerceiveAromaticity(set.Structure, reporter.Pump());
    }
    if (ident == 0) ident = counters.Records;
    set.Ident = ident;
    reporter.SetProgressItem(IntToText(ident, 8));
    if (!counters.Refused && !set.Append()) {
      ++counters.Errors;
      NoteLeftOut(counters, set, counters.Records, header.Name);
    }
    reporter.SetProgressGeneral("Number of imported items:" + IntToText(counters.Records - counters.Errors, 5));
    goOn = reporter.KeepGoing();
  }
  counters.Cancelled = !goOn;
  // The records after the last one read never reach the set: count them for the report.
  if (counters.Report && goOn && !counters.Refused) {
    TImportReport& report = *counters.Report;
    std::int32_t number = counters.Records;
    while (records.Collect(record)) {
      ++number;
      if (report.FirstBeyondCapacity == 0) report.FirstBeyondCapacity = number;
      report.LastBeyondCapacity = number;
    }
  }
}

void ReadLexiformRecords(TLineSource& file, TStructureSet& set, TImportCounters& counters, TRunReporter& reporter) {
  std::int32_t code = 0;
  std::int32_t read = 0;  // records read, for naming those left out
  bool goOn = true;
  do {
    ++read;
    TReaderNotes notes;
    try {
      code = ReadLexiformRecord(set, file, &notes);
    } catch (const EStructureImportError&) {
      if (counters.Report) counters.Report->StopRecord = read;
      KeepNotes(counters, file, read, notes);
      throw;
    }
    if (code == ResultRefused) {
      counters.Refused = true;
      if (counters.Report) counters.Report->StopRecord = read;
    } else {
      if (code & LexiformCutShort) counters.CutShortRecord = read;
      PerceiveAromaticity(set.Structure, reporter.Pump());
    }
    KeepNotes(counters, file, read, notes);
    if (counters.Records % 32 == 0) {
      reporter.SetProgressItem(IntToText(set.Ident, 8));
      reporter.SetProgressGeneral("Number of imported items:" + IntToText(counters.Records, 5));
    }
    goOn = reporter.KeepGoing();
    if ((code & LexiformPartsRead) != 0 && !counters.Refused) {
      if (set.Append()) {
        ++counters.Records;
      } else {
        ++counters.Errors;
        NoteLeftOut(counters, set, read, (code & LexiformHasName) ? set.Name : std::string());
      }
    }
    goOn = reporter.KeepGoing() && goOn;
  } while (!(code & ResultEndOfFile) && goOn && !counters.Refused && counters.Records <= MaxSetEntries);
  counters.Cancelled = !goOn;
}

/// Reads the rest of Input (to tell a damaged compressed file from a damaged record); its read error.
const std::string& ReadToEnd(TStructureFileInput& input) {
  std::istream& stream = input.Stream();
  while (stream.get() != std::char_traits<char>::eof()) {
  }
  return input.ReadError();
}

EStructureImportError CompressedDataError(const std::string& fileName, const std::string& reason) {
  EStructureImportError error("The compressed data cannot be read to its end (" + reason +
                              "); the records before that point were read.");
  error.FileName = fileName;
  return error;
}

/// The name of the compression a file's first bytes announce, or null for a plain file.
const char* CompressionOf(const std::string& firstLine) {
  static const struct {
    const char* Magic;
    std::size_t Length;
    const char* Name;
  } kinds[] = {{"\x1f\x8b", 2, "gzip"}, {"\xfd" "7zXZ\0", 6, "xz"}, {"BZh", 3, "bzip2"}, {"PK\x03\x04", 4, "zip"}};
  for (const auto& kind : kinds) {
    if (firstLine.compare(0, kind.Length, kind.Magic, kind.Length) != 0) continue;
    // "BZh" could begin a name line: bzip2 goes on with a block size digit and its block magic.
    if (std::strcmp(kind.Name, "bzip2") == 0 &&
        (firstLine.size() < 10 || firstLine[3] < '1' || firstLine[3] > '9' || firstLine.compare(4, 6, "1AY&SY") != 0))
      continue;
    return kind.Name;
  }
  return nullptr;
}

bool ImportDatabase(const std::string& importFileName, std::unique_ptr<TDataset>& set, TRunReporter& reporter) {
  set = TStructureDatabase::OpenExisting(FileNameWithoutExtension(importFileName));
  if (!set) return false;
  reporter.Inform("Database with " + IntToText(set->Count(), 0) + " entries opened.", "Import Result");
  return true;
}

}  // namespace

void PerceiveAromaticity(TStructure& structure, TMessagePump& pump) {
  TSubStructure work;
  work.Assign(structure);
  if (!work.HasAromaticBond()) work.PerceiveAromaticRings(pump);
  structure.Assign(work);
}

void PerceiveAromaticityOfConsistentTable(TStructure& structure, TMessagePump& pump) {
  TSubStructure work;
  work.Assign(structure);
  if (!work.HasAromaticBond()) work.PerceiveAromaticRingsOfConsistentTable(pump);
  structure.Assign(work);
}

std::string ImportSummaryText(bool canceled, std::int32_t imported, std::int32_t errors) {
  return std::string(canceled ? "Import canceled." : "Import complete.") + '\r' +
         "Number of imported items:" + IntToText(imported, 5) + ". Number of errors:" + IntToText(errors, 4);
}

bool ImportAll(const std::string& importFileName, std::unique_ptr<TDataset>& set, TRunReporter& reporter,
               TImportReport* report) {
  set.reset();
  if (report) *report = TImportReport();
  if (IsDatabaseFileName(importFileName)) {
    if (ImportDatabase(importFileName, set, reporter)) return true;
    if (report) report->Failure = TImportFailure::DatabaseNotOpened;
    return false;
  }
  // "name.lxf.gz" is read as "name.lxf".
  std::string plainName = importFileName;
  if (UpperCase(FileExtension(plainName)) == "GZ") plainName = FileNameWithoutExtension(plainName);
  const std::string extension = UpperCase(FileExtension(plainName));

  // A gzip-compressed file is read through zlib; the reader sees its text.
  std::unique_ptr<TStructureFileInput> compressed;
  if (IsGzipFile(importFileName)) compressed = std::make_unique<TStructureFileInput>(importFileName);
  std::unique_ptr<TLineSource> source = compressed && compressed->IsOpen()
                                            ? std::make_unique<TLineSource>(compressed->Stream(), importFileName)
                                            : std::make_unique<TLineSource>(importFileName);
  TLineSource& file = *source;
  if (!file.IsOpen()) {
    // No record can be read: the import ends with no set.
    reporter.Fail("Cannot open the file " + importFileName + ".");
    if (report) report->Failure = TImportFailure::FileNotOpened;
    return false;
  }
  // A compressed file read as text would fail at its first counts line with a misleading message.
  if (const std::string* first = file.PeekNonBlank()) {
    if (const char* compression = CompressionOf(*first)) {
      EStructureImportError error(std::string("The file is compressed (") + compression +
                                  "); unpack it and name the unpacked file.");
      error.FileName = importFileName;
      throw error;
    }
  }
  auto owned = std::make_unique<TStructureSet>();
  TStructureSet& structures = *owned;
  set = std::move(owned);
  reporter.OpenProgress("Importing Structures");
  reporter.SetProgressTitle("ID-Number:");

  TImportCounters counters;
  counters.Report = report;
  // Ends the import on every path, also when a reader raised an error.
  auto finish = [&] {
    if (structures.Count() == 0) set.reset();
    if (report) {
      report->Errors = counters.Errors;
      report->CutShortRecord = counters.CutShortRecord;
      report->ReaderNotes = counters.ReaderNotes;
    }
    const bool canceled = counters.Refused || counters.Cancelled;
    const std::int32_t imported = set ? set->Count() : 0;
    reporter.CloseProgress();
    reporter.Inform(ImportSummaryText(canceled, imported, counters.Errors), "Kelsor");
    WarnAboutNotes(counters.ReaderNotes, reporter);
  };
  try {
    if (extension == "LXF") ReadLexiformRecords(file, structures, counters, reporter);
    else ReadMolfileRecords(file, structures, counters, reporter);
    // Damaged compressed data ends the input early: a reader error, so that no run takes the
    // records before it for the whole file.
    if (compressed && !compressed->ReadError().empty()) throw CompressedDataError(importFileName, compressed->ReadError());
  } catch (const EStructureImportError&) {
    finish();
    // Garbage from a damaged compressed file makes a record look broken: name the real cause.
    if (compressed && !ReadToEnd(*compressed).empty()) throw CompressedDataError(importFileName, compressed->ReadError());
    throw;
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (counters.Refused && report) report->Failure = TImportFailure::RecordRefused;
  return !counters.Refused;
}

}  // namespace kelsor

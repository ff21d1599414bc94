/*
 * Turns the records of one structure file into entries ready to store. Next clears the results of
 * the previous record and takes one of two paths: Molfile records are collected as text by the
 * scanner and then parsed, Lexiform records are read straight from a line source over the same
 * input. Both paths end in the ring perception and a formula, and a record that fails is answered
 * as Skipped with a reason, so the caller can go on with the next one. After End, ReadError tells
 * a complete file from one that broke off.
 */
#include "dbtool/record_reader.h"

#include <cctype>

#include "app/file_names.h"
#include "app/import.h"
#include "chem/line_source.h"
#include "chem/scanning.h"
#include "formats/lexiform_reader.h"
#include "platform/message_pump.h"
#include "structure/structure_formula.h"

namespace kelsor {
namespace {

// A line shorter than the prefix compares unequal, since substr stops at the end of the line.
bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// "Water.LXF.GZ" is lowered, loses ".gz" and matches as "water.lxf". The strict size tests ask for
// at least one character before the extension, so a file named just ".lxf" is read as Molfile.
bool IsLexiformName(const std::string& fileName) {
  std::string lower = fileName;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() > 3 && lower.compare(lower.size() - 3, 3, ".gz") == 0) lower.resize(lower.size() - 3);
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".lxf") == 0;
}

/// Recodes the aromatic rings as the import does before it stores a record; the reason the
/// structure cannot be stored, or empty.
std::string PerceiveForStorage(TStructure& structure) {
  // The perception leaves an inconsistent table as it is and keeps a consistent one consistent
  // (it recodes a ring bond on both of its atoms): the table is checked once, before it.
  if (!structure.IsValid()) return "the connection table is not consistent";
  TQuietMessagePump pump;
  PerceiveAromaticityOfConsistentTable(structure, pump);
  return "";
}

}  // namespace

TMolfileRecordOutcome PrepareMolfileRecord(const TMolfileRecordText& record, const std::string& fileName,
                                           const std::string& idTag, TStructureSet& entry) {
  TMolfileRecordOutcome outcome = ParseMolfileRecord(record, fileName, idTag, entry);
  if (outcome.Status != TRecordStatus::Read) return outcome;
  if (std::string fault = PerceiveForStorage(entry.Structure); !fault.empty()) {
    outcome.Status = TRecordStatus::Skipped;
    outcome.Reason = std::move(fault);
    return outcome;
  }
  // Taken after the perception, from the structure in the form in which it will be stored.
  entry.Formula = StructureFormula(entry.Structure);
  return outcome;
}

TStructureRecordReader::TStructureRecordReader(const std::string& fileName, std::string idTag)
    : fileName_(fileName), idTag_(std::move(idTag)), lexiform_(IsLexiformName(fileName)), input_(fileName) {
  // The line source exists only for an open Lexiform file, and NextLexiform uses it unchecked, so
  // IsOpen has to hold before Next is called.
  if (lexiform_ && input_.IsOpen()) lexiformSource_ = std::make_unique<TLineSource>(input_.Stream(), fileName_);
}

std::string TStructureRecordReader::ReadError() const {
  if (!input_.ReadError().empty()) return input_.ReadError();
  if (lexiformSource_ && lexiformSource_->Failed()) return lexiformSource_->FailureText();
  return "";
}

TRecordStatus TStructureRecordReader::Next() {
  reason_.clear();
  notes_.clear();
  folded_ = false;
  hasTaggedIdent_ = false;
  taggedIdent_ = 0;
  return lexiform_ ? NextLexiform() : NextMolfile();
}

TRecordStatus TStructureRecordReader::Skip(const std::string& reason) {
  reason_ = reason;
  return TRecordStatus::Skipped;
}

bool TStructureRecordReader::CollectMolfile(TMolfileRecordText& record) {
  if (!scanner_.Collect(record)) return false;
  // The number comes from the scanner, so it stays right whether records are taken through Next or
  // by calling CollectMolfile directly.
  recordNumber_ = scanner_.RecordCount();
  return true;
}

TRecordStatus TStructureRecordReader::NextMolfile() {
  if (!CollectMolfile(record_)) return TRecordStatus::End;
  const TMolfileRecordOutcome outcome = PrepareMolfileRecord(record_, fileName_, idTag_, entry_);
  reason_ = outcome.Reason;
  notes_ = outcome.Notes;
  folded_ = outcome.Folded;
  hasTaggedIdent_ = outcome.HasTaggedIdent;
  taggedIdent_ = outcome.TaggedIdent;
  return outcome.Status;
}

TRecordStatus TStructureRecordReader::NextLexiform() {
  TLineSource& source = *lexiformSource_;
  try {
    if (source.AtEnd()) return TRecordStatus::End;
  } catch (const EStructureImportError&) {
    return TRecordStatus::End;  // ReadError() says why
  }
  // Counted before reading, so that notes and skipped records carry the right number; taken back
  // below when there turns out to be no record.
  ++recordNumber_;
  std::int32_t code = 0;
  TReaderNotes notes;
  try {
    code = ReadLexiformRecord(entry_, source, &notes);
    notes_ = RecordNoteLines(fileName_, recordNumber_, notes);
  } catch (const EStructureImportError& error) {
    // The notes gathered before the error are kept along with the reason for skipping.
    notes_ = RecordNoteLines(fileName_, recordNumber_, notes);
    const std::string where = " (line " + std::to_string(error.LineNumber) + ")";
    // The rest of the record is passed over up to its end line.
    while (!source.AtEnd()) {
      // Trimming and upper-casing let an indented "/eor" end the record too. The end line is
      // consumed, so the next call starts at the following record.
      const std::string keyword = UpperCase(TrimBlanks(source.ReadLine()));
      if (StartsWith(keyword, "/EOR") || StartsWith(keyword, "/ENDE")) break;
    }
    return Skip(error.what() + where);
  }
  // Compared as a whole value before the tests below read code as a set of flags.
  if (code == ResultRefused) return Skip("the record was refused");
  if (code & ResultNoRecord) {
    --recordNumber_;
    return TRecordStatus::End;
  }
  // Tested ahead of the parts read, so a record that breaks off is skipped even when some of its
  // parts arrived.
  if (code & LexiformCutShort)
    return Skip("the file ends inside the record (line " + std::to_string(source.LineNumber()) +
                "); a part of a record is not stored");
  if ((code & LexiformPartsRead) == 0) return Skip("the record holds no entry");
  if (const std::string fault = PerceiveForStorage(entry_.Structure); !fault.empty()) return Skip(fault);
  // A formula the record brought itself is kept; one is computed only when it has no entries.
  if (entry_.Formula.EntryCount == 0) entry_.Formula = StructureFormula(entry_.Structure);
  return TRecordStatus::Read;
}

}  // namespace kelsor

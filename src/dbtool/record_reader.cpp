#include "dbtool/record_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "app/file_names.h"
#include "app/import.h"
#include "chem/element_table.h"
#include "chem/line_source.h"
#include "chem/scanning.h"
#include "formats/lexiform_reader.h"
#include "formats/molfile_reader.h"
#include "platform/message_pump.h"

namespace kelsor {
namespace {

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

int IntColumns(const std::string& line, std::size_t first, std::size_t last) {
  return ScanIntInColumns(line, first, last);
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsLexiformName(const std::string& fileName) {
  std::string lower = LowerCase(fileName);
  if (lower.size() > 3 && lower.compare(lower.size() - 3, 3, ".gz") == 0) lower.resize(lower.size() - 3);
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".lxf") == 0;
}

/// The tag of an SD data header line ("> <NAME>" or ">  (12) <NAME>"); empty when it names none.
std::string DataItemTag(const std::string& line) {
  const auto open = line.find('<');
  if (open == std::string::npos) return "";
  const auto close = line.find('>', open + 1);
  if (close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

/// A whole number of int32 range with nothing but blanks around it.
bool ParseIdent(const std::string& text, std::int32_t& value) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  std::size_t pos = 0;
  if (t[0] == '+' || t[0] == '-') pos = 1;
  if (pos == t.size()) return false;
  long long v = 0;
  for (; pos < t.size(); ++pos) {
    if (!std::isdigit(static_cast<unsigned char>(t[pos]))) return false;
    v = v * 10 + (t[pos] - '0');
    if (v > 2147483648LL) return false;
  }
  if (t[0] == '-') v = -v;
  if (v < -2147483648LL || v > 2147483647LL) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

namespace {

/// An "M  CHG", "M  RAD" or "M  ISO" line: its entries of atom and value, in the columns the
/// Molfile reader reads them from. False for any other line.
bool PropertyEntries(const std::string& line, std::vector<std::pair<int, int>>& entries) {
  entries.clear();
  if (!StartsWith(line, "M  CHG") && !StartsWith(line, "M  RAD") && !StartsWith(line, "M  ISO")) return false;
  const int count = IntColumns(line, 7, 9);
  for (int k = 0; k >= 0 && k < count && k < 8; ++k) {
    const std::size_t first = 10 + 8 * static_cast<std::size_t>(k);
    entries.emplace_back(IntColumns(line, first, first + 3), IntColumns(line, first + 4, first + 7));
  }
  return true;
}

bool IsZeroOrBlank(const std::string& field) {
  const std::string t = TrimBlanks(field);
  return t.empty() || t.find_first_not_of("+-0") == std::string::npos;
}

}  // namespace

bool FoldTerminalHydrogenLines(std::vector<std::string>& lines, std::vector<std::size_t>* originalLines) {
  if (lines.size() < 4) return false;
  const int atoms = IntColumns(lines[3], 1, 3);
  const int bonds = IntColumns(lines[3], 4, 6);
  if (atoms < 1 || atoms > 999 || bonds < 0 || bonds > 999) return false;
  if (lines.size() < static_cast<std::size_t>(4 + atoms + bonds)) return false;
  const std::size_t firstBond = 4 + static_cast<std::size_t>(atoms);
  const std::size_t firstProperty = firstBond + static_cast<std::size_t>(bonds);
  // A hydrogen with a charge or an isotope (in its atom line or the properties block) is kept.
  std::vector<bool> hydrogen(static_cast<std::size_t>(atoms) + 1, false);
  for (int i = 1; i <= atoms; ++i) {
    const std::string& line = lines[3 + i];
    hydrogen[i] = TrimBlanks(Columns(line, 32, 34)) == "H" && IsZeroOrBlank(Columns(line, 35, 36)) &&
                  IsZeroOrBlank(Columns(line, 37, 39));
  }
  std::vector<std::pair<int, int>> entries;
  for (std::size_t l = firstProperty; l < lines.size() && !StartsWith(lines[l], "M  END"); ++l) {
    if (!PropertyEntries(lines[l], entries)) continue;
    for (const auto& [atom, value] : entries)
      if (atom >= 1 && atom <= atoms && value != 0) hydrogen[atom] = false;
  }
  std::vector<int> degree(static_cast<std::size_t>(atoms) + 1, 0);
  std::vector<int> partner(static_cast<std::size_t>(atoms) + 1, 0);
  auto inRange = [&](int a) { return a >= 1 && a <= atoms; };
  for (int b = 0; b < bonds; ++b) {
    const std::string& line = lines[firstBond + b];
    const int x = IntColumns(line, 1, 3);
    const int y = IntColumns(line, 4, 6);
    if (!inRange(x) || !inRange(y)) continue;
    ++degree[x];
    ++degree[y];
    partner[x] = y;
    partner[y] = x;
  }
  std::vector<int> newNumber(static_cast<std::size_t>(atoms) + 1, 0);
  int kept = 0;
  for (int i = 1; i <= atoms; ++i) {
    const bool terminal = hydrogen[i] && degree[i] == 1 && partner[i] != i &&
                          TrimBlanks(Columns(lines[3 + partner[i]], 32, 34)) != "H";
    newNumber[i] = terminal ? 0 : ++kept;
  }
  if (kept == atoms) return false;

  std::vector<std::string> out(lines.begin(), lines.begin() + 3);
  std::vector<std::size_t> origin = {0, 1, 2, 3};
  int keptBonds = 0;
  std::vector<std::string> bondLines;
  std::vector<std::size_t> bondOrigin;
  for (int b = 0; b < bonds; ++b) {
    const std::string& line = lines[firstBond + b];
    const int x = IntColumns(line, 1, 3);
    const int y = IntColumns(line, 4, 6);
    if ((inRange(x) && newNumber[x] == 0) || (inRange(y) && newNumber[y] == 0)) continue;
    char ends[32];
    std::snprintf(ends, sizeof ends, "%3d%3d", inRange(x) ? newNumber[x] : x, inRange(y) ? newNumber[y] : y);
    bondLines.push_back(ends + (line.size() > 6 ? line.substr(6) : std::string()));
    bondOrigin.push_back(firstBond + b);
    ++keptBonds;
  }
  char counts[32];
  std::snprintf(counts, sizeof counts, "%3d%3d", kept, keptBonds);
  out.push_back(counts + (lines[3].size() > 6 ? lines[3].substr(6) : std::string()));
  for (int i = 1; i <= atoms; ++i) {
    if (newNumber[i] == 0) continue;
    out.push_back(lines[3 + i]);
    origin.push_back(3 + static_cast<std::size_t>(i));
  }
  out.insert(out.end(), bondLines.begin(), bondLines.end());
  origin.insert(origin.end(), bondOrigin.begin(), bondOrigin.end());
  // The properties block names atoms by number: its entries follow the atoms' new numbers.
  bool propertiesBlock = true;
  for (std::size_t l = firstProperty; l < lines.size(); ++l) {
    if (StartsWith(lines[l], "M  END")) propertiesBlock = false;
    if (!propertiesBlock || !PropertyEntries(lines[l], entries)) {
      out.push_back(lines[l]);
      origin.push_back(l);
      continue;
    }
    std::string rest;
    int count = 0;
    for (const auto& [atom, value] : entries) {
      if (inRange(atom) && newNumber[atom] == 0) continue;
      char entry[32];
      std::snprintf(entry, sizeof entry, " %3d %3d", inRange(atom) ? newNumber[atom] : atom, value);
      rest += entry;
      ++count;
    }
    if (count == 0) continue;
    char head[16];
    std::snprintf(head, sizeof head, "%3d", count);
    out.push_back(lines[l].substr(0, 6) + head + rest);
    origin.push_back(l);
  }
  lines.swap(out);
  if (originalLines) originalLines->swap(origin);
  return true;
}

TFormula StructureFormula(const TStructure& structure) {
  TStructure work;
  work.Assign(structure);
  work.ComputeHydrogens(255);
  int amount[128] = {};
  for (int i = 1; i <= work.AtomCount; ++i) {
    const TAtom& a = work.Atom(i);
    if (a.Element == 0 || a.Element >= 120) continue;
    if (a.Element < 128) ++amount[a.Element];
    amount[1] += a.HCount();
  }
  TFormula formula;
  auto add = [&](int element) {
    if (amount[element] == 0 || formula.EntryCount >= MaxFormulaEntries) return;
    formula.Elements[formula.EntryCount] = static_cast<std::uint8_t>(element);
    formula.Amounts[formula.EntryCount] = static_cast<std::uint8_t>(std::min(amount[element], 255));
    formula.Isotopes[formula.EntryCount] = 0;
    ++formula.EntryCount;
  };
  add(6);
  add(1);
  for (int e = 2; e < 128; ++e)
    if (e != 6) add(e);
  return formula;
}

std::string CompactFormulaText(const TFormula& formula) {
  std::string text;
  for (int i = 0; i < formula.EntryCount; ++i) {
    text += ElementToSymbol(formula.Elements[i] & 0x7F);
    if (formula.Amounts[i] != 1) text += std::to_string(formula.Amounts[i]);
  }
  return text;
}

TStructureRecordReader::TStructureRecordReader(const std::string& fileName, std::string idTag)
    : fileName_(fileName), idTag_(std::move(idTag)), lexiform_(IsLexiformName(fileName)), input_(fileName) {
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

bool TStructureRecordReader::NextLine(std::string& line) {
  if (!pending_.empty()) {
    line = std::move(pending_.back());
    pending_.pop_back();
  } else {
    if (!input_.ReadLine(line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  ++lineNumber_;
  return true;
}

bool TStructureRecordReader::CollectMolfileLines(TRecordLines& lines, bool& tooLarge) {
  lines.clear();
  tooLarge = false;
  std::string line;
  std::int64_t count = 0;
  // Lines beyond MaxRecordBytes are counted, not kept: the record is then refused unread.
  auto keep = [&](const std::string& text) {
    ++count;
    if (tooLarge || lines.size() >= MaxRecordLines ||
        lines.Bytes() + lines.size() + text.size() + 1 > MaxRecordBytes) {
      tooLarge = true;
      return;
    }
    lines.push_back(text);
  };
  // Blank lines before the end of the file belong to the record (a header line may be empty).
  bool blank = true;
  while (blank && NextLine(line)) {
    keep(line);
    blank = IsBlank(line);
  }
  if (blank) return false;
  recordFirstLine_ = lineNumber_ - count + 1;
  if (StartsWith(line, "$$$$")) return true;
  while (NextLine(line)) {
    keep(line);
    if (StartsWith(line, "$$$$")) return true;
    if (!StartsWith(line, "M  END")) continue;
    // Data items and "$$$$" may follow; otherwise the next Molfile's header does.
    // A long run of blank lines is not looked through: the next record takes them.
    std::vector<std::string> ahead;
    std::string next;
    std::size_t aheadBytes = 0;
    while (aheadBytes <= MaxRecordBytes && ahead.size() < MaxRecordLines && NextLine(next)) {
      aheadBytes += next.size() + 1;
      ahead.push_back(next);
      if (!IsBlankLine(next)) break;
    }
    const bool trailer = !ahead.empty() && (StartsWith(ahead.back(), "$$$$") || StartsWith(ahead.back(), "> ") ||
                                            ahead.back() == ">");
    lineNumber_ -= static_cast<std::int64_t>(ahead.size());
    for (auto it = ahead.rbegin(); it != ahead.rend(); ++it) pending_.push_back(std::move(*it));
    if (!trailer) return true;
  }
  return true;
}

bool TStructureRecordReader::CollectMolfile(TMolfileRecordText& record) {
  if (!CollectMolfileLines(record.Lines, record.TooLarge)) return false;
  record.RecordNumber = ++recordNumber_;
  record.FirstLine = recordFirstLine_;
  record.ReadFailed = !input_.ReadError().empty();
  return true;
}

namespace {

/// Recodes the aromatic rings as the import does before it stores a record; the reason the
/// structure cannot be stored, or empty.
std::string PerceiveForStorage(TStructure& structure) {
  TQuietMessagePump pump;
  PerceiveAromaticity(structure, pump);
  return structure.IsValid() ? "" : "the connection table is not consistent";
}

}  // namespace

TMolfileRecordOutcome ParseMolfileRecord(const TMolfileRecordText& record, const std::string& fileName,
                                         const std::string& idTag, TStructureSet& entry) {
  TMolfileRecordOutcome outcome;
  auto skip = [&outcome](std::string reason) {
    outcome.Status = TRecordStatus::Skipped;
    outcome.Reason = std::move(reason);
    return outcome;
  };
  std::vector<std::string> lines;
  lines.reserve(record.Lines.size());
  for (std::size_t i = 0; i < record.Lines.size(); ++i) lines.emplace_back(record.Lines[i]);
  entry.ClearEntry();
  entry.Name = lines.empty() ? std::string() : lines[0];
  if (record.TooLarge) return skip(RecordTooLargeText());
  if (record.ReadFailed) return skip("the file cannot be read beyond this record");

  if (!idTag.empty()) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].empty() || lines[i][0] != '>' || DataItemTag(lines[i]) != idTag) continue;
      if (!ParseIdent(lines[i + 1], outcome.TaggedIdent))
        return skip("the data item <" + idTag + "> holds \"" + lines[i + 1] + "\", not a whole number");
      outcome.HasTaggedIdent = true;
      break;
    }
    if (!outcome.HasTaggedIdent) return skip("the record has no data item <" + idTag + ">");
  }

  std::vector<std::size_t> originalLines;
  if (lines.size() >= 4) {
    const int atoms = IntColumns(lines[3], 1, 3);
    if (atoms > MaxAtoms && atoms != NoIntValue) {
      outcome.Folded = FoldTerminalHydrogenLines(lines, &originalLines);
      const int left = IntColumns(lines[3], 1, 3);
      if (left > MaxAtoms)
        return skip("the record has " + std::to_string(atoms) + " atoms, " + std::to_string(left) +
                    " of them not terminal hydrogens; a structure holds at most " + std::to_string(MaxAtoms));
    }
  }

  TLineSource source(std::move(lines), fileName);
  std::int32_t ident = 0;
  std::int32_t code = 0;
  TReaderNotes notes;
  // The line of the file a line of the record's source stands for (1-based both).
  auto fileLine = [&](std::int32_t line) -> std::int64_t {
    if (line <= 0) return 0;
    const std::size_t index = static_cast<std::size_t>(line - 1);
    const std::size_t original = outcome.Folded && index < originalLines.size() ? originalLines[index] : index;
    return record.FirstLine + static_cast<std::int64_t>(original);
  };
  auto keepNotes = [&] {
    TReaderNotes inFile;
    for (const TReaderNote& note : notes.Notes())
      inFile.Add(static_cast<std::int32_t>(fileLine(note.Line)), note.Text);
    outcome.Notes = RecordNoteLines(fileName, record.RecordNumber, inFile);
    if (notes.Dropped() > 0)
      outcome.Notes.push_back(fileName + ", record " + std::to_string(record.RecordNumber) + ": " +
                              std::to_string(notes.Dropped()) + " more notes about this record are not listed.");
  };
  try {
    code = ReadMolfileRecord(entry.Structure, source, ident, nullptr, &notes);
  } catch (const EStructureImportError& error) {
    keepNotes();
    std::string where;
    if (error.LineNumber > 0) where = " (line " + std::to_string(fileLine(error.LineNumber)) + ")";
    return skip(error.what() + where);
  }
  keepNotes();
  if (code == ResultRefused)
    return skip("the record was refused: more than 30 atom lists, or an atom with more than " +
                std::to_string(MaxNeighbours) + " neighbours");
  if (code & ResultNoRecord) return skip("the record holds no connection table");
  // The end of the file cut the connection table: a part of a structure is not stored.
  if (code & MolfileCutShort)
    return skip("the file ends inside the record's connection table (line " +
                std::to_string(record.FirstLine + static_cast<std::int64_t>(record.Lines.size()) - 1) +
                "); a part of a record is not stored");
  if (const std::string fault = PerceiveForStorage(entry.Structure); !fault.empty()) return skip(fault);
  entry.Formula = StructureFormula(entry.Structure);
  return outcome;
}

TRecordStatus TStructureRecordReader::NextMolfile() {
  if (!CollectMolfile(record_)) return TRecordStatus::End;
  const TMolfileRecordOutcome outcome = ParseMolfileRecord(record_, fileName_, idTag_, entry_);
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
  ++recordNumber_;
  std::int32_t code = 0;
  TReaderNotes notes;
  try {
    code = ReadLexiformRecord(entry_, source, &notes);
    notes_ = RecordNoteLines(fileName_, recordNumber_, notes);
  } catch (const EStructureImportError& error) {
    notes_ = RecordNoteLines(fileName_, recordNumber_, notes);
    const std::string where = " (line " + std::to_string(error.LineNumber) + ")";
    // The rest of the record is passed over up to its end line.
    while (!source.AtEnd()) {
      const std::string keyword = UpperCase(TrimBlanks(source.ReadLine()));
      if (StartsWith(keyword, "/EOR") || StartsWith(keyword, "/ENDE")) break;
    }
    return Skip(error.what() + where);
  }
  if (code == ResultRefused) return Skip("the record was refused");
  if (code & ResultNoRecord) {
    --recordNumber_;
    return TRecordStatus::End;
  }
  if (code & LexiformCutShort)
    return Skip("the file ends inside the record (line " + std::to_string(source.LineNumber()) +
                "); a part of a record is not stored");
  if ((code & LexiformPartsRead) == 0) return Skip("the record holds no entry");
  if (const std::string fault = PerceiveForStorage(entry_.Structure); !fault.empty()) return Skip(fault);
  if (entry_.Formula.EntryCount == 0) entry_.Formula = StructureFormula(entry_.Structure);
  return TRecordStatus::Read;
}

}  // namespace kelsor

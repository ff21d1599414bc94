#include "formats/sd_records.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "chem/kelsor_exception.h"
#include "chem/scanning.h"
#include "formats/line_text.h"

namespace kelsor {
namespace {

int IntColumns(std::string_view line, std::size_t first, std::size_t last) {
  return ScanIntInColumns(line, first, last);
}

/// The tag of an SD data header line ("> <NAME>" or ">  (12) <NAME>"); empty when it names none.
std::string_view DataItemTag(std::string_view line) {
  const auto open = line.find('<');
  if (open == std::string_view::npos) return {};
  const auto close = line.find('>', open + 1);
  if (close == std::string_view::npos) return {};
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

/// An "M  CHG", "M  RAD" or "M  ISO" line: its entries of atom and value, in the columns the
/// Molfile reader reads them from. False for any other line.
bool PropertyEntries(const std::string& line, std::vector<std::pair<int, int>>& entries) {
  entries.clear();
  if (!LineStartsWith(line, "M  CHG") && !LineStartsWith(line, "M  RAD") && !LineStartsWith(line, "M  ISO")) return false;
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

/// Reads Lines (the lines of a record, or a changed copy of them) with the Molfile reader;
/// FileLine maps a line of them (1-based) to the line of the file. Notes and errors come out with
/// lines of the file. A line read from a file keeps no CR at its end: a line that has one loses it
/// here, as a line source reading these lines would take it off.
template <class TFileLine>
std::int32_t ReadRecordLines(std::vector<std::string_view>& lines, const std::string& fileName, TStructure& structure,
                             std::int32_t& ident, TMolfileRecordHeader* header, TReaderNotes* notes,
                             const TFileLine& fileLine) {
  for (std::string_view& line : lines)
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  TRecordLineCursor source(lines.data(), lines.size(), fileName);
  TReaderNotes recordNotes;
  auto keepNotes = [&] {
    if (!notes) return;
    for (const TReaderNote& note : recordNotes.Notes()) notes->Add(fileLine(note.Line), note.Text);
    notes->CountDropped(recordNotes.Dropped());
  };
  try {
    const std::int32_t code = ReadMolfileRecord(structure, source, ident, header, notes ? &recordNotes : nullptr);
    keepNotes();
    return code;
  } catch (EStructureImportError& error) {
    keepNotes();
    error.LineNumber = fileLine(error.LineNumber);
    throw;
  }
}

/// The record's lines as views, in a vector each thread keeps from record to record (a record is
/// read by one thread, and only one at a time).
std::vector<std::string_view>& LineViews(const TRecordLines& lines) {
  thread_local std::vector<std::string_view> views;
  views.resize(lines.size());
  for (std::size_t i = 0; i < views.size(); ++i) views[i] = lines[i];
  return views;
}

/// The line of the file that holds the record's last line.
std::int64_t LastLine(const TMolfileRecordText& record) {
  return record.FirstLine + static_cast<std::int64_t>(record.Lines.size()) - 1;
}

}  // namespace

bool IsSdRecordEndLine(std::string_view line) { return LineStartsWith(line, "$$$$"); }

bool IsMolfileEndLine(std::string_view line) { return LineStartsWith(line, "M  END"); }

bool BeginsSdTrailer(std::string_view line) { return LineStartsWith(line, "$$$$") || LineStartsWith(line, "> ") || line == ">"; }

bool TLineSourceInput::ReadLine(std::string& line) {
  if (source_.AtEnd()) return false;
  line = source_.ReadLine();
  return true;
}

bool TStructureFileLines::ReadLine(std::string& line) { return input_.ReadLine(line); }

bool TSdRecordCollector::NextLine(std::string& line) {
  if (!pending_.empty()) {
    // Copied rather than moved: Line keeps its buffer for the next record.
    line.assign(pending_.back());
    pending_.pop_back();
  } else {
    if (!input_.ReadLine(line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  ++lineNumber_;
  return true;
}

bool TSdRecordCollector::CollectLines(TRecordLines& lines, bool& tooLarge) {
  lines.clear();
  tooLarge = false;
  std::int64_t count = 0;
  // The next line, read straight into the record's next line. Lines beyond MaxRecordBytes are
  // counted, not kept: the record is then refused unread.
  auto next = [&]() -> const std::string* {
    if (!NextLine(line_)) return nullptr;
    ++count;
    if (!tooLarge && (lines.size() >= MaxRecordLines ||
                      lines.Bytes() + lines.size() + line_.size() + 1 > MaxRecordBytes))
      tooLarge = true;
    else if (!tooLarge)
      lines.push_back(line_);
    return &line_;
  };
  const std::string* line = nullptr;
  // Blank lines before the end of the file belong to the record (a header line may be empty).
  bool blank = true;
  while (blank && (line = next()) != nullptr) blank = IsBlankText(*line);
  if (blank) return false;
  recordFirstLine_ = lineNumber_ - count + 1;
  if (IsSdRecordEndLine(*line)) return true;
  while ((line = next()) != nullptr) {
    if (IsSdRecordEndLine(*line)) return true;
    if (!IsMolfileEndLine(*line)) continue;
    // Data items and "$$$$" may follow; otherwise the next Molfile's header does.
    // A long run of blank lines is not looked through: the next record takes them.
    std::vector<std::string>& ahead = ahead_;
    ahead.clear();
    std::size_t aheadBytes = 0;
    while (aheadBytes <= MaxRecordBytes && ahead.size() < MaxRecordLines) {
      std::string following;
      if (!NextLine(following)) break;
      aheadBytes += following.size() + 1;
      ahead.push_back(std::move(following));
      if (!IsBlankText(ahead.back())) break;
    }
    const bool trailer = !ahead.empty() && BeginsSdTrailer(ahead.back());
    lineNumber_ -= static_cast<std::int64_t>(ahead.size());
    for (auto it = ahead.rbegin(); it != ahead.rend(); ++it) pending_.push_back(std::move(*it));
    // A long run of blank lines looked through leaves no lasting cost behind.
    if (ahead.capacity() > 64) std::vector<std::string>().swap(ahead);
    if (!trailer) return true;
  }
  return true;
}

bool TSdRecordCollector::Collect(TMolfileRecordText& record) {
  if (!CollectLines(record.Lines, record.TooLarge)) return false;
  record.RecordNumber = ++recordNumber_;
  record.FirstLine = recordFirstLine_;
  record.ReadFailed = input_.Failed();
  return true;
}

std::int32_t ReadMolfileRecordText(const TMolfileRecordText& record, const std::string& fileName, TStructure& structure,
                                   std::int32_t& ident, TMolfileRecordHeader* header, TReaderNotes* notes) {
  if (record.TooLarge) {
    ident = 0;
    structure.AtomCount = 0;
    if (header) {
      *header = TMolfileRecordHeader();
      if (!record.Lines.empty()) header->Name = std::string(record.Lines[0]);
    }
    if (notes) notes->Add(0, MolfileRecordTooLargeText());
    return ResultRefused;
  }
  std::vector<std::string_view>& lines = LineViews(record.Lines);
  const std::int64_t lastLine = LastLine(record);
  // A record ended early (in its header) is read as if blank lines followed: their faults are
  // named at its last line.
  auto fileLine = [&](std::int32_t line) -> std::int32_t {
    if (line <= 0) return 0;
    return static_cast<std::int32_t>(std::min(record.FirstLine + line - 1, lastLine));
  };
  std::int32_t code = ReadRecordLines(lines, fileName, structure, ident, header, notes, fileLine);
  // The record's own lines always end with it: the end of the file is met only when it cut the
  // record short.
  if ((code & MolfileCutShort) == 0 && code != ResultRefused) code &= ~ResultEndOfFile;
  return code;
}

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
  for (std::size_t l = firstProperty; l < lines.size() && !IsMolfileEndLine(lines[l]); ++l) {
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
    if (IsMolfileEndLine(lines[l])) propertiesBlock = false;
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


TMolfileRecordOutcome ParseMolfileRecord(const TMolfileRecordText& record, const std::string& fileName,
                                         const std::string& idTag, TStructureSet& entry) {
  TMolfileRecordOutcome outcome;
  auto skip = [&outcome](std::string reason) {
    outcome.Status = TRecordStatus::Skipped;
    outcome.Reason = std::move(reason);
    return outcome;
  };
  entry.ClearEntry();
  entry.Name = record.Lines.empty() ? std::string() : std::string(record.Lines[0]);
  if (record.TooLarge) return skip(MolfileRecordTooLargeText());
  if (record.ReadFailed) return skip("the file cannot be read beyond this record");

  if (!idTag.empty()) {
    for (std::size_t i = 0; i + 1 < record.Lines.size(); ++i) {
      const std::string_view line = record.Lines[i];
      if (line.empty() || line[0] != '>' || DataItemTag(line) != idTag) continue;
      const std::string value(record.Lines[i + 1]);
      if (!ParseIdent(value, outcome.TaggedIdent))
        return skip("the data item <" + idTag + "> holds \"" + value + "\", not a whole number");
      outcome.HasTaggedIdent = true;
      break;
    }
    if (!outcome.HasTaggedIdent) return skip("the record has no data item <" + idTag + ">");
  }

  // The record's lines are read where they stand, unless its hydrogens are folded into a copy.
  std::vector<std::string_view>& lines = LineViews(record.Lines);
  std::vector<std::string> folded;
  std::vector<std::size_t> originalLines;
  if (lines.size() >= 4) {
    const int atoms = IntColumns(lines[3], 1, 3);
    if (atoms > MaxAtoms && atoms != NoIntValue) {
      folded.assign(lines.begin(), lines.end());
      outcome.Folded = FoldTerminalHydrogenLines(folded, &originalLines);
      lines.assign(folded.begin(), folded.end());
      const int left = IntColumns(lines[3], 1, 3);
      if (left > MaxAtoms)
        return skip("the record has " + std::to_string(atoms) + " atoms, " + std::to_string(left) +
                    " of them not terminal hydrogens; a structure holds at most " + std::to_string(MaxAtoms));
    }
  }

  // The line of the file a line of the record's source stands for (1-based both).
  auto fileLine = [&](std::int32_t line) -> std::int32_t {
    if (line <= 0) return 0;
    const std::size_t index = static_cast<std::size_t>(line - 1);
    const std::size_t original = outcome.Folded && index < originalLines.size() ? originalLines[index] : index;
    return static_cast<std::int32_t>(std::min(record.FirstLine + static_cast<std::int64_t>(original), LastLine(record)));
  };
  std::int32_t ident = 0;
  std::int32_t code = 0;
  TReaderNotes notes;
  auto keepNotes = [&] {
    outcome.Notes = RecordNoteLines(fileName, record.RecordNumber, notes);
  };
  try {
    code = ReadRecordLines(lines, fileName, entry.Structure, ident, nullptr, &notes, fileLine);
  } catch (const EStructureImportError& error) {
    keepNotes();
    std::string where;
    if (error.LineNumber > 0) where = " (line " + std::to_string(error.LineNumber) + ")";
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
                std::to_string(LastLine(record)) +
                "); a part of a record is not stored");
  return outcome;
}

}  // namespace kelsor

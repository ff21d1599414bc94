/*
 * Turns the text of a command file into one settings record. Each line is matched by its beginning
 * against a table of keys; CommandValue cuts out what follows the first "=", and the kind of the
 * key decides whether that is kept as a file name, scanned as the option word or scanned as a
 * thread count. A doubtful value does not end the parse: it is noted in the same record with its
 * line number, and reading goes on.
 */
#include "app/batch_settings.h"

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "app/file_names.h"
#include "chem/line_source.h"
#include "chem/quoted_text.h"
#include "chem/scanning.h"

namespace kelsor {

std::string CommandValue(const std::string& line) {
  const auto equals = line.find('=');
  if (equals == std::string::npos) return "";
  // Only spaces are skipped, so a tab after "=" stays in the value. When "=" ends the line the
  // search finds nothing and the value is empty.
  const auto start = line.find_first_not_of(' ', equals + 1);
  return start == std::string::npos ? std::string() : line.substr(start);
}

std::string FileNameValue(const std::string& value) {
  const auto last = value.find_last_not_of(" \t");
  std::string name = last == std::string::npos ? std::string() : value.substr(0, last + 1);
  // The blanks were cut first, so the closing quote is the last character even when spaces
  // followed it; blanks inside the quotes stay. The size test keeps a lone quote from counting as
  // both ends.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

namespace {

/// Nothing but digits, and a number of 1..32767.
bool IsPlainThreadCount(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto first = text.find_first_not_of('0');
  // Leading zeros are not counted: "00032767" leaves five digits and passes, "32768" fails, and
  // "000" fails because no other digit is found. The length is tested before std::stol, which
  // would throw on a number too long for it.
  return first != std::string::npos && text.size() - first <= 5 && std::stol(text.substr(first)) <= 32767;
}

/// Nothing but digits, and a number of 0..32767.
bool IsPlainOptionWord(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto first = text.find_first_not_of('0');
  // All zeros is the number 0, which an option word may be and a thread count may not.
  if (first == std::string::npos) return true;
  return text.size() - first <= 5 && std::stol(text.substr(first)) <= 32767;
}

}  // namespace

bool IsNameGiven(const std::string& path) { return !path.empty(); }

std::string ThreadsVariableWarning(const char* value) {
  if (value == nullptr || *value == '\0') return "";
  int threads = 0;
  const char* end = value + std::strlen(value);
  const auto [stop, error] = std::from_chars(value, end, threads);
  // from_chars skips no blanks and takes no plus sign, and stop must reach the end, so " 8", "+8"
  // and "8x" all bring the warning.
  if (error == std::errc() && stop == end && threads > 0) return "";
  return "the environment variable KELSOR_THREADS holds " + QuotedForMessage(value) +
         ", not a whole number above 0; it is passed over.";
}

TBatchSettings ParseCommandFile(const std::string& path) {
  TBatchSettings settings;
  TLineSource in(path);
  if (!in.IsOpen()) return settings;

  // Tested in this order; the first key that matches decides.
  enum class TValueKind { FileName, OptionWord, Threads };
  struct TKey {
    const char* Upper;
    const char* Name;  // as the documentation writes it
    TValueKind Kind;
    std::string TBatchSettings::*Setting;  // the file name setting; null for the other kinds
  };
  // Only the beginning of a line is compared, so "Threads used = 4" sets Threads as well. A new
  // key that begins with another key must stand before it.
  static const TKey keys[] = {
      {"SUBSTR FILE", "Substr File", TValueKind::FileName, &TBatchSettings::SubstrFileName},
      {"STRUCTURE FILE", "Structure File", TValueKind::FileName, &TBatchSettings::StructureFileName},
      {"RESULT FILE", "Result File", TValueKind::FileName, &TBatchSettings::ResultFileName},
      {"S-MATRIX PARAM", "S-Matrix Param", TValueKind::OptionWord, nullptr},
      {"PROGRESS FILE", "Progress File", TValueKind::FileName, &TBatchSettings::ProgressFileName},
      {"STOP FILE", "Stop File", TValueKind::FileName, &TBatchSettings::StopFileName},
      {"SEM END FILE", "Sem End File", TValueKind::FileName, &TBatchSettings::SemEndFileName},
      {"ELEMENTTABLE", "Elementtable", TValueKind::FileName, &TBatchSettings::ElementFileName},
      {"THREADS", "Threads", TValueKind::Threads, nullptr},
  };

  // Blank lines at the end are left unread: they hold no key.
  while (!in.AtEnd()) {
    std::string line = in.ReadLine();
    // Editors on other systems begin a UTF-8 file with a byte-order mark.
    if (in.LineNumber() == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // The upper-case copy serves the matching alone; values are cut from the line as written,
    // since file names keep their case.
    const std::string upper = UpperCase(line);
    bool recognised = false;
    for (const TKey& key : keys) {
      if (upper.compare(0, std::char_traits<char>::length(key.Upper), key.Upper) != 0) continue;
      recognised = true;
      const std::string value = CommandValue(line);
      // Without "=" the key still takes the line's (empty) value, as a key with nothing after
      // its "=" does; the line is named, since it was most likely meant to say more.
      if (line.find('=') == std::string::npos) {
        settings.ValueWarnings.push_back({in.LineNumber(), QuotedForMessage(line) + " holds no \"=\", so " +
                                                               key.Name + " is set to no value."});
      }
      if (key.Kind == TValueKind::FileName) {
        settings.*key.Setting = FileNameValue(value);
        if (key.Setting == &TBatchSettings::StructureFileName) settings.StructureFileLine = in.LineNumber();
      } else if (key.Kind == TValueKind::Threads) {
        int position = 0;
        const int threads = ScanInt(value, position);
        // NoIntValue is ruled out by name so that it cannot be stored as a count; it becomes 0
        // just as zero and negative numbers do.
        settings.Threads = threads > 0 && threads != NoIntValue ? threads : 0;
        const std::string written = FileNameValue(value);
        // A line without "=" has already been given its warning above, so it gets no second one
        // here.
        if (!IsPlainThreadCount(written) && line.find('=') != std::string::npos) {
          const std::string used = settings.Threads > 0 ? "at most " + std::to_string(settings.Threads) + " threads"
                                                        : "the threads KELSOR_THREADS names, else every hardware thread";
          settings.ValueWarnings.push_back({in.LineNumber(), "Threads " + QuotedForMessage(written) +
                                                                 " is not a whole number above 0; the run uses " +
                                                                 used + "."});
        }
      } else {
        int position = 0;
        settings.SMatrixParam = ScanInt(value, position);
        // The option word, its text, its line and its flag are set together, so a later line
        // replaces all four and a readable value clears the flag an earlier one left.
        settings.SMatrixParamText = FileNameValue(value);
        settings.SMatrixParamLine = in.LineNumber();
        settings.SMatrixParamUnreadable = !IsPlainOptionWord(settings.SMatrixParamText);
      }
      break;
    }
    if (!recognised && !IsBlankLine(line)) settings.UnknownLines.push_back({in.LineNumber(), line});
  }
  return settings;
}

}  // namespace kelsor

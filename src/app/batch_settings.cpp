#include "app/batch_settings.h"

#include "app/file_names.h"
#include "chem/scanning.h"
#include "chem/line_source.h"

namespace kelsor {

std::string CommandValue(const std::string& line) {
  const auto equals = line.find('=');
  if (equals == std::string::npos) return "";
  const auto start = line.find_first_not_of(' ', equals + 1);
  return start == std::string::npos ? std::string() : line.substr(start);
}

bool IsNameGiven(const std::string& path) { return !path.empty(); }

TBatchSettings ParseCommandFile(const std::string& path) {
  TBatchSettings settings;
  TLineSource in(path);
  if (!in.IsOpen()) return settings;

  // Tested in this order; the first key that matches decides.
  struct TKey {
    const char* Upper;
    std::string TBatchSettings::*Setting;  // null for the option word and the thread cap
  };
  static const TKey keys[] = {
      {"SUBSTR FILE", &TBatchSettings::SubstrFileName},
      {"STRUCTURE FILE", &TBatchSettings::StructureFileName},
      {"RESULT FILE", &TBatchSettings::ResultFileName},
      {"S-MATRIX PARAM", nullptr},
      {"PROGRESS FILE", &TBatchSettings::ProgressFileName},
      {"STOP FILE", &TBatchSettings::StopFileName},
      {"SEM END FILE", &TBatchSettings::SemEndFileName},
      {"ELEMENTTABLE", &TBatchSettings::ElementFileName},
      {"THREADS", nullptr},
  };

  // Blank lines at the end are left unread: they hold no key.
  while (!in.AtEnd()) {
    const std::string line = in.ReadLine();
    const std::string upper = UpperCase(line);
    for (const TKey& key : keys) {
      if (upper.compare(0, std::char_traits<char>::length(key.Upper), key.Upper) != 0) continue;
      const std::string value = CommandValue(line);
      if (key.Setting) {
        settings.*key.Setting = value;
      } else if (key.Upper[0] == 'T') {
        int position = 0;
        const int threads = ScanInt(value, position);
        settings.Threads = threads > 0 && threads != NoIntValue ? threads : 0;
      } else {
        int position = 0;
        std::uint8_t kind = 0;
        settings.SMatrixParam = ScanInt(value, position);
        position = 0;
        ScanNumber(value, kind, position);
        settings.SMatrixParamUnreadable = kind != NumberKindShort || settings.SMatrixParam < 0;
      }
      break;
    }
  }
  return settings;
}

}  // namespace kelsor

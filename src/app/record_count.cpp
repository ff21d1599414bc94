/*
 * Counts Molfile records by skipping through the text one record at a time, storing none.
 */
#include "app/record_count.h"

#include <memory>

#include "chem/gzip_input.h"
#include "app/file_names.h"
#include "chem/line_source.h"
#include "chem/scanning.h"
#include "formats/molfile_reader.h"

namespace kelsor {

std::int32_t CountMolfileRecords(const std::string& fileName) {
  if (IsDatabaseFileName(fileName)) return -1;
  std::string plainName = fileName;
  // Only one GZ ending is dropped: "a.lxf.gz" becomes "a.lxf" and gives -1 below.
  if (UpperCase(FileExtension(plainName)) == "GZ") plainName = FileNameWithoutExtension(plainName);
  if (UpperCase(FileExtension(plainName)) == "LXF") return -1;
  TStructureFileInput input(fileName);
  if (!input.IsOpen()) return -1;
  TLineSource file(input.Stream(), fileName);
  std::int32_t records = 0;
  // A file already at its end gives 0, not -1.
  while (!file.AtEnd()) {
    SkipMolfileRecord(file);
    ++records;
  }
  return records;
}

}  // namespace kelsor

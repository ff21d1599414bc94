#include "app/result_file.h"

#include <filesystem>

#include "chem/scanning.h"
#include "structure/dataset.h"

namespace kelsor {

bool TResultFile::Create(const std::string& path) {
  path_ = path;
  // Large writes: a matrix of a million lines goes out in few system calls.
  buffer_.resize(BufferSize);
  out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  // Binary mode: the line ends are written exactly as CR LF.
  out_.open(path, std::ios::binary | std::ios::trunc);
  return out_.is_open();
}

void TResultFile::Write(const std::string& text) {
  if (out_.is_open()) out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool TResultFile::Close() {
  if (!out_.is_open()) return false;
  out_.close();
  return !out_.fail();
}

void TResultFile::Discard() {
  if (out_.is_open()) out_.close();
  if (path_.empty()) return;
  // Only a file this run wrote is removed: a result file named as a device (/dev/full, a
  // terminal) or a pipe stays where it is.
  std::error_code error;
  const auto type = std::filesystem::symlink_status(path_, error).type();
  if (!error && type == std::filesystem::file_type::regular) std::filesystem::remove(path_, error);
}

void WriteSizeLines(TResultFile& file, std::int32_t substructures, std::int32_t molecules) {
  file.WriteLine("Number of substructures=" + IntToText(substructures, 6));
  file.WriteLine("Number of molecular structures=" + IntToText(molecules, 6));
}

std::vector<std::int32_t> CollectIdents(TDataset& set) {
  std::vector<std::int32_t> idents;
  for (std::int32_t index = 0; set.Fetch(index, PartStructure); ++index) idents.push_back(set.Ident);
  return idents;
}

std::string IdentifierLine(const std::vector<std::int32_t>& idents, bool corner,
                           const std::string& separator) {
  std::string line = corner ? "0" + separator : std::string();
  for (std::size_t i = 0; i < idents.size(); ++i) {
    if (i > 0) line += separator;
    line += IntToText(idents[i], 0);
  }
  return line;
}

void WriteNormalMatrix(TResultFile& file, TDataset& substructures, TDataset& molecules,
                       const std::vector<TBitVector>& matrix, std::int32_t completed,
                       TResultOptions options, const std::vector<std::int32_t>* moleculeIdents) {
  const std::string delimiter = ValueDelimiter(options);
  const std::string separator = IdSeparator(options);
  if (options & OptSubstructureIds)
    file.WriteLine(IdentifierLine(CollectIdents(substructures), (options & OptStructureIds) != 0, separator));
  std::string line;
  auto writeLine = [&](std::int32_t j, std::int32_t ident) {
    line.clear();
    if (options & OptStructureIds) {
      line += IntToText(ident, 6);
      line += separator;
    }
    for (std::int32_t k = 0; k < completed; ++k) {
      if (k > 0) line += delimiter;
      line += matrix[static_cast<std::size_t>(k)].GetBit(j) ? '1' : '0';
    }
    line += "\r\n";
    file.Write(line);
  };
  if (moleculeIdents != nullptr) {
    for (std::size_t j = 0; j < moleculeIdents->size(); ++j)
      writeLine(static_cast<std::int32_t>(j), (*moleculeIdents)[j]);
    return;
  }
  for (std::int32_t j = 0; molecules.Fetch(j, PartStructure); ++j) writeLine(j, molecules.Ident);
}

}  // namespace kelsor

#include "app/result_file.h"

#include <algorithm>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include "app/smatrix_engine.h"
#include "chem/scanning.h"
#include "structure/dataset.h"

namespace kelsor {

bool TResultFile::Create(const std::string& path) {
  path_ = path;
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(BufferSize);
  open_ = file_.Begin(path);
  return open_;
}

void TResultFile::Flush() {
  if (!failed_ && !buffer_.empty() && !file_.Write(buffer_)) failed_ = true;
  buffer_.clear();
}

void TResultFile::Write(const std::string& text) {
  if (!open_ || failed_) return;
  if (buffer_.size() + text.size() > BufferSize) {
    Flush();
    // A piece larger than the buffer goes out directly.
    if (text.size() > BufferSize) {
      if (!failed_ && !file_.Write(text)) failed_ = true;
      return;
    }
  }
  buffer_ += text;
}

bool TResultFile::Close() {
  if (!open_) return false;
  open_ = false;
  Flush();
  if (failed_) {
    file_.Abandon();
    return false;
  }
  return file_.Commit();
}

void TResultFile::Discard() {
  open_ = false;
  buffer_.clear();
  file_.Abandon();
}

void WriteSizeLines(TResultFile& file, std::int32_t substructures, std::int32_t molecules) {
  file.WriteLine("Number of substructures=" + IntToText(substructures, 6));
  file.WriteLine("Number of molecular structures=" + IntToText(molecules, 6));
}

std::vector<std::int32_t> CollectIdents(const TDataset& set) {
  std::vector<std::int32_t> idents;
  idents.reserve(static_cast<std::size_t>(set.Count()));
  for (std::int32_t index = 0; index < set.Count(); ++index) idents.push_back(set.Read(index, PartStructure).Ident);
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

void WriteNormalMatrix(TResultFile& file, const TDataset& substructures, const TDataset& molecules,
                       const std::vector<TBitVector>& matrix, std::int32_t completed,
                       TResultOptions options, const std::vector<std::int32_t>* moleculeIdents, int threads) {
  const std::string delimiter = ValueDelimiter(options);
  const std::string separator = IdSeparator(options);
  if (options & OptSubstructureIds)
    file.WriteLine(IdentifierLine(CollectIdents(substructures), (options & OptStructureIds) != 0, separator));
  // The text of molecular structure J's line, appended to Text.
  auto formatLine = [&](std::string& text, std::int32_t j, std::int32_t ident) {
    if (options & OptStructureIds) {
      text += IntToText(ident, 6);
      text += separator;
    }
    // The values and the line end, written in place.
    const std::size_t at = text.size();
    const std::size_t values = completed > 0 ? static_cast<std::size_t>(completed) * (1 + delimiter.size()) - delimiter.size() : 0;
    text.resize(at + values + 2);
    char* p = text.data() + at;
    for (std::int32_t k = 0; k < completed; ++k) {
      if (k > 0) p = std::copy(delimiter.begin(), delimiter.end(), p);
      *p++ = matrix[static_cast<std::size_t>(k)].GetBit(j) ? '1' : '0';
    }
    p[0] = '\r';
    p[1] = '\n';
  };
  if (moleculeIdents == nullptr) {
    std::string line;
    for (std::int32_t j = 0; j < molecules.Count(); ++j) {
      line.clear();
      formatLine(line, j, molecules.Read(j, PartStructure).Ident);
      file.Write(line);
    }
    return;
  }
  // Chunks of lines are formatted on the threads, a round at a time, and written in order by the
  // calling thread.
  constexpr std::int32_t ChunkLines = 4096;
  const auto count = static_cast<std::int32_t>(moleculeIdents->size());
  threads = std::max(1, threads);
  std::vector<std::string> chunks(static_cast<std::size_t>(threads) * 4);
  const auto perRound = static_cast<std::int32_t>(chunks.size());
  auto formatChunk = [&](std::int32_t first, std::int32_t c) {
    // Formatted in a string of this thread's own: the chunks' headers share cache lines.
    std::string text;
    text.swap(chunks[static_cast<std::size_t>(c)]);
    text.clear();
    const std::int32_t begin = first + c * ChunkLines;
    const std::int32_t end = std::min(count, begin + ChunkLines);
    for (std::int32_t j = begin; j < end; ++j) formatLine(text, j, (*moleculeIdents)[static_cast<std::size_t>(j)]);
    text.swap(chunks[static_cast<std::size_t>(c)]);
  };
  auto writeAll = [&] {
    for (std::int32_t first = 0; first < count; first += perRound * ChunkLines) {
      const std::int32_t used = std::min(perRound, (count - first + ChunkLines - 1) / ChunkLines);
      if (threads == 1) {
        for (std::int32_t c = 0; c < used; ++c) formatChunk(first, c);
      } else {
        tbb::parallel_for(
            tbb::blocked_range<std::int32_t>(0, used, 1),
            [&](const tbb::blocked_range<std::int32_t>& range) {
              for (std::int32_t c = range.begin(); c != range.end(); ++c) formatChunk(first, c);
            },
            tbb::simple_partitioner());
      }
      for (std::int32_t c = 0; c < used; ++c) file.Write(chunks[static_cast<std::size_t>(c)]);
    }
  };
  // One thread needs no arena (nor the scheduler's start).
  if (threads == 1)
    writeAll();
  else
    RunOnThreads(threads, writeAll);
}

}  // namespace kelsor

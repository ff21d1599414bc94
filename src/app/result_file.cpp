#include "app/result_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include "app/bit_text.h"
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

namespace {

/// Molecular structures whose answers are turned from rows into columns at once.
constexpr std::int32_t BlockLines = 64;

/// Writes the decimal text of Value right-aligned in 6 characters (more when longer) at Out;
/// answers the end. Out needs room for MaxPaddedLength characters.
constexpr std::size_t MaxPaddedLength = 11;
char* PutPadded6(char* out, std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < 6) {
    std::memset(out, ' ', 6 - length);
    out += 6 - length;
  }
  std::memcpy(out, digits, length);
  return out + length;
}

/// Appends the lines of the normal layout for molecular structures Begin..End-1 (Begin a
/// multiple of BlockLines) with the values of the first Completed rows of Matrix; IdentOf(j)
/// gives structure j's identifier when the lines start with it. The answers of a block of
/// structures are first turned into columns, eight rows to a byte, so that each line is made of
/// whole bytes of values.
template <typename TIdentOf>
void AppendNormalLines(std::string& text, const std::vector<TBitVector>& matrix, std::int32_t completed,
                       const TBitText& values, const std::string* separator, std::int32_t begin, std::int32_t end,
                       TIdentOf identOf) {
  const auto groups = static_cast<std::size_t>((completed + 7) / 8);
  // Byte g of structure i's column holds rows 8g..8g+7 of structure First+i.
  std::vector<std::uint8_t> columns(static_cast<std::size_t>(BlockLines) * groups);
  const std::size_t lineValues = values.Length(static_cast<std::size_t>(completed));
  const std::size_t longestLine = (separator != nullptr ? MaxPaddedLength + separator->size() : 0) + lineValues + 2;
  for (std::int32_t first = begin; first < end; first += BlockLines) {
    const auto firstByte = static_cast<std::uint32_t>(first / 8);
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::uint32_t octet = 0; octet < BlockLines / 8; ++octet) {
        std::uint64_t square = 0;
        for (std::size_t r = 0; r < 8; ++r) {
          const std::size_t k = g * 8 + r;
          if (k >= static_cast<std::size_t>(completed)) break;
          const TBitVector& row = matrix[k];
          if (firstByte + octet < row.ByteCount())
            square |= static_cast<std::uint64_t>(row.Bytes()[firstByte + octet]) << (8 * r);
        }
        const std::uint64_t turned = TransposeBits8x8(square);
        for (std::size_t t = 0; t < 8; ++t)
          columns[(octet * 8 + t) * groups + g] = static_cast<std::uint8_t>(turned >> (8 * t));
      }
    }
    // The block's lines are written in place, into room for the longest they can be.
    const std::int32_t blockEnd = std::min(end, first + BlockLines);
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(blockEnd - first) * longestLine + TBitText::Slack);
    char* p = text.data() + at;
    for (std::int32_t j = first; j < blockEnd; ++j) {
      // Asked also without identifiers in the lines: fetching an entry may fail, and must then
      // fail the same way.
      const std::int32_t ident = identOf(j);
      if (separator != nullptr) {
        p = PutPadded6(p, ident);
        p = std::copy(separator->begin(), separator->end(), p);
      }
      char* const lineValuesStart = p;
      const std::uint8_t* column = columns.data() + static_cast<std::size_t>(j - first) * groups;
      for (std::size_t g = 0; g < groups; ++g)
        p = values.Put(p, column[g], std::min(8, completed - static_cast<std::int32_t>(g * 8)));
      p = lineValuesStart + lineValues;
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
    }
    text.resize(static_cast<std::size_t>(p - text.data()));
  }
}

}  // namespace

void WriteNormalMatrix(TResultFile& file, const TDataset& substructures, const TDataset& molecules,
                       const std::vector<TBitVector>& matrix, std::int32_t completed,
                       TResultOptions options, const std::vector<std::int32_t>* moleculeIdents, int threads) {
  const std::string separator = IdSeparator(options);
  if (options & OptSubstructureIds)
    file.WriteLine(IdentifierLine(CollectIdents(substructures), (options & OptStructureIds) != 0, separator));
  const TBitText values(ValueDelimiter(options));
  const std::string* lineSeparator = (options & OptStructureIds) ? &separator : nullptr;
  if (moleculeIdents == nullptr) {
    std::string text;
    const std::int32_t count = molecules.Count();
    for (std::int32_t first = 0; first < count; first += BlockLines) {
      text.clear();
      AppendNormalLines(text, matrix, completed, values, lineSeparator, first, std::min(count, first + BlockLines),
                        [&](std::int32_t j) { return molecules.Read(j, PartStructure).Ident; });
      file.Write(text);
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
    AppendNormalLines(text, matrix, completed, values, lineSeparator, begin, end,
                      [&](std::int32_t j) { return (*moleculeIdents)[static_cast<std::size_t>(j)]; });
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

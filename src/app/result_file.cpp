#include "app/result_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void TResultFile::Write(const char* data, std::size_t size) {
  if (!open_ || failed_) return;
  if (buffer_.size() + size > BufferSize || size >= DirectSize) {
    Flush();
    // A large piece goes out directly, after what the buffer held.
    if (size >= DirectSize) {
      if (!failed_ && !file_.Write(data, size)) failed_ = true;
      return;
    }
  }
  buffer_.append(data, size);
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

/// The text of a chunk of lines, written in place: Room gives room at the end, left unwritten,
/// and Grow takes what was written there.
class TLinesText {
 public:
  char* Room(std::size_t extra) {
    if (size_ + extra > capacity_) {
      const std::size_t capacity = std::max(size_ + extra, 2 * capacity_);
      std::unique_ptr<char[]> grown(new char[capacity]);
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void Grow(std::size_t written) { size_ += written; }
  void Clear() { size_ = 0; }
  const char* Data() const { return data_.get(); }
  std::size_t Size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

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

/// The 64 answers of Row for structures 8 * FirstByte .. 8 * FirstByte + 63 (0 beyond the row).
std::uint64_t RowWord(const TBitVector& row, std::uint32_t firstByte) {
  std::uint64_t word = 0;
  if (firstByte + 8 <= row.ByteCount()) {
    std::memcpy(&word, row.Bytes() + firstByte, 8);
  } else if (firstByte < row.ByteCount()) {
    std::memcpy(&word, row.Bytes() + firstByte, row.ByteCount() - firstByte);
  }
  return word;
}

/// Turns the answers of rows 0..Completed-1 for the 64 structures from First (a multiple of 64)
/// into columns: byte g of Columns[t * Stride ..] holds rows 8g..8g+7 of structure First + t
/// (bit r from row 8g + r). Stride is even and at least the bytes of Completed rows.
void TurnBlock(const std::vector<TBitVector>& matrix, std::int32_t completed, std::int32_t first, std::size_t stride,
               std::uint8_t* columns) {
  const auto firstByte = static_cast<std::uint32_t>(first / 8);
  for (std::int32_t rows = 0; rows < completed; rows += 16) {
    std::uint64_t words[16];
    for (std::int32_t r = 0; r < 16; ++r)
      words[r] = rows + r < completed ? RowWord(matrix[static_cast<std::size_t>(rows + r)], firstByte) : 0;
    std::uint8_t* const at = columns + static_cast<std::size_t>(rows / 8);
#if defined(__SSE2__)
    // Byte o of the sixteen words side by side (byte r from row Rows + r), then bit b of each
    // byte of that brought to its top, where movemask reads it: the sixteen rows of structure 8o + b.
    __m128i pairs[8];
    for (int r = 0; r < 16; r += 2)
      pairs[r / 2] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(words + r)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(words + r + 1)));
    __m128i quads[8];  // [2i] bytes 0..3, [2i+1] bytes 4..7 of rows 4i..4i+3
    for (int i = 0; i < 4; ++i) {
      quads[2 * i] = _mm_unpacklo_epi16(pairs[2 * i], pairs[2 * i + 1]);
      quads[2 * i + 1] = _mm_unpackhi_epi16(pairs[2 * i], pairs[2 * i + 1]);
    }
    __m128i octs[8];  // [4h + i]: bytes 2i, 2i+1 of rows 8h..8h+7
    for (int h = 0; h < 2; ++h)
      for (int half = 0; half < 2; ++half) {
        octs[4 * h + 2 * half] = _mm_unpacklo_epi32(quads[4 * h + half], quads[4 * h + 2 + half]);
        octs[4 * h + 2 * half + 1] = _mm_unpackhi_epi32(quads[4 * h + half], quads[4 * h + 2 + half]);
      }
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes[2] = {_mm_unpacklo_epi64(octs[i], octs[4 + i]), _mm_unpackhi_epi64(octs[i], octs[4 + i])};
      for (int e = 0; e < 2; ++e) {
        std::uint8_t* const line = at + static_cast<std::size_t>(8 * (2 * i + e)) * stride;
        const auto put = [&](int b, __m128i shifted) {
          const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(shifted));
          std::memcpy(line + static_cast<std::size_t>(b) * stride, &bits, 2);
        };
        const __m128i x = bytes[e];
        put(0, _mm_slli_epi64(x, 7));
        put(1, _mm_slli_epi64(x, 6));
        put(2, _mm_slli_epi64(x, 5));
        put(3, _mm_slli_epi64(x, 4));
        put(4, _mm_slli_epi64(x, 3));
        put(5, _mm_slli_epi64(x, 2));
        put(6, _mm_slli_epi64(x, 1));
        put(7, x);
      }
    }
#else
    for (int t = 0; t < 64; ++t) {
      std::uint16_t bits = 0;
      for (int r = 0; r < 16; ++r) bits = static_cast<std::uint16_t>(bits | (((words[r] >> t) & 1) << r));
      std::memcpy(at + static_cast<std::size_t>(t) * stride, &bits, 2);
    }
#endif
  }
}

/// Appends the lines of the normal layout for molecular structures Begin..End-1 (Begin a
/// multiple of BlockLines) with the values of the first Completed rows of Matrix; IdentOf(j)
/// gives structure j's identifier when the lines start with it. The answers of a block of
/// structures are first turned into columns, eight rows to a byte, so that each line is made of
/// whole bytes of values.
template <typename TIdentOf>
void AppendNormalLines(TLinesText& text, const std::vector<TBitVector>& matrix, std::int32_t completed,
                       const TBitText& values, const std::string* separator, std::int32_t begin, std::int32_t end,
                       TIdentOf identOf) {
  static_assert(BlockLines == 64);
  const auto groups = static_cast<std::size_t>((completed + 7) / 8);
  // Room for sixteen rows at a time.
  const std::size_t stride = (groups + 1) / 2 * 2;
  std::vector<std::uint8_t> columns(static_cast<std::size_t>(BlockLines) * stride + 2);
  const std::size_t lineValues = values.Length(static_cast<std::size_t>(completed));
  const std::size_t longestLine = (separator != nullptr ? MaxPaddedLength + separator->size() : 0) + lineValues + 2;
  for (std::int32_t first = begin; first < end; first += BlockLines) {
    TurnBlock(matrix, completed, first, stride, columns.data());
    // The block's lines are written in place, into room for the longest they can be.
    const std::int32_t blockEnd = std::min(end, first + BlockLines);
    char* const room = text.Room(static_cast<std::size_t>(blockEnd - first) * longestLine + TBitText::Slack);
    char* p = room;
    for (std::int32_t j = first; j < blockEnd; ++j) {
      // Asked also without identifiers in the lines: fetching an entry may fail, and must then
      // fail the same way.
      const std::int32_t ident = identOf(j);
      if (separator != nullptr) {
        p = PutPadded6(p, ident);
        p = std::copy(separator->begin(), separator->end(), p);
      }
      char* const lineValuesStart = p;
      const std::uint8_t* column = columns.data() + static_cast<std::size_t>(j - first) * stride;
      // Every byte but the last holds eight values; the line's end is known beforehand.
      for (std::size_t g = 0; g + 1 < groups; ++g) p = values.Put(p, column[g], 8);
      if (groups > 0) values.Put(p, column[groups - 1], 8);
      p = lineValuesStart + lineValues;
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
    }
    text.Grow(static_cast<std::size_t>(p - room));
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
    TLinesText text;
    const std::int32_t count = molecules.Count();
    for (std::int32_t first = 0; first < count; first += BlockLines) {
      text.Clear();
      AppendNormalLines(text, matrix, completed, values, lineSeparator, first, std::min(count, first + BlockLines),
                        [&](std::int32_t j) { return molecules.Read(j, PartStructure).Ident; });
      file.Write(text.Data(), text.Size());
    }
    return;
  }
  // Chunks of lines are formatted on the threads, a round at a time, and written in order by the
  // calling thread.
  constexpr std::int32_t ChunkLines = 4096;
  const auto count = static_cast<std::int32_t>(moleculeIdents->size());
  threads = std::max(1, threads);
  std::vector<TLinesText> chunks(static_cast<std::size_t>(threads) * 4);
  const auto perRound = static_cast<std::int32_t>(chunks.size());
  auto formatChunk = [&](std::int32_t first, std::int32_t c) {
    // Formatted in a buffer of this thread's own: the chunks' headers share cache lines.
    TLinesText text;
    std::swap(text, chunks[static_cast<std::size_t>(c)]);
    text.Clear();
    const std::int32_t begin = first + c * ChunkLines;
    const std::int32_t end = std::min(count, begin + ChunkLines);
    AppendNormalLines(text, matrix, completed, values, lineSeparator, begin, end,
                      [&](std::int32_t j) { return (*moleculeIdents)[static_cast<std::size_t>(j)]; });
    std::swap(text, chunks[static_cast<std::size_t>(c)]);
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
      for (std::int32_t c = 0; c < used; ++c) {
        const TLinesText& chunk = chunks[static_cast<std::size_t>(c)];
        file.Write(chunk.Data(), chunk.Size());
      }
    }
  };
  // One thread needs no arena (nor the scheduler's start).
  if (threads == 1)
    writeAll();
  else
    RunOnThreads(threads, writeAll);
}

}  // namespace kelsor

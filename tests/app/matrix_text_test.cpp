// The values of the result file are written a byte of answers at a time: the normal layout from
// the matrix turned into columns, the transposed layout from a row; both must say exactly what
// one value at a time says, for every size, delimiter and identifier choice.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/bit_text.h"
#include "app/bit_vector.h"
#include "app/result_file.h"
#include "chem/scanning.h"
#include "support/data_files.h"
#include "support/fetch_recording_set.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TFetchRecordingSet;
using testing::TTempFolder;

std::vector<TBitVector> RandomMatrix(std::int32_t rows, std::int32_t columns, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<TBitVector> matrix;
  for (std::int32_t k = 0; k < rows; ++k) {
    matrix.emplace_back(columns);
    for (std::int32_t j = 0; j < columns; ++j)
      if (random() % 3 == 0) matrix.back().ChangeBit(j, BitSet);
  }
  return matrix;
}

/// The normal layout's lines written one value at a time.
std::string LinesValueByValue(const std::vector<TBitVector>& matrix, std::int32_t molecules, std::int32_t completed,
                              TResultOptions options) {
  const std::string delimiter = ValueDelimiter(options);
  std::string text;
  if (options & OptSubstructureIds) {
    std::vector<std::int32_t> idents;
    for (std::size_t k = 0; k < matrix.size(); ++k) idents.push_back(TFetchRecordingSet::IdentBase + static_cast<std::int32_t>(k));
    text += IdentifierLine(idents, (options & OptStructureIds) != 0, IdSeparator(options)) + "\r\n";
  }
  for (std::int32_t j = 0; j < molecules; ++j) {
    if (options & OptStructureIds) text += IntToText(TFetchRecordingSet::IdentBase + j, 6) + IdSeparator(options);
    for (std::int32_t k = 0; k < completed; ++k) {
      if (k > 0) text += delimiter;
      text += matrix[static_cast<std::size_t>(k)].GetBit(j) ? '1' : '0';
    }
    text += "\r\n";
  }
  return text;
}

TEST(MatrixText, NormalLayoutSaysWhatEachValueSays) {
  struct TShape {
    std::int32_t Substructures, Molecules, Completed;
  };
  // Row counts around a byte of values, structure counts around a block of 64 and a chunk of
  // 4096 lines, a run stopped part-way.
  const TShape shapes[] = {{0, 5, 0},  {1, 1, 1},     {7, 63, 7},  {8, 64, 8},   {9, 65, 9},
                           {40, 130, 40}, {17, 4100, 17}, {40, 200, 13}, {3, 0, 3}};
  const TResultOptions layouts[] = {OptNoDelim, OptDelimComma, OptDelimBlank | OptStructureIds,
                                    OptDelimComma | OptSubstructureIds | OptStructureIds, OptStructureIds};
  unsigned seed = 1;
  for (const TShape& shape : shapes) {
    const auto matrix = RandomMatrix(shape.Substructures, shape.Molecules, seed++);
    TFetchRecordingSet substructures(shape.Substructures);
    TFetchRecordingSet molecules(shape.Molecules);
    std::vector<std::int32_t> idents;
    for (std::int32_t j = 0; j < shape.Molecules; ++j) idents.push_back(TFetchRecordingSet::IdentBase + j);
    for (const TResultOptions options : layouts) {
      const std::string expected = LinesValueByValue(matrix, shape.Molecules, shape.Completed, options);
      // The identifiers fetched entry by entry, or known beforehand and formatted on threads.
      for (const int threads : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(shape.Substructures) + " x " + std::to_string(shape.Molecules) + " options " +
                     std::to_string(options) + " threads " + std::to_string(threads));
        TTempFolder folder;
        TResultFile file;
        ASSERT_TRUE(file.Create(folder / "result.txt"));
        WriteNormalMatrix(file, substructures, molecules, matrix, shape.Completed, options,
                          threads == 0 ? nullptr : &idents, threads == 0 ? 1 : threads);
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadWholeFile(folder / "result.txt"), expected);
      }
    }
  }
}

TEST(MatrixText, RowsAreWrittenAndStoredUpToTheirCount) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> words(3);
  for (auto& word : words) word = random();
  for (const char* delimiter : {"", ",", " "}) {
    const TBitText values(delimiter);
    for (const std::int32_t count : {0, 1, 8, 9, 63, 64, 65, 150, 192}) {
      SCOPED_TRACE(std::string("'") + delimiter + "' count " + std::to_string(count));
      std::string expected;
      for (std::int32_t j = 0; j < count; ++j) {
        if (j > 0) expected += delimiter;
        expected += ((words[static_cast<std::size_t>(j / 64)] >> (j % 64)) & 1) ? '1' : '0';
      }
      std::string line(values.Length(static_cast<std::size_t>(count)) + TBitText::Slack, '?');
      line.resize(static_cast<std::size_t>(values.PutRow(line.data(), words.data(), static_cast<std::size_t>(count)) - line.data()));
      EXPECT_EQ(line, expected);

      // Stored into a row that already holds a bit: nothing at or beyond Count, each bit counted once.
      TBitVector row(count + 20);
      row.ChangeBit(0, BitSet);
      row.SetBits(words.data(), count);
      std::int32_t set = (count == 0 || !(words[0] & 1)) ? 1 : 0;
      for (std::int32_t j = 0; j < count + 20; ++j) {
        const bool wanted = j < count && ((words[static_cast<std::size_t>(j / 64)] >> (j % 64)) & 1);
        ASSERT_EQ(row.GetBit(j), wanted || j == 0) << j;
        set += wanted ? 1 : 0;
      }
      EXPECT_EQ(row.SetCount(), set);
    }
  }
}

}  // namespace
}  // namespace kelsor

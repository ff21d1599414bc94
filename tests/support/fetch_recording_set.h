#pragma once
// A structure set whose every entry is a single nitrogen atom and that records each fetch, for
// checking which entries a drawing reads. Entry i has the identifier IdentBase + i.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "structure/dataset.h"

namespace kelsor::testing {

class TFetchRecordingSet : public TDataset {
 public:
  static constexpr std::int32_t IdentBase = 101;
  explicit TFetchRecordingSet(int count) { Count = count; }
  /// The entry numbers fetched, in order, and the parts asked for with each.
  std::vector<int> Fetched;
  std::vector<TEntryParts> FetchedParts;

  bool Fetch(std::int32_t index, TEntryParts parts) override {
    Fetched.push_back(index);
    FetchedParts.push_back(parts);
    Structure = TStructure{};
    Structure.AtomCount = 1;
    Structure.Atom(1).Element = 7;
    Ident = IdentBase + index;
    if ((parts & PartName) != 0) Name = "entry " + std::to_string(index);
    return true;
  }
  bool FindIdent(std::int32_t ident, std::int32_t& entryNumber) override {
    entryNumber = std::clamp(ident - IdentBase, 0, Count);
    return ident >= IdentBase && ident < IdentBase + Count;
  }
  bool FetchAt(std::int32_t, TEntryParts) override { return false; }
  std::int32_t CurrentPosition() override { return 0; }
  bool Append() override { return false; }
};

/// The entry numbers From to To, both included.
inline std::vector<int> Range(int from, int to) {
  std::vector<int> numbers;
  for (int i = from; i <= to; ++i) numbers.push_back(i);
  return numbers;
}

}  // namespace kelsor::testing

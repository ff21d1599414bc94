#pragma once
// A structure set whose every entry is a single nitrogen atom and that records each fetch, for
// checking which entries a drawing reads.

#include <cstdint>
#include <vector>

#include "structure/dataset.h"

namespace kelsor::testing {

class TFetchRecordingSet : public TDataset {
 public:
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
    return true;
  }
  bool FindIdent(std::int32_t, std::int32_t&) override { return false; }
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

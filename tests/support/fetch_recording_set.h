#pragma once
// A structure set whose every entry is a single nitrogen atom and that records each read, for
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
  explicit TFetchRecordingSet(int count) { count_ = count; }
  void SetCount(int count) { count_ = count; }
  /// The entry numbers read, in order, and the parts asked for with each (one thread only).
  mutable std::vector<int> Fetched;
  mutable std::vector<TEntryParts> FetchedParts;

  TEntry Read(std::int32_t index, TEntryParts parts) const override {
    Fetched.push_back(index);
    FetchedParts.push_back(parts);
    TEntry entry;
    entry.Ident = IdentBase + index;
    entry.Structure.AtomCount = 1;
    entry.Structure.Atom(1).Element = 7;
    if ((parts & PartName) != 0) entry.Name = "entry " + std::to_string(index);
    return entry;
  }
  bool FindIdent(std::int32_t ident, std::int32_t& entryNumber) override {
    entryNumber = std::clamp(ident - IdentBase, 0, count_);
    return ident >= IdentBase && ident < IdentBase + count_;
  }
  bool Append() override { return false; }
};

/// The entry numbers From to To, both included.
inline std::vector<int> Range(int from, int to) {
  std::vector<int> numbers;
  for (int i = from; i <= to; ++i) numbers.push_back(i);
  return numbers;
}

}  // namespace kelsor::testing

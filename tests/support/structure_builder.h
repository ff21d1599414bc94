#pragma once
// Builds small connection tables for tests: atoms by atomic number, bonds by end atoms and code.

#include <initializer_list>

#include "structure/structure.h"

namespace kelsor::testing {

struct TBondSpec {
  int From;
  int To;
  int Code;
};

/// Adds a bond on both sides, in the next free slot of each end atom.
inline void AddBond(TStructure& s, int from, int to, int code) { s.AddBond(from, to, static_cast<std::uint8_t>(code)); }

/// A structure of the given elements (atoms 1..n) and bonds.
template <typename T = TStructure>
T MakeStructure(std::initializer_list<int> elements, std::initializer_list<TBondSpec> bonds) {
  T s;
  for (int e : elements) {
    s.Atom(++s.AtomCount).Element = static_cast<std::uint8_t>(e);
  }
  for (const TBondSpec& b : bonds) AddBond(s, b.From, b.To, b.Code);
  return s;
}

}  // namespace kelsor::testing

#pragma once
// SD files of random small molecules for the database builder's tests: chains with branches,
// Kekule benzene rings, double bonds, further ring closures and, now and then, explicit hydrogens.

#include <random>
#include <string>
#include <vector>

#include "support/sd_text.h"

namespace kelsor::testing {

inline std::string RandomMolecule(std::mt19937& random, int maxAtoms) {
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  static const char* const heavy[] = {"C", "C", "C", "C", "N", "O", "O", "S", "Cl"};
  std::vector<const char*> symbols;
  std::vector<TBondLine> bonds;
  std::vector<int> degree;
  auto add = [&](const char* symbol) {
    symbols.push_back(symbol);
    degree.push_back(0);
    return static_cast<int>(symbols.size());
  };
  auto bond = [&](int a, int b, int order) {
    bonds.push_back({a, b, order});
    ++degree[a - 1];
    ++degree[b - 1];
  };
  const int atoms = between(1, maxAtoms);
  if (atoms >= 6 && between(0, 2) == 0) {
    for (int i = 1; i <= 6; ++i) add("C");
    for (int i = 1; i <= 6; ++i) bond(i, i % 6 + 1, i % 2 ? 2 : 1);
  } else {
    add(heavy[between(0, 8)]);
  }
  while (static_cast<int>(symbols.size()) < atoms) {
    const int partner = between(1, static_cast<int>(symbols.size()));
    if (degree[partner - 1] >= 3) continue;
    const int atom = add(heavy[between(0, 8)]);
    bond(partner, atom, between(0, 5) == 0 ? 2 : 1);
  }
  if (atoms >= 5 && between(0, 3) == 0) {
    const int a = between(1, atoms), b = between(1, atoms);
    bool bonded = a == b;
    for (const TBondLine& l : bonds) bonded = bonded || (l.A == a && l.B == b) || (l.A == b && l.B == a);
    if (!bonded) bond(a, b, 1);
  }
  // Explicit hydrogens while room is left.
  if (between(0, 3) == 0) {
    for (int i = 1, n = atoms; i <= n && static_cast<int>(symbols.size()) < maxAtoms; ++i)
      if (degree[i - 1] < 2) bond(i, add("H"), 1);
  }
  return SdRecord(symbols, bonds);
}

/// Count random molecules of at most MaxAtoms atoms (explicit hydrogens included).
inline std::string RandomSdFile(unsigned seed, int count, int maxAtoms = 10) {
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i < count; ++i) text += RandomMolecule(random, maxAtoms);
  return text;
}

}  // namespace kelsor::testing

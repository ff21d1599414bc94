// Builds a structure database of random small molecules for the batch S-matrix benchmark.
//
//   make_bench_database BASENAME COUNT [SEED]
//
// writes BASENAME.SLB and BASENAME.IDN with COUNT entries (identifiers 1..COUNT). Every molecule
// has 4 to 10 heavy atoms (C, N, O, S, Cl), is connected, often carries a Kekule benzene ring and
// sometimes a further ring, and is stored with its aromatic rings perceived, as an import would.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>

#include "support/structure_builder.h"
#include "app/import.h"
#include "platform/message_pump.h"
#include "database/database_writer.h"
#include "structure/structure_set.h"

namespace {

using namespace kelsor;
using kelsor::testing::AddBond;

struct TElementKind {
  std::uint8_t Element;
  int MaxDegree;
  int Weight;
};
constexpr TElementKind Kinds[] = {{6, 4, 70}, {7, 3, 12}, {8, 2, 12}, {16, 2, 3}, {17, 1, 3}};

class TMoleculeMaker {
 public:
  explicit TMoleculeMaker(unsigned seed) : random_(seed) {}

  void Make(TStructure& s) {
    s = TStructure();
    const int atoms = Between(4, MaxAtoms);
    int first = 1;
    if (Chance(40) && atoms >= 6) {
      for (int i = 1; i <= 6; ++i) AddAtom(s, 6);
      for (int i = 1; i <= 6; ++i) AddBond(s, i, i % 6 + 1, i % 2 ? BondDouble : BondSingle);
      first = 7;
    } else {
      AddAtom(s, PickElement());
      first = 2;
    }
    for (int i = first; i <= atoms; ++i) {
      const std::uint8_t element = PickElement();
      const int partner = FreeAtom(s, i - 1);
      if (partner == 0) break;
      AddAtom(s, element);
      const bool carbonPair = element == 6 && s.Atom(partner).Element == 6;
      AddBond(s, partner, s.AtomCount, carbonPair && Chance(15) && Spare(s, partner) > 1 ? BondDouble : BondSingle);
    }
    if (Chance(25)) CloseRing(s);
    for (int i = 1; i <= s.AtomCount; ++i) {
      s.Atom(i).X = static_cast<std::int16_t>(Between(0, 63));
      s.Atom(i).Y = static_cast<std::int16_t>(Between(0, 63));
    }
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  std::uint8_t PickElement() {
    int roll = Between(1, 100);
    for (const TElementKind& kind : Kinds) {
      if (roll <= kind.Weight) return kind.Element;
      roll -= kind.Weight;
    }
    return 6;
  }
  static int MaxDegree(std::uint8_t element) {
    for (const TElementKind& kind : Kinds)
      if (kind.Element == element) return kind.MaxDegree;
    return 4;
  }
  static int Spare(const TStructure& s, int atom) {
    return MaxDegree(s.Atom(atom).Element) - s.BondOrderSum(atom);
  }
  int FreeAtom(const TStructure& s, int last) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int atom = Between(1, last);
      if (Spare(s, atom) > 0) return atom;
    }
    return 0;
  }
  static void AddAtom(TStructure& s, std::uint8_t element) {
    TAtom& atom = s.Atom(++s.AtomCount);
    atom = TAtom{};
    atom.Element = element;
  }
  void CloseRing(TStructure& s) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int a = Between(1, s.AtomCount);
      const int b = Between(1, s.AtomCount);
      if (a == b || s.FindNeighbour(a, b) != 0 || Spare(s, a) < 1 || Spare(s, b) < 1) continue;
      AddBond(s, a, b, BondSingle);
      return;
    }
  }

  std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_bench_database BASENAME COUNT [SEED]\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 20261215u;
  try {
    TMoleculeMaker maker(seed);
    TStructureSet entry;
    TQuietMessagePump pump;
    auto writer = TStructureDatabaseWriter::CreateNew(argv[1]);
    for (int ident = 1; ident <= count; ++ident) {
      maker.Make(entry.Structure);
      PerceiveAromaticity(entry.Structure, pump);
      entry.Ident = ident;
      if (!writer->Append(entry)) {
        std::fprintf(stderr, "make_bench_database: entry %d refused: %s\n", ident, writer->RefusalReason().c_str());
        return 1;
      }
    }
    writer->Close();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_bench_database: %s\n", error.what());
    return 1;
  }
  return 0;
}

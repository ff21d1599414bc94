// Random small molecules for the batch S-matrix benchmarks.
//
//   make_bench_database BASENAME COUNT [SEED]
//
// writes BASENAME.SLB and BASENAME.IDN with COUNT entries (identifiers 1..COUNT). Every molecule
// has 4 to 10 heavy atoms (C, N, O, S, Cl), is connected, often carries a Kekule benzene ring and
// sometimes a further ring, and is stored with its aromatic rings perceived, as an import would.
//
//   make_bench_database --sdf FILE COUNT [SEED]
//
// writes the same molecules (same seed, same order) as an SD file, Kekule rings as generated, for
// `kelsor-db create` and for a toolkit to read.
//
//   make_bench_database --aromatic-flags FILE
//
// prints one line per record of the Molfile / SD file: 1 when the import's aromatic ring
// perception gives it aromatic bonds, else 0 (a comparison with a toolkit that knows no
// aromaticity holds only where both are 0).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>

#include "molecule_maker.h"
#include "chem/element_table.h"
#include "chem/line_source.h"
#include "formats/molfile_reader.h"
#include "search/substructure.h"
#include "app/import.h"
#include "platform/message_pump.h"
#include "database/database_writer.h"
#include "structure/structure_set.h"

using namespace kelsor;
using kelsor::bench::TMoleculeMaker;

/// One V2000 record of Structure (atom numbers as in the structure, every bond once).
void WriteSdRecord(std::FILE* out, const TStructure& s, int number) {
  int bonds = 0;
  for (int i = 1; i <= s.AtomCount; ++i)
    for (int k = 1; k <= s.Atom(i).NeighbourCount; ++k) bonds += s.Atom(i).Neighbour(k) > i;
  std::fprintf(out, "molecule %d\n  make_bench_database\n\n%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", number,
               s.AtomCount, bonds);
  for (int i = 1; i <= s.AtomCount; ++i)
    std::fprintf(out, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", s.Atom(i).X * 0.1,
                 s.Atom(i).Y * 0.1, 0.0, ElementToSymbol(s.Atom(i).Element).c_str());
  for (int i = 1; i <= s.AtomCount; ++i)
    for (int k = 1; k <= s.Atom(i).NeighbourCount; ++k)
      if (s.Atom(i).Neighbour(k) > i) std::fprintf(out, "%3d%3d%3d  0\n", i, s.Atom(i).Neighbour(k), s.Atom(i).Bond(k));
  std::fprintf(out, "M  END\n$$$$\n");
}

int WriteSdFile(const char* fileName, int count, unsigned seed) {
  std::FILE* out = std::fopen(fileName, "w");
  if (out == nullptr) {
    std::fprintf(stderr, "make_bench_database: cannot create %s\n", fileName);
    return 1;
  }
  TMoleculeMaker maker(seed);
  TStructure s;
  for (int number = 1; number <= count; ++number) {
    maker.Make(s);
    WriteSdRecord(out, s, number);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

int PrintAromaticFlags(const char* fileName) {
  TLineSource file{std::string(fileName)};
  if (!file.IsOpen()) {
    std::fprintf(stderr, "make_bench_database: cannot open %s\n", fileName);
    return 1;
  }
  TQuietMessagePump pump;
  TStructure s;
  while (!file.AtEnd()) {
    std::int32_t ident = 0;
    ReadMolfileRecord(s, file, ident);
    PerceiveAromaticity(s, pump);
    TSubStructure work;
    work.Assign(s);
    std::printf("%d\n", work.HasAromaticBond() ? 1 : 0);
  }
  return 0;
}

int main(int argc, char** argv) {
  LoadElementTable();
  if (argc == 3 && std::string(argv[1]) == "--aromatic-flags") return PrintAromaticFlags(argv[2]);
  if (argc >= 4 && std::string(argv[1]) == "--sdf")
    return WriteSdFile(argv[2], std::atoi(argv[3]), argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 20261215u);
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

// The S-matrix computed with a general-purpose cheminformatics toolkit, as a speed and result
// reference for bench/toolkit_compare.sh: the fragments and the molecules are parsed from their SD
// files without sanitising (no aromaticity, no implicit hydrogens computed, hydrogens kept), and
// every pair gets one substructure match. Built and run by that script only; Kelsor never uses it.
//
//   toolkit_smatrix FRAGMENTS.sdf MOLECULES.sdf RESULT.txt
//
// RESULT.txt holds one line per molecule with one 0/1 per fragment, in file order: the layout of
// Kelsor's result file with the option word 64 (no delimiter, no identifiers, no size lines).
// With "-" as FRAGMENTS the molecules are only parsed (no matches, an empty line each).
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/Substruct/SubstructMatch.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: toolkit_smatrix FRAGMENTS.sdf MOLECULES.sdf RESULT.txt\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<RDKit::ROMol>> queries;
  if (std::string(argv[1]) != "-") {
    RDKit::SDMolSupplier fragments(argv[1], /*sanitize=*/false, /*removeHs=*/false);
    while (!fragments.atEnd()) queries.emplace_back(fragments.next());
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "toolkit_smatrix: cannot open %s\n", argv[2]);
    return 1;
  }
  RDKit::ForwardSDMolSupplier molecules(&in, /*takeOwnership=*/false, /*sanitize=*/false, /*removeHs=*/false);
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) return 1;
  long long pairs = 0, failures = 0;
  std::string line;
  RDKit::MatchVectType match;
  while (!molecules.atEnd()) {
    std::unique_ptr<RDKit::ROMol> molecule(molecules.next());
    if (!molecule) {
      if (molecules.atEnd()) break;
      ++failures;
    }
    line.assign(queries.size(), '0');
    for (std::size_t q = 0; q < queries.size(); ++q) {
      if (molecule && queries[q] && RDKit::SubstructMatch(*molecule, *queries[q], match)) line[q] = '1';
      ++pairs;
    }
    line += '\n';
    std::fputs(line.c_str(), out);
  }
  std::fclose(out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "toolkit_smatrix: %zu fragments, %lld pairs in %.3f s (%lld molecules not parsed)\n",
               queries.size(), pairs, seconds, failures);
  return 0;
}

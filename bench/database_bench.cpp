// Read speed of the structure database: entries per second of a walk with PartStructure, as the
// S-matrix run does it, over a database of a few thousand generated entries.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/smatrix_engine.h"
#include "platform/run_reporter.h"
#include "support/structure_builder.h"
#include "database/database.h"
#include "database/database_writer.h"

namespace {

using namespace kelsor;
using kelsor::testing::AddBond;

constexpr int EntryCount = 5000;

/// A ten-atom ring with a side chain, a formula, a name and a spectrum of 120 peaks; varies with I.
TStructureDatabaseEntry MakeEntry(int i) {
  auto e = std::make_unique<TStructureDatabaseEntry>();
  e->Ident = 100000 + i;
  e->CasNumber = 50000 + i;
  e->MolWeight = static_cast<std::int16_t>(100 + i % 300);
  TStructure& s = e->Structure;
  s.AtomCount = MaxAtoms;
  for (int a = 1; a <= MaxAtoms; ++a) {
    s.Atom(a).Element = static_cast<std::uint8_t>((a + i) % 3 == 0 ? 8 : 6);
    s.Atom(a).X = static_cast<std::int16_t>((a * 7 + i) % 64);
    s.Atom(a).Y = static_cast<std::int16_t>((a * 13 + i) % 64);
  }
  for (int a = 1; a <= 6; ++a) AddBond(s, a, a % 6 + 1, 4);
  for (int a = 7; a <= MaxAtoms; ++a) AddBond(s, a - 1 == 6 ? 1 + i % 6 : a - 1, a, 1 + (a + i) % 3);
  s.Atom(8).Charge = static_cast<std::int8_t>(i % 2);
  e->Formula = TFormula{};
  e->Formula.EntryCount = 3;
  const std::uint8_t elements[] = {6, 1, 8};
  for (int k = 0; k < 3; ++k) {
    e->Formula.Elements[k] = elements[k];
    e->Formula.Amounts[k] = static_cast<std::uint8_t>(2 + (i + k) % 20);
  }
  e->Name = "METHYLPHENYLKETON " + std::to_string(i);
  for (int p = 0; p < 120; ++p) {
    e->Spectrum.Masses[p] = 10 + p * 3 + i % 3;
    e->Spectrum.Intensities[p] = (p * 977 + i) % 8192;
  }
  e->Spectrum.PeakCount = 120;
  return *e;
}

/// Builds the database once per process in the temporary folder.
std::string BenchDataBase() {
  static const std::string base = [] {
    const std::string name =
        (std::filesystem::temp_directory_path() / ("kelsor_bench_db_" + std::to_string(::getpid()))).string();
    auto writer = TStructureDatabaseWriter::CreateNew(name);
    for (int i = 0; i < EntryCount; ++i) writer->Append(MakeEntry(i));
    writer->Close();
    std::atexit([] {
      const std::string n =
          (std::filesystem::temp_directory_path() / ("kelsor_bench_db_" + std::to_string(::getpid()))).string();
      std::filesystem::remove(n + ".SLB");
      std::filesystem::remove(n + ".IDN");
    });
    return name;
  }();
  return base;
}

void WalkDataBase(benchmark::State& state, TEntryParts parts) {
  auto db = TStructureDatabase::OpenExisting(BenchDataBase());
  if (!db) {
    state.SkipWithError("database did not open");
    return;
  }
  for (auto _ : state) {
    for (std::int32_t i = 0; i < db->Count(); ++i) benchmark::DoNotOptimize(db->Read(i, parts).Structure.AtomCount);
  }
  state.SetItemsProcessed(state.iterations() * db->Count());
  state.counters["blocks"] = db->BlockCount();
}

void BM_ReadStructure(benchmark::State& state) { WalkDataBase(state, PartStructure); }
void BM_ReadAllParts(benchmark::State& state) {
  WalkDataBase(state, PartFormula | PartSpectrum | PartStructure | PartExtra | PartName);
}

void BM_FindIdent(benchmark::State& state) {
  auto db = TStructureDatabase::OpenExisting(BenchDataBase());
  std::int32_t ident = 100000;
  for (auto _ : state) {
    TIndexRecord record;
    std::int32_t number = 0;
    benchmark::DoNotOptimize(db->FindIdent(ident, record, number));
    ident = 100000 + (ident * 7919 + 13) % EntryCount;
  }
  state.SetItemsProcessed(state.iterations());
}

/// The S-matrix run's block loaded from the database: Arg 0 the threads, Arg 1 whether every entry
/// is read in full (through Read) instead of decoded straight into compact form.
/// KELSOR_BENCH_BLOCK_DATABASE names another database to load (a base name, without extension).
void BM_LoadBlock(benchmark::State& state) {
  const char* other = std::getenv("KELSOR_BENCH_BLOCK_DATABASE");
  auto db = TStructureDatabase::OpenExisting(other != nullptr && *other != '\0' ? std::string(other) : BenchDataBase());
  if (!db) {
    state.SkipWithError("database did not open");
    return;
  }
  TRecordingReporter reporter;
  reporter.UnattendedRun = true;
  for (auto _ : state) {
    TMolecularBlock block;
    block.ReadEntriesInFull(state.range(1) != 0);
    benchmark::DoNotOptimize(block.Load(*db, 0, static_cast<int>(state.range(0)), reporter));
    benchmark::DoNotOptimize(block.Form(true).Screens);
  }
  state.SetItemsProcessed(state.iterations() * db->Count());
}

BENCHMARK(BM_LoadBlock)->Args({1, 1})->Args({1, 0})->Args({2, 1})->Args({2, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStructure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindIdent);

}  // namespace

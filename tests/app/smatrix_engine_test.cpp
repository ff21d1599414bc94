// The packed block of molecular structures: loading a database on several threads gives the
// block, the faults and the questions to the reporter that one thread gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "app/smatrix_engine.h"
#include "database/database.h"
#include "database/database_writer.h"
#include "platform/message_pump.h"
#include "platform/run_reporter.h"
#include "search/substructure.h"
#include "structure/structure_set.h"
#include "support/random_pairs.h"
#include "support/structure_builder.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

/// Flips bytes all over the data file of database Base and points a few index records nowhere.
void Damage(const std::string& base) {
  std::fstream data(base + ".SLB", std::ios::in | std::ios::out | std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
  for (std::size_t at = 977; at < bytes.size(); at += 7919) bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  data.seekp(0);
  data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  data.close();
  std::fstream index(base + ".IDN", std::ios::in | std::ios::out | std::ios::binary);
  const std::int32_t positions[] = {16384 * 999, 16384, -5, 16384 + 16383};
  for (int k = 0; k < 4; ++k) {
    index.seekp(static_cast<std::streamoff>((1500 + 2000 * k) * 8 + 4));
    index.write(reinterpret_cast<const char*>(&positions[k]), 4);
  }
}

/// Random structures (with explicit hydrogens, rings, several fragments), some of them damaged in
/// the data file and some index records pointing nowhere: 3 whole polling parts and a piece.
std::string WriteDamagedDatabase(const testing::TTempFolder& folder) {
  constexpr int Entries = 3 * 4096 + 517;
  testing::TRandomPairs random(4711);
  TStructureSet entry;
  TSubStructure unused;
  const std::string base = folder / "molecules";
  auto writer = TStructureDatabaseWriter::CreateNew(base);
  for (int j = 0; j < Entries; ++j) {
    random.Next(entry.Structure, unused);
    entry.Ident = 1000 + 3 * j;
    EXPECT_TRUE(writer->Append(entry)) << writer->RefusalReason();
  }
  writer->Close();
  Damage(base);
  return base;
}

/// Structures of every code a database can store (odd elements and bond codes, charges, isotopes,
/// explicit hydrogens), damaged as above.
std::string WriteAnyCodeDatabase(const testing::TTempFolder& folder) {
  constexpr int Entries = 2 * 4096 + 300;
  testing::TAnyCodePairs pairs(1812);
  TStructureSet entry;
  TStructure second;
  const std::string base = folder / "any_codes";
  auto writer = TStructureDatabaseWriter::CreateNew(base);
  for (int j = 0; j < Entries;) {
    pairs.Next(entry.Structure, second);
    entry.Ident = 10 + 2 * j;
    // Some structures have no coded form (a code above what the codes carry).
    if (writer->Append(entry)) ++j;
  }
  writer->Close();
  Damage(base);
  return base;
}

/// Other's form is built on Threads threads (the screens of the hydrogen form are built on first use).
void ExpectSameForm(TMolecularBlock& one, TMolecularBlock& other, bool hydrogens, int threads = 1) {
  const TMolecularBlock::TForm a = one.Form(hydrogens);
  const TMolecularBlock::TForm b = other.Form(hydrogens, threads);
  const std::int32_t n = one.Count();
  ASSERT_EQ(std::memcmp(a.Start, b.Start, sizeof(std::uint32_t) * static_cast<std::size_t>(n + 1)), 0);
  EXPECT_EQ(std::memcmp(a.Atoms, b.Atoms, sizeof(TCompactAtom) * a.Start[n]), 0);
  EXPECT_EQ(std::memcmp(a.Screens, b.Screens, sizeof(TMatchScreen) * static_cast<std::size_t>(n)), 0);
  ASSERT_EQ(a.HCounts == nullptr, b.HCounts == nullptr);
  if (a.HCounts != nullptr) {
    EXPECT_EQ(std::memcmp(a.HCounts, b.HCounts, a.Start[n]), 0);
  }
}

TEST(MolecularBlock, LoadsADamagedDatabaseOnSeveralThreadsAsOnOne) {
  testing::TTempFolder folder;
  const std::string base = WriteDamagedDatabase(folder);
  struct Case {
    TResultOptions options;
    int stopAt;
  };
  for (const Case c : {Case{0, 0}, Case{OptIdentity, 0}, Case{0, 2}, Case{0, 3}}) {
    SCOPED_TRACE("options " + std::to_string(c.options) + ", stop at " + std::to_string(c.stopAt));
    auto reference = TStructureDatabase::OpenExisting(base);
    ASSERT_NE(reference, nullptr);
    TMolecularBlock one;
    TRecordingReporter oneReporter;
    oneReporter.UnattendedRun = true;
    oneReporter.StopAtQuestion = c.stopAt;
    const bool oneDone = one.Load(*reference, c.options, 1, oneReporter);
    EXPECT_EQ(oneDone, c.stopAt == 0);
    ASSERT_GT(one.UnreadableEntries(), 4);
    for (int threads : {2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      auto db = TStructureDatabase::OpenExisting(base);
      TMolecularBlock several;
      TRecordingReporter reporter;
      reporter.UnattendedRun = true;
      reporter.StopAtQuestion = c.stopAt;
      EXPECT_EQ(several.Load(*db, c.options, threads, reporter), oneDone);
      EXPECT_EQ(reporter.Questions, oneReporter.Questions);
      ASSERT_EQ(several.Count(), one.Count());
      EXPECT_EQ(several.Idents(), one.Idents());
      EXPECT_EQ(several.UnreadableEntries(), one.UnreadableEntries());
      EXPECT_EQ(several.FirstUnreadableEntry(), one.FirstUnreadableEntry());
      // The set is left holding the same entry.
      EXPECT_EQ(db->Ident, reference->Ident);
      EXPECT_EQ(db->Structure.AtomCount, reference->Structure.AtomCount);
      EXPECT_EQ(db->EntryError(), reference->EntryError());
      ExpectSameForm(one, several, false);
      ExpectSameForm(one, several, true);
    }
  }
}

TEST(MolecularBlock, DecodesDatabaseEntriesStraightIntoTheBlockAsReadInFull) {
  testing::TTempFolder folder;
  for (const std::string& base : {WriteDamagedDatabase(folder), WriteAnyCodeDatabase(folder)}) {
    for (const TResultOptions options : {TResultOptions{0}, TResultOptions{OptIdentity}}) {
      SCOPED_TRACE(base + ", options " + std::to_string(options));
      auto reference = TStructureDatabase::OpenExisting(base);
      ASSERT_NE(reference, nullptr);
      TMolecularBlock inFull;
      inFull.ReadEntriesInFull(true);
      TRecordingReporter referenceReporter;
      referenceReporter.UnattendedRun = true;
      ASSERT_TRUE(inFull.Load(*reference, options, 1, referenceReporter));
      ASSERT_GT(inFull.UnreadableEntries(), 4);
      for (int threads : {1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        auto db = TStructureDatabase::OpenExisting(base);
        TMolecularBlock direct;
        TRecordingReporter reporter;
        reporter.UnattendedRun = true;
        ASSERT_TRUE(direct.Load(*db, options, threads, reporter));
        EXPECT_EQ(reporter.Questions, referenceReporter.Questions);
        ASSERT_EQ(direct.Count(), inFull.Count());
        EXPECT_EQ(direct.Idents(), inFull.Idents());
        EXPECT_EQ(direct.UnreadableEntries(), inFull.UnreadableEntries());
        EXPECT_EQ(direct.FirstUnreadableEntry(), inFull.FirstUnreadableEntry());
        ExpectSameForm(inFull, direct, false, threads);
        ExpectSameForm(inFull, direct, true, threads);
        const TMolecularBlock::TForm form = inFull.Form(false);
        for (std::int32_t j = 0; j < inFull.Count(); ++j) {
          const TAtom* expected = inFull.HeldApart(j);
          const TAtom* got = direct.HeldApart(j);
          ASSERT_EQ(got == nullptr, expected == nullptr) << "structure " << j;
          if (expected == nullptr) continue;
          EXPECT_EQ(std::memcmp(got, expected, sizeof(TAtom) * (form.Start[j + 1] - form.Start[j])), 0) << "structure " << j;
        }
      }
    }
  }
}

TEST(RowsOnOneThread, EndAfterTheStructureWhoseQuestionIsAnsweredNo) {
  // Five carbonyls searched for a carbonyl: every answer is a match, so the row shows how far the
  // search went. A stop at the last question still tells the caller to stop.
  TStructureSet set;
  set.Structure = testing::MakeStructure({6, 8}, {{1, 2, 2}});
  for (int j = 0; j < 5; ++j) ASSERT_TRUE(set.Append());
  TMolecularBlock block;
  TRecordingReporter loading;
  ASSERT_TRUE(block.Load(set, OptNoDelim, 1, loading));
  TSubStructure query;
  query.Assign(testing::MakeStructure({6, 8}, {{1, 2, 2}}));
  query.PrepareQuery();
  for (const int stopAt : {0, 1, 3, 5}) {
    SCOPED_TRACE("stop at question " + std::to_string(stopAt));
    TRecordingReporter reporter;
    reporter.StopAtQuestion = stopAt;
    TRowBits hits;
    const TRowQuery row{&query, block.Form(false), &hits};
    bool goOn = true;
    const std::int32_t complete = ComputeRows({&row, 1}, 5, 1, reporter, goOn);
    const std::int32_t expected = stopAt == 0 ? 5 : stopAt;
    EXPECT_EQ(complete, expected);
    EXPECT_EQ(goOn, stopAt == 0);
    EXPECT_EQ(reporter.Questions, expected);
    for (std::int32_t j = 0; j < expected; ++j) EXPECT_TRUE(RowBit(hits, j)) << "structure " << j;
  }
}

}  // namespace
}  // namespace kelsor

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "chem/kelsor_exception.h"
#include "database/database.h"
#include "database/database_codes.h"
#include "database/database_writer.h"
#include "database/name_dictionary.h"
#include "support/structure_builder.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

namespace fs = std::filesystem;

constexpr TEntryParts AllParts = PartFormula | PartSpectrum | PartStructure | PartExtra | PartName;

/// Random entries that use every field the coded form carries, over its whole range.
class EntryMaker {
 public:
  explicit EntryMaker(unsigned seed) : rng_(seed) {}

  TStructureDatabaseEntry Make(std::int32_t ident) {
    TStructureDatabaseEntry e;
    e.Ident = ident;
    e.CasNumber = Int(-100000, 99999999);
    e.MolWeight = static_cast<std::int16_t>(Int(-32768, 32767));
    for (auto& b : e.ExtraData) b = static_cast<std::uint8_t>(Int(0, 255));
    MakeFormula(e.Formula);
    MakeName(e.Name);
    MakeStructure(e.Structure);
    MakeSpectrum(e.Spectrum);
    return e;
  }

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void MakeFormula(TFormula& f) {
    f.EntryCount = static_cast<std::uint8_t>(Int(0, MaxFormulaEntries));
    for (int i = 0; i < f.EntryCount; ++i) {
      f.Elements[i] = static_cast<std::uint8_t>(Int(0, 127));
      f.Isotopes[i] = static_cast<std::uint8_t>(Int(0, 2) == 0 ? Int(0, 255) : 0);
      f.Amounts[i] = static_cast<std::uint8_t>(Int(0, 255));
    }
  }
  void MakeName(std::string& name) {
    name.clear();
    const int pieces = Int(0, 30);
    for (int i = 0; i < pieces; ++i) {
      if (Int(0, 1) == 0)
        name += NameDictionary[static_cast<std::size_t>(Int(0, NameFragmentCount - 1))];
      else
        name += static_cast<char>(Int(0, 127));
    }
  }
  void MakeStructure(TStructure& s) {
    s = TStructure{};
    s.AtomCount = static_cast<std::uint8_t>(Int(0, MaxAtoms));
    for (int i = 1; i <= s.AtomCount; ++i) {
      TAtom& a = s.Atom(i);
      a.Element = static_cast<std::uint8_t>(Int(0, 127));
      a.MassDiff = a.Element == 0 ? 0 : static_cast<std::int8_t>(Int(0, 1) == 0 ? Int(-128, 127) : 0);
      a.Charge = static_cast<std::int8_t>(Int(0, 1) == 0 ? Int(-7, 119) : 0);
      a.AtomFlags = static_cast<std::uint8_t>(Int(0, 255));  // the hydrogen count is not stored
      a.AtomLabel = static_cast<std::uint8_t>(Int(0, 255));  // nor the label
      a.X = static_cast<std::int16_t>(Int(0, 63));
      a.Y = static_cast<std::int16_t>(Int(0, 63));
    }
    for (int i = 1; i <= s.AtomCount; ++i)
      for (int j = i + 1; j <= s.AtomCount; ++j)
        if (Int(0, 2) == 0) testing::AddBond(s, i, j, Int(0, 14));
  }
  void MakeSpectrum(TMassPeaks& spectrum) {
    spectrum.PeakCount = 0;
    const int peaks = Int(0, 3) == 0 ? MaxPeaks : Int(0, 40);
    int mass = 0;
    for (int i = 0; i < peaks; ++i) {
      mass += Int(1, 60);
      if (mass > 65535) break;
      spectrum.Masses[i] = mass;
      spectrum.Intensities[i] = Int(0, 3) == 0 ? MaxCodedIntensity : Int(0, MaxCodedIntensity);
      ++spectrum.PeakCount;
    }
  }

  std::mt19937 rng_;
};

/// Compares the current entry with what was written; HCount and AtomLabel are not stored.
void ExpectEntry(const TStructureDatabase& db, const TStructureDatabaseEntry& e) {
  SCOPED_TRACE(e.Ident);
  EXPECT_EQ(db.EntryFault(), TEntryFault::None) << db.EntryError();
  EXPECT_EQ(db.Ident, e.Ident);
  EXPECT_EQ(db.CasNumber, e.CasNumber);
  EXPECT_EQ(db.MolWeight, e.MolWeight);
  EXPECT_EQ(db.ExtraData, e.ExtraData);
  EXPECT_EQ(db.Name, e.Name);
  ASSERT_EQ(db.Formula.EntryCount, e.Formula.EntryCount);
  for (int i = 0; i < e.Formula.EntryCount; ++i) {
    EXPECT_EQ(db.Formula.Elements[i], e.Formula.Elements[i]) << "formula entry " << i + 1;
    EXPECT_EQ(db.Formula.Amounts[i], e.Formula.Amounts[i]) << "formula entry " << i + 1;
    EXPECT_EQ(db.Formula.Isotopes[i], e.Formula.Isotopes[i]) << "formula entry " << i + 1;
  }
  ASSERT_EQ(db.Structure.AtomCount, e.Structure.AtomCount);
  for (int i = 1; i <= e.Structure.AtomCount; ++i) {
    TAtom want = e.Structure.Atom(i);
    want.SetHCount(0);
    want.AtomLabel = 0;
    const TAtom& got = db.Structure.Atom(i);
    SCOPED_TRACE("atom " + std::to_string(i));
    EXPECT_EQ(got.Element, want.Element);
    EXPECT_EQ(got.Charge, want.Charge);
    EXPECT_EQ(got.NeighbourCount, want.NeighbourCount);
    EXPECT_EQ(got.MassDiff, want.MassDiff);
    EXPECT_EQ(got.AtomFlags, want.AtomFlags);
    EXPECT_EQ(got.AtomLabel, 0);
    EXPECT_EQ(int{got.X}, int{want.X});
    EXPECT_EQ(int{got.Y}, int{want.Y});
    EXPECT_TRUE(std::equal(got.Neighbours, got.Neighbours + got.NeighbourCount, want.Neighbours));
    EXPECT_TRUE(std::equal(got.Bonds, got.Bonds + got.NeighbourCount, want.Bonds));
  }
  ASSERT_EQ(db.Spectrum->PeakCount, e.Spectrum.PeakCount);
  EXPECT_TRUE(std::equal(e.Spectrum.Masses, e.Spectrum.Masses + e.Spectrum.PeakCount, db.Spectrum->Masses));
  EXPECT_TRUE(std::equal(e.Spectrum.Intensities, e.Spectrum.Intensities + e.Spectrum.PeakCount,
                         db.Spectrum->Intensities));
}

class DataBaseWriter : public ::testing::Test {
 protected:
  std::string Base(const char* name = "db") const { return folder_ / name; }
  static std::vector<char> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testing::TTempFolder folder_;
};

TEST_F(DataBaseWriter, EverythingWrittenReadsBack) {
  EntryMaker maker(7);
  std::vector<TStructureDatabaseEntry> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(maker.Make((i * 7919) % 1000 - 500));  // unsorted, unique
  auto writer = TStructureDatabaseWriter::CreateNew(Base());
  for (const TStructureDatabaseEntry& e : entries) ASSERT_TRUE(writer->Append(e)) << writer->RefusalReason();
  writer->Close();

  auto db = TStructureDatabase::OpenExisting(Base());
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->Count(), 300);
  EXPECT_GT(db->BlockCount(), 3);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Ident < b.Ident; });
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(db->Fetch(i, AllParts));
    ExpectEntry(*db, entries[static_cast<std::size_t>(i)]);
  }
  EXPECT_FALSE(db->Fetch(300, AllParts));
}

TEST_F(DataBaseWriter, PacksRecordsIntoBlocksInAppendOrder) {
  EntryMaker maker(11);
  auto writer = TStructureDatabaseWriter::CreateNew(Base());
  std::vector<std::int32_t> appended;
  for (int i = 0; i < 200; ++i) {
    appended.push_back(1000 - i);
    ASSERT_TRUE(writer->Append(maker.Make(1000 - i)));
  }
  writer->Close();

  const std::vector<char> data = Contents(Base() + ".SLB");
  ASSERT_EQ(data.size() % 16384, 0u);
  auto db = TStructureDatabase::OpenExisting(Base());
  // Walking the data file from its first record visits the entries in the order they came.
  auto byteAt = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])); };
  std::int32_t block = 1;
  std::int32_t offset = 1;
  for (const std::int32_t ident : appended) {
    std::size_t at = static_cast<std::size_t>(block - 1) * 16384 + static_cast<std::size_t>(offset - 1);
    if (offset > 16382 || (byteAt(at) | byteAt(at + 1) << 8) == 0) {  // the used part of the block ends
      ++block;
      offset = 1;
      at = static_cast<std::size_t>(block - 1) * 16384;
    }
    ASSERT_LT(at + 6, data.size());
    const std::int32_t length = static_cast<std::int32_t>(byteAt(at) | byteAt(at + 1) << 8);
    EXPECT_LE(offset + 1 + length, 16384) << "record crosses its block end";
    const auto recordIdent =
        static_cast<std::int32_t>(byteAt(at + 2) | byteAt(at + 3) << 8 | byteAt(at + 4) << 16 | byteAt(at + 5) << 24);
    ASSERT_EQ(recordIdent, ident);
    TIndexRecord record;
    std::int32_t number = 0;
    ASSERT_TRUE(db->FindIdent(ident, record, number));
    EXPECT_EQ(record.EntryPosition, block * 16384 + offset);
    EXPECT_EQ(number, ident - 801);
    EXPECT_EQ(db->Read(number, PartName).Ident, ident);
    offset += 2 + length;
  }
  // Nothing follows the last record.
  const std::size_t end = static_cast<std::size_t>(block - 1) * 16384 + static_cast<std::size_t>(offset - 1);
  EXPECT_EQ(static_cast<std::int32_t>(data.size() / 16384), block);
  if (offset <= 16382) {
    EXPECT_EQ(byteAt(end) | byteAt(end + 1) << 8, 0u);
  }
}

TEST_F(DataBaseWriter, CopiesTheCurrentEntryOfASet) {
  EntryMaker maker(3);
  {
    auto writer = TStructureDatabaseWriter::CreateNew(Base("a"));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(writer->Append(maker.Make(i)));
    writer->Close();
  }
  auto source = TStructureDatabase::OpenExisting(Base("a"));
  auto copy = TStructureDatabaseWriter::CreateNew(Base("b"));
  for (std::int32_t i = 0; source->Fetch(i, AllParts); ++i) ASSERT_TRUE(copy->Append(*source)) << copy->RefusalReason();
  copy->Close();
  EXPECT_EQ(Contents(Base("a") + ".SLB"), Contents(Base("b") + ".SLB"));
  EXPECT_EQ(Contents(Base("a") + ".IDN"), Contents(Base("b") + ".IDN"));
}

TEST_F(DataBaseWriter, RefusesEntriesItCannotStore) {
  auto writer = TStructureDatabaseWriter::CreateNew(Base());
  TStructureDatabaseEntry entry;
  entry.Ident = 5;
  entry.Structure = testing::MakeStructure({6, 8}, {{1, 2, 2}});
  ASSERT_TRUE(writer->Append(entry));
  EXPECT_FALSE(writer->Append(entry));
  EXPECT_EQ(writer->RefusalReason(), "Entry 5: the identifier is already stored.");

  entry.Ident = 6;
  entry.Structure.Atom(2).X = 70;
  EXPECT_FALSE(writer->Append(entry));
  EXPECT_EQ(writer->RefusalReason(), "Entry 6: atom 2 lies at (70, 0), outside 0..63.");
  entry.Structure.Atom(2).X = 0;
  entry.Name = std::string(300, 'x');
  EXPECT_FALSE(writer->Append(entry));
  EXPECT_EQ(writer->RefusalReason(), "Entry 6: the name needs 300 codes, more than 255.");
  entry.Name.clear();
  EXPECT_TRUE(writer->Append(entry));
  EXPECT_EQ(writer->Count(), 2);
  writer->Close();
  EXPECT_FALSE(writer->Append(entry));
  EXPECT_EQ(writer->RefusalReason(), "Entry 6: the database is already closed.");

  auto db = TStructureDatabase::OpenExisting(Base());
  EXPECT_EQ(db->Count(), 2);
}

TEST_F(DataBaseWriter, RefusesARepeatedIdentifierWhateverOrderTheyCome) {
  // Rising identifiers first, then ones below, equal to the largest, negative, and repeats of
  // those taken after the first out-of-order one.
  struct TStep {
    std::int32_t Ident;
    bool Taken;
  };
  const std::vector<TStep> steps = {{-5, true}, {-5, false}, {10, true}, {20, true}, {30, true}, {20, false},
                                    {15, true}, {15, false}, {10, false}, {30, false}, {40, true},
                                    {40, false}, {-7, true},  {-7, false}, {41, true}, {-5, false}};
  auto writer = TStructureDatabaseWriter::CreateNew(Base());
  TStructureDatabaseEntry entry;
  entry.Structure = testing::MakeStructure({6, 8}, {{1, 2, 2}});
  std::vector<std::int32_t> taken;
  for (const TStep& step : steps) {
    entry.Ident = step.Ident;
    EXPECT_EQ(writer->Append(entry), step.Taken) << "identifier " << step.Ident;
    if (step.Taken) taken.push_back(step.Ident);
  }
  writer->Close();
  auto db = TStructureDatabase::OpenExisting(Base());
  ASSERT_EQ(db->Count(), static_cast<std::int32_t>(taken.size()));
  std::sort(taken.begin(), taken.end());
  for (std::int32_t i = 0; i < db->Count(); ++i) {
    ASSERT_TRUE(db->Fetch(i, AllParts));
    EXPECT_EQ(db->Ident, taken[static_cast<std::size_t>(i)]);
  }
}

TEST_F(DataBaseWriter, EmptyDatabaseOpensWithNoEntries) {
  TStructureDatabaseWriter::CreateNew(Base())->Close();
  auto db = TStructureDatabase::OpenExisting(Base());
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Count(), 0);
  EXPECT_EQ(db->BlockCount(), 0);
  EXPECT_FALSE(db->Fetch(0, AllParts));
  EXPECT_THROW(db->Read(0, AllParts), EKelsorException);
}

TEST_F(DataBaseWriter, ReportsFilesThatCannotBeCreated) {
  const std::string base = (folder_.Path() / "missing" / "db").string();
  try {
    TStructureDatabaseWriter::CreateNew(base);
    FAIL() << "no error";
  } catch (const EKelsorException& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create the database file " + base + ".SLB.");
  }
}

}  // namespace
}  // namespace kelsor

/*
 * Checks the reading of database files against files whose bytes are put together by hand. A
 * RawRecord turns into the bytes of one record, a DbImage sets such records into blocks of 16384
 * bytes and collects the index entries that point at them, and the fixture writes both to a
 * temporary folder and opens them as a database. Most tests start from one image of three entries
 * and change a few bytes or one index position before opening. The damage and garbage tests also
 * compare reads made from two threads with reads made from one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chem/kelsor_exception.h"
#include "database/database.h"
#include "database/database_record.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---- Building database files byte by byte from the documented layout ----

void PutLE(Bytes& out, std::uint32_t value, int size) {
  // Lowest byte first: the position 16385 (0x4001) in 4 bytes gives 01 40 00 00. Size may be 4 at
  // most, as a shift by 32 or more is undefined for this type.
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/// The sections of one record payload, each as raw codes.
struct RawRecord {
  std::int32_t Ident = 0;
  std::int32_t Cas = 0;
  std::int16_t MolWeight = 0;
  Bytes Formula, Name, Structure;
  // Kept apart from the size of Spectrum, so that an empty spectrum section can be told from none.
  // While this is false, Payload leaves out whatever Spectrum holds.
  bool HasSpectrum = false;
  Bytes Spectrum;
};

// Writes a fixed header of 4 + 4 + 2 + 28 + 4 = 42 bytes, then the sections, each behind its own
// length. The damage offsets further down count on this order and on the 42.
Bytes Payload(const RawRecord& r) {
  Bytes p;
  PutLE(p, static_cast<std::uint32_t>(r.Ident), 4);
  PutLE(p, static_cast<std::uint32_t>(r.Cas), 4);
  PutLE(p, static_cast<std::uint16_t>(r.MolWeight), 2);
  // The values 1 to 28 let the test tell a shifted or reordered copy from a right one.
  for (int i = 1; i <= 28; ++i) p.push_back(static_cast<std::uint8_t>(i));  // extra data
  PutLE(p, 0xDEADBEEF, 4);                                                  // reserved
  // One byte holds the length, so a formula or name of more than 255 codes would wrap and no
  // longer match the bytes that follow.
  p.push_back(static_cast<std::uint8_t>(r.Formula.size()));
  p.insert(p.end(), r.Formula.begin(), r.Formula.end());
  p.push_back(static_cast<std::uint8_t>(r.Name.size()));
  p.insert(p.end(), r.Name.begin(), r.Name.end());
  // Bit 15 of the length says that a spectrum section follows, which leaves 15 bits for the length
  // itself. Record A has 18 codes and a spectrum, giving 0x8012, stored as 12 80.
  PutLE(p, static_cast<std::uint32_t>(r.Structure.size() | (r.HasSpectrum ? 0x8000 : 0)), 2);
  p.insert(p.end(), r.Structure.begin(), r.Structure.end());
  if (r.HasSpectrum) {
    PutLE(p, static_cast<std::uint32_t>(r.Spectrum.size()), 2);
    p.insert(p.end(), r.Spectrum.begin(), r.Spectrum.end());
  }
  return p;
}

/// A data file and an index file as bytes; records are placed at chosen block offsets.
struct DbImage {
  // Grows by whole blocks filled with zeros, so the space behind a block's last record reads as a
  // length of 0.
  Bytes Data;
  Bytes Index;

  /// Places a record at a 1-based offset of block Block; returns its entry position.
  std::int32_t Place(int block, int offset, const Bytes& payload) {
    // Blocks and offsets both count from 1 here, but the vector counts from 0: block 2, offset 1
    // is byte 16384.
    const std::size_t at = static_cast<std::size_t>(block - 1) * 16384 + static_cast<std::size_t>(offset - 1);
    if (Data.size() < static_cast<std::size_t>(block) * 16384) Data.resize(static_cast<std::size_t>(block) * 16384, 0);
    // The two length bytes count the payload only, not themselves, so the next record starts
    // payload size + 2 further on. The caller must see to it that the record ends inside its
    // block.
    Data[at] = static_cast<std::uint8_t>(payload.size());
    Data[at + 1] = static_cast<std::uint8_t>(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), Data.begin() + static_cast<std::ptrdiff_t>(at + 2));
    // Block 1 starts at 16384 and not at 0, so the first record of the file has position 16385.
    // Dividing a position by 16384 gives the block, and the remainder is the offset.
    return block * 16384 + offset;
  }
  // Entries land in the order of the calls; FindIdent is tested only on images whose identifiers
  // ascend.
  void AddIndex(std::int32_t ident, std::int32_t position) {
    PutLE(Index, static_cast<std::uint32_t>(ident), 4);
    PutLE(Index, static_cast<std::uint32_t>(position), 4);
  }
  /// Byte I of the data file seen as block Block, 1-based offset Offset.
  std::uint8_t& At(int block, int offset) { return Data[static_cast<std::size_t>(block - 1) * 16384 + offset - 1]; }
};

// Atom 1: C at (5, 9), property bits 0x30 and stereo flag, double bond to 2, single bond to 3.
// Atom 2: O-18 at (10, 63), double bond to 1. Atom 3: N+ at (0, 0), single bond to 1.
const Bytes ThreeAtoms{6, 5 | (1 << 6), 2 | 0xB0, 2 + 128, 2 + 16 * 1, 3,
                       8 | 0x80, 2 - 16 + 128, 10 | (3 << 6), 15, 1, 2,
                       7, 0, 0, 1 + 128, 1 + 16 * 15, 1 + 8};
// One Cl atom with charge -1 and no neighbours.
const Bytes ChlorideIon{17, 0, 0, 128, 0xF0, 7};

// A record that uses every section. In the formula, 0x80 on the element says that an isotope comes
// before the amount: 6, 1 is one carbon, and 1 | 0x80, 2, 4 is four hydrogens of mass 2. In the
// structure codes one byte holds two bonds, the first in the low half: 2 + 16 * 1 is the double
// bond to atom 2 and the single bond to atom 3.
RawRecord RecordA() {
  RawRecord r;
  r.Ident = 10;
  r.Cas = 123456;
  r.MolWeight = -2;
  r.Formula = {6, 1, 1 | 0x80, 2, 4};
  r.Name = {139, 166};
  r.Structure = ThreeAtoms;
  r.HasSpectrum = true;
  r.Spectrum = {135, 104, 255, 5};
  return r;
}
// Shows a charge without neighbours: the place of the first neighbour is 0 with 128 added, 15 in
// the upper half of the next byte announces the charge, and the charge is stored plus 8, so 7
// means -1 just as 1 + 8 means +1 in record A. Formula and name are short, and there is no
// spectrum.
RawRecord RecordB() {
  RawRecord r;
  r.Ident = 20;
  r.Formula = {17 | 0x80, 37, 1};
  r.Name = {'A', 'b'};
  r.Structure = ChlorideIon;
  return r;
}
// The smallest record with an atom: empty formula and name, one carbon at (0, 0), and a last 0
// that ends its neighbours. Its payload is 42 + 1 + 1 + 2 + 4 = 50 bytes.
RawRecord RecordC() {
  RawRecord r;
  r.Ident = 30;
  r.Structure = {6, 0, 0, 0};
  return r;
}

/// Identifiers 10 and 20 in block 1 (A at offset 1, B right after it), 30 at offset 1 of block 2.
DbImage ThreeEntryImage() {
  // Payload A has 42 + 6 + 3 + 20 + 6 = 77 bytes, so B starts at offset 1 + 2 + 77 = 80. Entry
  // numbers count from 0, which makes the identifier of entry i equal to (i + 1) * 10, a rule the
  // damage test uses.
  DbImage image;
  const Bytes a = Payload(RecordA());
  image.AddIndex(10, image.Place(1, 1, a));
  image.AddIndex(20, image.Place(1, static_cast<int>(1 + 2 + a.size()), Payload(RecordB())));
  image.AddIndex(30, image.Place(2, 1, Payload(RecordC())));
  return image;
}

// An index entry takes 8 bytes, the identifier and then the position, so only the last four of
// them change. The records stay where they are.
void SetIndexPosition(DbImage& image, int entry, std::int32_t position) {
  for (int k = 0; k < 4; ++k) image.Index[entry * 8 + 4 + k] = static_cast<std::uint8_t>(position >> (8 * k));
}

// Holds the folder in which a test's files live. GoogleTest makes a new fixture object for every
// test, so no test sees the folder object of another.
class DataBaseFiles : public ::testing::Test {
 protected:
  std::string Base() const { return folder_ / "db"; }
  static void WriteFile(const fs::path& path, const Bytes& bytes) {
    // Binary mode keeps byte 10 from being turned into a line end of two bytes on Windows, which
    // would shift all that follows; trunc drops what an earlier image left behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Always writes under the same base name, so a second call in one test overwrites the first
  // image. The result is null when the database can't be opened, and tests that expect that
  // compare it with nullptr.
  std::unique_ptr<TStructureDatabase> Open(const DbImage& image, const char* dataExt = ".SLB", const char* indexExt = ".IDN") {
    WriteFile(Base() + dataExt, image.Data);
    WriteFile(Base() + indexExt, image.Index);
    return TStructureDatabase::OpenExisting(Base());
  }

  testing::TTempFolder folder_;
};


TEST_F(DataBaseFiles, ReadsEveryPartOfAHandMadeRecord) {
  auto db = Open(ThreeEntryImage());
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Count(), 3);
  EXPECT_EQ(db->BlockCount(), 2);
  ASSERT_TRUE(db->Fetch(0, AllParts));
  EXPECT_EQ(db->EntryFault(), TEntryFault::None) << db->EntryError();
  EXPECT_EQ(db->Ident, 10);
  EXPECT_EQ(db->CasNumber, 123456);
  EXPECT_EQ(db->MolWeight, -2);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(db->ExtraData[i], i + 1);
  // The two name codes 139 and 166 stand for whole pieces of text, while plain letters, as in
  // record B, stand for themselves.
  EXPECT_EQ(db->Name, "METHYLETHER");

  ASSERT_EQ(db->Formula.EntryCount, 2);
  EXPECT_EQ(db->Formula.Elements[0], 6);
  EXPECT_EQ(db->Formula.Amounts[0], 1);
  EXPECT_EQ(db->Formula.Isotopes[0], 0);
  EXPECT_EQ(db->Formula.Elements[1], 1);
  // The formula keeps the mass number of an isotope, here 2, and 0 for an element without one; an
  // atom of the structure keeps the difference from the usual mass, so O-18 has MassDiff 2.
  EXPECT_EQ(db->Formula.Isotopes[1], 2);
  EXPECT_EQ(db->Formula.Amounts[1], 4);

  const TStructure& s = db->Structure;
  ASSERT_EQ(s.AtomCount, 3);
  EXPECT_EQ(s.Atom(1).Element, 6);
  EXPECT_EQ(int{s.Atom(1).X}, 5);
  // X takes 6 bits of the second byte. Y is spread over two: its two low bits sit on top of X and
  // the rest in the low half of the third byte, so 1 + 4 * 2 = 9 here, and 3 + 4 * 15 = 63 for
  // atom 2.
  EXPECT_EQ(int{s.Atom(1).Y}, 9);
  // The upper half of the third byte comes through unshifted, the lower half belongs to Y.
  EXPECT_EQ(s.Atom(1).AtomFlags, 0xB0);
  ASSERT_EQ(s.Atom(1).NeighbourCount, 2);
  EXPECT_EQ(s.Atom(1).Neighbour(1), 2);
  EXPECT_EQ(s.Atom(1).Bond(1), 2);
  EXPECT_EQ(s.Atom(1).Neighbour(2), 3);
  EXPECT_EQ(s.Atom(1).Bond(2), 1);
  EXPECT_EQ(s.Atom(2).Element, 8);
  EXPECT_EQ(s.Atom(2).MassDiff, 2);
  EXPECT_EQ(int{s.Atom(2).X}, 10);
  EXPECT_EQ(int{s.Atom(2).Y}, 63);
  EXPECT_EQ(s.Atom(3).Charge, 1);
  EXPECT_EQ(s.Atom(3).NeighbourCount, 1);
  EXPECT_TRUE(s.IsValid());

  ASSERT_EQ(db->Spectrum->PeakCount, 2);
  EXPECT_EQ(db->Spectrum->Masses[1], 65);
  EXPECT_EQ(db->Spectrum->Intensities[0], 1000);

  ASSERT_TRUE(db->Fetch(1, AllParts));
  EXPECT_EQ(db->Ident, 20);
  EXPECT_EQ(db->Name, "Ab");
  EXPECT_EQ(db->Formula.Isotopes[0], 37);
  EXPECT_EQ(db->Structure.Atom(1).Charge, -1);
  EXPECT_EQ(db->Structure.Atom(1).NeighbourCount, 0);
  // The current entry keeps a spectrum object even for a record without one, and an empty spectrum
  // has no peaks. The record read before had two, which must not linger.
  EXPECT_EQ(db->Spectrum->PeakCount, 0);
}

TEST_F(DataBaseFiles, ReadLoadsOnlyTheRequestedParts) {
  auto db = Open(ThreeEntryImage());
  // Read returns an entry of its own, in which parts that were not asked for stay at their
  // defaults; the spectrum is then a null pointer and not an empty object.
  const TEntry entry = db->Read(0, PartStructure);
  EXPECT_EQ(entry.Structure.AtomCount, 3);
  EXPECT_EQ(entry.Name, "");
  EXPECT_EQ(entry.Formula.EntryCount, 0);
  EXPECT_EQ(entry.Spectrum, nullptr);
  EXPECT_EQ(entry.ExtraData[0], 0);
  EXPECT_EQ(entry.CasNumber, 123456);  // the fixed numbers come with every read
  EXPECT_EQ(entry.Ident, 10);

  ASSERT_TRUE(db->Fetch(0, AllParts));
  EXPECT_EQ(db->Name, "METHYLETHER");
  ASSERT_TRUE(db->Fetch(0, PartStructure));  // Fetch clears what it does not load, except ExtraData
  EXPECT_EQ(db->Structure.AtomCount, 3);
  EXPECT_EQ(db->Name, "");
  EXPECT_EQ(db->Formula.EntryCount, 0);
  EXPECT_EQ(db->Spectrum->PeakCount, 0);
  EXPECT_EQ(db->CasNumber, 123456);
  // Still the value from the fetch of all parts above, since this fetch did not ask for the extra
  // data.
  EXPECT_EQ(db->ExtraData[0], 1);
}

TEST_F(DataBaseFiles, WalksEntriesInIndexOrderAndFollowsPositions) {
  auto db = Open(ThreeEntryImage());
  const std::int32_t expected[] = {10, 20, 30};
  std::int32_t i = 0;
  while (db->Fetch(i, PartStructure)) {
    // Stops the test if Fetch goes on past the last entry, before expected is read out of its
    // bounds.
    ASSERT_LT(i, 3);
    EXPECT_EQ(db->Ident, expected[i]);
    ++i;
  }
  EXPECT_EQ(i, 3);
  EXPECT_EQ(db->Structure.AtomCount, 0);  // past the end the entry is cleared
  EXPECT_FALSE(db->Fetch(-1, PartStructure));
  // A number outside the index is a normal end for Fetch, which returns false, but an error for
  // Read, which throws.
  EXPECT_THROW(db->Read(3, PartStructure), EKelsorException);
  EXPECT_THROW(db->Read(-1, PartStructure), EKelsorException);
}

TEST_F(DataBaseFiles, PositionAtTheEndOfABlocksUsedPartLeadsToTheNextBlock) {
  // Offset just behind B, where the length reads 0: 16384 + 1 + 2 * 2 + 77 + 57 = 16523. The other
  // position, offset 16383, is the last at which the two length bytes still fit into the block.
  const std::int32_t endOfB = 1 * 16384 + 1 + 2 * 2 + static_cast<std::int32_t>(Payload(RecordA()).size() +
                                                                                   Payload(RecordB()).size());
  for (const std::int32_t position : {endOfB, 1 * 16384 + 16383}) {
    SCOPED_TRACE(position);
    DbImage image = ThreeEntryImage();
    SetIndexPosition(image, 1, position);
    auto db = Open(image);
    const TEntry entry = db->Read(1, PartStructure);
    EXPECT_EQ(entry.Fault, TEntryFault::None) << entry.Error;
    // The index entry says 20, but the record reached is C in block 2: the identifier of a record
    // that was read comes from the record itself.
    EXPECT_EQ(entry.Ident, 30);
  }
}

TEST_F(DataBaseFiles, DatabasesOpenTogetherReadTheirOwnBlocks) {
  auto first = Open(ThreeEntryImage());
  DbImage image;
  RawRecord record = RecordC();
  record.Ident = 77;
  image.AddIndex(77, image.Place(1, 1, Payload(record)));
  // Written by hand because Open would overwrite the files of the first database.
  WriteFile(folder_.Path() / "second.SLB", image.Data);
  WriteFile(folder_.Path() / "second.IDN", image.Index);
  for (int round = 0; round < 2; ++round) {
    // Block 1 of each in turn: neither may be given the other's.
    auto second = TStructureDatabase::OpenExisting((folder_.Path() / "second").string());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Read(0, PartStructure).Ident, 10);
    EXPECT_EQ(second->Read(0, PartStructure).Ident, 77);
    EXPECT_EQ(first->Read(1, PartStructure).Ident, 20);
  }
}

// A miss gives the number the identifier would take if it were inserted: 25 lies between 20 and 30
// and gives 2, and 40 gives 3, one past the last entry.
TEST_F(DataBaseFiles, FindIdentGivesRecordOrInsertionPoint) {
  auto db = Open(ThreeEntryImage());
  struct Case {
    std::int32_t ident;
    bool found;
    std::int32_t number;
  } cases[] = {{20, true, 1}, {10, true, 0}, {30, true, 2}, {25, false, 2}, {15, false, 1}, {5, false, 0}, {40, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    TIndexRecord record;
    std::int32_t number = -1;
    EXPECT_EQ(db->FindIdent(c.ident, record, number), c.found);
    EXPECT_EQ(number, c.number);
    if (c.found) {
      EXPECT_EQ(record.Ident, c.ident);
      EXPECT_EQ(db->Read(number, PartName).Ident, c.ident);
    } else {
      // After a miss the database also keeps the insertion point as its index position.
      EXPECT_EQ(db->IndexPosition(), c.number);
    }
  }
}

TEST_F(DataBaseFiles, FindIdentSearchesLargeIndex) {
  DbImage image;
  const std::int32_t position = image.Place(1, 1, Payload(RecordC()));
  // A data file of blocks enough for 1000 entries: an index of more is refused at opening.
  image.Place(3, 1, Payload(RecordC()));
  // All entries may share one record, since this test searches the index and reads no entry.
  for (int i = 0; i < 1000; ++i) image.AddIndex(3 * i, position);
  auto db = Open(image);
  for (std::int32_t ident = -1; ident < 3001; ++ident) {
    TIndexRecord record;
    std::int32_t number = -1;
    const bool found = db->FindIdent(ident, record, number);
    ASSERT_EQ(found, ident >= 0 && ident < 3000 && ident % 3 == 0) << ident;
    // The number of entries below ident, with identifiers 0, 3, 6 and so on up to 2997: 3 gives 5
    // / 3 = 1, 4 gives 6 / 3 = 2, and 3000 gives 1000, the end of the index.
    ASSERT_EQ(number, ident < 0 ? 0 : (ident + 2) / 3) << ident;
  }
}

TEST_F(DataBaseFiles, EmptyIndexHasNoEntries) {
  // Both files exist with 0 bytes, which counts as an empty database and not as a missing one.
  auto db = Open(DbImage{});
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Count(), 0);
  EXPECT_FALSE(db->Fetch(0, AllParts));
  TIndexRecord record;
  std::int32_t number = -1;
  EXPECT_FALSE(db->FindIdent(7, record, number));
  EXPECT_EQ(number, 0);
}

TEST_F(DataBaseFiles, OpensLowerCaseExtensionsAndRefusesMissingFiles) {
  EXPECT_EQ(TStructureDatabase::OpenExisting(Base()), nullptr);
  WriteFile(Base() + ".SLB", {});
  EXPECT_EQ(TStructureDatabase::OpenExisting(Base()), nullptr);  // no index file
  // The empty upper-case file must go first, or it could be found in place of the lower-case one.
  fs::remove(Base() + ".SLB");
  auto db = Open(ThreeEntryImage(), ".slb", ".idn");
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->DataFileName(), Base() + ".slb");
  EXPECT_EQ(db->Count(), 3);
  fs::create_directory(Base() + "2.SLB");
  WriteFile(Base() + "2.IDN", {});
  EXPECT_EQ(TStructureDatabase::OpenExisting(Base() + "2"), nullptr);  // a folder is no data file
}

TEST(StoredDataBase, ReadsTheThreeEntryFixture) {
  // tests/data/database/three.{SLB,IDN}: written by the database writer, kept to catch format drift.
  auto db = TStructureDatabase::OpenExisting(std::string(KELSOR_TEST_DATA_DIR) + "/database/three");
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->Count(), 3);
  const char* names[] = {"ETHANOL", "ACETATE-1-13C", "BENZENE"};
  const int atoms[] = {3, 4, 6};
  for (std::int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(db->Fetch(i, PartStructure | PartName | PartFormula | PartSpectrum));
    EXPECT_EQ(db->EntryFault(), TEntryFault::None);
    EXPECT_EQ(db->Ident, i + 1);
    EXPECT_EQ(db->Name, names[i]);
    EXPECT_EQ(db->Structure.AtomCount, atoms[i]);
    EXPECT_TRUE(db->Structure.IsValid());
  }
  // The loop has left the last entry, benzene, as the current one.
  EXPECT_EQ(db->MolWeight, 78);
  EXPECT_EQ(db->CasNumber, 71432);
  EXPECT_EQ(db->Structure.Atom(6).Bond(1), BondAromatic);
  ASSERT_EQ(db->Spectrum->PeakCount, 6);
  EXPECT_EQ(db->Spectrum->Masses[4], 78);
  EXPECT_EQ(db->Spectrum->Intensities[4], 1000);

  ASSERT_TRUE(db->Fetch(1, PartStructure | PartFormula));
  EXPECT_EQ(db->Structure.Atom(2).MassDiff, 1);
  EXPECT_EQ(db->Structure.Atom(2).AtomFlags, 0x10);
  EXPECT_EQ(db->Structure.Atom(3).Charge, -1);
  // Labelled and plain carbon are separate formula entries, so acetate has four instead of three.
  EXPECT_EQ(db->Formula.EntryCount, 4);
  EXPECT_EQ(db->Formula.Isotopes[1], 13);
}

// ---- Damaged files: every entry is still reached, and a damaged one says why ----

void ExpectSameEntry(const TEntry& a, const TEntry& b) {
  // An ASSERT in a helper leaves only the helper, not the test. That is enough here: the counts
  // are compared first, so no later line reads past the shorter entry.
  EXPECT_EQ(a.Ident, b.Ident);
  EXPECT_EQ(a.CasNumber, b.CasNumber);
  EXPECT_EQ(a.MolWeight, b.MolWeight);
  EXPECT_EQ(a.Fault, b.Fault);
  EXPECT_EQ(a.Error, b.Error);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.ExtraData, b.ExtraData);
  ASSERT_EQ(a.Formula.EntryCount, b.Formula.EntryCount);
  // Compares all bytes, those of unused formula places too, so leftovers from another read would
  // show.
  EXPECT_EQ(std::memcmp(&a.Formula, &b.Formula, sizeof(TFormula)), 0);
  ASSERT_EQ(a.Structure.AtomCount, b.Structure.AtomCount);
  EXPECT_EQ(std::memcmp(a.Structure.Atoms, b.Structure.Atoms, sizeof(TAtom) * a.Structure.AtomCount), 0);
  ASSERT_EQ(a.Spectrum != nullptr, b.Spectrum != nullptr);
  if (a.Spectrum) {
    ASSERT_EQ(a.Spectrum->PeakCount, b.Spectrum->PeakCount);
    for (int k = 0; k < a.Spectrum->PeakCount; ++k) {
      EXPECT_EQ(a.Spectrum->Masses[k], b.Spectrum->Masses[k]);
      EXPECT_EQ(a.Spectrum->Intensities[k], b.Spectrum->Intensities[k]);
    }
  }
}

/// Read gives every entry the same on any thread and in any order: one thread reads the entries
/// backwards while this one reads them forwards, so that the blocks they read alternate; and the
/// current-entry walk leaves what Read gives.
void ExpectReadsAgree(TStructureDatabase& db) {
  const auto n = static_cast<std::size_t>(db.Count());
  std::vector<TEntry> serial;
  for (std::int32_t i = 0; i < db.Count(); ++i) serial.push_back(db.Read(i, AllParts));
  // Sized beforehand, so each thread writes to elements of its own vector and no growth moves
  // them.
  std::vector<TEntry> forward(n), backward(n);
  std::thread other([&] {
    for (std::size_t i = n; i-- > 0;) backward[i] = db.Read(static_cast<std::int32_t>(i), AllParts);
  });
  for (std::size_t i = 0; i < n; ++i) forward[i] = db.Read(static_cast<std::int32_t>(i), AllParts);
  // Must come before the comparisons, which read what the other thread writes, and before Fetch,
  // which changes the current entry of the shared database.
  other.join();
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    ExpectSameEntry(serial[i], forward[i]);
    ExpectSameEntry(serial[i], backward[i]);
    ASSERT_TRUE(db.Fetch(static_cast<std::int32_t>(i), AllParts));
    EXPECT_EQ(db.Ident, serial[i].Ident);
    EXPECT_EQ(db.EntryFault(), serial[i].Fault);
    EXPECT_EQ(db.EntryError(), serial[i].Error);
    ASSERT_EQ(db.Structure.AtomCount, serial[i].Structure.AtomCount);
    EXPECT_EQ(std::memcmp(db.Structure.Atoms, serial[i].Structure.Atoms, sizeof(TAtom) * db.Structure.AtomCount), 0);
  }
}

// One way to spoil the three-entry image. The change must hurt only the entry named here, as the
// test expects the other two to read without fault.
struct DamageCase {
  const char* name;
  std::function<void(DbImage&)> damage;
  int entry;              // the entry that suffers
  TEntryFault fault;
  std::string error;      // the message after the file name
};

class DamagedDataBase : public DataBaseFiles, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDataBase, ReportsTheDamagedEntryAndReadsTheOthers) {
  const DamageCase& c = GetParam();
  DbImage image = ThreeEntryImage();
  c.damage(image);
  auto db = Open(image);
  ASSERT_NE(db, nullptr);
  std::int32_t i = 0;
  while (db->Fetch(i, AllParts)) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(db->Structure.IsValid());
    if (i == c.entry) {
      EXPECT_EQ(db->EntryFault(), c.fault);
      const std::string error = db->EntryError();
      // The message starts with the file name, which differs with each temporary folder, so only
      // the text after the first ": " is compared.
      const std::size_t cut = error.find(": ");
      ASSERT_NE(cut, std::string::npos) << error;
      EXPECT_EQ(error.substr(cut + 2), c.error);
      EXPECT_NE(error.find(folder_.Path().string()), std::string::npos) << error;
      // Holds for a damaged entry as well. When the index points to no record, the identifier can
      // only come from the index entry.
      EXPECT_EQ(db->Ident, (i + 1) * 10);
      // A corrupt entry gives back none of its parts, even those that were decoded before the
      // fault. An entry with too many atoms is not held to this.
      if (c.fault == TEntryFault::Corrupt) {
        EXPECT_EQ(db->Structure.AtomCount, 0);
        EXPECT_EQ(db->Name, "");
        EXPECT_EQ(db->Formula.EntryCount, 0);
        EXPECT_EQ(db->Spectrum->PeakCount, 0);
      }
    } else {
      EXPECT_EQ(db->EntryFault(), TEntryFault::None) << db->EntryError();
      EXPECT_EQ(db->Ident, (i + 1) * 10);
      EXPECT_GT(db->Structure.AtomCount, 0);
    }
    ++i;
  }
  EXPECT_EQ(i, 3);
  ExpectReadsAgree(*db);
}

/// Offset (1-based, in block 1) of the first payload byte of record A.
constexpr int A = 3;
/// Offsets inside record A's payload: formula length byte, name length byte, structure header.
constexpr int AFormula = A + 42;
// With the length byte and 5 codes of the formula passed over, the offsets are 45 for the formula,
// 51 for the name, 54 for the structure header and 74 for the spectrum length. They follow from
// the section sizes in RecordA and must change with them.
constexpr int AName = AFormula + 1 + 5;
constexpr int AStructure = AName + 1 + 2;
constexpr int ASpectrum = AStructure + 2 + 18;

// C is the last record of its block, so a longer one can take its place without touching another.
void ReplaceStructureOfC(DbImage& image, const Bytes& codes) {
  RawRecord c = RecordC();
  c.Structure = codes;
  image.Place(2, 1, Payload(c));
}

// Each change is aimed at one check. CutFormulaGroup clears the isotope mark of 1 | 0x80, so 1, 2
// becomes a whole group and the 4 is left without an amount. StructurePastRecord claims 30 codes
// where 18 + 2 + 4 = 24 bytes are left. RecordLongerThanBlock claims 0x3FFF = 16383 bytes where
// the block has 16382 after the length.
const DamageCase DamageCases[] = {
    {"RecordLongerThanBlock", [](DbImage& im) { im.At(2, 1) = 0xFF, im.At(2, 2) = 0x3F; }, 2,
     TEntryFault::Corrupt, "its length 16383 runs past the end of the block."},
    {"RecordShorterThanHeader", [](DbImage& im) { im.At(2, 1) = 20, im.At(2, 2) = 0; }, 2,
     TEntryFault::Corrupt, "the record of 20 bytes is shorter than its fixed header."},
    {"FormulaPastRecord", [](DbImage& im) { im.At(1, AFormula) = 200; }, 0,
     TEntryFault::Corrupt, "the formula section runs past the end of the record."},
    {"NamePastRecord", [](DbImage& im) { im.At(1, AName) = 100; }, 0,
     TEntryFault::Corrupt, "the name section runs past the end of the record."},
    {"StructurePastRecord", [](DbImage& im) { im.At(1, AStructure) = 30; }, 0,
     TEntryFault::Corrupt, "the structure section runs past the end of the record."},
    {"SpectrumPastRecord", [](DbImage& im) { im.At(1, ASpectrum) = 5; }, 0,
     TEntryFault::Corrupt, "the spectrum section runs past the end of the record."},
    {"SpectrumLengthMissing", [](DbImage& im) { im.At(2, 1 + 2 + 42 + 2 + 1) |= 0x80; }, 2,
     TEntryFault::Corrupt, "the structure section runs past the end of the record."},
    {"NeighbourAboveAtomCount", [](DbImage& im) { im.At(1, AStructure + 2 + 5) = 4; }, 0,
     TEntryFault::Corrupt, "atom 1 names neighbour 4, above the atom count 3."},
    {"BondCodesDisagree", [](DbImage& im) { im.At(1, AStructure + 2 + 11) = 3; }, 0,
     TEntryFault::Corrupt, "the bonds of the structure do not agree between their two atoms."},
    {"CutFormulaGroup", [](DbImage& im) { im.At(1, AFormula + 1 + 2) = 0x01; }, 0,
     TEntryFault::Corrupt, "the formula codes end inside a group."},
    {"TwelveNeighbours",
     [](DbImage& im) {
       Bytes codes{6, 0, 0};
       // 128 says that another neighbour follows, so only the twelfth goes without it. A bond byte
       // comes after every first neighbour of a pair and holds both bonds.
       for (int k = 0; k < 12; ++k) {
         codes.push_back(k == 11 ? 2 : 2 + 128);
         if (k % 2 == 0) codes.push_back(0x11);
       }
       ReplaceStructureOfC(im, codes);
     },
     2, TEntryFault::Corrupt, "atom 1 has more than 11 neighbours."},
    {"ElevenAtoms",
     [](DbImage& im) {
       Bytes codes;
       for (int k = 0; k < 11; ++k) codes.insert(codes.end(), {6, 0, 0, 0});
       ReplaceStructureOfC(im, codes);
     },
     2, TEntryFault::TooManyAtoms, "the structure holds 11 atoms, more than 10."},
    {"IndexBeyondDataFile", [](DbImage& im) { SetIndexPosition(im, 1, 3 * 16384 + 1); }, 1,
     TEntryFault::Corrupt, "points to position 49153 in block 3, outside the data file of 2 blocks."},
    {"IndexAtOffsetZero", [](DbImage& im) { SetIndexPosition(im, 1, 1 * 16384); }, 1,
     TEntryFault::Corrupt, "points to position 16384, offset 0 of block 1, where no record starts."},
    {"IndexNegative", [](DbImage& im) { SetIndexPosition(im, 1, -16385); }, 1,
     TEntryFault::Corrupt, "points to position -16385 in block -1, outside the data file of 2 blocks."},
    {"IndexBehindLastRecord", [](DbImage& im) { SetIndexPosition(im, 2, 2 * 16384 + 500); }, 2,
     TEntryFault::Corrupt, "points to position 33268, after the last record of the data file."},
    {"TruncatedDataFile", [](DbImage& im) { im.Data.resize(16384 + 100); }, 2,
     TEntryFault::Corrupt, "points to position 32769 in block 2, outside the data file of 1 blocks."},
};

// The case names become part of the test names, so each must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedDataBase, ::testing::ValuesIn(DamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& p) { return p.param.name; });

TEST_F(DataBaseFiles, IgnoresPartialIndexRecord) {
  DbImage image = ThreeEntryImage();
  // Leaves 24 - 3 = 21 bytes, which is two whole entries and 5 bytes that are not counted.
  image.Index.resize(image.Index.size() - 3);
  auto db = Open(image);
  EXPECT_EQ(db->Count(), 2);
  EXPECT_TRUE(db->IndexCutShort());
  EXPECT_TRUE(db->Fetch(1, PartStructure));
  EXPECT_FALSE(db->Fetch(2, PartStructure));
  EXPECT_FALSE(Open(ThreeEntryImage())->IndexCutShort());
}

TEST_F(DataBaseFiles, SurvivesGarbageRecords) {
  // Records of random codes, some with a damaged byte: every entry reads or reports.
  std::uint32_t seed = 12345;
  // A fixed seed gives the same records on every run. The byte is taken from bits 16 to 23,
  // because the lowest bits of such a generator repeat after a few steps.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
  for (int round = 0; round < 40; ++round) {
    DbImage image;
    std::vector<std::int32_t> positions;
    for (int block = 1; block <= 2; ++block) {
      // The longest record takes 2 + 42 + 12 + 8 + 49 + 31 = 144 bytes, so one that starts before
      // offset 16000 still ends inside its block.
      for (int offset = 1; offset < 16000;) {
        RawRecord r;
        r.Ident = next();
        r.Formula.resize(next() % 12);
        r.Name.resize(next() % 8);
        r.Structure.resize(next() % 48);
        r.HasSpectrum = next() % 2 == 0;
        r.Spectrum.resize(next() % 30);
        // About a quarter of the codes are kept below 12, the range of small element, atom and
        // bond numbers, so that decoding gets further than the first byte more often.
        for (Bytes* section : {&r.Formula, &r.Name, &r.Structure, &r.Spectrum})
          for (auto& b : *section) b = next() % 4 == 0 ? next() % 12 : next();
        Bytes payload = Payload(r);
        if (next() % 4 == 0) payload[next() % payload.size()] = next();
        positions.push_back(image.Place(block, offset, payload));
        offset += static_cast<int>(payload.size()) + 2;
      }
    }
    // About one entry in eight gets a position from 0 to 51000, which may lie before block 1,
    // behind block 2 or in the middle of a record.
    for (int k = 0; k < 200; ++k)
      image.AddIndex(k, next() % 8 == 0 ? static_cast<std::int32_t>(next() * 200) : positions[next() % positions.size()]);
    if (round % 2 == 1) image.Data[next() * 100u % image.Data.size()] = 0xFF;
    auto db = Open(image);
    ASSERT_NE(db, nullptr);
    for (std::int32_t i = 0; i < db->Count(); ++i) {
      // Fetch returns true for a damaged entry too; false would mean that the index has ended. The
      // fault tells the two kinds of entry apart.
      ASSERT_TRUE(db->Fetch(i, AllParts));
      ASSERT_TRUE(db->Structure.IsValid());
      ASSERT_LE(db->Structure.AtomCount, MaxAtoms);
      if (db->EntryFault() != TEntryFault::None) {
        ASSERT_FALSE(db->EntryError().empty());
      }
    }
    ExpectReadsAgree(*db);
  }
}

}  // namespace
}  // namespace kelsor

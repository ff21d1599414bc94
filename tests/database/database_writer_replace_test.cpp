// A database is replaced only by a complete new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "database/database.h"
#include "database/database_writer.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

// Entries differ only in their identifier, which is enough to make the files of two builds differ.
TStructureDatabaseEntry EntryWith(std::int32_t ident) {
  TStructureDatabaseEntry entry;
  entry.Ident = ident;
  entry.Name = "ENTRY";
  return entry;
}

TEST(DataBaseWriterReplacing, LeavesTheOldDatabaseWholeUntilCloseAndWhenGivenUp) {
  TTempFolder folder;
  const std::string base = folder / "db";
  {
    auto writer = TStructureDatabaseWriter::CreateNew(base);
    ASSERT_TRUE(writer->Append(EntryWith(1)));
    writer->Close();
  }
  // Taken after Close, as the state that a build given up must leave untouched.
  const std::string data = ReadWholeFile(base + ".SLB");
  const std::string index = ReadWholeFile(base + ".IDN");
  try {
    auto writer = TStructureDatabaseWriter::CreateNew(base);
    ASSERT_TRUE(writer->Append(EntryWith(2)));
    ASSERT_TRUE(writer->Append(EntryWith(3)));
    // Even after two appends the files under the real name are still the old ones.
    EXPECT_EQ(ReadWholeFile(base + ".IDN"), index);
    // Leaving the block destroys the writer, which must then discard its work and not put it in
    // place.
    throw std::runtime_error("the build fails");  // the writer goes without Close
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadWholeFile(base + ".SLB"), data);
  EXPECT_EQ(ReadWholeFile(base + ".IDN"), index);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
  // Only the .SLB and .IDN files may remain.
  EXPECT_EQ(entries, 2u) << "a temporary file was left";

  auto writer = TStructureDatabaseWriter::CreateNew(base);
  ASSERT_TRUE(writer->Append(EntryWith(2)));
  ASSERT_TRUE(writer->Append(EntryWith(3)));
  writer->Close();
  const auto database = TStructureDatabase::OpenExisting(base);
  ASSERT_NE(database, nullptr);
  // Two entries and not three: the new database takes the place of the old one and is not added to
  // it. It also shows that a build given up does not block the next.
  EXPECT_EQ(database->Count(), 2);
}

}  // namespace
}  // namespace kelsor

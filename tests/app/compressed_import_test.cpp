// The import reads a gzip-compressed SD file as the plain file, and says where a damaged one ends.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "app/import.h"
#include "chem/kelsor_exception.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "support/sd_text.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::SdRecord;
using testing::TTempFolder;

// Packs the text into a single gzip member in memory, in one deflate call with no loop for further
// output.
std::string Gzip(const std::string& text) {
  // compressBound covers the worst case for the short zlib wrapper; the 32 extra bytes leave room
  // for the longer gzip header and trailer, so one deflate call can finish.
  uLongf size = compressBound(static_cast<uLong>(text.size())) + 32;
  std::string out(size, '\0');
  // Zeroed allocator fields make zlib use its own memory functions; they must be set before
  // deflateInit2.
  z_stream stream{};
  // windowBits 15 + 16: a gzip wrapper, as gzip(1) writes.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the string from the bound down to the bytes written, or zero bytes would follow the gzip
  // trailer.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

const std::string Ethanol = SdRecord({"C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}});
const std::string Phenol = SdRecord({"C", "C", "C", "C", "C", "C", "O"},
                                    {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {1, 7, 1}});

TEST(CompressedImport, ReadsAGzipFileAsThePlainFile) {
  TTempFolder folder;
  const std::string text = Ethanol + Phenol + Ethanol;
  // The plain m.sdf is the control: it must meet the same expectations as the two compressed
  // names.
  for (const char* name : {"m.sdf.gz", "m.MOL.GZ", "m.sdf"}) {
    SCOPED_TRACE(name);
    TRecordingReporter ui;
    std::unique_ptr<TDataset> set;
    ASSERT_TRUE(ImportAll(folder.Write(name, std::strcmp(name, "m.sdf") == 0 ? text : Gzip(text)), set, ui));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Count(), 3);
    // Entries count from 0, so entry 1 is the phenol; its 7 atoms tell it from the 3 of ethanol.
    ASSERT_TRUE(set->Fetch(1, PartStructure));
    EXPECT_EQ(set->Structure.AtomCount, 7);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Import complete.\rNumber of imported items:    3. Number of errors:   0");
  }
}

TEST(CompressedImport, ACutOffGzipFileEndsTheImportWithAnErrorNamingTheFile) {
  TTempFolder folder;
  std::string text;
  for (int i = 0; i < 8; ++i) text += Phenol;
  const std::string compressed = Gzip(text);
  // A gzip trailer is 8 bytes, so dropping 12 also removes the last 4 bytes of the deflate data,
  // and the stream has no end to reach.
  const std::string name = folder.Write("cut.sdf.gz", compressed.substr(0, compressed.size() - 12));
  TRecordingReporter ui;
  std::unique_ptr<TDataset> set;
  try {
    ImportAll(name, set, ui);
    ADD_FAILURE() << "no error";
  } catch (const EStructureImportError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("The compressed data cannot be read to its end (", 0), 0u) << error.what();
    EXPECT_EQ(error.FileName, name);
  }
  // The summary was shown before the error passed on.
  ASSERT_FALSE(ui.Messages.empty());
  EXPECT_EQ(ui.Messages.back().Caption, "Kelsor");
}

}  // namespace
}  // namespace kelsor

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "database/database_record.h"

namespace kelsor {
namespace {

/// A payload with sections of the given lengths (Spectrum < 0: none), each byte telling its place.
std::vector<std::uint8_t> Payload(int formula, int name, int structure, int spectrum) {
  std::vector<std::uint8_t> payload(RecordHeaderSize, 0x11);
  auto section = [&](int length, std::uint8_t fill) { payload.insert(payload.end(), static_cast<std::size_t>(length), fill); };
  payload.push_back(static_cast<std::uint8_t>(formula));
  section(formula, 0x22);
  payload.push_back(static_cast<std::uint8_t>(name));
  section(name, 0x33);
  const int header = structure | (spectrum >= 0 ? 0x8000 : 0);
  payload.push_back(static_cast<std::uint8_t>(header & 0xFF));
  payload.push_back(static_cast<std::uint8_t>(header >> 8));
  section(structure, 0x44);
  if (spectrum >= 0) {
    payload.push_back(static_cast<std::uint8_t>(spectrum & 0xFF));
    payload.push_back(static_cast<std::uint8_t>(spectrum >> 8));
    section(spectrum, 0x55);
  }
  return payload;
}

/// FindStructureSection accepts Payload exactly when SplitRecord does, with the same codes.
void ExpectSameAsSplit(std::span<const std::uint8_t> payload, const std::string& what) {
  TRecordSections sections;
  std::string error;
  const bool split = SplitRecord(payload, sections, error);
  std::span<const std::uint8_t> codes;
  ASSERT_EQ(FindStructureSection(payload, codes), split) << what << ": " << error;
  if (!split) return;
  EXPECT_EQ(codes.data(), sections.Structure.data()) << what;
  EXPECT_EQ(codes.size(), sections.Structure.size()) << what;
}

struct TShape {
  int Formula, Name, Structure, Spectrum;
};
// Empty sections, the longest lengths a byte and the structure header hold, with and without a spectrum.
const TShape Shapes[] = {{0, 0, 0, -1}, {0, 0, 0, 0}, {3, 0, 7, -1}, {0, 5, 20, 4},
                         {255, 255, 9, -1}, {2, 1, 300, 260}, {1, 1, 0x7FFF, -1}};

TEST(DatabaseRecord, StructureSectionAgreesWithTheFullSplitOnEveryCut) {
  for (const TShape& shape : Shapes) {
    std::vector<std::uint8_t> payload = Payload(shape.Formula, shape.Name, shape.Structure, shape.Spectrum);
    payload.insert(payload.end(), 3, 0x66);  // bytes after the last section are ignored
    for (std::size_t size = 0; size <= payload.size(); ++size)
      ExpectSameAsSplit(std::span<const std::uint8_t>(payload.data(), size),
                        "shape " + std::to_string(&shape - Shapes) + ", cut to " + std::to_string(size));
  }
}

TEST(DatabaseRecord, StructureSectionAgreesWithTheFullSplitOnDamagedLengths) {
  const std::uint8_t values[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
  for (const TShape& shape : Shapes) {
    const std::vector<std::uint8_t> payload = Payload(shape.Formula, shape.Name, shape.Structure, shape.Spectrum);
    // The places of every length byte: formula, name, the structure header and the spectrum length.
    std::vector<std::size_t> places{RecordHeaderSize, RecordHeaderSize + 1 + static_cast<std::size_t>(shape.Formula)};
    const std::size_t header = places[1] + 1 + static_cast<std::size_t>(shape.Name);
    places.insert(places.end(), {header, header + 1});
    if (shape.Spectrum >= 0) {
      const std::size_t spectrum = header + 2 + static_cast<std::size_t>(shape.Structure);
      places.insert(places.end(), {spectrum, spectrum + 1});
    }
    for (const std::size_t place : places)
      for (const std::uint8_t value : values) {
        std::vector<std::uint8_t> damaged = payload;
        damaged[place] = value;
        ExpectSameAsSplit(damaged, "shape " + std::to_string(&shape - Shapes) + ", byte " + std::to_string(place) +
                                       " = " + std::to_string(value));
      }
  }
}

}  // namespace
}  // namespace kelsor

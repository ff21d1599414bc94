#pragma once
// One coded entry record of a database data file and the little-endian fields around it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chem/formula.h"
#include "chem/mass_peaks.h"
#include "database/database_codes.h"
#include "structure/dataset.h"
#include "structure/structure.h"

namespace kelsor {

/// Size of a data file block; records are packed from the block's start and never cross its end.
inline constexpr int BlockSize = 16384;
/// Size of one index file record.
inline constexpr int IndexRecordSize = 8;
/// Largest block number whose positions (block * BlockSize + offset) fit an int32.
inline constexpr std::int32_t MaxBlockNumber = 131071;
/// Largest payload of a record: a whole block but its 2-byte length prefix.
inline constexpr int MaxRecordPayload = BlockSize - 2;

/// One record of the index file (8 bytes: int32 LE identifier, int32 LE entry position).
struct TIndexRecord {
  std::int32_t Ident = 0;
  std::int32_t EntryPosition = 0;
};

/// One database entry as stored, for writing.
struct TStructureDatabaseEntry {
  std::int32_t Ident = 0;
  std::int32_t CasNumber = 0;
  std::int16_t MolWeight = 0;
  std::array<std::uint8_t, ExtraDataSize> ExtraData{};
  TFormula Formula;
  std::string Name;
  TStructure Structure;
  TMassPeaks Spectrum;  ///< no spectrum section is stored when it has no peaks
};

/// The extra data and the four variable sections of one record payload.
///
/// Payload layout (offsets from the first payload byte, all numbers little-endian):
///   0  int32  Ident            4  int32  CasNumber        8  int16  MolWeight
///   10 28 bytes ExtraData      38 4 bytes reserved, not interpreted
///   42 uint8 F, then F formula codes
///   uint8 N, then N name codes
///   uint16 structure header: bits 0-14 S, bit 15 = a spectrum section follows; then S structure codes
///   only with bit 15: uint16 P, then P spectrum codes
/// The record ends with its last section; bytes after it are ignored.
/// Ident, CasNumber and MolWeight are read by the caller from the payload itself: they count
/// even for a record too short to split.
struct TRecordSections {
  std::span<const std::uint8_t> ExtraData;
  std::span<const std::uint8_t> Formula;
  std::span<const std::uint8_t> Name;
  std::span<const std::uint8_t> Structure;
  bool HasSpectrum = false;
  std::span<const std::uint8_t> Spectrum;
};

/// Size of the fixed header before the formula length byte.
inline constexpr std::size_t RecordHeaderSize = 42;
/// Bytes that hold Ident, CasNumber and MolWeight.
inline constexpr std::size_t RecordNumbersSize = 10;

/// Splits Payload into its sections; false with Error when the payload is shorter than its
/// header or a section length runs past its end.
bool SplitRecord(std::span<const std::uint8_t> payload, TRecordSections& sections, std::string& error);

/// The structure codes of Payload, without the other sections: true with Codes exactly when
/// SplitRecord accepts Payload, Codes then being its Structure. For the S-matrix load, one call
/// per entry: no text, no other section kept.
inline bool FindStructureSection(std::span<const std::uint8_t> payload, std::span<const std::uint8_t>& codes) {
  const std::size_t size = payload.size();
  if (size < RecordHeaderSize + 1) return false;
  const std::uint8_t* p = payload.data();
  // The same bounds, in the same order, as SplitRecord checks.
  std::size_t pos = RecordHeaderSize;
  pos += std::size_t{p[pos]} + 1;
  if (pos + 1 > size) return false;
  pos += std::size_t{p[pos]} + 1;
  if (pos + 2 > size) return false;
  const std::size_t structureHeader = std::size_t{p[pos]} | (std::size_t{p[pos + 1]} << 8);
  pos += 2;
  const std::size_t structureLength = structureHeader & 0x7FFF;
  const bool hasSpectrum = (structureHeader & 0x8000) != 0;
  const std::size_t structureEnd = pos + structureLength;
  if (structureEnd + (hasSpectrum ? 2 : 0) > size) return false;
  if (hasSpectrum && structureEnd + 2 + (std::size_t{p[structureEnd]} | (std::size_t{p[structureEnd + 1]} << 8)) > size)
    return false;
  codes = std::span<const std::uint8_t>(p + pos, structureLength);
  return true;
}

/// Codes Entry as a record payload; false with Error when a part has no coded form or the
/// payload would not fit a block. Check says whether the connection table is still to be checked.
bool EncodeRecord(const TStructureDatabaseEntry& entry, std::vector<std::uint8_t>& payload, std::string& error,
                  TTableCheck check = TTableCheck::Check);

}  // namespace kelsor

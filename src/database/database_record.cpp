/*
 * Splits a record payload into its sections and builds such a payload from an entry. SplitRecord
 * walks the length fields in storage order and hands out views into the payload without decoding
 * them, so the payload must outlive the sections. EncodeRecord writes the same order through the
 * encoders of database_codes, leaving gaps for the lengths and filling them once the parts are
 * known to fit. FindStructureSection repeats the bounds of SplitRecord, so a change to the layout
 * has to be made in all three.
 */
#include "database/database_record.h"

#include <algorithm>

#include "database/database_codes.h"
#include "database/little_endian.h"

namespace kelsor {
namespace {
constexpr std::uint16_t SpectrumFollows = 0x8000;
// Bit 15 of the structure header is the spectrum flag, which leaves 15 bits for the length.
constexpr std::size_t MaxStructureCodes = 0x7FFF;
}  // namespace

bool SplitRecord(std::span<const std::uint8_t> payload, TRecordSections& sections, std::string& error) {
  const std::size_t size = payload.size();
  // The extra byte is the formula length, so reading it below needs no check of its own.
  if (size < RecordHeaderSize + 1) {
    error = "the record of " + std::to_string(size) + " bytes is shorter than its fixed header";
    return false;
  }
  const std::uint8_t* p = payload.data();
  sections.ExtraData = payload.subspan(RecordNumbersSize, ExtraDataSize);

  // Each step checks that a length byte and the section it announces lie inside the payload.
  std::size_t pos = RecordHeaderSize;
  const std::size_t formulaLength = p[pos++];
  // The 1 covers the name length byte read next. With 3 formula codes it sits at offset 46, so at
  // least 47 bytes are needed. The name check adds 2 in the same way for the structure header.
  if (pos + formulaLength + 1 > size) {
    error = "the formula section runs past the end of the record";
    return false;
  }
  sections.Formula = payload.subspan(pos, formulaLength);
  pos += formulaLength;
  const std::size_t nameLength = p[pos++];
  if (pos + nameLength + 2 > size) {
    error = "the name section runs past the end of the record";
    return false;
  }
  sections.Name = payload.subspan(pos, nameLength);
  pos += nameLength;
  const std::uint16_t structureHeader = ReadUInt16LE(p + pos);
  pos += 2;
  const std::size_t structureLength = structureHeader & 0x7FFF;
  sections.HasSpectrum = (structureHeader & SpectrumFollows) != 0;
  // The spectrum length field is demanded only when the flag announces it, so a record without a
  // spectrum may end right after its structure codes.
  if (pos + structureLength + (sections.HasSpectrum ? 2 : 0) > size) {
    error = "the structure section runs past the end of the record";
    return false;
  }
  sections.Structure = payload.subspan(pos, structureLength);
  pos += structureLength;
  // Clears a view left from an earlier record when the caller reuses sections.
  sections.Spectrum = {};
  if (sections.HasSpectrum) {
    const std::size_t spectrumLength = ReadUInt16LE(p + pos);
    pos += 2;
    if (pos + spectrumLength > size) {
      error = "the spectrum section runs past the end of the record";
      return false;
    }
    sections.Spectrum = payload.subspan(pos, spectrumLength);
  }
  return true;
}

bool EncodeRecord(const TStructureDatabaseEntry& entry, std::vector<std::uint8_t>& payload, std::string& error,
                  TTableCheck check) {
  // The parts are coded straight into Payload, each after room for its length, which is filled in
  // once every part has its coded form.
  payload.assign(RecordHeaderSize + 1, 0);
  // Positions are kept as offsets because the payload may move in memory as it grows. If a later
  // step fails, the payload is left partly built, so it is usable only after a true result.
  const std::size_t formulaStart = payload.size();
  if (!EncodeFormulaCodes(entry.Formula, payload, error)) return false;
  const std::size_t formulaSize = payload.size() - formulaStart;
  payload.push_back(0);
  const std::size_t nameStart = payload.size();
  if (!EncodeNameCodes(entry.Name, payload, error)) return false;
  const std::size_t nameSize = payload.size() - nameStart;
  payload.insert(payload.end(), 2, 0);
  const std::size_t structureStart = payload.size();
  if (!EncodeStructureCodes(entry.Structure, payload, error, check)) return false;
  const std::size_t structureSize = payload.size() - structureStart;
  std::vector<std::uint8_t> spectrum;
  if (!EncodeSpectrumCodes(entry.Spectrum, spectrum, error)) return false;
  // The length has to fit its single byte. The name needs no such check, as EncodeNameCodes
  // already refuses more than 255 codes.
  if (formulaSize > 255) {
    error = "the formula needs " + std::to_string(formulaSize) + " codes, more than 255";
    return false;
  }
  if (structureSize > MaxStructureCodes) {
    error = "the structure needs too many codes";
    return false;
  }
  const bool hasSpectrum = entry.Spectrum.PeakCount > 0;
  const std::size_t size = RecordHeaderSize + 1 + formulaSize + 1 + nameSize + 2 + structureSize +
                           (hasSpectrum ? 2 + spectrum.size() : 0);
  // This limit also guarantees that the spectrum length fits its 16-bit field.
  if (size > static_cast<std::size_t>(MaxRecordPayload)) {
    error = "the coded entry needs " + std::to_string(size) + " bytes, more than a block holds";
    return false;
  }
  WriteInt32LE(payload.data(), entry.Ident);
  WriteInt32LE(payload.data() + 4, entry.CasNumber);
  WriteUInt16LE(payload.data() + 8, static_cast<std::uint16_t>(entry.MolWeight));
  // The four reserved bytes after the extra data keep the zeros they were given at the start.
  std::copy(entry.ExtraData.begin(), entry.ExtraData.end(), payload.begin() + RecordNumbersSize);
  payload[formulaStart - 1] = static_cast<std::uint8_t>(formulaSize);
  payload[nameStart - 1] = static_cast<std::uint8_t>(nameSize);
  // The length and the flag share one number: 300 structure codes followed by a spectrum are
  // stored as 0x812C.
  WriteUInt16LE(payload.data() + structureStart - 2,
                static_cast<std::uint16_t>(structureSize | (hasSpectrum ? SpectrumFollows : 0)));
  if (hasSpectrum) {
    std::uint8_t word[2];
    WriteUInt16LE(word, static_cast<std::uint16_t>(spectrum.size()));
    payload.insert(payload.end(), word, word + 2);
    payload.insert(payload.end(), spectrum.begin(), spectrum.end());
  }
  return true;
}

}  // namespace kelsor

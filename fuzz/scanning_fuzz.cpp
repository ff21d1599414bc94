// Seeds: tests/data/element
// The number scanners and text helpers on arbitrary lines.

#include <cmath>
#include <cstdint>
#include <string>

#include "chem/scanning.h"
#include "fuzz_support.h"

using namespace kelsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int length = static_cast<int>(text.size());

  // Scan the whole input as one line, the way the readers do.
  int p = 0;
  // The position just past the last character is scanned too, so empty input still gets one scan;
  // each scan must move p on, which ends the loop at length + 1 at the latest.
  while (p <= length) {
    const int before = p;
    // Starts outside the valid kinds, so a scan that leaves kind unset fails the range check
    // below.
    std::uint8_t kind = 99;
    const double value = ScanNumber(text, kind, p);
    KELSOR_FUZZ_CHECK(p > before);
    KELSOR_FUZZ_CHECK(p <= length + 1);
    KELSOR_FUZZ_CHECK(std::isfinite(value));
    KELSOR_FUZZ_CHECK(kind <= NumberKindLong);
    if (kind == NumberKindShort) KELSOR_FUZZ_CHECK(std::fabs(value) <= 32767 && value == std::trunc(value));
    if (kind == NumberKindLong)
      KELSOR_FUZZ_CHECK(std::fabs(value) > 32767 && std::fabs(value) <= 2147483647.0 && value == std::trunc(value));

    // Both scans restart at the same place and must agree with ScanNumber: 40000 is of the long
    // kind, so ScanInt has to give NoIntValue and ScanLong 40000.
    int pInt = before;
    const int asInt = ScanInt(text, pInt);
    int pLong = before;
    const int asLong = ScanLong(text, pLong);
    KELSOR_FUZZ_CHECK(pInt == p && pLong == p);
    KELSOR_FUZZ_CHECK(asInt == (kind == NumberKindShort ? static_cast<int>(value) : NoIntValue));
    KELSOR_FUZZ_CHECK(asLong == (kind != NumberKindReal ? static_cast<int>(value) : NoLongValue));
  }

  if (size >= 5) {
    int value = 0;
    // Bytes 0, 0, 1, 2 give 258; the shift is done unsigned because a signed one could overflow.
    for (int i = 0; i < 4; ++i) value = static_cast<int>((static_cast<unsigned>(value) << 8) | data[i]);
    const int width = data[4];
    const std::string shown = IntToText(value, width);
    KELSOR_FUZZ_CHECK(static_cast<int>(shown.size()) >= width);
    int q = 0;
    // -2147483648 is let off, as its magnitude lies beyond the long range checked above.
    KELSOR_FUZZ_CHECK(ScanLong(shown, q) == value || value < -2147483647);
  }
  return 0;
}

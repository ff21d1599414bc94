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
  while (p <= length) {
    const int before = p;
    std::uint8_t kind = 99;
    const double value = ScanNumber(text, kind, p);
    KELSOR_FUZZ_CHECK(p > before);
    KELSOR_FUZZ_CHECK(p <= length + 1);
    KELSOR_FUZZ_CHECK(std::isfinite(value));
    KELSOR_FUZZ_CHECK(kind <= NumberKindLong);
    if (kind == NumberKindShort) KELSOR_FUZZ_CHECK(std::fabs(value) <= 32767 && value == std::trunc(value));
    if (kind == NumberKindLong)
      KELSOR_FUZZ_CHECK(std::fabs(value) > 32767 && std::fabs(value) <= 2147483647.0 && value == std::trunc(value));

    int pInt = before;
    const int asInt = ScanInt(text, pInt);
    int pLong = before;
    const int asLong = ScanLong(text, pLong);
    KELSOR_FUZZ_CHECK(pInt == p && pLong == p);
    KELSOR_FUZZ_CHECK(asInt == (kind == NumberKindShort ? static_cast<int>(value) : NoIntValue));
    KELSOR_FUZZ_CHECK(asLong == (kind != NumberKindReal ? static_cast<int>(value) : NoLongValue));
  }

  // Split the input into text, search text and replacement at the first two NULs.
  const std::size_t first = text.find('\0');
  const std::size_t second = first == std::string::npos ? first : text.find('\0', first + 1);
  if (second != std::string::npos) {
    std::string t = text.substr(0, first);
    const std::string f = text.substr(first + 1, second - first - 1);
    const std::string r = text.substr(second + 1);
    const std::size_t before = t.size();
    ReplaceAll(t, f, r);
    if (!f.empty() && r.find(f) == std::string::npos) {
      if (r.size() < f.size()) {
        KELSOR_FUZZ_CHECK(t.find(f) == std::string::npos);
      } else {
        // Replacements at least as long as F are never searched again, so T grows at most this much.
        KELSOR_FUZZ_CHECK(t.size() <= before + (before / f.size()) * (r.size() - f.size()));
      }
    }
  }

  if (size >= 5) {
    int value = 0;
    for (int i = 0; i < 4; ++i) value = static_cast<int>((static_cast<unsigned>(value) << 8) | data[i]);
    const int width = data[4];
    const std::string shown = IntToText(value, width);
    KELSOR_FUZZ_CHECK(static_cast<int>(shown.size()) >= width);
    int q = 0;
    KELSOR_FUZZ_CHECK(ScanLong(shown, q) == value || value < -2147483647);
  }
  return 0;
}

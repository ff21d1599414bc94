#pragma once
// SD records written in fixed columns, for tests that need structure files.

#include <cstdio>
#include <string>
#include <vector>

namespace kelsor::testing {

struct TBondLine {
  int A, B, Order;
};

/// One SD record in fixed columns: the atoms on a horizontal line, then the bonds.
inline std::string SdRecord(const std::vector<const char*>& symbols, const std::vector<TBondLine>& bonds,
                            int atomLists = 0) {
  char line[96];
  std::string text = "record\r\n  test\r\n\r\n";
  std::snprintf(line, sizeof line, "%3zu%3zu%3d  0  0  0  0  0  0  0999 V2000\r\n", symbols.size(), bonds.size(),
                atomLists);
  text += line;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\r\n",
                  static_cast<double>(i), 0.0, 0.0, symbols[i]);
    text += line;
  }
  for (const TBondLine& b : bonds) {
    std::snprintf(line, sizeof line, "%3d%3d%3d  0  0  0  0\r\n", b.A, b.B, b.Order);
    text += line;
  }
  return text + "M  END\r\n> <NAME>\r\nrecord\r\n\r\n$$$$\r\n";
}

}  // namespace kelsor::testing

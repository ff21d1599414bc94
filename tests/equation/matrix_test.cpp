#include "equation/matrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelsor {
namespace {

TMatrix MakeMatrix(const std::vector<std::vector<double>>& rows) {
  TMatrix m(static_cast<int>(rows.size()));
  m.Rows = rows;
  return m;
}

TEST(MatrixTest, MeanAbsNonZeroSkipsZeros) {
  EXPECT_DOUBLE_EQ(MakeMatrix({{1, -3}, {0, 0}}).MeanAbsNonZero(), 2);
  EXPECT_DOUBLE_EQ(TMatrix(3).MeanAbsNonZero(), 0);
  TMatrix m(2);
  m.Fill(-4);
  EXPECT_DOUBLE_EQ(m.MeanAbsNonZero(), 4);
}

TEST(MatrixTest, SolvesSystems) {
  const struct {
    const char* Name;
    std::vector<std::vector<double>> Rows;
    std::vector<double> Rhs;
    std::vector<double> Solution;
  } cases[] = {
      {"one unknown", {{-2}}, {-3}, {1.5}},
      {"lower triangle", {{2, 0}, {1, 1}}, {4, 5}, {2, 3}},
      {"zero pivot repaired from the row above", {{1, 2}, {3, 0}}, {5, 3}, {1, 2}},
      {"full three by three", {{1, 1, 1}, {0, 2, 5}, {2, 5, -1}}, {6, -4, 27}, {5, 3, -2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMatrix m = MakeMatrix(c.Rows);
    std::vector<double> rhs = c.Rhs;
    ASSERT_TRUE(m.Solve(rhs));
    ASSERT_EQ(rhs.size(), c.Solution.size());
    for (std::size_t i = 0; i < rhs.size(); ++i) EXPECT_NEAR(rhs[i], c.Solution[i], 1e-12);
  }
}

TEST(MatrixTest, RefusesSingularSystems) {
  const struct {
    const char* Name;
    std::vector<std::vector<double>> Rows;
  } cases[] = {
      {"single zero", {{0}}},
      {"pivot no row above can repair", {{1, 0}, {0, 0}}},
      {"zero pivot in row 0 at the substitution", {{0, 1}, {0, 1}}},
      {"all zero", {{0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMatrix m = MakeMatrix(c.Rows);
    std::vector<double> rhs(c.Rows.size(), 1.0);
    EXPECT_FALSE(m.Solve(rhs));
  }
}

TEST(MatrixTest, RowMultipleFindsScaledEarlierRowsWithTheirRightHandSide) {
  TMatrix m = MakeMatrix({{1, 2, 0}, {2, 4, 0}, {0, 0, 0}});
  EXPECT_DOUBLE_EQ(m.RowMultiple(1, {1, 2, 0}), 2);
  // Same left side, other right-hand side: kept, which makes the system unsolvable later.
  EXPECT_DOUBLE_EQ(m.RowMultiple(1, {1, 3, 0}), 0);
  EXPECT_DOUBLE_EQ(m.RowMultiple(2, {1, 2, 0}), 0);  // an empty row is no multiple

  TMatrix differentPattern = MakeMatrix({{1, 2, 0}, {1, 0, 0}, {0, 0, 0}});
  EXPECT_DOUBLE_EQ(differentPattern.RowMultiple(1, {1, 1, 0}), 0);
  // Equal zero patterns before the last column but different values after the first.
  TMatrix otherRatio = MakeMatrix({{1, 2, 3}, {2, 4, 7}, {0, 0, 0}});
  EXPECT_DOUBLE_EQ(otherRatio.RowMultiple(1, {1, 2, 0}), 0);
  // Row 1 is non-zero only in the last column, where the empty row 0 holds nothing to scale.
  TMatrix lastColumn = MakeMatrix({{0, 0, 0}, {0, 0, 5}, {0, 0, 0}});
  EXPECT_DOUBLE_EQ(lastColumn.RowMultiple(1, {0, 1, 0}), 0);
}

}  // namespace
}  // namespace kelsor

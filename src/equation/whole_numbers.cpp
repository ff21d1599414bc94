/*
 * Finds the integer solution of a homogeneous system when it is unique up to a factor. The rows
 * are reduced by fraction-free elimination, the one column left without a pivot sets the scale,
 * and the other unknowns follow from it. The result is divided by its common divisor, given a
 * positive first value and tested against the input rows. Overflow is collected in one TChecked
 * and ends the work with TooLarge.
 */
#include "equation/whole_numbers.h"

#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

namespace kelsor {
namespace {

using TRow = std::vector<std::int64_t>;

/// Integer arithmetic that notes an overflow instead of wrapping.
struct TChecked {
  // Stays set once raised, so a batch of operations can be tested once at its end. Until that test
  // the values may be wrapped and must not be used.
  bool Overflow = false;

  std::int64_t Multiply(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) Overflow = true;
    return result;
  }
  std::int64_t Subtract(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) Overflow = true;
    return result;
  }
  std::int64_t Add(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) Overflow = true;
    return result;
  }
};

// The smallest 64-bit value has no positive counterpart and must not come in here.
std::int64_t Magnitude(std::int64_t value) { return value < 0 ? -value : value; }

/// Divides the row by the greatest common divisor of its values, which keeps the numbers small.
void Reduce(TRow& row) {
  // gcd(0, x) is x, so 0 is a neutral start. A row 6 -4 2 gives 2 and becomes 3 -2 1; a row of
  // zeros keeps divisor 0 and is not divided.
  std::int64_t divisor = 0;
  for (std::int64_t value : row) divisor = std::gcd(divisor, Magnitude(value));
  if (divisor > 1)
    for (std::int64_t& value : row) value /= divisor;
}

}  // namespace

TWholeSolution SmallestWholeSolution(const std::vector<std::vector<std::int64_t>>& rows, int columns,
                                     std::vector<std::int64_t>& solution) {
  solution.clear();
  TChecked checked;
  std::vector<TRow> matrix;
  for (const TRow& row : rows) {
    // Values of the smallest magnitude stay clear of overflow when negated.
    for (std::int64_t value : row)
      if (value == std::numeric_limits<std::int64_t>::min()) return TWholeSolution::TooLarge;
    matrix.push_back(row);
    matrix.back().resize(static_cast<std::size_t>(columns), 0);
  }

  // Gauss-Jordan elimination without fractions: each pivot column ends with one non-zero value.
  std::vector<int> pivotColumns;
  std::size_t rank = 0;
  int freeColumn = -1;
  int freeColumns = 0;
  for (int column = 0; column < columns; ++column) {
    const auto c = static_cast<std::size_t>(column);
    // The smallest non-zero magnitude is chosen to keep the multipliers low. When all rows are
    // used up, pivot equals the row count and the column counts as free.
    std::size_t pivot = rank;
    for (std::size_t r = rank; r < matrix.size(); ++r)
      if (matrix[r][c] != 0 && (matrix[pivot][c] == 0 || Magnitude(matrix[r][c]) < Magnitude(matrix[pivot][c])))
        pivot = r;
    if (pivot >= matrix.size() || matrix[pivot][c] == 0) {
      freeColumn = column;
      ++freeColumns;
      continue;
    }
    std::swap(matrix[rank], matrix[pivot]);
    Reduce(matrix[rank]);
    for (std::size_t r = 0; r < matrix.size(); ++r) {
      if (r == rank || matrix[r][c] == 0) continue;
      // With pivot 4 and value 6 the divisor is 2, keep is 2 and take is 3, and 2 * 6 - 3 * 4
      // clears the value. Rows above the pivot are cleared too, so each pivot row ends up linking
      // its own unknown to the free columns alone.
      const std::int64_t divisor = std::gcd(Magnitude(matrix[rank][c]), Magnitude(matrix[r][c]));
      const std::int64_t keep = matrix[rank][c] / divisor;
      const std::int64_t take = matrix[r][c] / divisor;
      for (std::size_t k = 0; k < static_cast<std::size_t>(columns); ++k)
        matrix[r][k] = checked.Subtract(checked.Multiply(keep, matrix[r][k]), checked.Multiply(take, matrix[rank][k]));
      if (checked.Overflow) return TWholeSolution::TooLarge;
      Reduce(matrix[r]);
    }
    pivotColumns.push_back(column);
    ++rank;
  }
  // Without a free column all unknowns must be 0; with two or more there are several independent
  // solutions.
  if (freeColumns != 1) return TWholeSolution::NotUnique;

  // The free unknown takes a common multiple of the pivots; each pivot unknown follows from its row.
  std::int64_t common = 1;
  for (std::size_t r = 0; r < rank; ++r) {
    const std::int64_t pivot = Magnitude(matrix[r][static_cast<std::size_t>(pivotColumns[r])]);
    // Least common multiple: pivots 2 and 3 give 6. Dividing before multiplying keeps the
    // intermediate value low.
    common = checked.Multiply(common / std::gcd(common, pivot), pivot);
  }
  std::vector<std::int64_t> values(static_cast<std::size_t>(columns), 0);
  values[static_cast<std::size_t>(freeColumn)] = common;
  for (std::size_t r = 0; r < rank; ++r) {
    const auto c = static_cast<std::size_t>(pivotColumns[r]);
    // The row says pivot * x + entry * common = 0, and common is a multiple of the pivot, so the
    // division is exact. Row 0 2 -1 with common 2 gives 1 * (2 / 2) = 1.
    values[c] = checked.Multiply(-matrix[r][static_cast<std::size_t>(freeColumn)], common / matrix[r][c]);
  }
  if (checked.Overflow) return TWholeSolution::TooLarge;

  std::int64_t divisor = 0;
  for (std::int64_t value : values) divisor = std::gcd(divisor, Magnitude(value));
  // The divisor cannot be 0 here, because the free unknown holds common, which is at least 1.
  for (std::int64_t& value : values) value /= divisor;
  if (values[0] == 0) return TWholeSolution::NotUnique;
  // Flipping all signs keeps the solution valid. Later values may still be negative or 0.
  if (values[0] < 0)
    for (std::int64_t& value : values) value = -value;

  // The answer is checked against the equations as given, not the reduced ones.
  for (const TRow& row : rows) {
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < row.size() && k < values.size(); ++k) sum = checked.Add(sum, checked.Multiply(row[k], values[k]));
    if (checked.Overflow) return TWholeSolution::TooLarge;
    if (sum != 0) return TWholeSolution::NotUnique;
  }
  solution = std::move(values);
  return TWholeSolution::Found;
}

}  // namespace kelsor

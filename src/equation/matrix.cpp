/*
 * Solves a dense linear system in floating point and detects rows that repeat earlier ones. Solve
 * eliminates from the last column towards the first, then substitutes from the first unknown to
 * the last, overwriting both Rows and the right side. MeanAbsNonZero gives it the scale by which a
 * pivot counts as small.
 */
#include "equation/matrix.h"

#include <cmath>
#include <cstddef>

namespace kelsor {

namespace {
// An absolute bound, finer than the spacing of doubles from 0.5 up, so values of that size match
// only when equal.
constexpr double MatchTolerance = 1e-16;
}

TMatrix::TMatrix(int size)
    : Size(size < 0 ? 0 : size),
      Rows(static_cast<std::size_t>(Size), std::vector<double>(static_cast<std::size_t>(Size), 0.0)) {}

void TMatrix::Fill(double value) {
  for (auto& row : Rows)
    for (double& element : row) element = value;
}

double TMatrix::MeanAbsNonZero() const {
  double sum = 0;
  int count = 0;
  for (const auto& row : Rows)
    for (double element : row)
      if (element != 0) {
        sum += std::fabs(element);
        ++count;
      }
  return count == 0 ? 0 : sum / count;
}

double TMatrix::RowMultiple(int r, const std::vector<double>& rhs) const {
  const int n = Size;
  const auto& row = Rows[static_cast<std::size_t>(r)];
  int first = -1;
  for (int c = 0; c < n; ++c)
    if (row[static_cast<std::size_t>(c)] != 0) {
      first = c;
      break;
    }
  if (first < 0) return 0;

  for (int i = 0; i < r; ++i) {
    const auto& earlier = Rows[static_cast<std::size_t>(i)];
    bool samePattern = true;
    for (int c = 0; c <= n - 2 && samePattern; ++c)
      samePattern = (earlier[static_cast<std::size_t>(c)] != 0) == (row[static_cast<std::size_t>(c)] != 0);
    if (!samePattern) continue;
    const double divisor = earlier[static_cast<std::size_t>(first)];
    // The last column is outside the pattern: a zero there is no multiple of anything.
    if (divisor == 0) continue;
    // Rows 1 2 3 and 2 4 6 with right sides 4 and 8 give 2 here, and the remaining columns and the
    // right side must then agree with that factor.
    const double x = row[static_cast<std::size_t>(first)] / divisor;
    bool matches = true;
    for (int c = first + 1; c < n && matches; ++c)
      matches = std::fabs(earlier[static_cast<std::size_t>(c)] * x - row[static_cast<std::size_t>(c)]) <=
                MatchTolerance;
    if (matches && std::fabs(rhs[static_cast<std::size_t>(i)] * x - rhs[static_cast<std::size_t>(r)]) <=
                       MatchTolerance)
      return x;
  }
  return 0;
}

bool TMatrix::Solve(std::vector<double>& rhs) {
  const int n = Size;
  if (n == 0 || static_cast<int>(rhs.size()) < n) return false;
  auto at = [this](int r, int c) -> double& {
    return Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  auto b = [&rhs](int r) -> double& { return rhs[static_cast<std::size_t>(r)]; };
  // Taken once from the matrix as given; elimination does not move the threshold.
  const double t = MeanAbsNonZero() / 100;

  // Bottom-up elimination leaves a lower triangle; entries right of the diagonal stay.
  for (int p = n - 1; p >= 1; --p) {
    // A small pivot is repaired by adding the row above with the largest entry in this column.
    // Rows below p are already finished and are not considered.
    if (std::fabs(at(p, p)) < t || std::fabs(at(p, p)) < Tolerance) {
      int best = 0;
      for (int r = 1; r < p; ++r)
        if (std::fabs(at(r, p)) > std::fabs(at(best, p))) best = r;
      if (std::fabs(at(best, p)) < Tolerance) return false;
      // Columns right of p hold leftovers of finished steps that count as zero, so they are left
      // out of the sum.
      for (int c = 0; c <= p; ++c) at(p, c) += at(best, c);
      b(p) += b(best);
      // The added entry can cancel the old pivot, so the sum is tested again before it divides.
      if (std::fabs(at(p, p)) < Tolerance) return false;
    }
    for (int r = 0; r < p; ++r) {
      const double f = at(r, p) / at(p, p);
      for (int c = 0; c < p; ++c) at(r, c) -= f * at(p, c);
      b(r) -= f * b(p);
    }
  }

  for (int p = 0; p <= n - 2; ++p) {
    if (std::fabs(at(p, p)) < Tolerance) return false;
    b(p) /= at(p, p);
    for (int q = p + 1; q < n; ++q) b(q) -= b(p) * at(q, p);
  }
  // With a single unknown neither loop above runs, so this is the one test of its pivot.
  if (std::fabs(at(n - 1, n - 1)) < Tolerance) return false;
  b(n - 1) /= at(n - 1, n - 1);
  for (int r = 0; r < n; ++r)
    if (!std::isfinite(b(r))) return false;
  return true;
}

}  // namespace kelsor

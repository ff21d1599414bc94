#pragma once
// A small dense square matrix with the solver of the equation balancer.

#include <vector>

namespace kelsor {

class TMatrix {
 public:
  /// An n x n matrix of zeros; rows and columns count from 0.
  explicit TMatrix(int size);

  int Size;
  std::vector<std::vector<double>> Rows;
  /// Below this a value counts as zero when a pivot is repaired or divided by.
  double Tolerance = 1e-16;

  /// Sets every element to Value.
  void Fill(double value);
  /// Mean of the absolute values of the non-zero elements; 0 when there are none.
  double MeanAbsNonZero() const;
  /// X when row R with Rhs[R] is X times an earlier row I with Rhs[I] (zero patterns equal over
  /// the columns before the last); 0 when it is no such multiple or entirely zero.
  double RowMultiple(int r, const std::vector<double>& rhs) const;
  /// Solves Rows x = Rhs in place: on true Rhs holds x. Changes Rows. False when a pivot is
  /// zero and no row above can repair it, or a division by zero would follow.
  bool Solve(std::vector<double>& rhs);
};

}  // namespace kelsor

#include "formats/molfile_grid.h"

#include <cstddef>
#include <iterator>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace kelsor {
namespace {

constexpr int FewestSteps = 56;
constexpr int StepCounts = GridSteps - FewestSteps + 1;
constexpr double GridOffsets[] = {0.0, 0.25, 0.5, 0.75};
constexpr std::size_t OffsetCount = std::size(GridOffsets);

/// Of two sums closer than this the first counts as the smaller.
constexpr double Tie = 1e-12;

/// The step of each grid: the longer side spans 63, 62, ... 56 steps.
void GridStepsFor(double range, double (&steps)[StepCounts]) {
  for (int j = 0; j < StepCounts; ++j) steps[j] = range / (GridSteps - j);
}

/// Sums of the squared distances of the values from their grid points at Step, one for each
/// offset; a negative sum when a value would leave the grid. Each value is taken as
/// (values[i] - minimum) / step + offset, atom after atom.
void GridResiduals(const double* values, int count, double minimum, double step, double (&sums)[OffsetCount]) {
  double sum[OffsetCount] = {};
  bool left[OffsetCount] = {};
  for (int i = 0; i < count; ++i) {
    const double scaled = (values[i] - minimum) / step;
    for (std::size_t k = 0; k < OffsetCount; ++k) {
      const double t = scaled + GridOffsets[k];
      const double rounded = std::nearbyint(t);
      left[k] = left[k] || rounded > GridSteps;
      sum[k] += (rounded - t) * (rounded - t);
    }
  }
  for (std::size_t k = 0; k < OffsetCount; ++k) sums[k] = left[k] ? -1 : sum[k];
}

/// The least of Residuals that is no negative sum, with its offset in Offset (left as it is when
/// every sum is negative, the answer then -1); of sums within Tie of each other the first wins.
double LeastResidual(const double (&residuals)[OffsetCount], double& offset) {
  double least = -1;
  for (std::size_t k = 0; k < OffsetCount; ++k) {
    const double residual = residuals[k];
    if (residual >= 0 && (least < 0 || residual < least - Tie)) {
      least = residual;
      offset = GridOffsets[k];
    }
  }
  return least;
}

/// The best of the grids whose squared distances (in the file's units) are Errors: the first of
/// those within Tie of the least.
TGridFit BestGrid(const double (&steps)[StepCounts], const double (&errors)[StepCounts],
                  const double (&offsetsX)[StepCounts], const double (&offsetsY)[StepCounts]) {
  TGridFit best;
  double bestError = 0;
  for (int j = 0; j < StepCounts; ++j) {
    if (best.Step == 0 || errors[j] < bestError - Tie) {
      best = TGridFit{steps[j], offsetsX[j], offsetsY[j]};
      bestError = errors[j];
    }
  }
  return best;
}

#if defined(__x86_64__) && defined(__GNUC__)
/// Per axis, for the eight steps in two registers of four: the least residual and its offset.
struct TAxisFitAvx {
  __m256d LeastLow, LeastHigh;
  __m256d OffsetLow, OffsetHigh;
};

/// Where Mask (a comparison's answer) is set, Chosen, elsewhere Kept. (Written with bit
/// operations: the compiler takes a blend apart into lane-by-lane branches.)
__attribute__((target("avx"), always_inline)) inline __m256d SelectAvx(__m256d mask, __m256d chosen, __m256d kept) {
  return _mm256_or_pd(_mm256_and_pd(mask, chosen), _mm256_andnot_pd(mask, kept));
}

/// GridResiduals and LeastResidual for all eight steps of one axis: every lane does the very
/// operations of the plain loops in the same order (the rounding instruction rounds as
/// std::nearbyint does), so the sums and the choices agree to the last bit.
__attribute__((target("avx"), always_inline)) inline TAxisFitAvx FitAxisAvx(const double* values, int count,
                                                                          double minimum, __m256d stepsLow,
                                                                          __m256d stepsHigh) {
  constexpr int round = _MM_FROUND_CUR_DIRECTION;
  const __m256d zero = _mm256_setzero_pd();
  __m256d offsets[OffsetCount];
  for (std::size_t k = 0; k < OffsetCount; ++k) offsets[k] = _mm256_set1_pd(GridOffsets[k]);
  __m256d sumLow[OffsetCount], sumHigh[OffsetCount];
  for (std::size_t k = 0; k < OffsetCount; ++k) sumLow[k] = sumHigh[k] = zero;
  // The largest scaled value of each step: as adding and rounding never put a larger number below
  // a smaller one, a value leaves the grid at a step and offset exactly when this one does. The
  // maximum passes over a value that is no number, as the comparison with the grid's end does.
  __m256d largestLow = zero, largestHigh = zero;
  for (int i = 0; i < count; ++i) {
    const __m256d difference = _mm256_set1_pd(values[i] - minimum);
    const __m256d low = _mm256_div_pd(difference, stepsLow);
    const __m256d high = _mm256_div_pd(difference, stepsHigh);
    largestLow = _mm256_max_pd(low, largestLow);
    largestHigh = _mm256_max_pd(high, largestHigh);
#pragma GCC unroll 4
    for (std::size_t k = 0; k < OffsetCount; ++k) {
      // An offset of 0 changes nothing the sum sees (a -0 becomes +0, and either rounds to a
      // distance of +0), so it is not added.
      const __m256d tLow = k == 0 ? low : _mm256_add_pd(low, offsets[k]);
      const __m256d tHigh = k == 0 ? high : _mm256_add_pd(high, offsets[k]);
      const __m256d dLow = _mm256_sub_pd(_mm256_round_pd(tLow, round), tLow);
      const __m256d dHigh = _mm256_sub_pd(_mm256_round_pd(tHigh, round), tHigh);
      sumLow[k] = _mm256_add_pd(sumLow[k], _mm256_mul_pd(dLow, dLow));
      sumHigh[k] = _mm256_add_pd(sumHigh[k], _mm256_mul_pd(dHigh, dHigh));
    }
  }
  const __m256d gridEnd = _mm256_set1_pd(GridSteps);
  const __m256d leftMark = _mm256_set1_pd(-1);
  const __m256d tie = _mm256_set1_pd(Tie);
  TAxisFitAvx fit{leftMark, leftMark, zero, zero};
#pragma GCC unroll 4
  for (std::size_t k = 0; k < OffsetCount; ++k) {
    const __m256d leftLow =
        _mm256_cmp_pd(_mm256_round_pd(_mm256_add_pd(largestLow, offsets[k]), round), gridEnd, _CMP_GT_OQ);
    const __m256d leftHigh =
        _mm256_cmp_pd(_mm256_round_pd(_mm256_add_pd(largestHigh, offsets[k]), round), gridEnd, _CMP_GT_OQ);
    const __m256d residualLow = SelectAvx(leftLow, leftMark, sumLow[k]);
    const __m256d residualHigh = SelectAvx(leftHigh, leftMark, sumHigh[k]);
    // residual >= 0 && (least < 0 || residual < least - Tie)
    const __m256d takeLow = _mm256_and_pd(
        _mm256_cmp_pd(residualLow, zero, _CMP_GE_OQ),
        _mm256_or_pd(_mm256_cmp_pd(fit.LeastLow, zero, _CMP_LT_OQ),
                     _mm256_cmp_pd(residualLow, _mm256_sub_pd(fit.LeastLow, tie), _CMP_LT_OQ)));
    const __m256d takeHigh = _mm256_and_pd(
        _mm256_cmp_pd(residualHigh, zero, _CMP_GE_OQ),
        _mm256_or_pd(_mm256_cmp_pd(fit.LeastHigh, zero, _CMP_LT_OQ),
                     _mm256_cmp_pd(residualHigh, _mm256_sub_pd(fit.LeastHigh, tie), _CMP_LT_OQ)));
    fit.LeastLow = SelectAvx(takeLow, residualLow, fit.LeastLow);
    fit.LeastHigh = SelectAvx(takeHigh, residualHigh, fit.LeastHigh);
    fit.OffsetLow = SelectAvx(takeLow, offsets[k], fit.OffsetLow);
    fit.OffsetHigh = SelectAvx(takeHigh, offsets[k], fit.OffsetHigh);
  }
  return fit;
}

/// The error of each step, 0 + x * step * step + y * step * step, as the plain loop sums it.
__attribute__((target("avx"), always_inline)) inline __m256d StepErrorsAvx(__m256d leastX, __m256d leastY,
                                                                         __m256d steps) {
  const __m256d x = _mm256_mul_pd(_mm256_mul_pd(leastX, steps), steps);
  const __m256d y = _mm256_mul_pd(_mm256_mul_pd(leastY, steps), steps);
  return _mm256_add_pd(_mm256_add_pd(_mm256_setzero_pd(), x), y);
}

__attribute__((target("avx"))) TGridFit FitGridAvx(const double* xs, const double* ys, int count, double minX,
                                                    double minY, const double (&steps)[StepCounts]) {
  static_assert(StepCounts == 8 && OffsetCount == 4);
  const __m256d stepsLow = _mm256_loadu_pd(steps);
  const __m256d stepsHigh = _mm256_loadu_pd(steps + 4);
  const TAxisFitAvx x = FitAxisAvx(xs, count, minX, stepsLow, stepsHigh);
  const TAxisFitAvx y = FitAxisAvx(ys, count, minY, stepsLow, stepsHigh);
  double errors[StepCounts], offsetsX[StepCounts], offsetsY[StepCounts];
  _mm256_storeu_pd(errors, StepErrorsAvx(x.LeastLow, y.LeastLow, stepsLow));
  _mm256_storeu_pd(errors + 4, StepErrorsAvx(x.LeastHigh, y.LeastHigh, stepsHigh));
  _mm256_storeu_pd(offsetsX, x.OffsetLow);
  _mm256_storeu_pd(offsetsX + 4, x.OffsetHigh);
  _mm256_storeu_pd(offsetsY, y.OffsetLow);
  _mm256_storeu_pd(offsetsY + 4, y.OffsetHigh);
  return BestGrid(steps, errors, offsetsX, offsetsY);
}
#endif

}  // namespace

TGridFit FitGridAtomByAtom(const double* xs, const double* ys, int count, double minX, double minY, double range) {
  double steps[StepCounts];
  GridStepsFor(range, steps);
  double errors[StepCounts], offsetsX[StepCounts] = {}, offsetsY[StepCounts] = {};
  for (int j = 0; j < StepCounts; ++j) {
    const double step = steps[j];
    double residualsX[OffsetCount], residualsY[OffsetCount];
    GridResiduals(xs, count, minX, step, residualsX);
    GridResiduals(ys, count, minY, step, residualsY);
    double error = 0;
    error += LeastResidual(residualsX, offsetsX[j]) * step * step;
    error += LeastResidual(residualsY, offsetsY[j]) * step * step;
    errors[j] = error;
  }
  return BestGrid(steps, errors, offsetsX, offsetsY);
}

TGridFit FitGrid(const double* xs, const double* ys, int count, double minX, double minY, double range) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) {
    double steps[StepCounts];
    GridStepsFor(range, steps);
    return FitGridAvx(xs, ys, count, minX, minY, steps);
  }
#endif
  return FitGridAtomByAtom(xs, ys, count, minX, minY, range);
}

}  // namespace kelsor

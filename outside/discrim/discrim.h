#pragma once
// DISCRIM: the pixel classifier. A linear discriminant over colour samples: the class
// means and the pooled within-class covariance (with a small ridge) give, per class, a
// constant and three coefficients so that
//   score(i) = constant(i) + R coef(i,1) + G coef(i,2) + B coef(i,3)
// is highest for the class whose mean is nearest in the pooled Mahalanobis distance.
#include "shared/numeric_types.h"

namespace tavrin::discrim {
inline constexpr int kSampleRows = 3000;  // shade_samples (1 To 3000, 1 To 4)
inline constexpr int kMaxClasses = 4;     // class_const (1 To 4), class_coef (1 To 4, 1 To 3)
// The constant of a class without samples: below any score the caller starts from.
inline constexpr double kEmptyClassConstant = -1e30;
}  // namespace tavrin::discrim

extern "C" {

// samples: 3000 x 4, column after column (class, R, G, B); rows 1 .. *n are used, those
// whose class is 1 .. *count. constants: 4; coefficients: 4 x 3, column after column.
// Classes 1 .. *count are filled (a class with no samples gets constant -1e30 and zero
// coefficients, so it never wins).
void N_DISCRIM(const double* samples, const tavrin::Long* n, double* constants, double* coefficients,
               const tavrin::Long* count);

}  // extern "C"

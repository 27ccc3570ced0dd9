#pragma once
// The pseudo-inverse of a 3x3 matrix.
#include "Runtime/Math/Matrix3x3.h"

// Moore-Penrose pseudo-inverse through a singular value decomposition;
// singular values below 1e-6 are dropped, so flattened bases still give a
// finite result.
SimdMatrix3x3f PseudoInverse3x3(const SimdMatrix3x3f& a);

#pragma once

// Merges the vertices of an indexed mesh that share a position: compacts the
// positions so that each occurs once, rewrites the indices to the kept ones
// and fills the map from old to new vertex numbers. -0 and +0 merge; a
// position with a NaN never matches another.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

// True when at least one vertex was merged; otherwise nothing changes and the
// remap is 0, 1, ..., n - 1. An index past the positions is left as it is.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);

#pragma once

// Key-array services the curve code uses when it replaces or sizes the keys
// of a curve.

#include <cstddef>

#include "Runtime/Math/AnimationCurve.h"

// Sets the array to a copy of [first, end). A buffer too small for the range
// is resized to exactly the range's count first.
void KeyframeArrayAssign(dynamic_array<Keyframe>& keys, const Keyframe* first, const Keyframe* end);
void KeyframeVector3ArrayAssign(dynamic_array<KeyframeVector3>& keys, const KeyframeVector3* first, const KeyframeVector3* end);
void KeyframeQuaternionArrayAssign(dynamic_array<KeyframeQuaternion>& keys, const KeyframeQuaternion* first, const KeyframeQuaternion* end);

// Resizes the buffer to hold count keys (exactly, or with the usual growth);
// keys already held are never cut.
void KeyframeArrayReserve(dynamic_array<Keyframe>& keys, size_t count, bool exact);
void KeyframeArrayReserve(dynamic_array<KeyframeVector3>& keys, size_t count, bool exact);
void KeyframeArrayReserve(dynamic_array<KeyframeQuaternion>& keys, size_t count, bool exact);

#pragma once

// Triangle strips to triangle lists. Degenerate triangles (two equal indices)
// are dropped; triangles at odd strip positions swap their first two indices
// so that every triangle keeps the winding of the first. The parity is the
// position in the strip, not the number of triangles written.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

uint32_t CountStripTriangles16(const uint16_t* indices, uint32_t count);
uint32_t CountStripTriangles32(const uint32_t* indices, uint32_t count);
// The output has room for 3 x the counted triangles.
void StripToTriangles16(const uint16_t* indices, uint32_t count, uint32_t* output);
void StripToTriangles32(const uint32_t* indices, uint32_t count, uint32_t* output);
void AppendStripTriangles16(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& triangles);
void AppendStripTriangles32(const uint32_t* indices, uint32_t count, dynamic_array<uint32_t>& triangles);

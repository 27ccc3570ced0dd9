#pragma once

// The typed writing of per-instance values into a batch's constant-buffer
// blocks, and the built-in values computed per instance. Element k of a
// property lies at block + offset + k x stride; floats are stored as they
// are, halves rounded to nearest with ties away from zero, integers
// truncated toward zero.

#include <cstdint>

#include "Runtime/GfxDevice/ShaderInstancing.h"

// Whether the fill has a case for a data type and component count: float and
// half 1, 2, 3, 4, 6, 8, 12, 16 (float 32 for the two matrices as one
// group), integer 1 to 4.
bool IsInstancedShapeServed(uint8_t dataType, uint32_t components);

// Writes count instances from element firstElement on; instance i reads
// property.components floats at source + i x sourceStride (in floats).
void WriteInstancedValues(const InstancedProperty& property, uint8_t* block, uint32_t firstElement, const float* source,
                          uint32_t sourceStride, uint32_t count);

// "vezoz_LODFade": x the fade's magnitude, y that magnitude in sixteenths,
// at most 15/16.
void ComputeInstancedLODFade(float fade, float out[2]);

// The two warnings of the fill; the name is the property's.
void WarnInstancedTypeNotSupported(const char* name);
void WarnInstancedPropertyUnhandled(const char* name);

#pragma once

// Crunched texture data into ordinary block-compressed levels through the
// crunch decompressor kit.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// A new block of every image with its chain from the first mip on, one image
// after another, allocated 16-byte aligned under the label (freed by the
// caller with it); size and format become the block's. Null on failure,
// which is logged.
uint8_t* DecompressCrunchData(const uint8_t* data, uint32_t& size, int32_t& format, int32_t mipCount, int32_t width,
                              int32_t height, int32_t imageCount, MemLabelId label, int32_t firstMip);

#pragma once

// CPU decoders of the ETC family: ETC1 and ETC2 colour blocks, punch-through
// alpha, the EAC alpha block and unsigned EAC with one or two channels.
// Blocks are 4 x 4 texels in row-major order; blocks overhanging the
// destination are clipped to it. Destinations are rows of destinationWidth
// pixels, at least width x height of them.

#include <cstdint>

// One 4 x 4 block into sixteen RGBA texels (row-major). The words are the
// block's eight bytes read with the first byte most significant.
void DecodeETC2ColorBlock(uint64_t word, uint8_t* rgba);
// The punch-through variant: transparent texels are (0, 0, 0, 0).
void DecodeETC2PunchThroughBlock(uint64_t word, uint8_t* rgba);
// The sixteen EAC values into every stride-th byte of out (row-major).
void DecodeEACBlock(uint64_t word, uint8_t* out, int32_t stride);

// Source formats 34/45 (ETC, ETC2 RGB), 46 (punch-through), 47 (ETC2 RGBA),
// 41 (EAC R), 43 (EAC RG) into destination formats 4 (RGBA32), 7 (RGB565),
// 13 (RGBA4444), 62 (RG16) and 63 (R8). False when the pair has no decoder.
bool DecompressETCImage(int32_t sourceFormat, int32_t destinationFormat, const uint8_t* source, int32_t width,
                        int32_t height, uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight);

#pragma once

// A sub-program's code and parameter layout as one entry of a shader's
// program blob: little-endian words and padded strings, whose layout grew
// over several format versions.

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Utilities/CoreString.h"

// The oldest entry format read.
inline constexpr uint32_t kBinarySubProgramMinVersion = 201609010u;
// Later formats: structs in constant buffers, the texture binding's extra
// word, then samplers and dimensions in their own fields.
inline constexpr uint32_t kBinarySubProgramStructsAfter = 201703279u;
inline constexpr uint32_t kBinarySubProgramTextureMoreAfter = 201708219u;
inline constexpr uint32_t kBinarySubProgramSeparateSamplerAfter = 201802149u;
// The newest format, which the tools write.
inline constexpr uint32_t kBinarySubProgramCurrentVersion = 201806140u;

// A word length, the bytes, zero bytes to a multiple of 4; false (cursor
// unchanged) when it does not fit before the end.
bool ReadBlobString(const uint8_t*& cursor, const uint8_t* end, core::string& out);

// The program type word, 0 for an entry shorter than 8 bytes or older than
// the oldest format read.
uint32_t GetBinarySubProgramType(const uint8_t* start, const uint8_t* end);

// A new sub-program filled from the entry, or null when the entry is too old
// or runs short anywhere. codeOffset is the code's offset from the start.
std::unique_ptr<SerializedSubProgram> ReadBinarySubProgram(const uint8_t* start, const uint8_t* end, uint32_t& codeOffset);

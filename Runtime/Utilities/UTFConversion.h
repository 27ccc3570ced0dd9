#pragma once

// Conversion between UTF-8 engine text and 16-bit text, on the legality rules
// of the Unicode reference converter. Characters above U+FFFF become the
// single unit U+FFFD on the way to 16 bits (no surrogate pairs are made);
// unpaired surrogates on the way back are encoded alone.

#include <cstddef>
#include <cstdint>

typedef uint16_t UTF16;

enum UTFConversionResult
{
    kUTFConversionOK = 0,
    kUTFSourceExhausted = 1, // the source ends inside a sequence
    kUTFTargetExhausted = 2,
    kUTFSourceIllegal = 3,
};

// The reference legality test of one sequence of `length` bytes.
bool IsLegalUTF8(const uint8_t* bytes, int length);

// The loops: both stop at the first problem with the source cursor at the
// start of the offending character, and advance the cursors.
UTFConversionResult ConvertUTF8ToUTF16Core(const uint8_t** source, const uint8_t* sourceEnd, UTF16** target, bool lenient);
UTFConversionResult ConvertUTF16ToUTF8Core(const UTF16** source, const UTF16* sourceEnd, uint8_t** target, uint8_t* targetEnd,
                                           bool lenient);

// `out` holds at least `byteCount` units. True with the units written, also
// when the text ends inside a sequence (that character is dropped); false
// with a count of 0 for an illegal sequence.
bool ConvertUTF8ToUTF16(const char* utf8, size_t byteCount, UTF16* out, size_t* unitCount);
// `out` holds at least 4 * `unitCount` bytes. True with the bytes written.
bool ConvertUTF16ToUTF8(const UTF16* units, size_t unitCount, char* out, size_t* byteCount);

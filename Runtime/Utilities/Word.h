#pragma once

// Locale-independent text routines: number text and parsing, hexadecimal
// conversion, splitting and C-string compares.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/StringRef.h"

struct Hash128;

// Numbers to text ("%i", "%u", "%lli", "%llu", "%f"); label "String".
core::string IntToString(int32_t value);
core::string UnsignedToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);

// Byte count as "511 B", "0.5 KB", "1.0 MB", "0.50 GB"; "Unknown" below 0.
core::string FormatBytes(int64_t bytes);

// Two lower-case digits per byte; writes 2 * count characters, no terminator.
void BytesToHexString(const void* bytes, size_t count, char* output);
// Two digits per byte, no validation.
void HexStringToBytes(const char* hex, size_t count, void* output);

core::string Hash128ToString(const Hash128& hash);
core::string GUIDToString(const uint32_t data[4]);

// Integer and float parsing without locale. No overflow check: values wrap.
int32_t StringToInt(StringRef text);
uint32_t StringToUInt(StringRef text);
int64_t StringToInt64(StringRef text);
uint64_t StringToUInt64(StringRef text);
float StringToFloatSimple(StringRef text, size_t* consumed = nullptr);

// Pieces between separators, empty runs dropped. maxParts <= 0 is no limit;
// with maxParts >= 2 the rest of the text after maxParts - 1 pieces becomes
// the last piece.
void SplitString(StringRef text, char separator, std::vector<core::string>& output, int maxParts = 0);
void SplitStringToRefs(StringRef text, char separator, std::vector<StringRef>& output, int maxParts = 0);

// C-string routines.
bool BeginsWith(const char* text, const char* prefix);
// Byte for byte over the whole prefix (embedded zeros included).
bool BeginsWith(const core::string& text, const core::string& prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
// Equal byte lengths and bytes, ASCII letters folded.
bool EqualsCaseInsensitive(const char* a, size_t aLength, const char* b, size_t bLength);
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
int StrNCmp(const char* a, const char* b, size_t n);
const char* StrStr(const char* text, const char* pattern);
const char* StrNStr(const char* text, const char* pattern, size_t n);
void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength);
bool HasURLScheme(const core::string& s);
bool IsASCII(const uint16_t* units, int count);

inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

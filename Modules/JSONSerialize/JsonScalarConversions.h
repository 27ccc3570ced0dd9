#pragma once

// How one JSON value becomes a field of a scalar type, whatever JSON kind it
// holds. The JSON read visitor uses these for native fields and container
// elements; the managed-field handlers use the same functions, so a field
// converts alike whether it is native or managed.
//
// Every out-of-range number goes through explicit saturating helpers: a C++
// cast of a double outside the target's range is undefined.

#include <cstdint>

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// Truncates toward zero into 32 unsigned bits: NaN and values at or below 0
// give 0, values of 2^32 and above give 4294967295.
uint32_t JsonSaturateDoubleToUInt32(double value);

// Exactly 16 hexadecimal digits, decoded two per byte in the value's memory
// order; anything else leaves the value and answers false.
bool JsonDecodeHex64(const JsonReadValue& value, void* eightBytes);

// Each converts `value` into `out` under the meta flags in force and answers
// whether `out` was set (the 64-bit kinds leave the field for booleans, null,
// objects and arrays). Flag 0x100 lets the unsigned kinds read the words
// true and false; flag 0x1000000 makes the 64-bit kinds read hexadecimal text.
bool JsonConvert(const JsonReadValue& value, int32_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, int16_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, int8_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, uint32_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, uint16_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, uint8_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, bool& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, int64_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, uint64_t& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, float& out, uint32_t metaFlags);
bool JsonConvert(const JsonReadValue& value, double& out, uint32_t metaFlags);
// Strings: text kept up to its first zero byte; numbers and booleans printed;
// null, objects and arrays give the empty text.
bool JsonConvert(const JsonReadValue& value, core::string& out, uint32_t metaFlags);

// The text of a parse error code; "Unknown error." above the last code.
const char* JsonParseErrorText(int code);

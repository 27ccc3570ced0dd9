// System.Convert: Base64 text of bytes and back (RFC 4648, standard
// alphabet with fill characters), over mbedtls.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt::Convert {

// A null array raises ArgumentNullException "inArray".
Ref<String> ToBase64String(const Ref<Array<uint8_t>>& inArray);
// White space between the characters is skipped. A null text raises
// ArgumentNullException "s"; a character outside the alphabet, a misplaced
// fill character or a length that is not a whole number of groups raises
// FormatException.
Ref<Array<uint8_t>> FromBase64String(const Ref<String>& s);

} // namespace mrt::Convert

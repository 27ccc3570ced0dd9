#pragma once

// The white space that String's Trim and IsNullOrWhiteSpace skip, for code
// that splits text at it.

namespace mrt {

bool IsWhiteSpace(char16_t c);

}

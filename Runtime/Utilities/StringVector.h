#pragma once

// Standard containers of engine strings: command-line values, split results,
// ordered maps keyed by name.

#include <map>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

// Storage through the default operator new ("NewDelete").
typedef std::vector<core::string> StringVector;

// Ordered by unsigned bytes, shorter first on an equal prefix.
template<typename Value>
using StringMap = std::map<core::string, Value, core::StringLess>;

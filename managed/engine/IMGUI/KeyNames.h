#pragma once

// Key codes by member name, for key descriptions that name a key the short
// key-name table does not hold.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // The code of the key code member of that name, compared without regard
    // to case, or of a decimal number; ArgumentException for anything else.
    int32_t ParseKeyCodeName(const mrt::Ref<mrt::String>& name);
}

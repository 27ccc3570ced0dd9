#pragma once

// A property name from managed code as its property id: what the managed
// Shader.PropertyToID runs, and the kernel look-up of compute shaders.

#include <cstdint>

namespace mrt
{
class String;
}

// -1 for a null string, without touching the name registry; otherwise the
// name's id, registering a new name on its first use.
int32_t ScriptingStringToPropertyID(mrt::String* name);

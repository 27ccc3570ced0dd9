#pragma once

// Public fields of a managed behaviour that the animated-fields evaluator
// writes every frame: a dotted path is resolved once to a type code and a
// byte offset, then a float value is stored through it.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/StringRef.h"

struct ScriptFieldBinding
{
    // Element type codes: 2 boolean, 12 32-bit float, 13 64-bit float.
    int32_t typeCode = 0;
    // From the start of the managed object, its header included.
    int32_t offset = 0;
    uint32_t reserved = 0;

    bool IsFloat() const { return typeCode == mrt::TypeCode::R4 || typeCode == mrt::TypeCode::R8; }
    bool IsBoolean() const { return typeCode == mrt::TypeCode::Boolean; }
    void Reset()
    {
        offset = 0;
        reserved = 0;
    }
};

// Parts are looked up in the class and its parents (stopping before the core
// PlayableBehaviour and ScriptableObject classes); a later part names a
// member of the value type of the part before. False for a part that names no
// field, a path through a reference-type field, or a final field that is not
// a boolean or a float (the binding still holds its code and offset).
bool ResolveScriptFieldPath(StringRef path, mrt::Object* object, ScriptFieldBinding& binding);
// Floats are stored; booleans become 1 outside [-0.001, 0.001]. Every other
// code, the 64-bit float that a path may bind included, is left alone.
void WriteAnimatedFieldValue(const ScriptFieldBinding& binding, void* data, float value);

/*
 * Turns a dotted field path into a type code and byte offset once, so that a later write is a
 * plain store into the object's memory. ResolveScriptFieldPath walks the path with
 * FindBehaviourField, and WriteAnimatedFieldValue uses the finished binding without checking it
 * against the object again.
 */
#include "Runtime/Director/Core/ScriptFieldBinding.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Searches from the most derived class upwards, so a field hides one of the same name in a
    // parent. With the core classes not filled in, both roots are null and the whole parent chain
    // is searched.
    mrt::FieldInfo* FindBehaviourField(mrt::ClassInfo* klass, std::string_view name)
    {
        const CoreScriptingClasses* core = GetCoreScriptingClassesIfFilled();
        mrt::ClassInfo* const behaviourRoot = core != nullptr ? core->playableBehaviour : nullptr;
        mrt::ClassInfo* const scriptableRoot = core != nullptr ? core->scriptableObject : nullptr;
        for (mrt::ClassInfo* c = klass; c != nullptr; c = c->Parent())
        {
            if (c == behaviourRoot || c == scriptableRoot)
                break;
            for (mrt::FieldInfo* field : c->Fields())
                if (!field->IsStatic() && field->Name() == name)
                    return field;
        }
        return nullptr;
    }
}

bool ResolveScriptFieldPath(StringRef path, mrt::Object* object, ScriptFieldBinding& binding)
{
    if (object == nullptr)
        return false;
    std::vector<StringRef> parts;
    SplitStringToRefs(path, '.', parts);
    if (parts.empty())
        return false;
    // Adds up to a position in the outer object: a struct field at 24 with a member reported at 20
    // gives 24 + (20 - 16) = 28.
    int32_t offset = 0;
    mrt::FieldInfo* parent = nullptr;
    for (const StringRef& part : parts)
    {
        mrt::ClassInfo* klass = parent != nullptr ? parent->GetType() : ScriptingObjectGetClass(object);
        // Only a value-type field's members lie inside this object.
        if (klass == nullptr || (parent != nullptr && !klass->IsValueType()))
            return false;
        mrt::FieldInfo* field = FindBehaviourField(klass, std::string_view(part.data, part.length));
        if (field == nullptr)
            return false;
        // A value type's member offsets count a box header that is not there.
        offset += field->Offset() - (parent != nullptr ? 16 : 0);
        parent = field;
    }
    binding.typeCode = parent->TypeCode();
    binding.offset = offset;
    binding.reserved = 0;
    return binding.IsFloat() || binding.IsBoolean();
}

void WriteAnimatedFieldValue(const ScriptFieldBinding& binding, void* data, float value)
{
    char* at = static_cast<char*>(data) + binding.offset;
    switch (binding.typeCode)
    {
        case mrt::TypeCode::R4:
            std::memcpy(at, &value, sizeof(value));
            break;
        // One byte is written. 0.001 itself gives 0, and so does NaN, which fails both
        // comparisons.
        case mrt::TypeCode::Boolean:
            *at = (value < -0.001f || value > 0.001f) ? 1 : 0;
            break;
        default:
            break;
    }
}

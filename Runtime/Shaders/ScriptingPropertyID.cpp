/*
 * Converts a managed string to UTF-8, lets FastPropertyName::Init write the matching id into a
 * local, and returns that.
 */
#include "Runtime/Shaders/ScriptingPropertyID.h"

#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"

int32_t ScriptingStringToPropertyID(mrt::String* name)
{
    if (name == nullptr)
        return -1;
    const core::string text = ScriptingStringToUTF8(name);
    int32_t id = -1;
    FastPropertyName::Init(id, text.c_str());
    return id;
}

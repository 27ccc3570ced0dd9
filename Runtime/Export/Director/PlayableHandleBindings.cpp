/*
 * Carries the managed calls on playable handles over to the director code, and gives the player
 * its plain versions of gizmo drawing and list access. Handles and colours arrive as bare
 * addresses and are copied into locals before use.
 */
#include "Runtime/Export/Director/PlayableHandleBindings.h"

#include <cstring>

#include "Runtime/Director/Core/PlayableHandleChecks.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
    HPlayable ReadHandle(const void* p)
    {
        HPlayable h;
        // Copying the bytes makes no demand on the alignment or type of the caller's memory.
        std::memcpy(&h, p, sizeof(h));
        return h;
    }
}

bool PlayableHandleBindings::IsValid_Injected(void* handle) { return ReadHandle(handle).IsValid(); }

ScriptingObjectPtr PlayableHandleBindings::GetPlayableType_Injected(void* handle)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr type = GetPlayableTypeFromHandle(ReadHandle(handle), &exception);
    if (exception)
        RaiseScriptingException(exception);
    return type;
}

void GizmosBindings::DrawLine_Injected(void*, void*) {}

void GizmosBindings::set_color_Injected(void* color)
{
    ColorRGBAf c;
    std::memcpy(&c, color, sizeof(c));
    [[maybe_unused]] const ColorRGBA32 discarded = ToColorRGBA32(c);
}

ScriptingArrayPtr NoAllocHelpersBindings::ExtractArrayFromList(mrt::Object* list)
{
    if (list == nullptr)
        return ScriptingArrayPtr();
    const mrt::FieldInfo* items = list->GetClass()->FindField("_items");
    if (items == nullptr)
        RaiseScriptingException(CreateArgumentException("the argument is not a list"));
    // A reference field holds the object's address.
    mrt::Object* array;
    // The offset counts from the object's own address. The array is shared, not copied, so it can
    // be longer than the list's element count.
    std::memcpy(&array, reinterpret_cast<const char*>(list) + items->Offset(), sizeof(array));
    return ScriptingArrayPtr(static_cast<mrt::ArrayBase*>(array));
}


#include "Runtime/Export/Director/PlayableHandleBindings.h"

#include <cstring>

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
    HPlayable ReadHandle(const void* p)
    {
        HPlayable h;
        std::memcpy(&h, p, sizeof(h));
        return h;
    }
}

bool PlayableHandleBindings::IsValid_Injected(void* handle) { return ReadHandle(handle).IsValid(); }

ScriptingObjectPtr PlayableHandleBindings::GetPlayableType_Injected(void* handle)
{
    const HPlayable h = ReadHandle(handle);
    if (h.node == nullptr)
        RaiseScriptingException(CreateManagedExceptionWithMessage("System", "InvalidOperationException", "The Playable is null."));
    if (!h.IsValid())
        RaiseScriptingException(CreateManagedExceptionWithMessage(
            "System", "InvalidOperationException", "The Playable is invalid. It has either been Disposed or was never created."));
    mrt::ClassInfo* klass = static_cast<Playable*>(h.node->target)->GetScriptingClass();
    return klass != nullptr ? ScriptingObjectPtr(klass->GetTypeObject().Get()) : ScriptingObjectPtr();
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
    std::memcpy(&array, reinterpret_cast<const char*>(list) + items->Offset(), sizeof(array));
    return ScriptingArrayPtr(static_cast<mrt::ArrayBase*>(array));
}


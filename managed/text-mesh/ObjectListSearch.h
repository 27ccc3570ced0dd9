#pragma once

// The position of an engine object in a list, found by instance id.

#include "Platform/ManagedRuntime/List.h"
#include "managed/engine/Object.h"

namespace VezozEngine::TextMesh
{
    // The first element with the target's instance id, or -1; a null target
    // or list raises NullReferenceException.
    template <class T> int32_t FindInstanceIdIndex(const mrt::Ref<mrt::List<mrt::Ref<T>>>& list, const mrt::Ref<T>& target)
    {
        const int32_t id = target->GetInstanceID();
        for (int32_t i = 0; i < list->Count(); ++i)
            if ((*list)[i]->GetInstanceID() == id)
                return i;
        return -1;
    }
}

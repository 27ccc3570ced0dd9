#pragma once

// How the widgets find their parts: in their own object and below it, or
// only below it (an icon is never the widget's own background image).

#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game::WidgetParts
{
    // Inactive parts count only when asked for: a widget bound before it was
    // ever shown has no active part at all.
    template<class T>
    mrt::Ref<T> InSelfOrChildren(VezozEngine::Component* owner, bool includeInactive = false)
    {
        return owner->GetComponentInChildren<T>(includeInactive);
    }

    template<class T>
    mrt::Ref<T> InChildren(VezozEngine::Component* owner, bool includeInactive = false)
    {
        mrt::Ref<VezozEngine::Transform> transform = owner->get_transform();
        const int32_t count = transform->get_childCount();
        for (int32_t i = 0; i < count; ++i)
        {
            if (mrt::Ref<T> found = transform->GetChild(i)->GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return nullptr;
    }

    // A part the prefab must set: a null reference error when it did not.
    template<class T>
    T& Required(const mrt::Ref<T>& part)
    {
        if (!part)
            mrt::ThrowNullReference();
        return *part;
    }
}

#pragma once

// One hit of a raycaster: the object, the raycaster and the keys by which
// the event system orders the hits of one pointer.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::UI
{
    class BaseRaycaster;

    struct RaycastResult
    {
        RaycastResult();
        ~RaycastResult();
        RaycastResult(const RaycastResult& other);
        RaycastResult(RaycastResult&& other) noexcept;
        RaycastResult& operator=(const RaycastResult& other);
        RaycastResult& operator=(RaycastResult&& other) noexcept;

        mrt::Ref<GameObject> m_GameObject;
        mrt::Ref<BaseRaycaster> module;
        float distance = 0.0f;
        float index = 0.0f;
        int32_t depth = 0;
        int32_t sortingLayer = 0;
        int32_t sortingOrder = 0;
        Vector3 worldPosition{0.0f, 0.0f, 0.0f};
        Vector3 worldNormal{0.0f, 0.0f, 0.0f};
        Vector2 screenPosition{0.0f, 0.0f};
        int32_t displayIndex = 0;

        mrt::Ref<GameObject> get_gameObject() const { return m_GameObject; }
        void set_gameObject(const mrt::Ref<GameObject>& value) { m_GameObject = value; }
        // Both the raycaster and the object hit still exist.
        bool get_isValid() const;
        // Empties the hit; the display stays.
        void Clear();
        // Empty for a result that is not valid.
        mrt::Ref<mrt::String> ToString() const;
    };
}

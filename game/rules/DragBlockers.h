#pragma once

// UI rectangles over the office that keep a finger from dragging the office
// camera: a blocker registers its rect while it is enabled, and the checker
// answers whether a screen point lies outside all of them.

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class Camera;
    class RectTransform;
}

namespace Game
{
    class DragBlocker final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(DragBlocker, VezozEngine::MonoBehaviour)
    public:
        using RectList = mrt::List<mrt::Ref<VezozEngine::RectTransform>>;

        // The rects of every enabled blocker, in the order they were enabled.
        static const mrt::Ref<RectList>& ActiveBlockers();

        mrt::Ref<VezozEngine::RectTransform> OwnRect;

        void Awake();
        void OnEnable();
        void OnDisable();

        static void Bind(mrt::ClassBuilder<DragBlocker>& c);
    };

    class DragBlockChecker final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(DragBlockChecker, VezozEngine::MonoBehaviour)
    public:
        DragBlockChecker();

        bool get_CheckEnabled() const { return CheckEnabled; }
        void set_CheckEnabled(bool value) { CheckEnabled = value; }

        // A blocker counts only while its object is active in the hierarchy;
        // its rect holds its left and lower edges, not its right and upper ones.
        bool IsPointFree(const mrt::Ref<VezozEngine::Camera>& camera, float x, float y);
        VezozEngine::Rect ScreenRect(const mrt::Ref<VezozEngine::Camera>& camera, const mrt::Ref<VezozEngine::RectTransform>& rect,
                                     const mrt::Ref<mrt::Array<VezozEngine::Vector3>>& corners);
        VezozEngine::Rect get_LastRect() const { return LastRect; }

        static void Bind(mrt::ClassBuilder<DragBlockChecker>& c);

    private:
        bool CheckEnabled = true;
        mrt::Ref<mrt::Array<VezozEngine::Vector3>> Corners;
        VezozEngine::Vector3 MinCorner;
        VezozEngine::Vector3 Size;
        VezozEngine::Rect LastRect;
    };

    void RegisterDragBlockerClasses(mrt::Assembly& assembly);
}

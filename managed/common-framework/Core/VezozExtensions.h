#pragma once

// Extension operations on the engine's value types and components: copies of
// vectors with one component replaced, small vector arithmetic, and thin
// sequences of engine calls on transforms and behaviours.

#include <cstring>

#include "Platform/ManagedRuntime/List.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Physics/Physics.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace VezozEngine::UI
{
    class ScrollRect;
}

namespace TallowinCommonCore
{
    class VezozExtensions final : public mrt::Object
    {
        MRT_CLASS(VezozExtensions, mrt::Object)
    public:
        using Vector2 = VezozEngine::Vector2;
        using Vector3 = VezozEngine::Vector3;
        using Vector4 = VezozEngine::Vector4;

        static bool IsApproximatelyZero(float value);
        static Vector4 WithX(Vector4 v, float x) { return Vector4(x, v.y, v.z, v.w); }
        static Vector3 WithX(Vector3 v, float x) { return Vector3(x, v.y, v.z); }
        static Vector2 WithX(Vector2 v, float x) { return Vector2(x, v.y); }
        static Vector4 WithY(Vector4 v, float y) { return Vector4(v.x, y, v.z, v.w); }
        static Vector3 WithY(Vector3 v, float y) { return Vector3(v.x, y, v.z); }
        static Vector2 WithY(Vector2 v, float y) { return Vector2(v.x, y); }
        static Vector4 WithZ(Vector4 v, float z) { return Vector4(v.x, v.y, z, v.w); }
        static Vector3 WithZ(Vector3 v, float z) { return Vector3(v.x, v.y, z); }
        static Vector4 WithW(Vector4 v, float w) { return Vector4(v.x, v.y, v.z, w); }
        static Vector3 ScaledBy(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
        // Degrees about the up axis: negative when (a x b).y is negative.
        static float SignedAngle(Vector3 a, Vector3 b);
        static Vector2 ToXZ(Vector3 v) { return Vector2(v.x, v.z); }
        static Vector3 FromXZ(Vector2 v) { return Vector3(v.x, 0.0f, v.y); }
        // Any four-float value (a quaternion, a colour) as a vector, components in order.
        template<class Four>
        static Vector4 AsVector4(const Four& value)
        {
            static_assert(sizeof(Four) == sizeof(Vector4));
            Vector4 v;
            std::memcpy(&v, &value, sizeof v);
            return v;
        }
        // Edges count as inside; z is ignored.
        static bool ContainsXY(const VezozEngine::Bounds& bounds, float x, float y);

        // The children's game objects in sibling order.
        static mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> GetChildObjects(const mrt::Ref<VezozEngine::Transform>& transform);
        // Deferred: the children are destroyed at the end of the frame.
        static void DestroyChildren(const mrt::Ref<VezozEngine::Transform>& transform);
        static void SetActiveSafe(const mrt::Ref<VezozEngine::GameObject>& gameObject, bool active);
        static VezozEngine::Rect GetWorldRect(const mrt::Ref<VezozEngine::RectTransform>& rectTransform);
        // A null routine does nothing.
        // Whether the point lies in or on the collider (its closest point is
        // the point itself, within a tolerance); false on an inactive game
        // object and on a concave mesh collider.
        static bool ContainsPoint(const mrt::Ref<VezozEngine::Collider>& collider, VezozEngine::Vector3 point);
        static void StopCoroutineSafe(const mrt::Ref<VezozEngine::MonoBehaviour>& behaviour, const mrt::Ref<VezozEngine::Coroutine>& routine);
        static void StopCoroutineSafe(const mrt::Ref<VezozEngine::MonoBehaviour>& behaviour, const mrt::Ref<mrt::IEnumerator>& routine);

        static void ScrollToLeft(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView);
        static void ScrollToRight(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView);
        // Brings the target to the view's origin once the canvases are up to date.
        static void SnapTo(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView, const mrt::Ref<VezozEngine::RectTransform>& content,
                           const mrt::Ref<VezozEngine::RectTransform>& target);
        // The content's anchored position that puts the target at the view's origin.
        static Vector2 GetSnapOffset(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView, const mrt::Ref<VezozEngine::RectTransform>& content,
                                     const mrt::Ref<VezozEngine::RectTransform>& target);
    };

    void RegisterVezozExtensionsClasses(mrt::Assembly& assembly);
}

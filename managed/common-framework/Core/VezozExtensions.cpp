/*
 * Carries out the scene and geometry helpers as static functions that keep no state between calls.
 * Most are short sequences of engine calls; the rest build on each other, with DestroyChildren
 * working from the list of GetChildObjects and SnapTo applying the result of GetSnapOffset.
 * Arguments are dereferenced without a null check except in the helpers whose names end in Safe.
 */
#include "managed/common-framework/Core/VezozExtensions.h"

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/ScrollRect.h"

namespace TallowinCommonCore
{
    bool VezozExtensions::IsApproximatelyZero(float value) { return VezozEngine::Mathf::Approximately(value, 0.0f); }

    // The size is the full angle between the vectors in space, from 0 to 180, and the cross
    // product supplies just the sign. When its y is 0 the result stays positive: (1, 0, 0) and (0,
    // 1, 0) give +90, in either order.
    float VezozExtensions::SignedAngle(Vector3 a, Vector3 b)
    {
        const float angle = Vector3::Angle(a, b);
        return Vector3::Cross(a, b).y < 0.0f ? -angle : angle;
    }

    bool VezozExtensions::ContainsXY(const VezozEngine::Bounds& bounds, float x, float y)
    {
        const Vector3 min = bounds.get_min();
        const Vector3 max = bounds.get_max();
        return x >= min.x && y >= min.y && x <= max.x && y <= max.y;
    }

    mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> VezozExtensions::GetChildObjects(const mrt::Ref<VezozEngine::Transform>& transform)
    {
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> children = mrt::New<mrt::List<mrt::Ref<VezozEngine::GameObject>>>();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            children->Add(transform->GetChild(i)->get_gameObject());
        return children;
    }

    void VezozExtensions::DestroyChildren(const mrt::Ref<VezozEngine::Transform>& transform)
    {
        // The children are copied into a separate list first, so the loop does not depend on the
        // transform's child list while objects are being destroyed.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> children = GetChildObjects(transform);
        for (int32_t i = 0; i < children->Count(); ++i)
            VezozEngine::Object::Destroy((*children)[i]);
    }

    void VezozExtensions::SetActiveSafe(const mrt::Ref<VezozEngine::GameObject>& gameObject, bool active)
    {
        // The check has to cover destroyed objects as well as null references, since callers may
        // still hold a reference to either.
        if (!IsNull(gameObject))
            gameObject->SetActive(active);
    }

    VezozEngine::Rect VezozExtensions::GetWorldRect(const mrt::Ref<VezozEngine::RectTransform>& rectTransform)
    {
        mrt::Ref<mrt::Array<Vector3>> corners = mrt::Array<Vector3>::New(4);
        rectTransform->GetWorldCorners(corners);
        // Corners 0 and 2 are diagonal opposites, so they are enough for an unrotated rectangle:
        // (8, 17) and (12, 23) give position (8, 17) and size 4 x 6. The size keeps the sign of
        // the difference.
        const Vector3 c0 = (*corners)[0];
        const Vector3 c2 = (*corners)[2];
        return VezozEngine::Rect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
    }

    void VezozExtensions::ScrollToLeft(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView)
    {
        scrollView->set_horizontalNormalizedPosition(0.0f);
    }

    void VezozExtensions::ScrollToRight(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView)
    {
        scrollView->set_horizontalNormalizedPosition(1.0f);
    }

    void VezozExtensions::SnapTo(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView, const mrt::Ref<VezozEngine::RectTransform>& content,
                                 const mrt::Ref<VezozEngine::RectTransform>& target)
    {
        // Pending layout has to be applied first; otherwise the offset would be worked out from
        // positions that are about to change.
        VezozEngine::Canvas::ForceUpdateCanvases();
        content->set_anchoredPosition(GetSnapOffset(scrollView, content, target));
    }

    VezozEngine::Vector2 VezozExtensions::GetSnapOffset(const mrt::Ref<VezozEngine::UI::ScrollRect>& scrollView,
                                                        const mrt::Ref<VezozEngine::RectTransform>& content,
                                                        const mrt::Ref<VezozEngine::RectTransform>& target)
    {
        const mrt::Ref<VezozEngine::Transform> view = scrollView->get_transform();
        // Both positions are taken into the view's local space, so the view's own place and scale
        // drop out, and the conversion to Vector2 discards z. Content at (0, 200) and a target at
        // (0, 80) give (0, 120). Scrolling shifts both points alike, so the result does not depend
        // on the current scroll position.
        const Vector2 contentInView = view->InverseTransformPoint(content->get_position());
        const Vector2 targetInView = view->InverseTransformPoint(target->get_position());
        return contentInView - targetInView;
    }

    bool VezozExtensions::ContainsPoint(const mrt::Ref<VezozEngine::Collider>& collider, VezozEngine::Vector3 point)
    {
        // Inactive objects and concave meshes are ruled out before ClosestPoint is called, so it
        // is asked only about colliders that can give a usable answer.
        if (!collider->get_gameObject()->get_activeInHierarchy())
            return false;
        // The cast gives null for other collider types, which then pass on to the distance test.
        if (const mrt::Ref<VezozEngine::MeshCollider> mesh = mrt::As<VezozEngine::MeshCollider>(collider); mesh && !mesh->get_convex())
            return false;
        // A controller's capsule carries its skin: its closest points lie up
        // to that far off the surface.
        const float tolerance = mrt::As<VezozEngine::CharacterController>(collider) ? 0.5f : VezozEngine::Mathf::Epsilon;
        // For a point inside, the closest point is the point itself, so the distance is 0. The
        // comparison is strict, which works because both tolerances are above 0. A point 0.1
        // outside fails for a box but passes for a character controller, whose tolerance is 0.5.
        return VezozEngine::Vector3::Distance(collider->ClosestPoint(point), point) < tolerance;
    }

    void VezozExtensions::StopCoroutineSafe(const mrt::Ref<VezozEngine::MonoBehaviour>& behaviour, const mrt::Ref<VezozEngine::Coroutine>& routine)
    {
        // Only the routine is checked. With a null routine the behaviour may be null too, but a
        // real routine needs a valid behaviour.
        if (routine)
            behaviour->StopCoroutine(routine);
    }

    // The same rule for a routine identified by its enumerator instead of the handle that
    // StartCoroutine returned.
    void VezozExtensions::StopCoroutineSafe(const mrt::Ref<VezozEngine::MonoBehaviour>& behaviour, const mrt::Ref<mrt::IEnumerator>& routine)
    {
        if (routine)
            behaviour->StopCoroutine(routine);
    }

    void RegisterVezozExtensionsClasses(mrt::Assembly& assembly) { assembly.Register<VezozExtensions>("TallowinCommonCore", "VezozExtensions"); }
}

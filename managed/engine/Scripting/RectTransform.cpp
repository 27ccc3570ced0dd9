/*
 * Wraps the engine's rect transform: plain properties pass a value by address to an internal call,
 * and the layout helpers are built on those properties. A helper reads the current values,
 * computes new ones and writes them back through the setters, one engine call per property. No
 * layout value is cached here; the only state on this side is the static listener list, guarded by
 * a mutex.
 */
#include "managed/engine/Scripting/RectTransform.h"

#include <mutex>

#include "managed/engine/Debug.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/RectTransform.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // Listeners may be added from any thread; the engine raises the event
        // on the main thread with the list it reads.
        std::mutex s_ReapplyMutex;
        // Null until the first listener is added. Replaced only under s_ReapplyMutex, otherwise
        // two threads adding at once could lose a listener.
        mrt::Ref<RectTransform::ReapplyDrivenProperties> s_ReapplyDrivenProperties;

        Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    }

    void RectTransform::add_reapplyDrivenProperties(const mrt::Ref<ReapplyDrivenProperties>& value)
    {
        std::lock_guard<std::mutex> lock(s_ReapplyMutex);
        s_ReapplyDrivenProperties = ReapplyDrivenProperties::Combine(s_ReapplyDrivenProperties, value);
    }

    void RectTransform::remove_reapplyDrivenProperties(const mrt::Ref<ReapplyDrivenProperties>& value)
    {
        std::lock_guard<std::mutex> lock(s_ReapplyMutex);
        s_ReapplyDrivenProperties = ReapplyDrivenProperties::Remove(s_ReapplyDrivenProperties, value);
    }

    void RectTransform::SendReapplyDrivenProperties(mrt::Ref<RectTransform> driven)
    {
        // The lock covers only taking the reference. Listeners run unlocked because std::mutex is
        // not recursive: one that adds or removes a listener would otherwise lock it twice on the
        // same thread.
        mrt::Ref<ReapplyDrivenProperties> listeners;
        {
            std::lock_guard<std::mutex> lock(s_ReapplyMutex);
            listeners = s_ReapplyDrivenProperties;
        }
        if (listeners)
            listeners->Invoke(driven);
    }

    Rect RectTransform::get_rect()
    {
        Rect value = Rect::get_zero();
        icall::RectTransform::get_rect_Injected(this, &value);
        return value;
    }
    Vector2 RectTransform::get_anchorMin()
    {
        Vector2 value(0.0f, 0.0f);
        icall::RectTransform::get_anchorMin_Injected(this, &value);
        return value;
    }
    void RectTransform::set_anchorMin(Vector2 value) { icall::RectTransform::set_anchorMin_Injected(this, &value); }
    Vector2 RectTransform::get_anchorMax()
    {
        Vector2 value(0.0f, 0.0f);
        icall::RectTransform::get_anchorMax_Injected(this, &value);
        return value;
    }
    void RectTransform::set_anchorMax(Vector2 value) { icall::RectTransform::set_anchorMax_Injected(this, &value); }
    Vector2 RectTransform::get_anchoredPosition()
    {
        Vector2 value(0.0f, 0.0f);
        icall::RectTransform::get_anchoredPosition_Injected(this, &value);
        return value;
    }
    void RectTransform::set_anchoredPosition(Vector2 value)
    {
        icall::RectTransform::set_anchoredPosition_Injected(this, &value);
    }
    Vector2 RectTransform::get_sizeDelta()
    {
        Vector2 value(0.0f, 0.0f);
        icall::RectTransform::get_sizeDelta_Injected(this, &value);
        return value;
    }
    void RectTransform::set_sizeDelta(Vector2 value) { icall::RectTransform::set_sizeDelta_Injected(this, &value); }
    Vector2 RectTransform::get_pivot()
    {
        Vector2 value(0.0f, 0.0f);
        icall::RectTransform::get_pivot_Injected(this, &value);
        return value;
    }
    void RectTransform::set_pivot(Vector2 value) { icall::RectTransform::set_pivot_Injected(this, &value); }

    void RectTransform::set_anchoredPosition3D(Vector3 value)
    {
        set_anchoredPosition(Vector2(value.x, value.y));
        // Read after x and y are written, so that putting the whole vector back to change z does
        // not restore an older x and y.
        Vector3 local = get_localPosition();
        local.z = value.z;
        set_localPosition(local);
    }

    void RectTransform::set_offsetMin(Vector2 value)
    {
        const Vector2 a = get_anchoredPosition();
        const Vector2 s = get_sizeDelta();
        const Vector2 p = get_pivot();
        // The lower left corner sits at position - size * pivot, and offset is how far it must
        // move. On one axis, position 10, size 100 and pivot 0.5 put it at -40; a value of -30
        // gives offset 10.
        const Vector2 offset = value - (a - Scale(s, p));
        // Shrinking by the offset and shifting by its (1 - pivot) share keeps the upper right
        // corner in place: size 90 and position 15 still end at 60.
        set_sizeDelta(get_sizeDelta() - offset);
        set_anchoredPosition(get_anchoredPosition() + Scale(offset, Vector2(1.0f, 1.0f) - get_pivot()));
    }

    void RectTransform::set_offsetMax(Vector2 value)
    {
        const Vector2 a = get_anchoredPosition();
        const Vector2 s = get_sizeDelta();
        const Vector2 p = get_pivot();
        // The upper right corner is at position + size * (1 - pivot). With position 10, size 100,
        // pivot 0.5 and value 80 the offset is 20; size 120 and position 20 then leave the lower
        // corner at -40.
        const Vector2 offset = value - (a + Scale(s, Vector2(1.0f, 1.0f) - p));
        set_sizeDelta(get_sizeDelta() + offset);
        set_anchoredPosition(get_anchoredPosition() + Scale(offset, get_pivot()));
    }

    void RectTransform::GetLocalCorners(mrt::Ref<mrt::Array<Vector3>> fourCornersArray)
    {
        if (!fourCornersArray || fourCornersArray->Length() < 4)
        {
            Debug::LogError(mrt::Str("GetLocalCorners needs an array of at least 4 elements."));
            return;
        }
        const Rect r = get_rect();
        // The corners run lower left, upper left, upper right, lower right; callers index them by
        // this order.
        const float x = r.get_x(), y = r.get_y(), xMax = x + r.get_width(), yMax = y + r.get_height();
        (*fourCornersArray)[0] = Vector3(x, y, 0.0f);
        (*fourCornersArray)[1] = Vector3(x, yMax, 0.0f);
        (*fourCornersArray)[2] = Vector3(xMax, yMax, 0.0f);
        (*fourCornersArray)[3] = Vector3(xMax, y, 0.0f);
    }

    void RectTransform::GetWorldCorners(mrt::Ref<mrt::Array<Vector3>> fourCornersArray)
    {
        // Tested here as well because GetLocalCorners merely returns on a bad array, and the loop
        // below would still index it.
        if (!fourCornersArray || fourCornersArray->Length() < 4)
        {
            Debug::LogError(mrt::Str("GetWorldCorners needs an array of at least 4 elements."));
            return;
        }
        GetLocalCorners(fourCornersArray);
        const Matrix4x4 toWorld = get_localToWorldMatrix();
        for (int32_t i = 0; i < 4; ++i)
            (*fourCornersArray)[i] = toWorld.MultiplyPoint((*fourCornersArray)[i]);
    }

    void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
    {
        const int32_t axis = (edge == Top || edge == Bottom) ? 1 : 0;
        const bool end = edge == Right || edge == Top;
        const float anchor = end ? 1.0f : 0.0f;

        Vector2 anchorMin = get_anchorMin();
        // Both anchors collapse onto the chosen parent edge on this axis, so sizeDelta there is
        // the full size; the other axis keeps its anchors.
        anchorMin[axis] = anchor;
        set_anchorMin(anchorMin);
        Vector2 anchorMax = get_anchorMax();
        anchorMax[axis] = anchor;
        set_anchorMax(anchorMax);

        Vector2 sizeDelta = get_sizeDelta();
        sizeDelta[axis] = size;
        set_sizeDelta(sizeDelta);

        Vector2 position = get_anchoredPosition();
        const Vector2 pivot = get_pivot();
        // This places the pivot relative to the edge. Inset 10, size 100 and pivot 0.25 give 10 +
        // 25 = 35 from the left edge, and -10 - 75 = -85 from the right one, negative because the
        // rect lies inside the parent.
        position[axis] = end ? -inset - (1.0f - pivot[axis]) * size : inset + pivot[axis] * size;
        set_anchoredPosition(position);
    }

    void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
    {
        Vector2 sizeDelta = get_sizeDelta();
        const Vector2 parentSize = GetParentSize();
        const Vector2 anchorMax = get_anchorMax();
        const Vector2 anchorMin = get_anchorMin();
        const int32_t i = static_cast<int32_t>(axis);
        // The size is the parent's share between the anchors plus sizeDelta. For size 300, parent
        // 400 and anchors 0.25 to 0.75, sizeDelta is 300 - 400 * 0.5 = 100.
        sizeDelta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
        set_sizeDelta(sizeDelta);
    }

    Vector2 RectTransform::GetParentSize()
    {
        mrt::Ref<RectTransform> parent = mrt::As<RectTransform>(get_parent());
        // Without a parent that is a rect transform the size counts as zero, and
        // SetSizeWithCurrentAnchors then stores the requested size unchanged.
        if (!Object::op_Implicit(parent))
            return Vector2(0.0f, 0.0f);
        const Rect r = parent->get_rect();
        return Vector2(r.get_width(), r.get_height());
    }

    void RectTransform::Bind(mrt::ClassBuilder<RectTransform>& c)
    {
        c.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
    }
}

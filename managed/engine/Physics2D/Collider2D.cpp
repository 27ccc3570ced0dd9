/*
 * Hands the point test and the polygon's path setters from managed callers to internal calls, and
 * publishes them to the runtime by name. No shape data is kept here. The one argument checked on
 * this side is a negative path index.
 */
#include "managed/engine/Physics2D/Collider2D.h"

#include "managed/engine/SharedInternals/VezozString.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Collider2D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PolygonCollider2D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    bool Collider2D::OverlapPoint(Vector2 point) { return icall::Collider2D::OverlapPoint_Injected(this, &point); }

    void Collider2D::Bind(mrt::ClassBuilder<Collider2D>& c) { c.Method("OverlapPoint", &Collider2D::OverlapPoint, {"point"}); }

    void PolygonCollider2D::set_points(const mrt::Ref<mrt::Array<Vector2>>& value) { icall::PolygonCollider2D::set_points(this, value.Get()); }

    // There is no range check here: a negative count such as -1 reaches the internal call, which
    // raises ArgumentOutOfRangeException itself.
    void PolygonCollider2D::set_pathCount(int32_t value) { icall::PolygonCollider2D::set_pathCount(this, value); }

    void PolygonCollider2D::SetPath(int32_t index, const mrt::Ref<mrt::Array<Vector2>>& points)
    {
        // The one-text constructor takes the text as the parameter's name.
        if (index < 0)
            mrt::Throw<mrt::ArgumentOutOfRangeException>(VezozString::Format(u"Negative path index {0}.", {index})->ToUtf8());
        // A null array goes on as a null pointer, which leaves the path as it was.
        icall::PolygonCollider2D::SetPath_Internal(this, index, points.Get());
    }

    void PolygonCollider2D::Bind(mrt::ClassBuilder<PolygonCollider2D>& c)
    {
        c.Method("set_points", &PolygonCollider2D::set_points, {"value"});
        c.Method("set_pathCount", &PolygonCollider2D::set_pathCount, {"value"});
        c.Method("SetPath", &PolygonCollider2D::SetPath, {"index", "points"});
    }
}

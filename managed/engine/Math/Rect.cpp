/*
 * Answers the hit tests of rectangles and planes, and gives the types their text and their field
 * bindings. The rectangle tests read the edges as stored, so a negative size must first go through
 * OrderMinMax, which the two-argument Overlaps does on request. RegisterRectClasses enters the
 * types in the core module.
 */
#include "managed/engine/Math/Rect.h"

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine
{
    bool Rect::Contains(Vector2 point) const
    {
        // Adjoining rectangles never share a point: with x 0 and width 10, the point 10 is outside
        // and falls to a neighbour starting at 10. A zero or negative size contains nothing.
        return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin && point.y < m_YMin + m_Height;
    }

    Rect Rect::OrderMinMax(Rect rect)
    {
        if (rect.m_XMin > rect.m_XMin + rect.m_Width)
        {
            // The edge moves while the width is still negative; flipping the sign first would send
            // it the wrong way. x 10 with width -4 becomes x 6 with width 4.
            rect.m_XMin = rect.m_XMin + rect.m_Width;
            rect.m_Width = -rect.m_Width;
        }
        if (rect.m_YMin > rect.m_YMin + rect.m_Height)
        {
            rect.m_YMin = rect.m_YMin + rect.m_Height;
            rect.m_Height = -rect.m_Height;
        }
        return rect;
    }

    bool Rect::Overlaps(Rect other) const
    {
        // Strict comparisons, so rectangles that only touch do not overlap: 0 to 10 against 10 to
        // 20 fails on 10 < 10.
        return other.m_XMin < m_XMin + m_Width && other.m_XMin + other.m_Width > m_XMin && other.m_YMin + other.m_Height > m_YMin &&
               other.m_YMin < m_YMin + m_Height;
    }

    bool Rect::Overlaps(Rect other, bool allowInverse) const
    {
        Rect self = *this;
        if (allowInverse)
        {
            self = OrderMinMax(self);
            other = OrderMinMax(other);
        }
        return self.Overlaps(other);
    }

    bool Rect::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Rect* r = AsBoxed<Rect>(other);
        return r != nullptr && Equals(*r);
    }

    mrt::Ref<mrt::String> Rect::ToString() const
    {
        return VezozString::Format(u"(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", {m_XMin, m_YMin, m_Width, m_Height});
    }

    void Rect::Bind(mrt::ClassBuilder<Rect>& c)
    {
        c.Field("m_XMin", &Rect::m_XMin);
        c.Field("m_YMin", &Rect::m_YMin);
        c.Field("m_Width", &Rect::m_Width);
        c.Field("m_Height", &Rect::m_Height);
    }

    mrt::Ref<mrt::String> Ray::ToString() const
    {
        return VezozString::Format(u"Origin: {0}, Dir: {1}", {m_Origin.ToString(), m_Direction.ToString()});
    }

    void Ray::Bind(mrt::ClassBuilder<Ray>& c)
    {
        c.Field("m_Origin", &Ray::m_Origin);
        c.Field("m_Direction", &Ray::m_Direction);
    }

    bool Plane::Raycast(const Ray& ray, float& enter) const
    {
        const Vector3 d = ray.get_direction();
        const float vdot = (d.x * m_Normal.x + d.y * m_Normal.y) + d.z * m_Normal.z;
        // Keeps the division below away from a near-zero vdot; enter is still written, so the
        // caller has a defined value.
        if (Mathf::Approximately(vdot, 0.0f))
        {
            enter = 0.0f;
            return false;
        }
        // Solves Dot(origin + direction * enter, normal) + distance = 0. For the plane y = 0 and a
        // ray from y = 5 straight down: (-5 - 0) / -1 = 5.
        enter = (-Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance) / vdot;
        // A ray that starts on the plane has enter 0 and counts as no hit.
        return enter > 0.0f;
    }

    mrt::Ref<mrt::String> Plane::ToString() const
    {
        return VezozString::Format(u"(normal:({0:F1}, {1:F1}, {2:F1}), distance:{3:F1})", {m_Normal.x, m_Normal.y, m_Normal.z, m_Distance});
    }

    void Plane::Bind(mrt::ClassBuilder<Plane>& c)
    {
        c.Field("m_Normal", &Plane::m_Normal);
        c.Field("m_Distance", &Plane::m_Distance);
    }

    void RegisterRectClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Rect>("VezozEngine", "Rect");
        coreModule.Register<Ray>("VezozEngine", "Ray");
        coreModule.Register<Plane>("VezozEngine", "Plane");
        coreModule.Register<RangeInt>("VezozEngine", "RangeInt");
    }
}

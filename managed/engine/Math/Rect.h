/*
 * Defines small value types whose state is a few public fields, with the derived edges, centres
 * and end points worked out at each call. A rectangle stores one corner and a size, so its setters
 * differ in what they hold still: the corner, the size or the opposite edge. A ray and a plane
 * normalise their direction or normal when constructed from vectors, and Raycast and GetPoint rely
 * on it for real distances.
 */
#pragma once

// VezozEngine.Rect, Ray, Plane and RangeInt: layout rectangles, hit tests and
// ray casts against planes, all computed here.

#include <cstdint>

#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    // Width and height may be negative; the minimum and maximum follow from them.
    struct Rect
    {
        float m_XMin, m_YMin, m_Width, m_Height;

        Rect() = default;
        constexpr Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height) {}
        constexpr Rect(Vector2 position, Vector2 size) : m_XMin(position.x), m_YMin(position.y), m_Width(size.x), m_Height(size.y) {}

        static Rect get_zero() { return Rect(0.0f, 0.0f, 0.0f, 0.0f); }
        // Arguments in the wrong order are kept as a negative size: xmin 5 and xmax 2 give width
        // -3.
        static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return Rect(xmin, ymin, xmax - xmin, ymax - ymin); }

        float get_x() const { return m_XMin; }
        // Moves the whole rectangle, as the width stays; set_xMin moves the left edge alone.
        void set_x(float value) { m_XMin = value; }
        float get_y() const { return m_YMin; }
        void set_y(float value) { m_YMin = value; }
        float get_width() const { return m_Width; }
        void set_width(float value) { m_Width = value; }
        float get_height() const { return m_Height; }
        void set_height(float value) { m_Height = value; }
        Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
        Vector2 get_center() const { return Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
        // Keeps the size.
        void set_center(Vector2 value)
        {
            // The corner lies half the size before the centre: width 4 centred on x 10 starts at
            // 8.
            m_XMin = value.x - m_Width * 0.5f;
            m_YMin = value.y - m_Height * 0.5f;
        }
        // The stored corner, which is the larger edge on an axis whose size is negative.
        Vector2 get_min() const { return Vector2(m_XMin, m_YMin); }
        Vector2 get_max() const { return Vector2(get_xMax(), get_yMax()); }
        Vector2 get_size() const { return Vector2(m_Width, m_Height); }
        void set_size(Vector2 value)
        {
            m_Width = value.x;
            m_Height = value.y;
        }
        float get_xMin() const { return m_XMin; }
        float get_yMin() const { return m_YMin; }
        float get_xMax() const { return m_XMin + m_Width; }
        float get_yMax() const { return m_YMin + m_Height; }
        // The minimum setters keep the maximum.
        void set_xMin(float value)
        {
            // The width is worked out while m_XMin still holds the old edge; assigning m_XMin
            // first would lose the maximum. From x 2 and width 6, a new minimum of 5 gives 8 - 5 =
            // 3, and one beyond 8 gives a negative width.
            m_Width = (m_Width + m_XMin) - value;
            m_XMin = value;
        }
        void set_yMin(float value)
        {
            m_Height = (m_Height + m_YMin) - value;
            m_YMin = value;
        }
        // Holds the minimum still and changes the size, so a value below m_XMin makes the width
        // negative.
        void set_xMax(float value) { m_Width = value - m_XMin; }
        void set_yMax(float value) { m_Height = value - m_YMin; }

        // Lower edges inside, upper edges outside; z is ignored.
        bool Contains(Vector2 point) const;
        bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }
        // Returns the same area with no negative size; the argument is a copy, so the caller's
        // rectangle is unchanged.
        static Rect OrderMinMax(Rect rect);
        bool Overlaps(Rect other) const;
        // With allowInverse both rectangles are put in order before the test; without it they are
        // compared as stored.
        bool Overlaps(Rect other, bool allowInverse) const;

        int32_t GetHashCode() const
        {
            // The width is mixed in ahead of m_YMin, so the terms do not follow the field order.
            // Moving a shift to another field changes the hashes.
            return FloatHash(m_XMin) ^ (FloatHash(m_Width) << 2) ^ (FloatHash(m_YMin) >> 2) ^ (FloatHash(m_Height) >> 1);
        }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const Rect& other) const
        {
            return FloatEquals(m_XMin, other.m_XMin) && FloatEquals(m_YMin, other.m_YMin) && FloatEquals(m_Width, other.m_Width) &&
                   FloatEquals(m_Height, other.m_Height);
        }
        mrt::Ref<mrt::String> ToString() const;

        friend bool operator==(Rect a, Rect b)
        {
            // Plain float comparison with no tolerance, so a rectangle holding a NaN is unequal to
            // itself.
            return a.m_XMin == b.m_XMin && a.m_Width == b.m_Width && a.m_YMin == b.m_YMin && a.m_Height == b.m_Height;
        }
        friend bool operator!=(Rect a, Rect b) { return !(a == b); }

        static void Bind(mrt::ClassBuilder<Rect>& c);
    };
    static_assert(sizeof(Rect) == 16);

    struct Ray
    {
        Vector3 m_Origin;
        // Unit length or zero after the two-vector constructor; code that writes the field
        // directly has to keep that itself.
        Vector3 m_Direction;

        Ray() = default;
        // The direction is normalised (a near-zero one becomes zero).
        Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.get_normalized()) {}
        Vector3 get_origin() const { return m_Origin; }
        Vector3 get_direction() const { return m_Direction; }
        // With a unit direction, distance is a true length, and the enter value from
        // Plane::Raycast gives the point of the hit.
        Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
        mrt::Ref<mrt::String> ToString() const;

        static void Bind(mrt::ClassBuilder<Ray>& c);
    };

    // The points p with Dot(normal, p) + distance = 0.
    struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        Plane() = default;
        // m_Distance reads m_Normal after it is normalised, which holds only because m_Normal is
        // declared first. Normal (0, 2, 0) through the point (0, 3, 0) becomes (0, 1, 0) with
        // distance -3.
        Plane(Vector3 inNormal, Vector3 inPoint)
            : m_Normal(Vector3::Normalize(inNormal)), m_Distance(-Vector3::Dot(m_Normal, inPoint))
        {
        }
        Vector3 get_normal() const { return m_Normal; }
        float get_distance() const { return m_Distance; }
        // A parallel ray: false with enter 0. A hit behind the origin sets
        // enter (negative) and answers false.
        bool Raycast(const Ray& ray, float& enter) const;
        mrt::Ref<mrt::String> ToString() const;

        static void Bind(mrt::ClassBuilder<Plane>& c);
    };

    struct RangeInt
    {
        int32_t start;
        int32_t length;

        RangeInt() = default;
        constexpr RangeInt(int32_t start_, int32_t length_) : start(start_), length(length_) {}
        // One past the last element: start 3 and length 4 cover 3 to 6 and end at 7. The sum has
        // to fit in 32 bits.
        int32_t get_end() const { return start + length; }
    };

    void RegisterRectClasses(mrt::Assembly& coreModule);
}

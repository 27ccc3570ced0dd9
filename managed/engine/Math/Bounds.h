/*
 * Stores a box as a centre and half its size, and derives the other views (size, minimum, maximum)
 * on demand, so no second copy can drift out of step. Sizes are halved on the way in and doubled
 * on the way out. The assertions at the end pin both structs to fixed byte layouts, so a field
 * added or moved in a way that shifts them stops the build.
 */
#pragma once

// VezozEngine.Bounds (an axis-aligned box as centre and half size, the
// layout the engine passes by reference) and BoneWeight (four weights, then
// four bone indices).

#include <cstdint>

#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    // A centre of (0, 0, 0) with size (2, 4, 6) stores extents (1, 2, 3), giving a minimum of (-1,
    // -2, -3) and a maximum of (1, 2, 3).
    struct Bounds
    {
        Vector3 m_Center;
        Vector3 m_Extents;

        // Leaves both vectors unset in a plain local declaration; Bounds{} zeroes them.
        Bounds() = default;
        Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

        Vector3 get_center() const { return m_Center; }
        void set_center(Vector3 value) { m_Center = value; }
        Vector3 get_extents() const { return m_Extents; }
        Vector3 get_size() const { return m_Extents * 2.0f; }
        // Resizes about the centre, which stays where it is.
        void set_size(Vector3 value) { m_Extents = value * 0.5f; }
        Vector3 get_min() const { return m_Center - m_Extents; }
        Vector3 get_max() const { return m_Center + m_Extents; }
        // No reordering: min above max gives a negative extent.
        void SetFromMinMax(Vector3 min, Vector3 max);
        void GrowToInclude(Vector3 point);
        void GrowToInclude(const Bounds& bounds);

        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const Bounds& other) const { return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents); }
        // The shift keeps centre and extents from cancelling in the XOR when they are equal.
        int32_t GetHashCode() const { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }
        mrt::Ref<mrt::String> ToString() const;

        friend bool operator==(const Bounds& a, const Bounds& b) { return a.m_Center == b.m_Center && a.m_Extents == b.m_Extents; }
        friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

        static void Bind(mrt::ClassBuilder<Bounds>& c);
    };

    struct BoneWeight
    {
        float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
        int32_t m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;

        // Writes slot 0 alone; the other three weights keep their values.
        void set_firstWeight(float value) { m_Weight0 = value; }
        void set_firstBoneIndex(int32_t value) { m_BoneIndex0 = value; }
        int32_t GetHashCode() const;
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const BoneWeight& other) const;

        static void Bind(mrt::ClassBuilder<BoneWeight>& c);
    };

    static_assert(sizeof(Bounds) == 24 && offsetof(Bounds, m_Extents) == 12);
    static_assert(sizeof(BoneWeight) == 32 && offsetof(BoneWeight, m_BoneIndex0) == 16);

    void RegisterBoundsClasses(mrt::Assembly& coreModule);
}

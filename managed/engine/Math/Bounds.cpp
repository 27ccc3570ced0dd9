/*
 * Implements the parts of two value types that are not inline: an axis-aligned box and a vertex's
 * four bone weights. The box is stored as a center and half-size, so growing it converts to
 * corners and back through SetFromMinMax. Both types compare with a boxed object by unboxing it
 * first and then using their typed Equals.
 */
#include "managed/engine/Math/Bounds.h"

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine
{
    void Bounds::SetFromMinMax(Vector3 min, Vector3 max)
    {
        // The extents are set first because the center is derived from them. A min of (0, 0, 0)
        // and a max of (4, 2, 2) give extents (2, 1, 1) and center (2, 1, 1).
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }

    void Bounds::GrowToInclude(Vector3 point)
    {
        // Both corners are worked out before SetFromMinMax changes the fields they come from. A
        // point already inside leaves the corners where they are, apart from rounding.
        SetFromMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
    }

    void Bounds::GrowToInclude(const Bounds& bounds)
    {
        // Copied first because the argument may be this same box, which the first call below
        // changes.
        const Vector3 center = bounds.m_Center;
        const Vector3 extents = bounds.m_Extents;
        // Two opposite corners are enough, since the box is aligned to the axes.
        GrowToInclude(center - extents);
        GrowToInclude(center + extents);
    }

    bool Bounds::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Bounds* b = AsBoxed<Bounds>(other);
        // A null pointer means the object does not hold a Bounds, which counts as unequal.
        return b != nullptr && Equals(*b);
    }

    mrt::Ref<mrt::String> Bounds::ToString() const
    {
        return VezozString::Format(u"Center: {0}, Extents: {1}", {m_Center.ToString(), m_Extents.ToString()});
    }

    void Bounds::Bind(mrt::ClassBuilder<Bounds>& c)
    {
        c.Field("m_Center", &Bounds::m_Center);
        c.Field("m_Extents", &Bounds::m_Extents);
    }

    int32_t BoneWeight::GetHashCode() const
    {
        // The different shifts make the result depend on which slot a value is in. Bone indices 1,
        // 2, 0, 0 contribute 1 ^ 8 = 9, while 2, 1, 0, 0 contribute 2 ^ 4 = 6.
        return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^ (FloatHash(m_Weight0) << 5) ^
               (FloatHash(m_Weight1) << 4) ^ (FloatHash(m_Weight2) >> 4) ^ (FloatHash(m_Weight3) >> 3);
    }

    bool BoneWeight::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const BoneWeight* w = AsBoxed<BoneWeight>(other);
        return w != nullptr && Equals(*w);
    }

    bool BoneWeight::Equals(const BoneWeight& other) const
    {
        // Indices must match slot by slot, so the same bones in another order are unequal. The
        // weights follow Vector4's own rule for equality.
        return m_BoneIndex0 == other.m_BoneIndex0 && m_BoneIndex1 == other.m_BoneIndex1 && m_BoneIndex2 == other.m_BoneIndex2 &&
               m_BoneIndex3 == other.m_BoneIndex3 &&
               Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3).Equals(Vector4(other.m_Weight0, other.m_Weight1, other.m_Weight2, other.m_Weight3));
    }

    void BoneWeight::Bind(mrt::ClassBuilder<BoneWeight>& c)
    {
        c.Field("m_Weight0", &BoneWeight::m_Weight0);
        c.Field("m_Weight1", &BoneWeight::m_Weight1);
        c.Field("m_Weight2", &BoneWeight::m_Weight2);
        c.Field("m_Weight3", &BoneWeight::m_Weight3);
        c.Field("m_BoneIndex0", &BoneWeight::m_BoneIndex0);
        c.Field("m_BoneIndex1", &BoneWeight::m_BoneIndex1);
        c.Field("m_BoneIndex2", &BoneWeight::m_BoneIndex2);
        c.Field("m_BoneIndex3", &BoneWeight::m_BoneIndex3);
    }

    void RegisterBoundsClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Bounds>("VezozEngine", "Bounds");
        coreModule.Register<BoneWeight>("VezozEngine", "BoneWeight");
    }
}

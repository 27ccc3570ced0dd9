/*
 * Converts and blends colours in float and byte form, and registers the colour types with the
 * runtime. Float channels reach bytes through a clamp, a scale by 255 and a truncation, while byte
 * blends are computed in float and truncated back.
 */
#include "managed/engine/Math/Color.h"

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/Object.h"
#include "managed/engine/SharedInternals/VezozString.h"

namespace VezozEngine
{
    namespace
    {
        uint8_t ChannelToByte(float v)
        {
            // Written as a negated test so that NaN, which fails every comparison, lands here
            // along with negative values.
            if (!(v >= 0.0f))
                return 0;
            // Truncates without rounding: 0.5 becomes 127.5 and then 127.
            return TruncateToByte(Mathf::Min(v, 1.0f) * 255.0f);
        }

        uint8_t LerpChannel(uint8_t a, uint8_t b, float t)
        {
            // The difference is taken as a signed integer because b may be below a: from 200 to
            // 100 at 0.5 gives 200 - 50 = 150.
            return TruncateToByte(static_cast<float>(a) + t * static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(a)));
        }
    }

    Color Color::Lerp(Color a, Color b, float t)
    {
        // With t held to 0..1 the blend never extrapolates past either colour.
        t = Mathf::Clamp01(t);
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

    bool Color::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const Color* c = AsBoxed<Color>(other);
        return c != nullptr && Equals(*c);
    }

    mrt::Ref<mrt::String> Color::ToString() const
    {
        return VezozString::Format(u"RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {r, g, b, a});
    }

    void Color::Bind(mrt::ClassBuilder<Color>& c)
    {
        c.Field("r", &Color::r);
        c.Field("g", &Color::g);
        c.Field("b", &Color::b);
        c.Field("a", &Color::a);
    }

    Color32::Color32(const Color& c) : r(ChannelToByte(c.r)), g(ChannelToByte(c.g)), b(ChannelToByte(c.b)), a(ChannelToByte(c.a)) {}

    Color32 Color32::Lerp(Color32 a, Color32 b, float t)
    {
        t = Mathf::Clamp01(t);
        return Color32(LerpChannel(a.r, b.r, t), LerpChannel(a.g, b.g, t), LerpChannel(a.b, b.b, t), LerpChannel(a.a, b.a, t));
    }

    mrt::Ref<mrt::String> Color32::ToString() const
    {
        return VezozString::Format(u"RGBA({0}, {1}, {2}, {3})", {r, g, b, a});
    }

    void Color32::Bind(mrt::ClassBuilder<Color32>& c)
    {
        c.Field("r", &Color32::r);
        c.Field("g", &Color32::g);
        c.Field("b", &Color32::b);
        c.Field("a", &Color32::a);
    }

    void CombineInstance::set_mesh(const mrt::Ref<Object>& mesh)
    {
        // The test must precede the call through mesh. Only the id is stored, so this record does
        // not keep the mesh alive.
        m_MeshInstanceID = Object::op_Implicit(mesh) ? mesh->GetInstanceID() : 0;
    }

    void RegisterColorClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Color>("VezozEngine", "Color");
        coreModule.Register<Color32>("VezozEngine", "Color32");
        coreModule.Register<CombineInstance>("VezozEngine", "CombineInstance");
    }
}

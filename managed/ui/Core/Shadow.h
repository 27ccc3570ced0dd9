#pragma once

// Mesh effects that draw tinted, offset copies of a graphic's geometry behind
// it (one for the shadow, four diagonal ones for the outline), and the one
// that writes each vertex's position into its second texture coordinate.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/ui/Core/BaseMeshEffect.h"

namespace VezozEngine::UI
{
    class Shadow : public BaseMeshEffect
    {
        MRT_CLASS(Shadow, BaseMeshEffect)
    public:
        // Each component of the distance stays within this bound.
        static constexpr float kMaxEffectDistance = 600.0f;

        Color get_effectColor() { return m_EffectColor; }
        void set_effectColor(Color value);
        Vector2 get_effectDistance() { return m_EffectDistance; }
        void set_effectDistance(Vector2 value);
        bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
        void set_useGraphicAlpha(bool value);

        // [start, end) becomes the tinted, offset copies; the unchanged
        // sources are appended, so they draw on top.
        void ApplyShadowZeroAlloc(const mrt::Ref<mrt::List<UIVertex>>& verts, Color32 color, int32_t start, int32_t end, float x, float y);
        void ApplyShadow(const mrt::Ref<mrt::List<UIVertex>>& verts, Color32 color, int32_t start, int32_t end, float x, float y);

        using BaseMeshEffect::ModifyMesh;
        void ModifyMesh(VertexHelper& vh) override;

        static void Bind(mrt::ClassBuilder<Shadow>& c);

    private:
        Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
        Vector2 m_EffectDistance{1.0f, -1.0f};
        bool m_UseGraphicAlpha = true;
    };

    class Outline : public Shadow
    {
        MRT_CLASS(Outline, Shadow)
    public:
        using BaseMeshEffect::ModifyMesh;
        void ModifyMesh(VertexHelper& vh) override;
        static void Bind(mrt::ClassBuilder<Outline>& c);
    };

    class PositionAsUV1 : public BaseMeshEffect
    {
        MRT_CLASS(PositionAsUV1, BaseMeshEffect)
    public:
        using BaseMeshEffect::ModifyMesh;
        void ModifyMesh(VertexHelper& vh) override;
        static void Bind(mrt::ClassBuilder<PositionAsUV1>& c);
    };
}

#pragma once

// VezozEngine.UI.RawImage: any texture (not a sprite) drawn as one quad over
// the rectangle, showing the part of it its uv rectangle selects.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Rect.h"
// Complete for the maskable base's rect-mask reference.
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/Core/VertexHelper.h"

namespace VezozEngine::UI
{
    class RawImage : public MaskableGraphic
    {
        MRT_CLASS(RawImage, MaskableGraphic)
    public:
        RawImage();

        mrt::Ref<Texture> get_texture() { return m_Texture; }
        void set_texture(mrt::Ref<Texture> value);
        Rect get_uvRect() { return m_UVRect; }
        void set_uvRect(Rect value);
        // The texture, else the material's main texture, else white.
        mrt::Ref<Texture> get_mainTexture() override;
        // The shown part of the texture in pixels; dirties nothing.
        void SetNativeSize() override;

        using MaskableGraphic::OnPopulateMesh;
        void OnPopulateMesh(VertexHelper& vh) override;

        static void Bind(mrt::ClassBuilder<RawImage>& c);

    private:
        mrt::Ref<Texture> m_Texture;
        Rect m_UVRect{0.0f, 0.0f, 1.0f, 1.0f};
    };
}

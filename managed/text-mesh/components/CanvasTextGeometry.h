#pragma once

// The canvas form of the layout operation: scales are the font's own (no
// projection factor), further materials take their sub-mesh object's
// padding, masking is the soft mask, glyphs are flat quads, clearing takes
// the meshes off the canvas renderers, the distance-field scale follows the
// canvas's render mode, and the buffers go to the canvas renderers.

#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/TextGeometryBuilder.h"

namespace VezozEngine::TextMesh
{
    class MTX_CanvasGeometryPolicy : public TextGeometryPolicy
    {
    public:
        explicit MTX_CanvasGeometryPolicy(MTX_CanvasText& text) : c(text) {}

        float ProjectionFactor() override { return 1.0f; }
        float ExtraMaterialPadding(int32_t materialIndex) override;
        bool MaskingActive() override { return c.softMaskEnabled; }
        void SwitchMaskingOn() override { c.EnableSoftMask(); }
        void SwitchMaskingOff() override { c.DisableSoftMask(); }
        bool BoxGeometry() override { return false; }
        void ClearGeometry(bool upload) override;
        void BeginPlacement() override;
        float UvScale(float glyphScale, float squeeze) override { return canvasScale * glyphScale * (1.0f - squeeze); }
        int32_t& BuildPasses() override { return c.layoutPassCount; }
        bool StrikeEndsAtLastVisible() override { return true; }
        void Upload() override;

    private:
        MTX_CanvasText& c;
        float canvasScale = 1.0f;
    };
}

#pragma once

// The built-in-code monospaced font of the layout tests, for the mesh text
// world or the canvas world: every glyph 16 wide and 40 high (30 above the
// baseline), advancing 16; design size 32, so size 32 draws at 1.

#include <vector>

#include "managed/text-mesh/Tests/MeshTextTestSupport.h"

namespace TextMeshTest
{
    template <class World> class WithMonoFont : public World
    {
    protected:
        mrt::Ref<TM::MTX_FontAssetData> MonoFont()
        {
            using P = TM::MTX_ShaderProperties;
            std::vector<int32_t> codes;
            for (int32_t c = 32; c < 127; ++c)
                codes.push_back(c);
            for (int32_t c : {9, 10, 13, 0xA0, 0xAD, 0x2011, 0x2026, 0x4E00, 0x4E01, 0x4E02, 0x4E03, 0x4E04, 0x4E05})
                codes.push_back(c);
            mrt::Ref<TM::MTX_FontAssetData> f = this->template NewAsset<TM::MTX_FontAssetData>("Mono");
            f->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            TM::MTX_FaceMetrics& face = *f->faceMetrics;
            face.ascent = 30.0f;
            face.descent = -10.0f;
            face.designSize = 32.0f;
            face.metricScale = 1.0f;
            face.lineAdvance = 40.0f;
            face.capitalHeight = 20.0f;
            face.scriptSizeFactor = 0.5f;
            face.underlinePosition = -4.0f;
            face.strikePosition = 8.0f;
            face.atlasWidth = face.atlasHeight = 256.0f;
            for (int32_t code : codes)
            {
                mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
                glyph->code = code;
                glyph->width = 16.0f;
                glyph->height = 40.0f;
                glyph->bearingY = 30.0f;
                // The tab's advance is the face's tab size.
                glyph->advance = code == 9 ? 64.0f : 16.0f;
                glyph->scale = 1.0f;
                f->glyphList->Add(glyph);
            }
            f->BuildGlyphDictionary();
            f->atlasTexture = this->NewTexture();
            f->material = this->DistanceFieldMaterial("Mono Material");
            f->material->SetTexture(P::Id(P::kMainTexture), f->atlasTexture);
            // No padding: a gradient scale of 0 clips it away.
            f->material->SetFloat(P::Id(P::kGradientScale), 0.0f);
            return f;
        }

    };

    using MonoFontFixture = WithMonoFont<MeshTextFixture>;
}

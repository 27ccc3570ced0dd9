/*
 * Sets up a world in which a mesh text can be generated and its layout passes counted. SetUp
 * brings up the base world first, then registers the recording class, resets the rebuild registry,
 * loads the shader property ids and places a settings asset at its resource path. A test makes a
 * font with NewFont and hands it to NewMeshText, which wakes the text; a layout pass then leaves
 * an entry in builds. TearDown resets the registry again before the base world goes.
 */
#pragma once

// A mesh text whose layout pass records that it ran (with the mesh update
// mode it ran under) before it lays out, on an object that is woken once its font is
// set, and fonts made in code: face metrics, the given glyphs and a
// distance-field material over an atlas of their own.

#include <initializer_list>
#include <string>
#include <vector>

#include "managed/engine/Graphics/Camera.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/text-mesh/components/RebuildRegistry.h"

namespace TextMeshTest
{
    class LayoutRecordingMeshText : public TM::MTX_MeshText
    {
        MRT_CLASS(LayoutRecordingMeshText, TM::MTX_MeshText)
    public:
        std::vector<int32_t> builds;
        void BuildMesh() override
        {
            // Noted before the base pass runs, so the entry holds the mode the pass started with
            // even if that pass changes it or throws.
            builds.push_back(meshUpdateMode);
            TM::MTX_MeshText::BuildMesh();
        }
    };

    inline void RegisterMeshTextTestClasses(mrt::Assembly& a) { a.Register<LayoutRecordingMeshText>("TextMeshTest", "LayoutRecordingMeshText"); }

    class MeshTextFixture : public TextBaseFixture
    {
    protected:
        using P = TM::MTX_ShaderProperties;

        void SetUp() override
        {
            TextBaseFixture::SetUp();
            RegisterTestClasses(&RegisterMeshTextTestClasses);
            TM::MTX_RebuildRegistry::ResetForTests();
            // NewFont asks P for the main texture's id, so the ids are loaded before a font is
            // made.
            P::LoadPropertyIds();
            settings = NewAsset<TM::MTX_SettingsData>("Text Settings");
            AddResource(TM::MTX_SettingsData::kResourcePath, settings);
        }
        void TearDown() override
        {
            TM::MTX_RebuildRegistry::ResetForTests();
            TextBaseFixture::TearDown();
        }

        mrt::Ref<TM::MTX_FontAssetData> NewFont(const char* name, std::initializer_list<int32_t> codes)
        {
            mrt::Ref<TM::MTX_FontAssetData> font = NewAsset<TM::MTX_FontAssetData>(name);
            font->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            font->faceMetrics->ascent = 30.0f;
            font->faceMetrics->descent = -10.0f;
            font->faceMetrics->designSize = 32.0f;
            font->faceMetrics->atlasWidth = 256.0f;
            font->faceMetrics->atlasHeight = 256.0f;
            for (int32_t code : codes)
            {
                mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
                glyph->code = code;
                glyph->width = 10.0f;
                glyph->height = 20.0f;
                glyph->advance = 12.0f;
                font->glyphList->Add(glyph);
            }
            // Called once the list is complete; a glyph added later calls for another build.
            font->BuildGlyphDictionary();
            font->atlasTexture = NewTexture();
            font->material = DistanceFieldMaterial((std::string(name) + " Material").c_str());
            font->material->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
            return font;
        }

        // Woken with the font (none: woken without one).
        mrt::Ref<LayoutRecordingMeshText> NewMeshText(const mrt::Ref<TM::MTX_FontAssetData>& font, const char* name = "Mesh Text",
                                                      const mrt::Ref<VE::Transform>& parent = nullptr)
        {
            const mrt::Ref<VE::RectTransform> rect = NewRect(name, parent);
            const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
            // On an active object AddComponent would wake the text at once, before it has a font.
            // Held inactive, it gets its font and an empty text first and wakes at
            // SetActive(true).
            go->SetActive(false);
            const mrt::Ref<LayoutRecordingMeshText> text = go->AddComponent<LayoutRecordingMeshText>();
            text->fontAsset = font;
            text->text = mrt::Str("");
            go->SetActive(true);
            return text;
        }

        static mrt::Ref<mrt::Array<int32_t>> Codes(const std::u32string& text)
        {
            // One slot more than the text, left at 0 to end the codes: three code points give an
            // array of four.
            auto codes = mrt::Array<int32_t>::New(static_cast<int32_t>(text.size()) + 1);
            for (size_t i = 0; i < text.size(); ++i)
                (*codes)[static_cast<int32_t>(i)] = static_cast<int32_t>(text[i]);
            return codes;
        }

        static void PreCull() { VE::Camera::FireOnPreCull(nullptr); }

        mrt::Ref<TM::MTX_SettingsData> settings;
    };
}

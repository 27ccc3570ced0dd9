#pragma once

// The canvas text in the package's test world: a component whose generator
// and measuring pass only record their calls (the layout itself is not
// part of these tests), fonts with a handful of glyphs, and a canvas to
// put texts on.

#include <string>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/SubMeshParts.h"
#include "managed/ui/Core/Masking/Mask.h"

namespace TextMeshTest
{
    class RecordingCanvasText final : public TM::MTX_CanvasText
    {
        MRT_CLASS(RecordingCanvasText, TM::MTX_CanvasText)
    public:
        int32_t builds = 0;
        // The upload mode and the parsed codes at each generation.
        std::vector<int32_t> uploadModeAtBuild;
        std::vector<std::u16string> codesAtBuild;
        std::vector<VE::Vector2> measureLimits;
        VE::Vector2 measured{120.0f, 40.0f};
        // Run inside the generator, while the registry rebuilds graphics.
        std::function<void()> duringBuild;

        void BuildMesh() override
        {
            ++builds;
            uploadModeAtBuild.push_back(meshUpdateMode);
            std::u16string codes;
            for (int32_t i = 0; codePoints && i < codePoints->Length() && (*codePoints)[i] != 0; ++i)
                codes.push_back(static_cast<char16_t>((*codePoints)[i]));
            codesAtBuild.push_back(codes);
            if (duringBuild)
                duringBuild();
        }
        VE::Vector2 MeasureText(bool, float, float widthLimit, float heightLimit) override
        {
            measureLimits.emplace_back(widthLimit, heightLimit);
            return measured;
        }
    };

    inline void RegisterCanvasTextTestClasses(mrt::Assembly& a) { a.Register<RecordingCanvasText>("TextMeshTest", "RecordingCanvasText"); }

    class CanvasTextFixture : public TextMeshFixture
    {
    protected:
        void SetUp() override
        {
            TextMeshFixture::SetUp();
            RegisterTestClasses(&RegisterCanvasTextTestClasses);
            settings = NewAsset<TM::MTX_SettingsData>("Text Settings");
            AddResource(TM::MTX_SettingsData::kResourcePath, settings);
            font = NewFont("Main", u"abcxyz?");
            settings->defaultFont = font;
            canvasObject = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 400.0f, 300.0f);
        }

        mrt::Ref<VE::Texture> NewTexture()
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>();
            mrt::Ref<VE::Texture> texture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(native));
            owned.push_back(texture);
            return texture;
        }

        // A font with an atlas, a distance-field material over it, and one
        // glyph per code (a space is always there).
        mrt::Ref<TM::MTX_FontAssetData> NewFont(const char* name, std::u16string_view codes)
        {
            mrt::Ref<TM::MTX_FontAssetData> f = NewAsset<TM::MTX_FontAssetData>(name);
            f->faceMetrics = mrt::New<TM::MTX_FaceMetrics>();
            f->faceMetrics->designSize = 10.0f;
            f->faceMetrics->metricScale = 1.0f;
            f->atlasTexture = NewTexture();
            f->material = DistanceFieldMaterial(name);
            f->material->SetTexture(TM::MTX_ShaderProperties::Id(TM::MTX_ShaderProperties::kMainTexture), f->atlasTexture);
            f->glyphList = mrt::New<TM::MTX_FontAssetData::GlyphList>();
            AddGlyphs(f, codes);
            return f;
        }
        static void AddGlyphs(const mrt::Ref<TM::MTX_FontAssetData>& f, std::u16string_view codes)
        {
            for (char16_t code : std::u16string(u" ") + std::u16string(codes))
            {
                mrt::Ref<TM::MTX_GlyphRecord> glyph = mrt::New<TM::MTX_GlyphRecord>();
                glyph->code = code;
                f->glyphList->Add(glyph);
            }
            f->BuildGlyphDictionary();
        }

        // A canvas text on a 200 x 100 rectangle under the parent (the canvas by default).
        mrt::Ref<RecordingCanvasText> NewText(const char* name = "Label", mrt::Ref<VE::Transform> parent = nullptr)
        {
            if (!parent)
                parent = canvasObject->get_transform();
            mrt::Ref<VE::RectTransform> rect = NewRect(name, parent, 200.0f, 100.0f);
            mrt::Ref<RecordingCanvasText> t = rect->get_gameObject()->AddComponent<RecordingCanvasText>();
            // A new text takes the settings' default size; these tests want theirs.
            rect->set_sizeDelta(VE::Vector2(200.0f, 100.0f));
            return t;
        }

        // Parses and prepares the text as a regeneration does.
        int32_t Prepare(const mrt::Ref<RecordingCanvasText>& t, const std::u16string& value)
        {
            t->set_Text(mrt::String::New(value));
            t->RebuildCodePoints();
            return t->totalCharacterCount;
        }

        static std::vector<int32_t> UseCounts(const TM::MTX_CanvasText& t)
        {
            std::vector<int32_t> counts;
            for (int32_t i = 0; i < t.layoutInfo->numMaterials; ++i)
                counts.push_back(t.materialRefs[static_cast<size_t>(i)].useCount);
            return counts;
        }

        mrt::Ref<TM::MTX_SettingsData> settings;
        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<VE::Canvas> canvasObject;
    };
}

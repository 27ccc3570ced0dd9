/*
 * Tests the UI text graphic from property changes through mesh population to font texture rebuilds
 * and storage. Three kinds of evidence are gathered: a string of letters logging what was dirtied,
 * a count of the text generator's layouts, and the vertices left in the shared vertex helper. Two
 * subclasses with hooks let a test raise a font event from inside a population or inside the
 * registry's graphic rebuild, states that are hard to reach from outside. The log and the counter
 * run on through a test, so a check first empties the log or notes the count.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/TextRendering/TextGenerator.h"
#include "Runtime/Shaders/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/Text/Tests/TextTestSupport.h"

namespace TextTestsFile
{
    using namespace TextTest;

    // Lives at namespace scope because the observer is a plain function and cannot carry a pointer
    // to the fixture. SetUp zeroes it, and the tests compare differences between two readings.
    int s_Layouts = 0;
    void CountLayout(int32_t) { ++s_Layouts; }

    // A text whose string getter may run a hook: the population reads the
    // string through it, so the hook runs inside the population.
    class HookedText : public VUI::Text
    {
        MRT_CLASS(HookedText, VUI::Text)
    public:
        // Runs before the string is returned, on each read of the text and not just during a
        // population. Tests therefore set it right before the call they want to interrupt and
        // clear it straight after.
        std::function<void()> onGetText;
        // Counts calls to UpdateGeometry, so a test can tell a rebuild done at once from one that
        // was merely requested by dirtying.
        int32_t geometryUpdates = 0;
        mrt::Ref<mrt::String> get_text() override
        {
            if (onGetText)
                onGetText();
            return Text::get_text();
        }
        void UpdateGeometry() override
        {
            ++geometryUpdates;
            Text::UpdateGeometry();
        }
    };

    // A graphic whose geometry update runs a hook: it runs inside the registry's graphic rebuild.
    class HookedGraphic : public UiTest::TestGraphic
    {
        MRT_CLASS(HookedGraphic, UiTest::TestGraphic)
    public:
        // Runs before the base update, while the registry still reports that it is rebuilding
        // graphics. An empty function is skipped, so the graphic then behaves like a plain
        // TestGraphic.
        std::function<void()> onUpdate;
        void UpdateGeometry() override
        {
            if (onUpdate)
                onUpdate();
            TestGraphic::UpdateGeometry();
        }
    };

    void RegisterHooks(mrt::Assembly& ui)
    {
        ui.Register<HookedText>("UiTest", "HookedText");
        ui.Register<HookedGraphic>("UiTest", "HookedGraphic");
    }

    class TextGraphic : public TextFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses(&RegisterHooks);
            TextFixture::SetUp();
            // The observer goes in after the world is built and the counter is zeroed after that,
            // so a test starts from 0. The earlier observer is kept and put back in TearDown
            // before the world is torn down, which keeps layouts during destruction out of this
            // count.
            previousObserver = ::TextGenerator::SetLayoutObserver(&CountLayout);
            s_Layouts = 0;
        }
        void TearDown() override
        {
            ::TextGenerator::SetLayoutObserver(previousObserver);
            TextFixture::TearDown();
        }

        // Records the dirtying of a graphic as "V", "L" and "M".
        void Watch(const mrt::Ref<VUI::Graphic>& g)
        {
            // The callbacks write to the fixture's one log, so watching a second graphic would mix
            // its letters with the first one's. Letters appear in the order the callbacks fire,
            // which is why the tests tell "VL" from "LVM".
            g->RegisterDirtyVerticesCallback(VUI::Graphic::DirtyCallback::FromCallable([this] { dirt += "V"; }));
            g->RegisterDirtyLayoutCallback(VUI::Graphic::DirtyCallback::FromCallable([this] { dirt += "L"; }));
            g->RegisterDirtyMaterialCallback(VUI::Graphic::DirtyCallback::FromCallable([this] { dirt += "M"; }));
        }
        // Returns the log and leaves it empty, so the next check sees just what happened since
        // this call.
        std::string TakeDirt()
        {
            std::string out;
            out.swap(dirt);
            return out;
        }

        // The text's mesh as the shared helper holds it after one population.
        struct Filled
        {
            std::vector<VE::UIVertex> verts;
            int32_t indices = 0;
        };
        // Calls OnPopulateMesh directly, without a frame or the registry. The vertices are copied
        // out because the helper is shared and the next population overwrites it. The helper is
        // not cleared here, so for a text without a font, whose population leaves the helper
        // alone, the result would be an earlier text's mesh.
        static Filled Populate(const mrt::Ref<VUI::Text>& text)
        {
            VUI::VertexHelper& helper = VUI::Graphic::SharedVertexHelper();
            text->OnPopulateMesh(helper);
            Filled out;
            for (int32_t i = 0; i < helper.get_currentVertCount(); ++i)
            {
                VE::UIVertex v{};
                helper.PopulateUIVertex(v, i);
                out.verts.push_back(v);
            }
            out.indices = helper.get_currentIndexCount();
            return out;
        }

        std::string dirt;
        ::TextGenerator::LayoutObserver previousObserver = nullptr;
    };

    TEST_F(TextGraphic, PropertiesDirtyAsTheyChangeAndUnchangedValuesDirtyNothing)
    {
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        // The font is already set when Watch registers its callbacks, so the dirtying from that
        // set-up does not reach the log.
        const mrt::Ref<VUI::Text> text = NewText("Label", canvas, DejaVu());
        Watch(text);

        text->set_text(mrt::Str("Hello"));
        EXPECT_EQ(TakeDirt(), "VL");
        text->set_text(mrt::Str("Hello"));
        EXPECT_EQ(TakeDirt(), "");
        // Null is stored as the empty string, so the getter still returns a string. Going from
        // "Hello" to empty dirties the vertices but not the layout. Once the text is empty, null
        // and the empty string both count as unchanged.
        text->set_text(nullptr);
        EXPECT_EQ(TakeDirt(), "V");
        ASSERT_TRUE(text->get_text());
        EXPECT_EQ(text->get_text()->Length(), 0);
        text->set_text(nullptr);
        text->set_text(mrt::String::Empty());
        EXPECT_EQ(TakeDirt(), "");

        // Both functions set the same value: the first call must dirty exactly the listed letters,
        // the second nothing.
        struct Property
        {
            const char* name;
            std::function<void()> change, again;
            const char* dirt;
        };
        // The rows run in order on one text and their values stay set, which the checks after the
        // loop rely on. A new row needs a value that differs from what the text holds at that
        // point, or its first call would log nothing.
        const Property properties[] = {
            {"supportRichText", [&] { text->set_supportRichText(false); }, [&] { text->set_supportRichText(false); }, "VL"},
            {"resizeTextForBestFit", [&] { text->set_resizeTextForBestFit(true); }, [&] { text->set_resizeTextForBestFit(true); }, "VL"},
            {"resizeTextMinSize", [&] { text->set_resizeTextMinSize(3); }, [&] { text->set_resizeTextMinSize(3); }, "VL"},
            {"resizeTextMaxSize", [&] { text->set_resizeTextMaxSize(90); }, [&] { text->set_resizeTextMaxSize(90); }, "VL"},
            {"alignment", [&] { text->set_alignment(VE::TextAnchor::LowerRight); }, [&] { text->set_alignment(VE::TextAnchor::LowerRight); }, "VL"},
            {"alignByGeometry", [&] { text->set_alignByGeometry(true); }, [&] { text->set_alignByGeometry(true); }, "V"},
            {"fontSize", [&] { text->set_fontSize(20); }, [&] { text->set_fontSize(20); }, "VL"},
            {"horizontalOverflow", [&] { text->set_horizontalOverflow(1); }, [&] { text->set_horizontalOverflow(1); }, "VL"},
            {"verticalOverflow", [&] { text->set_verticalOverflow(1); }, [&] { text->set_verticalOverflow(1); }, "VL"},
            {"lineSpacing", [&] { text->set_lineSpacing(1.25f); }, [&] { text->set_lineSpacing(1.25f); }, "VL"},
            {"fontStyle", [&] { text->set_fontStyle(VE::FontStyle::Italic); }, [&] { text->set_fontStyle(VE::FontStyle::Italic); }, "VL"},
            {"font", [&] { text->set_font(FixedFont()); }, [&] { text->set_font(FixedFont()); }, "LVM"},
        };
        for (const Property& p : properties)
        {
            SCOPED_TRACE(p.name);
            p.change();
            EXPECT_EQ(TakeDirt(), p.dirt);
            p.again();
            EXPECT_EQ(TakeDirt(), "");
        }
        EXPECT_EQ(text->m_FontData->get_alignment(), VE::TextAnchor::LowerRight);
        EXPECT_EQ(text->m_FontData->get_lineSpacing(), 1.25f);
        EXPECT_EQ(text->get_font().Get(), FixedFont().Get());
    }

    TEST_F(TextGraphic, TheTrackerFollowsEnabledTextsByFontAndListensOnlyWhileItTracksAny)
    {
        // Other code may have subscribed already, so the handler count is compared with this
        // starting value and not with 0.
        const int32_t before = VE::Font::AnyTextureRebuiltHandlerCount();
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        // A text without a font is neither tracked nor untracked.
        const mrt::Ref<VUI::Text> bare = NewGraphic<VUI::Text>("Bare", canvas->get_transform());
        VUI::FontUpdateTracker::TrackText(bare);
        VUI::FontUpdateTracker::UntrackText(bare);
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedFontCount(), 0u);
        EXPECT_EQ(VE::Font::AnyTextureRebuiltHandlerCount(), before);

        // Setting a font on an enabled text tracks it. As the first tracked text it also makes the
        // tracker subscribe to the font event.
        const mrt::Ref<VUI::Text> a = NewText("A", canvas, DejaVu());
        EXPECT_EQ(VE::Font::AnyTextureRebuiltHandlerCount(), before + 1);
        const mrt::Ref<VUI::Text> b = NewText("B", canvas, FixedFont());
        EXPECT_EQ(VE::Font::AnyTextureRebuiltHandlerCount(), before + 1) << "a second font does not subscribe again";
        VUI::FontUpdateTracker::TrackText(a);
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedTexts(DejaVu()).size(), 1u) << "tracked twice, one entry";

        // Changing the font of an enabled text moves it between the sets, and dirties everything.
        Watch(a);
        // The text leaves DejaVu's set and joins the fixed font's. DejaVu's set is then empty and
        // its entry is dropped, so the font count stays at 1 and does not become 2.
        a->set_font(FixedFont());
        EXPECT_EQ(TakeDirt(), "LVM");
        EXPECT_TRUE(VUI::FontUpdateTracker::TrackedTexts(DejaVu()).empty());
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedTexts(FixedFont()).size(), 2u);
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedFontCount(), 1u);

        // Untracking a text that is not in its font's set changes nothing.
        const mrt::Ref<VUI::Text> loose = NewText("Loose", canvas, FixedFont());
        // Disabling already took this text out of the set, leaving the two others. The explicit
        // untrack that follows must not remove one of them or end the subscription.
        loose->set_enabled(false);
        ASSERT_EQ(VUI::FontUpdateTracker::TrackedTexts(FixedFont()).size(), 2u);
        VUI::FontUpdateTracker::UntrackText(loose);
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedTexts(FixedFont()).size(), 2u);

        a->set_enabled(false);
        EXPECT_EQ(VE::Font::AnyTextureRebuiltHandlerCount(), before + 1);
        // Deactivating the game object untracks the text just as disabling the component does.
        // With both texts gone the font's entry goes, and the subscription with it.
        b->get_gameObject()->SetActive(false);
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedFontCount(), 0u);
        EXPECT_EQ(VE::Font::AnyTextureRebuiltHandlerCount(), before) << "the last text of the last font unsubscribes";

        // A rebuilt event for a font without tracked texts does nothing.
        a->set_enabled(true);
        // Drops whatever enabling the text logged, so the next two checks see the effect of
        // RebuildForFont alone.
        TakeDirt();
        VUI::FontUpdateTracker::RebuildForFont(DejaVu());
        EXPECT_EQ(TakeDirt(), "");
        VUI::FontUpdateTracker::RebuildForFont(FixedFont());
        EXPECT_EQ(TakeDirt(), "LVM");
    }

    TEST_F(TextGraphic, TheAnchorPivotsAndTheDefaultFont)
    {
        const struct
        {
            int32_t anchor;
            float x, y;
        } pivots[] = {{0, 0, 1}, {1, 0.5f, 1}, {2, 1, 1}, {3, 0, 0.5f}, {4, 0.5f, 0.5f}, {5, 1, 0.5f},
                      {6, 0, 0},  {7, 0.5f, 0}, {8, 1, 0}, {9, 0, 0},     {-1, 0, 0}};
        // Anchors 0 to 8 run in rows of three from the top left: x is the column times 0.5, y is 1
        // minus the row times 0.5. Anchor 5 is column 2, row 1, giving (1, 0.5). The values 9 and
        // -1 lie outside the enumeration and give (0, 0), hence the cast from a plain integer.
        for (const auto& p : pivots)
        {
            const VE::Vector2 pivot = VUI::Text::GetTextAnchorPivot(static_cast<VE::TextAnchor>(p.anchor));
            EXPECT_EQ(pivot.x, p.x) << p.anchor;
            EXPECT_EQ(pivot.y, p.y) << p.anchor;
        }

        // Has to come before AssignDefaultFont: it creates the font under the built-in resource's
        // id, where the look-up for the default then finds it.
        const mrt::Ref<VE::Font> builtin = DejaVu();
        const mrt::Ref<VUI::Text> text = NewGraphic<VUI::Text>("Label", NewCanvas("Canvas")->get_transform());
        EXPECT_FALSE(text->get_font());
        text->AssignDefaultFont();
        EXPECT_EQ(text->get_font().Get(), builtin.Get());
        EXPECT_EQ(mrt::ToUtf8(text->get_font()->get_name()), "Arial.ttf");
        // Assigning the default goes through tracking as well, so this text will hear of a rebuilt
        // texture like one whose font was set by hand.
        EXPECT_EQ(VUI::FontUpdateTracker::TrackedTexts(builtin).size(), 1u);
    }

    TEST_F(TextGraphic, TheSettingsCarryTheFontDataAndPixelsPerUnitFollowsCanvasAndFont)
    {
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        canvas->set_scaleFactor(2.0f);
        const mrt::Ref<VUI::Text> text = NewText("Label", canvas, DejaVu());
        text->get_rectTransform()->set_pivot(VE::Vector2(0.25f, 0.75f));
        // The values set here mostly differ from the defaults, so a setting that was not carried
        // over shows up as the default value.
        text->set_color(VE::Color(1.0f, 0.5f, 0.25f, 1.0f));
        text->set_fontSize(18);
        text->set_lineSpacing(1.5f);
        text->set_supportRichText(false);
        text->set_fontStyle(VE::FontStyle::Bold);
        text->set_alignment(VE::TextAnchor::MiddleCenter);
        text->set_alignByGeometry(true);
        text->set_resizeTextForBestFit(true);
        text->set_resizeTextMinSize(6);
        text->set_resizeTextMaxSize(60);
        text->set_horizontalOverflow(1);
        text->set_verticalOverflow(1);

        VE::TextGenerationSettings s = text->GetGenerationSettings(VE::Vector2(70.0f, 30.0f));
        EXPECT_EQ(s.font.Get(), DejaVu().Get());
        EXPECT_EQ(s.color.g, 0.5f);
        EXPECT_EQ(s.fontSize, 18);
        EXPECT_EQ(s.lineSpacing, 1.5f);
        EXPECT_FALSE(s.richText);
        // With a dynamic font the generator's scale is the canvas scale, so glyphs are laid out in
        // pixels and divided back to canvas units later.
        EXPECT_EQ(s.scaleFactor, 2.0f);
        EXPECT_EQ(s.fontStyle, VE::FontStyle::Bold);
        EXPECT_EQ(s.anchor, VE::TextAnchor::MiddleCenter);
        EXPECT_TRUE(s.alignByGeometry);
        EXPECT_TRUE(s.bestFit);
        EXPECT_EQ(s.bestFitMinSize, 6);
        EXPECT_EQ(s.bestFitMaxSize, 60);
        EXPECT_FALSE(s.boundsFromText);
        EXPECT_EQ(s.verticalOverflow, 1);
        EXPECT_EQ(s.horizontalOverflow, 1);
        EXPECT_EQ(s.extents.x, 70.0f);
        EXPECT_EQ(s.extents.y, 30.0f);
        EXPECT_EQ(s.pivot.x, 0.25f);
        EXPECT_EQ(s.pivot.y, 0.75f);
        EXPECT_FALSE(s.keepOutOfBoundsLines);

        // A fixed-size font: no size or range is passed, best fit still is;
        // pixels per unit is its native size over the asked one, on any canvas.
        text->set_font(FixedFont());
        text->set_fontSize(16);
        s = text->GetGenerationSettings(VE::Vector2(70.0f, 30.0f));
        EXPECT_EQ(s.fontSize, 0);
        EXPECT_EQ(s.bestFitMinSize, 0);
        EXPECT_EQ(s.bestFitMaxSize, 0);
        EXPECT_TRUE(s.bestFit);
        EXPECT_EQ(s.scaleFactor, 2.0f);
        // Native size 32 over requested size 16 gives 2, which was also the canvas scale until
        // now. Moving the canvas to 3 shows that the 2 comes from the font.
        canvas->set_scaleFactor(3.0f);
        EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f);
        // A requested size of zero or below, or a native size of zero, gives 1 in place of a
        // ratio, so there is no division by zero and no negative scale.
        text->set_fontSize(0);
        EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
        text->set_fontSize(-5);
        EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
        TextRendering::Font* native = UiTest::NativeOf<TextRendering::Font>(FixedFont());
        text->set_fontSize(16);
        native->m_FontSize = 0;
        EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
        // Put back because FixedFont hands out this same cached font for the rest of the test.
        native->m_FontSize = 32;

        // Without a canvas: 1; without a font: the canvas's scale.
        const mrt::Ref<VUI::Text> loose = NewGraphic<VUI::Text>("Loose", nullptr);
        loose->set_font(DejaVu());
        EXPECT_EQ(loose->get_pixelsPerUnit(), 1.0f);
        text->set_font(nullptr);
        EXPECT_EQ(text->get_pixelsPerUnit(), 3.0f);
    }

    TEST_F(TextGraphic, PopulationCopiesTheDrawnQuadsInCanvasUnits)
    {
        for (float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE(scale);
            const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
            canvas->set_scaleFactor(scale);
            const mrt::Ref<VUI::Text> text = NewText("Label", canvas, DejaVu(), 200.0f, 50.0f);
            text->set_text(mrt::Str("AB"));
            const Filled filled = Populate(text);
            const mrt::Ref<mrt::List<VE::UIVertex>> generated = text->get_cachedTextGenerator()->get_vertices();
            // Two glyphs of four vertices plus four closing ones make 12. The closing four are not
            // copied, so the mesh has 8 vertices, and two quads of two triangles make 12 indices.
            ASSERT_EQ(generated->Count(), 12) << "two glyphs and the end";
            ASSERT_EQ(filled.verts.size(), 8u);
            EXPECT_EQ(filled.indices, 12);
            for (size_t i = 0; i < 8; ++i)
            {
                const VE::UIVertex& g = (*generated)[static_cast<int32_t>(i)];
                // The generator works in pixels and the mesh in canvas units: at scale 2 a
                // generated x of 20 becomes 10. Texture coordinates and colours are copied without
                // scaling.
                EXPECT_FLOAT_EQ(filled.verts[i].position.x, g.position.x / scale) << i;
                EXPECT_FLOAT_EQ(filled.verts[i].position.y, g.position.y / scale) << i;
                EXPECT_EQ(filled.verts[i].uv0.x, g.uv0.x) << i;
                EXPECT_EQ(filled.verts[i].color.a, g.color.a) << i;
            }
            EXPECT_EQ(text->GetGenerationSettings(VE::Vector2::get_zero()).scaleFactor, scale);
            EXPECT_FALSE(text->populating());
        }

        // Four generated vertices or fewer leave the helper empty.
        const mrt::Ref<VUI::Text> empty = NewText("Empty", NewCanvas("Other"), DejaVu());
        EXPECT_TRUE(Populate(empty).verts.empty());
        empty->set_text(mrt::Str(" "));
        const Filled space = Populate(empty);
        EXPECT_LE(empty->get_cachedTextGenerator()->get_vertices()->Count(), 8);
        // How many vertices a lone space yields is left open up to 8. Whatever the count, four are
        // held back: 8 would give 4 in the mesh, and 4 would give none.
        EXPECT_EQ(space.verts.size(), static_cast<size_t>(std::max(0, empty->get_cachedTextGenerator()->get_vertices()->Count() - 4)));
    }

    TEST_F(TextGraphic, PixelPerfectScreenCanvasesShiftEveryVertexByTheFirstVertexsSnap)
    {
        struct Case
        {
            const char* name;
            VE::RenderMode mode;
            bool pixelPerfect;
            bool shifts;
        };
        // Both conditions are needed for a shift: the pixel-perfect flag on a world-space canvas
        // has no effect, nor does an overlay canvas without the flag.
        const Case cases[] = {
            {"pixel-perfect overlay", VE::RenderMode::ScreenSpaceOverlay, true, true},
            {"overlay", VE::RenderMode::ScreenSpaceOverlay, false, false},
            {"world space", VE::RenderMode::WorldSpace, true, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", c.mode, 200.0f, 100.0f);
            SetPixelPerfect(canvas, c.pixelPerfect);
            const mrt::Ref<VUI::Text> text = NewText("Label", canvas, DejaVu(), 120.0f, 40.0f);
            // Off the pixel grid.
            text->get_rectTransform()->set_anchoredPosition(VE::Vector2(10.3f, 5.6f));
            text->set_text(mrt::Str("Hi"));
            const Filled filled = Populate(text);
            const mrt::Ref<mrt::List<VE::UIVertex>> generated = text->get_cachedTextGenerator()->get_vertices();
            ASSERT_EQ(filled.verts.size(), 8u);
            const VE::Vector2 first((*generated)[0].position.x, (*generated)[0].position.y);
            // One offset, taken from the first generated vertex, is applied to the whole text.
            // Snapping vertices one by one would change glyph widths and spacing; if the first
            // vertex moves by -0.3, the others move by -0.3 too.
            const VE::Vector2 offset = text->PixelAdjustPoint(first) - first;
            EXPECT_EQ(offset != VE::Vector2::get_zero(), c.shifts);
            for (size_t i = 0; i < filled.verts.size(); ++i)
            {
                const VE::UIVertex& g = (*generated)[static_cast<int32_t>(i)];
                EXPECT_FLOAT_EQ(filled.verts[i].position.x, g.position.x + (c.shifts ? offset.x : 0.0f)) << i;
                EXPECT_FLOAT_EQ(filled.verts[i].position.y, g.position.y + (c.shifts ? offset.y : 0.0f)) << i;
            }
        }
    }

    TEST_F(TextGraphic, WithoutAFontNoGeometryIsMadeAndTheMainTextureFallsBack)
    {
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        const mrt::Ref<VUI::Text> text = NewText("Label", canvas, DejaVu());
        text->set_text(mrt::Str("Kept"));
        PumpFrame();
        const int32_t drawn = RendererVertexCount(text->get_canvasRenderer());
        EXPECT_GT(drawn, 0);

        // The previous mesh stays; a population leaves the helper as it was.
        text->set_font(nullptr);
        PumpFrame();
        EXPECT_EQ(RendererVertexCount(text->get_canvasRenderer()), drawn);
        VUI::VertexHelper& helper = VUI::Graphic::SharedVertexHelper();
        helper.Clear();
        // A marker vertex: had the population cleared the helper the count would be 0, and had it
        // added quads it would be above 1.
        helper.AddVert(VE::Vector3(1.0f, 2.0f, 0.0f), VE::Color32(255, 255, 255, 255), VE::Vector2(0.0f, 0.0f));
        text->OnPopulateMesh(helper);
        EXPECT_EQ(helper.get_currentVertCount(), 1);

        // The font's material texture, else the own material's (even null), else white.
        text->set_font(nullptr);
        EXPECT_EQ(text->get_mainTexture().Get(), VE::Texture2D::get_whiteTexture().Get());
        ::Material* ownNative = CreateObjectOfType<::Material>();
        natives.push_back(ownNative);
        const mrt::Ref<VE::Material> own = Wrap<VE::Material>(ownNative);
        ASSERT_TRUE(own);
        text->set_material(own);
        // Having a material of its own decides the matter, even when that material's texture is
        // null. White is the answer just when there is neither a font nor an own material.
        EXPECT_FALSE(text->get_mainTexture()) << "the own material's texture, though it has none";

        ::Material* fontNative = CreateObjectOfType<::Material>();
        Texture2D* glyphs = CreateObjectOfType<Texture2D>(kMemTexture);
        glyphs->Reset();
        natives.push_back(fontNative);
        natives.push_back(glyphs);
        // A main-texture slot, as the font shader's material has.
        fontNative->GetSavedProperties().GetTexEnv(VE::Shader::PropertyToID(mrt::Str("_MainTex")));
        const mrt::Ref<VE::Material> fontMaterial = Wrap<VE::Material>(fontNative);
        const mrt::Ref<VE::Texture> glyphTexture = Wrap<VE::Texture>(glyphs);
        fontMaterial->set_mainTexture(glyphTexture);
        // Confirms that the material really returns the texture, so a failure further down points
        // at the text and not at this set-up.
        ASSERT_EQ(fontMaterial->get_mainTexture().Get(), glyphTexture.Get());
        // The own material set above is still in place, so the check that follows also shows that
        // the font's material wins over it.
        UiTest::NativeOf<TextRendering::Font>(DejaVu())->m_DefaultMaterial = fontNative;
        text->set_font(DejaVu());
        EXPECT_EQ(text->get_mainTexture().Get(), glyphTexture.Get());
        // TearDown destroys the natives in reverse order, the material before the font. Clearing
        // the pointer keeps the font from holding a destroyed material.
        UiTest::NativeOf<TextRendering::Font>(DejaVu())->m_DefaultMaterial = nullptr;
    }

    TEST_F(TextGraphic, PreferredSizesComeFromTheLayoutGeneratorAndLeaveTheDrawnResult)
    {
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        canvas->set_scaleFactor(2.0f);
        const mrt::Ref<VUI::Text> text = NewText("Label", canvas, DejaVu(), 60.0f, 40.0f);
        text->set_text(mrt::Str("Hello"));
        const Filled before = Populate(text);
        const int32_t layouts = s_Layouts;

        // A separate generator repeats the measurement, so the expected value is computed without
        // touching the generators the text keeps for itself.
        const mrt::Ref<VE::TextGenerator> measure = mrt::New<VE::TextGenerator>();
        const float width = text->get_preferredWidth();
        // Width is measured with zero extents, so the rectangle's 60 units play no part, and the
        // pixel result is divided by the canvas scale of 2.
        EXPECT_FLOAT_EQ(width, measure->MeasureWidth(mrt::Str("Hello"), text->GetGenerationSettings(VE::Vector2::get_zero())) / 2.0f);
        EXPECT_GT(width, 0.0f);
        const Filled after = Populate(text);
        ASSERT_EQ(after.verts.size(), before.verts.size());
        for (size_t i = 0; i < before.verts.size(); ++i)
            EXPECT_EQ(after.verts[i].position.x, before.verts[i].position.x);
        EXPECT_EQ(s_Layouts, layouts + 2) << "the drawn result is reused, measuring laid out once here and once in the test";

        // Height of a string that wraps to two lines at the rectangle's width.
        text->set_text(mrt::Str("Hello Hello"));
        // Height depends on wrapping, so it is measured at the rectangle's real width with a
        // height of 0. The line count checked below proves that the string did wrap at this width.
        const float height = text->get_preferredHeight();
        const float rectWidth = text->GetPixelAdjustedRect().get_size().x;
        EXPECT_FLOAT_EQ(height,
                        measure->MeasureHeight(mrt::Str("Hello Hello"), text->GetGenerationSettings(VE::Vector2(rectWidth, 0.0f))) / 2.0f);
        EXPECT_EQ(measure->get_lineCount(), 2);

        EXPECT_EQ(text->get_minWidth(), 0.0f);
        EXPECT_EQ(text->get_minHeight(), 0.0f);
        EXPECT_EQ(text->get_flexibleWidth(), -1.0f);
        EXPECT_EQ(text->get_flexibleHeight(), -1.0f);
        EXPECT_EQ(text->get_layoutPriority(), 0);
    }

    TEST_F(TextGraphic, ARebuiltFontTextureRegeneratesTrackedTexts)
    {
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        const mrt::Ref<HookedText> text = NewGraphic<HookedText>("Label", canvas->get_transform());
        text->set_font(DejaVu());
        text->set_text(mrt::Str("Glyphs"));
        // Lets the first rebuild finish before Watch, so the log starts from a settled text.
        PumpFrame();
        Watch(text);

        // Not rebuilding: the generator is invalidated and everything dirtied.
        int32_t layouts = s_Layouts;
        VE::Font::InvokeTextureRebuilt_Internal(DejaVu());
        EXPECT_EQ(TakeDirt(), "LVM");
        // String and settings are unchanged, so without the invalidation this population would
        // reuse the earlier result and the layout count would stand still.
        Populate(text);
        EXPECT_EQ(s_Layouts, layouts + 1);

        // Raised from inside the text's own population: ignored.
        layouts = s_Layouts;
        // The event arrives while the population reads its string. Reacting would discard the
        // generator's result in the middle of its use, so neither dirt nor a new layout may
        // follow, not even in the next population.
        text->onGetText = [&] { VE::Font::InvokeTextureRebuilt_Internal(DejaVu()); };
        Populate(text);
        text->onGetText = nullptr;
        EXPECT_EQ(TakeDirt(), "");
        Populate(text);
        EXPECT_EQ(s_Layouts, layouts) << "not invalidated";

        // During the registry's graphic rebuild the geometry is rebuilt at once.
        const mrt::Ref<HookedGraphic> other = NewGraphic<HookedGraphic>("Other", canvas->get_transform());
        PumpFrame();
        bool sawRebuilding = false;
        other->onUpdate = [&] {
            sawRebuilding = VUI::CanvasUpdateRegistry::IsRebuildingGraphics();
            VE::Font::InvokeTextureRebuilt_Internal(DejaVu());
        };
        // Dirties the other graphic alone, so the one geometry update counted for the text below
        // must come from the event raised in the hook.
        other->SetVerticesDirty();
        TakeDirt();
        const int32_t updates = text->geometryUpdates;
        PumpFrame();
        EXPECT_TRUE(sawRebuilding);
        EXPECT_EQ(text->geometryUpdates, updates + 1);
        // An empty log shows that the text was not dirtied during the rebuild: its geometry was
        // updated directly in the same pass.
        EXPECT_EQ(TakeDirt(), "");
        // The hook refers to local variables of this test, so it must not stay in place where a
        // later update, such as one during TearDown, could run it after they are gone.
        other->onUpdate = nullptr;

        // An inactive text is only invalidated.
        text->get_gameObject()->SetActive(false);
        layouts = s_Layouts;
        // Called directly because deactivation took the text out of the tracker, so the font event
        // would not reach it. The stale result is still discarded, which the extra layout in the
        // next population shows.
        text->FontTextureChanged();
        EXPECT_EQ(TakeDirt(), "");
        Populate(text);
        EXPECT_EQ(s_Layouts, layouts + 1);

        // A destroyed text ignores it.
        text->get_gameObject()->SetActive(true);
        Populate(text);
        TakeDirt();
        // The managed reference outlives the destroyed component, so the method can still be
        // called. It must return without dirtying or failing.
        DestroyNow(text);
        text->FontTextureChanged();
        EXPECT_EQ(TakeDirt(), "");
    }
}

namespace TextTestsFile
{
    // VZ_UI_TEXT_SEEDS=<folder> also writes the stored text as the fuzz target's seeds.
    TEST_F(TextGraphic, TheStoredTextRoundTripsThroughBothReaders)
    {
        const mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        const mrt::Ref<VUI::Text> source = NewText("Source", canvas, DejaVu());
        // The markup is part of the stored string, so it has to come back with its tags and not as
        // the visible text.
        source->set_text(mrt::Str("Stored <b>text</b>"));
        source->set_fontSize(24);
        source->set_resizeTextMinSize(8);
        source->set_resizeTextMaxSize(48);
        source->set_alignment(VE::TextAnchor::MiddleRight);
        source->set_lineSpacing(1.75f);
        source->set_verticalOverflow(1);
        source->set_color(VE::Color(0.5f, 0.25f, 1.0f, 1.0f));
        const dynamic_array<uint8_t> data = Write(source.Get());
        // Without the variable getenv returns null and nothing is written. The folder must exist
        // beforehand, since an output stream creates files but no directories.
        if (const char* folder = std::getenv("VZ_UI_TEXT_SEEDS"))
            for (const char* mode : {"binary", "tree"})
            {
                std::ofstream out(std::string(folder) + "/text-" + mode, std::ios::binary);
                // The first byte tells the two files apart, 1 for the tree reader and 0 for the
                // binary one. The stored bytes after it are the same in both.
                out.put(mode[0] == 't' ? 1 : 0);
                out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            }
        for (bool withTree : {false, true})
        {
            SCOPED_TRACE(withTree ? "type tree" : "binary");
            // The target starts without a font, so the font compared below can have come from the
            // stored reference alone. It must resolve to the same object, not to a copy.
            const mrt::Ref<VUI::Text> target = NewText("Target", canvas, nullptr);
            ASSERT_TRUE(withTree ? ReadWithTreeOf(source.Get(), target.Get(), data) : ReadBinary(target.Get(), data));
            EXPECT_EQ(mrt::ToUtf8(target->get_text()), "Stored <b>text</b>");
            EXPECT_EQ(target->get_font().Get(), DejaVu().Get());
            EXPECT_EQ(target->get_fontSize(), 24);
            EXPECT_EQ(target->get_resizeTextMinSize(), 8);
            EXPECT_EQ(target->get_resizeTextMaxSize(), 48);
            EXPECT_EQ(target->get_alignment(), VE::TextAnchor::MiddleRight);
            EXPECT_EQ(target->get_lineSpacing(), 1.75f);
            EXPECT_EQ(target->get_verticalOverflow(), 1);
            EXPECT_EQ(target->get_color().b, 1.0f);
        }
    }
}

/*
 * Exercises a canvas text component end to end: how it joins and leaves its canvas, rebuilds in
 * the canvas update cycle, maps characters to fonts and materials, masks and clips, and hands
 * meshes to renderers. Most tests create a RecordingCanvasText under the fixture's canvas, bring
 * it to a known state with Prepare or PumpFrame, change one thing, and read the component's
 * fields, its recorded builds or the renderer. Prepare takes a string as far as character and
 * material set-up, while PumpFrame runs a whole player frame. The fixture's font, the stencil
 * registry and the callback counter are shared state, so fallback fonts are added before the text
 * is prepared and counters are reset when a callback is made.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Application/Player/PlayerLoop.h"
#include "managed/text-mesh/Tests/CanvasTextTestSupport.h"
#include "managed/text-mesh/components/CharacterPreparation.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/GraphicRegistry.h"

namespace
{
    using namespace TextMeshTest;
    using P = TM::MTX_ShaderProperties;

    // Adds to the shared fixture the few queries these tests repeat: whether an engine object
    // still exists, whether a text is listed for the canvas, and how often a dirty callback fired.
    class CanvasText : public CanvasTextFixture
    {
    protected:
        // Asks the engine object's own conversion instead of testing the reference, because the
        // tests call this with a reference they still hold after the object has been destroyed.
        static bool Alive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }
        bool InGraphicSet(const mrt::Ref<RecordingCanvasText>& t)
        {
            return VE::UI::GraphicRegistry::GetGraphicsForCanvas(canvasObject).Contains(mrt::RefTo<VE::UI::Graphic>(t.Get()));
        }
        // The canvas update registry works on the element interface, so the component pointer is
        // cast to that base before it is wrapped in a new reference.
        static mrt::Ref<VE::UI::ICanvasElement> Element(const mrt::Ref<RecordingCanvasText>& t)
        {
            return mrt::Ref<VE::UI::ICanvasElement>(static_cast<VE::UI::ICanvasElement*>(t.Get()));
        }
        // Counts the raises of a dirty callback.
        static int32_t& Raised()
        {
            // The callback is built from a plain function that can capture nothing, so its count
            // has to live in static storage. It therefore outlasts a single test.
            static int32_t s_Raised = 0;
            return s_Raised;
        }
        static void Raise() { ++Raised(); }
        static mrt::Ref<VE::UI::Graphic::DirtyCallback> CountingCallback()
        {
            // Starts the count from zero for each new callback. Creating a second one in the same
            // test would also wipe what the first had counted, since both share the one counter.
            Raised() = 0;
            return VE::UI::Graphic::DirtyCallback::Create(&Raise);
        }
    };

    // ---- life cycle ----

    TEST_F(CanvasText, WithoutAnyFontItWarnsAndNeverRegenerates)
    {
        // Has to happen before the text is created, because the warning is looked for in what
        // creation alone has logged.
        settings->defaultFont = nullptr;
        const mrt::Ref<RecordingCanvasText> t = NewText("Nameless Label");
        const std::vector<std::string> logged = TakeLog();
        // Counts only messages that carry the object's name, so unrelated log lines do not disturb
        // the result, while a warning given twice for this text would fail the test.
        EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::string& m) { return m.find("Nameless Label") != std::string::npos; }), 1);
        EXPECT_FALSE(t->componentReady);
        // Tries three ways into regeneration: the direct call, the forced one and an ordinary
        // frame. All of them must stop at the text that is not ready, leaving the build count at
        // 0.
        t->RebuildNow();
        t->ForceRegenerateEvenInactive();
        PumpFrame();
        EXPECT_EQ(t->builds, 0);
    }

    TEST_F(CanvasText, SubMeshChildrenFillTheArrayFromOneAndGrowItPastSeven)
    {
        mrt::Ref<VE::RectTransform> rect = NewRect("Label", canvasObject->get_transform(), 200.0f, 100.0f);
        // The object stays inactive while its children and the text component are added, so the
        // component is first enabled at SetActive(true) and meets all ten children at once.
        rect->get_gameObject()->SetActive(false);
        for (int32_t i = 0; i < 10; ++i)
        {
            mrt::Ref<VE::RectTransform> child = NewRect("Part", rect);
            child->get_gameObject()->AddComponent<TM::MTX_CanvasSubPart>();
            // The tenth child is the one that must be skipped. Were it taken in, it would land in
            // entry 10, which is checked to be empty below.
            if (i == 9)
                child->get_gameObject()->SetActive(false);
        }
        const mrt::Ref<RecordingCanvasText> t = rect->get_gameObject()->AddComponent<RecordingCanvasText>();
        rect->get_gameObject()->SetActive(true);
        ASSERT_TRUE(t->componentReady);
        // Nine active parts plus entry 0 need 10 entries, and the next power of two is 16.
        EXPECT_EQ(t->subMeshObjects->Length(), 16) << "nine active parts and the unused entry 0";
        EXPECT_FALSE((*t->subMeshObjects)[0]);
        for (int32_t i = 1; i <= 9; ++i)
            EXPECT_TRUE((*t->subMeshObjects)[i]) << i;
        EXPECT_FALSE((*t->subMeshObjects)[10]) << "the inactive part is left out";
    }

    TEST_F(CanvasText, EnableJoinsTheCanvasAndDisableAndDestroyLetGo)
    {
        // Gives 'q' to a fallback font only, so that preparing "aq" needs a second material and
        // creates the sub-mesh object in entry 1 that the later checks rely on.
        font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
        font->fallbackFonts->Add(NewFont("Fallback", u"q"));
        const mrt::Ref<RecordingCanvasText> t = NewText();
        EXPECT_TRUE(InGraphicSet(t));
        // SetVerticesDirty raises componentDirtyB, SetLayoutDirty raises componentDirtyC and
        // SetMaterialDirty raises componentFlag. Enabling has to leave all three set, or the first
        // frame would skip part of the work.
        EXPECT_TRUE(t->componentDirtyB && t->componentDirtyC && t->componentFlag) << "everything queued";
        EXPECT_TRUE(t->inputDirty);
        Prepare(t, u"aq");
        PumpFrame();
        // Puts a mesh on the renderer explicitly. Without it, the check after disabling that the
        // renderer holds no mesh could pass without anything having been cleared.
        t->get_CanvasRenderer()->SetMesh(t->mesh);
        ASSERT_NE(RendererOf(t->canvasRenderer).GetMeshData(), nullptr);

        const mrt::Ref<TM::MTX_CanvasSubPart> part = (*t->subMeshObjects)[1];
        ASSERT_TRUE(part);
        t->set_enabled(false);
        EXPECT_FALSE(part->get_enabled());
        EXPECT_FALSE(InGraphicSet(t));
        EXPECT_EQ(RendererOf(t->canvasRenderer).GetMeshData(), nullptr);
        // Registration succeeds only for an element that is not queued yet, so a true result here
        // shows that disabling had taken the text out of the graphic queue.
        EXPECT_TRUE(VE::UI::CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(Element(t))) << "it had left the queue";
        // Undoes the registration the check itself has just made, so that re-enabling starts from
        // an empty queue entry.
        VE::UI::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Element(t));

        t->set_enabled(true);
        EXPECT_TRUE(part->get_enabled());
        // The mesh reference is copied out first, since the component is gone by the time the
        // check asks whether the mesh went with it.
        const mrt::Ref<VE::Mesh> mesh = t->mesh;
        DestroyNow(t);
        EXPECT_FALSE(Alive(mesh));
    }

    TEST_F(CanvasText, HeldStencilCopiesAreReleasedOnDisableAndDestroy)
    {
        // A Mask above the text makes its rendering material a stencil copy held in a registry.
        // Both disabling and destroying must give the copy back, or the registry would keep an
        // entry for a text that no longer draws.
        mrt::Ref<UiTest::TestGraphic> maskGraphic = NewGraphic<UiTest::TestGraphic>("Mask", canvasObject->get_transform());
        maskGraphic->get_gameObject()->AddComponent<VE::UI::Mask>();
        const mrt::Ref<RecordingCanvasText> t = NewText("Label", maskGraphic->get_transform());
        // Reads the registry afresh at each call. It is static and not tied to one text, so the
        // expected sizes of 1 and 0 also require that no other stencil copy is held while this
        // test runs.
        const auto held = [] { return TM::MTX_MaterialRegistry::StencilEntries().size(); };
        t->get_materialForRendering();
        ASSERT_EQ(held(), 1u);
        t->set_enabled(false);
        EXPECT_EQ(held(), 0u);
        t->set_enabled(true);
        // Asking for the rendering material is what acquires the copy. It is requested again after
        // enabling so that the destroy path has something to release.
        t->get_materialForRendering();
        ASSERT_EQ(held(), 1u);
        DestroyNow(t);
        EXPECT_EQ(held(), 0u);
    }

    // ---- the rebuild cycle ----

    TEST_F(CanvasText, StageThreeRegeneratesAndPushesTheMaterial)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        PumpFrame();
        // A new text starts with everything queued, so a single frame is enough for its one build
        // and for clearing every flag checked below.
        EXPECT_EQ(t->builds, 1);
        EXPECT_FALSE(t->componentDirtyB || t->componentDirtyC || t->componentFlag || t->propertiesDirty);
        EXPECT_EQ(RendererMaterialCount(t->canvasRenderer), 1);
        EXPECT_EQ(RendererMaterialID(t->canvasRenderer, 0), font->material->GetInstanceID());
        PumpFrame();
        EXPECT_EQ(t->builds, 1) << "nothing changed";
        // Marks the text as animated, which defeats the check that nothing has changed. Two more
        // frames then mean two more builds: 1 + 2 = 3.
        t->legacyAnimationPresent = true;
        PumpFrame();
        PumpFrame();
        EXPECT_EQ(t->builds, 3) << "an animated text regenerates every frame";
    }

    TEST_F(CanvasText, MovingToAnotherCanvasFetchesItAgain)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        PumpFrame();
        const mrt::Ref<VE::Canvas> other = NewCanvas("Other", VE::RenderMode::WorldSpace);
        // No frame is pumped after the move, so the canvas field and the dirty flag have to be
        // updated by the parent change itself and not by the next rebuild.
        t->get_transform()->SetParent(other->get_transform(), false);
        EXPECT_EQ(t->canvas.Get(), other.Get());
        EXPECT_TRUE(t->propertiesDirty);
    }

    TEST_F(CanvasText, VertexChangesQueueOncePerCycle)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        // A fresh text already has its vertices queued, which would swallow the first raise.
        // Letting one frame pass clears that, so the count starts from a settled text.
        PumpFrame();
        t->RegisterDirtyVerticesCallback(CountingCallback());
        // Only the first of the two calls raises the callback; the second finds componentDirtyB
        // already set and returns. The frame below clears the flag, and the next call counts
        // again, giving 2.
        t->SetVerticesDirty();
        t->SetVerticesDirty();
        EXPECT_EQ(Raised(), 1);
        PumpFrame();
        t->SetVerticesDirty();
        EXPECT_EQ(Raised(), 2) << "queued again after stage 3";
    }

    TEST_F(CanvasText, MaterialMarkingHasNoQueuedOnceGuard)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        PumpFrame();
        t->RegisterDirtyMaterialCallback(CountingCallback());
        // Unlike the vertex marking above, each call goes through and raises the callback even
        // though the material is already queued, so two calls count 2.
        t->SetMaterialDirty();
        t->SetMaterialDirty();
        EXPECT_EQ(Raised(), 2);
    }

    TEST_F(CanvasText, WhileGraphicsRebuildOnlyLayoutIsMarked)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        // Each variable starts at the opposite of what is expected, so a hook that never ran could
        // not pass the checks.
        bool vertices = true, material = true, layout = false;
        t->duringBuild = [&] {
            // Runs from inside the regeneration, while the registry is working through its graphic
            // queue. The flags are cleared first, so that whatever is set afterwards comes from
            // the three calls below.
            t->componentDirtyB = t->componentDirtyC = t->componentFlag = false;
            t->SetVerticesDirty();
            t->SetMaterialDirty();
            t->SetLayoutDirty();
            vertices = t->componentDirtyB;
            material = t->componentFlag;
            layout = t->componentDirtyC;
        };
        PumpFrame();
        ASSERT_EQ(t->builds, 1);
        EXPECT_FALSE(vertices);
        EXPECT_FALSE(material);
        EXPECT_TRUE(layout);
    }

    TEST_F(CanvasText, AutoFitRectQueuesLayoutAndTakesTheUnboundedSizeAtStageZero)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        PumpFrame();
        t->set_AutoFitRect(true);
        EXPECT_TRUE(t->componentDirtyC);
        // A refused registration is the proof that the text is in the layout queue already, put
        // there by the property setter.
        EXPECT_FALSE(VE::UI::CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(Element(t))) << "already queued";
        // Calls the first stage directly instead of pumping a frame, so the size seen below can
        // only come from that stage.
        t->Rebuild(VE::UI::CanvasUpdate::Prelayout);
        EXPECT_EQ(t->get_RectTransform()->get_sizeDelta(), t->measured);
        ASSERT_FALSE(t->measureLimits.empty());
        // Both limits must be infinite. Measuring within the present rect would let the old size
        // restrict the new one, and the rect could not grow to fit its text.
        EXPECT_TRUE(std::isinf(t->measureLimits.back().x) && std::isinf(t->measureLimits.back().y));
    }

    TEST_F(CanvasText, WithoutAnActiveCanvasRegenerationIsSkippedSilently)
    {
        // A root without a parent has no canvas above it, which sets this text apart from those
        // made under the fixture's canvas.
        mrt::Ref<VE::RectTransform> root = NewRect("Loose", nullptr);
        const mrt::Ref<RecordingCanvasText> t = NewText("Label", root);
        // Drops whatever creation logged, so that the empty log below speaks for the rebuild
        // alone.
        TakeLog();
        t->RebuildNow();
        EXPECT_EQ(t->builds, 0);
        EXPECT_TRUE(TakeLog().empty());
        // The canvas arrives after the text was enabled. The next regeneration has to look for it
        // again and not trust the earlier failed search.
        mrt::Ref<VE::Canvas> late = root->get_gameObject()->AddComponent<VE::Canvas>();
        t->RebuildNow();
        EXPECT_EQ(t->builds, 1) << "found once there is one";
    }

    TEST_F(CanvasText, ComputeTextInfoLaysOutAnotherStringWithoutUploading)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        t->set_Text(mrt::Str("abc"));
        PumpFrame();
        // The result is the text's own layoutInfo and not a copy, so a caller has to read it
        // before the text regenerates and fills the same record again.
        const mrt::Ref<TM::TextLayoutInfo> info = t->ComputeTextInfo(mrt::Str("xyz"));
        EXPECT_EQ(info.Get(), t->layoutInfo.Get());
        EXPECT_EQ(t->codesAtBuild.back(), u"xyz");
        // The upload mode is 0 only while the borrowed string is laid out, so the meshes on show
        // stay as they were. It has to be back at 255 afterwards, or later regenerations would
        // upload nothing.
        EXPECT_EQ(t->uploadModeAtBuild.back(), 0);
        EXPECT_EQ(t->meshUpdateMode, 255);
        EXPECT_EQ(t->get_Text()->View(), u"abc");
        t->RebuildNow();
        EXPECT_EQ(t->codesAtBuild.back(), u"abc") << "the own text comes back at the next regeneration";
    }

    // A scale change on a settled text only refreshes the scale, recorded in lastLossyScaleY. With
    // properties pending, or with no text at all, that refresh is skipped and the field keeps its
    // -1.
    TEST_F(CanvasText, WorldScaleRefreshesOnlySettledNonEmptyTexts)
    {
        struct Case
        {
            const char16_t* text;
            bool propertiesChanged;
            float expectedLastScale;
        } cases[] = {
            {u"abc", false, 2.0f},
            {u"abc", true, -1.0f},
            {u"", false, -1.0f},
        };
        for (const Case& c : cases)
        {
            const mrt::Ref<RecordingCanvasText> t = NewText();
            Prepare(t, c.text);
            PumpFrame();
            // Overwrites the flag after the settling frame, since that frame would have cleared a
            // value set earlier.
            t->propertiesDirty = c.propertiesChanged;
            t->get_transform()->set_localScale(VE::Vector3(2.0f, 2.0f, 1.0f));
            PumpFrame();
            EXPECT_EQ(t->lastLossyScaleY, c.expectedLastScale) << mrt::ToUtf8(mrt::String::New(c.text)) << " " << c.propertiesChanged;
            // Removes the text at the end of each pass, so that the next case pumps its frames
            // with just one text under the canvas.
            DestroyNow(t->get_gameObject());
        }
    }

    // A run that lays out no canvas draws no text: a frame leaves the scale
    // the text was made for and the rect's change marked, and the first frame
    // that lays the canvases out again refreshes it.
    TEST_F(CanvasText, WhileTheCanvasesAreNotLaidOutTheWorldScaleWaitsForTheNextDrawnFrame)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, u"abc");
        PumpFrame();
        SetPlayerCanvasUpdatesSkipped(true);
        t->get_transform()->set_localScale(VE::Vector3(2.0f, 2.0f, 1.0f));
        // Two frames, not one, so that a refresh merely put off by a single frame would be
        // noticed.
        PumpFrame();
        PumpFrame();
        EXPECT_EQ(t->lastLossyScaleY, -1.0f);
        // The change mark has to survive the skipped frames. If a frame that draws nothing
        // consumed it, the first drawn frame would see no change and keep the outdated scale.
        EXPECT_TRUE(t->get_transform()->get_hasChanged());
        SetPlayerCanvasUpdatesSkipped(false);
        PumpFrame();
        EXPECT_EQ(t->lastLossyScaleY, 2.0f);
        EXPECT_FALSE(t->get_transform()->get_hasChanged());
        DestroyNow(t->get_gameObject());
    }

    // ---- character and material set-up ----

    TEST_F(CanvasText, MaterialsAreCountedPerReferenceAndGetSubMeshObjects)
    {
        mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", u"q");
        font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
        font->fallbackFonts->Add(fallback);
        // The elements column is what Prepare returns, and counts holds the visible glyphs per
        // material. In the second string the space, the zero-width space and the tab are elements
        // without being counted: 6 elements, but only a, b and c make up the 3.
        struct Case
        {
            const char16_t* text;
            int32_t elements;
            std::vector<int32_t> counts;
        } cases[] = {
            {u"abc", 3, {3}},
            {u"a b\u200Bc\t", 6, {3}},
            {u"aqa", 3, {2, 1}},
        };
        for (const Case& c : cases)
        {
            const mrt::Ref<RecordingCanvasText> t = NewText();
            EXPECT_EQ(Prepare(t, c.text), c.elements);
            EXPECT_EQ(UseCounts(*t), c.counts) << mrt::ToUtf8(mrt::String::New(c.text));
            const bool twoMaterials = c.counts.size() == 2;
            // Entry 1 must be filled exactly when a second material is in use, so the first two
            // cases also check that no sub-mesh object is created needlessly.
            EXPECT_EQ(static_cast<bool>((*t->subMeshObjects)[1]), twoMaterials);
            if (twoMaterials)
            {
                EXPECT_EQ(t->materialRefs[1].fontAsset.Get(), fallback.Get());
                EXPECT_TRUE(t->materialRefs[1].isFallback);
                ASSERT_GE(t->layoutInfo->meshes.size(), 2u);
                EXPECT_TRUE(t->layoutInfo->meshes[1].positions);
                EXPECT_EQ(t->layoutInfo->characters[2].materialSlot, 0) << "the next glyph is back on the main font";
            }
            DestroyNow(t->get_gameObject());
        }
    }

    // One reference holds at most 16383 glyphs, which at four vertices each is 65532 vertices. The
    // next glyph of the same font opens a new reference, so the counts become 16383 and 1.
    TEST_F(CanvasText, A16384thGlyphOpensASecondReferenceWithACopy)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, std::u16string(16383, u'a'));
        EXPECT_EQ(UseCounts(*t), (std::vector<int32_t>{16383}));
        Prepare(t, std::u16string(16384, u'b'));
        EXPECT_EQ(UseCounts(*t), (std::vector<int32_t>{16383, 1}));
        const mrt::Ref<VE::Material> copy = t->materialRefs[1].renderMaterial;
        EXPECT_TRUE(Alive(copy));
        // The second reference must not share the font's material object. It gets a separate copy,
        // which keeps the two references distinct although they draw the same font.
        EXPECT_NE(copy.Get(), font->material.Get());
        EXPECT_TRUE((*t->subMeshObjects)[1]) << "drawn by a sub-mesh object";
    }

    TEST_F(CanvasText, WithEveryReferenceTakenAGlyphKeepsTheReferenceInEffect)
    {
        font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
        std::u16string text = u"a";
        // The codes run from 0x41 to 0x60 and so stop just short of 'a' at 0x61, which the main
        // font supplies. Each code gets a fallback font of its own, and with the main font that
        // asks for 33 materials.
        for (char16_t code = u'A'; code < u'A' + 32; ++code)
        {
            const std::string name(1, static_cast<char>(code));
            font->fallbackFonts->Add(NewFont(name.c_str(), std::u16string(1, code)));
            text.push_back(code);
        }
        const mrt::Ref<RecordingCanvasText> t = NewText();
        EXPECT_EQ(Prepare(t, text), 33);
        EXPECT_EQ(t->layoutInfo->numMaterials, TM::MTX_TextBase::kMaterialReferenceCount);
        EXPECT_EQ(t->layoutInfo->characters[31].materialSlot, 31);
        const TM::MTX_CharacterInfo& refused = t->layoutInfo->characters[32];
        // Slots 0 to 31 are taken by the first 32 characters. After each fallback glyph the main
        // font is in effect again, so the refused glyph stays on slot 0, whose count rises from 1
        // to 2.
        EXPECT_EQ(refused.materialSlot, 0) << "the 33rd material has no reference";
        EXPECT_EQ(refused.renderMaterial.Get(), font->material.Get());
        EXPECT_FALSE(t->materialRefs[0].isFallback);
        EXPECT_EQ(UseCounts(*t)[0], 2);
    }

    TEST_F(CanvasText, AGlyphMissingEverywhereBecomesTheReplacementElseASpace)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, u"a\u00E9");
        // The replacement is written to both the character record and the code array, so later
        // steps that read either one agree. The message names the missing character by its decimal
        // code: 0xE9 is 233.
        EXPECT_EQ(t->layoutInfo->characters[1].code, u' ');
        EXPECT_EQ((*t->codePoints)[1], 32);
        EXPECT_TRUE(Logged("233"));
        // With U+25A1 now in the font, the same missing character has to become that box instead
        // of a space.
        AddGlyphs(font, u"\u25A1");
        // Puts another text in between, so the second Prepare does not start from the string it is
        // about to set.
        t->set_Text(mrt::Str("b"));
        Prepare(t, u"a\u00E9");
        EXPECT_EQ(t->layoutInfo->characters[1].code, u'\u25A1');
        EXPECT_EQ((*t->codePoints)[1], 0x25A1);
    }

    TEST_F(CanvasText, ASpriteTagAddsAnElementAndLeavesTheMaterialIndex)
    {
        mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>("Icons");
        sheet->material = PlainMaterial("Icons");
        // Two records are needed because the tag below asks for index 1, the second of them.
        for (const char* name : {"coin", "star"})
        {
            mrt::Ref<TM::MTX_SpriteRecord> record = mrt::New<TM::MTX_SpriteRecord>();
            record->spriteName = mrt::Str(name);
            sheet->spriteRecords->Add(record);
        }
        const mrt::Ref<RecordingCanvasText> t = NewText();
        t->spriteSheet = sheet;
        // The whole tag counts as one element, so "a<sprite=1>b" gives three. The sprite's code
        // 0xE001 is 0xE000 plus its index 1, and the letter after it returns to slot 0.
        EXPECT_EQ(Prepare(t, u"a<sprite=1>b"), 3);
        const TM::MTX_CharacterInfo& sprite = t->layoutInfo->characters[1];
        EXPECT_EQ(sprite.elementKind, TM::TextElementKind::Sprite);
        EXPECT_EQ(sprite.code, 0xE001);
        EXPECT_EQ(sprite.materialSlot, 1);
        EXPECT_EQ(t->layoutInfo->characters[2].materialSlot, 0);
        EXPECT_EQ(t->layoutInfo->numSprites, 1);
    }

    TEST_F(CanvasText, ShrinkingTextShrinksRecordsAndBlocksButKeepsSubMeshObjects)
    {
        mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", u"q");
        font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
        font->fallbackFonts->Add(fallback);
        const mrt::Ref<RecordingCanvasText> t = NewText();
        // Makes 2001 elements, enough for the later drop to ten to release storage. The trailing
        // 'q' brings in the second material and its sub-mesh object.
        Prepare(t, std::u16string(2000, u'a') + u"q");
        const mrt::Ref<TM::MTX_CanvasSubPart> part = (*t->subMeshObjects)[1];
        ASSERT_TRUE(part);
        // Gives the part's renderer a mesh, so that its absence at the end shows it was cleared.
        part->canvasRenderer->SetMesh(part->GetPartMesh());
        Prepare(t, std::u16string(10, u'a'));
        // Storage does not shrink to the ten characters but stops at a block of 256, with four
        // vertices each in the mesh. This spares a new allocation when the text grows again a
        // little.
        EXPECT_EQ(t->layoutInfo->characters.size(), 256u);
        EXPECT_EQ(t->layoutInfo->meshes[0].positions->Length(), 256 * 4);
        EXPECT_EQ(t->layoutInfo->numMaterials, 1);
        // The object is kept and stays enabled, ready for the next text that needs a second
        // material. Only its mesh is taken away, so it draws nothing meanwhile.
        EXPECT_EQ((*t->subMeshObjects)[1].Get(), part.Get());
        EXPECT_TRUE(part->get_enabled());
        EXPECT_EQ(RendererOf(part->canvasRenderer).GetMeshData(), nullptr) << "the unused object lost its mesh";
    }

    TEST_F(CanvasText, MeshBlocksGrowAndShrinkInBlocks)
    {
        struct Case
        {
            int32_t capacity;
            int32_t count;
            int32_t resized;
        } cases[] = {
            {4, 5, 8}, {4, 4, 4}, {1024, 1500, 1756}, {2048, 100, 256}, {2048, 700, 1024}, {1024, 900, 1024}, {300, 1, 256},
        };
        for (const Case& c : cases)
        {
            TM::MTX_MeshInfo block(VE::Mesh::New(), c.capacity);
            EXPECT_TRUE(TM::ResizeMeshBlock(block, c.count, false));
            EXPECT_EQ(block.positions->Length(), 4 * c.resized) << c.capacity << " for " << c.count;
            // The mesh is created here and not through a fixture helper, so it is entered in the
            // owned list by hand.
            owned.push_back(block.mesh);
        }
        // A block that has no arrays yet is refused with false instead of being allocated, so
        // callers have to construct it first.
        TM::MTX_MeshInfo none;
        EXPECT_FALSE(TM::ResizeMeshBlock(none, 3, false)) << "made by the caller";
    }

    TEST_F(CanvasText, AMeasuringRunStopsAfterTheWalk)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, u"abc");
        const int32_t blocks = static_cast<int32_t>(t->layoutInfo->meshes[0].positions->Length());
        t->isSizePass = true;
        // The measuring run still returns the full element count of 100, but the block keeps the
        // size it had for "abc", although 100 glyphs would need 400 positions.
        EXPECT_EQ(Prepare(t, std::u16string(100, u'a')), 100);
        EXPECT_FALSE(t->isSizePass);
        // The size flag lasts for one run only, and the input stays marked dirty so that the real
        // run prepares the text again with the mesh work included.
        EXPECT_TRUE(t->inputDirty);
        EXPECT_EQ(t->layoutInfo->meshes[0].positions->Length(), blocks) << "no mesh work";
    }

    TEST_F(CanvasText, FontPreparationChoosesTheSharedMaterial)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        const mrt::Ref<VE::Material> overAtlas = DistanceFieldMaterial("Outlined");
        // What ties a material to a font here is its main texture. Pointing it at the font's atlas
        // is what makes it acceptable as the shared material.
        overAtlas->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        t->sharedMaterial = overAtlas;
        t->ReloadFontAsset();
        EXPECT_EQ(t->sharedMaterial.Get(), overAtlas.Get()) << "a material over the atlas stays";

        // With no shared material set, the base material is taken over and its field cleared, so
        // it is consumed once and does not override a later choice.
        t->sharedMaterial = nullptr;
        t->baseMaterial = overAtlas;
        t->ReloadFontAsset();
        EXPECT_EQ(t->sharedMaterial.Get(), overAtlas.Get());
        EXPECT_FALSE(t->baseMaterial);

        t->sharedMaterial = DistanceFieldMaterial("Other atlas");
        // The shared material belongs to another atlas and cannot stay, and now the font has none
        // of its own to offer either. The only outcome left to check is the logged message.
        t->fontAsset->material = nullptr;
        TakeLog();
        t->ReloadFontAsset();
        EXPECT_TRUE(Logged("Main"));
    }

    // ---- materials ----

    TEST_F(CanvasText, FaceColourMakesOneInstanceAndLeavesTheFontMaterial)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        const VE::Color before = font->material->GetColor(P::Id(P::kFaceColor));
        // The first colour makes a private instance and the second is written into that same
        // instance. Otherwise every change would create another material, or would recolour each
        // text that uses the font's own.
        t->set_FillColor(VE::Color32(255, 0, 0, 255));
        const mrt::Ref<VE::Material> instance = t->instanceMaterial;
        t->set_FillColor(VE::Color32(0, 255, 0, 255));
        EXPECT_EQ(t->instanceMaterial.Get(), instance.Get());
        EXPECT_EQ(t->sharedMaterial.Get(), instance.Get());
        EXPECT_EQ(instance->GetColor(P::Id(P::kFaceColor)), VE::Color(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(font->material->GetColor(P::Id(P::kFaceColor)), before);
    }

    TEST_F(CanvasText, OutlineWidthIsClampedAndReachesTheRendererAtOnce)
    {
        // Widths are held between 0 and 1, so 1.5 is written as 1 and -0.2 as 0. No frame is
        // pumped before the renderer is read, so the handler has to push the instance itself.
        for (auto [width, written] : {std::pair{1.5f, 1.0f}, std::pair{-0.2f, 0.0f}})
        {
            const mrt::Ref<RecordingCanvasText> t = NewText();
            t->EdgeWidthChanged(width);
            EXPECT_EQ(t->sharedMaterial->GetFloat(P::Id(P::kOutlineWidth)), written);
            EXPECT_EQ(RendererMaterialID(t->canvasRenderer, 0), t->instanceMaterial->GetInstanceID());
            DestroyNow(t->get_gameObject());
        }
    }

    TEST_F(CanvasText, DepthTestFollowsTheRenderModeAndOverlay)
    {
        struct Case
        {
            VE::RenderMode mode;
            bool overlay;
            float depthTest;
        } cases[] = {
            {VE::RenderMode::ScreenSpaceOverlay, false, 0.0f},
            {VE::RenderMode::WorldSpace, false, 4.0f},
            {VE::RenderMode::WorldSpace, true, 0.0f},
        };
        // One text goes through the cases in order, so the value must also fall back from 4 to 0
        // when drawOnTop is set while the canvas is still in world space.
        const mrt::Ref<RecordingCanvasText> t = NewText();
        for (const Case& c : cases)
        {
            SetRenderMode(canvasObject, c.mode);
            t->drawOnTop = c.overlay;
            t->OverlayChanged();
            EXPECT_EQ(t->sharedMaterial->GetFloat(P::KeywordText(P::kDepthTestProperty)), c.depthTest) << static_cast<int>(c.mode);
        }
    }

    TEST_F(CanvasText, CullingAndPerspectiveFilterAreWritten)
    {
        mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", u"q");
        font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
        font->fallbackFonts->Add(fallback);
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, u"aq");
        const mrt::Ref<TM::MTX_CanvasSubPart> part = (*t->subMeshObjects)[1];
        // Turns the setting on and then off, so that both values are really written. The part is
        // read as well, because it draws with a material of its own that the handler has to reach.
        for (auto [on, mode] : {std::pair{true, 2.0f}, std::pair{false, 0.0f}})
        {
            t->cullOffscreen = on;
            t->CullingChanged();
            EXPECT_EQ(t->get_materialForRendering()->GetFloat(mrt::Str("_CullMode")), mode);
            EXPECT_EQ(part->get_materialForRendering()->GetFloat(mrt::Str("_CullMode")), mode);
        }
        // An orthographic view needs no perspective correction, so the filter is 0. The
        // perspective case comes second, which shows that the value is restored and not just left
        // alone.
        for (auto [orthographic, filter] : {std::pair{true, 0.0f}, std::pair{false, 0.875f}})
        {
            t->flatProjection = orthographic;
            t->ApplyPerspectiveFilter();
            EXPECT_EQ(t->sharedMaterial->GetFloat(P::Id(P::kPerspectiveFilter)), filter);
        }
    }

    TEST_F(CanvasText, SharedMaterialsForAnotherAtlasChangeNothing)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, u"abc");
        const mrt::Ref<VE::Material> other = DistanceFieldMaterial("Other");
        // This material carries a different texture, so glyph coordinates made for the font's
        // atlas would pick the wrong parts of it. The array is ignored and the shared material
        // stays.
        other->SetTexture(P::Id(P::kMainTexture), NewTexture());
        t->SetMaterialArray(mrt::Array<mrt::Ref<VE::Material>>::From({other}));
        EXPECT_EQ(t->sharedMaterial.Get(), font->material.Get());
        const mrt::Ref<VE::Material> sameAtlas = DistanceFieldMaterial("Same atlas");
        sameAtlas->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        t->SetMaterialArray(mrt::Array<mrt::Ref<VE::Material>>::From({sameAtlas}));
        EXPECT_EQ(t->sharedMaterial.Get(), sameAtlas.Get());
    }

    TEST_F(CanvasText, RefreshPaddingRecomputesEverySubMesh)
    {
        mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", u"q");
        font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
        font->fallbackFonts->Add(fallback);
        const mrt::Ref<RecordingCanvasText> t = NewText();
        Prepare(t, u"aq");
        const mrt::Ref<TM::MTX_CanvasSubPart> part = (*t->subMeshObjects)[1];
        // Plants a value that the recomputation has to replace. The dirty flag is cleared too, so
        // that finding it raised afterwards shows that RecheckPadding asked for a redraw.
        part->padding = -1.0f;
        t->paddingRecheck = true;
        t->propertiesDirty = false;
        t->RecheckPadding();
        EXPECT_EQ(part->padding, P::ComputePadding(part->sharedMaterial, t->padExtra, t->usesBold));
        EXPECT_FALSE(t->paddingRecheck);
        EXPECT_TRUE(t->propertiesDirty);
    }

    // ---- masking, clipping and culling ----

    TEST_F(CanvasText, EnclosingMasksGiveTheStencilId)
    {
        // Each mask level adds one bit, so n masks give 2^n - 1: two give 3 and eight give 255. A
        // ninth finds no bit left, and the id stays at 255.
        for (auto [masks, id] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 3}, std::pair{8, 255}, std::pair{9, 255}})
        {
            // Every pass builds its chain from the canvas again, so the masks left over from
            // earlier passes are siblings and not ancestors, and do not count.
            mrt::Ref<VE::Transform> parent = canvasObject->get_transform();
            for (int32_t i = 0; i < masks; ++i)
            {
                mrt::Ref<UiTest::TestGraphic> level = NewGraphic<UiTest::TestGraphic>("Mask", parent);
                level->get_gameObject()->AddComponent<VE::UI::Mask>();
                parent = level->get_transform();
            }
            const mrt::Ref<RecordingCanvasText> t = NewText("Label", parent);
            const mrt::Ref<VE::Material> drawn = t->GetModifiedMaterial(font->material);
            EXPECT_EQ(t->stencilId, id) << masks;
            // Without a mask the very same material comes back. With one or more, it has to be a
            // separate copy carrying the stencil settings.
            EXPECT_EQ(drawn.Get() == font->material.Get(), masks == 0) << masks;
            DestroyNow(t->get_gameObject());
        }
    }

    TEST_F(CanvasText, TheStencilCopyIsAcquiredBeforeTheHeldOneIsReleased)
    {
        mrt::Ref<UiTest::TestGraphic> mask = NewGraphic<UiTest::TestGraphic>("Mask", canvasObject->get_transform());
        mask->get_gameObject()->AddComponent<VE::UI::Mask>();
        const mrt::Ref<RecordingCanvasText> t = NewText("Label", mask->get_transform());
        const mrt::Ref<VE::Material> first = t->GetModifiedMaterial(font->material);
        // The second request asks for the copy already held. Acquiring first takes its count from
        // 1 to 2 and the release brings it back to 1; in the other order the count would touch 0
        // and the copy would be destroyed while still wanted.
        const mrt::Ref<VE::Material> again = t->GetModifiedMaterial(font->material);
        EXPECT_EQ(again.Get(), first.Get());
        EXPECT_TRUE(Alive(first)) << "the one copy never reached a count of 0";
        ASSERT_EQ(TM::MTX_MaterialRegistry::StencilEntries().size(), 1u);
        EXPECT_EQ(TM::MTX_MaterialRegistry::StencilEntries()[0].useCount, 1);
    }

    TEST_F(CanvasText, ClipRectangleFromMarginsAndSoftness)
    {
        struct Case
        {
            VE::Vector4 margins;
            VE::Vector4 clip;
        } cases[] = {
            {{10.0f, 5.0f, 20.0f, 15.0f}, {-5.0f, 5.0f, 85.0f + 4.0f, 40.0f + 3.0f}},
            {{-10.0f, -5.0f, -20.0f, -15.0f}, {0.0f, 0.0f, 100.0f, 50.0f}},
        };
        const mrt::Ref<RecordingCanvasText> t = NewText();
        const mrt::Ref<VE::RectTransform> rect = t->get_RectTransform();
        rect->set_pivot(VE::Vector2(0.5f, 0.5f));
        rect->set_localPosition(VE::Vector3(0.0f, 0.0f, 0.0f));
        // Has to come before the softness is written, since it gives the text its own material
        // instance. Otherwise the two values would go into the material shared through the font.
        t->EnableSoftMask();
        t->sharedMaterial->SetFloat(P::Id(P::kMaskSoftnessX), 4.0f);
        t->sharedMaterial->SetFloat(P::Id(P::kMaskSoftnessY), 3.0f);
        for (const Case& c : cases)
        {
            t->margins = c.margins;
            t->RefreshClipRect();
            EXPECT_EQ(t->sharedMaterial->GetVector(P::Id(P::kClipRect)), c.clip) << c.margins.x;
        }
        EXPECT_TRUE(t->clipRectSet);
        EXPECT_TRUE(t->softMaskEnabled);
        EXPECT_TRUE(P::HasMaskingKeyword(t->sharedMaterial));
    }

    TEST_F(CanvasText, SoftMaskOffWithoutStencilDrawsWithTheFontMaterial)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        t->EnableSoftMask();
        // Keeps its own reference, because the component's field is cleared when the instance is
        // destroyed.
        const mrt::Ref<VE::Material> instance = t->instanceMaterial;
        ASSERT_NE(instance.Get(), font->material.Get());
        t->DisableSoftMask();
        EXPECT_FALSE(Alive(instance));
        EXPECT_FALSE(t->instanceMaterial);
        EXPECT_EQ(t->sharedMaterial.Get(), font->material.Get());
        EXPECT_EQ(RendererMaterialID(t->canvasRenderer, 0), font->material->GetInstanceID());
        EXPECT_FALSE(t->softMaskEnabled);

        const mrt::Ref<VE::Material> base = DistanceFieldMaterial("Base");
        base->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        // The shared material has to be emptied first. The one in place lies over the right atlas,
        // so ReloadFontAsset would keep it and not look at the base material.
        t->sharedMaterial = nullptr;
        t->baseMaterial = base;
        t->ReloadFontAsset();
        t->EnableSoftMask();
        t->DisableSoftMask();
        EXPECT_EQ(t->sharedMaterial.Get(), base.Get()) << "back to the material taken over";
    }

    TEST_F(CanvasText, IgnoringClipCullingStillClips)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        t->skipRectClipCull = true;
        // The false argument says that the clip rectangle is not valid, which would normally cull
        // the text. The flag holds back the culling only, as the clip rectangle set next still
        // reaches the renderer.
        t->Cull(VE::Rect(0.0f, 0.0f, 1.0f, 1.0f), false);
        EXPECT_FALSE(RendererCull(t->canvasRenderer));
        t->SetClipRect(VE::Rect(0.0f, 0.0f, 50.0f, 50.0f), true);
        EXPECT_TRUE(RendererClips(t->canvasRenderer));
        t->skipRectClipCull = false;
        t->Cull(VE::Rect(0.0f, 0.0f, 1.0f, 1.0f), false);
        EXPECT_TRUE(RendererCull(t->canvasRenderer));
    }

    TEST_F(CanvasText, ARectClipperFoundOnEnableClipsButNeedNotCull)
    {
        mrt::Ref<VE::RectTransform> clip = NewRect("Clip", canvasObject->get_transform(), 50.0f, 50.0f);
        // The clipper exists before the text is created, so the text has to find it while being
        // enabled and not through a later notification.
        clip->get_gameObject()->AddComponent<VE::UI::RectMask2D>();
        for (auto [ignore, culled] : {std::pair{true, false}, std::pair{false, true}})
        {
            const mrt::Ref<RecordingCanvasText> t = NewText("Label", clip);
            // Moves the label well outside the 50 by 50 clip area, so culling is the natural
            // result and only the flag can prevent it.
            t->get_RectTransform()->set_anchoredPosition(VE::Vector2(500.0f, 500.0f));
            t->skipRectClipCull = ignore;
            PumpFrame();
            EXPECT_TRUE(RendererClips(t->canvasRenderer)) << ignore;
            EXPECT_EQ(RendererCull(t->canvasRenderer), culled) << ignore;
            DestroyNow(t->get_gameObject());
        }
    }

    // ---- layout element and mesh hand-off ----

    TEST_F(CanvasText, MarginsNarrowTheInnerRectangle)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        t->margins = VE::Vector4(10.0f, 0.0f, 10.0f, 0.0f);
        t->UpdateMarginRect();
        // The margins take 10 from the left and 10 from the right of a width of 200, leaving 180.
        // They affect the inner size only: the top right corner checked below is still that of the
        // full rect.
        EXPECT_EQ(t->get_InnerWidth(), 180.0f);
        EXPECT_EQ(t->get_InnerHeight(), 100.0f);
        EXPECT_EQ((*t->rectCorners)[2], VE::Vector3(200.0f, 100.0f, 0.0f)) << "top right";
    }

    TEST_F(CanvasText, OnlyTheVerticalLayoutCallClearsTheSizeFlag)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        t->sizeDirty = true;
        // The layout system asks for the width first and the height second. If the horizontal call
        // cleared the flag, the vertical one would take the size as up to date and might keep an
        // old height.
        t->CalculateLayoutInputHorizontal();
        EXPECT_TRUE(t->sizeDirty);
        EXPECT_EQ(t->preferredWidthCache, 120.0f);
        t->CalculateLayoutInputVertical();
        EXPECT_FALSE(t->sizeDirty);
        EXPECT_EQ(t->preferredHeightCache, 40.0f);
        EXPECT_TRUE(t->componentDirtyA);
    }

    // Starts each test with two meshes in use, the main one for 'a' and a sub-mesh part for the
    // fallback's 'q', so that the hand-off can be checked on both.
    class CanvasTextHandOff : public CanvasText
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to run first, as it provides the font that the fallback list is
            // attached to.
            CanvasText::SetUp();
            mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", u"q");
            font->fallbackFonts = mrt::New<TM::MTX_FontAssetData::FontList>();
            font->fallbackFonts->Add(fallback);
            t = NewText();
            Prepare(t, u"aq");
            part = (*t->subMeshObjects)[1];
            // Fills every vertex with the same recognisable position, so a test can tell whether a
            // block was uploaded, cleared or left alone.
            for (TM::MTX_MeshInfo& block : t->layoutInfo->meshes)
                for (int32_t v = 0; v < block.positions->Length(); ++v)
                    (*block.positions)[v] = VE::Vector3(1.0f, 2.0f, 0.0f);
        }
        mrt::Ref<RecordingCanvasText> t;
        mrt::Ref<TM::MTX_CanvasSubPart> part;
    };

    TEST_F(CanvasTextHandOff, ChannelFlagEightUploadsNoStreamButHandsEveryMeshOver)
    {
        // Plants bounds centred on (5, 5, 5). Finding the centre at the origin afterwards shows
        // that the bounds were recalculated, although flag 8 selects none of the vertex streams.
        t->mesh->set_bounds(VE::Bounds(VE::Vector3(5.0f, 5.0f, 5.0f), VE::Vector3(1.0f, 1.0f, 1.0f)));
        t->PushMeshChannels(8);
        EXPECT_EQ(t->mesh->get_bounds().get_center(), VE::Vector3(0.0f, 0.0f, 0.0f)) << "recalculated over no vertices";
        EXPECT_NE(RendererOf(t->canvasRenderer).GetMeshData(), nullptr);
        EXPECT_NE(RendererOf(part->canvasRenderer).GetMeshData(), nullptr);
        // The mesh may have no vertices at all, so the length is tested before the first one is
        // read; the origin stands in for an empty mesh.
        EXPECT_NE(t->mesh->get_vertices()->Length() > 0 ? (*t->mesh->get_vertices())[0] : VE::Vector3(0.0f, 0.0f, 0.0f),
                  VE::Vector3(1.0f, 2.0f, 0.0f))
            << "the positions stayed in the block";
    }

    TEST_F(CanvasTextHandOff, FullUploadZeroesUnusedVerticesOfSubMeshBlocksOnly)
    {
        t->PushMeshData();
        // The main block keeps the planted position, while in the sub-mesh block it is zeroed,
        // which collapses leftover quads to a point. The mesh receives the whole block, spare
        // vertices included.
        EXPECT_EQ((*t->layoutInfo->meshes[0].positions)[0], VE::Vector3(1.0f, 2.0f, 0.0f));
        EXPECT_EQ((*t->layoutInfo->meshes[1].positions)[0], VE::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(t->mesh->get_vertexCount(), t->layoutInfo->meshes[0].positions->Length());
    }

    TEST_F(CanvasTextHandOff, CompoundBoundsWidenXAndYOnly)
    {
        t->mesh->set_bounds(VE::Bounds(VE::Vector3(0.0f, 0.0f, 4.0f), VE::Vector3(2.0f, 2.0f, 2.0f)));
        // The main mesh spans -1 to 1 in x and y, and the part 9 to 11 in x and -11 to -9 in y.
        // Together that is -1 to 11 and -11 to 1, so the centre is (5, -5) and both sizes are 12.
        // In z the main centre of 4 stays and the part's depth is ignored.
        part->GetPartMesh()->set_bounds(VE::Bounds(VE::Vector3(10.0f, -10.0f, 40.0f), VE::Vector3(2.0f, 2.0f, 20.0f)));
        const VE::Bounds b = t->GetCombinedBounds();
        EXPECT_EQ(b.get_center(), VE::Vector3(5.0f, -5.0f, 4.0f));
        EXPECT_EQ(b.get_size(), VE::Vector3(12.0f, 12.0f, 0.0f));
    }

    TEST_F(CanvasTextHandOff, MainMeshResizeIsCappedAndMissingMeshesRefused)
    {
        // Asks for more glyphs than one mesh may hold, and gets the limit of 16383 instead of an
        // error.
        t->ResizeMainMesh(20000);
        EXPECT_EQ(t->layoutInfo->meshes[0].positions->Length(), 16383 * 4);
        TakeLog();
        t->PushSingleMesh(nullptr, 0);
        EXPECT_EQ(TakeLog().size(), 1u);
    }

    TEST_F(CanvasTextHandOff, SubMeshObjectsFollowThePivotAndTheCrossFades)
    {
        t->get_RectTransform()->set_pivot(VE::Vector2(0.25f, 0.75f));
        EXPECT_EQ(part->get_rectTransform()->get_pivot(), VE::Vector2(0.25f, 0.75f));
        // Remembered before the fade, so the check below shows that only the parts' renderers
        // change colour.
        const VE::Color own = RendererColor(t->canvasRenderer);
        // A duration of zero lets the fade finish within the single frame pumped below.
        t->CrossFadeAlpha(0.0f, 0.0f, true);
        PumpFrame();
        EXPECT_EQ(RendererColor(part->canvasRenderer).a, 0.0f);
        EXPECT_EQ(RendererColor(t->canvasRenderer), own) << "the text's own tween is not started";
    }

    TEST_F(CanvasTextHandOff, LineShiftMovesElementsDown)
    {
        t->layoutInfo->characters[0].shown = true;
        t->layoutInfo->characters[0].vertexTopLeft.position = VE::Vector3(0.0f, 10.0f, 0.0f);
        t->layoutInfo->characters[0].baselineY = 4.0f;
        // The range includes both ends, so 1 to 0 is empty and must leave the record alone,
        // whereas 0 to 0 below moves exactly one element: the baseline from 4 to 1 and the corner
        // from 10 to 7.
        t->ShiftLineGeometry(1, 0, 3.0f);
        EXPECT_EQ(t->layoutInfo->characters[0].baselineY, 4.0f) << "first > last changes nothing";
        t->ShiftLineGeometry(0, 0, 3.0f);
        EXPECT_EQ(t->layoutInfo->characters[0].baselineY, 1.0f);
        EXPECT_EQ(t->layoutInfo->characters[0].vertexTopLeft.position.y, 7.0f);
    }

    TEST_F(CanvasTextHandOff, DistanceFieldScaleRefresh)
    {
        struct Case
        {
            VE::RenderMode mode;
            float scaleFactor;
            float lossyY;
            float s;
        } cases[] = {
            {VE::RenderMode::ScreenSpaceOverlay, 2.0f, 2.0f, 1.0f},
            {VE::RenderMode::ScreenSpaceOverlay, 1.0f, 0.0f, 1.0f},
            {VE::RenderMode::WorldSpace, 1.0f, 3.0f, 3.0f},
        };
        TM::MTX_CharacterInfo& main = t->layoutInfo->characters[0];
        TM::MTX_CharacterInfo& weightFace = t->layoutInfo->characters[1];
        for (TM::MTX_CharacterInfo* c : {&main, &weightFace})
        {
            c->shown = true;
            c->glyphScale = 2.0f;
            c->styleBits = TM::StyleBold;
        }
        // Both characters are bold, but this one is drawn from a separate weight typeface. Its
        // value stays positive, since negative marks bold that the shader still has to thicken.
        weightFace.usesAlternateFace = true;
        weightFace.firstVertex = 0;
        // Starts at 4 instead of 0, so the check also shows that each character's own first vertex
        // is used to find its place in the block.
        main.firstVertex = 4;
        t->layoutInfo->numChars = 2;
        t->widthSqueeze = 0.5f;
        for (const Case& c : cases)
        {
            SetRenderMode(canvasObject, c.mode);
            canvasObject->set_scaleFactor(c.scaleFactor);
            t->RefreshSdfScale(c.lossyY);
            // Scale, glyph scale 2 and the squeeze factor 0.5 multiplied: the world-space case
            // gives 3 * 2 * 0.5 = 3, written as -3 for the bold main font and 3 for the weight
            // typeface.
            const float v = c.s * 2.0f * 0.5f;
            EXPECT_EQ((*t->layoutInfo->meshes[0].texCoords1)[4].y, -v) << static_cast<int>(c.mode) << " bold main font";
            EXPECT_EQ((*t->layoutInfo->meshes[1].texCoords1)[0].y, v) << static_cast<int>(c.mode) << " weight typeface";
        }
    }

    // ---- layout records ----

    TEST_F(CanvasText, LayoutRecordsStartSmallAndLinesGrowInBlocks)
    {
        const mrt::Ref<RecordingCanvasText> t = NewText();
        const TM::TextLayoutInfo& info = *t->layoutInfo;
        EXPECT_EQ(info.characters.size(), 8u);
        EXPECT_EQ(info.words.size(), 4u);
        EXPECT_EQ(info.lines.size(), 2u);
        EXPECT_EQ(info.pages.size(), 4u);
        EXPECT_EQ(info.meshes.size(), 1u);
        EXPECT_EQ(info.meshes[0].mesh.Get(), t->mesh.Get());
        EXPECT_EQ(info.numMaterials, 1);
        // A record made on its own starts with more words than the one a text creates, so the two
        // construction paths have different sizes and must be kept apart.
        EXPECT_EQ(mrt::New<TM::TextLayoutInfo>()->words.size(), 16u);

        for (int32_t line = 0; line < 600; ++line)
            if (line >= static_cast<int32_t>(t->layoutInfo->lines.size()))
                t->GrowLineRecords(line);
        EXPECT_EQ(t->layoutInfo->lines.size(), 1024u);
        t->GrowLineRecords(1024);
        EXPECT_EQ(t->layoutInfo->lines.size(), 2048u);
        // Past 1024 entries the records grow by a fixed 256 instead of doubling, so 2048 becomes
        // 2304.
        t->GrowLineRecords(2048);
        ASSERT_EQ(t->layoutInfo->lines.size(), 2304u);
        // New lines start with their limits inside out, the minimum very large and the maximum
        // very small. The first glyph measured then replaces both, without a special case for an
        // empty line.
        const TM::MTX_LineRecord& fresh = t->layoutInfo->lines.back();
        EXPECT_EQ(fresh.extentMin, TM::MTX_TextBase::LargePositiveVector2);
        EXPECT_EQ(fresh.extentMax, TM::MTX_TextBase::LargeNegativeVector2);
        EXPECT_EQ(fresh.ascent, -32767.0f);
        EXPECT_EQ(fresh.descent, 32767.0f);
    }

    TEST_F(CanvasText, EnumerationsKeepTheirNumbers)
    {
        EXPECT_EQ(static_cast<int32_t>(TM::TextElementKind::Sprite), 1);
        const std::vector<int32_t> styles = {TM::StyleBold,          TM::StyleItalic,      TM::StyleUnderline, TM::StyleLowerCase,
                                             TM::StyleUpperCase,     TM::StyleSmallCaps,   TM::StyleStrikethrough,
                                             TM::StyleSuperscript,   TM::StyleSubscript,   TM::StyleHighlight};
        // The list order matters: each style must be the single bit for its position, so that
        // styles can be combined in one integer.
        for (size_t i = 0; i < styles.size(); ++i)
            EXPECT_EQ(styles[i], 1 << i);
        // An alignment is the sum of a vertical part in the high byte and a horizontal part in the
        // low byte, such as 8224 = 8192 + 32. The invalid case has 3 in its low byte, which sets
        // two horizontal bits at once.
        EXPECT_EQ(TM::AlignTop + TM::AlignLeft, 257);
        EXPECT_EQ(TM::AlignMiddle + TM::AlignJustified, 520);
        EXPECT_EQ(TM::AlignCapMiddle + TM::AlignCenterOnGeometry, 8224);
        EXPECT_TRUE(TM::IsValidAlignment(8224));
        EXPECT_FALSE(TM::IsValidAlignment(256 + 3));
        EXPECT_EQ(TM::ContinueLinked, 6);
        EXPECT_EQ(TM::Paged, 5);
        EXPECT_EQ(TM::WholeText, 2);
        EXPECT_EQ(TM::KeepAspect, 3);
    }

    TEST_F(CanvasText, RegistersWithItsMenuAndRequirements)
    {
        const mrt::ClassInfo* type = mrt::TypeOf<TM::MTX_CanvasText>::Get();
        const mrt::Ref<VE::AddComponentMenu> menu = type->GetAttribute<VE::AddComponentMenu>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->get_componentMenu()->View(), u"UI/MeshText - Text (UI)");
        EXPECT_EQ(menu->get_componentOrder(), 11);
        EXPECT_TRUE(type->GetAttribute<VE::DisallowMultipleComponent>());
        const mrt::Ref<RecordingCanvasText> t = NewText();
        EXPECT_FALSE(t->rememberedAlignment.HasValue());
        // The check looks at the last entry of the field list, so a field declared after
        // rememberedAlignment makes this fail.
        EXPECT_EQ(type->Fields().back()->Name(), "rememberedAlignment");
    }

    // The case and counting steps both preparations share read whole code
    // points: one beyond the basic plane is never taken for the letter or
    // space its low 16 bits would name.
    TEST(CharacterSteps, CodePointsBeyondTheBasicPlaneKeepTheirCaseAndCount)
    {
        using namespace TM;
        EXPECT_EQ(ApplyCaseStyle(0x20041, StyleLowerCase, 0), 0x20041) << "not 'A'";
        EXPECT_EQ(ApplyCaseStyle(0x20061, StyleUpperCase, 0), 0x20061) << "not 'a'";
        // Unicode does pair this small letter with a capital at 0x10400, yet it has to come back
        // unchanged, since case styles leave code points beyond the basic plane alone.
        EXPECT_EQ(ApplyCaseStyle(0x10428, 0, StyleSmallCaps), 0x10428);
        EXPECT_EQ(ApplyCaseStyle(u'a', StyleUpperCase, 0), u'A');
        EXPECT_TRUE(CountsTowardsMaterial(0x13000)) << "not the ideographic space";
        // The low 16 bits are 0x2000, which is a space character in the basic plane, so a
        // truncated comparison would wrongly leave this glyph out of the count.
        EXPECT_TRUE(CountsTowardsMaterial(0x12000));
        EXPECT_FALSE(CountsTowardsMaterial(0x3000));
        EXPECT_FALSE(CountsTowardsMaterial(0x200B));
        EXPECT_TRUE(CountsTowardsMaterial(u'x'));
    }
}

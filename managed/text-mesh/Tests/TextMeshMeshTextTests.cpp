/*
 * Follows a text that draws with its own mesh from waking to destruction. Setters only put the
 * text into the rebuild registry's queue; PreCull works the queue off and lays out each queued
 * text once, while RebuildNow lays out on the spot. The recording text adds its mesh update mode
 * to a list at each layout, 255 for a normal one and 0 for one that must not upload, so the tests
 * can count layouts and tell them apart. Other tests skip the layout, fill in materials, meshes or
 * characters by hand and call a single hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Material.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/text-mesh/Tests/MeshTextTestSupport.h"

namespace TextMeshMeshTextTestsFile
{
    using namespace TextMeshTest;
    using Registry = TM::MTX_RebuildRegistry;

    // Small readers of engine state that the tests share; the text and its font come from the base
    // fixture.
    class MeshText : public MeshTextFixture
    {
    protected:
        // Asks whether the engine object still exists. A reference to a destroyed object is not
        // null but answers false here.
        static bool Alive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }
        // The material lists its enabled keywords as strings, so the keyword number is turned into
        // text first and then searched for.
        static bool HasKeyword(const mrt::Ref<VE::Material>& m, int32_t keyword)
        {
            const std::string wanted = P::KeywordText(keyword)->ToUtf8();
            for (const mrt::Ref<mrt::String>& k : *m->get_shaderKeywords())
                if (k->ToUtf8() == wanted)
                    return true;
            return false;
        }
        // Read from the native material. -1 means that no queue is set and the shader's own
        // applies.
        static int32_t RenderQueue(const mrt::Ref<VE::Material>& m) { return UiTest::NativeOf<::Material>(m)->GetCustomRenderQueue(); }
    };

    TEST_F(MeshText, WokenWithoutAFontItWarnsOnceAndNeverLaysOut)
    {
        // Empties the log, so that exactly one message can be expected from waking the text.
        TakeLog();
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(nullptr, "Lonely");
        const std::vector<std::string> log = TakeLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("Lonely"), std::string::npos) << log[0];
        EXPECT_FALSE(text->componentReady);
        // Tries the ways into a layout that the tests use, a setter, the camera's turn and a
        // direct call. Since the component never became ready, none of them may build.
        text->set_Text(mrt::Str("Hello"));
        PreCull();
        text->RebuildNow();
        EXPECT_TRUE(text->builds.empty());
    }

    TEST_F(MeshText, WokenWithAFontItAdoptsItsPartsAndOwnsAHiddenMesh)
    {
        const mrt::Ref<TM::MTX_FontAssetData> font = NewFont("Font", {'a'});
        // A text object that already carries two parts below it.
        const mrt::Ref<VE::RectTransform> rect = NewRect("Owner", nullptr);
        const mrt::Ref<VE::GameObject> go = rect->get_gameObject();
        // An inactive object does not wake its components. The font and both parts can thus be in
        // place before the text wakes and looks for them.
        go->SetActive(false);
        const mrt::Ref<LayoutRecordingMeshText> text = go->AddComponent<LayoutRecordingMeshText>();
        text->fontAsset = font;
        TM::MaterialReference reference;
        reference.renderMaterial = DistanceFieldMaterial("Extra");
        const mrt::Ref<TM::MTX_MeshSubPart> first = TM::MTX_MeshSubPart::CreateSubObject(text, reference);
        const mrt::Ref<TM::MTX_MeshSubPart> second = TM::MTX_MeshSubPart::CreateSubObject(text, reference);
        // Activation wakes the text now, with everything it has to adopt already below it.
        go->SetActive(true);

        EXPECT_TRUE(text->componentReady);
        // Slot 0 stays empty because index 0 belongs to the text's own mesh; the parts follow from
        // 1 in the order they were made.
        EXPECT_FALSE(text->subMeshes[0]);
        EXPECT_EQ(text->subMeshes[1].Get(), first.Get());
        EXPECT_EQ(text->subMeshes[2].Get(), second.Get());
        // Held separately, so the mesh can still be asked about once the text that owns it is
        // gone.
        const mrt::Ref<VE::Mesh> mesh = text->mesh;
        ASSERT_TRUE(Alive(mesh));
        EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 61);
        EXPECT_EQ(static_cast<int32_t>(text->meshFilter->get_hideFlags()), 2);
        EXPECT_EQ(static_cast<int32_t>(text->get_canvasRenderer()->get_hideFlags()), 2);
        EXPECT_EQ(text->meshFilter->get_sharedMesh().Get(), mesh.Get());
        EXPECT_EQ(text->sharedMaterial.Get(), font->material.Get());
        EXPECT_EQ(font->material->GetFloat(P::KeywordText(P::kDepthTestProperty)), 4.0f);
        // Queueing answers false for a text that is already waiting, so a false here proves that
        // enabling had put it in the queue.
        EXPECT_FALSE(Registry::QueueGraphicRebuild(text)) << "enabling queued it";

        const mrt::Ref<VE::AddComponentMenu> menu = mrt::TypeOf<TM::MTX_MeshText>::Get()->GetAttribute<VE::AddComponentMenu>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(mrt::ToUtf8(menu->get_componentMenu()), "Mesh/MeshText - Text");

        // The text is still queued at this point. Destroying it must take its mesh along and leave
        // the queue, or the next PreCull would meet a destroyed text.
        DestroyNow(go);
        EXPECT_FALSE(Alive(mesh));
        EXPECT_TRUE(Registry::get_Instance()->queues.graphicQueue.empty());
    }

    TEST_F(MeshText, ChangesInOneFrameAreLaidOutOnceBeforeTheFirstCameraCulls)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a', 'b'}));
        // Works off the rebuild that enabling queued. With the list cleared as well, the counts
        // below come only from the changes made in this test.
        PreCull();
        text->builds.clear();
        text->set_Text(mrt::Str("ab"));
        text->set_FontSize(20.0f);
        EXPECT_FALSE(Registry::QueueGraphicRebuild(text)) << "queued once";
        EXPECT_TRUE(text->builds.empty()) << "setters never lay out";
        PreCull();
        // Two setters lead to one entry, built with the normal mode 255.
        EXPECT_EQ(text->builds, std::vector<int32_t>{255});
        PreCull();
        EXPECT_EQ(text->builds.size(), 1u) << "a second camera finds nothing to do";

        // Direct calls do not go through the queue and are not merged: one build so far plus two
        // gives three.
        text->RebuildNow();
        text->RebuildNow();
        EXPECT_EQ(text->builds.size(), 3u) << "each call builds";

        // While the object is inactive, setters do not queue and RebuildNow does nothing, so the
        // count stays at 3. Only the call that ignores the active state builds and makes it 4.
        text->get_gameObject()->SetActive(false);
        text->set_Text(mrt::Str("b"));
        EXPECT_TRUE(Registry::get_Instance()->queues.graphicQueue.empty()) << "an inactive text is not queued";
        text->RebuildNow();
        EXPECT_EQ(text->builds.size(), 3u);
        text->RebuildNowIgnoringActive();
        EXPECT_EQ(text->builds.size(), 4u);
        // Becoming active queues the text again, so disabling the component has an entry to
        // remove.
        text->get_gameObject()->SetActive(true);
        text->set_enabled(false);
        EXPECT_TRUE(Registry::get_Instance()->queues.graphicQueue.empty()) << "disabling dequeues";
    }

    TEST_F(MeshText, TheUpdateStepStartsAutoFitAtTheClampedBaseSize)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a'}));
        struct Case
        {
            bool autoFit;
            float expectedSize;
        };
        // With auto-fit on, the base size 10 is raised to the lower limit 12 and becomes the font
        // size. With it off, the size stays at 30. The two search bounds are reset to 40 and 12
        // either way.
        for (const Case c : {Case{true, 12.0f}, Case{false, 30.0f}})
        {
            text->fontSize = 30.0f;
            text->baseFontSize = 10.0f;
            text->autoFitMin = 12.0f;
            text->autoFitMax = 40.0f;
            // Zeroed before each pass, so the bounds checked afterwards can only come from this
            // rebuild.
            text->autoFitUpper = text->autoFitLower = 0.0f;
            text->autoFit = c.autoFit;
            text->RebuildNow();
            EXPECT_EQ(text->fontSize, c.expectedSize) << c.autoFit;
            EXPECT_EQ(text->autoFitUpper, 40.0f) << c.autoFit;
            EXPECT_EQ(text->autoFitLower, 12.0f) << c.autoFit;
        }
    }

    TEST_F(MeshText, ComputeTextInfoLaysOutAForeignStringAndLeavesTheOwnTextToTheNextUpdate)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a', 'b', 'c', 'x'}));
        text->set_Text(mrt::Str("x"));
        // Lays the own text out first, so there is a finished state for the foreign string to
        // replace.
        text->RebuildNow();
        text->builds.clear();

        // The result is the text's own layout info and not a copy. It is valid until the next
        // layout, as the last check shows when the same object holds 'x' again.
        const mrt::Ref<TM::TextLayoutInfo> info = text->ComputeTextInfo(mrt::Str("abc"));
        EXPECT_EQ(info.Get(), text->layoutInfo.Get());
        EXPECT_EQ(text->builds, std::vector<int32_t>{0}) << "laid out without uploading";
        // The mode is 0 only during the call. If it were not put back to 255, later rebuilds would
        // no longer upload.
        EXPECT_EQ(text->meshUpdateMode, 255);
        EXPECT_EQ(info->characters[2].code, u'c');
        EXPECT_EQ(text->get_Text()->ToUtf8(), "x");

        text->RebuildNow();
        // ComputeTextInfo left the code points of "abc" behind, so the rebuild has to read the own
        // text again and not reuse them.
        EXPECT_EQ((*text->codePoints)[0], 'x') << "the own text again";
        EXPECT_EQ(info->characters[0].code, u'x');
    }

    TEST_F(MeshText, TheFontMaterialIsKeptWhenItDrawsTheAtlas)
    {
        const mrt::Ref<TM::MTX_FontAssetData> font = NewFont("Font", {'a'});
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(font);
        // The styled material draws the font's atlas, so it is a valid choice for this font; the
        // foreign one has a texture of its own and would show the wrong glyphs.
        const mrt::Ref<VE::Material> styled = DistanceFieldMaterial("Styled");
        styled->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        const mrt::Ref<VE::Material> foreign = DistanceFieldMaterial("Foreign");
        foreign->SetTexture(P::Id(P::kMainTexture), NewTexture());
        struct Case
        {
            mrt::Ref<VE::Material> onRenderer;
            mrt::Ref<VE::Material> expected;
        };
        for (const Case& c : {Case{styled, styled}, Case{foreign, font->material}})
        {
            // Put straight on the renderer, since that is where PrepareFontAsset looks for a
            // material to keep. The foreign one is replaced by the font's, on the renderer as well
            // as in the text.
            text->meshRenderer->set_sharedMaterial(c.onRenderer);
            text->PrepareFontAsset();
            EXPECT_EQ(text->sharedMaterial.Get(), c.expected.Get()) << c.onRenderer->get_name()->ToUtf8();
            EXPECT_EQ(text->meshRenderer->get_sharedMaterial().Get(), c.expected.Get());
            EXPECT_EQ(c.expected->GetFloat(P::KeywordText(P::kDepthTestProperty)), 4.0f);
        }

        // The last case left the font's material in place. Its instance must be a separate object,
        // and asking with that instance must not make a copy of a copy.
        const mrt::Ref<VE::Material> instance = text->GetInstanceMaterial(text->sharedMaterial);
        EXPECT_NE(instance.Get(), font->material.Get());
        EXPECT_EQ(text->GetInstanceMaterial(instance).Get(), instance.Get()) << "asked again with its result";
    }

    TEST_F(MeshText, MaterialHooksWriteTheRenderersOwnMaterial)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a'}));
        // Held from before the changes, because sharedMaterial can be pointed at the renderer's
        // own instance later, as the end of this test shows.
        const mrt::Ref<VE::Material> depthTest = text->sharedMaterial;

        text->drawOnTop = true;
        text->OverlayChanged();
        EXPECT_EQ(depthTest->GetFloat(P::KeywordText(P::kDepthTestProperty)), 0.0f);
        // The depth test is read from the shared material, the render queue from the renderer's
        // own. Switching the overlay off must undo both, with -1 handing the queue back to the
        // shader.
        EXPECT_EQ(RenderQueue(text->meshRenderer->get_material()), 4000);
        text->drawOnTop = false;
        text->OverlayChanged();
        EXPECT_EQ(text->sharedMaterial->GetFloat(P::KeywordText(P::kDepthTestProperty)), 4.0f);
        EXPECT_EQ(RenderQueue(text->meshRenderer->get_material()), -1);

        TM::MaterialReference reference;
        reference.renderMaterial = DistanceFieldMaterial("Part");
        // A part is needed to show that the culling hook goes on from the main renderer to the
        // parts.
        text->subMeshes[1] = TM::MTX_MeshSubPart::CreateSubObject(text, reference);
        // On first, then off, so the second pass has a 2 to turn back into 0.
        for (const bool cull : {true, false})
        {
            text->cullOffscreen = cull;
            text->CullingChanged();
            const float expected = cull ? 2.0f : 0.0f;
            EXPECT_EQ(text->meshRenderer->get_material()->GetFloat(mrt::Str(TM::MTX_MeshText::kCullModeProperty)), expected);
            EXPECT_EQ(text->subMeshes[1]->GetMeshRenderer()->get_material()->GetFloat(P::KeywordText(9)), expected);
        }

        // The width 1.5 is cut to 1. Afterwards the text's shared material and the renderer's own
        // are the same object, so later reads of either agree.
        text->EdgeWidthChanged(1.5f);
        EXPECT_EQ(text->meshRenderer->get_material()->GetFloat(P::Id(P::kOutlineWidth)), 1.0f);
        EXPECT_EQ(text->sharedMaterial.Get(), text->meshRenderer->get_material().Get());
    }

    TEST_F(MeshText, MaskModesSwitchTheMaskingKeywords)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a'}));
        const mrt::Ref<VE::Material> m = text->sharedMaterial;
        struct Case
        {
            int32_t mode;
            bool soft, hard, texture;
        };
        // Switched on beforehand, so that each mode has to turn it off and not merely leave it
        // alone.
        m->EnableKeyword(P::KeywordText(P::kMaskTextureKeyword));
        // The modes run one after another on the same material. Going from 3 to 2 must drop the
        // hard keyword as well as add the soft one, and 0 must clear what 2 left. Modes 1 and 3
        // give the same keywords.
        const Case cases[] = {{1, false, true, false}, {3, false, true, false}, {2, true, false, false}, {0, false, false, false}};
        for (const Case& c : cases)
        {
            text->set_MaskMode(c.mode);
            EXPECT_EQ(text->get_MaskMode(), c.mode);
            EXPECT_EQ(HasKeyword(m, P::kMaskSoftKeyword), c.soft) << c.mode;
            EXPECT_EQ(HasKeyword(m, P::kMaskHardKeyword), c.hard) << c.mode;
            EXPECT_EQ(HasKeyword(m, P::kMaskTextureKeyword), c.texture) << c.mode;
        }
        // This form takes the rectangle and the two softness values along with the mode; the last
        // argument, 6, is the one for y.
        text->ApplyMaskMode(1, VE::Vector4(1, 2, 3, 4), 5.0f, 6.0f);
        EXPECT_EQ(m->GetVector(P::Id(P::kClipRect)), VE::Vector4(1, 2, 3, 4));
        EXPECT_EQ(m->GetFloat(P::Id(P::kMaskSoftnessY)), 6.0f);

        // Switching masking on does not touch the material other texts may share: the text gets an
        // instance of its own to draw with.
        text->SwitchMaskingOn();
        EXPECT_TRUE(text->maskingActive);
        ASSERT_TRUE(Alive(text->instanceMaterial)) << "masking draws with a copy";
        EXPECT_NE(text->instanceMaterial.Get(), m.Get());
    }

    TEST_F(MeshText, MaterialArraysTakeOnlyMaterialsOfTheSameAtlas)
    {
        const mrt::Ref<TM::MTX_FontAssetData> font = NewFont("Font", {'a'});
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(font);
        // No layout runs in this test, so the number of materials is set by hand. It decides how
        // many entries of an array are read.
        text->layoutInfo->numMaterials = 1;
        const mrt::Ref<VE::Material> sameAtlas = DistanceFieldMaterial("Same Atlas");
        sameAtlas->SetTexture(P::Id(P::kMainTexture), font->atlasTexture);
        const mrt::Ref<VE::Material> otherAtlas = DistanceFieldMaterial("Other Atlas");
        otherAtlas->SetTexture(P::Id(P::kMainTexture), NewTexture());
        const mrt::Ref<VE::Material> noAtlas = DistanceFieldMaterial("No Atlas");
        // A material without a texture and one with another texture are passed over quietly, and
        // the font's material stays.
        for (const mrt::Ref<VE::Material>& skipped : {noAtlas, otherAtlas})
        {
            text->SetMaterialArray(mrt::Array<mrt::Ref<VE::Material>>::From({skipped}));
            EXPECT_EQ(text->sharedMaterial.Get(), font->material.Get()) << skipped->get_name()->ToUtf8();
        }
        text->SetMaterialArray(mrt::Array<mrt::Ref<VE::Material>>::From({sameAtlas}));
        EXPECT_EQ(text->sharedMaterial.Get(), sameAtlas.Get());
        EXPECT_EQ((*text->GetSharedMaterialArray())[0].Get(), sameAtlas.Get());
        // One material is expected and the array has none, so reading entry 0 throws instead of
        // leaving the text as it was.
        EXPECT_THROW(text->SetMaterialArray(mrt::Array<mrt::Ref<VE::Material>>::New(0)), mrt::IndexOutOfRangeException::Throwable);
    }

    TEST_F(MeshText, MeshPushesAndBoundsCoverTheMainMeshAndEveryPart)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a'}));
        TM::MaterialReference reference;
        reference.renderMaterial = DistanceFieldMaterial("Part");
        const mrt::Ref<TM::MTX_MeshSubPart> part = TM::MTX_MeshSubPart::CreateSubObject(text, reference);
        text->subMeshes[1] = part;
        // Material 0 is the text's own mesh and material 1 the part, so each mesh info is paired
        // with the part in the slot of the same index.
        text->layoutInfo->numMaterials = 2;
        text->layoutInfo->meshes.assign(1, TM::MTX_MeshInfo(text->mesh, 1));
        text->layoutInfo->meshes.push_back(TM::MTX_MeshInfo(part->GetPartMesh(), 1));
        // Corners run from lower left to upper left, upper right and lower right. They are set on
        // the meshes directly, apart from the arrays in the mesh infos.
        auto quad = [](float x0, float y0, float x1, float y1) {
            return mrt::Array<VE::Vector3>::From({VE::Vector3(x0, y0, 0), VE::Vector3(x0, y1, 0), VE::Vector3(x1, y1, 0), VE::Vector3(x1, y0, 0)});
        };
        text->mesh->set_vertices(quad(0, 0, 10, 5));
        part->GetPartMesh()->set_vertices(quad(-4, 2, 3, 9));
        // Emptied bounds mean that the size checked below must come from a recalculation.
        text->mesh->set_bounds(VE::Bounds());
        (*text->layoutInfo->meshes[0].positions)[0] = VE::Vector3(100, 100, 0);

        // The array now has a corner at (100, 100) that the mesh does not. Had the positions been
        // sent, the recalculated bounds would stretch to it instead of measuring 10 by 5.
        text->PushMeshChannels(8);
        EXPECT_EQ(text->mesh->get_vertices()->Length(), 4) << "nothing uploaded";
        EXPECT_EQ(text->mesh->get_bounds().get_size(), VE::Vector3(10, 5, 0)) << "bounds recalculated";
        // The main mesh spans x 0 to 10 and y 0 to 5, the part x -4 to 3 and y 2 to 9. Together
        // that is x -4 to 10 and y 0 to 9, hence the centre (3, 4.5) and the size 14 by 9.
        const VE::Bounds all = text->GetCombinedBounds();
        EXPECT_EQ(all.get_center(), VE::Vector3(3.0f, 4.5f, 0.0f));
        EXPECT_EQ(all.get_size(), VE::Vector3(14.0f, 9.0f, 0.0f));

        text->layoutInfo->characters.resize(2);
        text->layoutInfo->characters[0].ascent = 7.0f;
        // The range includes its end, so 0 to 0 moves one character while 1 to 0 is empty. The
        // offset is subtracted: 7 - 3 = 4.
        text->ShiftLineGeometry(1, 0, 3.0f);
        EXPECT_EQ(text->layoutInfo->characters[0].ascent, 7.0f) << "start above end: nothing";
        text->ShiftLineGeometry(0, 0, 3.0f);
        EXPECT_EQ(text->layoutInfo->characters[0].ascent, 4.0f);
    }

    TEST_F(MeshText, AScaleChangeRewritesOnlyTheGlyphsSecondCoordinates)
    {
        const mrt::Ref<LayoutRecordingMeshText> text = NewMeshText(NewFont("Font", {'a'}));
        text->set_Text(mrt::Str("ab"));
        text->RebuildNow();
        TM::TextLayoutInfo& info = *text->layoutInfo;
        // Replaces the layout by one made by hand: two glyphs, the second bold, and a sprite, with
        // four vertices each. All share one mesh info.
        info.meshes.assign(1, TM::MTX_MeshInfo(text->mesh, 3));
        info.characters.resize(3);
        info.numChars = 3;
        const TM::TextElementKind kinds[3] = {TM::TextElementKind::Glyph, TM::TextElementKind::Glyph, TM::TextElementKind::Sprite};
        for (int32_t i = 0; i < 3; ++i)
        {
            TM::MTX_CharacterInfo& c = info.characters[static_cast<size_t>(i)];
            c.shown = true;
            c.elementKind = kinds[i];
            c.firstVertex = 4 * i;
            c.glyphScale = 0.5f;
            c.styleBits = i == 1 ? TM::StyleBold : 0;
        }
        // A value no scale here would produce, so untouched coordinates can be told from rewritten
        // ones.
        for (int32_t v = 0; v < 12; ++v)
            (*info.meshes[0].texCoords1)[v].y = 7.0f;

        // The new value is the glyph scale times the vertical scale, 0.5 * 2 = 1, and the sign
        // marks bold. Vertices 0, 5 and 9 belong to the plain glyph, the bold glyph and the
        // sprite.
        text->get_RectTransform()->set_localScale(VE::Vector3(1, 2, 1));
        text->get_RectTransform()->set_hasChanged(true);
        text->LateUpdate();
        EXPECT_EQ((*info.meshes[0].texCoords1)[0].y, 1.0f);
        EXPECT_EQ((*info.meshes[0].texCoords1)[5].y, -1.0f) << "synthetic bold stays negative";
        EXPECT_EQ((*info.meshes[0].texCoords1)[9].y, 7.0f) << "sprites keep theirs";
        // The scale is remembered, and the next LateUpdate compares against it.
        EXPECT_EQ(text->lastLossyScaleY, 2.0f);

        (*info.meshes[0].texCoords1)[0].y = 9.0f;
        // With the scale still at 2 the hand-written 9 must survive; a rewrite would have put 1
        // there again.
        text->LateUpdate();
        EXPECT_EQ((*info.meshes[0].texCoords1)[0].y, 9.0f) << "the same scale rewrites nothing";
    }
}

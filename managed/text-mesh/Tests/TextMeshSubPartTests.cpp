/*
 * Checks the child objects that draw the part of a text that uses another material, in a mesh form
 * and a canvas form. A part is created from its parent text and a material reference, takes over
 * the parent's layer or pivot, and passes vertex changes back to the parent. It also holds shared
 * things, namely fallback materials and stencil copies, which the material registry counts.
 * Several tests therefore switch a part off and on and look at the registry or the material after
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/text-mesh/components/SubMeshParts.h"
#include "managed/ui/Core/Masking/Mask.h"

namespace TextMeshSubPartTestsFile
{
    using namespace TextMeshTest;
    using R = TM::MTX_MaterialRegistry;
    using P = TM::MTX_ShaderProperties;

    // Supplies material references and materials for the parts; the text and object helpers come
    // from the base fixture.
    class SubPart : public TextBaseFixture
    {
    protected:
        // Fills in just the index and the material, the two values these tests follow into the
        // part; the other fields keep their defaults.
        TM::MaterialReference Reference(const mrt::Ref<VE::Material>& material, int32_t index = 1)
        {
            TM::MaterialReference reference;
            reference.referenceIndex = index;
            reference.renderMaterial = material;
            return reference;
        }
        // A material with an atlas, so that fallback copies can be made of it.
        mrt::Ref<VE::Material> AtlasMaterial(const char* name)
        {
            const mrt::Ref<VE::Material> material = DistanceFieldMaterial(name);
            material->SetTexture(P::Id(P::kMainTexture), NewTexture());
            return material;
        }
        // Asks the engine whether the object still exists. A Ref stays set after its object is
        // destroyed, so testing the pointer would not show the destruction.
        static bool Alive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }
    };

    TEST_F(SubPart, AMeshPartIsAChildWithItsOwnMeshAndTheReferencesMaterial)
    {
        const mrt::Ref<RecordingText> text = NewText("Text");
        // A layer other than the default, so that a part that did not copy it would be noticed.
        text->get_gameObject()->set_layer(5);
        const mrt::Ref<VE::Material> material = DistanceFieldMaterial("Fallback M");
        // A recognisable rectangle, put in the shared material so that the change made on enabling
        // can be seen there.
        material->SetVector(P::Id(P::kClipRect), VE::Vector4(1.0f, 2.0f, 3.0f, 4.0f));

        const mrt::Ref<TM::MTX_MeshSubPart> part = TM::MTX_MeshSubPart::CreateSubObject(text, Reference(material));
        const std::string name = part->get_gameObject()->get_name()->ToUtf8();
        EXPECT_EQ(name, std::string(TM::MTX_SubPartNames::kMeshPrefix) + "Fallback M" + TM::MTX_SubPartNames::kSuffix);
        EXPECT_EQ(part->get_transform()->get_parent().Get(), text->get_transform().Get());
        EXPECT_EQ(part->get_gameObject()->get_layer(), 5);
        // Without a mask or an instance request the part draws with the very material of the
        // reference, not with a copy.
        EXPECT_EQ(part->CurrentRendererMaterial().Get(), material.Get());
        const mrt::Ref<VE::Mesh> mesh = part->GetPartMesh();
        EXPECT_EQ(static_cast<int32_t>(mesh->get_hideFlags()), 61);
        EXPECT_EQ(part->GetMeshFilter()->get_sharedMesh().Get(), mesh.Get());

        // Enabling switches the shared material's rectangle clipping off.
        part->set_enabled(false);
        // While the part is off its filter shows no live mesh; nothing is left to draw.
        EXPECT_FALSE(Alive(part->GetMeshFilter()->get_sharedMesh()));
        part->set_enabled(true);
        EXPECT_TRUE(part->registered);
        // The rectangle is opened wide in the shared material itself, so everything else that
        // draws with this material sees the change as well.
        EXPECT_EQ(material->GetVector(P::Id(P::kClipRect)), VE::Vector4(-32767.0f, -32767.0f, 32767.0f, 32767.0f));

        // An instance copy is made once per source.
        const mrt::Ref<VE::Material> instance = part->GetInstanceMaterial();
        EXPECT_NE(instance.Get(), material.Get());
        // The part has to recognise its own copy. Otherwise each request made with the current
        // material would copy the copy.
        EXPECT_EQ(part->InstanceMaterialFor(instance).Get(), instance.Get()) << "asked with its own copy";
        EXPECT_EQ(part->CurrentRendererMaterial().Get(), instance.Get());

        DestroyNow(part->get_gameObject());
        EXPECT_FALSE(Alive(mesh)) << "the part's mesh goes with it";
    }

    // Runs both kinds of part through the same steps. A part has no geometry of its own to
    // rebuild, so a mark has to arrive at the parent text.
    TEST_F(SubPart, VerticesDirtyMarksTheParentTextNeverThePart)
    {
        const mrt::Ref<RecordingText> text = NewText("Text");
        const mrt::Ref<TM::MTX_MeshSubPart> mesh = TM::MTX_MeshSubPart::CreateSubObject(text, Reference(DistanceFieldMaterial("A")));
        const mrt::Ref<TM::MTX_CanvasSubPart> canvas = TM::MTX_CanvasSubPart::CreateSubObject(text, Reference(DistanceFieldMaterial("B")));
        // Puts the two part types behind the same calls, because their marking methods have
        // different names.
        struct Case
        {
            const char* what;
            std::function<void()> mark;
            std::function<void(bool)> enable;
        };
        const Case cases[] = {
            {"mesh", [&] { mesh->MarkVerticesDirty(); }, [&](bool on) { mesh->set_enabled(on); }},
            {"canvas", [&] { canvas->SetVerticesDirty(); }, [&](bool on) { canvas->set_enabled(on); }},
        };
        for (const Case& c : cases)
        {
            // Both parts hang on one text, so its record is wiped before each count.
            text->Forget();
            c.mark();
            EXPECT_EQ(text->Flags(), "PI") << c.what;
            EXPECT_EQ(text->calls, (std::vector<std::string>{"A", "V"})) << c.what;
            c.mark();
            EXPECT_EQ(text->calls, (std::vector<std::string>{"A", "V", "V"})) << c.what << ": P was set already";
            c.enable(false);
            // The record is wiped after disabling, so that whatever disabling itself noted is not
            // taken for the effect of the mark.
            text->Forget();
            c.mark();
            EXPECT_TRUE(text->calls.empty()) << c.what << ": a disabled part marks nothing";
            c.enable(true);
        }
    }

    TEST_F(SubPart, AFallbackMaterialIsReleasedBeforeTheNextIsRetained)
    {
        const mrt::Ref<RecordingText> text = NewText("Text");
        const mrt::Ref<VE::Material> style = AtlasMaterial("Style");
        // Each AtlasMaterial call makes a texture of its own, so one style with two fonts gives
        // two different fallback materials.
        const mrt::Ref<VE::Material> first = R::AcquireFallbackMaterial(style, AtlasMaterial("First Font"));
        const mrt::Ref<VE::Material> second = R::AcquireFallbackMaterial(style, AtlasMaterial("Second Font"));
        const mrt::Ref<TM::MTX_MeshSubPart> part = TM::MTX_MeshSubPart::CreateSubObject(text, Reference(style));

        part->SetFallbackMaterial(first);
        // Setting the same material again must not count a second hold. If it did, the single
        // release at the hand-over would leave one hold and keep the first material alive.
        part->SetFallbackMaterial(first);
        EXPECT_EQ(part->CurrentRendererMaterial().Get(), first.Get());
        // Released materials go in this pass, so survival is checked after it. The second material
        // is on no part yet and has to come through this pass too.
        R::HandleCanvasesWillRender();
        EXPECT_TRUE(Alive(first));

        part->SetFallbackMaterial(second);
        EXPECT_EQ(part->CurrentRendererMaterial().Get(), second.Get());
        R::HandleCanvasesWillRender();
        EXPECT_FALSE(Alive(first)) << "released at the hand-over, and held only once though set twice";
        EXPECT_TRUE(Alive(second));
        part->set_enabled(false);
        // Passes whether the part's reference was cleared or its material destroyed; either way
        // the part keeps no live fallback.
        EXPECT_FALSE(Alive(part->fallbackMaterial)) << "disabling lets go";
    }

    // Sets a text outside the masks against one under three of them, then follows the stencil copy
    // through disabling and enabling.
    TEST_F(SubPart, ACanvasPartCoversTheTextAndDrawsWithAStencilCopyInsideMasks)
    {
        const mrt::Ref<VE::Canvas> root = NewCanvas("Root");
        mrt::Ref<VE::Transform> level = root->get_transform();
        const mrt::Ref<RecordingText> outside = NewGraphic<RecordingText>("Outside", level);
        // Each level becomes the parent of the next, so the text ends up under three nested masks,
        // while the text named Outside stays directly under the root.
        for (const char* name : {"One", "Two", "Three"})
            level = MaskLevel(name, level);
        const mrt::Ref<RecordingText> text = NewGraphic<RecordingText>("Text", level);
        // An uneven pivot tells a copied value from a default one.
        text->get_rectTransform()->set_pivot(VE::Vector2(0.25f, 0.75f));
        const mrt::Ref<VE::Material> material = DistanceFieldMaterial("Sprite M");

        const mrt::Ref<TM::MTX_CanvasSubPart> plain = TM::MTX_CanvasSubPart::CreateSubObject(outside, Reference(material));
        EXPECT_EQ(plain->CurrentRendererMaterial().Get(), material.Get()) << "no mask: the shared material";
        EXPECT_FALSE(plain->MaskMaterial());

        const mrt::Ref<TM::MTX_CanvasSubPart> part = TM::MTX_CanvasSubPart::CreateSubObject(text, Reference(material, 2));
        EXPECT_EQ(part->get_gameObject()->get_name()->ToUtf8(),
                  std::string(TM::MTX_SubPartNames::kCanvasPrefix) + "Sprite M" + TM::MTX_SubPartNames::kSuffix);
        const mrt::Ref<VE::RectTransform> rect = part->get_rectTransform();
        // Anchors at opposite corners with a zero size difference stretch the part over the
        // parent's whole rectangle, at whatever size that has.
        EXPECT_EQ(rect->get_anchorMin(), VE::Vector2(0.0f, 0.0f));
        EXPECT_EQ(rect->get_anchorMax(), VE::Vector2(1.0f, 1.0f));
        EXPECT_EQ(rect->get_sizeDelta(), VE::Vector2(0.0f, 0.0f));
        EXPECT_EQ(rect->get_pivot(), VE::Vector2(0.25f, 0.75f));
        EXPECT_EQ(part->materialIndex, 2);

        const mrt::Ref<VE::Material> stencil = part->CurrentRendererMaterial();
        ASSERT_TRUE(Alive(stencil));
        EXPECT_NE(stencil.Get(), material.Get());
        // One stencil bit per mask level: 1 + 2 + 4 = 7 at depth three.
        EXPECT_EQ(stencil->GetFloat(P::Id(P::kStencilRef)), 7.0f) << "three masks";
        // The part outside the masks needed no stencil copy, so the one entry belongs to the
        // masked part.
        ASSERT_EQ(R::StencilEntries().size(), 1u);
        EXPECT_EQ(R::StencilEntries()[0].useCount, 1) << "acquired before the held one is released";

        part->set_enabled(false);
        // The entry goes with its last user; enabling the part acquires a copy again with the same
        // reference value.
        EXPECT_TRUE(R::StencilEntries().empty()) << "a disabled part holds no stencil copy";
        part->set_enabled(true);
        ASSERT_EQ(R::StencilEntries().size(), 1u);
        EXPECT_EQ(part->CurrentRendererMaterial()->GetFloat(P::Id(P::kStencilRef)), 7.0f);
    }

    TEST_F(SubPart, TheFittedBoxSpansTheFirstVertices)
    {
        const mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
        owned.push_back(mesh);
        auto vertices = mrt::Array<VE::Vector3>::New(5);
        (*vertices)[0] = VE::Vector3(-2.0f, 1.0f, 3.0f);
        (*vertices)[1] = VE::Vector3(4.0f, 5.0f, -1.0f);
        (*vertices)[2] = VE::Vector3(0.0f, -3.0f, 0.0f);
        (*vertices)[3] = VE::Vector3(1.0f, 2.0f, 9.0f);
        (*vertices)[4] = VE::Vector3(100.0f, 100.0f, 0.0f);
        mesh->set_vertices(vertices);
        VE::Vector3 centre;
        VE::Vector3 size;
        // With a count of 4 the vertex at 100 stays out. x runs from -2 to 4, giving centre 1 and
        // size 6; y runs from -3 to 5, giving centre 1 and size 8. The z values are ignored: depth
        // is fixed at 0.1 around 0, although they run from -1 to 9.
        TM::MTX_MeshSubPart::FitBox(mesh, 4, centre, size);
        EXPECT_EQ(centre, VE::Vector3(1.0f, 1.0f, 0.0f));
        EXPECT_EQ(size, VE::Vector3(6.0f, 8.0f, 0.1f));
    }
}

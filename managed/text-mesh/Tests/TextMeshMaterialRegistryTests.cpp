/*
 * Checks through gtest how the registry shares copies of materials, by reading its entry list, use
 * counts, property values and whether a material still exists. The stencil tests follow a copy
 * from acquiring or registering to its end, and work out a stencil value from the masks above a
 * text. Fallback copies end later: a release queues them, and a render event or a direct purge
 * destroys them. The registry is reached through static calls, so each scenario in the first test
 * empties its entries before the next begins.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/assets/MaterialRegistry.h"
#include "managed/ui/Core/Masking/Mask.h"

namespace TextMeshMaterialRegistryTestsFile
{
    using namespace TextMeshTest;
    using R = TM::MTX_MaterialRegistry;
    using P = TM::MTX_ShaderProperties;

    class MaterialRegistry : public TextMeshFixture
    {
    protected:
        // Asks the engine whether the object still exists. The tests hold on to their Ref after
        // the registry has destroyed the material, so a null check on the Ref would not show the
        // difference.
        static bool Alive(const mrt::Ref<VE::Material>& m) { return VE::Object::op_Implicit(m); }
    };

    TEST_F(MaterialRegistry, TextsInOneMaskShareOneCountedStencilCopy)
    {
        const mrt::Ref<VE::Material> base = DistanceFieldMaterial("Base");
        const mrt::Ref<VE::Material> first = R::AcquireStencilMaterial(base, 3);
        const mrt::Ref<VE::Material> second = R::AcquireStencilMaterial(base, 3);
        // The second call for the same base and value 3 finds the first copy and raises its count
        // to 2, so each holder owes one release.
        EXPECT_EQ(first.Get(), second.Get());
        EXPECT_NE(first.Get(), base.Get());
        ASSERT_EQ(R::StencilEntries().size(), 1u);
        EXPECT_EQ(R::StencilEntries()[0].useCount, 2);
        EXPECT_EQ(static_cast<int32_t>(first->get_hideFlags()), 61);
        EXPECT_EQ(first->GetFloat(P::Id(P::kStencilRef)), 3.0f);
        EXPECT_EQ(first->GetFloat(P::Id(P::kStencilCompare)), 4.0f);
        EXPECT_EQ(R::FindBaseOfStencil(first).Get(), base.Get());

        // Both refs name one copy and lower the same count: 2 to 1 keeps it, 1 to 0 destroys it
        // and removes its entry.
        R::ReleaseStencilUse(first);
        EXPECT_TRUE(Alive(first)) << "one holder is left";
        R::ReleaseStencilUse(second);
        EXPECT_FALSE(Alive(first));
        EXPECT_TRUE(R::StencilEntries().empty());

        const mrt::Ref<VE::Material> plain = PlainMaterial();
        // Empties the log, so that the count of 1 below covers just the next acquire.
        TakeLog();
        EXPECT_EQ(R::AcquireStencilMaterial(plain, 1).Get(), plain.Get()) << "no stencil reference: used as it is";
        EXPECT_EQ(TakeLog().size(), 1u);
        EXPECT_TRUE(R::StencilEntries().empty());

        // Value 0 writes comparison 8 and value 5 writes 4, the one the copy with value 3 carried
        // above. These writes go to the base itself.
        for (const auto& [id, comparison] : {std::pair{0, 8.0f}, std::pair{5, 4.0f}})
        {
            R::WriteStencilProperties(base, id);
            EXPECT_EQ(base->GetFloat(P::Id(P::kStencilCompare)), comparison) << id;
            EXPECT_EQ(base->GetFloat(P::Id(P::kStencilRef)), static_cast<float>(id));
        }

        std::vector<mrt::Ref<VE::Material>> copies;
        for (int32_t id : {1, 3, 7})
            copies.push_back(R::AcquireStencilMaterial(base, id));
        // None of the three copies was released: this call ends them whatever their use count.
        R::DestroyAllStencilMaterials();
        for (const mrt::Ref<VE::Material>& copy : copies)
            EXPECT_FALSE(Alive(copy));
        EXPECT_TRUE(R::StencilEntries().empty());

        // Registered copies are counted and taken out without being destroyed.
        const mrt::Ref<VE::Material> own = DistanceFieldMaterial("Own Copy");
        R::RegisterStencilMaterial(base, own, 2);
        // An entry is found by its copy, not by base or value. This call names another base and
        // value 9, yet it just raises the count to 2, and the entry keeps the value 2 of the first
        // call.
        R::RegisterStencilMaterial(plain, own, 9);
        ASSERT_EQ(R::StencilEntries().size(), 1u);
        EXPECT_EQ(R::StencilEntries()[0].useCount, 2);
        EXPECT_EQ(R::StencilEntries()[0].stencilId, 2);
        R::ReleaseByBaseMaterial(base);
        EXPECT_EQ(R::StencilEntries()[0].useCount, 1);
        R::UnregisterStencilMaterial(own);
        EXPECT_TRUE(R::StencilEntries().empty());
        EXPECT_TRUE(Alive(own));
    }

    TEST_F(MaterialRegistry, StencilValuesCountTheEnabledMasksBelowTheRootCanvas)
    {
        const mrt::Ref<VE::Canvas> outer = NewCanvas("Outer");
        const mrt::Ref<VE::Transform> aboveRoot = MaskLevel("Above Root", outer->get_transform());
        const mrt::Ref<VE::Canvas> root = NewCanvas("Root");
        // Root hangs below a masked level but overrides sorting, so the walk up from the text
        // stops here and does not go on to Outer.
        root->get_transform()->SetParent(aboveRoot, false);
        root->set_overrideSorting(true);
        EXPECT_EQ(R::FindStencilRootCanvas(root->get_transform()).Get(), root->get_transform().Get()) << "the first with override sorting";

        mrt::Ref<VE::Transform> level = root->get_transform();
        for (const char* name : {"One", "Two", "Three"})
            level = MaskLevel(name, level);
        const mrt::Ref<VE::RectTransform> text = NewRect("Text", level);
        // Each enabled mask adds one low bit: one gives 1, two give 3, three give 1 + 2 + 4 = 7.
        EXPECT_EQ(R::ComputeStencilMask(text->get_gameObject()), 7) << "the mask above the root canvas is not counted";
        EXPECT_EQ(R::ComputeStencilMask(root->get_gameObject()), 0);

        // A mask whose graphic is off does not count.
        level->GetComponent<UiTest::TestGraphic>()->set_enabled(false);
        EXPECT_EQ(R::ComputeStencilMask(text->get_gameObject()), 3);
        // Switched on again so that the six levels added next make nine masks with the first
        // three.
        level->GetComponent<UiTest::TestGraphic>()->set_enabled(true);

        for (int i = 0; i < 6; ++i)
            level = MaskLevel("Deeper", level);
        const mrt::Ref<VE::RectTransform> deep = NewRect("Deep", level);
        // Nine bits would be 511; the result stays within the eight low bits, 255.
        EXPECT_EQ(R::ComputeStencilMask(deep->get_gameObject()), 255) << "nine masks";

        root->set_overrideSorting(false);
        EXPECT_EQ(R::FindStencilRootCanvas(text->get_transform()).Get(), outer->get_transform().Get()) << "else the outermost";
    }

    TEST_F(MaterialRegistry, FallbackCopiesLiveUntilTheRenderAfterTheirLastRelease)
    {
        const mrt::Ref<VE::Material> style = DistanceFieldMaterial("Style");
        const mrt::Ref<VE::Material> font = DistanceFieldMaterial("Fallback Font");
        const mrt::Ref<VE::Texture> atlas = NewTexture();
        font->SetTexture(P::Id(P::kMainTexture), atlas);
        font->SetFloat(P::Id(P::kGradientScale), 6.0f);
        font->SetFloat(P::Id(P::kBoldWeight), 0.75f);
        style->SetFloat(P::Id(P::kOutlineWidth), 0.2f);

        const mrt::Ref<VE::Material> copy = R::AcquireFallbackMaterial(style, font);
        // The same pair gives back the same copy. Acquiring is not a use: after two acquires, the
        // single retain below is what the release undoes.
        EXPECT_EQ(R::AcquireFallbackMaterial(style, font).Get(), copy.Get());
        EXPECT_EQ(static_cast<int32_t>(copy->get_hideFlags()), 61);
        EXPECT_EQ(copy->GetTexture(P::Id(P::kMainTexture)).Get(), atlas.Get());
        EXPECT_EQ(copy->GetFloat(P::Id(P::kGradientScale)), 6.0f);
        EXPECT_EQ(copy->GetFloat(P::Id(P::kBoldWeight)), 0.75f);
        EXPECT_FLOAT_EQ(copy->GetFloat(P::Id(P::kOutlineWidth)), 0.2f) << "the style stays the style material's";
        // The first id fills the high 32 bits and the second the low 32, so -1 and 5 become
        // 0xFFFFFFFF and 0x00000005 side by side.
        EXPECT_EQ(R::FallbackKey(-1, 5), static_cast<int64_t>(0xFFFFFFFF00000005ull));

        // Released and retained again before the next render: kept.
        R::RetainFallbackMaterial(copy);
        R::ReleaseFallbackUse(copy);
        // The release brought the count to 0 and this brings it back to 1, so the render callback
        // must spare the copy although its purge was asked for.
        R::RetainFallbackMaterial(copy);
        R::HandleCanvasesWillRender();
        EXPECT_TRUE(Alive(copy));
        EXPECT_FALSE(R::PurgePending());

        // Released for good: gone at the next camera render, not before.
        R::ReleaseFallbackUse(copy);
        EXPECT_TRUE(Alive(copy));
        VE::Camera::FireOnPreRender(nullptr);
        EXPECT_FALSE(Alive(copy));
        EXPECT_EQ(R::FallbackCount(), 0);

        // Dropping queues without asking for a purge.
        const mrt::Ref<VE::Material> dropped = R::AcquireFallbackMaterial(style, font);
        R::RetainFallbackMaterial(dropped);
        R::DropFallbackUse(dropped);
        // No purge is pending, so the callback leaves the queue alone and the dropped copy waits
        // for the direct call below.
        R::HandleCanvasesWillRender();
        EXPECT_TRUE(Alive(dropped));
        R::PurgeFallbackMaterials();
        EXPECT_FALSE(Alive(dropped));

        // A style material that is no distance-field material gives a plain copy of the font's.
        const mrt::Ref<VE::Material> plainStyle = PlainMaterial("Plain Style");
        const mrt::Ref<VE::Material> plainCopy = R::AcquireFallbackMaterial(plainStyle, font);
        owned.push_back(plainCopy);
        // The shared copy above carries 61, this one 0.
        EXPECT_EQ(static_cast<int32_t>(plainCopy->get_hideFlags()), 0);
        EXPECT_EQ(plainCopy->GetFloat(P::Id(P::kGradientScale)), 6.0f);
        EXPECT_EQ(plainCopy->get_shader().Get(), font->get_shader().Get());
    }

    TEST_F(MaterialRegistry, APresetIsCopiedKeepingTheDestinationsAtlas)
    {
        const mrt::Ref<VE::Material> preset = DistanceFieldMaterial("Preset");
        const mrt::Ref<VE::Material> target = DistanceFieldMaterial("Target");
        const mrt::Ref<VE::Texture> atlas = NewTexture();
        target->SetTexture(P::Id(P::kMainTexture), atlas);
        target->SetFloat(P::Id(P::kGradientScale), 9.0f);
        // Unlike the target's 9, so that copying this property too would show up as 2 below.
        preset->SetFloat(P::Id(P::kGradientScale), 2.0f);
        preset->SetFloat(P::Id(P::kOutlineWidth), 0.3f);
        R::CopyPresetKeepingAtlas(preset, target);
        EXPECT_FLOAT_EQ(target->GetFloat(P::Id(P::kOutlineWidth)), 0.3f);
        EXPECT_EQ(target->GetFloat(P::Id(P::kGradientScale)), 9.0f);
        EXPECT_EQ(target->GetTexture(P::Id(P::kMainTexture)).Get(), atlas.Get());
    }
}

/*
 * Checks how stencil masking picks materials, from the cache of material copies up to nested masks
 * and the graphics below them. StencilMaterial::Add returns a counted copy of a base material with
 * the stencil settings written in, or the base itself where no copy is needed or possible; masks
 * and maskable graphics reach it through get_materialForRendering. The tests read the resulting
 * state back with StencilOf, in the order reference, pass operation, comparison, read mask, write
 * mask, colour mask. Copies live in one static list, so entries left by one step are still there
 * for the next.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include "managed/ui/Core/Tests/MaskingTestSupport.h"

namespace StencilMaskTestsFile
{
using namespace MaskingTest;
using Op = StencilMaterial::StencilOp;
using Cmp = StencilMaterial::CompareFunction;
using Cm = StencilMaterial::ColorWriteMask;
// No channel set: such a material changes the stencil but draws nothing visible.
constexpr Cm kNoColour = static_cast<Cm>(0);

class StencilMaterials : public MaskingWorld
{
};

TEST_F(StencilMaterials, CopiesAreSharedByCountAndDestroyedWithTheLastReference)
{
    // The same base and the same settings twice: the second call finds the first entry and raises
    // its count instead of making another copy. Each Add has to be paired with one Remove.
    const mrt::Ref<VE::Material> a = StencilMaterial::Add(baseMaterial, 3, Op::Keep, Cmp::Equal, Cm::All, 3, 0);
    const mrt::Ref<VE::Material> b = StencilMaterial::Add(baseMaterial, 3, Op::Keep, Cmp::Equal, Cm::All, 3, 0);
    ASSERT_NE(a.Get(), baseMaterial.Get());
    EXPECT_EQ(a.Get(), b.Get());
    ASSERT_EQ(StencilMaterial::entries().size(), 1u);
    EXPECT_EQ(EntryOf(a)->count, 2);
    EXPECT_EQ(StencilOf(a), (StencilState{3, 0, 3, 3, 0, 15}));
    EXPECT_EQ(static_cast<int32_t>(a->get_hideFlags()), 61);
    // The name spells out the settings. AlphaClip is False because the operation is Keep and the
    // write mask is 0.
    EXPECT_EQ(mrt::ToUtf8(a->get_name()), "Stencil Id:3, Op:0, Comp:3, WriteMask:0, ReadMask:3, ColorMask:15, AlphaClip:False (Base)");

    StencilMaterial::Remove(a);
    // The reference itself stays non-null either way; op_Implicit tells whether the engine object
    // behind it is still alive.
    EXPECT_TRUE(VE::Object::op_Implicit(a)) << "one reference left";
    EXPECT_EQ(EntryOf(a)->count, 1);
    StencilMaterial::Remove(b);
    // The entry goes at once with the last Remove, while the material itself lives until the frame
    // has run.
    EXPECT_TRUE(StencilMaterial::entries().empty());
    Frame(0.1f); // deferred destruction happens at the end of the frame
    EXPECT_FALSE(VE::Object::op_Implicit(a)) << "the copy is destroyed";

    // Nothing for null, a material that is not a copy, or one already gone.
    StencilMaterial::Remove(nullptr);
    StencilMaterial::Remove(baseMaterial);
    StencilMaterial::Remove(a);
    EXPECT_TRUE(VE::Object::op_Implicit(baseMaterial));
}

TEST_F(StencilMaterials, WhatIsCachedAndWhatClipsByAlpha)
{
    struct Case
    {
        int32_t id;
        Op op;
        Cmp cmp;
        Cm colour;
        int32_t read, write;
        bool cached;
        bool alphaClip;
    };
    // Two rules meet here. A copy is skipped for id 0 with all colour channels on. Alpha clipping
    // is on when the operation is not Keep and the write mask is not 0: id 1 with Replace clips at
    // write mask 255 but not at 0, and Keep does not clip even at 255.
    const Case cases[] = {
        {0, Op::Keep, Cmp::Always, Cm::All, 255, 255, false, false}, // nothing to mask: the base itself
        {0, Op::Keep, Cmp::Always, kNoColour, 255, 255, true, false},  // colour writes off still needs a copy
        {1, Op::Replace, Cmp::Always, Cm::All, 255, 255, true, true}, // a mask writes the stencil
        {1, Op::Zero, Cmp::Always, kNoColour, 255, 255, true, true},  // the pop material too
        {3, Op::Keep, Cmp::Equal, Cm::All, 3, 0, true, false},        // an ordinary graphic only tests
        {1, Op::Replace, Cmp::Always, Cm::All, 255, 0, true, false},  // no write mask: no stencil change
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " op " << static_cast<int>(c.op) << " write " << c.write);
        // Nothing is removed inside the loop, so the list keeps growing. The rows differ in at
        // least one setting, hence a cached row adds exactly one entry; the last row differs from
        // the third only in its write mask and still gets its own.
        const size_t before = StencilMaterial::entries().size();
        const mrt::Ref<VE::Material> m = StencilMaterial::Add(baseMaterial, c.id, c.op, c.cmp, c.colour, c.read, c.write);
        EXPECT_EQ(m.Get() != baseMaterial.Get(), c.cached);
        EXPECT_EQ(StencilMaterial::entries().size(), before + (c.cached ? 1 : 0));
        // The base itself was returned, so there is no entry to look up.
        if (!c.cached)
            continue;
        EXPECT_EQ(EntryOf(m)->useAlphaClip, c.alphaClip);
        // The flag has to reach the shader in both forms, as a float property and as a keyword.
        EXPECT_EQ(m->GetFloat(mrt::Str(StencilMaterial::kAlphaClip)), c.alphaClip ? 1.0f : 0.0f);
        EXPECT_EQ(KeywordOn(m, StencilMaterial::kAlphaClipKeyword), c.alphaClip);
    }
    EXPECT_EQ(StencilMaterial::Add(nullptr, 1, Op::Replace, Cmp::Always, Cm::All).Get(), nullptr);

    // ClearAll destroys every copy.
    std::vector<mrt::Ref<VE::Material>> copies;
    for (const StencilMaterial::MatEntry& e : StencilMaterial::entries())
        copies.push_back(e.customMat);
    // Works without a matching Remove for the calls above.
    StencilMaterial::ClearAll();
    EXPECT_TRUE(StencilMaterial::entries().empty());
    Frame(0.1f);
    for (const mrt::Ref<VE::Material>& m : copies)
        EXPECT_FALSE(VE::Object::op_Implicit(m));
}

TEST_F(StencilMaterials, ABaseWithoutAStencilPropertyIsUsedAsItIsWithOneWarning)
{
    // Empties the log first, so that the count of one below covers only what Add writes.
    TakeLog();
    // The caller gets the unmasked base back rather than null, and no entry is stored, so there is
    // nothing to remove later.
    EXPECT_EQ(StencilMaterial::Add(plainMaterial, 1, Op::Replace, Cmp::Always, Cm::All).Get(), plainMaterial.Get());
    const std::vector<std::string> logged = TakeLog();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Plain"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("_ColorWriteMask"), std::string::npos) << logged[0];
    EXPECT_TRUE(StencilMaterial::entries().empty());
}

class Masks : public MaskingWorld
{
protected:
    // A chain of n masks under the canvas, each the parent of the next.
    std::vector<mrt::Ref<VUI::Mask>> Chain(const mrt::Ref<VE::Canvas>& canvas, int n)
    {
        std::vector<mrt::Ref<VUI::Mask>> masks;
        mrt::Ref<VE::Transform> parent = canvas->get_transform();
        for (int i = 0; i < n; ++i)
        {
            masks.push_back(NewMask(("Mask" + std::to_string(i)).c_str(), parent));
            // Mask i thus has i masks above it, and its index equals its stencil depth.
            parent = masks.back()->get_transform();
        }
        return masks;
    }
};

TEST_F(Masks, EachDepthWritesItsOwnBitAndPopsIt)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    const std::vector<mrt::Ref<VUI::Mask>> masks = Chain(canvas, 3);
    struct Expected
    {
        StencilState mask, unmask;
    };
    // Depth d owns bit 1 << d, and its reference holds that bit and all lower ones: 1, 3, 7.
    // Deeper masks draw only where the lower bits are set; depth 2 compares under read mask 3 and
    // writes under 7. Popping depth 2 writes 3 under write mask 7, which turns a stored 7 back
    // into 3. Depth 0 has nothing below it, so it compares with Always and pops with Zero.
    const Expected expected[] = {
        {{1, 2, 8, 255, 255, 15}, {1, 1, 8, 255, 255, 0}},
        {{3, 2, 3, 1, 3, 15}, {1, 2, 3, 1, 3, 0}},
        {{7, 2, 3, 3, 7, 15}, {3, 2, 3, 3, 7, 0}},
    };
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(d);
        const mrt::Ref<VE::Material> drawn = GraphicOf(masks[d])->get_materialForRendering();
        EXPECT_EQ(StencilOf(drawn), expected[d].mask);
        const mrt::Ref<VE::CanvasRenderer> renderer = GraphicOf(masks[d])->get_canvasRenderer();
        EXPECT_EQ(RendererPopMaterialCount(renderer), 1);
        // The pop material carries colour mask 0, so undoing the stencil leaves no trace on
        // screen.
        EXPECT_EQ(StencilOf(PopMaterial(RendererOf(renderer), 0)), expected[d].unmask);
        EXPECT_TRUE(RendererOf(renderer).GetHasPopInstruction());
    }

    // Hidden: the mask writes the stencil without colour and its children
    // still test against it.
    masks[0]->set_showMaskGraphic(false);
    EXPECT_EQ(StencilOf(GraphicOf(masks[0])->get_materialForRendering()).colorMask, 0);
    mrt::Ref<ClipCountingGraphic> child = NewMaskable("Child", masks[0]->get_transform());
    // One mask above gives reference (1 << 1) - 1 = 1; the write mask of 0 keeps the child from
    // changing the stencil.
    EXPECT_EQ(StencilOf(child->get_materialForRendering()), (StencilState{1, 0, 3, 1, 0, 15}));
}

TEST_F(Masks, ANinthNestedMaskLogsOnEachRebuildAndDrawsWithTheBase)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    // Eight masks use up bits 0 to 7 of the stencil; the ninth, at index 8, would need 1 << 8 =
    // 256, which does not fit into eight bits.
    const std::vector<mrt::Ref<VUI::Mask>> masks = Chain(canvas, 9);
    TakeLog();
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        EXPECT_EQ(GraphicOf(masks[8])->get_materialForRendering().Get(), baseMaterial.Get());
        // The log is not emptied between the rounds, so the count grows by one each time. Matching
        // the instance ID ties the message to the ninth mask's own object.
        const auto errors = std::count_if(log.begin(), log.end(), [&](const EngineTest::LoggedMessage& m) {
            return m.text.find("nested deeper than 8") != std::string::npos && m.instanceID == masks[8]->get_gameObject()->GetInstanceID();
        });
        EXPECT_EQ(errors, rebuild + 1);
    }
}

class MaskableGraphics : public MaskingWorld
{
};

TEST_F(MaskableGraphics, TheStencilDepthCountsEnabledMasksWithActiveGraphics)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<ClipCountingGraphic> free = NewMaskable("Free", canvas->get_transform());
    EXPECT_EQ(free->get_materialForRendering().Get(), baseMaterial.Get());
    EXPECT_EQ(free->stencilValue(), 0);

    mrt::Ref<VUI::Mask> outer = NewMask("Outer", canvas->get_transform());
    mrt::Ref<VUI::Mask> inner = NewMask("Inner", outer->get_transform());
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", inner->get_transform());
    // Two masks above set bits 1 and 2, so the reference and the read mask are both 3, and the
    // graphic draws only where both masks did.
    EXPECT_EQ(StencilOf(g->get_materialForRendering()), (StencilState{3, 0, 3, 3, 0, 15}));
    EXPECT_FALSE(EntryOf(g->maskMaterial())->useAlphaClip);

    // What is not counted: a disabled mask, a mask whose graphic is
    // disabled, a mask without a graphic.
    struct Case
    {
        const char* what;
        std::function<void()> apply, undo;
    };
    mrt::Ref<VUI::Mask> bare;
    const Case cases[] = {
        {"disabled mask", [&] { inner->set_enabled(false); }, [&] { inner->set_enabled(true); }},
        {"inactive graphic", [&] { GraphicOf(inner)->set_enabled(false); }, [&] { GraphicOf(inner)->set_enabled(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No frame runs between the change and the read: the new depth has to show at the very
        // next request for the material.
        c.apply();
        EXPECT_EQ(StencilOf(g->get_materialForRendering()).ref, 1);
        c.undo();
        // Back at 3 before the next row starts, so the rows do not depend on each other.
        EXPECT_EQ(StencilOf(g->get_materialForRendering()).ref, 3);
    }
    mrt::Ref<VE::RectTransform> bareRect = NewRect("Bare", canvas->get_transform());
    bare = bareRect->get_gameObject()->AddComponent<VUI::Mask>();
    mrt::Ref<ClipCountingGraphic> underBare = NewMaskable("UnderBare", bareRect);
    EXPECT_EQ(underBare->get_materialForRendering().Get(), baseMaterial.Get()) << "a mask without a graphic";

    // The mask's parent is the stop transform and still counts.
    EXPECT_EQ(VUI::MaskUtilities::GetStencilDepth(g->get_transform(), inner->get_transform()), 1);
    EXPECT_EQ(VUI::MaskUtilities::GetStencilDepth(g->get_transform(), g->get_transform()), 0);
}

TEST_F(MaskableGraphics, AGraphicCarryingAnActiveMaskLeavesTheStencilToIt)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::Mask> outer = NewMask("Outer", canvas->get_transform());
    mrt::Ref<VUI::Mask> inner = NewMask("Inner", outer->get_transform());
    // Its own mask builds the material: reference 3 is the mask's, not a test-only copy.
    EXPECT_EQ(StencilOf(GraphicOf(inner)->get_materialForRendering()).pass, 2);
    EXPECT_FALSE(GraphicOf(inner)->maskMaterial());
    // With its mask off, the graphic turns into an ordinary one below outer and tests for
    // reference 1.
    inner->set_enabled(false);
    EXPECT_EQ(StencilOf(GraphicOf(inner)->get_materialForRendering()), (StencilState{1, 0, 3, 1, 0, 15}));
}

TEST_F(MaskableGraphics, NotMaskableGivesDepthZeroAtTheNextRebuildButKeepsTheRectMask)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VUI::RectMask2D> rectMask = NewRectMask("Clip", canvas->get_transform(), 50, 50);
    mrt::Ref<VUI::Mask> mask = NewMask("Mask", rectMask->get_transform());
    mrt::Ref<ClipCountingGraphic> g = NewMaskable("Graphic", mask->get_transform());
    EXPECT_EQ(StencilOf(g->get_materialForRendering()).ref, 1);
    g->set_maskable(false);
    // Stencil masking is dropped by falling back to the base, although the mask above is still
    // enabled.
    EXPECT_EQ(g->get_materialForRendering().Get(), baseMaterial.Get());
    PumpFrame();
    const int32_t before = g->culls;
    g->get_rectTransform()->set_anchoredPosition(VE::Vector2(5, 5));
    PumpFrame();
    // Compares with greater-than, since only a further cull matters here and not how many the
    // frame makes.
    EXPECT_GT(g->culls, before) << "still a target of the rect mask";
}
}

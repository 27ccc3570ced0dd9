/*
 * Checks how mesh effects rewrite a graphic's vertices: where the copies go, in which order, with
 * what alpha, and which changes dirty the graphic. Most tests attach an effect through NewEffect,
 * then either call ModifyMesh on a helper filled with a known quad or pump a frame and look at the
 * graphic's state. The rest cover an effect without a graphic, the pooled lists after a throwing
 * rewrite, and the texts of menu and obsolete attributes.
 */
#include <gtest/gtest.h>

#include "managed/ui/Core/Tests/MaskingTestSupport.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace MeshEffectTestsFile
{
using namespace MaskingTest;
using VE::Color32;
using VE::UIVertex;
using VE::Vector2;
using VE::Vector3;

class MeshEffects : public MaskingWorld
{
protected:
    // The default quad of a 10 x 10 rectangle as the graphic fills it.
    static void FillQuad(VUI::VertexHelper& vh)
    {
        // Clearing first lets a test refill the same helper and lose what an effect wrote into it.
        vh.Clear();
        const Color32 white(255, 255, 255, 255);
        vh.AddVert(Vector3(0, 0, 0), white, Vector2(0, 0));
        vh.AddVert(Vector3(0, 10, 0), white, Vector2(0, 1));
        vh.AddVert(Vector3(10, 10, 0), white, Vector2(1, 1));
        vh.AddVert(Vector3(10, 0, 0), white, Vector2(1, 0));
        // Unrolled into a stream, the two triangles give vertices 0, 1, 2, 2, 3, 0. That is why
        // the tests count in blocks of six rather than four.
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }
    static std::vector<UIVertex> Stream(VUI::VertexHelper& vh)
    {
        // Copies the stream into a vector, so a snapshot taken before an effect runs is not
        // touched by the rewrite.
        mrt::Ref<mrt::List<UIVertex>> list = mrt::New<mrt::List<UIVertex>>();
        vh.GetUIVertexStream(list);
        return std::vector<UIVertex>(list->begin(), list->end());
    }
    // Hands the graphic back through the reference parameter. It is created before the effect, so
    // the effect has a graphic to work on from the start.
    template <class Effect> mrt::Ref<Effect> NewEffect(mrt::Ref<ClipCountingGraphic>& graphic)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        graphic = NewMaskable("Graphic", canvas->get_transform(), 10, 10);
        return graphic->get_gameObject()->AddComponent<Effect>();
    }
};

TEST_F(MeshEffects, AShadowDrawsATintedOffsetCopyBehindTheQuad)
{
    mrt::Ref<ClipCountingGraphic> g;
    mrt::Ref<VUI::Shadow> shadow = NewEffect<VUI::Shadow>(g);
    shadow->set_effectDistance(Vector2(2, -3));
    mrt::Ref<VUI::VertexHelper> helper = mrt::New<VUI::VertexHelper>();
    VUI::VertexHelper& vh = *helper;
    FillQuad(vh);
    const std::vector<UIVertex> source = Stream(vh);
    shadow->ModifyMesh(vh);
    const std::vector<UIVertex> out = Stream(vh);
    // Six shadow vertices followed by the six source vertices.
    ASSERT_EQ(out.size(), 12u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(out[i].position, source[i].position + Vector3(2, -3, 0)) << i;
        EXPECT_EQ(out[i].uv0, source[i].uv0) << i;
        EXPECT_EQ(out[i].color.r, 0);
        // The alpha is tint * vertex / 255 in integers, so a vertex alpha of 255 leaves the
        // default tint's 127 unchanged: 127 * 255 / 255 = 127.
        EXPECT_EQ(out[i].color.a, 127) << "half of the vertex's full alpha";
        EXPECT_EQ(out[i + 6].position, source[i].position) << "the source comes last, on top";
        EXPECT_EQ(out[i + 6].color.a, 255);
    }
    vh.Dispose();
}

TEST_F(MeshEffects, TheShadowAlphaIsTheTintsTimesTheVertexsInIntegers)
{
    mrt::Ref<ClipCountingGraphic> g;
    mrt::Ref<VUI::Shadow> shadow = NewEffect<VUI::Shadow>(g);
    struct Case
    {
        bool useGraphicAlpha;
        uint8_t vertexAlpha, expected;
    };
    // 128 * 255 / 255 = 128; 128 * 127 / 255 = 63.75, cut to 63; a vertex alpha of 0 gives 0.
    // Without the graphic's alpha the tint's 128 is used as it is, although the vertex has 127.
    const Case cases[] = {{true, 255, 128}, {true, 127, 63}, {true, 0, 0}, {false, 127, 128}};
    for (const Case& c : cases)
    {
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        UIVertex v = UIVertex::simpleVert;
        v.color = Color32(9, 9, 9, c.vertexAlpha);
        // A fresh list per case, because the call grows it from one vertex to two: the tinted copy
        // at index 0 and the original at index 1.
        mrt::Ref<mrt::List<UIVertex>> list = mrt::List<UIVertex>::From({v});
        shadow->ApplyShadowZeroAlloc(list, Color32(10, 20, 30, 128), 0, 1, 1, 1);
        ASSERT_EQ(list->Count(), 2);
        EXPECT_EQ((*list)[0].color.a, c.expected) << int(c.vertexAlpha) << (c.useGraphicAlpha ? " with" : " without") << " graphic alpha";
        EXPECT_EQ((*list)[1].color.a, c.vertexAlpha);
    }
}

TEST_F(MeshEffects, TheDistanceIsClampedAndAnUnchangedOneDirtiesNothing)
{
    mrt::Ref<ClipCountingGraphic> g;
    mrt::Ref<VUI::Shadow> shadow = NewEffect<VUI::Shadow>(g);
    // A new graphic starts out dirty. The frame rebuilds it, so a later dirty flag can come only
    // from the setter under test.
    PumpFrame();
    ASSERT_FALSE(g->verticesDirty());
    shadow->set_effectDistance(Vector2(1000, -1000));
    // Each axis is limited to 600 in both directions, so (1000, -1000) is stored as (600, -600).
    EXPECT_EQ(shadow->get_effectDistance(), Vector2(600, -600));
    EXPECT_TRUE(g->verticesDirty());
    PumpFrame();
    // Equal to the clamped value now stored, not to the one passed in earlier, so the setter finds
    // no change.
    shadow->set_effectDistance(Vector2(600, -600));
    EXPECT_FALSE(g->verticesDirty());
    shadow->set_effectColor(shadow->get_effectColor());
    EXPECT_TRUE(g->verticesDirty()) << "the colour is stored without comparison";
}

TEST_F(MeshEffects, AnOutlineDrawsFourDiagonalCopiesInPassOrder)
{
    mrt::Ref<ClipCountingGraphic> g;
    mrt::Ref<VUI::Outline> outline = NewEffect<VUI::Outline>(g);
    // The two axes differ, so a copy with x and y swapped would fail.
    outline->set_effectDistance(Vector2(2, 3));
    mrt::Ref<VUI::VertexHelper> helper = mrt::New<VUI::VertexHelper>();
    VUI::VertexHelper& vh = *helper;
    FillQuad(vh);
    const std::vector<UIVertex> source = Stream(vh);
    outline->ModifyMesh(vh);
    const std::vector<UIVertex> out = Stream(vh);
    ASSERT_EQ(out.size(), 30u);
    // Four copies and the source make 5 * 6 = 30 vertices. Block 0 covers stream indices 0 to 5
    // and is moved by (2, 3); block 4 starts at index 24 and is the unmoved source.
    const Vector3 offsets[] = {{2, 3, 0}, {2, -3, 0}, {-2, 3, 0}, {-2, -3, 0}, {0, 0, 0}};
    for (size_t block = 0; block < 5; ++block)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(out[block * 6 + i].position, source[i].position + offsets[block]) << "block " << block << " vertex " << i;
    EXPECT_EQ(out[24].color.a, 255) << "the source is unchanged";
    vh.Dispose();
}

TEST_F(MeshEffects, DisabledEffectsLeaveTheMeshAndDisablingRebuildsWithout)
{
    mrt::Ref<ClipCountingGraphic> g;
    mrt::Ref<VUI::Shadow> shadow = NewEffect<VUI::Shadow>(g);
    mrt::Ref<VUI::Outline> outline = g->get_gameObject()->AddComponent<VUI::Outline>();
    mrt::Ref<VUI::PositionAsUV1> uv1 = g->get_gameObject()->AddComponent<VUI::PositionAsUV1>();
    PumpFrame();
    EXPECT_EQ(RendererVertexCount(g->get_canvasRenderer()), 60) << "6 stream vertices, doubled, then five times";

    for (const mrt::Ref<VUI::BaseMeshEffect>& effect : {mrt::Ref<VUI::BaseMeshEffect>(shadow), mrt::Ref<VUI::BaseMeshEffect>(outline)})
    {
        effect->set_enabled(false);
        EXPECT_TRUE(g->verticesDirty());
    }
    PumpFrame();
    // The still enabled PositionAsUV1 changes vertices in place and does not unroll them, so the
    // quad is back to its four shared corners.
    EXPECT_EQ(RendererVertexCount(g->get_canvasRenderer()), 4);

    // Position into uv1 while enabled, nothing once disabled.
    mrt::Ref<VUI::VertexHelper> helper = mrt::New<VUI::VertexHelper>();
    VUI::VertexHelper& vh = *helper;
    FillQuad(vh);
    uv1->ModifyMesh(vh);
    UIVertex v;
    // Vertex 2 is the corner at (10, 10), so its position shows up as the same pair in uv1.
    vh.PopulateUIVertex(v, 2);
    EXPECT_EQ(v.uv1, Vector2(10, 10));
    uv1->set_enabled(false);
    // Without the refill, vertex 2 would still carry the (10, 10) from the first rewrite and the
    // check below could not show that the disabled effect did nothing.
    FillQuad(vh);
    uv1->ModifyMesh(vh);
    vh.PopulateUIVertex(v, 2);
    EXPECT_EQ(v.uv1, Vector2(0, 0));
    vh.Dispose();
}

TEST_F(MeshEffects, AnEffectWithoutAGraphicDoesNothing)
{
    mrt::Ref<VE::RectTransform> rect = NewRect("Bare", nullptr, 10, 10);
    mrt::Ref<VUI::Shadow> shadow = rect->get_gameObject()->AddComponent<VUI::Shadow>();
    // The setters and the enable switch would normally dirty the graphic. With none on the object
    // they must get past the missing one, so reaching the end is part of the test.
    shadow->set_effectDistance(Vector2(3, 3));
    shadow->set_useGraphicAlpha(false);
    shadow->set_enabled(false);
    shadow->set_enabled(true);
    EXPECT_FALSE(shadow->get_graphic());
}

TEST_F(MeshEffects, TheLegacyPathDisposesItsHelperWhenTheRewriteThrows)
{
    mrt::Ref<VE::RectTransform> rect = NewRect("Legacy", nullptr, 10, 10);
    mrt::Ref<ThrowingEffect> effect = rect->get_gameObject()->AddComponent<ThrowingEffect>();
    mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
    // The helper takes the list on top of the pool (and one more for the
    // normals); the list is in the pool again only if the helper gave its
    // lists back.
    mrt::Ref<mrt::List<Vector3>> top = VUI::ListPool<Vector3>::Get();
    // Given back at once, which puts this list on top of the pool, while the local reference keeps
    // its identity for the comparison below.
    VUI::ListPool<Vector3>::Release(top);
    EXPECT_THROW(effect->ModifyMesh(mesh), mrt::InvalidOperationException::Throwable);
    // Two lists are taken because the helper may return its lists in either order, so the
    // remembered one can be first or second.
    mrt::Ref<mrt::List<Vector3>> first = VUI::ListPool<Vector3>::Get();
    mrt::Ref<mrt::List<Vector3>> second = VUI::ListPool<Vector3>::Get();
    EXPECT_TRUE(first.Get() == top.Get() || second.Get() == top.Get());
    // Released in the reverse order of taking, which leaves the pool stacked as it was.
    VUI::ListPool<Vector3>::Release(second);
    VUI::ListPool<Vector3>::Release(first);
}
}

namespace MeshEffectTestsFile
{
TEST_F(MeshEffects, MenusAndObsoleteDeclarationsCarryTheirTexts)
{
    struct Menu
    {
        mrt::ClassInfo* type;
        const char* path;
        int32_t order;
    };
    const Menu menus[] = {
        {mrt::TypeOf<VUI::Shadow>::Get(), "UI/Effects/Shadow", 14},
        {mrt::TypeOf<VUI::Outline>::Get(), "UI/Effects/Outline", 15},
        {mrt::TypeOf<VUI::PositionAsUV1>::Get(), "UI/Effects/Position As UV1", 16},
        {mrt::TypeOf<VUI::Mask>::Get(), "UI/Mask", 13},
        {mrt::TypeOf<VUI::RectMask2D>::Get(), "UI/Rect Mask 2D", 13},
    };
    for (const Menu& m : menus)
    {
        const mrt::Ref<VE::AddComponentMenu> menu = m.type->GetAttribute<VE::AddComponentMenu>();
        // An assertion rather than an expectation, because the next lines dereference the
        // attribute.
        ASSERT_TRUE(menu) << m.path;
        EXPECT_EQ(mrt::ToUtf8(menu->get_componentMenu()), m.path);
        EXPECT_EQ(menu->get_componentOrder(), m.order);
    }

    auto obsolete = [](const mrt::AttributeHolder* holder) {
        const mrt::Ref<mrt::ObsoleteAttribute> a = holder ? holder->GetAttribute<mrt::ObsoleteAttribute>() : nullptr;
        // The error flag is folded into the text, so one comparison checks both: a message without
        // the " (error)" suffix stands for a plain warning.
        return a ? mrt::ToUtf8(a->Message) + (a->IsError ? " (error)" : "") : std::string("<none>");
    };
    mrt::ClassInfo* vertexEffect = mrt::TypeOf<VUI::BaseVertexEffect>::Get();
    mrt::ClassInfo* vertexModifier = mrt::TypeOf<VUI::IVertexModifier>::Get();
    EXPECT_EQ(obsolete(vertexEffect), "Use BaseMeshEffect instead (error)");
    EXPECT_EQ(obsolete(vertexEffect->FindMethod("ModifyVertices")), "Use BaseMeshEffect.ModifyMeshes instead (error)");
    EXPECT_EQ(obsolete(vertexModifier), "Use IMeshModifier instead (error)");
    // The two spaces before "instead" belong to the expected text. The message of IMeshModifier's
    // own method, checked further down, has a single one.
    EXPECT_EQ(obsolete(vertexModifier->FindMethod("ModifyVertices")),
              "use IMeshModifier.ModifyMesh (VertexHelper verts)  instead (error)");
    // The mesh path's own legacy operation and the graphic's old population
    // hook: a warning and an error.
    EXPECT_EQ(obsolete(mrt::TypeOf<VUI::IMeshModifier>::Get()->FindMethod("ModifyMesh")),
              "use IMeshModifier.ModifyMesh (VertexHelper verts) instead");
    EXPECT_EQ(obsolete(mrt::TypeOf<VUI::Graphic>::Get()->FindMethod("OnFillVertices")), "Use OnPopulateMesh instead. (error)");
}
}

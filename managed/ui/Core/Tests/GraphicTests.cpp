/*
 * Checks how a UI graphic turns property changes into what its canvas renderer holds, and how it
 * keeps its place in the canvas registry. Changes mark the graphic dirty and queue it; pumping a
 * frame runs the layout part, then the graphics part, which rebuilds mesh and material. The tests
 * look at the queue, the dirty flags and update counters, the shared worker mesh and the renderer
 * itself. Small helper components stand beside the graphic to rename materials, throw, or answer
 * raycasts, and some write to a shared call log that a test must empty before it counts calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/UI/CanvasGroup.h"
#include "managed/ui/Core/GraphicRegistry.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace GraphicTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;
using VE::Color;
using VE::Vector2;
using VE::Vector3;

// Replaces the material with a copy named after itself, on whatever it gets.
class NamingModifier final : public VE::MonoBehaviour, public UI::IMaterialModifier
{
    MRT_CLASS(NamingModifier, VE::MonoBehaviour)
public:
    mrt::Ref<VE::Material> GetModifiedMaterial(const mrt::Ref<VE::Material>& baseMaterial) override
    {
        // Works on a copy because the base may be the shared default canvas material, whose name
        // must stay as it is.
        mrt::Ref<VE::Material> copy = VE::Material::New(baseMaterial);
        // Each modifier appends to the name it receives, so the final name spells out the order in
        // which they ran.
        copy->set_name(mrt::String::Concat(baseMaterial->get_name(), mrt::Str("+" + mrt::ToUtf8(get_gameObject()->get_name()) + std::to_string(tag))));
        return copy;
    }
    // Tells apart two modifiers on one object, which would otherwise append the same object name.
    int tag = 0;
    // States the interface on the runtime class, in addition to the C++ base list.
    static void Bind(mrt::ClassBuilder<NamingModifier>& c) { c.Implements<UI::IMaterialModifier>(); }
};

// Both overloads throw, so the failure occurs whichever mesh path the graphic takes.
class ThrowingMeshModifier final : public VE::MonoBehaviour, public UI::IMeshModifier
{
    MRT_CLASS(ThrowingMeshModifier, VE::MonoBehaviour)
public:
    void ModifyMesh(const mrt::Ref<VE::Mesh>&) override { mrt::Throw<mrt::InvalidOperationException>("modifier failed"); }
    void ModifyMesh(UI::VertexHelper&) override { mrt::Throw<mrt::InvalidOperationException>("modifier failed"); }
    static void Bind(mrt::ClassBuilder<ThrowingMeshModifier>& c) { c.Implements<UI::IMeshModifier>(); }
};

// A raycast filter with a fixed answer that records being asked.
class Filter final : public VE::MonoBehaviour, public VE::ICanvasRaycastFilter
{
    MRT_CLASS(Filter, VE::MonoBehaviour)
public:
    // Refuses by default; a test that wants the raycast to get past this object has to set it.
    bool answer = false;
    bool IsRaycastLocationValid(Vector2, const mrt::Ref<VE::Camera>&) override
    {
        // Logged before answering, so a refusal leaves a trace as well.
        EngineTest::Calls().push_back(mrt::ToUtf8(get_gameObject()->get_name()) + ".Filter");
        return answer;
    }
    static void Bind(mrt::ClassBuilder<Filter>& c) { c.Implements<VE::ICanvasRaycastFilter>(); }
};

// Fills its mesh through the obsolete mesh path and says so.
class LegacyGraphic final : public UI::Graphic
{
    MRT_CLASS(LegacyGraphic, UI::Graphic)
public:
    void OnPopulateMesh(const mrt::Ref<VE::Mesh>& m) override
    {
        EngineTest::Calls().push_back("Legacy.OnPopulateMesh(Mesh)");
        // The base class still builds the usual quad, so the renderer ends up with four vertices
        // as on the other path.
        Graphic::OnPopulateMesh(m);
    }
    using Graphic::OnPopulateMesh;
};

void RegisterClasses(mrt::Assembly& a)
{
    a.Register<NamingModifier>("UiTest", "NamingModifier");
    a.Register<ThrowingMeshModifier>("UiTest", "ThrowingMeshModifier");
    // The runtime name differs from the C++ name here, so a lookup by name needs RaycastFilter.
    a.Register<Filter>("UiTest", "RaycastFilter");
    a.Register<LegacyGraphic>("UiTest", "LegacyGraphic");
}

// Fixture with one default canvas. The helper classes are registered before the world starts, and
// the canvas is made after it, since it needs the world.
class Graphics : public UiTestWorld
{
protected:
    void SetUp() override
    {
        RegisterTestClasses(&RegisterClasses);
        UiTestWorld::SetUp();
        canvas = NewCanvas("Canvas");
    }
    static mrt::Ref<UI::CanvasUpdateRegistry> Registry() { return UI::CanvasUpdateRegistry::get_instance(); }
    // The registry queues canvas elements rather than graphics, hence the conversion to the
    // interface.
    static bool Queued(const mrt::Ref<UI::Graphic>& g) { return Registry()->IsQueuedForGraphics(mrt::Ref<UI::ICanvasElement>(g)); }
    static std::string NameOf(const mrt::Ref<VE::Object>& o) { return mrt::ToUtf8(o->get_name()); }

    mrt::Ref<VE::Canvas> canvas;
};

TEST_F(Graphics, OnlyARealColourChangeQueuesTheGraphicAndRaycastTargetDirtiesNothing)
{
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    // Does the first rebuild and clears the flags set at creation. Without it the checks for a
    // clean graphic below would fail.
    PumpFrame();
    // White is already the graphic's colour, so this assignment changes nothing and must not queue
    // it.
    graphic->set_color(Color(1, 1, 1, 1));
    graphic->set_raycastTarget(false);
    EXPECT_FALSE(Queued(graphic));
    EXPECT_FALSE(graphic->verticesDirty());
    graphic->set_color(Color(1, 1, 0.5f, 1));
    EXPECT_TRUE(Queued(graphic));
    PumpFrame();
    // One update from the first frame and one from the colour change. The material count stays at
    // 1, because a colour goes into the vertices only.
    EXPECT_EQ(graphic->geometryUpdates, 2);
    EXPECT_EQ(graphic->materialUpdates, 1);
}

TEST_F(Graphics, TheDefaultQuadCoversTheRectangleWithCornerUvsAndByteColour)
{
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform(), 100.0f, 50.0f);
    graphic->set_color(Color(1.0f, 0.5f, 0.0f, 1.0f));
    PumpFrame();
    // One worker mesh serves all graphics and holds whatever was built last. Reading it here works
    // because this test has a single graphic.
    mrt::Ref<VE::Mesh> mesh = UI::Graphic::get_workerMesh();
    ASSERT_EQ(mesh->get_vertexCount(), 4);
    mrt::Ref<mrt::Array<Vector3>> positions = mesh->get_vertices();
    mrt::Ref<mrt::Array<Vector2>> uvs = mesh->get_uv();
    mrt::Ref<mrt::Array<VE::Color32>> colours = mesh->get_colors32();
    // Corners run from the lower left up and round to the lower right. The quad is 100 wide and 50
    // high, with its pivot at the origin.
    const Vector3 expectedPositions[] = {Vector3(0, 0, 0), Vector3(0, 50, 0), Vector3(100, 50, 0), Vector3(100, 0, 0)};
    const Vector2 expectedUvs[] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ((*positions)[i], expectedPositions[i]) << i;
        EXPECT_EQ((*uvs)[i], expectedUvs[i]) << i;
        // Compares with the engine's own conversion of 0.5 to a byte, so the test does not depend
        // on how that value is rounded.
        EXPECT_EQ((*colours)[i].g, VE::Color32(Color(1.0f, 0.5f, 0.0f, 1.0f)).g) << i;
    }
    mrt::Ref<mrt::Array<int32_t>> indices = mesh->GetIndices(0);
    // Two triangles share the diagonal from corner 0 to corner 2, so six indices need only four
    // vertices.
    EXPECT_EQ(std::vector<int32_t>(indices->begin(), indices->end()), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(RendererVertexCount(graphic->get_canvasRenderer()), 4);
    EXPECT_EQ(RendererIndices(graphic->get_canvasRenderer()), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(RendererMaterialCount(graphic->get_canvasRenderer()), 1);
    EXPECT_EQ(RendererMaterial(graphic->get_canvasRenderer(), 0).Get(), VE::Canvas::GetDefaultCanvasMaterial().Get());

    // The quad from the earlier frame must also disappear: the mesh is rebuilt as empty, and the
    // renderer is given the empty mesh instead of keeping its old four vertices.
    graphic->get_rectTransform()->set_sizeDelta(Vector2(-10.0f, 50.0f));
    PumpFrame();
    EXPECT_EQ(mesh->get_vertexCount(), 0) << "a negative width draws nothing";
    EXPECT_EQ(RendererVertexCount(graphic->get_canvasRenderer()), 0);
}

TEST_F(Graphics, TheLegacyFlagRoutesThroughTheMeshPath)
{
    mrt::Ref<LegacyGraphic> legacy = NewGraphic<LegacyGraphic>("Legacy", canvas->get_transform());
    // The flag is on without being set by the class, so a graphic that does nothing about it takes
    // the obsolete path.
    EXPECT_TRUE(legacy->get_useLegacyMeshGeneration());
    PumpFrame();
    EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Legacy.OnPopulateMesh(Mesh)"}));
    EXPECT_EQ(RendererVertexCount(legacy->get_canvasRenderer()), 4);
}

TEST_F(Graphics, ACulledGraphicKeepsItsFlagsAndIsQueuedAgainWhenUnculled)
{
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    // Culled before the first frame, so the creation flags are still set when the rebuild is
    // skipped.
    graphic->get_canvasRenderer()->set_cull(true);
    PumpFrame();
    EXPECT_EQ(graphic->geometryUpdates, 0);
    // The flags have to survive the skipped rebuild, as they are the only record that work is
    // outstanding once the graphic has left the queue.
    EXPECT_TRUE(graphic->verticesDirty());
    EXPECT_TRUE(graphic->materialDirty());
    graphic->OnCullingChanged();
    EXPECT_FALSE(Queued(graphic)) << "still culled";
    graphic->get_canvasRenderer()->set_cull(false);
    // Called by hand after the cull state has changed. With the flags still dirty, the graphic now
    // queues itself again.
    graphic->OnCullingChanged();
    EXPECT_TRUE(Queued(graphic));
    PumpFrame();
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_FALSE(graphic->verticesDirty());
}

// A layout element that resizes a graphic while the layout part runs.
class Resizer final : public mrt::Object, public UI::ICanvasElement
{
    MRT_CLASS(Resizer, mrt::Object)
public:
    mrt::Ref<VE::RectTransform> target;
    void Rebuild(UI::CanvasUpdate stage) override
    {
        // Acts in the Layout stage alone, so the size change arrives while the registry is still
        // running its layout part.
        if (stage == UI::CanvasUpdate::Layout)
            target->set_sizeDelta(Vector2(30.0f, 30.0f));
    }
    mrt::Ref<VE::Transform> get_transform() override { return target; }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return false; }
};

TEST_F(Graphics, ASizeChangeDuringLayoutQueuesTheVerticesButNotTheLayout)
{
    // Registered here and not in RegisterClasses, because only this test uses it. The interface is
    // chained on at registration, as the class has no Bind.
    RegisterTestClasses(+[](mrt::Assembly& a) { a.Register<Resizer>("UiTest", "Resizer").Implements<UI::ICanvasElement>(); });
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    // Uses up the dirty state from creation, so that the counters attached next see only the
    // resize.
    PumpFrame();
    int layoutDirtied = 0, vertsDirtied = 0;
    graphic->RegisterDirtyLayoutCallback(mrt::Action<>::FromCallable([&] { ++layoutDirtied; }));
    graphic->RegisterDirtyVerticesCallback(mrt::Action<>::FromCallable([&] { ++vertsDirtied; }));
    mrt::Ref<Resizer> resizer = mrt::New<Resizer>();
    resizer->target = graphic->get_rectTransform();
    // Puts the resizer in the layout queue, so the next frame calls its Rebuild before any graphic
    // is rebuilt.
    UI::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(resizer);
    PumpFrame();
    EXPECT_EQ(vertsDirtied, 1);
    // Marking the layout dirty while layouts are being worked out would ask for another pass, so
    // only the vertices are marked.
    EXPECT_EQ(layoutDirtied, 0);
    // The first frame gave one update. The second comes from the graphics part of this same frame,
    // which runs after the layout part and so already sees the 30 x 30 size.
    EXPECT_EQ(graphic->geometryUpdates, 2) << "rebuilt in the same frame";

    graphic->get_rectTransform()->set_sizeDelta(Vector2(40.0f, 40.0f));
    EXPECT_EQ(layoutDirtied, 1) << "outside the layout part the layout is dirtied too";
}

TEST_F(Graphics, MaterialModifiersFoldInComponentOrderDisabledOnesIncluded)
{
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    const mrt::Ref<VE::Material> defaultUI = VE::Canvas::GetDefaultCanvasMaterial();
    // With no modifiers the default material itself is returned, not a copy of it.
    EXPECT_EQ(graphic->get_materialForRendering().Get(), defaultUI.Get());
    mrt::Ref<NamingModifier> first = graphic->get_gameObject()->AddComponent<NamingModifier>();
    mrt::Ref<NamingModifier> second = graphic->get_gameObject()->AddComponent<NamingModifier>();
    first->tag = 1;
    second->tag = 2;
    // Disabling the first modifier must not take it out of the chain, which is why the expected
    // name still has Quad1 in front of Quad2.
    first->set_enabled(false);
    EXPECT_EQ(NameOf(graphic->get_materialForRendering()), NameOf(defaultUI) + "+Quad1+Quad2");
}

TEST_F(Graphics, AThrowingMeshModifierIsLoggedAndTheNextGraphicStillRebuilds)
{
    mrt::Ref<TestGraphic> broken = NewGraphic("Broken", canvas->get_transform());
    // Sits on the graphic created first, so the frame meets the failure before it gets to Fine.
    broken->get_gameObject()->AddComponent<ThrowingMeshModifier>();
    mrt::Ref<TestGraphic> fine = NewGraphic("Fine", canvas->get_transform());
    // Drops anything logged during set-up, so that the count of one below belongs to this frame.
    log.clear();
    PumpFrame();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("modifier failed"), std::string::npos);
    // The log entry points at the transform, not at the graphic component, so compare against the
    // transform's ID.
    EXPECT_EQ(log[0].instanceID, broken->get_transform()->GetInstanceID());
    EXPECT_EQ(fine->geometryUpdates, 1);
    EXPECT_EQ(RendererVertexCount(fine->get_canvasRenderer()), 4);
}

TEST_F(Graphics, CanvasMembershipFollowsEnablingAndTheHierarchy)
{
    // Outside any canvas: no canvas, no registration.
    mrt::Ref<TestGraphic> loose = NewGraphic("Loose", nullptr);
    EXPECT_EQ(loose->get_canvas(), nullptr);
    // The count covers canvases that have a registered graphic. The fixture's canvas exists but is
    // empty, so the answer is 0.
    EXPECT_EQ(UI::GraphicRegistry::get_instance()->CanvasCount(), 0);

    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    EXPECT_EQ(graphic->get_canvas().Get(), canvas.Get());
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(canvas).Count(), 1);
    // Gives the renderer a material, so that the count of 0 after disabling shows it was really
    // cleared.
    PumpFrame();
    EXPECT_EQ(RendererMaterialCount(graphic->get_canvasRenderer()), 1);

    // Moved under another canvas: the entry moves with it.
    mrt::Ref<VE::Canvas> other = NewCanvas("Other");
    graphic->get_transform()->SetParent(other->get_transform(), false);
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(canvas).Count(), 0);
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(other).Count(), 1);
    // Stays at 1 because the old canvas lost its only graphic and was dropped as the new one was
    // added.
    EXPECT_EQ(UI::GraphicRegistry::get_instance()->CanvasCount(), 1);

    // A canvas added between the graphic and its canvas takes the entry.
    mrt::Ref<VE::RectTransform> holder = NewRect("Holder", other->get_transform());
    graphic->get_transform()->SetParent(holder, false);
    mrt::Ref<VE::Canvas> nested = holder->get_gameObject()->AddComponent<VE::Canvas>();
    // Called by hand so that the graphic looks for its nearest canvas again. Until then its
    // registration still belongs to the outer canvas.
    graphic->OnCanvasHierarchyChanged();
    EXPECT_EQ(graphic->get_canvas().Get(), nested.Get());
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(other).Count(), 0);
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(nested).Count(), 1);

    // Disabling undoes everything at once: the registry entry goes, the renderer is emptied and no
    // rebuild stays queued.
    graphic->set_enabled(false);
    EXPECT_EQ(UI::GraphicRegistry::get_instance()->CanvasCount(), 0);
    EXPECT_EQ(RendererMaterialCount(graphic->get_canvasRenderer()), 0) << "the renderer was cleared";
    EXPECT_FALSE(Queued(graphic));
}

// A raycast on the graphic climbs from its own object towards the root and fails as soon as a
// filter or group on the way refuses. The steps below change one thing at a time, so each result
// has a single cause.
TEST_F(Graphics, TheRaycastWalkAsksFiltersUpToAnOverridingCanvasAndHonoursIgnoreParentGroups)
{
    // Canvas > Outer (group, blocks nothing) > Inner (group) > Nested (canvas + filter) > Quad
    mrt::Ref<VE::RectTransform> outer = NewRect("Outer", canvas->get_transform());
    mrt::Ref<VE::CanvasGroup> outerGroup = outer->get_gameObject()->AddComponent<VE::CanvasGroup>();
    outerGroup->set_blocksRaycasts(false);
    mrt::Ref<VE::RectTransform> inner = NewRect("Inner", outer);
    mrt::Ref<VE::CanvasGroup> innerGroup = inner->get_gameObject()->AddComponent<VE::CanvasGroup>();
    mrt::Ref<VE::RectTransform> nested = NewRect("Nested", inner);
    mrt::Ref<Filter> nestedFilter = nested->get_gameObject()->AddComponent<Filter>();
    // Must accept for now, or the filter and not the outer group would decide the first result.
    nestedFilter->answer = true;
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", nested);

    EXPECT_FALSE(graphic->Raycast(Vector2(1, 1), nullptr)) << "the outer group blocks";
    // With this set on Inner, the walk still continues upwards but no longer lets Outer's group
    // decide.
    NativeOf<::UI::CanvasGroup>(innerGroup)->SetIgnoreParentGroupsForLoad(true);
    EXPECT_TRUE(graphic->Raycast(Vector2(1, 1), nullptr)) << "groups above an ignoring group are skipped";
    // Put back so that the next success can be due only to the overriding canvas.
    NativeOf<::UI::CanvasGroup>(innerGroup)->SetIgnoreParentGroupsForLoad(false);

    mrt::Ref<VE::Canvas> nestedCanvas = nested->get_gameObject()->AddComponent<VE::Canvas>();
    // Being a canvas is not what ends the walk; the override is. Outer's group still blocks but is
    // now out of reach.
    nestedCanvas->set_overrideSorting(true);
    // The earlier raycasts logged the filter too. They are discarded here so that the single entry
    // expected below comes from one cast.
    EngineTest::TakeCalls();
    EXPECT_TRUE(graphic->Raycast(Vector2(1, 1), nullptr)) << "the walk stops at the overriding canvas";
    EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Nested.Filter"}));
    nestedFilter->answer = false;
    EXPECT_FALSE(graphic->Raycast(Vector2(1, 1), nullptr)) << "a filter beside the overriding canvas is still asked";

    graphic->set_enabled(false);
    // The filter accepts again, which leaves the disabled state as the only reason for the miss.
    nestedFilter->answer = true;
    EXPECT_FALSE(graphic->Raycast(Vector2(1, 1), nullptr)) << "a disabled graphic is never hit";
}

TEST_F(Graphics, CrossFadesDriveTheRendererColourOnly)
{
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    mrt::Ref<VE::CanvasRenderer> renderer = graphic->get_canvasRenderer();

    // Black at the target alpha: a running fade stops and none starts.
    graphic->CrossFadeColor(Color(1, 1, 1, 1), 1.0f, false, true);
    PumpFrame();
    // Set by hand to black with alpha 0.5, exactly what the next call asks for, while the
    // one-second fade from above is still running.
    renderer->SetColor(Color(0, 0, 0, 0.5f));
    graphic->CrossFadeAlpha(0.5f, 1.0f, false);
    // A fade left running would overwrite the colour within these frames, so an unchanged value
    // shows that it was stopped.
    for (int i = 0; i < 3; ++i)
        PumpFrame();
    EXPECT_EQ(renderer->GetColor(), Color(0, 0, 0, 0.5f));

    // Any other colour: an alpha-only fade that leaves RGB as it is.
    renderer->SetColor(Color(1, 0, 0, 1));
    // The three frames below have to last at least 0.2 seconds together, or alpha would not yet be
    // 0 when it is read.
    graphic->CrossFadeAlpha(0.0f, 0.2f, false);
    for (int i = 0; i < 3; ++i)
        PumpFrame();
    const Color faded = renderer->GetColor();
    // Red stays at 1 and green at 0, the values set before the fade, so only alpha was driven.
    EXPECT_EQ(faded.r, 1.0f);
    EXPECT_EQ(faded.g, 0.0f);
    EXPECT_EQ(faded.a, 0.0f);
    EXPECT_EQ(graphic->get_color(), Color(1, 1, 1, 1)) << "the graphic's own colour never fades";
}

TEST_F(Graphics, TheGraphicRegistryHoldsEachGraphicOnceAndDropsEmptyCanvases)
{
    mrt::Ref<TestGraphic> a = NewGraphic("A", canvas->get_transform());
    mrt::Ref<TestGraphic> b = NewGraphic("B", canvas->get_transform());
    // Creating A under the canvas has already registered it, so this second registration must
    // leave the count at 2.
    UI::GraphicRegistry::RegisterGraphicForCanvas(canvas, a);
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(canvas).Count(), 2);
    // Removing a graphic that was never added leaves the set alone.
    UI::GraphicRegistry::UnregisterGraphicForCanvas(canvas, mrt::Ref<UI::Graphic>(NewGraphic("Never", nullptr)));
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(canvas).Count(), 2);
    // A null canvas is ignored and creates no entry of its own.
    UI::GraphicRegistry::RegisterGraphicForCanvas(nullptr, a);
    EXPECT_EQ(UI::GraphicRegistry::get_instance()->CanvasCount(), 1);

    // Removal moves the last graphic into the hole.
    mrt::Ref<TestGraphic> c = NewGraphic("C", canvas->get_transform());
    // The set goes from A, B, C to C, B. Removal does not keep the order, so callers must not rely
    // on it.
    UI::GraphicRegistry::UnregisterGraphicForCanvas(canvas, a);
    // Held by value, yet it still shows later changes: after B and C are removed its count is 0.
    const UI::GraphicRegistry::GraphicSet live = UI::GraphicRegistry::GetGraphicsForCanvas(canvas);
    EXPECT_EQ(live[0].Get(), c.Get());
    EXPECT_EQ(live[1].Get(), b.Get());
    UI::GraphicRegistry::UnregisterGraphicForCanvas(canvas, b);
    UI::GraphicRegistry::UnregisterGraphicForCanvas(canvas, c);
    EXPECT_EQ(live.Count(), 0) << "the set handed out is the live one";
    EXPECT_EQ(UI::GraphicRegistry::get_instance()->CanvasCount(), 0);
    // Asking for a canvas that has no entry gives an empty set, not a failure.
    EXPECT_EQ(UI::GraphicRegistry::GetGraphicsForCanvas(canvas).Count(), 0);
}
}

namespace GraphicTestsFile
{
// Pixel adjustment needs both the pixel-perfect setting and a screen canvas. The three rows are
// screen without the setting, screen with it, and world space with it; only the second adjusts.
TEST_F(Graphics, PixelAdjustmentAppliesOnlyToPixelPerfectScreenCanvases)
{
    struct Case
    {
        VE::RenderMode mode;
        bool pixelPerfect;
        bool adjusted;
    } cases[] = {
        {VE::RenderMode::ScreenSpaceOverlay, false, false},
        {VE::RenderMode::ScreenSpaceOverlay, true, true},
        {VE::RenderMode::WorldSpace, true, false},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<VE::Canvas> screenCanvas = NewCanvas("Screen", c.mode);
        SetPixelPerfect(screenCanvas, c.pixelPerfect);
        // The size 10.4 and the offset 0.3 lie off the pixel grid, so snapping has something to
        // change.
        mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", screenCanvas->get_transform(), 10.4f, 10.4f);
        graphic->get_rectTransform()->set_anchoredPosition(Vector2(0.3f, 0.3f));
        const VE::Rect own = graphic->get_rectTransform()->get_rect();
        // The expected rectangle comes from the engine's own function. The test therefore checks
        // when the graphic adjusts, not how the rounding is done.
        const VE::Rect expected = c.adjusted ? VE::RectTransformUtility::PixelAdjustRect(graphic->get_rectTransform(), screenCanvas) : own;
        const VE::Rect got = graphic->GetPixelAdjustedRect();
        EXPECT_EQ(got.get_x(), expected.get_x()) << int(c.mode) << c.pixelPerfect;
        EXPECT_EQ(got.get_width(), expected.get_width()) << int(c.mode) << c.pixelPerfect;
        const Vector2 point(0.3f, 0.7f);
        const Vector2 adjustedPoint = graphic->PixelAdjustPoint(point);
        // When no adjustment applies, the point must come back exactly as given, here (0.3, 0.7).
        if (!c.adjusted)
            EXPECT_EQ(adjustedPoint, point);
        else
            EXPECT_EQ(adjustedPoint, VE::RectTransformUtility::PixelAdjustPoint(point, graphic->get_transform(), screenCanvas));
    }
}
}

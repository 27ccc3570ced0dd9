/*
 * Checks the managed UI classes inside a running engine world, from canvas values and materials to
 * vertex streams, the will-render event, screen rays and layout mirroring. Each test builds its
 * objects through the fixture, calls the managed methods and compares the results with exact
 * values, in places looking at the native object or the list memory behind the wrapper. Some tests
 * replace state that the whole process shares, namely the error shader, the list of loaded
 * assemblies and the will-render handlers. Those tests put it back at their end, and a new test
 * that touches it has to do the same.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIScriptingClasses.h"
#include "Runtime/UI/UIVertexStreams.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/UI/UIModule.h"

namespace UIModuleTestsFile
{
using namespace VezozEngine;
// The managed camera, not the engine's.
using VezozEngine::Camera;

class ManagedUI : public EngineTest::EngineFixture
{
protected:
    // The canvas gets no parent here, which is why the tests can expect it to be a root canvas and
    // its own rootCanvas.
    mrt::Ref<Canvas> NewCanvas()
    {
        mrt::Ref<GameObject> go = NewGameObject("Canvas");
        go->AddComponent<RectTransform>();
        return go->AddComponent<Canvas>();
    }
    // The renderer sits under no canvas, so its absolute depth reads as -1.
    mrt::Ref<CanvasRenderer> NewRenderer()
    {
        mrt::Ref<GameObject> go = NewGameObject("Image");
        go->AddComponent<RectTransform>();
        return go->AddComponent<CanvasRenderer>();
    }
    template<class T>
    static mrt::Ref<mrt::List<T>> ListOf(std::initializer_list<T> items)
    {
        return mrt::List<T>::From(items);
    }
};

// Runs f; the exception's message, "<none>" when nothing was thrown.
template<class E, class F>
std::string Thrown(F f)
{
    try
    {
        f();
    }
    catch (const typename E::Throwable& e)
    {
        mrt::Ref<mrt::String> text = e.Get()->GetMessage();
        return text ? text->ToUtf8() : "";
    }
    return "<none>";
}

TEST_F(ManagedUI, ANullReceiverRaisesNullReferenceWithAnEmptyMessage)
{
    // The calls are resolved by signature and made through plain function pointers, so the null
    // receiver reaches the binding itself. Calling a method on a null Ref would test the Ref
    // instead.
    auto scale = mrt::ResolveInternalCall<float (*)(mrt::Object*)>("VezozEngine.Canvas::get_scaleFactor()");
    auto depth = mrt::ResolveInternalCall<int32_t (*)(mrt::Object*)>("VezozEngine.CanvasRenderer::get_absoluteDepth()");
    auto alpha = mrt::ResolveInternalCall<float (*)(mrt::Object*)>("VezozEngine.CanvasGroup::get_alpha()");
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { scale(nullptr); }), "");
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { depth(nullptr); }), "");
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { alpha(nullptr); }), "");
    // The managed wrapper outlives its native object here. A call on it has to end like a call on
    // null, with the same exception and the same empty message.
    mrt::Ref<Canvas> destroyed = NewCanvas();
    DestroyNow(destroyed);
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { destroyed->get_sortingOrder(); }), "");
}

TEST_F(ManagedUI, CanvasValuesGoThroughTheBindingRules)
{
    mrt::Ref<Canvas> canvas = NewCanvas();
    struct Case
    {
        // The stored order is the given one wrapped to a signed 16-bit value: 40000 - 65536 =
        // -25536 and 32768 - 65536 = -32768, while -5 fits and stays.
        int32_t order, stored;
    };
    for (const Case& c : {Case{40000, -25536}, Case{32768, -32768}, Case{-5, -5}})
    {
        canvas->set_sortingOrder(c.order);
        EXPECT_EQ(canvas->get_sortingOrder(), c.stored) << c.order;
    }
    canvas->set_scaleFactor(2.0f);
    // NaN is dropped and the earlier 2 stays, whereas the zero set below is raised to a small
    // positive scale.
    canvas->set_scaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(canvas->get_scaleFactor(), 2.0f);
    canvas->set_scaleFactor(0.0f);
    EXPECT_EQ(canvas->get_scaleFactor(), 0.0001f);
    EXPECT_TRUE(canvas->get_isRootCanvas());
    EXPECT_EQ(canvas->get_rootCanvas().Get(), canvas.Get());
    EXPECT_EQ(NewRenderer()->get_absoluteDepth(), -1);

    // This world's shaders hold no "UI/Default": the error shader stands in.
    ::Shader* error = CreateObjectOfType<::Shader>(kMemShader);
    ::Shader* previousError = ::Shader::GetErrorShaderIfLoaded();
    ::Shader::SetErrorShader(error);
    ::UI::DestroyDefaultCanvasMaterials();
    // The default materials were destroyed just above, so this call has to build one with the
    // error shader set by this test and can't hand out one left from earlier.
    mrt::Ref<VezozEngine::Material> first = Canvas::GetDefaultCanvasMaterial();
    ASSERT_TRUE(first);
    EXPECT_EQ(static_cast<::Material*>(static_cast<::Object*>(first->GetCachedPtr()))->GetShader(), error);
    EXPECT_EQ(Canvas::GetDefaultCanvasMaterial().Get(), first.Get());
    EXPECT_EQ(first->get_name()->ToUtf8(), "Default UI Material");
    EXPECT_EQ(uint32_t(first->get_hideFlags()), 61u);
    EXPECT_EQ(Canvas::GetETC1SupportedCanvasMaterial()->get_name()->ToUtf8(), "ETC1 Supported UI Material");
    // Destroyed with every other object when an engine stops, it is made anew
    // for the next engine rather than handed out destroyed.
    ::Material* native = static_cast<::Material*>(static_cast<::Object*>(first->GetCachedPtr()));
    DestroySingleObject(native);
    const mrt::Ref<VezozEngine::Material> again = Canvas::GetDefaultCanvasMaterial();
    ASSERT_TRUE(again);
    // first still holds the old wrapper, so its address can't have been reused and comparing the
    // two pointers is meaningful.
    EXPECT_NE(again.Get(), first.Get());
    EXPECT_TRUE(VezozEngine::Object::op_Implicit(mrt::Ref<VezozEngine::Object>(again))) << "a live material";
    EXPECT_EQ(again->get_name()->ToUtf8(), "Default UI Material");
    ::UI::DestroyDefaultCanvasMaterials();
    ::Shader::SetErrorShader(previousError);
    // The shader goes last, once the materials built on it are gone and the previous error shader
    // is back in place.
    DestroySingleObject(error);
}

TEST_F(ManagedUI, MaterialShortcutsAndRaycastAcceptance)
{
    mrt::Ref<CanvasRenderer> renderer = NewRenderer();
    mrt::Ref<VezozEngine::Material> material = Canvas::GetDefaultCanvasMaterial();
    // The overload with a texture makes sure that slot 0 exists. It lifts a count of 0 to 1, but
    // leaves the larger count of 3 set below alone.
    renderer->SetMaterial(material, mrt::Ref<VezozEngine::Texture>());
    EXPECT_EQ(renderer->get_materialCount(), 1) << "raised from 0";
    EXPECT_EQ(renderer->GetMaterial().Get(), material.Get());
    renderer->set_materialCount(3);
    renderer->SetMaterial(material, mrt::Ref<VezozEngine::Texture>());
    EXPECT_EQ(renderer->get_materialCount(), 3);
    // With three slots the valid indices are 0 to 2. Index 3 gives a null material and raises
    // nothing.
    EXPECT_FALSE(renderer->GetMaterial(3)) << "past the slots";

    mrt::Ref<GameObject> go = NewGameObject("Group");
    mrt::Ref<CanvasGroup> group = go->AddComponent<CanvasGroup>();
    // Both settings of the flag are tried with the same point and no camera, as the answer depends
    // on the flag alone.
    for (bool blocks : {true, false})
    {
        group->set_blocksRaycasts(blocks);
        EXPECT_EQ(group->AcceptsRaycastAt(Vector2(5, 5), mrt::Ref<Camera>()), blocks);
    }
}

TEST_F(ManagedUI, VertexStreamsSplitAndRebuildThroughTheListArrays)
{
    // An empty split leaves every list empty with its version raised.
    auto verts = mrt::New<mrt::List<UIVertex>>();
    // This list starts with one entry so that the empty split has something to clear. The other
    // lists are empty from the start and couldn't show it.
    auto positions = ListOf<Vector3>({Vector3(9, 9, 9)});
    auto colors = mrt::New<mrt::List<Color32>>();
    mrt::Ref<mrt::List<Vector2>> uvs[4] = {mrt::New<mrt::List<Vector2>>(), mrt::New<mrt::List<Vector2>>(),
                                           mrt::New<mrt::List<Vector2>>(), mrt::New<mrt::List<Vector2>>()};
    auto normals = mrt::New<mrt::List<Vector3>>();
    auto tangents = mrt::New<mrt::List<Vector4>>();
    auto indices = mrt::New<mrt::List<int32_t>>();
    // The version is read straight from the list's memory through ManagedListView, so this check
    // also depends on that view matching the real list layout. The split has to raise it by
    // exactly one.
    const int32_t before = reinterpret_cast<const ManagedListView*>(positions.Get())->version;
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uvs[0], uvs[1], uvs[2], uvs[3], normals, tangents, indices);
    EXPECT_EQ(positions->Count(), 0);
    EXPECT_EQ(indices->Count(), 0);
    EXPECT_EQ(reinterpret_cast<const ManagedListView*>(positions.Get())->version, before + 1);

    // Four vertices and a quad's indices give six vertices; a long enough
    // array is kept.
    std::vector<UIVertex> quad(4, UIVertex::simpleVert);
    // Each vertex carries its own number as x, so the checks below can tell which source vertex
    // ended up in which place.
    for (int i = 0; i < 4; ++i)
        quad[size_t(i)].position = Vector3(float(i), 0, 0);
    for (const UIVertex& v : quad)
        verts->Add(v);
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uvs[0], uvs[1], uvs[2], uvs[3], normals, tangents, indices);
    EXPECT_EQ(positions->Count(), 4);
    // The split writes one index per vertex, four here, and not the six that two triangles need.
    // The rebuild below therefore brings its own index list.
    EXPECT_EQ(indices->Count(), 4);
    EXPECT_EQ(positions->operator[](3).x, 3.0f);
    // Room for 16 is more than the six vertices to come, so an unchanged capacity shows that the
    // array wasn't replaced.
    auto out = mrt::New<mrt::List<UIVertex>>(16);
    const int32_t capacity = out->Capacity();
    auto quadIndices = ListOf<int32_t>({0, 1, 2, 2, 3, 0});
    CanvasRenderer::CreateUIVertexStream(out, positions, colors, uvs[0], uvs[1], uvs[2], uvs[3], normals, tangents, quadIndices);
    ASSERT_EQ(out->Count(), 6);
    EXPECT_EQ(out->Capacity(), capacity);
    // With the indices 0, 1, 2, 2, 3, 0 the last output vertex is source 0, so x is 0. Output 2 is
    // source 2, and output 4 is source 3, whose normal and colour come from simpleVert.
    EXPECT_EQ((*out)[5].position.x, 0.0f);
    EXPECT_EQ((*out)[2].position.x, 2.0f);
    EXPECT_EQ((*out)[4].normal.z, -1.0f);
    EXPECT_EQ((*out)[4].color.a, 255);

    // An index past a source list raises and the vertex list stays.
    auto bad = ListOf<int32_t>({0, 4});
    // The source lists hold four entries, so index 4 is one past the end. Index 0 ahead of it is
    // valid, yet the output must keep its six vertices and not shrink to a partial result.
    EXPECT_NE(Thrown<mrt::ArgumentOutOfRangeException>([&] {
                  CanvasRenderer::CreateUIVertexStream(out, positions, colors, uvs[0], uvs[1], uvs[2], uvs[3], normals, tangents,
                                                       bad);
              }),
              "<none>");
    EXPECT_EQ(out->Count(), 6);
}

TEST_F(ManagedUI, VerticesFromAnArrayAreReadInWholeQuads)
{
    mrt::Ref<CanvasRenderer> renderer = NewRenderer();
    auto eight = mrt::Array<UIVertex>::New(8);
    for (int32_t i = 0; i < 8; ++i)
        (*eight)[i] = UIVertex::simpleVert;
    // A count of 5 starts a second quad at index 4, so entries 0 to 7 are read and an array of
    // eight just suffices.
    renderer->SetVerticesFromArray(eight, 5);
    auto six = mrt::Array<UIVertex>::New(6);
    // The same count on six entries fails at index 6, the third corner of the second quad.
    EXPECT_NE(Thrown<mrt::IndexOutOfRangeException>([&] { renderer->SetVerticesFromArray(six, 5); }), "<none>");
}

TEST_F(ManagedUI, WillRenderHandlersRunOnForceAndSurviveConcurrentChanges)
{
    Canvas::ForceUpdateCanvases(); // no handlers: nothing happens
    // The handler is a plain static function without captures, so its counter has to be static
    // too. It keeps its value between runs of the test in one process and is therefore reset
    // before use.
    static std::atomic<int> s_Runs{0};
    struct Counter
    {
        static void Run() { s_Runs.fetch_add(1); }
    };
    s_Runs = 0;
    auto kept = Canvas::WillRenderCanvases::Create(&Counter::Run);
    Canvas::add_willRenderCanvases(kept);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(s_Runs.load(), 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
            {
                // The threads' handlers all call the same function as the kept one. Every thread
                // adds before it removes, so the pairs cancel out whichever equal entry a removal
                // takes.
                auto handler = Canvas::WillRenderCanvases::Create(&Counter::Run);
                Canvas::add_willRenderCanvases(handler);
                Canvas::remove_willRenderCanvases(handler);
            }
        });
    // How many handlers run during these sends depends on timing, so nothing is counted here. The
    // check comes after the join and a fresh reset.
    for (int i = 0; i < 50; ++i)
        Canvas::SendWillRenderCanvases();
    for (std::thread& thread : threads)
        thread.join();
    s_Runs = 0;
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(s_Runs.load(), 1) << "only the kept handler is left";
    Canvas::remove_willRenderCanvases(kept);

    // The engine reaches the event through entry 0 of the UI module's table.
    EXPECT_NE(GetUIScriptingClasses().canvas_SendWillRenderCanvases, nullptr);
    Canvas::add_willRenderCanvases(kept);
    s_Runs = 0;
    // This is the engine's own function and not the Canvas method. It gets to the managed event
    // through the method stored in the class table.
    SendWillRenderCanvases();
    EXPECT_EQ(s_Runs.load(), 1);
    Canvas::remove_willRenderCanvases(kept);
}

// With the UI module's classes the table's fill reports nothing; without
// the canvas class it reports the missing method once, and the canvas update
// goes on without the will-render step.
TEST_F(ManagedUI, TheClassTableReportsOnlyAMissingCanvasClass)
{
    static std::atomic<int> s_Runs{0};
    struct Counter
    {
        static void Run() { ++s_Runs; }
    };
    auto handler = Canvas::WillRenderCanvases::Create(&Counter::Run);
    Canvas::add_willRenderCanvases(handler);

    log.clear();
    FillUIScriptingClasses();
    EXPECT_FALSE(Logged("Unable to find"));
    EXPECT_NE(GetUIScriptingClasses().canvas_SendWillRenderCanvases, nullptr);

    ScriptingLoadedAssemblies* listed = GetScriptingLoadedAssemblies();
    ScriptingLoadedAssemblies none(kMemScriptManager);
    // With an empty assembly list the canvas class can't be found. The real list goes back right
    // after the fill, before any check, so only the fill sees the empty one.
    SetScriptingLoadedAssemblies(&none);
    FillUIScriptingClasses();
    SetScriptingLoadedAssemblies(listed);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "Unable to find method SendWillRenderCanvases in [VezozEngine.UIModule.dll]VezozEngine.Canvas"});
    EXPECT_EQ(GetUIScriptingClasses().canvas_SendWillRenderCanvases, nullptr);
    // The handler is still registered, so zero runs means that the update skipped the step and not
    // that nobody was listening.
    s_Runs = 0;
    ::UI::UpdateCanvasesHook();
    EXPECT_EQ(s_Runs.load(), 0);
    EXPECT_TRUE(TakeLog().empty());

    // Filling the table again with the real list brings the step back, for the check below and for
    // whatever runs later in this process.
    FillUIScriptingClasses();
    ::UI::UpdateCanvasesHook();
    EXPECT_EQ(s_Runs.load(), 1);
    Canvas::remove_willRenderCanvases(handler);
}

TEST_F(ManagedUI, ScreenPointsMeetTheRectanglePlaneOnlyAheadOfTheRay)
{
    mrt::Ref<RectTransform> rect = NewGameObject("Rect")->AddComponent<RectTransform>();
    struct Case
    {
        const char* name;
        Quaternion rotation;
        Vector3 position;
        bool hit;
    };
    // Without a camera the ray starts at (3, 4, -100) and runs along +z. The plane at z = 0 lies
    // 100 ahead, the one at z = -200 lies 100 behind, and the turn by 90 degrees about x leaves
    // the plane edge-on to the ray.
    const Case cases[] = {
        {"an overlay canvas at z = 0 is hit", Quaternion::get_identity(), Vector3(0, 0, 0), true},
        {"behind the ray origin", Quaternion::get_identity(), Vector3(0, 0, -200), false},
        {"parallel to the ray", Quaternion::Euler(90, 0, 0), Vector3(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        rect->set_rotation(c.rotation);
        rect->set_position(c.position);
        // Both results start at 1 so that the zeros expected on a miss prove that the functions
        // cleared them.
        Vector3 world(1, 1, 1);
        Vector2 local(1, 1);
        EXPECT_EQ(RectTransformUtility::ScreenPointToWorldPointOnRect(rect, Vector2(3, 4), mrt::Ref<Camera>(), &world), c.hit) << c.name;
        EXPECT_EQ(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(3, 4), mrt::Ref<Camera>(), &local), c.hit);
        if (c.hit)
        {
            EXPECT_EQ(world.x, 3.0f);
            EXPECT_EQ(world.y, 4.0f);
            EXPECT_EQ(world.z, 0.0f);
        }
        else
        {
            EXPECT_EQ(world.x, 0.0f);
            EXPECT_EQ(local.x, 0.0f);
        }
    }
}

TEST_F(ManagedUI, MirroringKeepsPositioningOnlyForTheRectItself)
{
    mrt::Ref<RectTransform> parent = NewGameObject("Parent")->AddComponent<RectTransform>();
    mrt::Ref<RectTransform> child = NewGameObject("Child")->AddComponent<RectTransform>();
    child->SetParent(parent);
    // Parent and child get the same layout, so any difference afterwards comes from how the
    // mirroring treats them.
    for (const mrt::Ref<RectTransform>& r : {parent, child})
    {
        r->set_anchorMin(Vector2(0.1f, 0.2f));
        r->set_anchorMax(Vector2(0.3f, 0.4f));
        r->set_pivot(Vector2(0.25f, 0.5f));
        r->set_anchoredPosition(Vector2(10, 20));
    }
    RectTransformUtility::MirrorLayoutOnAxis(parent, 0, true, true);
    EXPECT_FLOAT_EQ(parent->get_pivot().x, 0.75f);
    EXPECT_FLOAT_EQ(parent->get_anchoredPosition().x, 10.0f) << "kept";
    EXPECT_FLOAT_EQ(child->get_pivot().x, 0.75f);
    EXPECT_FLOAT_EQ(child->get_anchoredPosition().x, -10.0f) << "children mirror fully";
    // The anchors are mirrored and also change places: the new minimum is 1 - 0.3 = 0.7 and the
    // new maximum is 1 - 0.1 = 0.9.
    EXPECT_FLOAT_EQ(child->get_anchorMin().x, 0.7f);
    EXPECT_FLOAT_EQ(child->get_anchorMax().x, 0.9f);
    // A Vector2 has only the axes 0 and 1. The message comes from its indexer, as the mirroring
    // has no range check of its own.
    EXPECT_EQ(Thrown<mrt::IndexOutOfRangeException>([&] { RectTransformUtility::MirrorLayoutOnAxis(parent, 2, false, false); }),
              "Invalid Vector2 index!");
    // The mirroring left the child at (-10, 20), so the swap gives (20, -10).
    RectTransformUtility::SwapLayoutAxes(child, false, false);
    EXPECT_FLOAT_EQ(child->get_anchoredPosition().y, -10.0f);
    EXPECT_EQ(RectTransformUtility::Transposed(Vector2(1, 2)).x, 2.0f);
}
}

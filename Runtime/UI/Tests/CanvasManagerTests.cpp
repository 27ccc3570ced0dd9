/*
 * Tests how the canvas manager lists and sorts canvases, sizes their rects, draws overlays for a
 * display, emits geometry for cameras and is wired into the player loop. Many tests make a few
 * canvases, clear the fixture's log, call the manager or a frame hook, and compare the logged
 * names in order. Canvases join the manager's list as they are made, so positions depend on
 * creation order and on later removing, adding or sorting. The last test shuts the manager down
 * and starts it again, so it has to leave a working manager for the tests that follow.
 */
#include "Runtime/UI/CanvasManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/UI/Tests/CanvasFixture.h"
#include "testing/EngineTestEnvironment.h"

namespace CanvasManagerTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    // Constructed during static initialisation, and passes on a start-options callback that
    // changes nothing.
    const EngineTestSetup s_Setup(&NoAdditions);

    using CanvasTest::Log;
    using UI::Canvas;
    using UI::CanvasManager;
    using UI::GetCanvasManager;

    class CanvasManagerTest : public CanvasTest::CanvasFixture
    {
    protected:
        Camera* MakeCamera(const char* name)
        {
            // Made with a plain Transform and not through Make, so it needs Track, and the
            // fixture's Rect must not be used on it.
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
            Track(go);
            return go->QueryComponent<Camera>();
        }
        std::vector<std::string> ListNames() const
        {
            std::vector<std::string> names;
            for (Canvas* canvas : GetCanvasManager().GetCanvases())
                names.push_back(CanvasTest::NameOf(canvas));
            return names;
        }
    };
}

TEST_F(CanvasManagerTest, AddCanvasPlacesOverlaysByOrderAndAppendsTheRestWithoutSorting)
{
    Canvas* five = MakeCanvas("Five", UI::kRenderModeOverlay);
    five->SetSortingOrder(5);
    Canvas* one = MakeCanvas("One", UI::kRenderModeWorld);
    CanvasManager& manager = GetCanvasManager();
    // Re-added as an overlay of order 1: it goes before the first greater order.
    manager.RemoveCanvas(one);
    // The mode and order change while One is off the list, because its place is chosen when it is
    // added.
    one->SetRenderMode(UI::kRenderModeOverlay);
    one->SetSortingOrder(1);
    manager.AddCanvas(one);
    // Adding a canvas that is already listed must not list it twice; One appears once below.
    manager.AddCanvas(one);
    Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"One", "Five", "World"}));
    // A world canvas listed first stays first until the next sort.
    manager.RemoveCanvas(world);
    manager.AddCanvas(world);
    manager.RemoveCanvas(one);
    Canvas* late = MakeCanvas("Late", UI::kRenderModeOverlay);
    late->SetSortingOrder(9);
    manager.RemoveCanvas(late);
    manager.AddCanvas(late);
    // Late has order 9 and the only other overlay has 5, so there is no greater order to go before
    // and it lands at the end, even behind a world canvas.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Five", "World", "Late"}));
    // One is off the list, and its order is one past the last index: 3 for a list of three.
    EXPECT_EQ(manager.GetRenderOrder(one), 3);
    EXPECT_EQ(one->GetRenderOrder(), 3);
    EXPECT_EQ(world->GetRenderOrder(), 1);
}

TEST_F(CanvasManagerTest, SortOrdersByModeThenPlaneDistanceThenOverlayOrderThenInstanceId)
{
    Camera* camera = MakeCamera("Cam");
    Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
    Canvas* near = MakeCanvas("Near", UI::kRenderModeCamera);
    near->SetCamera(camera);
    near->SetPlaneDistance(10.0f);
    Canvas* far = MakeCanvas("Far", UI::kRenderModeCamera);
    far->SetCamera(camera);
    far->SetPlaneDistance(50.0f);
    Canvas* high = MakeCanvas("High", UI::kRenderModeOverlay);
    high->SetSortingOrder(3);
    Canvas* lowA = MakeCanvas("LowA", UI::kRenderModeOverlay);
    Canvas* lowB = MakeCanvas("LowB", UI::kRenderModeOverlay);
    // Sorting layers are not compared for overlays.
    lowB->SetSortingLayerID(12345);
    // Expected order: overlays by rising sorting order, then camera canvases from the farthest
    // plane to the nearest (50 before 10), then the world canvas.
    GetCanvasManager().SortCanvases();
    // LowA and LowB tie on sorting order, so the instance ID decides. IDs are not assumed to rise
    // with creation, so the expected names are worked out from them.
    const bool aFirst = lowA->GetInstanceID() < lowB->GetInstanceID();
    const char* firstLow = aFirst ? "LowA" : "LowB";
    const char* secondLow = aFirst ? "LowB" : "LowA";
    EXPECT_EQ(ListNames(), (std::vector<std::string>{firstLow, secondLow, "High", "Far", "Near", "World"}));
    // Checked both ways round, because a sort needs exactly one of two different canvases to come
    // first.
    EXPECT_EQ(CanvasManager::CompareCanvases(lowA, lowB), aFirst);
    EXPECT_EQ(CanvasManager::CompareCanvases(lowB, lowA), !aFirst);
    EXPECT_FALSE(CanvasManager::CompareCanvases(world, high));
}

TEST_F(CanvasManagerTest, CameraCanvasWithoutACameraCountsAsOverlay)
{
    Camera* camera = MakeCamera("Cam");
    Canvas* lost = MakeCanvas("Lost", UI::kRenderModeCamera);
    // GetRenderMode gives the mode in effect and GetStoredRenderMode the mode that was set; they
    // differ while the camera is missing.
    EXPECT_EQ(lost->GetRenderMode(), UI::kRenderModeOverlay);
    EXPECT_EQ(lost->GetStoredRenderMode(), UI::kRenderModeCamera);
    UI::UpdateCanvasRectTransformsHook();
    Log().clear();
    GetCanvasManager().DrawOverlays(0);
    GetCanvasManager().EmitCanvasesForCamera(*camera);
    GetCanvasManager().EmitGeometry(UI::kCanvasCamerasAll);
    // One draw and no emit entry: neither the single-camera call nor the pass over all cameras
    // emits this canvas.
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw Lost"}));
    // Sized to the display like an overlay.
    EXPECT_FLOAT_EQ(Rect(*lost).GetSizeDelta().x, 640.0f);
}

// A run whose canvases are skipped (nobody looks) drives no canvas's rect;
// once lifted the next pass sizes it to the display.
TEST_F(CanvasManagerTest, SkippedCanvasesKeepTheirRectsUntilLifted)
{
    Canvas* overlay = MakeCanvas("Overlay", UI::kRenderModeOverlay);
    const float before = Rect(*overlay).GetSizeDelta().x;
    // If the rect were already 640 wide, the checks below could not tell a skipped pass from one
    // that ran.
    ASSERT_NE(before, 640.0f);
    SetPlayerCanvasUpdatesSkipped(true);
    UI::UpdateCanvasRectTransformsHook();
    EXPECT_EQ(Rect(*overlay).GetSizeDelta().x, before);
    SetPlayerCanvasUpdatesSkipped(false);
    UI::UpdateCanvasRectTransformsHook();
    EXPECT_FLOAT_EQ(Rect(*overlay).GetSizeDelta().x, 640.0f);
}

TEST_F(CanvasManagerTest, DrawOverlaysPreparesEachDisplayOnceAndRestoresTheZTest)
{
    // With two displays, index 1 is valid and takes its size from the DisplaySize hook.
    CanvasTest::s_DisplayCount = 2;
    MakeCanvas("Empty", UI::kRenderModeWorld);
    device.calls.clear();
    // Only a world canvas exists so far, so there is no overlay to draw: no clear, no viewport,
    // and the test mode reads 4.
    GetCanvasManager().DrawOverlays(0);
    EXPECT_TRUE(DeviceCalls("Clear").empty());
    EXPECT_TRUE(DeviceCalls("SetViewport").empty());
    EXPECT_EQ(GlobalFloat("vezoz_GUIZTestMode"), 4.0f);

    Canvas* first = MakeCanvas("First", UI::kRenderModeOverlay);
    MakeCanvas("Second", UI::kRenderModeOverlay);
    Canvas* other = MakeCanvas("Other", UI::kRenderModeOverlay);
    other->SetTargetDisplay(1);
    (void)first;
    CanvasTest::s_OnWillRender = nullptr;

    struct Case
    {
        int32_t display;
        std::vector<std::string> drawn;
        float width, height;
    };
    const Case cases[] = {
        {0, {"draw First", "draw Second"}, 640.0f, 480.0f},
        {1, {"draw Other"}, 100.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        Log().clear();
        device.calls.clear();
        // Reset here so that the nonzero check after the draw shows that DrawOverlays marked the
        // values as changed.
        device.GetBuiltinParamValues().isDirty = 0;
        float testModeWhileDrawing = 0.0f;
        // Read from inside a draw, because the mode is back at 4 by the time DrawOverlays returns.
        CanvasTest::s_OnDraw = [&testModeWhileDrawing] { testModeWhileDrawing = GlobalFloat("vezoz_GUIZTestMode"); };
        GetCanvasManager().DrawOverlays(c.display);
        // The callback refers to a local variable of this loop pass, so it must be dropped before
        // that variable goes away.
        CanvasTest::s_OnDraw = nullptr;
        EXPECT_EQ(Log(), c.drawn) << c.display;
        // A single clear per call, even on display 0 where two canvases are drawn.
        EXPECT_EQ(DeviceCalls("Clear"), (std::vector<std::string>{"4, {}, 1, 0"})) << c.display;
        const std::string viewport = "(0, 0, " + std::to_string(int(c.width)) + ", " + std::to_string(int(c.height)) + ")";
        EXPECT_EQ(DeviceCalls("SetViewport"), (std::vector<std::string>{viewport})) << c.display;
        int32_t number = -1;
        ASSERT_TRUE(FindBuiltinVectorParam("_ScreenParams", &number));
        const Vector4f& params = device.GetBuiltinParamValues().vectors[number];
        EXPECT_EQ(params.x, c.width);
        EXPECT_EQ(params.y, c.height);
        // z and w are one plus the inverse of the size: for the 100 x 50 display, 1.01 and 1.02.
        EXPECT_FLOAT_EQ(params.z, 1.0f + 1.0f / c.width);
        EXPECT_FLOAT_EQ(params.w, 1.0f + 1.0f / c.height);
        EXPECT_NE(device.GetBuiltinParamValues().isDirty, 0);
        EXPECT_EQ(testModeWhileDrawing, 8.0f);
        EXPECT_EQ(GlobalFloat("vezoz_GUIZTestMode"), 4.0f);
    }
}

TEST_F(CanvasManagerTest, TargetDisplaySizeFallsBackToTheScreen)
{
    CanvasTest::s_DisplayCount = 2;
    // With two displays, -1 is below the range, 2 is the first index past it and 7 is well past.
    // These and display 0 all take the screen's size; the hook would have given 200 for 2 and 700
    // for 7.
    const int32_t displays[] = {0, -1, 2, 7};
    for (int32_t display : displays)
    {
        const Vector2f size = UI::GetTargetDisplaySize(display);
        EXPECT_EQ(size.x, 640.0f) << display;
        EXPECT_EQ(size.y, 480.0f) << display;
    }
    EXPECT_EQ(UI::GetTargetDisplaySize(1).x, 100.0f);
}

TEST_F(CanvasManagerTest, EmissionVisitsOffScreenCamerasFirstAndCameraCanvasesOnlyForTheirCamera)
{
    Camera* onScreen = MakeCamera("OnScreen");
    Camera* offScreen = MakeCamera("OffScreen");
    // The render manager files a camera with a target texture off screen.
    RenderTexture* target = CreateObjectOfType<RenderTexture>(kMemTexture);
    offScreen->SetTargetTexture(target->GetInstanceID());
    // Has to follow SetTargetTexture, since the camera is filed by the target it has at this
    // point.
    GetRenderManager().AddCamera(*offScreen);
    Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
    Canvas* own = MakeCanvas("Own", UI::kRenderModeCamera);
    own->SetCamera(onScreen);
    // Takes part only by its absence: no emit entry below may name it.
    MakeCanvas("Overlay", UI::kRenderModeOverlay);
    (void)world;
    Log().clear();
    GetCanvasManager().EmitGeometry(UI::kCanvasCamerasAll);
    // One counter runs through the whole call. OffScreen gets only World; OnScreen gets World and
    // then Own, which is bound to it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"emit World OffScreen 1", "emit World OnScreen 2", "emit Own OnScreen 3"}));

    Log().clear();
    UI::EmitCanvasGeometryHook();
    // Each call of the frame hook starts its own counter.
    EXPECT_EQ(Log(), (std::vector<std::string>{"emit World OffScreen 1", "emit World OnScreen 1", "emit Own OnScreen 2"}));

    Log().clear();
    // A disabled camera still gets its canvases when asked for directly, and the entries of such
    // calls are marked as forced.
    offScreen->SetEnabled(false);
    GetCanvasManager().EmitCanvasesForCamera(*offScreen);
    GetCanvasManager().EmitCanvasesForCamera(*onScreen);
    EXPECT_EQ(Log(), (std::vector<std::string>{"emit World OffScreen 1 forced", "emit World OnScreen 1 forced",
                                               "emit Own OnScreen 2 forced"}));
    // The camera lives until TearDown, so it lets go of the texture before the texture is
    // destroyed.
    offScreen->SetTargetTexture(0);
    DestroySingleObject(target);
}

TEST_F(CanvasManagerTest, TheStartedEngineWiresTheFrameHooks)
{
    const char* rectSlots[] = {"EarlyUpdate/UpdateCanvasRectTransform", "PostLateUpdate/UpdateCanvasRectTransform"};
    for (const char* slot : rectSlots)
    {
        // Stays at -1 when no system has the slot's name, and the assertion below then stops the
        // test before the index is used. Type names can be null, hence the check before building a
        // string.
        int32_t index = -1;
        for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
            if (GetPlayerLoopSystemTypeName(i) != nullptr && std::string(GetPlayerLoopSystemTypeName(i)) == slot)
                index = i;
        ASSERT_GE(index, 0) << slot;
        EXPECT_EQ(GetPlayerLoopSystemCallback(index), &UI::UpdateCanvasRectTransformsHook) << slot;
    }
    EXPECT_EQ(GetPlayerLoopHook(kHookCanvasUpdate1), &UI::UpdateCanvasesHook);
    EXPECT_EQ(GetPlayerLoopHook(kHookCanvasGeometry1), &UI::EmitCanvasGeometryHook);
    EXPECT_EQ(GetPlayerLoopDisplayHook(kHookDisplayOverlay), &UI::DrawOverlaysHook);
}

TEST_F(CanvasManagerTest, RectTransformHookSizesWithoutPlacingAndTheUpdateHookPlacesBeforeWillRender)
{
    Camera* camera = MakeCamera("Cam");
    Canvas* canvas = MakeCanvas("Cam Canvas", UI::kRenderModeCamera);
    canvas->SetCamera(camera);
    Transform* cameraTransform = camera->GetGameObject().QueryTransform();
    cameraTransform->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    UI::UpdateCanvasRectTransformsHook();
    // The canvas has been through the sizing pass but has not moved to the camera's x of 5.
    EXPECT_NE(Rect(*canvas).GetPosition().x, 5.0f);

    // Static because s_OnWillRender is a plain function pointer: a lambda converted to one cannot
    // capture locals.
    static Canvas* s_Canvas = nullptr;
    static Vector3f s_PositionAtWillRender;
    static uint16_t s_FlagsAtWillRender = 0;
    s_Canvas = canvas;
    canvas->MarkFlags(UI::kCanvasRebuildBatches);
    CanvasTest::s_OnWillRender = [] {
        s_PositionAtWillRender = Rect(*s_Canvas).GetPosition();
        s_FlagsAtWillRender = s_Canvas->GetRenderData().flags;
    };
    UI::UpdateCanvasesHook();
    EXPECT_FLOAT_EQ(s_PositionAtWillRender.x, 5.0f);
    // The camera is at z = 0, so the canvas has been placed 100 along z from it by the time
    // will-render runs.
    EXPECT_FLOAT_EQ(s_PositionAtWillRender.z, 100.0f);
    // Still set during will-render and cleared once the hook returns, so the flag is dealt with
    // after the callback has run.
    EXPECT_NE(s_FlagsAtWillRender & UI::kCanvasRebuildBatches, 0);
    EXPECT_EQ(canvas->GetRenderData().flags & UI::kCanvasRebuildBatches, 0);
}

TEST_F(CanvasManagerTest, OnDemandRendersUpdateCanvasesExceptForPreviewCameras)
{
    Camera* camera = MakeCamera("Cam");
    const int32_t kinds[] = {1, 4};
    for (int32_t kind : kinds)
    {
        Log().clear();
        camera->SetCameraKind(kind);
        camera->RenderOnDemand(0, 0, 0, &GetDefaultPerformRenderFunction());
        // Will-render has to be the first entry, ahead of any emission that the same render logs.
        const bool updated = !Log().empty() && Log()[0] == "will-render";
        EXPECT_EQ(updated, kind != 4) << kind;
    }
}

TEST_F(CanvasManagerTest, DirtyRenderersNeedAnActiveCanvasAndGoWithIt)
{
    Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeOverlay);
    UI::CanvasRenderer* renderer = MakeRenderer("Image", &canvas->GetGameObject());
    CanvasManager& manager = GetCanvasManager();
    // A renderer without a canvas is ignored, so no set may appear under the null key.
    manager.AddDirtyRenderer(nullptr, renderer);
    EXPECT_EQ(manager.GetDirtyRendererSets().count(nullptr), 0u);

    canvas->GetGameObject().SetActive(false);
    renderer->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // An inactive canvas gets no dirty set, but the renderer keeps its own dirty bit, so the
    // colour change is not lost.
    EXPECT_EQ(manager.GetDirtyRendererSets().count(canvas), 0u);
    EXPECT_NE(renderer->GetDirtyBits() & 0x040, 0);

    canvas->GetGameObject().SetActive(true);
    UI::UpdateCanvasesHook();
    // Once the canvas is active again, the update applies the pending change: the bits clear and
    // the entry's green is 0, as in the red set above.
    EXPECT_EQ(renderer->GetDirtyBits(), 0);
    EXPECT_EQ(canvas->GetRenderData().entries[0].colour.g, 0.0f);

    renderer->SetColor(ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    // Asserted first, because the check after RemoveCanvas proves something only if the set
    // existed.
    ASSERT_EQ(manager.GetDirtyRendererSets().count(canvas), 1u);
    manager.RemoveCanvas(canvas);
    EXPECT_EQ(manager.GetDirtyRendererSets().count(canvas), 0u);
}

namespace
{
    // Kept at file level because the fatal hook receives only the entry, with no user pointer.
    std::vector<std::string> s_Fatal;
    void CaptureFatal(const LogEntry& entry) { s_Fatal.push_back(entry.message); }
    void Filler(void*, Camera&) {}
}

TEST_F(CanvasManagerTest, AFullCameraCallbackListRefusesTheManagerAndCleanupLeavesCanvasesAlone)
{
    Canvas* canvas = MakeCanvas("Kept", UI::kRenderModeOverlay);
    CallbackArray<Camera&>& callbacks = GetCameraBeforeRenderCallbacks();
    UI::CleanupCanvasManager();
    EXPECT_EQ(UI::GetCanvasManagerPtr(), nullptr);
    // The canvas still counts itself as added although the manager that listed it is gone.
    EXPECT_TRUE(canvas->IsAddedToManager());

    const uint32_t before = callbacks.GetCount();
    // Fills the remaining slots. Each filler gets its own user value, the count plus one, so it
    // can be removed on its own: with 2 callbacks already there, the fillers carry 3, 4 and so on.
    while (callbacks.GetCount() < CallbackArrayBase::kMaxCallback)
        callbacks.Register(&Filler,
                           reinterpret_cast<void*>(uintptr_t(callbacks.GetCount() + 1)));
    s_Fatal.clear();
    SetFatalLogEntryHook(&CaptureFatal);
    // Starting the manager takes one callback slot and none is free, so it reports failure. The
    // hook is in place just for this call and collects the fatal entry.
    EXPECT_FALSE(UI::InitializeCanvasManager());
    SetFatalLogEntryHook(nullptr);
    EXPECT_EQ(s_Fatal, (std::vector<std::string>{"Callback registration failed. Increase kMaxCallback."}));
    EXPECT_EQ(callbacks.GetCount(), CallbackArrayBase::kMaxCallback);

    UI::CleanupCanvasManager();
    // Counts down through the same user values the fill loop used, from the full count to before +
    // 1, leaving the earlier callbacks registered.
    for (uint32_t i = callbacks.GetCount(); i > before; --i)
        callbacks.Unregister(&Filler,
                             reinterpret_cast<void*>(uintptr_t(i)));
    EXPECT_TRUE(UI::InitializeCanvasManager());
    // A successful start takes exactly one slot.
    EXPECT_EQ(callbacks.GetCount(), before + 1);
    // The manager starts empty again; the canvas relists when next enabled.
    canvas->SetEnabled(false);
    canvas->SetEnabled(true);
    EXPECT_EQ(GetCanvasManager().GetRenderOrder(canvas), 0);
}
}

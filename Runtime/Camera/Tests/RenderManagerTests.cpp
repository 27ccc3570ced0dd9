#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace RenderManagerTestsFile
{
// Records "OnPreRender" and "OnPostRender" of its game object and runs a
// test-chosen action on each.
class RenderProbe : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(RenderProbe, Vezoz::Component)
public:
    explicit RenderProbe(MemLabelId label) : Vezoz::Component(label) {}
    // Either action may stay empty. The message handlers test for that first, because calling an
    // empty std::function throws.
    std::function<void()> onPreRender;
    std::function<void()> onPostRender;
};
RUNTIME_TYPE_RECORD(RenderProbe, &Vezoz::Component::s_TypeRecord, "RenderProbe", "", 920201, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

// A GUI element whose draws are recorded: what a camera's GUI layer draws.
class RecordedGUIElement : public GUIElement
{
    DECLARE_RUNTIME_TYPE(RecordedGUIElement, GUIElement)
public:
    explicit RecordedGUIElement(MemLabelId label) : GUIElement(label) {}
    // Defined further down, because the body needs Note, which is declared after this class.
    void RenderGUIElement(const Rectf& cameraRect, GlobalShaderState& context) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return cameraRect; }
};
RUNTIME_TYPE_RECORD(RecordedGUIElement, &GUIElement::s_TypeRecord, "RecordedGUIElement", "", 920202,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    // Kept at file scope because the message callbacks and hooks that write to it are plain
    // functions with no fixture to reach. Entries stay in the order they happened, which is what
    // the tests compare.
    std::vector<std::string> s_Log;

    void Note(const std::string& text) { s_Log.push_back(text); }
    // The cast is unchecked, so the receiver must really be a RenderProbe. Both callers pass one.
    std::string NameOf(Object* receiver)
    {
        return static_cast<RenderProbe*>(receiver)->GetGameObject().GetName();
    }
    void OnPreRender(void* receiver, int, MessageData&)
    {
        // A void pointer carries no type, so it is turned back into an Object first and only then
        // cast down to the probe, which lets the compiler apply any base class offset.
        RenderProbe* probe = static_cast<RenderProbe*>(static_cast<Object*>(receiver));
        // Logged before the action runs, so this entry precedes whatever the action itself causes,
        // such as a nested render.
        Note("pre " + NameOf(probe));
        if (probe->onPreRender)
            probe->onPreRender();
    }
    void OnPostRender(void* receiver, int, MessageData&)
    {
        RenderProbe* probe = static_cast<RenderProbe*>(static_cast<Object*>(receiver));
        Note("post " + NameOf(probe));
        if (probe->onPostRender)
            probe->onPostRender();
    }
    void RegisterTypes()
    {
        RegisterTypeWithModule(RenderProbe::s_TypeRecord, "Core", ProduceHelper<RenderProbe>);
        RegisterTypeWithModule(RecordedGUIElement::s_TypeRecord, "Core", ProduceHelper<RecordedGUIElement>);
    }
    // The callbacks are bound to the probe's type. A camera therefore leaves "pre" and "post"
    // entries only because NewCamera puts a RenderProbe on its game object.
    void RegisterMessages()
    {
        GetMessageHandler().RegisterMessageCallback(RenderProbe::GetTypeStatic(), kMsgOnPreRender, OnPreRender, nullptr);
        GetMessageHandler().RegisterMessageCallback(RenderProbe::GetTypeStatic(), kMsgOnPostRender, OnPostRender, nullptr);
    }
    // Only queues the two registration functions in the start options; nothing is registered at
    // this point.
    void FillOptions(EngineStartOptions& options)
    {
        options.registerNativeTypes.push_back(&RegisterTypes);
        options.registerMessageCallbacks.push_back(&RegisterMessages);
    }
    const EngineTestSetup s_Setup(&FillOptions);

    using LightingTest::LogRecorder;

    // A camera's stored display index, read into a camera.
    struct StoredDisplay
    {
        // The display test reads this 1 into a camera, then expects the camera to report 1 and
        // still to render on display 0.
        int32_t m_TargetDisplay = 1;
        static const char* GetTypeString() { return "Camera"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
        }
    };

    // A constant size makes pixel results predictable: a viewport of normalized height 0.5 comes
    // to 0.5 * 64 = 32 pixels.
    class FixedScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 64; }
        int GetHeight() const override { return 64; }
    };

    // The road's other steps, recorded by name: the loop in place of the
    // camera's render loop, the events where the camera's command buffers run.
    struct RecordingLoop : PerformRenderFunction
    {
        // Draws nothing. A "loop" entry shows that a render got as far as its drawing step, and
        // the lack of one that it stopped earlier or never began.
        void Perform(Camera* camera, int32_t, SceneCullResults*) override
        {
            Note("loop " + std::string(camera->GetGameObject().GetName()));
        }
    };
    // The render manager is handed this object's address, so it lives at file scope and outlasts
    // every fixture.
    RecordingLoop s_RecordingLoop;
    void RecordEvent(Camera&, int32_t event, GlobalShaderState&, RenderNodeQueue&) { Note("event " + std::to_string(event)); }
    void RecordCallback(Camera&) { Note("callback"); }
}

void RecordedGUIElement::RenderGUIElement(const Rectf&, GlobalShaderState&) { Note("gui"); }

namespace
{

    // A 64 x 64 screen, a quality level, a recording device, the recording
    // render loop and the recording command-buffer events while a test runs.
    class RenderManagerTest : public ::testing::Test
    {
    protected:
        // The current screen and quality managers are remembered before they are replaced, so that
        // TearDown can put them back.
        void SetUp() override
        {
            s_Log.clear();
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            m_PreviousQuality = GetQualitySettingsOrNull();
            quality = CreateObjectOfType<QualitySettings>(kMemManager);
            SetManagerInSlot(kQualitySettingsSlot, quality);
            // The level is added before index 0 is selected, so that the index names an existing
            // entry. Tests change this level through FindCurrent.
            quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
            quality->SetCurrentIndexValue(0);
            SetCameraEventCommandBufferExecutor(&RecordEvent);
            // Drops elements left in the registry, so a "gui" entry can only come from an element
            // the test itself made.
            GetGUIElementRegistry().Clear();
            // A fatal failure here leaves SetUp before the manager is used, and gtest then skips
            // the test body.
            ASSERT_NE(GetRenderManagerPtr(), nullptr) << "made by the graphics settings' class initialiser";
            GetRenderManager().SetPerformRenderFunction(&s_RecordingLoop);
        }
        // Objects go first, while the hooks, quality level and screen they were used with are
        // still installed.
        void TearDown() override
        {
            for (GameObject* go : m_Objects)
                DestroyObjectHighLevel(go, true);
            GetGUIElementRegistry().Clear();
            SetCameraEventCommandBufferExecutor(nullptr);
            GetRenderManager().SetPerformRenderFunction(nullptr);
            // The slot gets its former manager back before the test's one is destroyed, so it
            // never holds a destroyed object.
            SetManagerInSlot(kQualitySettingsSlot, m_PreviousQuality);
            DestroySingleObject(quality);
            SetScreenManager(m_PreviousScreen);
        }
        // The game object is recorded in m_Objects, so the fixture destroys it, and the returned
        // pointer is only borrowed. The null at the end of the component names closes the variable
        // argument list. Cameras made without a depth all share depth 0, which leaves their order
        // to the order of creation.
        Camera* NewCamera(const char* name, float depth = 0.0f)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", "Camera", "RenderProbe", nullptr);
            m_Objects.push_back(go);
            Camera* camera = go->QueryComponent<Camera>();
            camera->SetDepth(depth);
            return camera;
        }
        void NewGUIElement()
        {
            GameObject* go = CreateGameObjectWithComponents("Element", "Transform", "RecordedGUIElement", nullptr);
            m_Objects.push_back(go);
            GetGUIElementRegistry().QueueAdd(go->QueryComponent<RecordedGUIElement>()->GetInstanceID());
        }
        // Takes the object off m_Objects first, since TearDown would otherwise destroy it a second
        // time. The camera must come from NewCamera and still be listed: erasing the end iterator
        // that a failed find returns is undefined. The caller's pointer is dead afterwards.
        void Destroy(Camera* camera)
        {
            GameObject* go = &camera->GetGameObject();
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
            DestroyObjectHighLevel(go, true);
        }
        // Dereferences the lookup directly, so the camera needs a RenderProbe beside it, as
        // NewCamera provides.
        static RenderProbe& Probe(Camera& camera) { return *camera.GetGameObject().QueryComponent<RenderProbe>(); }
        // An ID that no longer resolves becomes "none", so a stale list entry fails the comparison
        // with a readable text instead of a null access.
        static std::vector<std::string> Names(const RenderManager::CameraList& list)
        {
            std::vector<std::string> names;
            for (InstanceID id : list)
            {
                Camera* camera = PPtr<Camera>(id).ResolveChecked();
                names.push_back(camera != nullptr ? camera->GetGameObject().GetName() : "none");
            }
            return names;
        }
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test. "pre " finds "pre A" but not "post A". The log's order is kept.
        static std::vector<std::string> Only(const std::string& prefix)
        {
            std::vector<std::string> out;
            for (const std::string& entry : s_Log)
                if (entry.rfind(prefix, 0) == 0)
                    out.push_back(entry);
            return out;
        }
        // Texture cameras come before display cameras because of the order of these two calls. The
        // null means that no "callback" entry appears; a test that wants one calls
        // RenderDisplayCameras itself.
        void Frame()
        {
            GetRenderManager().RenderTextureCameras();
            GetRenderManager().RenderDisplayCameras(0, nullptr);
        }

        QualitySettings* quality = nullptr;
        // As a member it is constructed before SetUp and destroyed after TearDown, so the device
        // is there for the whole life of the test's objects.
        LightingTest::ScopedDevice device;

    private:
        // The global screen manager points into this fixture while a test runs, so TearDown must
        // restore the previous one before the fixture is destroyed.
        FixedScreen m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        QualitySettings* m_PreviousQuality = nullptr;
        std::vector<GameObject*> m_Objects;
    };
}

TEST_F(RenderManagerTest, CamerasRenderByDepthInOrderOfAdditionAndMoveWhenTheirDepthChanges)
{
    NewCamera("A", 0.0f);
    NewCamera("B", -1.0f);
    Camera* c = NewCamera("C", 0.0f);
    Frame();
    // B has the lowest depth, -1. A and C tie at 0 and keep the order in which they were made.
    EXPECT_EQ(Only("pre "), (std::vector<std::string>{"pre B", "pre A", "pre C"}));

    // C now ties with B at -1 and goes behind it, ahead of A at 0. The list is read without
    // another frame, so the move must not wait for a render.
    c->SetDepth(-1.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnScreenCameras()), (std::vector<std::string>{"B", "C", "A"}))
        << "after the cameras already at the new depth";
    c->SetDepth(5.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnScreenCameras()), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(RenderManagerTest, ACameraEnabledDuringTheWalkWaitsForTheNextOne)
{
    Camera* first = NewCamera("First", 0.0f);
    Camera* late = NewCamera("Late", 1.0f);
    late->SetEnabled(false);
    // Late has depth 1 and sorts behind First, so a walk over the live list would still reach it
    // in this frame. The expected log shows that it does not.
    Probe(*first).onPreRender = [&] { late->SetEnabled(true); };
    Frame();
    EXPECT_EQ(Only("pre "), (std::vector<std::string>{"pre First"}));
    EXPECT_EQ(Names(GetRenderManager().GetOnScreenCameras()), (std::vector<std::string>{"First", "Late"}));
    s_Log.clear();
    Probe(*first).onPreRender = nullptr;
    Frame();
    EXPECT_EQ(Only("pre "), (std::vector<std::string>{"pre First", "pre Late"}));

    // One destroyed during the walk is skipped and leaves the lists after it.
    s_Log.clear();
    // Late is still ahead in the walk when it is destroyed, so the walk must cope with a camera
    // that vanishes before its turn.
    Probe(*first).onPreRender = [&] { Destroy(late); };
    Frame();
    EXPECT_EQ(Only("pre "), (std::vector<std::string>{"pre First"}));
    EXPECT_EQ(Names(GetRenderManager().GetOnScreenCameras()), (std::vector<std::string>{"First"}));
    EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 1);
}

TEST_F(RenderManagerTest, EachCameraIsAStreamingViewPointAtItsPositionFieldOfViewAndPixelHeight)
{
    Camera* wide = NewCamera("Wide");
    wide->SetFieldOfView(90.0f);
    wide->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Camera* half = NewCamera("Half", 1.0f);
    half->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.5f));
    std::vector<StreamingViewPoint> points;
    GatherStreamingViewPoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].position, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(points[0].fieldOfView, 90.0f);
    EXPECT_EQ(points[0].pixelHeight, 64) << "the whole 64 x 64 screen";
    // Half's field of view is never set, so 60 is the value a new camera starts with.
    EXPECT_EQ(points[1].fieldOfView, 60.0f);
    EXPECT_EQ(points[1].pixelHeight, 32);
    EXPECT_EQ(points[1].bias, 0.0f);
}

TEST_F(RenderManagerTest, ACameraWithATargetTextureRendersFirstAndIsListedLast)
{
    RenderTexture* texture = CreateObjectOfType<RenderTexture>(kMemTexture);
    // Depth alone would put this camera first, -5 against 3. The off-screen one still renders
    // before it, so the target texture outweighs depth across the two groups.
    NewCamera("Screen", -5.0f);
    Camera* offscreen = NewCamera("Offscreen", 3.0f);
    offscreen->SetTargetTexture(texture->GetInstanceID());
    EXPECT_EQ(Names(GetRenderManager().GetOffScreenCameras()), (std::vector<std::string>{"Offscreen"}));
    Frame();
    EXPECT_EQ(Only("pre "), (std::vector<std::string>{"pre Offscreen", "pre Screen"}));

    Camera* all[4] = {};
    ASSERT_EQ(GetRenderManager().GetAllCamerasCount(), 2);
    // The array has room for four, but the result is the number of cameras written, here 2: the
    // on-screen one at index 0, the off-screen one at index 1.
    ASSERT_EQ(GetRenderManager().GetAllCameras(all, 4), 2);
    EXPECT_EQ(all[1], offscreen) << "off-screen cameras after every on-screen one";
    // The camera lets go of the texture before it is destroyed, so it is not left with the ID of a
    // dead object.
    offscreen->SetTargetTexture(0);
    DestroySingleObject(texture);
}

// A light moved since the last render is current before any camera culls
// (the once-a-frame preparation of "PostLateUpdate/UpdateAllRenderers").
TEST_F(RenderManagerTest, TheFramePreparationBringsMovedLightsIn)
{
    NewCamera("Camera");
    GameObject* go = CreateGameObjectWithComponents("Moved", "Transform", "Light", nullptr);
    Light* light = go->QueryComponent<Light>();
    // The first preparation sets the baseline: the new light counts as unchanged, so the later
    // false result can only come from the move.
    PrepareCameraRender();
    ASSERT_TRUE(GetLightManager()->IsLightTransformUnchanged(*light));
    go->QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_FALSE(GetLightManager()->IsLightTransformUnchanged(*light));
    PrepareCameraRender();
    EXPECT_TRUE(GetLightManager()->IsLightTransformUnchanged(*light));
    // Checks the stored matrix as well as the unchanged state, so marking the light as current
    // without updating its data would fail.
    EXPECT_EQ(light->GetLightData().m_LocalToWorld.GetPosition().y, 2.0f);
    DestroyObjectHighLevel(go, true);
}

TEST_F(RenderManagerTest, OnlyDisplayZeroRendersWhateverDisplayACameraNames)
{
    Camera* second = NewCamera("Second");
    StoredDisplay stored;
    ASSERT_TRUE(LightingTest::ReadStored(*second, stored, "Camera"));
    ASSERT_EQ(second->GetStoredTargetDisplay(), 1);
    GetRenderManager().RenderDisplayCameras(1, nullptr);
    EXPECT_TRUE(Only("pre ").empty()) << "display 1 renders no camera";
    // The log needs no clearing here, because the call for display 1 was just shown to add no "pre
    // " entry.
    GetRenderManager().RenderDisplayCameras(0, nullptr);
    EXPECT_EQ(Only("pre "), (std::vector<std::string>{"pre Second"}));
}

TEST_F(RenderManagerTest, StacksGroupEqualViewportsAndDecideTheirTarget)
{
    Camera* a = NewCamera("A");
    Camera* b = NewCamera("B");
    Camera* c = NewCamera("C");
    Camera* d = NewCamera("D");
    // Only neighbours are grouped. A and B share the full viewport and form stack 0, C with its
    // half width forms stack 1, and D, though equal to A, comes after C and forms stack 2.
    c->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    for (Camera* camera : {a, b, c, d})
        ids.push_back(camera->GetInstanceID());
    std::vector<CameraStack> stacks;
    BuildCameraStacks(ids, stacks);
    ASSERT_EQ(stacks.size(), 3u) << "a later camera matching the first opens a stack of its own";
    EXPECT_EQ(stacks[0].cameras.size(), 2u);

    // The quality level's MSAA count, held to 1..8 where the device can.
    GetGraphicsCaps().gles.hasMSAA = true;
    // Each pair is the quality setting and the expected sample count: 16 is cut to 8, 0 is raised
    // to 1, and 4 passes unchanged.
    const int levels[][2] = {{16, 8}, {0, 1}, {4, 4}};
    for (const auto& level : levels)
    {
        quality->FindCurrent()->antiAliasing = level[0];
        EXPECT_EQ(GetQualityMSAASampleCount(), level[1]) << level[0];
    }

    // Deferred stacks never multisample; a plain forward camera with MSAA
    // allowed draws straight into the back buffer.
    quality->FindCurrent()->antiAliasing = 4;
    a->SetAllowMSAA(true);
    // Path 3 makes the stack deferred, so msaa must stay false even though the level asks for 4
    // samples and A allows it.
    a->SetRenderingPath(3);
    BuildCameraStacks(ids, stacks);
    EXPECT_TRUE(stacks[0].deferred);
    EXPECT_FALSE(stacks[0].msaa);
    a->SetRenderingPath(1);
    b->SetRenderingPath(1);
    // A stack holds what was decided when it was built, so camera changes show only after building
    // again.
    BuildCameraStacks(ids, stacks);
    EXPECT_TRUE(stacks[0].msaa);
    CameraStackRenderingState state;
    state.InitFromStack(stacks[0], true);
    EXPECT_EQ(state.GetTargetType(), kCameraStackTargetBackBuffer);
    // The back buffer is not a RenderTexture, so null is the expected answer for this target type.
    EXPECT_EQ(state.GetTargetTexture(false), nullptr);
    a->SetHDR(true);
    a->SetForceIntoRT(true);
    BuildCameraStacks(ids, stacks);
    CameraStackRenderingState forced;
    forced.InitFromStack(stacks[0], true);
    EXPECT_EQ(forced.GetTargetType(), kCameraStackTargetIntermediate);
    // TearDown does not touch this capability flag, so the test switches it off itself.
    GetGraphicsCaps().gles.hasMSAA = false;
}

TEST_F(RenderManagerTest, ABuiltinTextureTypeIsMadeOncePerStack)
{
    CameraStackRenderingState state;
    RenderTexture* first = GetTemporaryBuiltinRenderTexture(state, 3, 32, 32, 2, 0, 0, 0, 1);
    ASSERT_NE(first, nullptr);
    // The same type, 3, asked of the same state returns the same texture instead of a second one.
    EXPECT_EQ(GetTemporaryBuiltinRenderTexture(state, 3, 32, 32, 2, 0, 0, 0, 1), first);
    EXPECT_EQ(GetCachedBuiltinRenderTexture(state, 3), first);
    state.ReleaseTextures();
    // The cached lookup never makes a texture, so null shows that the release emptied the state's
    // entry. The pointer in first must not be used from here on.
    EXPECT_EQ(GetCachedBuiltinRenderTexture(state, 3), nullptr);
}

TEST_F(RenderManagerTest, NestedRendersOfOneCameraAreIgnoredOnDemandAndRefusedInsideARender)
{
    Camera* camera = NewCamera("Nested");
    LogRecorder log;
    int nested = 0;
    Probe(*camera).onPostRender = [&] {
        // The counter lets only the first post-render message start a nested render. Without it, a
        // nested render that did run would send the message again and recurse without end.
        if (nested++ == 0)
            camera->RenderOnDemand(kRenderFlagSetupTarget, 0, 0, &s_RecordingLoop);
    };
    camera->RenderOnDemand(kRenderFlagSetupTarget, 0, 0, &s_RecordingLoop);
    EXPECT_EQ(Only("loop "), (std::vector<std::string>{"loop Nested"})) << "the on-demand render inside one is ignored";
    const char* kRefused = "Attempting to render from camera 'Nested' that is currently being used to render. Create a "
                           "copy of the camera (Camera.CopyFrom) if you wish to do this.";
    // An on-demand render inside another on-demand one is dropped silently: one loop entry and no
    // error.
    EXPECT_EQ(log.Count(kRefused), 0);

    nested = 0;
    s_Log.clear();
    // Here the outer render is the manager's own frame. The same nested call is again not carried
    // out, but this time the error is logged once.
    Frame();
    EXPECT_EQ(Only("loop ").size(), 1u);
    EXPECT_EQ(log.Count(kRefused), 1);
}

TEST_F(RenderManagerTest, ACameraLeftInvalidByOnPreRenderDrawsNothingAndRendersAgainNextFrame)
{
    Camera* camera = NewCamera("Moved");
    // In normalized coordinates the screen spans 0 to 1, so a rectangle starting at 2, 2 lies
    // wholly outside it and leaves the camera nothing to draw to.
    Probe(*camera).onPreRender = [&] { camera->SetNormalizedViewportRect(Rectf(2, 2, 1, 1)); };
    LogRecorder log;
    const char* kInvalid = "After executing OnPreRender callback, Camera 'Moved' is no longer valid to use for rendering.";
    Frame();
    EXPECT_EQ(log.Count(kInvalid), 1);
    EXPECT_TRUE(Only("loop ").empty());
    // The early exit must also end the in-progress state, or the next frame's render would be
    // refused as nested.
    EXPECT_FALSE(camera->IsRenderInProgress());

    // Both the action and the rectangle have to be reset, since the action would move the viewport
    // off the screen again in the next frame.
    Probe(*camera).onPreRender = nullptr;
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    Frame();
    EXPECT_EQ(Only("loop "), (std::vector<std::string>{"loop Moved"}));
    // The recorder spans both frames, so a count still at 1 means the second frame added no
    // message.
    EXPECT_EQ(log.Count(kInvalid), 1);
    EXPECT_EQ(log.Count("Attempting to render from camera 'Moved' that is currently being used to render. Create a "
                        "copy of the camera (Camera.CopyFrom) if you wish to do this."),
              0)
        << "not refused as nested";
}

TEST_F(RenderManagerTest, TheRoadsStepsComeInOrderAndFollowTheFlags)
{
    Camera* camera = NewCamera("Road");
    // NewCamera adds no GUI layer, and without one the queued element would have nothing to draw
    // it for this camera.
    ASSERT_NE(AddComponentByName(camera->GetGameObject(), "GUILayer", nullptr), nullptr);
    NewGUIElement();
    GetRenderManager().RenderDisplayCameras(0, &RecordCallback);
    // The image effects' events come between the flares' and the GUI layer.
    EXPECT_EQ(s_Log, (std::vector<std::string>{"pre Road", "loop Road", "post Road", "event 23", "callback", "event 24",
                                               "event 18", "event 19", "gui", "event 20"}));

    // A disabled camera still renders on demand; with a replacement shader
    // neither messages nor the GUI layer.
    camera->SetEnabled(false);
    s_Log.clear();
    camera->RenderOnDemand(kRenderFlagSetupTarget, 0, 0, &s_RecordingLoop);
    EXPECT_EQ(Only("loop "), (std::vector<std::string>{"loop Road"}));
    s_Log.clear();
    // The nonzero second argument selects a replacement shader. Compared with the full list above,
    // the messages, events 23 and 24 and the GUI entry are gone, while the loop and events 18, 19
    // and 20 remain.
    camera->RenderOnDemand(kRenderFlagSetupTarget, 4242, 0, &s_RecordingLoop);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"loop Road", "event 18", "event 19", "event 20"}));
}
}

/*
 * Exercises the camera component: viewport and clip limits, projections and gate fitting, stored
 * data, culling and the textures that command buffers see. Tests run on a 200 x 100 screen with a
 * fresh quality level, so the expected pixels and shadow range follow from numbers given here. A
 * probe component runs code from inside the pre-cull message, which provokes nested and
 * self-disabling culls; its type and callback are registered through the start options before a
 * test creates it by name. Game objects from NewCamera belong to the fixture, while bare objects
 * made in a test are destroyed there.
 */
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Camera/CameraStack.h"

#include <cmath>
#include <functional>
#include <string>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderTargetReleaseHooks.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "testing/EngineTestEnvironment.h"

namespace CameraTestsFile
{
// Runs a test-chosen action when its game object hears "OnPreCull".
class PreCullProbe : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(PreCullProbe, Vezoz::Component)
public:
    explicit PreCullProbe(MemLabelId label) : Vezoz::Component(label) {}
    // May be empty, in which case the probe just counts; a test can swap the action between culls.
    std::function<void()> onPreCull;
    int calls = 0;
};
RUNTIME_TYPE_RECORD(PreCullProbe, &Vezoz::Component::s_TypeRecord, "PreCullProbe", "", 920101, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace
{
    void OnPreCull(void* receiver, int, MessageData&)
    {
        // The receiver is taken as an Object pointer passed through void, so it is turned back
        // into Object first and then cast down to the probe.
        PreCullProbe* probe = static_cast<PreCullProbe*>(static_cast<Object*>(receiver));
        ++probe->calls;
        if (probe->onPreCull)
            probe->onPreCull();
    }
    void RegisterTypes() { RegisterTypeWithModule(PreCullProbe::s_TypeRecord, "Core", ProduceHelper<PreCullProbe>); }
    void RegisterMessages()
    {
        GetMessageHandler().RegisterMessageCallback(PreCullProbe::GetTypeStatic(), kMsgOnPreCull, OnPreCull, nullptr);
    }
    void FillOptions(EngineStartOptions& options)
    {
        // The probe's type is registered here so that CreateGameObjectWithComponents can find
        // "PreCullProbe" by name.
        options.registerNativeTypes.push_back(&RegisterTypes);
        options.registerMessageCallbacks.push_back(&RegisterMessages);
    }
    const EngineTestSetup s_Setup(&FillOptions);

    using LightingTest::LogRecorder;
    using LightingTest::ReadStored;

    class FixedScreen : public ScreenManager
    {
    public:
        // With the height of 100 this gives an aspect of 2, and the viewport test's pixel
        // rectangles are fractions of these two sizes.
        int GetWidth() const override { return 200; }
        int GetHeight() const override { return 100; }
    };

    // A 200 x 100 screen and a quality level of our own while a test runs.
    class CameraTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            m_PreviousQuality = GetQualitySettingsOrNull();
            quality = CreateObjectOfType<QualitySettings>(kMemManager);
            SetManagerInSlot(kQualitySettingsSlot, quality);
            // The new settings get one level, and index 0 selects it. FindCurrent must then be
            // non-null, because the shadow test dereferences its result.
            quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
            quality->SetCurrentIndexValue(0);
            ASSERT_NE(quality->FindCurrent(), nullptr);
        }
        void TearDown() override
        {
            // Cameras go first, while the test's screen and quality settings are still installed.
            for (GameObject* go : m_Objects)
                DestroyObjectHighLevel(go, true);
            // The slot gets its old manager back, possibly null, before the test's settings are
            // destroyed, so it does not keep a dead pointer.
            SetManagerInSlot(kQualitySettingsSlot, m_PreviousQuality);
            DestroySingleObject(quality);
            SetScreenManager(m_PreviousScreen);
        }
        Camera* NewCamera(const char* name = "Camera", bool withProbe = false)
        {
            // The trailing nullptr ends the variable-length list of component names.
            GameObject* go = withProbe ? CreateGameObjectWithComponents(name, "Transform", "Camera", "PreCullProbe", nullptr)
                                       : CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
            m_Objects.push_back(go);
            return go->QueryComponent<Camera>();
        }

        QualitySettings* quality = nullptr;

    private:
        FixedScreen m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        QualitySettings* m_PreviousQuality = nullptr;
        std::vector<GameObject*> m_Objects;
    };

    // A stored record that calls itself "Camera" and holds a single field, so ReadStored can hand
    // a camera just this value.
    struct StoredDisplay
    {
        int32_t m_TargetDisplay = 3;
        static const char* GetTypeString() { return "Camera"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
        }
    };
    // The same kind of record with the flag under the name "is ortho graphic", which the camera
    // must still accept.
    struct OldName
    {
        bool orthographic = true;
        static const char* GetTypeString() { return "Camera"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(orthographic, "is ortho graphic");
        }
    };

    // For matrices that reach the same value by different arithmetic, where exact equality could
    // fail on rounding.
    bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b) { return Matrix4x4f::CompareApproximately(a, b, 1e-5f); }
}

TEST_F(CameraTest, ViewportDecidesWhetherItRendersAndCutsThePixelRectangle)
{
    struct Case
    {
        Rectf viewport;
        bool renders;
        Rectf pixels;
    };
    // The viewport is clipped to the 0 to 1 square and then scaled by the screen. In the last row
    // x = 0.25 * 200 = 50 and y = 0.5 * 100 = 50; the height of 1 is cut to the 0.5 that is left,
    // which gives 50. A rectangle with no width after clipping does not render, even if its own
    // width is 1, as in the second row.
    const Case cases[] = {
        {Rectf(0, 0, 0, 1), false, Rectf(0, 0, 0, 100)},
        {Rectf(1, 0, 1, 1), false, Rectf(200, 0, 0, 100)},
        {Rectf(-0.5f, 0, 1, 1), true, Rectf(0, 0, 100, 100)},
        {Rectf(0.25f, 0.5f, 0.5f, 1), true, Rectf(50, 50, 100, 50)},
    };
    Camera* camera = NewCamera();
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        EXPECT_EQ(camera->CanRender(), c.renders) << c.viewport.x << " " << c.viewport.width;
        EXPECT_EQ(camera->GetCameraRect(false), c.pixels) << c.viewport.x << " " << c.viewport.width;
    }
}

TEST_F(CameraTest, ConsistencyCheckAndSettersClampClipPlanesAndFieldOfView)
{
    Camera* camera = NewCamera();
    camera->SetNear(5.0f);
    camera->SetFar(1.0f);
    camera->CheckConsistency();
    // A far plane in front of the near one is moved to near + 0.01, so 1 becomes 5.01.
    EXPECT_FLOAT_EQ(camera->GetFar(), 5.01f);

    camera->SetNear(0.0f);
    camera->CheckConsistency();
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.01f) << "a perspective near plane of 0";
    camera->SetOrthographic(true);
    // Set to 0 again, since the perspective check above raised it to 0.01.
    camera->SetNear(0.0f);
    camera->CheckConsistency();
    EXPECT_EQ(camera->GetNear(), 0.0f) << "an orthographic near plane of 0 stays";

    // Pairs of the value set and the value read back. No CheckConsistency call comes between them,
    // so the setter itself must clamp.
    const float stored[][2] = {{0.0f, 0.00001f}, {200.0f, 179.0f}, {45.0f, 45.0f}};
    for (const auto& c : stored)
    {
        camera->SetFieldOfView(c[0]);
        EXPECT_FLOAT_EQ(camera->GetFieldOfView(), c[1]) << c[0];
    }
}

TEST_F(CameraTest, PhysicalCamerasClearOrthographicAndFitTheGate)
{
    Camera* camera = NewCamera();
    camera->SetOrthographic(true);
    // Physical mode and orthographic exclude each other here: switching the first on clears the
    // second.
    camera->SetPhysicalMode(true);
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_TRUE(camera->IsPhysicalMode());

    // The sensor is 36 x 24 (aspect 1.5): aspect 2 is wider, 1 narrower.
    const float f = camera->GetFocalLength();
    // Fitting by width turns the sensor width into a height at the given aspect: 36 / 2 = 18 for
    // aspect 2 and 36 / 1 = 36 for aspect 1. Half of that over the focal length is the tangent of
    // half the angle, and 57.29578 turns radians into degrees.
    const float horizontal2 = 2.0f * std::atan(36.0f / 2.0f * 0.5f / f) * 57.29578f;
    const float vertical = 2.0f * std::atan(24.0f * 0.5f / f) * 57.29578f;
    const float horizontal1 = 2.0f * std::atan(36.0f / 1.0f * 0.5f / f) * 57.29578f;
    struct Case
    {
        int gate;
        float aspect;
        float fitted;
    };
    // Fill takes the smaller of the two heights and overscan the larger. At aspect 2 the choice is
    // between 18 and 24, at aspect 1 between 36 and 24.
    const Case cases[] = {
        {kGateFitFill, 2.0f, horizontal2},
        {kGateFitFill, 1.0f, vertical},
        {kGateFitOverscan, 2.0f, vertical},
        {kGateFitOverscan, 1.0f, horizontal1},
    };
    for (const Case& c : cases)
    {
        camera->SetGateFit(c.gate);
        camera->SetAspect(c.aspect);
        EXPECT_NEAR(camera->GetFittedFieldOfView(), c.fitted, 1e-3f) << c.gate << " " << c.aspect;
    }
}

TEST_F(CameraTest, ObliqueProjectionsStayOffTheSkyboxAndForceForward)
{
    Camera* camera = NewCamera();
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, because the capabilities outlive this test and the fixture does not restore
    // them.
    const GraphicsCaps saved = caps;
    caps.hasDeferredShading = true;
    camera->SetRenderingPath(3);
    EXPECT_EQ(camera->ResolveRenderingPath(), 3);

    // A plain perspective matrix also becomes the skybox's projection; the oblique one further
    // down must not.
    Matrix4x4f plain;
    plain.SetPerspective(50.0f, 2.0f, 1.0f, 100.0f);
    camera->SetProjectionMatrix(plain);
    EXPECT_FALSE(camera->IsSkyboxProjectionImplicit());
    EXPECT_TRUE(SameMatrix(camera->GetSkyboxProjection(), plain));

    // Starts again from the implicit state, so the next checks do not rest on what the plain
    // matrix left behind.
    camera->RestoreImplicitProjection();
    Matrix4x4f oblique = plain;
    // A non-zero x term in the depth row tilts the near and far planes, which makes the matrix
    // oblique.
    oblique.Get(2, 0) = 0.25f;
    camera->SetProjectionMatrix(oblique);
    EXPECT_TRUE(camera->IsSkyboxProjectionImplicit()) << "an oblique matrix is not the skybox's";
    EXPECT_FALSE(SameMatrix(camera->GetSkyboxProjection(), oblique));
    // The path is still set to 3 and the device still supports it, so the change to 1 comes from
    // the oblique matrix.
    EXPECT_EQ(camera->ResolveRenderingPath(), 1);

    camera->SetOrthographic(false);
    EXPECT_EQ(camera->GetProjectionMatrixMode(), kProjectionExplicit) << "the same orthographic value keeps it";
    EXPECT_TRUE(SameMatrix(camera->GetProjectionMatrix(), oblique));
    // A real change of the orthographic flag drops the explicit matrix, unlike the call with an
    // equal value above.
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->GetProjectionMatrixMode(), kProjectionImplicit);
    caps = saved;
}

TEST_F(CameraTest, ResetKeepsTheCullingMaskAndTheTargetDisplayIsAlwaysZero)
{
    Camera* camera = NewCamera();
    camera->SetCullingMask(0x21u);
    camera->SetFieldOfView(20.0f);
    // Reset puts the field of view back to its default of 60 but leaves the mask that was set
    // before it.
    camera->Reset();
    EXPECT_EQ(camera->GetCullingMask(), 0x21u);
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);

    StoredDisplay stored;
    ASSERT_TRUE(ReadStored(*camera, stored, "Camera"));
    // The stored number survives the read, yet the effective display stays 0; code that needs the
    // saved value must ask for the stored one.
    EXPECT_EQ(camera->GetStoredTargetDisplay(), 3);
    EXPECT_EQ(camera->GetTargetDisplay(), 0);
}

TEST_F(CameraTest, ReleasingATargetTextureLetsEveryCameraGoAndComplainsForEnabledOnes)
{
    const char* kMessage = "Releasing render texture that is set as Camera.targetTexture!";
    Camera* enabled = NewCamera("Enabled");
    Camera* disabled = NewCamera("Disabled");
    Camera* other = NewCamera("Other");
    disabled->SetEnabled(false);
    // Just a number with no texture behind it: the release callback is given the ID and the
    // cameras are matched by it.
    const int32_t texture = 424242;
    enabled->SetTargetTexture(texture);
    disabled->SetTargetTexture(texture);
    other->SetTargetTexture(texture + 1);

    // Created after the cameras are set up, so it records what the release itself logs.
    LogRecorder log;
    GetRenderTextureReleaseCallbacks().Invoke(texture);
    EXPECT_EQ(log.Count(kMessage), 1);
    // Asserted before entries[0] is read. One entry in total also shows that the disabled camera
    // was let go silently.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].instanceID, enabled->GetInstanceID());
    EXPECT_EQ(enabled->GetTargetTextureID(), 0);
    EXPECT_EQ(disabled->GetTargetTextureID(), 0);
    EXPECT_EQ(other->GetTargetTextureID(), texture + 1);
}

TEST_F(CameraTest, OldOrthographicNameAndEveryVisitorRoundTrip)
{
    Camera* camera = NewCamera();
    OldName old;
    ASSERT_TRUE(ReadStored(*camera, old, "Camera"));
    EXPECT_TRUE(camera->GetOrthographic());

    // Made without a game object, which is why the remap pass below sees 0 as its first ID.
    Camera* source = CreateObjectOfType<Camera>();
    source->SetFieldOfView(33.0f);
    source->SetCullingMask(0x55u);
    source->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetTargetTexture(777);
    source->SetFocalLength(35.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    // The first round reads the bytes directly, the second by way of the type tree; both must
    // restore the same values.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        Camera* copy = CreateObjectOfType<Camera>();
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "Camera", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->GetFieldOfView(), 33.0f) << throughTree;
        EXPECT_EQ(copy->GetCullingMask(), 0x55u) << throughTree;
        EXPECT_EQ(copy->GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f)) << throughTree;
        EXPECT_EQ(copy->GetTargetTextureID(), 777) << throughTree;
        EXPECT_EQ(copy->GetFocalLength(), 35.0f) << throughTree;
        DestroySingleObject(copy);
    }

    // The remap pass sees the game object and the target texture, in order.
    struct Doubler : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            // Doubling makes the write-back visible: 777 becomes 1554, while the missing game
            // object's 0 stays 0.
            return id * 2;
        }
        std::vector<int32_t> seen;
    } doubler;
    PPtrRemapVisitor remap(0, true);
    // The visitor is given a pointer to the local functor, so doubler has to live until the
    // transfer is done.
    remap.SetFunctor(&doubler);
    source->TransferRemapPPtrs(remap);
    EXPECT_EQ(doubler.seen, (std::vector<int32_t>{0, 777}));
    EXPECT_EQ(source->GetTargetTextureID(), 1554);
    DestroySingleObject(source);
}

// ---------------------------------------------------------------------------
// Culling parameters

TEST_F(CameraTest, LayerCullDistancesBecomePlaneConstantsOrStaySpherical)
{
    Camera* camera = NewCamera();
    // Layers left at 0 have no distance of their own and fall back to the far plane at 1000.
    float distances[kCullingLayerCount] = {};
    distances[5] = 50.0f;
    camera->SetLayerCullDistances(distances);
    CameraCullingParameters p;
    ASSERT_TRUE(camera->FillCullingParameters(p));
    EXPECT_EQ(p.layerCullType, kLayerCullPlanar);
    // The camera plane through a point 50 units ahead.
    EXPECT_NEAR(Dot(p.cameraPlaneNormal, Vector3f(0, 0, 50)) + p.layerCullDistances[5], 0.0f, 1e-3f);
    EXPECT_NEAR(Dot(p.cameraPlaneNormal, Vector3f(0, 0, 1000)) + p.layerCullDistances[4], 0.0f, 1e-2f);
    EXPECT_FLOAT_EQ(p.layerCullDistances[5], 50.0f);
    EXPECT_FLOAT_EQ(p.layerCullDistances[0], 1000.0f);
    EXPECT_EQ(p.sceneMask, uint64_t(1) << 63);
    EXPECT_EQ(p.flags & (kCullParamsLights | kCullParamsOption), kCullParamsLights | kCullParamsOption);
    EXPECT_EQ(p.noValue, -1.0f);

    // Spherical culling passes the distances through unchanged, so an unset layer stays 0 and does
    // not become 1000.
    camera->SetLayerCullSpherical(true);
    CameraCullingParameters s;
    ASSERT_TRUE(camera->FillCullingParameters(s));
    EXPECT_EQ(s.layerCullType, kLayerCullSpherical);
    EXPECT_EQ(s.layerCullDistances[0], 0.0f);
    EXPECT_EQ(s.layerCullDistances[5], 50.0f);
}

TEST_F(CameraTest, ObliqueCamerasCullWithARebuiltMatrix)
{
    Camera* camera = NewCamera();
    // Taken with the implicit projection first; its worldToClip is the reference for the rebuilt
    // matrix at the end.
    CameraCullingParameters p;
    ASSERT_TRUE(camera->FillCullingParameters(p));
    EXPECT_TRUE(p.cullingWorldToClip == p.worldToClip);
    EXPECT_FALSE(p.obliqueProjection);

    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // Just the depth row changes, so the side planes stay where they were while near and far tilt.
    // That is why the rebuilt culling matrix can be compared with the untilted one.
    oblique.Get(2, 0) = 0.3f;
    oblique.Get(2, 1) = -0.2f;
    camera->SetProjectionMatrix(oblique);
    CameraCullingParameters o;
    ASSERT_TRUE(camera->FillCullingParameters(o));
    EXPECT_TRUE(o.obliqueProjection);
    EXPECT_FALSE(o.cullingWorldToClip == o.worldToClip);
    EXPECT_TRUE(SameMatrix(o.cullingWorldToClip, p.worldToClip)) << "the standard frustum of the same planes";
}

TEST_F(CameraTest, ShadowRangeComesFromTheQualityLevel)
{
    Camera* camera = NewCamera();
    // A reference into the fixture's own settings, so the edits below take effect on the next
    // FillCullingParameters call.
    QualitySetting& level = *quality->FindCurrent();
    level.shadowDistance = 150.0f;
    level.shadows = 2;
    CameraCullingParameters p;
    ASSERT_TRUE(camera->FillCullingParameters(p));
    EXPECT_EQ(p.shadowRange, 150.0f);
    EXPECT_NE(p.flags & kCullParamsShadowCasters, 0u);
    // The far shadow plane lies at the shadow range.
    EXPECT_NEAR(p.shadowCullPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 150)), 0.0f, 1e-3f);

    level.shadows = 0;
    CameraCullingParameters none;
    ASSERT_TRUE(camera->FillCullingParameters(none));
    EXPECT_EQ(none.flags & kCullParamsShadowCasters, 0u);
}

TEST_F(CameraTest, CamerasThatCannotRenderFillNothing)
{
    Camera* camera = NewCamera();
    camera->SetOrthographic(true);
    // An orthographic size of 0 leaves no volume to see, so the camera cannot render.
    camera->SetOrthographicSize(0.0f);
    CameraCullingParameters p;
    // A marker value: a failed call must return before it writes to the record.
    p.cullFarDistance = 12.0f;
    EXPECT_FALSE(camera->FillCullingParameters(p));
    EXPECT_EQ(p.cullFarDistance, 12.0f) << "the record is untouched";
    camera->SetOrthographicSize(5.0f);
    // A near plane of 0 is valid for an orthographic camera, so this fill succeeds.
    camera->SetNear(0.0f);
    EXPECT_TRUE(camera->FillCullingParameters(p));
}

TEST_F(CameraTest, PreCullRecursionAndDisablingAreRefused)
{
    Camera* camera = NewCamera("Recursive", true);
    PreCullProbe* probe = camera->GetGameObject().QueryComponent<PreCullProbe>();
    LogRecorder log;
    // Runs inside the outer Cull, so the inner call meets a camera that is already culling. It is
    // refused with a message, while the outer cull still completes.
    probe->onPreCull = [camera] {
        SceneCullResults inner;
        camera->Cull(inner);
        EXPECT_FALSE(inner.complete);
    };
    {
        SceneCullResults results;
        camera->Cull(results);
        EXPECT_TRUE(results.complete);
    }
    EXPECT_EQ(log.Count("Recursive culling with the same camera is not possible for camera with name 'Recursive'."), 1);

    // Cull has to look at the enabled state again after the message, since the callback can change
    // it.
    probe->onPreCull = [camera] { camera->SetEnabled(false); };
    {
        SceneCullResults results;
        camera->Cull(results);
        EXPECT_FALSE(results.complete) << "disabled in OnPreCull";
    }
    // The previous cull left the camera disabled. The probe still disables it on the message, so
    // the forced cull must not depend on that state.
    camera->SetEnabled(true);
    {
        SceneCullResults results;
        camera->CullForced(0, 0, results);
        EXPECT_TRUE(results.complete) << "an on-demand cull still culls";
    }
    // The refused and abandoned culls must also end the in-progress state, or a later cull would
    // be taken for a recursive one.
    EXPECT_FALSE(camera->IsCullingInProgress());
}

// Command buffers reach the rendering camera's textures by built-in type:
// its target, and the camera stack's textures of the other types; nothing
// while no camera renders.
TEST_F(CameraTest, CommandBuffersFindTheRenderingCamerasBuiltinTextures)
{
    Camera* camera = NewCamera();
    RenderTexture* target = CreateObjectOfType<RenderTexture>();
    RenderTexture* stackTexture = CreateObjectOfType<RenderTexture>();
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc);
    // Prepared before a camera is made current, as the baseline for the lookups below.
    CommandBufferState* idle = CommandBufferState::Prepare(*buffer, nullptr, nullptr, nullptr);
    for (RenderTexture* builtin : idle->builtins)
        EXPECT_EQ(builtin, nullptr) << "no camera renders";
    CommandBufferState::Release(idle);

    // This sets the current target, which is the one the lookup uses, and not the camera's
    // configured target texture.
    camera->SetCurrentTargetTextureID(target->GetInstanceID());
    CameraStackRenderingState stack;
    stack.CacheBuiltinTexture(7, stackTexture);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCameraAndStack(camera, &stack);
    // A new state is prepared after the manager knows the camera and stack. Slot 2 then holds the
    // camera's target and slot 7 the texture cached in the stack.
    CommandBufferState* rendering = CommandBufferState::Prepare(*buffer, nullptr, nullptr, nullptr);
    EXPECT_EQ(rendering->builtins[2], target);
    EXPECT_EQ(rendering->builtins[7], stackTexture);
    EXPECT_EQ(rendering->builtins[3], nullptr) << "no depth texture outside a render";
    CommandBufferState::Release(rendering);
    // The manager was given the address of the local stack, so it must let go before the stack
    // leaves scope. The texture references are dropped next, before the textures are destroyed.
    manager.SetCurrentCameraAndStack(nullptr, nullptr);
    stack.CacheBuiltinTexture(7, nullptr);
    camera->SetCurrentTargetTextureID(0);
    buffer->Release();
    DestroySingleObject(target);
    DestroySingleObject(stackTexture);
}
}

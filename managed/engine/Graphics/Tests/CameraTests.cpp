/*
 * Tests the managed Camera, with Light, GUILayer and GeometryUtility beside it, against real
 * engine components. A test usually creates a game object, adds the component through its managed
 * type and then compares what the managed wrapper answers with the native component, with another
 * overload or with a known value. The fixture swaps in a screen of known size, which decides pixel
 * rectangles and unprojection, and puts the old one back afterwards. Callback tests share one
 * global record and the static delegate fields of Camera, so the record is cleared before use and
 * the fields are reset after each test.
 */
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/GeometryUtility.h"
#include "managed/engine/Graphics/Light.h"
#include "managed/engine/Graphics/Tests/CameraRenderTestSupport.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// Has to be defined before the include below, which expands the list it names. The enumeration
// test uses the resulting icall::Camera to call the engine side without the managed checks.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Camera.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace CameraTestsFile
{

using VezozEngine::Camera;
using VezozEngine::Vector2;
using VezozEngine::Vector3;
using Eye = VezozEngine::Camera::MonoOrStereoscopicEye;
using CameraArray = mrt::Array<mrt::Ref<Camera>>;

namespace
{
    // A screen whose size is plain data, so a test can change it between two calls. Resolution
    // requests are ignored, which keeps the size under the test's control.
    class FixedScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return width; }
        int GetHeight() const override { return height; }
        void RequestResolution(int, int, int, int) override {}
        int width = 320;
        int height = 200;
    };

    class ManagedCamera : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up before the current screen manager is remembered and
            // replaced, so the pointer saved is the one in force once the engine is ready.
            EngineFixture::SetUp();
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
        }
        void TearDown() override
        {
            // These fields are static and outlive the test; a delegate left in one would run for
            // the cameras of later tests.
            Camera::onPreCull = nullptr;
            Camera::onPreRender = nullptr;
            Camera::onPostRender = nullptr;
            // The base is torn down while m_Screen is still installed, so anything asking for the
            // screen size then gets the test's screen. The old manager has to return before the
            // fixture dies, because m_Screen is a member of it.
            EngineFixture::TearDown();
            SetScreenManager(m_PreviousScreen);
        }

        // Goes the way a script would: the managed type object of T is handed to AddComponent, and
        // the result is cast back to T. The peer is therefore bound to a native component, unlike
        // one made with mrt::New.
        template<class T>
        mrt::Ref<T> NewWith(const char* name)
        {
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject(name);
            return mrt::Cast<T>(go->AddComponent(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        static ::Camera& Native(const mrt::Ref<Camera>& camera)
        {
            // The cached pointer is taken as the native base Object first and only then cast down
            // to Camera. The result is dereferenced unchecked, so the camera passed in must be
            // bound to a live component.
            return *static_cast<::Camera*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(camera.Get())));
        }
        // Compares without tolerance, which suits values expected from the same calculation or
        // exact constants.
        static void ExpectEqual(Vector3 a, Vector3 b, const char* what)
        {
            EXPECT_EQ(a.x, b.x) << what;
            EXPECT_EQ(a.y, b.y) << what;
            EXPECT_EQ(a.z, b.z) << what;
        }

        FixedScreen m_Screen;

    private:
        ScreenManager* m_PreviousScreen = nullptr;
    };

    // The callbacks are free functions without access to the fixture, so they report here. Entries
    // survive from test to test, hence the clear at the start of each callback test.
    std::vector<std::string> s_Fired;
    // A camera with instance id 12 is recorded as "first:12", so an entry tells both who ran and
    // for which camera.
    void First(mrt::Ref<Camera> cam) { s_Fired.push_back("first:" + std::to_string(cam->GetInstanceID())); }
    void Second(mrt::Ref<Camera> cam) { s_Fired.push_back("second:" + std::to_string(cam->GetInstanceID())); }
    // Names which callback ran: c pre-cull, r pre-render, p post-render.
    template<char Which> void TaggedFirst(mrt::Ref<Camera> cam) { s_Fired.push_back(std::string(1, Which) + " first:" + std::to_string(cam->GetInstanceID())); }
    // Each letter instantiates a function of its own, so TaggedSecond<'r'> records "r second:12"
    // for a camera with id 12.
    template<char Which> void TaggedSecond(mrt::Ref<Camera> cam) { s_Fired.push_back(std::string(1, Which) + " second:" + std::to_string(cam->GetInstanceID())); }
}

TEST_F(ManagedCamera, PropertiesReachTheCameraComponent)
{
    mrt::Ref<Camera> camera = NewWith<Camera>("cam");
    camera->set_orthographic(true);
    camera->set_orthographicSize(7.5f);
    // As a signed integer -1 has all 32 bits set, so this also shows that the top bit survives the
    // round trip.
    camera->set_cullingMask(-1);
    camera->set_clearFlags(VezozEngine::CameraClearFlags::Depth);
    EXPECT_TRUE(camera->get_orthographic());
    EXPECT_EQ(camera->get_orthographicSize(), 7.5f);
    EXPECT_EQ(camera->get_cullingMask(), -1);
    EXPECT_EQ(camera->get_clearFlags(), VezozEngine::CameraClearFlags::Depth);
    // Compared with the native component instead of fixed numbers, so the test does not depend on
    // the default clip planes.
    EXPECT_EQ(camera->get_nearClipPlane(), Native(camera).GetNear());
    EXPECT_EQ(camera->get_farClipPlane(), Native(camera).GetFar());
    EXPECT_EQ(camera->get_targetDisplay(), 0);
    // The new camera covers the whole screen, so its pixel rectangle takes the fixture's 320 by
    // 200.
    const VezozEngine::Rect pixels = camera->get_pixelRect();
    EXPECT_EQ(pixels.m_Width, 320.0f);
    EXPECT_EQ(pixels.m_Height, 200.0f);
    EXPECT_EQ(camera->get_pixelWidth(), (int32_t)pixels.m_Width);
    EXPECT_EQ(camera->get_pixelHeight(), (int32_t)pixels.m_Height);
}

TEST_F(ManagedCamera, ConversionsDefaultToTheSingleEyeAndRaysDropZ)
{
    mrt::Ref<Camera> camera = NewWith<Camera>("cam");
    const Vector3 p(1.0f, 2.0f, 10.0f);
    ExpectEqual(camera->WorldToScreenPoint(p), camera->WorldToScreenPoint(p, Eye::Mono), "screen point");
    ExpectEqual(camera->WorldToViewportPoint(p), camera->WorldToViewportPoint(p, Eye::Mono), "viewport point");
    // The two rays share x and y but the first point carries a z of 100. Equal origins and
    // directions show that z plays no part.
    const VezozEngine::Ray far = camera->ScreenPointToRay(Vector3(3.0f, 4.0f, 100.0f));
    const VezozEngine::Ray flat = camera->ScreenPointToRay(Vector2(3.0f, 4.0f), Eye::Mono);
    ExpectEqual(far.m_Origin, flat.m_Origin, "ray origin");
    ExpectEqual(far.m_Direction, flat.m_Direction, "ray direction");
    EXPECT_FALSE(camera->RaycastTry(flat, 0.0f, -1)) << "no distance, no query";
    EXPECT_FALSE(camera->RaycastTry(flat, 100.0f, -1)) << "no physics module";
    EXPECT_FALSE(camera->RaycastTry2D(flat, 100.0f, -1));
}

TEST_F(ManagedCamera, ScreenToWorldOutsideTheFrustumLogsAndStillAnswers)
{
    mrt::Ref<Camera> camera = NewWith<Camera>("cam");
    TakeLog();
    // (160, 100) is the middle of the 320 by 200 screen and 5 the distance from the camera. The
    // camera has not been moved, so the world point keeps z near 5, with a small tolerance for the
    // matrix arithmetic.
    const Vector3 inside = camera->ScreenToWorldPoint(Vector3(160.0f, 100.0f, 5.0f));
    EXPECT_FALSE(Logged("out of view frustum"));
    EXPECT_NEAR(inside.z, 5.0f, 1e-4f);
    // A screen of no size leaves no frustum to unproject into.
    m_Screen.width = 0;
    m_Screen.height = 0;
    // Starts at a value the call should not return, so the zeros checked below must come from the
    // engine.
    Vector3 outside(9.0f, 9.0f, 9.0f);
    outside = camera->ScreenToWorldPoint(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Logged("Screen position out of view frustum (screen pos 1.000000, 2.000000, 3.000000) (Camera rect 0 0 0 0)"));
    ExpectEqual(outside, Vector3(0.0f, 0.0f, 0.0f), "the engine's answer is still written");
}

TEST_F(ManagedCamera, EnumerationChecksTheArray)
{
    // With no camera the result is an empty array, not null, so callers can read its length at
    // once.
    EXPECT_EQ(Camera::get_allCameras()->Length(), 0) << "no camera";
    mrt::Ref<Camera> a = NewWith<Camera>("a");
    mrt::Ref<Camera> b = NewWith<Camera>("b");
    ASSERT_EQ(Camera::get_allCamerasCount(), 2);
    mrt::Ref<CameraArray> all = Camera::get_allCameras();
    ASSERT_EQ(all->Length(), 2);
    // Both cameras have the same depth here, so either order is accepted.
    EXPECT_TRUE(((*all)[0] == a && (*all)[1] == b) || ((*all)[0] == b && (*all)[1] == a));

    mrt::Ref<CameraArray> exact = CameraArray::New(2);
    EXPECT_EQ(Camera::GetAllCameras(exact), 2);
    EXPECT_TRUE((*exact)[0] && (*exact)[1]);
    // One slot more than there are cameras: the return value is the number written, 2, and the
    // third slot stays null.
    mrt::Ref<CameraArray> longer = CameraArray::New(3);
    EXPECT_EQ(Camera::GetAllCameras(longer), 2);
    EXPECT_FALSE((*longer)[2]);

    // One slot for two cameras. The managed check throws before the engine call, which is why the
    // slot is still empty afterwards.
    mrt::Ref<CameraArray> shorter = CameraArray::New(1);
    EXPECT_THROW(Camera::GetAllCameras(shorter), mrt::ArgumentException::Throwable);
    EXPECT_FALSE((*shorter)[0]) << "nothing written";
    EXPECT_THROW(Camera::GetAllCameras(nullptr), mrt::NullReferenceException::Throwable);

    // The engine side writes no further than the array it is given.
    EXPECT_EQ(icall::Camera::GetAllCamerasImpl(shorter.Get()), 1);
    EXPECT_TRUE((*shorter)[0]);
    // Written as try and catch because the parameter name inside the exception is checked too. A
    // normal return reaches ADD_FAILURE, and another exception type leaves the test and fails it.
    try
    {
        icall::Camera::GetAllCamerasImpl(nullptr);
        ADD_FAILURE() << "a null array is refused";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "cam");
    }
}

TEST_F(ManagedCamera, DepthReordersOnlyEnabledCameras)
{
    mrt::Ref<Camera> a = NewWith<Camera>("a");
    mrt::Ref<Camera> b = NewWith<Camera>("b");
    // The depths run against the order of creation, so finding b first can only come from the
    // sorting.
    a->set_depth(5.0f);
    b->set_depth(1.0f);
    mrt::Ref<CameraArray> all = Camera::get_allCameras();
    EXPECT_EQ((*all)[0], b) << "lower depth first";
    EXPECT_EQ((*all)[1], a);

    b->set_enabled(false);
    // While disabled, b is out of the list but keeps its new depth. Enabling it again places it by
    // that value: a at 5, then b at 9.
    b->set_depth(9.0f);
    EXPECT_EQ(b->get_depth(), 9.0f) << "stored";
    EXPECT_EQ(Camera::get_allCamerasCount(), 1);
    b->set_enabled(true);
    all = Camera::get_allCameras();
    EXPECT_EQ((*all)[0], a);
    EXPECT_EQ((*all)[1], b);
}

TEST_F(ManagedCamera, MainIsTheFirstEnabledCameraOfTheTaggedList)
{
    EXPECT_FALSE(Camera::get_main());
    mrt::Ref<Camera> a = NewWith<Camera>("a");
    mrt::Ref<Camera> b = NewWith<Camera>("b");
    EXPECT_FALSE(Camera::get_main()) << "untagged";
    Native(a).GetGameObject().SetTag(5);
    Native(b).GetGameObject().SetTag(5);
    // The order of the tag search is not assumed. The test runs the search itself and names the
    // cameras after it: if the first object found is b's, then b is first and a is second.
    dynamic_array<::GameObject*> tagged(kMemTempAlloc);
    FindActiveGameObjectsWithTag(5, tagged);
    ASSERT_EQ(tagged.size(), 2u);
    mrt::Ref<Camera> first = tagged[0] == &Native(a).GetGameObject() ? a : b;
    mrt::Ref<Camera> second = first == a ? b : a;
    EXPECT_EQ(Camera::get_main(), first);
    // The first object keeps its tag and its place in the search, so get_main has to pass over its
    // disabled camera and go on to the next.
    first->set_enabled(false);
    EXPECT_EQ(Camera::get_main(), second);
}

TEST_F(ManagedCamera, StaticCallbacksRunInTheOrderAdded)
{
    mrt::Ref<Camera> camera = NewWith<Camera>("cam");
    s_Fired.clear();
    CameraCullingRequest request;
    request.camera = &Native(camera);
    // Pre-cull enters through the native camera, which has to find the managed method by name; the
    // other two are fired directly on the managed side. With all fields null, none of them may
    // fail.
    Native(camera).SendOnPreCull(request);
    Camera::FireOnPreRender(camera);
    Camera::FireOnPostRender(camera);
    EXPECT_TRUE(s_Fired.empty()) << "no subscriber";

    const std::string id = std::to_string(camera->GetInstanceID());
    using Callback = Camera::CameraCallback;
    // Pointers to the static fields let one loop assign all three. Combine keeps its arguments in
    // order, so each field runs First and then Second.
    for (mrt::Ref<Callback>* field : {&Camera::onPreCull, &Camera::onPreRender, &Camera::onPostRender})
        *field = Callback::Combine(Callback::Create(&First), Callback::Create(&Second));
    Native(camera).SendOnPreCull(request);
    EXPECT_EQ(s_Fired, (std::vector<std::string>{"first:" + id, "second:" + id})) << "through the engine's name";
    s_Fired.clear();
    Camera::FireOnPreRender(camera);
    Camera::FireOnPostRender(camera);
    // Both stages use the same two functions, so this shows the order within a stage but not which
    // stage ran; the tagged callbacks of the next test show that.
    EXPECT_EQ(s_Fired, (std::vector<std::string>{"first:" + id, "second:" + id, "first:" + id, "second:" + id}));
}

TEST_F(ManagedCamera, ARenderedCameraRaisesTheThreeCallbacksInTurn)
{
    // Has to be alive for both renders below, as it supplies the device and the global shader
    // state they use. Declared first, it is also destroyed last.
    GraphicsApiTest::ScopedEmptyCameraRender rendering;

    mrt::Ref<Camera> camera = NewWith<Camera>("cam");
    s_Fired.clear();
    camera->Render();
    EXPECT_TRUE(s_Fired.empty()) << "no subscriber";

    using Callback = Camera::CameraCallback;
    Camera::onPreCull = Callback::Combine(Callback::Create(&TaggedFirst<'c'>), Callback::Create(&TaggedSecond<'c'>));
    Camera::onPreRender = Callback::Combine(Callback::Create(&TaggedFirst<'r'>), Callback::Create(&TaggedSecond<'r'>));
    Camera::onPostRender = Callback::Combine(Callback::Create(&TaggedFirst<'p'>), Callback::Create(&TaggedSecond<'p'>));
    camera->Render();
    const std::string id = std::to_string(camera->GetInstanceID());
    // One render gives six entries: both pre-cull callbacks, then both pre-render, then both
    // post-render.
    EXPECT_EQ(s_Fired, (std::vector<std::string>{"c first:" + id, "c second:" + id, "r first:" + id, "r second:" + id,
                                                 "p first:" + id, "p second:" + id}));
}

TEST_F(ManagedCamera, UnboundPeersRaiseNullReference)
{
    mrt::Ref<Camera> camera = mrt::New<Camera>();
    EXPECT_THROW(camera->get_depth(), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(camera->WorldToScreenPoint(Vector3(0.0f, 0.0f, 0.0f)), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(camera->Render(), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(mrt::New<VezozEngine::Light>()->get_color(), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(mrt::New<VezozEngine::GUILayer>()->HitTest(Vector3(0.0f, 0.0f, 0.0f)), mrt::NullReferenceException::Throwable);
}

TEST_F(ManagedCamera, LightColourReadsBack)
{
    mrt::Ref<VezozEngine::Light> light = NewWith<VezozEngine::Light>("light");
    // The components are sums of powers of two, which a float holds exactly, so they can be
    // compared for equality after the round trip.
    light->set_color(VezozEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    const VezozEngine::Color c = light->get_color();
    EXPECT_EQ(c.r, 0.25f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.75f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST_F(ManagedCamera, FrustumPlanesCheckTheArrayAndFillItInPlace)
{
    using VezozEngine::GeometryUtility;
    using PlaneArray = GeometryUtility::PlaneArray;
    const VezozEngine::Matrix4x4 m = VezozEngine::Matrix4x4::get_identity();
    // A frustum has six planes, so five slots are refused as a bad argument, while null has an
    // exception type of its own.
    EXPECT_THROW(GeometryUtility::CalculateFrustumPlanes(m, PlaneArray::New(5)), mrt::ArgumentException::Throwable);
    EXPECT_THROW(GeometryUtility::CalculateFrustumPlanes(m, nullptr), mrt::ArgumentNullException::Throwable);
    mrt::Ref<PlaneArray> planes = PlaneArray::New(6);
    GeometryUtility::CalculateFrustumPlanes(m, planes);
    // The identity's box: left is x = -1, i.e. normal +x at distance 1.
    EXPECT_EQ((*planes)[0].m_Normal.x, 1.0f);
    // The normals point inward: at the centre normal times position plus distance is 0 + 1 = 1,
    // positive and inside, while x = -2 gives -1, outside. The right plane at index 1 therefore
    // faces -x.
    EXPECT_EQ((*planes)[0].m_Distance, 1.0f);
    EXPECT_EQ((*planes)[1].m_Normal.x, -1.0f);

    // A camera moved and turned, so that the two orders of the product differ.
    mrt::Ref<Camera> camera = NewWith<Camera>("cam");
    camera->get_transform()->set_position(Vector3(3.0f, -2.0f, 5.0f));
    camera->get_transform()->set_rotation(VezozEngine::Quaternion::Euler(10.0f, 30.0f, 0.0f));
    mrt::Ref<PlaneArray> fromCamera = GeometryUtility::CalculateFrustumPlanes(camera);
    mrt::Ref<PlaneArray> fromMatrix = PlaneArray::New(6);
    // Projection times world-to-camera takes a point into camera space first and projects it
    // second. This has to match the camera overload exactly.
    GeometryUtility::CalculateFrustumPlanes(camera->get_projectionMatrix() * camera->get_worldToCameraMatrix(), fromMatrix);
    mrt::Ref<PlaneArray> swapped = PlaneArray::New(6);
    GeometryUtility::CalculateFrustumPlanes(camera->get_worldToCameraMatrix() * camera->get_projectionMatrix(), swapped);
    bool differs = false;
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ((*fromCamera)[i].m_Distance, (*fromMatrix)[i].m_Distance) << i;
        ExpectEqual((*fromCamera)[i].m_Normal, (*fromMatrix)[i].m_Normal, "normal");
        // One differing distance among the six is enough. Without it, the equality checks above
        // would also pass for a product taken in the wrong order.
        differs = differs || (*swapped)[i].m_Distance != (*fromMatrix)[i].m_Distance;
    }
    EXPECT_TRUE(differs) << "the fixture tells the orders apart";
    camera->get_transform()->set_position(Vector3(0.0f, 0.0f, 0.0f));
    camera->get_transform()->set_rotation(VezozEngine::Quaternion::get_identity());
    // The array still holds the planes of the earlier pose, so they are computed again. From the
    // origin without rotation the camera looks along +z, which puts the box at z = 10 in view and
    // the one at z = -10 behind it.
    fromCamera = GeometryUtility::CalculateFrustumPlanes(camera);
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(fromCamera, VezozEngine::Bounds(Vector3(0.0f, 0.0f, 10.0f), Vector3(1.0f, 1.0f, 1.0f))));
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(fromCamera, VezozEngine::Bounds(Vector3(0.0f, 0.0f, -10.0f), Vector3(1.0f, 1.0f, 1.0f))));
    EXPECT_EQ((int32_t)VezozEngine::LayerMask(-1), -1);
}

}

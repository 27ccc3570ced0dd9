/*
 * Checks which graphics a raycaster reports for a pointer position, in what order, and what each
 * result record holds. The engine's answers about screen, mouse and camera are replaced by
 * functions that read one shared record, so a test sets a field and the next cast sees it. The
 * fixture resets that record around each test, builds a canvas with its raycaster, places graphics
 * at chosen depths and casts through a fresh pointer event. Counting graphics show how far a
 * candidate got before it was refused. Tests that need physics put their own callbacks into the
 * shared methods cache.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/UI/CanvasGroup.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "managed/ui/Utility/ReflectionMethodsCache.h"
#include "testing/TestClasses.h"

namespace GraphicRaycasterTestsFile
{
    using namespace UiTest;
    using VE::Vector2;
    using VE::Vector3;
    using Blocking = VUI::GraphicRaycaster::BlockingObjects;
    using Cache = VUI::ReflectionMethodsCache;

    // Counts the raycaster's reads of the flag and calls of the fine test.
    class CountingGraphic : public TestGraphic
    {
        MRT_CLASS(CountingGraphic, TestGraphic)
    public:
        // Both counters are public so that a test can zero them after its set-up and then count
        // only what the cast does.
        int32_t flagReads = 0;
        int32_t fineTests = 0;
        bool get_raycastTarget() override
        {
            // Counting comes first and the base still gives the answer, so the override does not
            // change which graphics are hit.
            ++flagReads;
            return TestGraphic::get_raycastTarget();
        }
        // The costly check for one graphic. A count of zero after a cast means that an earlier,
        // cheaper filter refused the graphic.
        bool Raycast(Vector2 sp, const mrt::Ref<VE::Camera>& eventCamera) override
        {
            ++fineTests;
            return TestGraphic::Raycast(sp, eventCamera);
        }
    };

    // What the faked engine answers; a fake left unset passes the call on
    // to the engine's own function.
    struct Fakes
    {
        // Must agree with the 256 x 256 canvas of NewRaycastCanvas and the divisor in the viewport
        // fake. With all three equal, pixel 0 is viewport 0 and pixel 256 is viewport 1.
        int32_t screenWidth = 256, screenHeight = 256;
        // While x and y are both zero, results carry the event's own position. A non-zero pair
        // takes its place: with (100, 100) here, a cast at (5, 5) reports (100, 100).
        int32_t mouseDisplay = 0, mouseX = 0, mouseY = 0;
        // Null unless a test sets it, and then Camera::get_main answers null too.
        mrt::Ref<VE::Camera> mainCamera;
        // With a camera: the screen maps to the viewport by 1/256, world
        // points project to themselves, rays start at the origin along +z.
        bool cameraGeometry = false;
    };
    // Gives the fakes their state through a function, because they are plain function pointers and
    // cannot capture anything.
    Fakes& TheFakes()
    {
        static Fakes s_Fakes;
        return s_Fakes;
    }

    // The cast is unchecked, so F has to match the registered function's signature exactly.
    template <class F> F Real(const char* name) { return reinterpret_cast<F>(mrt::FindInternalCall(name)); }

    // Registers the replacements once per process; later calls find the static already initialised
    // and do nothing. The replacements therefore stay in place between tests, and only the Fakes
    // record they read changes.
    void InstallFakes()
    {
        static const bool s_Installed = [] {
            using PointIn = bool (*)(void*, mrt::Object*, mrt::Object*);
            // Looked up before the fake is registered under the same name. A later lookup would
            // return the fake, which would then call itself without end. It is static so that the
            // captureless lambda below can still use it.
            static const PointIn s_PointIn = Real<PointIn>("VezozEngine.RectTransformUtility::PointInRectangle_Injected");
            // The unary plus turns the lambda into a plain function pointer, which works only
            // while the lambda captures nothing.
            mrt::RegisterInternalCall("VezozEngine.Screen::get_width", +[]() -> int32_t { return TheFakes().screenWidth; });
            mrt::RegisterInternalCall("VezozEngine.Screen::get_height", +[]() -> int32_t { return TheFakes().screenHeight; });
            // Ignores the position it is asked about: the test alone decides the display, which is
            // the return value, and the place on it, which goes out through the pointers.
            mrt::RegisterInternalCall("VezozEngine.Display::RelativeMouseAtImpl", +[](int32_t, int32_t, int32_t* x, int32_t* y) -> int32_t {
                *x = TheFakes().mouseX;
                *y = TheFakes().mouseY;
                return TheFakes().mouseDisplay;
            });
            mrt::RegisterInternalCall("VezozEngine.Camera::get_main", +[]() -> mrt::Ref<mrt::Object> { return TheFakes().mainCamera; });
            // The world-space test puts its graphics at z 2 to 5, well inside this range of 0.5 to
            // 100.
            mrt::RegisterInternalCall("VezozEngine.Camera::get_nearClipPlane", +[](mrt::Object*) -> float { return 0.5f; });
            mrt::RegisterInternalCall("VezozEngine.Camera::get_farClipPlane", +[](mrt::Object*) -> float { return 100.0f; });
            // Pixel 128 gives viewport 0.5, while z passes through unscaled.
            mrt::RegisterInternalCall("VezozEngine.Camera::ScreenToViewportPoint_Injected", +[](mrt::Object*, void* in, void* out) {
                const Vector3 p = *static_cast<Vector3*>(in);
                *static_cast<Vector3*>(out) = Vector3(p.x / 256.0f, p.y / 256.0f, p.z);
            });
            mrt::RegisterInternalCall("VezozEngine.Camera::WorldToScreenPoint_Injected",
                                      +[](mrt::Object*, void* in, int32_t, void* out) { *static_cast<Vector3*>(out) = *static_cast<Vector3*>(in); });
            // The ray ignores the pointer position. Starting at the origin and running along +z,
            // it meets a graphic facing it at z = 4 after a distance of exactly 4.
            mrt::RegisterInternalCall("VezozEngine.Camera::ScreenPointToRay_Injected", +[](mrt::Object*, void*, int32_t, void* out) {
                *static_cast<VE::Ray*>(out) = VE::Ray(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
            });
            // Seen through a camera, every rectangle contains the point.
            mrt::RegisterInternalCall("VezozEngine.RectTransformUtility::PointInRectangle_Injected",
                                      +[](void* point, mrt::Object* rect, mrt::Object* camera) -> bool {
                                          // A null camera means an overlay canvas. There the
                                          // engine's own test decides, so the sizes and positions
                                          // given to At matter.
                                          return camera != nullptr ? true : s_PointIn(point, rect, camera);
                                      });
            return true;
        }();
        (void)s_Installed;
    }

    // Fixture holding one canvas and its raycaster. NewRaycastCanvas must run before At or Cast,
    // since both use the members it fills in.
    class Raycasts : public UiTestWorld
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses(+[](mrt::Assembly& a) { a.Register<CountingGraphic>("UiTest", "CountingGraphic"); });
            // Both hit records are the engine's own (its physics modules).
            InstallFakes();
            // Starts from the defaults whatever an earlier test left in the static record.
            TheFakes() = Fakes{};
            UiTestWorld::SetUp();
        }
        void TearDown() override
        {
            // Lets go of the camera reference before the world is torn down, as the static record
            // outlives the fixture.
            TheFakes() = Fakes{};
            UiTestWorld::TearDown();
        }

        // A 256 x 256 canvas spanning (0, 0) to (256, 256), with its raycaster.
        mrt::Ref<VUI::GraphicRaycaster> NewRaycastCanvas(VE::RenderMode mode)
        {
            canvas = NewCanvas("Canvas", mode, 256.0f, 256.0f);
            const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(canvas->get_transform());
            // With the pivot in the lower left corner and the position at zero, canvas units equal
            // screen pixels. A centred pivot would make the canvas span -128 to 128 instead.
            rect->set_pivot(Vector2(0.0f, 0.0f));
            rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
            raycaster = canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
            return raycaster;
        }
        // A drawn graphic covering (x, y) to (x + w, y + h) at that depth.
        mrt::Ref<CountingGraphic> At(const char* name, float x, float y, float w, float h, int32_t depth, float z = 0.0f)
        {
            const mrt::Ref<CountingGraphic> g = NewGraphic<CountingGraphic>(name, canvas->get_transform(), w, h);
            const mrt::Ref<VE::RectTransform> rect = g->get_rectTransform();
            // The z value matters only to tests with a camera, where it becomes the distance along
            // the ray.
            rect->set_anchoredPosition3D(Vector3(x, y, z));
            // Written straight to the native renderer, so the depth is the test's choice and does
            // not depend on creation order. A depth of -1 marks a graphic that has not been drawn.
            NativeOf<::UI::CanvasRenderer>(g->get_canvasRenderer())->SetAbsoluteDepth(false, depth);
            return g;
        }
        // Each call makes a new event and an empty list, so one cast cannot leave results behind
        // for the next.
        std::vector<VUI::RaycastResult> Cast(float x, float y)
        {
            const mrt::Ref<VUI::PointerEventData> pointer = mrt::New<VUI::PointerEventData>();
            pointer->position = Vector2(x, y);
            std::vector<VUI::RaycastResult> results;
            raycaster->Raycast(pointer, results);
            return results;
        }
        // Keeps the order of the results, so comparing names checks the sorting as well as the
        // selection.
        static std::vector<std::string> Names(const std::vector<VUI::RaycastResult>& results)
        {
            std::vector<std::string> names;
            for (const VUI::RaycastResult& r : results)
                names.push_back(mrt::ToUtf8(r.get_gameObject()->get_name()));
            return names;
        }

        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VUI::GraphicRaycaster> raycaster;
    };

    using Names_ = std::vector<std::string>;

    // All but Elsewhere cover the point (50, 50), and each refused graphic fails for one reason of
    // its own. Front at depth 4 comes before Back at depth 1 although it was created later.
    TEST_F(Raycasts, CandidatesAreFilteredCheapTestsFirstAndSortedDeepestFirst)
    {
        NewRaycastCanvas(VE::RenderMode::ScreenSpaceOverlay);
        const mrt::Ref<CountingGraphic> undrawn = At("Undrawn", 0, 0, 100, 100, -1);
        const mrt::Ref<CountingGraphic> back = At("Back", 0, 0, 100, 100, 1);
        const mrt::Ref<CountingGraphic> front = At("Front", 20, 20, 100, 100, 4);
        const mrt::Ref<CountingGraphic> flagOff = At("FlagOff", 0, 0, 100, 100, 2);
        flagOff->set_raycastTarget(false);
        const mrt::Ref<CountingGraphic> culled = At("Culled", 0, 0, 100, 100, 3);
        culled->get_canvasRenderer()->set_cull(true);
        const mrt::Ref<CountingGraphic> rejected = At("Rejected", 0, 0, 100, 100, 5);
        // Passes every cheap filter and has a greater depth than Front, so only the fine test,
        // which asks the group, can keep it out.
        rejected->get_gameObject()->AddComponent<VE::CanvasGroup>()->set_blocksRaycasts(false);
        // Spans 150 to 200 on both axes, so the rectangle test refuses the point (50, 50).
        const mrt::Ref<CountingGraphic> elsewhere = At("Elsewhere", 150, 150, 50, 50, 6);
        for (const mrt::Ref<CountingGraphic>& g : {undrawn, back, front, flagOff, culled, rejected, elsewhere})
            g->flagReads = g->fineTests = 0;

        const std::vector<VUI::RaycastResult> results = Cast(50.0f, 50.0f);
        EXPECT_EQ(Names(results), (Names_{"Front", "Back"}));
        struct Case
        {
            mrt::Ref<CountingGraphic> g;
            int32_t flagReads, fineTests;
        };
        // The pairs show where each candidate stopped. Undrawn is 0, 0 because its depth is
        // checked before the flag is read; 1, 0 means refused after the flag but before the fine
        // test; 1, 1 means the fine test was reached, whatever it answered.
        for (const Case& c : {Case{undrawn, 0, 0}, Case{flagOff, 1, 0}, Case{culled, 1, 0}, Case{elsewhere, 1, 0}, Case{rejected, 1, 1},
                              Case{front, 1, 1}})
        {
            SCOPED_TRACE(mrt::ToUtf8(c.g->get_gameObject()->get_name()));
            EXPECT_EQ(c.g->flagReads, c.flagReads);
            EXPECT_EQ(c.g->fineTests, c.fineTests);
        }
        // Undrawn stays unhit with its flag on.
        EXPECT_TRUE(undrawn->get_raycastTarget());
    }

    // An overlay canvas has no camera, so its hits have distance 0 and physics must not be
    // consulted even with blocking set to All.
    TEST_F(Raycasts, OverlayResultsCarryTheirRecordAndIgnoreBlocking)
    {
        NewRaycastCanvas(VE::RenderMode::ScreenSpaceOverlay);
        NativeOf<::UI::Canvas>(canvas)->SetSortingOrder(7);
        raycaster->set_blockingObjects(Blocking::All);
        Cache::get_Singleton().raycast3D = Cache::Raycast3DCallback::FromCallable([](VE::Ray, VE::RaycastHit&, float, int32_t) { return true; });
        Cache::get_Singleton().raycast3DAll = Cache::RaycastAllCallback::FromCallable([](VE::Ray, float, int32_t) {
            // Lies below the overlay distance of 0, so Quad would be dropped if the two were ever
            // compared.
            mrt::Ref<mrt::Array<VE::RaycastHit>> hits = mrt::Array<VE::RaycastHit>::New(1);
            (*hits)[0].m_Distance = -1.0f;
            return hits;
        });
        At("Quad", 0, 0, 100, 100, 3);
        const mrt::Ref<VUI::PointerEventData> pointer = mrt::New<VUI::PointerEventData>();
        pointer->position = Vector2(30.0f, 40.0f);
        // Two entries are already present, to show that the raycaster appends. The new hit lands
        // at position 2 and its index is 2, the length of the list before it was added.
        std::vector<VUI::RaycastResult> results(2);
        raycaster->Raycast(pointer, results);
        ASSERT_EQ(results.size(), 3u);
        const VUI::RaycastResult& r = results[2];
        EXPECT_EQ(mrt::ToUtf8(r.get_gameObject()->get_name()), "Quad");
        EXPECT_EQ(r.module.Get(), raycaster.Get());
        EXPECT_EQ(r.distance, 0.0f);
        EXPECT_EQ(r.index, 2.0f);
        EXPECT_EQ(r.depth, 3);
        EXPECT_EQ(r.sortingOrder, 7);
        EXPECT_EQ(r.sortingLayer, canvas->get_sortingLayerID());
        EXPECT_EQ(r.displayIndex, 0);
        EXPECT_EQ(r.screenPosition, Vector2(30.0f, 40.0f));
        // Without a camera there is no hit point in the world, so position and normal stay zero.
        EXPECT_EQ(r.worldPosition, Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(r.worldNormal, Vector3(0.0f, 0.0f, 0.0f));

        EXPECT_FALSE(raycaster->get_eventCamera());
        EXPECT_EQ(raycaster->get_sortOrderPriority(), 7);
        EXPECT_EQ(raycaster->get_renderOrderPriority(), canvas->get_rootCanvas()->get_renderOrder());
    }

    TEST_F(Raycasts, ThePointerMustBeInsideTheViewportAndOnTheCanvasDisplay)
    {
        NewRaycastCanvas(VE::RenderMode::ScreenSpaceOverlay);
        // Spans -10 to 266, so it covers every x in the table. A miss can then come only from the
        // viewport check.
        At("Wide", -10, -10, 276, 276, 1);
        struct Case
        {
            float x;
            size_t hits;
        };
        // Both edges count as inside: 0 / 256 = 0 and 256 / 256 = 1 are hits, while -0.5 and 256.5
        // fall just outside the range 0 to 1.
        for (const Case& c : {Case{0.0f, 1}, Case{256.0f, 1}, Case{-0.5f, 0}, Case{256.5f, 0}})
        {
            SCOPED_TRACE(c.x);
            EXPECT_EQ(Cast(c.x, 100.0f).size(), c.hits);
        }
        // Relative to display 1: not this canvas's display.
        TheFakes().mouseDisplay = 1;
        TheFakes().mouseX = 100;
        TheFakes().mouseY = 100;
        EXPECT_TRUE(Cast(100.0f, 100.0f).empty());
        TheFakes().mouseDisplay = 0;
        const std::vector<VUI::RaycastResult> onDisplay0 = Cast(5.0f, 5.0f);
        ASSERT_EQ(onDisplay0.size(), 1u);
        // The position comes from the display query, not from the (5, 5) given to the cast.
        EXPECT_EQ(onDisplay0[0].screenPosition, Vector2(100.0f, 100.0f));
    }

    TEST_F(Raycasts, TheEventCameraAndPrioritiesFollowTheRenderMode)
    {
        const mrt::Ref<VE::Camera> main = NewGameObject("Main")->AddComponent<VE::Camera>();
        TheFakes().mainCamera = main;
        NewRaycastCanvas(VE::RenderMode::ScreenSpaceCamera);
        // In this mode only a camera set on the canvas counts, so the main camera is not used as a
        // fallback.
        EXPECT_FALSE(raycaster->get_eventCamera());
        SetRenderMode(canvas, VE::RenderMode::WorldSpace);
        // In world space a canvas without a camera of its own falls back to the main one.
        EXPECT_EQ(raycaster->get_eventCamera(), main);
        NativeOf<::UI::Canvas>(canvas)->SetSortingOrder(7);
        // Only overlay canvases report their real order. Any other mode gives the lowest integer,
        // so the 7 set above does not show.
        EXPECT_EQ(raycaster->get_sortOrderPriority(), std::numeric_limits<int32_t>::min());
        EXPECT_EQ(raycaster->get_renderOrderPriority(), std::numeric_limits<int32_t>::min());
        const mrt::Ref<VE::Camera> own = NewGameObject("Own")->AddComponent<VE::Camera>();
        NativeOf<::UI::Canvas>(canvas)->SetCamera(NativeOf<::Camera>(own));
        // The canvas's own camera takes precedence over the main camera.
        EXPECT_EQ(raycaster->get_eventCamera(), own);
    }

    // Distance decides who is dropped, but depth decides the order. The graphics stand at z 4, 5
    // and 2 with depths 2, 1 and 3, so the two rankings differ.
    TEST_F(Raycasts, WorldSpaceHitsAreDroppedBehindPhysicsAndWhenFacingAway)
    {
        const mrt::Ref<VE::Camera> main = NewGameObject("Main")->AddComponent<VE::Camera>();
        TheFakes().mainCamera = main;
        NewRaycastCanvas(VE::RenderMode::WorldSpace);
        raycaster->set_blockingObjects(Blocking::All);
        At("Near", 0, 0, 256, 256, 2, 4.0f);
        At("AtHit", 0, 0, 256, 256, 1, 5.0f);
        const mrt::Ref<CountingGraphic> reversed = At("Reversed", 0, 0, 256, 256, 3, 2.0f);
        // Half a turn about y points its forward axis against the ray, which is what makes it
        // count as reversed.
        reversed->get_transform()->set_rotation(VE::Quaternion::Euler(0.0f, 180.0f, 0.0f));

        // No physics modules, as in this build: nothing blocks.
        EXPECT_EQ(Names(Cast(100.0f, 100.0f)), (Names_{"Near", "AtHit"}));

        std::vector<VE::RaycastHit> hits3D{VE::RaycastHit{}};
        // Near at 4 lies in front of this hit and stays. AtHit at 5 is not strictly nearer, so a
        // tie is dropped.
        hits3D[0].m_Distance = 5.0f;
        std::vector<VE::RaycastHit2D> hits2D;
        Cache& cache = Cache::get_Singleton();
        cache.raycast3D = Cache::Raycast3DCallback::FromCallable([](VE::Ray, VE::RaycastHit&, float, int32_t) { return true; });
        // Captures the list by reference, so a hit changed later in the test is seen by the next
        // cast without installing the callback again.
        cache.raycast3DAll = Cache::RaycastAllCallback::FromCallable([&hits3D](VE::Ray, float, int32_t) {
            mrt::Ref<mrt::Array<VE::RaycastHit>> out = mrt::Array<VE::RaycastHit>::New(static_cast<int32_t>(hits3D.size()));
            for (size_t i = 0; i < hits3D.size(); ++i)
                (*out)[static_cast<int32_t>(i)] = hits3D[i];
            return out;
        });
        cache.raycast2D = Cache::Raycast2DCallback::FromCallable([](Vector2, Vector2, float, int32_t) { return VE::RaycastHit2D{}; });
        // Returns an empty array while hits2D is empty, which leaves the 3D distance in force.
        cache.getRayIntersectionAll = Cache::GetRayIntersectionAllCallback::FromCallable([&hits2D](VE::Ray, float, int32_t) {
            mrt::Ref<mrt::Array<VE::RaycastHit2D>> out = mrt::Array<VE::RaycastHit2D>::New(static_cast<int32_t>(hits2D.size()));
            for (size_t i = 0; i < hits2D.size(); ++i)
                (*out)[static_cast<int32_t>(i)] = hits2D[i];
            return out;
        });
        const std::vector<VUI::RaycastResult> blocked = Cast(100.0f, 100.0f);
        EXPECT_EQ(Names(blocked), Names_{"Near"});
        ASSERT_FALSE(blocked.empty());
        EXPECT_FLOAT_EQ(blocked[0].distance, 4.0f);

        // A 2D hit, when present, replaces the 3D distance.
        hits2D.push_back(VE::RaycastHit2D{});
        // Farther than the 3D hit at 5, yet AtHit comes back. The 2D distance therefore overrides
        // the 3D one; the nearer of the two is not chosen.
        hits2D[0].m_Distance = 20.0f;
        EXPECT_EQ(Names(Cast(100.0f, 100.0f)), (Names_{"Near", "AtHit"}));

        // Facing away is hit once reversed graphics are no longer ignored.
        raycaster->set_ignoreReversedGraphics(false);
        // Reversed comes first because its depth is 3, not because its distance of 2 is the
        // shortest.
        EXPECT_EQ(Names(Cast(100.0f, 100.0f)), (Names_{"Reversed", "Near", "AtHit"}));
    }
}

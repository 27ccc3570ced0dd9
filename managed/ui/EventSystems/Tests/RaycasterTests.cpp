/*
 * Checks the 3D and 2D physics raycasters without a real scene. The fixture replaces the four
 * query callbacks in the shared ReflectionMethodsCache with lambdas that answer from a Physics
 * record and note in it what they were asked. A test then sets up a camera and a raycaster, calls
 * Raycast or ComputeRayAndDistance with the shared pointer event, and compares both the results
 * and the recorded queries. InstallFakePhysics has to run before the first Raycast whose queries a
 * test wants to see. Two further tests leave the queries alone and read the attributes on the
 * event classes.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/EventSystems/EventTrigger.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"
#include "managed/ui/EventSystems/TouchInputModule.h"
#include "managed/ui/Utility/ReflectionMethodsCache.h"
#include "testing/TestClasses.h"

namespace RaycasterTestsFile
{
    using namespace EventSystemsTest;
    using VE::Vector2;
    using VE::Vector3;
    using Cache = UI::ReflectionMethodsCache;
    using VE::Ray;

    // What the fake physics queries saw and answer.
    struct Physics
    {
        // The answers for the 3D queries, in the order the query reports them, which need not be
        // by distance.
        std::vector<VE::RaycastHit> hits;
        std::vector<VE::RaycastHit2D> hits2D;
        // Filled by the two buffered queries alone, so a call that went through an allocating
        // query leaves no entry here.
        std::vector<int32_t> bufferLengths;
        // Distances and masks come from the 3D queries; the 2D fakes ignore both arguments.
        std::vector<float> distances;
        std::vector<int32_t> masks;
        // Counts the calls of all four fakes, so zero proves that no query was made.
        int calls = 0;
    };

    // Owns the Physics record that the installed lambdas write to, together with the event system
    // and the pointer event the tests share.
    class Raycasters : public Fixture
    {
    protected:
        void SetUp() override
        {
            RegisterClasses();
            // Both hit records are the engine's own (its physics modules).
            Fixture::SetUp();
            system = Add<UI::EventSystem>(NewGameObject("Events"));
            pointer = mrt::New<UI::PointerEventData>(system);
            // A starting position for tests that do not care where the pointer is; the pixel rect
            // test overwrites it.
            pointer->position = Vector2(10.0f, 20.0f);
        }
        void InstallFakePhysics()
        {
            // The cache is a singleton while the lambdas hold a plain pointer to this fixture's
            // record, so they may be called only as long as the fixture lives.
            Cache& cache = Cache::get_Singleton();
            Physics* p = &physics;
            cache.raycast3DAll = Cache::RaycastAllCallback::FromCallable([p](VE::Ray, float distance, int32_t mask) {
                ++p->calls;
                p->distances.push_back(distance);
                p->masks.push_back(mask);
                // The array is exactly as long as the list of hits; with no hits it is an empty
                // array, not null.
                mrt::Ref<mrt::Array<VE::RaycastHit>> out = mrt::Array<VE::RaycastHit>::New(static_cast<int32_t>(p->hits.size()));
                for (size_t i = 0; i < p->hits.size(); ++i)
                    (*out)[static_cast<int32_t>(i)] = p->hits[i];
                return out;
            });
            // The buffered form writes into the caller's array and stops at the shorter of buffer
            // and hits. With a buffer of 2 and the hits Far, Near, Middle it stores Far and Near,
            // drops Middle and returns 2.
            cache.getRaycastNonAlloc = Cache::GetRaycastNonAllocCallback::FromCallable(
                [p](VE::Ray, mrt::Ref<mrt::Array<VE::RaycastHit>> buffer, float distance, int32_t mask) {
                    ++p->calls;
                    p->bufferLengths.push_back(buffer->Length());
                    p->distances.push_back(distance);
                    p->masks.push_back(mask);
                    int32_t n = 0;
                    for (; n < buffer->Length() && n < static_cast<int32_t>(p->hits.size()); ++n)
                        (*buffer)[n] = p->hits[static_cast<size_t>(n)];
                    // The caller must go by this count, because entries from n on keep whatever
                    // the buffer held before.
                    return n;
                });
            cache.getRayIntersectionAll = Cache::GetRayIntersectionAllCallback::FromCallable([p](VE::Ray, float, int32_t) {
                ++p->calls;
                mrt::Ref<mrt::Array<VE::RaycastHit2D>> out = mrt::Array<VE::RaycastHit2D>::New(static_cast<int32_t>(p->hits2D.size()));
                for (size_t i = 0; i < p->hits2D.size(); ++i)
                    (*out)[static_cast<int32_t>(i)] = p->hits2D[i];
                return out;
            });
            // Works like the 3D buffered fake, but leaves the distance and the mask unrecorded.
            cache.getRayIntersectionAllNonAlloc = Cache::GetRayIntersectionAllNonAllocCallback::FromCallable(
                [p](VE::Ray, mrt::Ref<mrt::Array<VE::RaycastHit2D>> buffer, float, int32_t) {
                    ++p->calls;
                    p->bufferLengths.push_back(buffer->Length());
                    int32_t n = 0;
                    for (; n < buffer->Length() && n < static_cast<int32_t>(p->hits2D.size()); ++n)
                        (*buffer)[n] = p->hits2D[static_cast<size_t>(n)];
                    return n;
                });
        }
        // A camera and a raycaster of type T on one object.
        template <class T> mrt::Ref<T> WithCamera(const char* name)
        {
            const mrt::Ref<VE::GameObject> go = NewGameObject(name);
            // The camera goes on first, so the component the raycaster requires is already there
            // when the raycaster is added.
            Add<VE::Camera>(go);
            return Add<T>(go);
        }
        // A hit on a new object of that name.
        VE::RaycastHit HitOn(const char* name, float distance)
        {
            const mrt::Ref<VE::GameObject> go = NewGameObject(name);
            // The record names the object by its transform's instance ID, not by a reference, so
            // the raycaster has to look it up. The point lies on the z axis at the given distance
            // and the normal faces back: distance 4 gives the point (0, 0, 4).
            return VE::RaycastHit{Vector3(0.0f, 0.0f, distance), Vector3(0.0f, 0.0f, -1.0f), distance, go->get_transform()->GetInstanceID()};
        }
        static std::vector<std::string> Names(const std::vector<UI::RaycastResult>& results)
        {
            std::vector<std::string> names;
            // A result without an object is listed as "-", which keeps the positions in the list
            // equal to those in results.
            for (const UI::RaycastResult& r : results)
                names.push_back(r.get_gameObject() ? NameOf(r.get_gameObject()) : "-");
            return names;
        }

        Physics physics;
        mrt::Ref<UI::EventSystem> system;
        mrt::Ref<UI::PointerEventData> pointer;
    };

    // The fakes are not installed here, so the queries go to what the cache already holds. Each
    // raycaster runs once with its initial limit and once with a limit of 4.
    TEST_F(Raycasters, OverEmptyPhysicsScenesNothingIsAddedAndNothingLogged)
    {
        const mrt::Ref<UI::PhysicsRaycaster> raycaster3D = WithCamera<UI::PhysicsRaycaster>("Camera3D");
        const mrt::Ref<UI::Physics2DRaycaster> raycaster2D = WithCamera<UI::Physics2DRaycaster>("Camera2D");
        std::vector<UI::RaycastResult> results;
        raycaster3D->Raycast(pointer, results);
        raycaster2D->Raycast(pointer, results);
        raycaster3D->set_maxRayIntersections(4);
        raycaster2D->set_maxRayIntersections(4);
        raycaster3D->Raycast(pointer, results);
        raycaster2D->Raycast(pointer, results);
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(log.empty());
    }

    TEST_F(Raycasters, TheEventCameraIsTheOwnOneElseTheMainOne)
    {
        InstallFakePhysics();
        const mrt::Ref<UI::PhysicsRaycaster> raycaster = Add<UI::PhysicsRaycaster>(NewGameObject("NoCamera"));
        // Adding a raycaster brings the camera it requires; data stored without
        // one, or a camera removed later, leaves it on its own.
        const mrt::Ref<VE::Camera> required = raycaster->GetComponent<VE::Camera>();
        ASSERT_TRUE(required);
        // Immediate destruction is needed because the very next line expects the camera to be
        // gone.
        VE::Object::DestroyImmediate(required);
        ASSERT_FALSE(VE::Object::op_Implicit(raycaster->GetComponent<VE::Camera>()));
        std::vector<UI::RaycastResult> results;
        // Without an own or a main camera, Raycast returns before it reaches the physics query, so
        // the call count stays at 0.
        raycaster->Raycast(pointer, results);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(physics.calls, 0);
        // These are the fallback values while there is no camera to read a culling mask or a depth
        // from.
        EXPECT_EQ(raycaster->get_finalEventMask(), -1);
        EXPECT_EQ(raycaster->get_depth(), 16777215);
        EXPECT_EQ(raycaster->get_eventCamera(), nullptr);

        const mrt::Ref<VE::Camera> main = Add<VE::Camera>(NewGameObject("Main"));
        TheFakes().mainCamera = main;
        // The camera's depth is a float and the raycaster's an integer; the fraction is cut off,
        // not rounded, so 3.7 becomes 3.
        CameraOf(main.Get()).depth = 3.7f;
        CameraOf(main.Get()).cullingMask = 0x0F;
        // The final mask holds the layers allowed by both the camera and the raycaster: 0x0F &
        // 0x3C = 0x0C.
        raycaster->set_eventMask(0x3C);
        EXPECT_EQ(raycaster->get_eventCamera(), main);
        EXPECT_EQ(raycaster->get_depth(), 3);
        EXPECT_EQ(raycaster->get_finalEventMask(), 0x0C);

        // A camera added to the raycaster's own object takes over from the main one, even though
        // the main one was already returned above.
        const mrt::Ref<VE::Camera> own = Add<VE::Camera>(raycaster->get_gameObject());
        EXPECT_EQ(raycaster->get_eventCamera(), own);
        physics.hits = {HitOn("Box", 4.0f)};
        raycaster->Raycast(pointer, results);
        // The single entry shows that the earlier call without a camera made no query. The own
        // camera's mask of -1 lets every layer through, so 0x3C arrives whole; with the main
        // camera's 0x0F it would have been 0x0C.
        EXPECT_EQ(physics.masks, (std::vector<int32_t>{-1 & 0x3C}));
        EXPECT_EQ(Names(results), (std::vector<std::string>{"Box"}));
    }

    TEST_F(Raycasters, ModulesRequireAnEventSystemAndPhysicsRaycastersACamera)
    {
        const struct
        {
            mrt::ClassInfo* klass;
            mrt::ClassInfo* required;
        } cases[] = {
            {mrt::TypeOf<UI::BaseInputModule>::Get(), mrt::TypeOf<UI::EventSystem>::Get()},
            {mrt::TypeOf<UI::PhysicsRaycaster>::Get(), mrt::TypeOf<VE::Camera>::Get()},
            {mrt::TypeOf<UI::Physics2DRaycaster>::Get(), mrt::TypeOf<VE::Camera>::Get()},
        };
        for (const auto& c : cases)
        {
            const mrt::Ref<VE::RequiredComponentsAttribute> mark = c.klass->GetAttribute<VE::RequiredComponentsAttribute>();
            // Ends the test when the attribute is absent, since the following lines read its
            // fields.
            ASSERT_TRUE(mark) << c.klass->Name();
            EXPECT_EQ(mark->m_Type0, c.required->GetTypeObject()) << c.klass->Name();
            // An empty second slot means that the class asks for no more than the one component.
            EXPECT_FALSE(mark->m_Type1) << c.klass->Name();
        }
        // The engine adds the camera with the raycaster.
        const mrt::Ref<UI::Physics2DRaycaster> raycaster = Add<UI::Physics2DRaycaster>(NewGameObject("Flat"));
        EXPECT_TRUE(VE::Object::op_Implicit(raycaster->GetComponent<VE::Camera>()));
    }

    TEST_F(Raycasters, EventComponentsCarryTheirMenuPaths)
    {
        const struct
        {
            mrt::ClassInfo* klass;
            const char* path;
        } cases[] = {
            {mrt::TypeOf<UI::EventSystem>::Get(), "Event/Event System"},
            {mrt::TypeOf<UI::StandaloneInputModule>::Get(), "Event/Standalone Input Module"},
            {mrt::TypeOf<UI::TouchInputModule>::Get(), "Event/Touch Input Module"},
            {mrt::TypeOf<UI::EventTrigger>::Get(), "Event/Event Trigger"},
            {mrt::TypeOf<UI::PhysicsRaycaster>::Get(), "Event/Physics Raycaster"},
            {mrt::TypeOf<UI::Physics2DRaycaster>::Get(), "Event/Physics 2D Raycaster"},
        };
        // Paths are compared as whole strings, so a changed letter or space in the attribute fails
        // the test.
        for (const auto& c : cases)
        {
            const mrt::Ref<VE::AddComponentMenu> menu = c.klass->GetAttribute<VE::AddComponentMenu>();
            ASSERT_TRUE(menu) << c.klass->Name();
            EXPECT_EQ(mrt::ToUtf8(menu->get_componentMenu()), c.path);
        }
    }

    TEST_F(Raycasters, PointersOutsideThePixelRectOrOnAnotherDisplayMissEverything)
    {
        InstallFakePhysics();
        const mrt::Ref<UI::PhysicsRaycaster> raycaster = WithCamera<UI::PhysicsRaycaster>("Camera");
        // The rect covers x from 10 to 40 and y from 20 to 60. The lower edges belong to it and
        // the upper ones do not: (10, 20) hits, while (40, 30) and (20, 60) miss.
        CameraOf(raycaster->get_eventCamera().Get()).pixelRect = VE::Rect(10.0f, 20.0f, 30.0f, 40.0f);
        struct Case
        {
            Vector2 position;
            bool hits;
        };
        const Case cases[] = {
            {{10.0f, 20.0f}, true},  {{39.9f, 59.9f}, true},  {{40.0f, 30.0f}, false},
            {{20.0f, 60.0f}, false}, {{9.9f, 30.0f}, false},
        };
        for (const Case& c : cases)
        {
            physics.calls = 0;
            pointer->position = c.position;
            Ray ray;
            // Both outputs start at -1, a value expected in neither case, so the checks prove that
            // they are written on a miss as well.
            int32_t display = -1;
            float distance = -1.0f;
            EXPECT_EQ(raycaster->ComputeRayAndDistance(pointer, ray, display, distance), c.hits) << c.position.x << ", " << c.position.y;
            EXPECT_EQ(display, 0);
            EXPECT_FLOAT_EQ(distance, c.hits ? 12.5f : 0.0f);
        }

        // The display-relative query places the pointer on display 1.
        TheFakes().mouseDisplay = 1;
        // The position (15, 25) lies inside the pixel rect, so the display is the one reason left
        // for a miss.
        TheFakes().mouseX = 15;
        TheFakes().mouseY = 25;
        pointer->position = Vector2(15.0f, 25.0f);
        std::vector<UI::RaycastResult> results;
        raycaster->Raycast(pointer, results);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(physics.calls, 0);
        // Once the camera draws to display 1 the same pointer hits, and the display number is
        // handed back to the caller.
        CameraOf(raycaster->get_eventCamera().Get()).targetDisplay = 1;
        Ray ray;
        int32_t display = 0;
        float distance = 0.0f;
        EXPECT_TRUE(raycaster->ComputeRayAndDistance(pointer, ray, display, distance));
        EXPECT_EQ(display, 1);
    }

    TEST_F(Raycasters, ARayAlongTheScreenPlaneReachesInfinitely)
    {
        InstallFakePhysics();
        const mrt::Ref<UI::PhysicsRaycaster> raycaster = WithCamera<UI::PhysicsRaycaster>("Camera");
        // With no z component the ray never gets nearer to the far clip plane, so no finite length
        // would do and the query must receive infinity.
        CameraOf(raycaster->get_eventCamera().Get()).rayDirection = Vector3(1.0f, 0.0f, 0.0f);
        std::vector<UI::RaycastResult> results;
        raycaster->Raycast(pointer, results);
        EXPECT_EQ(physics.distances, (std::vector<float>{std::numeric_limits<float>::infinity()}));
    }

    TEST_F(Raycasters, BufferedRaycastsKeepTheNearestHitsInOneBuffer)
    {
        InstallFakePhysics();
        const mrt::Ref<UI::PhysicsRaycaster> raycaster = WithCamera<UI::PhysicsRaycaster>("Camera");
        physics.hits = {HitOn("Far", 9.0f), HitOn("Near", 2.0f), HitOn("Middle", 5.0f)};
        // The list starts with one empty result to show that Raycast appends: the old entry stays
        // in front, outside the sorting, and the new indices go on from the list's length, giving
        // 1 and 2.
        std::vector<UI::RaycastResult> results(1);
        // The limit cuts before the sorting does. The query fills the two places with Far (9) and
        // Near (2), and these are then ordered by distance; Middle (5) never reaches the
        // raycaster.
        raycaster->set_maxRayIntersections(2);
        raycaster->Raycast(pointer, results);
        EXPECT_EQ(Names(results), (std::vector<std::string>{"-", "Near", "Far"})) << "two of three, ordered by distance";
        EXPECT_EQ(results[1].index, 1.0f);
        EXPECT_EQ(results[2].index, 2.0f);
        EXPECT_EQ(results[1].module, raycaster);
        EXPECT_EQ(results[1].distance, 2.0f);
        EXPECT_EQ(results[1].worldPosition, Vector3(0.0f, 0.0f, 2.0f));
        EXPECT_EQ(results[1].worldNormal, Vector3(0.0f, 0.0f, -1.0f));
        EXPECT_EQ(results[1].screenPosition, pointer->position);

        raycaster->set_maxRayIntersections(1);
        raycaster->Raycast(pointer, results);
        raycaster->set_maxRayIntersections(2);
        raycaster->Raycast(pointer, results);
        // A limit of 0 switches to the allocating query, which returns all three hits and adds no
        // buffer length. The next buffered call must still offer 2 places, not the 3 of that
        // array.
        raycaster->set_maxRayIntersections(0);
        raycaster->Raycast(pointer, results);
        raycaster->set_maxRayIntersections(2);
        raycaster->Raycast(pointer, results);
        EXPECT_EQ(physics.bufferLengths, (std::vector<int32_t>{2, 1, 2, 2})) << "reallocated on each change, kept apart from the query's own array";
        EXPECT_EQ(Names(results).back(), "Far");
        // The sum starts with the preset entry and then adds each call's hits at the limits 2, 1,
        // 2, 0 and 2, which makes 11.
        EXPECT_EQ(results.size(), 1u + 2u + 1u + 2u + 3u + 2u);
    }

    TEST_F(Raycasters, The2DRaycasterKeepsTheQueryOrderAndReadsTheRenderer)
    {
        InstallFakePhysics();
        const mrt::Ref<UI::Physics2DRaycaster> raycaster = WithCamera<UI::Physics2DRaycaster>("Camera");
        // Moving the camera to z = -10 makes the distance to a hit point differ from the distance
        // stored in the hit record.
        raycaster->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
        const mrt::Ref<VE::GameObject> sprite = NewGameObject("Sprite"), bare = NewGameObject("Bare");
        const mrt::Ref<VE::MeshRenderer> renderer = Add<VE::MeshRenderer>(sprite);
        // The sprite alone gets a renderer, with sorting layer 7 and order 3; the bare object must
        // fall back to 0 and 0.
        TheFakes().renderers[renderer.Get()] = {7, 3};
        // Sprite has the smaller recorded distance, 0.5 against 1, but comes second, so sorting by
        // that field would swap the two and fail the test.
        physics.hits2D = {VE::RaycastHit2D{Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), 1.0f, bare->get_transform()->GetInstanceID()},
                          VE::RaycastHit2D{Vector2(6.0f, 8.0f), Vector2(1.0f, 0.0f), 0.5f, sprite->get_transform()->GetInstanceID()}};
        std::vector<UI::RaycastResult> results;
        raycaster->Raycast(pointer, results);
        ASSERT_EQ(Names(results), (std::vector<std::string>{"Bare", "Sprite"})) << "not sorted";
        EXPECT_EQ(results[0].sortingLayer, 0);
        EXPECT_EQ(results[0].sortingOrder, 0);
        EXPECT_EQ(results[1].sortingLayer, 7);
        EXPECT_EQ(results[1].sortingOrder, 3);
        EXPECT_FLOAT_EQ(results[0].distance, 10.0f);
        // From (0, 0, -10) to (6, 8, 0) this is the square root of 200, about 14.14, and not the
        // 0.5 of the record.
        EXPECT_FLOAT_EQ(results[1].distance, std::sqrt(36.0f + 64.0f + 100.0f)) << "from the camera to the hit point";
        EXPECT_EQ(results[1].worldPosition, Vector3(6.0f, 8.0f, 0.0f));
        EXPECT_EQ(results[1].worldNormal, Vector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(results[1].index, 1.0f);
        EXPECT_EQ(results[1].module, raycaster);

        raycaster->set_maxRayIntersections(1);
        raycaster->Raycast(pointer, results);
        // One entry for two calls: the first call, made before a limit was set, used the
        // allocating query. The limit of 1 then keeps the first hit reported, Bare.
        EXPECT_EQ(physics.bufferLengths, (std::vector<int32_t>{1}));
        EXPECT_EQ(Names(results).back(), "Bare");
    }
}

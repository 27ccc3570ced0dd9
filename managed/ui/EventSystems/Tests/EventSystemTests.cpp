/*
 * Runs the event system against fake modules and fake raycasters, and checks which system is
 * current, how selection is sent, how modules take turns and how hits are sorted. Modules on the
 * host log their calls under their label, and a frame makes the current system tick them, then
 * either change module or process the current one. Raycasters append hits to a shared list that
 * the system sorts with RaycastComparer. The call log is emptied by TakeCalls, so tests also call
 * it just to drop calls they don't compare.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Application/Player/PlayerLoop.h"
#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"

namespace EventSystemTestsFile
{
    using namespace EventSystemsTest;
    using Calls = std::vector<std::string>;

    // Appends the hits it was given, as every raycaster does: itself as
    // module, the list's count as index.
    class FakeRaycaster : public UI::BaseRaycaster
    {
        MRT_CLASS(FakeRaycaster, UI::BaseRaycaster)
    public:
        mrt::Ref<VE::Camera> camera;
        // Both priorities start at the lowest integer, so two fakes tie until a test raises one of
        // them.
        int32_t sortOrder = std::numeric_limits<int32_t>::min();
        int32_t renderOrder = std::numeric_limits<int32_t>::min();
        std::vector<UI::RaycastResult> hits;

        mrt::Ref<VE::Camera> get_eventCamera() override { return camera; }
        int32_t get_sortOrderPriority() override { return sortOrder; }
        int32_t get_renderOrderPriority() override { return renderOrder; }
        void Raycast(const mrt::Ref<UI::PointerEventData>&, std::vector<UI::RaycastResult>& results) override
        {
            // Each hit is copied, so the stored hits stay unstamped and can be returned again.
            // With an empty list two hits get index 0 and 1; a raycaster that runs next would go
            // on at 2.
            for (UI::RaycastResult hit : hits)
            {
                hit.module = mrt::RefTo<UI::BaseRaycaster>(this);
                hit.index = static_cast<float>(results.size());
                results.push_back(hit);
            }
        }
    };

    // Holds one event system on its own host object. Modules belong to the system on the same
    // object, so a test with a second system has to give it another host.
    class EventSystem : public Fixture
    {
    protected:
        void SetUp() override
        {
            RegisterClasses();
            // Registers the fake once per process, although SetUp runs for each test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<FakeRaycaster>("Game", "FakeRaycaster");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            host = NewGameObject("Events");
            system = Add<UI::EventSystem>(host);
        }
        // The modules of a system are ticked in the order they were added, so the order of these
        // calls matters to the expected logs. The two flags are plain fields that a test may
        // change between frames.
        mrt::Ref<FakeModule> Module(const char* label, bool supported = true, bool wantsActive = false)
        {
            const mrt::Ref<FakeModule> module = Add<FakeModule>(host);
            module->label = label;
            module->supported = supported;
            module->wantsActive = wantsActive;
            return module;
        }
        // Each raycaster sits on an object of its own, so a test can deactivate or destroy one
        // without touching the others. Without a camera, camera depth plays no part in the order.
        mrt::Ref<FakeRaycaster> Raycaster(const char* name, const mrt::Ref<VE::Camera>& camera = nullptr)
        {
            const mrt::Ref<FakeRaycaster> raycaster = Add<FakeRaycaster>(NewGameObject(name));
            raycaster->camera = camera;
            return raycaster;
        }
        mrt::Ref<VE::Camera> CameraAt(float depth)
        {
            const mrt::Ref<VE::Camera> camera = Add<VE::Camera>(NewGameObject("Camera"));
            CameraOf(camera.Get()).depth = depth;
            return camera;
        }
        // Leaves the module empty: a raycaster stamps it, or the test sets it before comparing
        // directly.
        static UI::RaycastResult Hit(const mrt::Ref<VE::GameObject>& go, float distance = 1.0f)
        {
            UI::RaycastResult hit;
            hit.m_GameObject = go;
            hit.distance = distance;
            return hit;
        }

        mrt::Ref<VE::GameObject> host;
        mrt::Ref<UI::EventSystem> system;
    };

    TEST_F(EventSystem, OnlyTheCurrentSystemUpdatesAndCurrentMovesToTheFront)
    {
        Module("First", true, true);
        const mrt::Ref<VE::GameObject> otherHost = NewGameObject("Other");
        const mrt::Ref<UI::EventSystem> other = Add<UI::EventSystem>(otherHost);
        // This module does not ask to be active. It is still activated below, because its system
        // has no current module by then.
        Add<FakeModule>(otherHost)->label = "Second";
        // Adding a second system does not take over from the first.
        EXPECT_EQ(UI::EventSystem::get_current(), system);
        Frame();
        // The module of the other system is not even ticked.
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"First.UpdateModule", "First.Activate"}));

        UI::EventSystem::set_current(other);
        EXPECT_EQ(UI::EventSystem::get_current(), other);
        Frame();
        // Changing the current system sends no Deactivate to First; its own system still holds it
        // as current module.
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Second.UpdateModule", "Second.Activate"}));

        const mrt::Ref<UI::EventSystem> disabled = Add<UI::EventSystem>(NewGameObject("Disabled"));
        disabled->set_enabled(false);
        UI::EventSystem::set_current(disabled);
        EXPECT_EQ(UI::EventSystem::get_current(), other) << "a system that is not enabled changes nothing";

        // With the current system disabled, the one next in line becomes current.
        other->set_enabled(false);
        EXPECT_EQ(UI::EventSystem::get_current(), system);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Second.Deactivate"})) << "disabling deactivates the current module";
        EXPECT_EQ(other->get_currentInputModule(), nullptr);
    }

    TEST_F(EventSystem, SelectionSendsDeselectAndSelectOnceAndRefusesReentry)
    {
        const mrt::Ref<VE::GameObject> a = NewGameObject("A"), b = NewGameObject("B"), c = NewGameObject("C");
        Add<AllHandler>(a);
        const mrt::Ref<AllHandler> onB = Add<AllHandler>(b);
        Add<AllHandler>(c);
        system->SetSelectedGameObject(a);
        system->SetSelectedGameObject(a);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"A.OnSelect"})) << "selecting the selected object sends nothing";

        const mrt::Ref<UI::EventSystem> events = system;
        // Selects C from inside B's OnSelect, while the outer call is still running.
        onB->hook = [events, c](const std::string& operation) {
            if (operation == "OnSelect")
            {
                EXPECT_TRUE(events->get_alreadySelecting());
                events->SetSelectedGameObject(c);
            }
        };
        system->SetSelectedGameObject(b);
        // The old object is told before the new one, and C hears nothing, because the inner call
        // is refused and logged.
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"A.OnDeselect", "B.OnSelect"}));
        EXPECT_EQ(system->get_currentSelectedGameObject(), b) << "the outer call's selection stays";
        EXPECT_TRUE(Logged("already selecting"));
        EXPECT_FALSE(system->get_alreadySelecting());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        EXPECT_EQ(system->get_lastSelectedGameObject(), nullptr);
#pragma GCC diagnostic pop
    }

    TEST_F(EventSystem, ItsRecordsReferToItWeaklySoADestroyedSystemIsFreed)
    {
        // The system's own record (made by a selection) and one held here.
        const mrt::Ref<VE::GameObject> selected = NewGameObject("Selected");
        // The selection makes the system hold a record that points back to it. If that reference
        // were strong, the two would keep each other alive.
        system->SetSelectedGameObject(selected);
        const mrt::Ref<UI::BaseEventData> record = mrt::New<UI::BaseEventData>(system);
        EXPECT_EQ(record->get_selectedObject(), selected);
        // Drops the fixture's reference to the host, so that it does not hold on to the system.
        host = nullptr;
        // The record above is still in scope, so a strong reference inside it would make this
        // check fail.
        ExpectFreedOnceDestroyed(system);
    }

    TEST_F(EventSystem, AModuleChangeTakesAFrameWithoutProcessing)
    {
        // Both are supported and neither asks, so M is chosen just for being first.
        const mrt::Ref<FakeModule> m = Module("M"), n = Module("N");
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "M.Activate"}))
            << "with none current the first supported module is activated without asking";
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "M.Process"}));
        // In the frame of the change both are ticked, M is deactivated before N is activated, and
        // neither processes; N processes from the next frame on.
        n->wantsActive = true;
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "M.Deactivate", "N.Activate"}));
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "N.Process"}));

        // N loses its support, but M does not ask to take over, so there is no change. Support
        // counts when a module is chosen, not while it is current.
        n->wantsActive = false;
        n->supported = false;
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "N.Process"})) << "the current module keeps processing";
    }

    TEST_F(EventSystem, WhileTheCanvasesAreNotLaidOutTheModulesRestAndTakeUpWhereTheyStood)
    {
        const mrt::Ref<FakeModule> m = Module("M"), n = Module("N");
        Frame();
        EngineTest::TakeCalls();
        // Applies to the player as a whole, not to one system, so the test has to switch it back.
        SetPlayerCanvasUpdatesSkipped(true);
        // N asks during the pause. The request is a state that is read when modules tick again, so
        // it is not lost: the first frame after the pause makes the change.
        n->wantsActive = true;
        Frame();
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), Calls{}) << "no module ticks, asks or processes";
        SetPlayerCanvasUpdatesSkipped(false);
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "M.Deactivate", "N.Activate"}));
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.UpdateModule", "N.Process"}));
    }

    TEST_F(EventSystem, ADisabledCurrentModuleKeepsProcessingUntilAnotherAsks)
    {
        const mrt::Ref<FakeModule> m = Module("M", true, true), n = Module("N");
        Frame();
        EngineTest::TakeCalls();
        // Disabling takes M out of the ticked modules but not out of its place as current module,
        // so it gets Process without UpdateModule.
        m->set_enabled(false);
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"N.UpdateModule", "M.Process"}));
        n->wantsActive = true;
        Frame();
        // M still gets its Deactivate, though it is disabled.
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"N.UpdateModule", "M.Deactivate", "N.Activate"}));
    }

    TEST_F(EventSystem, UnsupportedModulesAndDestroyedModules)
    {
        // Asking is not enough: an unsupported module is ticked but not activated, even when there
        // is no other.
        const mrt::Ref<FakeModule> m = Module("M", false, true);
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule"})) << "nothing else happens";
        EXPECT_EQ(system->get_currentInputModule(), nullptr);
        // The question goes to the current module, and without one the answer is false.
        EXPECT_FALSE(system->IsPointerOverGameObject());

        m->supported = true;
        Frame();
        EXPECT_EQ(system->get_currentInputModule(), m);
        m->pointerOver = true;
        EXPECT_TRUE(system->IsPointerOverGameObject(3));
        const mrt::Ref<FakeModule> n = Module("N");
        EngineTest::TakeCalls();
        DestroyNow(m);
        // Drops what the destruction itself logged, so that the next comparison shows the frame
        // alone.
        EngineTest::TakeCalls();
        Frame();
        // With the destroyed module gone there is no current one, so N is activated without
        // asking.
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"N.UpdateModule", "N.Activate"})) << "no Process and no deactivation of the destroyed module";
        EXPECT_EQ(system->get_currentInputModule(), n);
        EXPECT_NE(mrt::ToUtf8(system->ToString()).find("FakeModule"), std::string::npos);
    }

    TEST_F(EventSystem, RaycastAllSkipsInactiveAndDestroyedRaycasters)
    {
        const mrt::Ref<UI::PointerEventData> pointer = mrt::New<UI::PointerEventData>(system);
        // Starts with two stale entries to show that RaycastAll empties the list even when no
        // raycaster adds to it.
        std::vector<UI::RaycastResult> results(2);
        system->RaycastAll(pointer, results);
        EXPECT_TRUE(results.empty());

        const mrt::Ref<VE::GameObject> target = NewGameObject("Target");
        const mrt::Ref<FakeRaycaster> live = Raycaster("Live"), inactive = Raycaster("Inactive"), destroyed = Raycaster("Destroyed");
        // The farther hit comes first, so the list is in the right order only if it gets sorted.
        for (const auto& r : {live, inactive, destroyed})
            r->hits = {Hit(target, 2.0f), Hit(target, 1.0f)};
        inactive->get_gameObject()->SetActive(false);
        DestroyNow(destroyed->get_gameObject());
        system->RaycastAll(pointer, results);
        ASSERT_EQ(results.size(), 2u);
        // Live appended distance 2 as index 0 and distance 1 as index 1. Sorting puts the nearer
        // one first, and its index still tells the place where it was appended, not where it ended
        // up.
        EXPECT_EQ(results[0].distance, 1.0f);
        EXPECT_EQ(results[0].index, 1.0f);
        EXPECT_EQ(results[0].module, live);
        EXPECT_EQ(results[1].index, 0.0f);

        UI::RaycasterManager::AddRaycaster(live);
        // The count is 1 also because the inactive and the destroyed raycaster have left the list.
        EXPECT_EQ(UI::RaycasterManager::GetRaycasters()->Count(), 1) << "registered once";
    }

    TEST_F(EventSystem, RaycastOrder)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Hit");
        const mrt::Ref<FakeRaycaster> near = Raycaster("Near", CameraAt(0.0f)), far = Raycaster("Far", CameraAt(1.0f));
        const mrt::Ref<FakeRaycaster> plain = Raycaster("Plain"), other = Raycaster("Other");
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

        // Fields left out in a row of the table keep these defaults and so tie with the other
        // side.
        struct Keys
        {
            mrt::Ref<FakeRaycaster> module;
            float distance = 1.0f;
            float index = 0.0f;
            int32_t depth = 0, sortingLayer = 0, sortingOrder = 0;
        };
        // The expected value is -1 when the left side goes first, 1 when the right side does and 0
        // for a tie.
        struct Case
        {
            const char* what;
            Keys lhs, rhs;
            int32_t expected;
        };
        // Camera depth 1 beats depth 0 although the distances are 50 and 0.1. Sorting layer 2
        // against 1 gives 1, so the right side goes first, while sorting order 3 against 2 gives
        // -1. Distance 1 with index 5 beats distance 2 with index 0, so index counts only after
        // distance. NaN needs a place of its own, since it is neither less nor greater than a
        // number, and equal infinities can't be told by subtracting, which gives NaN.
        const Case cases[] = {
            {"the deeper camera first, whatever the distance", {near, 0.1f}, {far, 50.0f}, 1},
            {"higher sort order priority", {plain}, {other}, 0},
            {"sorting layer by value", {plain, 1.0f, 0.0f, 0, 2}, {plain, 1.0f, 0.0f, 0, 1}, 1},
            {"higher sorting order", {plain, 1.0f, 0.0f, 0, 0, 3}, {plain, 1.0f, 0.0f, 0, 0, 2}, -1},
            {"higher depth", {plain, 9.0f, 0.0f, 1}, {plain, 1.0f, 0.0f, 2}, 1},
            {"smaller distance", {plain, 1.0f, 5.0f}, {plain, 2.0f, 0.0f}, -1},
            {"smaller index", {plain, 1.0f, 1.0f}, {plain, 1.0f, 2.0f}, -1},
            {"equal keys", {plain, 1.0f, 1.0f}, {plain, 1.0f, 1.0f}, 0},
            {"NaN before every number", {plain, nan}, {plain, -inf}, -1},
            {"NaN equals NaN", {plain, nan, 3.0f}, {plain, nan, 3.0f}, 0},
            {"infinities of one sign are equal", {plain, inf, 1.0f}, {plain, inf, 1.0f}, 0},
            {"negative infinity first", {plain, -inf}, {plain, inf}, -1},
        };
        // Keeps the priorities level, so that the row with plain and other is a tie.
        other->sortOrder = plain->sortOrder;
        for (const Case& c : cases)
        {
            auto make = [&](const Keys& k) {
                UI::RaycastResult r = Hit(go, k.distance);
                r.module = k.module;
                r.index = k.index;
                r.depth = k.depth;
                r.sortingLayer = k.sortingLayer;
                r.sortingOrder = k.sortingOrder;
                return r;
            };
            EXPECT_EQ(UI::EventSystem::RaycastComparer(make(c.lhs), make(c.rhs)), c.expected) << c.what;
            // Swapping the sides has to flip the sign, and a tie has to stay 0; sorting relies on
            // an order that agrees with itself.
            EXPECT_EQ(UI::EventSystem::RaycastComparer(make(c.rhs), make(c.lhs)), -c.expected) << c.what << " (swapped)";
        }

        // Priorities decide only across raycasters, higher first.
        UI::RaycastResult a = Hit(go, 5.0f), b = Hit(go, 1.0f);
        a.module = plain;
        b.module = other;
        // Now plain has 1 against the lowest integer, so its hit goes first despite distance 5
        // against 1.
        plain->sortOrder = 1;
        EXPECT_EQ(UI::EventSystem::RaycastComparer(a, b), -1);
        // Levels the sort order again, so that render order 0 against the lowest integer decides.
        plain->sortOrder = other->sortOrder;
        plain->renderOrder = 0;
        EXPECT_EQ(UI::EventSystem::RaycastComparer(a, b), -1);
        b.module = plain;
        EXPECT_EQ(UI::EventSystem::RaycastComparer(a, b), 1) << "one raycaster: the distance decides";

        // Two destroyed modules are one module: their priorities are not read.
        other->renderOrder = 7;
        // The render orders are now 7 for a and 0 for b, so reading them would give -1. The
        // expected 1 comes from distance 5 against 1.
        a.module = other;
        DestroyNow(plain);
        DestroyNow(other);
        EXPECT_EQ(UI::EventSystem::RaycastComparer(a, b), 1);
    }
}

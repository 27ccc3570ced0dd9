/*
 * Checks that an EventTrigger passes an event to just those of its entries whose eventID matches,
 * in list order, and that bubbling ends at it even when it has no entry to run. Events are sent
 * through ExecuteEvents, as they are to an ordinary handler. Most entries carry a callback that
 * appends a label to the shared call list, which the tests drain and compare; one test instead
 * uses a stored call that names its target and method.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/InputModuleTestSupport.h"

namespace EventTriggerTestsFile
{
    using namespace InputModuleTest;
    using Type = UI::EventTriggerType;

    // The target of stored listeners.
    class TriggerListener : public VE::MonoBehaviour
    {
        MRT_CLASS(TriggerListener, VE::MonoBehaviour)
    public:
        // Holds the reference itself, so a test can check that the very record it sent arrived.
        mrt::Ref<UI::BaseEventData> received;
        void Took(const mrt::Ref<UI::BaseEventData>& eventData)
        {
            received = eventData;
            EngineTest::Calls().push_back("Listener.Took");
        }
        // Puts Took under its name in the class description. The stored call knows the method only
        // as the string "Took", so the two spellings must agree.
        static void Bind(mrt::ClassBuilder<TriggerListener>& c) { c.Method("Took", &TriggerListener::Took, {"eventData"}); }
    };

    class Trigger : public Fixture
    {
    protected:
        void SetUp() override
        {
            // Called ahead of Fixture::SetUp, which calls it again to no effect, so the shared
            // classes are in place before this file adds its own.
            RegisterClasses();
            RegisterInputTestClasses();
            // SetUp runs for each test, but the class may be registered only once per program; the
            // local static sees to that.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<TriggerListener>("Game", "TriggerListener");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            // Needs the set-up above to be finished, since it creates an object and a component of
            // a registered class.
            system = Add<UI::EventSystem>(NewGameObject("Events"));
            pointer = mrt::New<UI::PointerEventData>(system);
            axis = mrt::New<UI::AxisEventData>(system);
        }
        // Adds an entry that writes its label to the call list when it runs. The label is captured
        // by value, as the callback outlives this call.
        mrt::Ref<UI::EventTrigger::Entry> AddEntry(const mrt::Ref<UI::EventTrigger>& trigger, Type type, std::string label)
        {
            const mrt::Ref<UI::EventTrigger::Entry> entry = mrt::New<UI::EventTrigger::Entry>();
            entry->eventID = type;
            entry->callback->AddListener(mrt::Action<mrt::Ref<UI::BaseEventData>>::FromCallable(
                [label](mrt::Ref<UI::BaseEventData>) { EngineTest::Calls().push_back(label); }));
            // The getter gives the trigger's own list, not a copy, so adding to it is enough.
            trigger->get_triggers()->Add(entry);
            return entry;
        }

        mrt::Ref<UI::EventSystem> system;
        mrt::Ref<UI::PointerEventData> pointer;
        mrt::Ref<UI::AxisEventData> axis;
    };

    // The list holds click, down, click and null. A click must run "first" and "second", pass over
    // the down entry and get past the null one without failing.
    TEST_F(Trigger, EntriesOfTheKindRunInListOrder)
    {
        const mrt::Ref<UI::EventTrigger> trigger = Add<UI::EventTrigger>(NewGameObject("Trigger"));
        EXPECT_EQ(mrt::New<UI::EventTrigger::Entry>()->eventID, Type::PointerClick);
        // Pins the number behind the default kind, since the next test relies on the values 0 to
        // 16.
        EXPECT_EQ(static_cast<int32_t>(Type::PointerClick), 4);
        AddEntry(trigger, Type::PointerClick, "first");
        AddEntry(trigger, Type::PointerDown, "down");
        AddEntry(trigger, Type::PointerClick, "second");
        trigger->get_triggers()->Add(nullptr);
        UI::ExecuteEvents::Execute(trigger->get_gameObject(), pointer, UI::ExecuteEvents::get_pointerClickHandler());
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"first", "second"}));

        // A null list is not kept: the getter has to supply a new one.
        trigger->set_triggers(nullptr);
        EXPECT_NE(trigger->get_triggers(), nullptr) << "made again on use";
    }

    // One entry per value, labelled with its number. Sending a drop, value 6, must therefore list
    // "6" and nothing else; an extra label would show a kind that reaches the wrong entries.
    TEST_F(Trigger, EveryKindReachesTheEntriesOfItsValueOnly)
    {
        const mrt::Ref<UI::EventTrigger> trigger = Add<UI::EventTrigger>(NewGameObject("Trigger"));
        for (int32_t value = 0; value <= 16; ++value)
            AddEntry(trigger, static_cast<Type>(value), std::to_string(value));
        const mrt::Ref<VE::GameObject> go = trigger->get_gameObject();
        // Only the move event is sent the axis record. The other kinds share the pointer record,
        // including those that would accept a plain one.
        const mrt::Ref<UI::BaseEventData> p = pointer, a = axis;
        using UI::ExecuteEvents;
        // The numbers are written out rather than taken from the enumeration, so a changed value
        // or a swapped kind makes the test fail. The functions capture by reference and are run
        // only inside this test.
        const std::vector<std::pair<std::function<void()>, int32_t>> kinds = {
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_pointerEnterHandler()); }, 0},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_pointerExitHandler()); }, 1},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_pointerDownHandler()); }, 2},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_pointerUpHandler()); }, 3},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_pointerClickHandler()); }, 4},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_dragHandler()); }, 5},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_dropHandler()); }, 6},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_scrollHandler()); }, 7},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_updateSelectedHandler()); }, 8},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_selectHandler()); }, 9},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_deselectHandler()); }, 10},
            {[&] { ExecuteEvents::Execute(go, a, ExecuteEvents::get_moveHandler()); }, 11},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_initializePotentialDrag()); }, 12},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_beginDragHandler()); }, 13},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_endDragHandler()); }, 14},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_submitHandler()); }, 15},
            {[&] { ExecuteEvents::Execute(go, p, ExecuteEvents::get_cancelHandler()); }, 16},
        };
        for (const auto& [send, value] : kinds)
        {
            // Drops leftovers, so the comparison sees this one event.
            EngineTest::TakeCalls();
            send();
            EXPECT_EQ(EngineTest::TakeCalls(), Calls{std::to_string(value)});
        }
    }

    // The trigger sits between an object with no handler and an outer one that handles everything.
    // Both calls must return the trigger's object: it counts as a handler of each kind by its
    // type, whatever its entries are.
    TEST_F(Trigger, BubblingStopsAtATriggerForEveryKind)
    {
        const mrt::Ref<AllHandler> outer = Add<AllHandler>(NewGameObject("Outer"));
        const mrt::Ref<UI::EventTrigger> trigger = Add<UI::EventTrigger>(Child("Trigger", outer->get_gameObject()));
        const mrt::Ref<VE::GameObject> inner = Child("Inner", trigger->get_gameObject());
        EXPECT_EQ(UI::ExecuteEvents::ExecuteHierarchy(inner, pointer, UI::ExecuteEvents::get_pointerDownHandler()), trigger->get_gameObject());
        EXPECT_EQ(UI::ExecuteEvents::ExecuteHierarchy(inner, pointer, UI::ExecuteEvents::get_dropHandler()), trigger->get_gameObject());
        EXPECT_TRUE(EngineTest::TakeCalls().empty()) << "no entries, and the outer handler is never reached";
    }

    TEST_F(Trigger, AStoredListenerRunsWithTheEventRecord)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Trigger");
        const mrt::Ref<UI::EventTrigger> trigger = Add<UI::EventTrigger>(go);
        const mrt::Ref<TriggerListener> listener = Add<TriggerListener>(go);
        const mrt::Ref<UI::EventTrigger::Entry> entry = mrt::New<UI::EventTrigger::Entry>();
        entry->eventID = Type::Submit;
        // A stored call is built by hand from a target and a method name, in place of a callable
        // added at run time.
        const mrt::Ref<VE::Events::PersistentCall> call = mrt::New<VE::Events::PersistentCall>();
        call->m_Target = listener;
        call->m_MethodName = mrt::Str("Took");
        entry->callback->GetPersistentCalls()->m_Calls->Add(call);
        trigger->get_triggers()->Add(entry);

        // A plain record is enough here, as a submit event does not ask for a pointer or axis
        // record.
        const mrt::Ref<UI::BaseEventData> record = mrt::New<UI::BaseEventData>(system);
        UI::ExecuteEvents::Execute(go, record, UI::ExecuteEvents::get_submitHandler());
        EXPECT_EQ(EngineTest::TakeCalls(), Calls{"Listener.Took"});
        // Compares identity: the listener gets the same record, not a copy.
        EXPECT_EQ(listener->received, record);
    }
}

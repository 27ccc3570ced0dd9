/*
 * Checks how ExecuteEvents delivers an event, either to the handlers on one object or up the
 * parent chain to the first object able to take it. A delivery is judged by its return value, by
 * the shared call list and, when a handler or its record fails, by the log. Where counting is
 * compiled in, replacements of malloc and calloc count the requests made on the current thread
 * while a flag is set, and the last test sets that flag around a single delivery.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"

// Heap allocations of this thread while counting is on: the delivery path
// must allocate nothing once its pools are warm. Sanitizers own malloc, so
// the count is taken only without them.
#if defined(VZ_ALLOCATOR_REPLACED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VZ_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// The feature checks have an #if of their own because a compiler without __has_feature could not
// parse them, even behind a defined() test in the same condition.
#define VZ_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VZ_COUNT_ALLOCATIONS
// Reached when no branch above has set the macro, so counting is on unless something rules it out.
#define VZ_COUNT_ALLOCATIONS 1
#endif

namespace ExecuteEventsTestsFile
{
#if VZ_COUNT_ALLOCATIONS
    // Both are per thread, so work on other threads while the flag is up does not disturb the
    // count.
    thread_local bool t_Counting = false;
    thread_local int t_Allocations = 0;

    // C functions: these stand for the process's own malloc and calloc.
    extern "C" void* __libc_malloc(size_t size);
    // The C library's own entry points under other names. Forwarding to malloc or calloc from the
    // replacements would call the replacements again without end.
    extern "C" void* __libc_calloc(size_t count, size_t size);
    // A definition in the program takes the place of the library's. The usual C++ runtimes build
    // operator new on malloc, so C++ allocations are counted here as well.
    extern "C" void* malloc(size_t size)
    {
        if (t_Counting)
            ++t_Allocations;
        return __libc_malloc(size);
    }
    // Replaced separately, since a zeroed request goes straight to the library's calloc and would
    // not pass through the malloc above.
    extern "C" void* calloc(size_t count, size_t size)
    {
        if (t_Counting)
            ++t_Allocations;
        return __libc_calloc(count, size);
    }
#endif

    using namespace EventSystemsTest;
    using Calls = std::vector<std::string>;
    using UI::ExecuteEvents;

    class Execution : public Fixture
    {
    protected:
        void SetUp() override
        {
            // Comes first: the event system below is a component, and its class has to be
            // registered before it can be added.
            Fixture::SetUp();
            system = Add<UI::EventSystem>(NewGameObject("Events"));
            pointer = mrt::New<UI::PointerEventData>(system);
        }
        mrt::Ref<UI::EventSystem> system;
        mrt::Ref<UI::PointerEventData> pointer;
    };

    // Both components sit on one object and list the same text, so the first one's hook adds a
    // marker. Its place between the two equal entries shows which component ran first.
    TEST_F(Execution, EveryHandlerOnTheObjectGetsTheEventInComponentOrder)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Button");
        const mrt::Ref<AllHandler> first = Add<AllHandler>(go);
        Add<AllHandler>(go);
        first->hook = [](const std::string&) { EngineTest::Calls().push_back("first"); };
        // Marks the record as used before it is sent; delivery must not take that as a reason to
        // stop.
        pointer->Use();
        EXPECT_TRUE(ExecuteEvents::Execute(go, pointer, ExecuteEvents::get_pointerClickHandler()));
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Button.OnPointerClick", "first", "Button.OnPointerClick"})) << "a used record still goes to all";
        // A null target is an ordinary "nobody handled it" answer, false here and null for the
        // walk below, not an exception.
        EXPECT_FALSE(ExecuteEvents::Execute(nullptr, pointer, ExecuteEvents::get_pointerClickHandler()));
        EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(nullptr, pointer, ExecuteEvents::get_pointerClickHandler()), nullptr);
    }

    // Leaf has a disabled handler, Middle an enabled one on an inactive object, and Root a working
    // one. The walk from Leaf has to pass the first two and end at Root.
    TEST_F(Execution, DisabledAndInactiveHandlersAreSkippedAndBubblingGoesOn)
    {
        const mrt::Ref<VE::GameObject> root = NewGameObject("Root");
        const mrt::Ref<VE::GameObject> middle = Child("Middle", root);
        const mrt::Ref<VE::GameObject> leaf = Child("Leaf", middle);
        Add<AllHandler>(root);
        Add<AllHandler>(leaf)->set_enabled(false);
        Add<AllHandler>(middle);
        // Middle's handler stays enabled, so the inactive object is the only reason for passing it
        // over.
        middle->SetActive(false);
        EXPECT_FALSE(ExecuteEvents::Execute(leaf, pointer, ExecuteEvents::get_pointerDownHandler()));
        EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(leaf, pointer, ExecuteEvents::get_pointerDownHandler()), root);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Root.OnPointerDown"}));
        // The lookup sends nothing but must apply the same filter as delivery, so it names the
        // same object that received the event.
        EXPECT_EQ(ExecuteEvents::GetEventHandler<UI::IPointerDownHandler>(leaf), root);
        EXPECT_FALSE(ExecuteEvents::CanHandleEvent<UI::IPointerDownHandler>(middle));
    }

    // Button and Canvas both have handlers, and only the nearer one may get the event. The single
    // entry in the list shows that the walk did not go on to Canvas.
    TEST_F(Execution, BubblingStopsAtTheFirstObjectWithAHandler)
    {
        const mrt::Ref<VE::GameObject> canvas = NewGameObject("Canvas");
        const mrt::Ref<VE::GameObject> button = Child("Button", canvas);
        const mrt::Ref<VE::GameObject> label = Child("Label", button);
        Add<DownHandler>(button);
        Add<DownHandler>(canvas);
        EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(label, pointer, ExecuteEvents::get_pointerDownHandler()), button);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Button.OnPointerDown"}));
        // DownHandler does not implement the click interface, so this search runs past Canvas and
        // ends with null.
        EXPECT_EQ(ExecuteEvents::GetEventHandler<UI::IPointerClickHandler>(label), nullptr);
        EXPECT_EQ(ExecuteEvents::GetEventHandler<UI::IPointerClickHandler>(nullptr), nullptr);

        const mrt::Ref<mrt::List<mrt::Ref<VE::Transform>>> chain = mrt::New<mrt::List<mrt::Ref<VE::Transform>>>();
        // A stale entry, put there to show that the chain is rebuilt and not appended to: the
        // count below must be 3, where appending would give 4.
        chain->Add(canvas->get_transform());
        ExecuteEvents::GetEventChain(label, chain);
        ASSERT_EQ(chain->Count(), 3);
        // The chain runs from the starting object up to the root, so Label is at 0 and Canvas at
        // 2.
        EXPECT_EQ((*chain)[0], label->get_transform());
        EXPECT_EQ((*chain)[2], canvas->get_transform());
        // A null start still clears the list.
        ExecuteEvents::GetEventChain(nullptr, chain);
        EXPECT_EQ(chain->Count(), 0);
    }

    // Each handler lists its call before it may throw, so two entries prove that both ran. The
    // exception ends up in the log instead of reaching the caller.
    TEST_F(Execution, AThrowingHandlerIsLoggedAndTheNextOneStillRuns)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Go");
        Add<AllHandler>(go)->throws = true;
        Add<AllHandler>(go);
        EXPECT_TRUE(ExecuteEvents::Execute(go, pointer, ExecuteEvents::get_pointerClickHandler()));
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Go.OnPointerClick", "Go.OnPointerClick"}));
        EXPECT_TRUE(Logged("InvalidOperationException: handler failed"));
    }

    // The event needs a pointer record but gets a plain one. Execute still returns true: the
    // result says that the object has a handler for the event, not that the handler ran.
    TEST_F(Execution, AWrongRecordIsAnArgumentErrorAndReachesNoHandler)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Go");
        Add<AllHandler>(go);
        const mrt::Ref<UI::BaseEventData> base = mrt::New<UI::BaseEventData>(system);
        EXPECT_TRUE(ExecuteEvents::Execute(go, base, ExecuteEvents::get_pointerDownHandler()));
        EXPECT_TRUE(EngineTest::TakeCalls().empty());
        EXPECT_TRUE(Logged("ArgumentException"));
        // The message has to name both the type that was passed and the type that was wanted.
        EXPECT_TRUE(Logged("VezozEngine.UI.BaseEventData"));
        EXPECT_TRUE(Logged("VezozEngine.UI.PointerEventData"));

        // Called directly, the check throws to its caller; it is delivery that turns the exception
        // into a log entry. Null fails with a different exception than a record of the wrong type.
        EXPECT_THROW(ExecuteEvents::ValidateEventData<UI::PointerEventData>(base), mrt::ArgumentException::Throwable);
        EXPECT_THROW(ExecuteEvents::ValidateEventData<UI::AxisEventData>(nullptr), mrt::NullReferenceException::Throwable);
        // A derived record satisfies a request for its base and comes back as the same object.
        EXPECT_EQ(ExecuteEvents::ValidateEventData<UI::BaseEventData>(pointer), pointer);
    }

    // Each kind with its event function and whether it needs a typed record.
    struct Kind
    {
        const char* operation;
        // True where the handler method takes a PointerEventData or AxisEventData, false where it
        // takes the base record.
        bool typedRecord;
        std::function<bool(const mrt::Ref<VE::GameObject>&, const mrt::Ref<UI::BaseEventData>&)> send;
    };
    // Hides the handler interface T behind one signature, so event functions of different types
    // fit in the same table. The function is captured by value and stays usable after this call
    // returns.
    template <class T> std::function<bool(const mrt::Ref<VE::GameObject>&, const mrt::Ref<UI::BaseEventData>&)> Sender(UI::EventFunction<T> f)
    {
        return [f](const mrt::Ref<VE::GameObject>& go, const mrt::Ref<UI::BaseEventData>& data) { return ExecuteEvents::Execute(go, data, f); };
    }

    // Twelve of the seventeen kinds convert the record to a derived type and must fail on null
    // before the handler is called. The other five hand the null on to the handler.
    TEST_F(Execution, ANullRecordFailsTheTypedKindsAndReachesTheOthers)
    {
        const std::vector<Kind> kinds = {
            {"OnPointerEnter", true, Sender(ExecuteEvents::get_pointerEnterHandler())},
            {"OnPointerExit", true, Sender(ExecuteEvents::get_pointerExitHandler())},
            {"OnPointerDown", true, Sender(ExecuteEvents::get_pointerDownHandler())},
            {"OnPointerUp", true, Sender(ExecuteEvents::get_pointerUpHandler())},
            {"OnPointerClick", true, Sender(ExecuteEvents::get_pointerClickHandler())},
            {"OnInitializePotentialDrag", true, Sender(ExecuteEvents::get_initializePotentialDrag())},
            {"OnBeginDrag", true, Sender(ExecuteEvents::get_beginDragHandler())},
            {"OnDrag", true, Sender(ExecuteEvents::get_dragHandler())},
            {"OnEndDrag", true, Sender(ExecuteEvents::get_endDragHandler())},
            {"OnDrop", true, Sender(ExecuteEvents::get_dropHandler())},
            {"OnScroll", true, Sender(ExecuteEvents::get_scrollHandler())},
            {"OnUpdateSelected", false, Sender(ExecuteEvents::get_updateSelectedHandler())},
            {"OnSelect", false, Sender(ExecuteEvents::get_selectHandler())},
            {"OnDeselect", false, Sender(ExecuteEvents::get_deselectHandler())},
            {"OnMove", true, Sender(ExecuteEvents::get_moveHandler())},
            {"OnSubmit", false, Sender(ExecuteEvents::get_submitHandler())},
            {"OnCancel", false, Sender(ExecuteEvents::get_cancelHandler())},
        };
        const mrt::Ref<VE::GameObject> go = NewGameObject("Go");
        const mrt::Ref<AllHandler> handler = Add<AllHandler>(go);
        const mrt::Ref<UI::AxisEventData> axis = mrt::New<UI::AxisEventData>(system);
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(kind.operation);
            // Cleared for each kind, because lastRecord is null in the accepted case and so cannot
            // show whether a call came.
            handler->sawRecord = false;
            // Without this, the exception logged for an earlier kind would satisfy the check for
            // the next one.
            log.clear();
            EXPECT_TRUE(kind.send(go, nullptr));
            EXPECT_EQ(handler->sawRecord, !kind.typedRecord);
            EXPECT_EQ(Logged("NullReferenceException"), kind.typedRecord);
            // Looked at only when the handler was reached; otherwise the field still holds the
            // record of an earlier call.
            if (!kind.typedRecord)
            {
                EXPECT_EQ(handler->lastRecord, nullptr);
            }
            // With its own record every kind reaches the handler.
            EngineTest::TakeCalls();
            const std::string op = kind.operation;
            // Both arms are converted to the base reference because a conditional expression needs
            // one common type. Move gets the axis record, the other kinds the pointer record.
            EXPECT_TRUE(kind.send(go, op == "OnMove" ? mrt::Ref<UI::BaseEventData>(axis) : mrt::Ref<UI::BaseEventData>(pointer)));
            EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Go." + op}));
        }
    }

    // Middle's handler starts a second walk, from OtherChild to Other, while the first one from
    // Leaf is still running. The first must still return Middle, so the inner walk may not disturb
    // the chain that the outer one is using.
    TEST_F(Execution, AHandlerThatBubblesLeavesTheOuterWalkAlone)
    {
        const mrt::Ref<VE::GameObject> top = NewGameObject("Top");
        const mrt::Ref<VE::GameObject> middle = Child("Middle", top);
        const mrt::Ref<VE::GameObject> leaf = Child("Leaf", middle);
        const mrt::Ref<VE::GameObject> other = NewGameObject("Other");
        const mrt::Ref<VE::GameObject> otherChild = Child("OtherChild", other);
        Add<DownHandler>(other);
        const mrt::Ref<UI::PointerEventData> data = pointer;
        // The hook holds its own references to the child and the record. It finds the expected
        // object through the child's parent, which is Other.
        Add<DownHandler>(middle)->hook = [otherChild, data] {
            EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(otherChild, data, ExecuteEvents::get_pointerDownHandler()), otherChild->get_transform()->get_parent()->get_gameObject());
        };
        EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(leaf, pointer, ExecuteEvents::get_pointerDownHandler()), middle);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"Middle.OnPointerDown", "Other.OnPointerDown"}));
    }

    // Both components handle pointer-down, which gives 2; only AllHandler handles clicks, which
    // brings the same list to 3. The inactive object and the null one must then leave it at 3.
    TEST_F(Execution, GetEventListChecksItsListAndSkipsInactiveObjects)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Go");
        Add<AllHandler>(go);
        Add<DownHandler>(go);
        // The caller must supply the list; a missing one is an argument error, not a request to
        // make one.
        EXPECT_THROW(ExecuteEvents::GetEventList<UI::IPointerDownHandler>(go, nullptr), mrt::ArgumentException::Throwable);

        const mrt::Ref<UI::HandlerList> results = mrt::New<UI::HandlerList>();
        ExecuteEvents::GetEventList<UI::IPointerDownHandler>(go, results);
        EXPECT_EQ(results->Count(), 2);
        ExecuteEvents::GetEventList<UI::IPointerClickHandler>(go, results);
        EXPECT_EQ(results->Count(), 3) << "appends";
        go->SetActive(false);
        ExecuteEvents::GetEventList<UI::IPointerDownHandler>(go, results);
        EXPECT_EQ(results->Count(), 3) << "an inactive object leaves the list as it was";
        ExecuteEvents::GetEventList<UI::IPointerDownHandler>(nullptr, results);
        EXPECT_EQ(results->Count(), 3);
    }

    // Top with nine links below it makes a chain of ten transforms, well inside the starting
    // capacity of 30, so the walk has no need to grow the list.
    TEST_F(Execution, DeliveryUpALongChainAllocatesNothingOnceWarm)
    {
        EXPECT_EQ(ExecuteEvents::InternalTransformList()->Capacity(), 30);
        mrt::Ref<VE::GameObject> top = NewGameObject("Top");
        const mrt::Ref<DownHandler> handler = Add<DownHandler>(top);
        // Keeps the handler from building strings, whose allocations would be counted along with
        // those of the delivery.
        handler->quiet = true;
        mrt::Ref<VE::GameObject> leaf = top;
        for (int i = 0; i < 9; ++i)
            leaf = Child("Link", leaf);
        // Unmeasured deliveries that fill the pools, so that the measured one finds them ready.
        for (int i = 0; i < 3; ++i)
            ExecuteEvents::ExecuteHierarchy(leaf, pointer, ExecuteEvents::get_pointerDownHandler());
        // Fetched before counting starts, so the getter's own work stays outside the measurement.
        const UI::EventFunction<UI::IPointerDownHandler> down = ExecuteEvents::get_pointerDownHandler();
#if VZ_COUNT_ALLOCATIONS
        t_Allocations = 0;
        t_Counting = true;
#endif
        // The only statement while the flag is up. The checks come after it is lowered, as a test
        // macro may allocate.
        const mrt::Ref<VE::GameObject> handled = ExecuteEvents::ExecuteHierarchy(leaf, pointer, down);
#if VZ_COUNT_ALLOCATIONS
        t_Counting = false;
        EXPECT_EQ(t_Allocations, 0);
#endif
        EXPECT_EQ(handled, top);
        // Three warm-up deliveries and the measured one.
        EXPECT_EQ(handler->downs, 4);
        // Still the starting capacity, so the shared list was not grown along the way.
        EXPECT_EQ(ExecuteEvents::InternalTransformList()->Capacity(), 30);
    }
}

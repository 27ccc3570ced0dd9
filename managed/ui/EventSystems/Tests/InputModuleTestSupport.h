/*
 * Lets a test play input frame by frame and compare the resulting handler calls as strings. The
 * module under test reads ScriptedInput through its input override, and ZoneRaycaster tells it
 * what lies under the pointer. The handlers reached from there are Recorders, which append to the
 * call log shared through EngineTest. ModuleFixture joins these parts: it registers the classes,
 * builds the event system, and steps the clock, the frame and the input in a fixed order. A touch
 * test normally goes through Feed, which empties the log, runs one frame and returns what that
 * frame logged.
 */
#pragma once

// What the input modules' tests script: an input source answering the
// frame's touches, mouse, axes and buttons; a raycaster answering fixed
// hits by screen zone; handler components of a few kinds of control; and
// the fixture that steps frames on the test clock.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Math/Rect.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"
#include "managed/ui/EventSystems/EventTrigger.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/EventSystems/TouchInputModule.h"
#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"

namespace InputModuleTest
{
    using namespace EventSystemsTest;
    using Calls = std::vector<std::string>;

    // Unscoped with an int32_t base, so a phase can be passed straight to MakeTouch, which takes a
    // plain integer.
    enum Phase : int32_t
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    };

    // The type defaults to 0, which the tests use for ordinary touches. A test passes 1 for a
    // touch the module has to ignore.
    inline VE::Touch MakeTouch(int32_t finger, float x, float y, int32_t phase, int32_t type = 0)
    {
        // The braces zero the fields that are not set below, so a touch never carries leftover
        // values.
        VE::Touch touch{};
        touch.m_FingerId = finger;
        touch.m_Position = VE::Vector2(x, y);
        touch.m_RawPosition = touch.m_Position;
        touch.m_Phase = phase;
        touch.m_Type = type;
        return touch;
    }

    // The frame's input as the test sets it; one-frame flags clear after
    // each step, held state stays.
    class ScriptedInput : public UI::BaseInput
    {
        MRT_CLASS(ScriptedInput, UI::BaseInput)
    public:
        std::vector<VE::Touch> touches;
        VE::Vector2 mouse{0.0f, 0.0f};
        VE::Vector2 scroll{0.0f, 0.0f};
        // Indexed by mouse button without a range check, so only 0 to 2 may be asked for. Down and
        // up last one frame, while held stays until the test changes it.
        bool down[3] = {}, up[3] = {}, held[3] = {};
        // With no mouse and touch supported, a new fixture is ready for touch tests. Mouse tests
        // have to set mousePresent themselves.
        bool mousePresent = false;
        bool touchSupported = true;
        // Axis values count as held state: EndFrame leaves them alone, so a test must reset an
        // axis to let it go.
        std::map<std::string, float> axes;
        std::set<std::string> buttonsDown;

        // Runs after the frame has been processed. Called earlier, it would wipe the presses
        // before the module could read them. Touches are not cleared here, because Feed does that.
        void EndFrame()
        {
            for (int i = 0; i < 3; ++i)
                down[i] = up[i] = false;
            scroll = VE::Vector2(0.0f, 0.0f);
            buttonsDown.clear();
        }

        bool get_mousePresent() override { return mousePresent; }
        bool GetMouseButtonDown(int32_t button) override { return down[button]; }
        bool GetMouseButtonUp(int32_t button) override { return up[button]; }
        bool GetMouseButton(int32_t button) override { return held[button]; }
        VE::Vector2 get_mousePosition() override { return mouse; }
        VE::Vector2 get_mouseScrollDelta() override { return scroll; }
        bool get_touchSupported() override { return touchSupported; }
        int32_t get_touchCount() override { return static_cast<int32_t>(touches.size()); }
        // An index past the end throws instead of reading stray memory. A negative index becomes a
        // huge unsigned value in the cast and throws as well.
        VE::Touch GetTouch(int32_t index) override { return touches.at(static_cast<size_t>(index)); }
        float GetAxisRaw(const mrt::Ref<mrt::String>& axisName) override
        {
            // An axis the test never set reads as 0, the same as a stick at rest.
            const auto found = axes.find(mrt::ToUtf8(axisName));
            return found == axes.end() ? 0.0f : found->second;
        }
        bool GetButtonDown(const mrt::Ref<mrt::String>& buttonName) override { return buttonsDown.count(mrt::ToUtf8(buttonName)) > 0; }
    };

    // Hits the objects whose zones hold the pointer, in zone order.
    class ZoneRaycaster : public UI::BaseRaycaster
    {
        MRT_CLASS(ZoneRaycaster, UI::BaseRaycaster)
    public:
        // The order of this list is the order of the hits, so a control added earlier comes before
        // a later one where their zones overlap. A test may also append a zone for an object
        // without a handler of its own.
        std::vector<std::pair<VE::Rect, mrt::Ref<VE::GameObject>>> zones;

        mrt::Ref<VE::Camera> get_eventCamera() override { return nullptr; }
        void Raycast(const mrt::Ref<UI::PointerEventData>& eventData, std::vector<UI::RaycastResult>& results) override
        {
            // There is no early exit, so a pointer inside two overlapping zones yields two hits.
            for (const auto& zone : zones)
                if (zone.first.Contains(eventData->position))
                {
                    UI::RaycastResult hit;
                    hit.m_GameObject = zone.second;
                    hit.module = mrt::RefTo<UI::BaseRaycaster>(this);
                    // Numbers the hit by its place in the shared result list: the first into an
                    // empty list gets 0, the next 1. If another raycaster has already added hits,
                    // the numbering goes on from there.
                    hit.index = static_cast<float>(results.size());
                    hit.screenPosition = eventData->position;
                    results.push_back(hit);
                }
        }
    };

    // Records "Object.Operation"; the hook runs inside the call.
    class Recorder : public UI::UIBehaviour
    {
        MRT_CLASS(Recorder, UI::UIBehaviour)
    public:
        // May be empty, so Note checks it before calling. Tests use it to change the record in the
        // middle of a dispatch.
        std::function<void(const std::string&, const mrt::Ref<UI::BaseEventData>&)> hook;
        mrt::Ref<UI::BaseEventData> lastRecord;
        // Set before Note is called, so a hook on the click already sees the new count.
        int32_t lastClickCount = 0;

        // Logs first, then stores the record, then runs the hook. A call that the hook itself sets
        // off therefore appears in the log after the one that triggered it.
        void Note(const char* operation, const mrt::Ref<UI::BaseEventData>& record)
        {
            // The entry joins the object's name and the operation, such as "Button.OnPointerDown",
            // so objects in one test need distinct names to be told apart.
            EngineTest::Calls().push_back(NameOf(mrt::RefTo(this)) + "." + operation);
            lastRecord = record;
            if (hook)
                hook(operation, record);
        }
    };

// Defines one handler that only logs itself. VZ_RECORD(OnDrag, PointerEventData) becomes an
// override of OnDrag that calls Note with the text "OnDrag". Because of the override keyword, a
// class that uses it without inheriting the matching interface does not compile.
#define VZ_RECORD(Operation, Record) \
    void Operation(const mrt::Ref<UI::Record>& e) override { Note(#Operation, e); }
// Click is written out by hand because it also has to store the click count. The other handlers
// need nothing beyond the log entry.
#define VZ_BUTTON_HANDLERS                          \
    VZ_RECORD(OnPointerEnter, PointerEventData)     \
    VZ_RECORD(OnPointerExit, PointerEventData)      \
    VZ_RECORD(OnPointerDown, PointerEventData)      \
    VZ_RECORD(OnPointerUp, PointerEventData)        \
    VZ_RECORD(OnSelect, BaseEventData)              \
    VZ_RECORD(OnDeselect, BaseEventData)            \
    void OnPointerClick(const mrt::Ref<UI::PointerEventData>& e) override \
    {                                               \
        lastClickCount = e->clickCount;             \
        Note("OnPointerClick", e);                  \
    }
// Covers OnDrop too, so a class using this needs IDropHandler next to the four drag interfaces.
#define VZ_DRAG_HANDLERS                                      \
    VZ_RECORD(OnInitializePotentialDrag, PointerEventData)    \
    VZ_RECORD(OnBeginDrag, PointerEventData)                  \
    VZ_RECORD(OnDrag, PointerEventData)                       \
    VZ_RECORD(OnEndDrag, PointerEventData)                    \
    VZ_RECORD(OnDrop, PointerEventData)

    // Hover, press, click and selection, as a button has.
    class ButtonLike : public Recorder,
                       public UI::IPointerEnterHandler,
                       public UI::IPointerExitHandler,
                       public UI::IPointerDownHandler,
                       public UI::IPointerUpHandler,
                       public UI::IPointerClickHandler,
                       public UI::ISelectHandler,
                       public UI::IDeselectHandler
    {
        MRT_CLASS(ButtonLike, Recorder)
    public:
        VZ_BUTTON_HANDLERS
    };

    // Hover, drag and drop, as a scrolling list has.
    class Container : public Recorder,
                      public UI::IPointerEnterHandler,
                      public UI::IPointerExitHandler,
                      public UI::IInitializePotentialDragHandler,
                      public UI::IBeginDragHandler,
                      public UI::IDragHandler,
                      public UI::IEndDragHandler,
                      public UI::IDropHandler
    {
        MRT_CLASS(Container, Recorder)
    public:
        // There are no press or click handlers here. A button placed inside can therefore own the
        // press while this object owns the drag, which is the split the threshold tests rely on.
        VZ_RECORD(OnPointerEnter, PointerEventData)
        VZ_RECORD(OnPointerExit, PointerEventData)
        VZ_DRAG_HANDLERS
    };

    // A button that is its own drag handler, as a slider has.
    class DragButton : public Recorder,
                       public UI::IPointerEnterHandler,
                       public UI::IPointerExitHandler,
                       public UI::IPointerDownHandler,
                       public UI::IPointerUpHandler,
                       public UI::IPointerClickHandler,
                       public UI::ISelectHandler,
                       public UI::IDeselectHandler,
                       public UI::IInitializePotentialDragHandler,
                       public UI::IBeginDragHandler,
                       public UI::IDragHandler,
                       public UI::IEndDragHandler,
                       public UI::IDropHandler
    {
        MRT_CLASS(DragButton, Recorder)
    public:
        VZ_BUTTON_HANDLERS
        VZ_DRAG_HANDLERS
    };

    // Takes enter and exit only, so as a parent it shows how far hovering climbs without taking a
    // press or a drag.
    class Hover : public Recorder, public UI::IPointerEnterHandler, public UI::IPointerExitHandler
    {
        MRT_CLASS(Hover, Recorder)
    public:
        VZ_RECORD(OnPointerEnter, PointerEventData)
        VZ_RECORD(OnPointerExit, PointerEventData)
    };

    // Takes scrolling only, so it neither appears in hover lists nor starts a drag when a button
    // sits below it.
    class Scroller : public Recorder, public UI::IScrollHandler
    {
        MRT_CLASS(Scroller, Recorder)
    public:
        VZ_RECORD(OnScroll, PointerEventData)
    };

#undef VZ_DRAG_HANDLERS
#undef VZ_BUTTON_HANDLERS
#undef VZ_RECORD

    // The protected parts a module subclass sees (the game's module reads
    // the map the same way).
    template <class Module> class Probe : public Module
    {
    public:
        // Counts the records of mouse buttons and fingers together. The "this->" is required,
        // since names from a base that depends on a template parameter are not looked up
        // otherwise.
        int32_t RecordCount() const { return this->m_PointerData->Count(); }
        // The result is null when no record exists for the id, as after a finger has lifted.
        mrt::Ref<UI::PointerEventData> Record(int32_t id) { return this->GetLastPointerEventData(id); }
    };
    class StandaloneProbe : public Probe<UI::StandaloneInputModule>
    {
        // Names the module as the base and not Probe, because the Probe template itself is never
        // registered as a class.
        MRT_CLASS(StandaloneProbe, UI::StandaloneInputModule)
    };
    class TouchProbe : public Probe<UI::TouchInputModule>
    {
        MRT_CLASS(TouchProbe, UI::TouchInputModule)
    };

    inline void RegisterInputTestClasses()
    {
        // Several fixtures call this in one process, and the static makes the registrations happen
        // once. Recorder is registered ahead of the classes that name it as their base.
        static const bool s_Registered = [] {
            mrt::Assembly& game = *mrt::Registry::Get().FindAssembly("Game.dll");
            game.Register<ScriptedInput>("Game", "ScriptedInput");
            game.Register<ZoneRaycaster>("Game", "ZoneRaycaster");
            game.Register<Recorder>("Game", "Recorder");
            game.Register<ButtonLike>("Game", "ButtonLike");
            game.Register<Container>("Game", "Container");
            game.Register<DragButton>("Game", "DragButton");
            game.Register<Hover>("Game", "Hover");
            game.Register<Scroller>("Game", "Scroller");
            game.Register<StandaloneProbe>("Game", "StandaloneProbe");
            game.Register<TouchProbe>("Game", "TouchProbe");
            return true;
        }();
        (void)s_Registered;
    }

    // An event system with one module of the type, the scripted input and
    // the zone raycaster; the first step activates the module.
    template <class Module> class ModuleFixture : public Fixture
    {
    protected:
        // Registration has to come first, since the components added below belong to those
        // classes. The module does not run here: a test still needs one Step before it becomes the
        // current module.
        void SetUp() override
        {
            RegisterClasses();
            RegisterInputTestClasses();
            Fixture::SetUp();
            host = NewGameObject("Events");
            system = Add<UI::EventSystem>(host);
            input = Add<ScriptedInput>(host);
            module = Add<Module>(host);
            // Without the override the module would fall back to a default input source and never
            // see the scripted values.
            module->set_inputOverride(input);
            raycaster = Add<ZoneRaycaster>(NewGameObject("Raycaster"));
            // Set after the base set-up, so that the first Step with the default interval reads
            // 1.1.
            TheFakes().unscaledTime = 1.0f;
        }

        // One frame at the clock's next reading.
        void Step(float dt = 0.1f)
        {
            // The clock moves before the frame, so whatever the module times in this frame uses
            // the new reading. The one-frame input is cleared last, once the module has read it.
            TheFakes().unscaledTime += dt;
            Frame(dt);
            input->EndFrame();
        }
        // The frame's touches, then the step; touches that ended are gone
        // from the next frame's list.
        Calls Feed(std::vector<VE::Touch> touches, float dt = 0.1f)
        {
            // Throws away calls logged since the last check, such as those from a selection
            // change, so that the returned list holds this frame alone.
            EngineTest::TakeCalls();
            input->touches = std::move(touches);
            Step(dt);
            // A finger that stays down must be passed in again for each frame, as Stationary if it
            // did not move.
            input->touches.clear();
            return EngineTest::TakeCalls();
        }
        // Adds an object with one handler and a zone the raycaster can hit. The zone is appended,
        // so the order in which controls are made decides the order of hits.
        template <class T> mrt::Ref<T> Control(const char* name, VE::Rect zone, const mrt::Ref<VE::GameObject>& parent = nullptr)
        {
            const mrt::Ref<VE::GameObject> go = parent ? Child(name, parent) : NewGameObject(name);
            const mrt::Ref<T> component = Add<T>(go);
            raycaster->zones.emplace_back(zone, go);
            return component;
        }
        // Makes an object without a zone. The pointer never hits it directly, so events reach it
        // only by climbing from a child that was hit.
        template <class T> mrt::Ref<T> Plain(const char* name, const mrt::Ref<VE::GameObject>& parent = nullptr)
        {
            const mrt::Ref<VE::GameObject> go = parent ? Child(name, parent) : NewGameObject(name);
            return Add<T>(go);
        }

        mrt::Ref<VE::GameObject> host;
        mrt::Ref<UI::EventSystem> system;
        mrt::Ref<ScriptedInput> input;
        mrt::Ref<Module> module;
        mrt::Ref<ZoneRaycaster> raycaster;
    };
}

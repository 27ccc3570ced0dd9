/*
 * Test handlers and modules append strings such as "Button.OnDrop" or "M.Process" to the one list
 * behind EngineTest::Calls, so a test can compare a whole sequence of deliveries at once. Engine
 * queries are answered by functions registered as internal calls; they read a single shared Fakes
 * record, which a test changes through TheFakes or CameraOf before it runs the code under test.
 * Fixture ties these together: it registers the classes, installs the answers, and puts the record
 * and the UI statics back to their defaults both before and after a test.
 */
#pragma once

// Components and fakes shared by the event system's tests: a handler of
// every event kind that records each call, fake camera and renderer
// answers, and the fixture that registers the classes once.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/ui/EventSystems/BaseInputModule.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"
#include "managed/ui/EventSystems/PhysicsRaycaster.h"
#include "managed/ui/Tests/UiStaticsReset.h"

namespace EventSystemsTest
{
    namespace VE = VezozEngine;
    namespace UI = VezozEngine::UI;

    // The object must not be null: its name is read without a check.
    inline std::string NameOf(const mrt::Ref<VE::Object>& o) { return mrt::ToUtf8(o->get_name()); }

    // Records "Object.Operation"; a hook may run inside the call, and the
    // handler may throw after recording.
    class AllHandler : public UI::UIBehaviour,
                       public UI::IPointerEnterHandler,
                       public UI::IPointerExitHandler,
                       public UI::IPointerDownHandler,
                       public UI::IPointerUpHandler,
                       public UI::IPointerClickHandler,
                       public UI::IInitializePotentialDragHandler,
                       public UI::IBeginDragHandler,
                       public UI::IDragHandler,
                       public UI::IEndDragHandler,
                       public UI::IDropHandler,
                       public UI::IScrollHandler,
                       public UI::IUpdateSelectedHandler,
                       public UI::ISelectHandler,
                       public UI::IDeselectHandler,
                       public UI::IMoveHandler,
                       public UI::ISubmitHandler,
                       public UI::ICancelHandler
    {
        MRT_CLASS(AllHandler, UI::UIBehaviour)
    public:
        // Makes Note throw as its last step, so the call is already listed, the record stored and
        // the hook run when the exception leaves.
        bool throws = false;
        // Gets the bare operation, such as "OnDrop", without the object's name. Empty by default,
        // and Note then skips it.
        std::function<void(const std::string&)> hook;
        // The record of the latest call. Null both before the first call and after a call that
        // passed null; sawRecord tells the two apart.
        mrt::Ref<UI::BaseEventData> lastRecord;
        bool sawRecord = false;

        // Common body of the handler methods below. They pass pointer, axis or plain records,
        // which meet here as the base type, so lastRecord keeps the identity of the record but not
        // its static type.
        void Note(const char* operation, const mrt::Ref<UI::BaseEventData>& record)
        {
            const std::string name = NameOf(mrt::RefTo(this)) + "." + operation;
            // Listed before the hook runs, so whatever the hook adds comes after this entry:
            // "Button.OnPointerClick", then the hook's "first".
            EngineTest::Calls().push_back(name);
            lastRecord = record;
            sawRecord = true;
            if (hook)
                hook(operation);
            if (throws)
                mrt::Throw<mrt::InvalidOperationException>("handler failed");
        }
        void OnPointerEnter(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnPointerEnter", e); }
        void OnPointerExit(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnPointerExit", e); }
        void OnPointerDown(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnPointerDown", e); }
        void OnPointerUp(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnPointerUp", e); }
        void OnPointerClick(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnPointerClick", e); }
        void OnInitializePotentialDrag(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnInitializePotentialDrag", e); }
        void OnBeginDrag(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnBeginDrag", e); }
        void OnDrag(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnDrag", e); }
        void OnEndDrag(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnEndDrag", e); }
        void OnDrop(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnDrop", e); }
        void OnScroll(const mrt::Ref<UI::PointerEventData>& e) override { Note("OnScroll", e); }
        void OnUpdateSelected(const mrt::Ref<UI::BaseEventData>& e) override { Note("OnUpdateSelected", e); }
        void OnSelect(const mrt::Ref<UI::BaseEventData>& e) override { Note("OnSelect", e); }
        void OnDeselect(const mrt::Ref<UI::BaseEventData>& e) override { Note("OnDeselect", e); }
        // The one method here that takes an axis record; a pointer record does not fit it.
        void OnMove(const mrt::Ref<UI::AxisEventData>& e) override { Note("OnMove", e); }
        void OnSubmit(const mrt::Ref<UI::BaseEventData>& e) override { Note("OnSubmit", e); }
        void OnCancel(const mrt::Ref<UI::BaseEventData>& e) override { Note("OnCancel", e); }
    };

    // Handles pointer-down only.
    class DownHandler : public UI::UIBehaviour, public UI::IPointerDownHandler
    {
        MRT_CLASS(DownHandler, UI::UIBehaviour)
    public:
        // Runs after the call is listed, and not at all while quiet is set.
        std::function<void()> hook;
        // Counts without recording, for the allocation checks.
        bool quiet = false;
        // Raised ahead of the quiet check, so silent deliveries are counted too.
        int32_t downs = 0;
        void OnPointerDown(const mrt::Ref<UI::PointerEventData>&) override
        {
            ++downs;
            if (quiet)
                return;
            // Building the name and growing the list can both allocate, which is why the quiet
            // return stands above this line.
            EngineTest::Calls().push_back(NameOf(mrt::RefTo(this)) + ".OnPointerDown");
            if (hook)
                hook();
        }
    };

    // A module whose answers each test sets; it records the calls it gets.
    class FakeModule : public UI::BaseInputModule
    {
        MRT_CLASS(FakeModule, UI::BaseInputModule)
    public:
        // Stands where the handlers use the object's name. Giving two modules different labels,
        // say "A" and "B", keeps their entries apart: "A.Process", "B.Process".
        std::string label = "M";
        bool supported = true;
        bool wantsActive = false;
        bool pointerOver = false;
        void Record(const char* what) { EngineTest::Calls().push_back(label + "." + what); }
        // The overrides that record do not call the base class, so its own work in these steps
        // does not take place in a test.
        void Process() override { Record("Process"); }
        // The three queries answer from the fields and leave no entry, so a test's expected list
        // does not depend on how often they are asked.
        bool IsModuleSupported() override { return supported; }
        bool ShouldActivateModule() override { return wantsActive; }
        void ActivateModule() override { Record("Activate"); }
        void DeactivateModule() override { Record("Deactivate"); }
        void UpdateModule() override { Record("UpdateModule"); }
        bool IsPointerOverGameObject(int32_t) override { return pointerOver; }
    };

    // Adds no behaviour to BaseInput; it differs by its type alone.
    class DerivedInput : public UI::BaseInput
    {
        MRT_CLASS(DerivedInput, UI::BaseInput)
    };

    // The answers of the engine's camera and renderer functions, by object.
    struct CameraState
    {
        float depth = 0.0f;
        // All 32 bits set, so no layer is masked out by default.
        int32_t cullingMask = -1;
        VE::Rect pixelRect{0.0f, 0.0f, 100.0f, 100.0f};
        int32_t targetDisplay = 0;
        float nearClip = 1.0f, farClip = 11.0f;
        // Unit length, as rays keep it: |(11 - 1) / -0.8| is 12.5.
        VE::Vector3 rayDirection{0.0f, 0.6f, -0.8f};
    };
    struct Fakes
    {
        // The key is a bare address and keeps no camera alive. The fixture empties the map between
        // tests, so a later object at the same address does not inherit an old state.
        std::map<const mrt::Object*, CameraState> cameras;
        // A real reference, unlike the map keys: it holds the camera until the record is reset.
        // Null means there is no main camera.
        mrt::Ref<VE::Camera> mainCamera;
        // Sorting layer id first, sorting order second.
        std::map<const mrt::Object*, std::pair<int32_t, int32_t>> renderers;
        // What the display-relative mouse query answers: display, x, y.
        int32_t mouseDisplay = 0, mouseX = 0, mouseY = 0;
        // The clock, the cursor and the platform the input modules read.
        float unscaledTime = 0.0f;
        // Kept as plain integers because the registered functions hand back the raw number.
        int32_t cursorLockState = 0;
        int32_t operatingSystemFamily = 0;
    };
    inline Fakes& TheFakes()
    {
        // Made on first use. As the function is inline, all source files of the program share this
        // one record.
        static Fakes s_Fakes;
        return s_Fakes;
    }
    // The lookup inserts a default state for a camera not seen before, so a test sets only what it
    // cares about; an untouched camera answers depth 0 and mask -1.
    inline CameraState& CameraOf(mrt::Object* camera) { return TheFakes().cameras[camera]; }

    // The functions capture nothing, so the plus sign can turn each into a plain function pointer.
    // They look the record up when called, not when installed, so a value set later in a test
    // still takes effect.
    inline void InstallFakeEngine()
    {
        mrt::RegisterInternalCall("VezozEngine.Camera::get_depth", +[](mrt::Object* c) -> float { return CameraOf(c).depth; });
        mrt::RegisterInternalCall("VezozEngine.Camera::get_cullingMask", +[](mrt::Object* c) -> int32_t { return CameraOf(c).cullingMask; });
        // The result goes out through an untyped pointer, so the type in the cast must be the one
        // the caller's storage has.
        mrt::RegisterInternalCall("VezozEngine.Camera::get_pixelRect_Injected",
                                  +[](mrt::Object* c, void* out) { *static_cast<VE::Rect*>(out) = CameraOf(c).pixelRect; });
        mrt::RegisterInternalCall("VezozEngine.Camera::get_targetDisplay", +[](mrt::Object* c) -> int32_t { return CameraOf(c).targetDisplay; });
        mrt::RegisterInternalCall("VezozEngine.Camera::get_nearClipPlane", +[](mrt::Object* c) -> float { return CameraOf(c).nearClip; });
        mrt::RegisterInternalCall("VezozEngine.Camera::get_farClipPlane", +[](mrt::Object* c) -> float { return CameraOf(c).farClip; });
        // The ray starts at the screen point itself, at z 0, and takes the camera's set direction:
        // the point (30, 40) gives the origin (30, 40, 0). Only x and y of the position are read,
        // and the integer argument is ignored.
        mrt::RegisterInternalCall("VezozEngine.Camera::ScreenPointToRay_Injected", +[](mrt::Object* c, void* position, int32_t, void* out) {
            const VE::Vector2 p = *static_cast<VE::Vector2*>(position);
            *static_cast<VE::Ray*>(out) = VE::Ray(VE::Vector3(p.x, p.y, 0.0f), CameraOf(c).rayDirection);
        });
        mrt::RegisterInternalCall("VezozEngine.Camera::get_main", +[]() -> mrt::Ref<mrt::Object> { return TheFakes().mainCamera; });
        // A renderer without an entry gets one of {0, 0}, so both sorting answers default to zero.
        mrt::RegisterInternalCall("VezozEngine.Renderer::get_sortingLayerID",
                                  +[](mrt::Object* r) -> int32_t { return TheFakes().renderers[r].first; });
        mrt::RegisterInternalCall("VezozEngine.Renderer::get_sortingOrder",
                                  +[](mrt::Object* r) -> int32_t { return TheFakes().renderers[r].second; });
        // The point passed in is ignored; the answer is the set display, with the set x and y
        // written through the pointers.
        mrt::RegisterInternalCall("VezozEngine.Display::RelativeMouseAtImpl", +[](int32_t, int32_t, int32_t* x, int32_t* y) -> int32_t {
            *x = TheFakes().mouseX;
            *y = TheFakes().mouseY;
            return TheFakes().mouseDisplay;
        });
        mrt::RegisterInternalCall("VezozEngine.Time::get_unscaledTime", +[]() -> float { return TheFakes().unscaledTime; });
        mrt::RegisterInternalCall("VezozEngine.Cursor::get_lockState", +[]() -> int32_t { return TheFakes().cursorLockState; });
        mrt::RegisterInternalCall("VezozEngine.SystemInfo::GetOperatingSystemFamily", +[]() -> int32_t { return TheFakes().operatingSystemFamily; });
        // Sorting-layer values in the reverse order of their ids.
        mrt::RegisterInternalCall("VezozEngine.SortingLayer::GetLayerValueFromID", +[](int32_t id) -> int32_t { return -id; });
    }

    class Fixture : public EngineTest::EngineFixture
    {
    protected:
        // Once per program, before any test's own classes.
        static void RegisterClasses()
        {
            // The initializer of a local static runs a single time, so later calls do nothing.
            // That lets a derived fixture call this early, before it registers classes of its own.
            static const bool s_Registered = [] {
                // The result is dereferenced at once, so the assembly must be known to the
                // registry before the first call.
                mrt::Assembly& game = *mrt::Registry::Get().FindAssembly("Game.dll");
                UI::RegisterEventSystemClasses(game);
                game.Register<AllHandler>("Game", "AllHandler");
                game.Register<DownHandler>("Game", "DownHandler");
                game.Register<FakeModule>("Game", "FakeModule");
                game.Register<DerivedInput>("Game", "DerivedInput");
                return true;
            }();
            (void)s_Registered;
        }
        void SetUp() override
        {
            // Registration and the fake answers precede the base set-up, and the record is cleared
            // before it too, so engine code that runs there already meets default answers.
            RegisterClasses();
            InstallFakeEngine();
            TheFakes() = Fakes{};
            EngineFixture::SetUp();
            UiTest::ResetUiStatics();
        }
        void TearDown() override
        {
            // The base goes first, so engine code run while it tears down still finds the test's
            // answers. Clearing the record afterwards also drops its reference to the main camera.
            EngineFixture::TearDown();
            TheFakes() = Fakes{};
            UiTest::ResetUiStatics();
        }

        // Nesting the calls builds a chain for bubbling tests: a "Leaf" made under a "Middle" made
        // under a "Root" has two ancestors. The parent must not be null.
        mrt::Ref<VE::GameObject> Child(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            mrt::Ref<VE::GameObject> go = NewGameObject(name);
            go->get_transform()->SetParent(parent->get_transform());
            return go;
        }
        // Returns the new component, so a test can set it up in the same statement, as in
        // Add<AllHandler>(go)->throws = true.
        template <class T> mrt::Ref<T> Add(const mrt::Ref<VE::GameObject>& go) { return go->AddComponent<T>(); }
    };
}

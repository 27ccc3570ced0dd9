#pragma once

// The controls' test world: UI objects with rect transforms and a drawn
// graphic, an event system, pointer records as the input module fills them
// and selectables that record every state they are asked to show.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/ControlsRegistration.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace ControlsTest
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using State = VUI::Selectable::SelectionState;

    // The program's one stand-in for the frame's unscaled delta. A managed
    // wrapper keeps the function it found first, so every fixture of the
    // program registers this same one and sets the same value.
    inline float& UnscaledDelta()
    {
        static float s_Delta = 0.0f;
        return s_Delta;
    }
    inline void UseTestUnscaledDelta()
    {
        UnscaledDelta() = 0.0f;
        mrt::RegisterInternalCall("VezozEngine.Time::get_unscaledDeltaTime", +[]() -> float { return UnscaledDelta(); });
    }

    inline std::string NameOf(const mrt::Ref<VE::Object>& o) { return o ? mrt::ToUtf8(o->get_name()) : "null"; }

    inline const char* StateName(State s)
    {
        switch (s)
        {
            case State::Normal: return "Normal";
            case State::Highlighted: return "Highlighted";
            case State::Pressed: return "Pressed";
            case State::Disabled: return "Disabled";
        }
        return "Other";
    }

    // Records each state it is asked to show, then shows it.
    class RecordingSelectable : public VUI::Selectable
    {
        MRT_CLASS(RecordingSelectable, VUI::Selectable)
    public:
        std::vector<State> shown;
        void DoStateTransition(State state, bool instant) override
        {
            shown.push_back(state);
            VUI::Selectable::DoStateTransition(state, instant);
        }
        void Show(int32_t state, bool instant) { VUI::Selectable::DoStateTransition(static_cast<State>(state), instant); }
        State Last() const { return shown.empty() ? static_cast<State>(-1) : shown.back(); }
    };

    class RecordingButton : public VUI::Button
    {
        MRT_CLASS(RecordingButton, VUI::Button)
    public:
        std::vector<State> shown;
        void DoStateTransition(State state, bool instant) override
        {
            shown.push_back(state);
            VUI::Button::DoStateTransition(state, instant);
        }
    };

    class Fixture : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses(+[](mrt::Assembly& a) {
                a.Register<RecordingSelectable>("ControlsTest", "RecordingSelectable");
                a.Register<RecordingButton>("ControlsTest", "RecordingButton");
            });
            UiTestWorld::SetUp();
            // Unscaled time advances only through Tick.
            UseTestUnscaledDelta();
        }
        // One frame whose scaled and unscaled deltas are dt.
        void Tick(float dt)
        {
            UnscaledDelta() = dt;
            Frame(dt);
        }

        // An object with a 100 x 100 rect transform centred at the parent's
        // origin plus (x, y).
        mrt::Ref<VE::GameObject> NewUiObject(const char* name, const mrt::Ref<VE::GameObject>& parent = nullptr, float x = 0.0f,
                                             float y = 0.0f, float w = 100.0f, float h = 100.0f)
        {
            const mrt::Ref<VE::GameObject> go = NewGameObject(name);
            const mrt::Ref<VE::RectTransform> rect = go->AddComponent<VE::RectTransform>();
            if (parent)
                rect->SetParent(parent->get_transform(), false);
            rect->set_sizeDelta(VE::Vector2(w, h));
            rect->set_anchoredPosition(VE::Vector2(x, y));
            return go;
        }
        // A drawn graphic on the object, then the component (whose awake
        // takes the graphic as its target).
        template <class T = RecordingSelectable> mrt::Ref<T> AddControl(const mrt::Ref<VE::GameObject>& go)
        {
            AddGraphic(go);
            return go->AddComponent<T>();
        }
        mrt::Ref<VUI::Graphic> AddGraphic(const mrt::Ref<VE::GameObject>& go)
        {
            go->AddComponent<VE::CanvasRenderer>();
            return go->AddComponent<UiTest::TestGraphic>();
        }
        mrt::Ref<RecordingSelectable> AddSelectable(const mrt::Ref<VE::GameObject>& go) { return AddControl<RecordingSelectable>(go); }

        using UiTestWorld::RendererColor;
        static VE::Color RendererColor(const mrt::Ref<VUI::Selectable>& s)
        {
            return s->get_targetGraphic()->get_canvasRenderer()->GetColor();
        }

        mrt::Ref<VUI::EventSystem> NewEventSystem()
        {
            system = NewGameObject("EventSystem")->AddComponent<VUI::EventSystem>();
            return system;
        }
        mrt::Ref<VUI::PointerEventData> NewPointer(VUI::PointerEventData::InputButton button = VUI::PointerEventData::InputButton::Left)
        {
            const mrt::Ref<VUI::PointerEventData> p = mrt::New<VUI::PointerEventData>(system);
            p->button = button;
            return p;
        }

        mrt::Ref<VUI::EventSystem> system;
    };
}

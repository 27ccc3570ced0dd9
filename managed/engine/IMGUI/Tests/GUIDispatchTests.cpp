#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "testing/TestClasses.h"

namespace GUIDispatchTestsFile
{
namespace VE = VezozEngine;

// What the behaviour's button answered, by event: "<event type>:<result>".
std::vector<std::string> s_Seen;

// The managed side of the recording behaviour: one button in every event.
class ButtonPanel final : public mrt::Object
{
    MRT_CLASS(ButtonPanel, mrt::Object)
public:
    void OnGUI()
    {
        const int type = (int)VE::Event::get_current()->get_type();
        const bool pressed = VE::GUI::Button(VE::Rect(10.0f, 10.0f, 50.0f, 20.0f), VE::GUIContent::none(), VE::GUIStyle::get_none());
        s_Seen.push_back(std::to_string(type) + ":" + (pressed ? "true" : "false"));
    }
    static void Bind(mrt::ClassBuilder<ButtonPanel>& c) { c.Method("OnGUI", &ButtonPanel::OnGUI); }
};

class PanelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestClasses::Register("GUIDispatchTests.dll", [](mrt::Assembly& a) { a.Register<ButtonPanel>("Tests", "ButtonPanel"); }); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PanelEnvironment);

mrt::Ref<ButtonPanel> s_Panel;
alignas(16) unsigned char s_IDs[64] = {};

// The engine's dispatcher calls this for the behaviour: a GUI pass of the
// panel on the behaviour's display, with layout as the behaviour asks.
bool RunPanel(MonoBehaviour& behaviour, int32_t layoutType, int32_t skinMode, int32_t display)
{
    static ScriptingMethodPtr onGUI = ScriptingFindMethodByName(mrt::TypeOf<ButtonPanel>::Get(), "OnGUI", 0);
    return RunGUIPass(display, s_IDs, layoutType, skinMode, ScriptingObjectPtr(s_Panel.Get()), onGUI, behaviour.GetInstanceID());
}

class DispatchedControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIManager();
        GUIManager::SetBehaviourCall(&RunPanel);
        GetInputEventQueue().Clear();
        s_Seen.clear();
        s_Panel = mrt::New<ButtonPanel>();
        behaviour = CreateObjectOfType<MonoBehaviour>();
        behaviour->SetUseGUILayout(true);
        GetGUIManagerPtr()->AddGUIBehaviour(behaviour->GetGUINode());
    }
    void TearDown() override
    {
        DestroySingleObject(behaviour);
        GUIManager::SetBehaviourCall(nullptr);
        GetInputEventQueue().Clear();
        IDList::ReleaseStorage(s_IDs);
        s_Panel = nullptr;
        GetGUIControlState().hotControl = 0;
    }
    static void Queue(int64_t type, float x, float y)
    {
        InputEvent e(0);
        e.type = type;
        e.mousePosition = Vector2f(x, y);
        e.button = 0;
        e.clickCount = 1;
        GetInputEventQueue().QueueEvent(e);
    }
    MonoBehaviour* behaviour = nullptr;
};

// A press and a release on the button, queued as input: each preceded by a
// layout pass, both used by the button and so taken off the queue, and the
// button true once, at the release.
TEST_F(DispatchedControls, AButtonPressedAndReleasedThroughTheQueueAnswersTrueOnce)
{
    Queue(InputEvent::kMouseDown, 20.0f, 20.0f);
    Queue(InputEvent::kMouseUp, 20.0f, 20.0f);
    GetGUIManagerPtr()->SendQueuedEvents();
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"8:false", "0:false", "8:false", "1:true"}));
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 0);
    EXPECT_TRUE(GetGUIManagerPtr()->IsMouseUsedByGUI());

    // A release away from it, without a press, is left in the queue.
    s_Seen.clear();
    Queue(InputEvent::kMouseUp, 200.0f, 200.0f);
    GetGUIManagerPtr()->SendQueuedEvents();
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"8:false", "1:false"}));
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 1);
}
}

/*
 * Checks how ExecuteEvents delivers a click to the handlers on one game object: which of them it
 * counts, and what happens when one fails. Handlers write to the shared call list and errors
 * arrive in log, so each test compares both with the value that Execute returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace EventDeliveryTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;
using UI::ExecuteEvents;

class ClickHandler final : public UI::UIBehaviour, public UI::IPointerClickHandler
{
    MRT_CLASS(ClickHandler, UI::UIBehaviour)
public:
    bool throws = false;
    void OnPointerClick(const mrt::Ref<UI::PointerEventData>&) override
    {
        // Recorded before the throw, so a failing handler still shows that it was reached. The
        // name is the game object's, so two handlers on one object write identical lines.
        EngineTest::Calls().push_back(mrt::ToUtf8(get_gameObject()->get_name()) + ".Click");
        if (throws)
            mrt::Throw<mrt::InvalidOperationException>("click failed");
    }
    static void Bind(mrt::ClassBuilder<ClickHandler>& c) { c.Implements<UI::IPointerClickHandler>(); }
};

void RegisterClasses(mrt::Assembly& a) { a.Register<ClickHandler>("UiTest", "ClickHandler"); }

class Delivery : public UiTestWorld
{
protected:
    void SetUp() override
    {
        RegisterTestClasses(&RegisterClasses);
        UiTestWorld::SetUp();
        // Created after the base SetUp, because it needs a game object to carry the event system.
        pointer = mrt::New<UI::PointerEventData>(NewGameObject("Events")->AddComponent<UI::EventSystem>());
    }
    bool Click(const mrt::Ref<VE::GameObject>& go) { return ExecuteEvents::Execute(go, pointer, ExecuteEvents::get_pointerClickHandler()); }
    // Counts messages, not occurrences: a message that contains the fragment twice counts once.
    int Count(const std::string& fragment) const
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const EngineTest::LoggedMessage& m) {
            return m.text.find(fragment) != std::string::npos;
        }));
    }

    mrt::Ref<UI::PointerEventData> pointer;
};

TEST_F(Delivery, InactiveObjectsAndDisabledHandlersAreNeitherCalledNorCounted)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Button");
    mrt::Ref<ClickHandler> handler = go->AddComponent<ClickHandler>();
    // Establishes that the handler is found while active, so the false results below come from the
    // state changes.
    EXPECT_TRUE(ExecuteEvents::CanHandleEvent<UI::IPointerClickHandler>(go));
    go->SetActive(false);
    EXPECT_FALSE(Click(go));
    // Activated again so that the disabled handler is the sole reason for the next refusal.
    go->SetActive(true);
    handler->set_enabled(false);
    EXPECT_FALSE(Click(go));
    EXPECT_FALSE(ExecuteEvents::CanHandleEvent<UI::IPointerClickHandler>(go));
    EXPECT_FALSE(ExecuteEvents::CanHandleEvent<UI::IPointerClickHandler>(NewGameObject("Empty")));
    EXPECT_TRUE(EngineTest::TakeCalls().empty());
}

TEST_F(Delivery, AThrowingHandlerIsLoggedOnceAndTheNextStillRuns)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Button");
    go->AddComponent<ClickHandler>()->throws = true;
    go->AddComponent<ClickHandler>();
    log.clear();
    // True although the first handler threw: a handler counts once it has been called, whether or
    // not it succeeds.
    EXPECT_TRUE(Click(go));
    EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Button.Click", "Button.Click"}));
    EXPECT_EQ(Count("click failed"), 1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Delivery, ANullEventFunctionFailsEachHandlerAndStillCountsThem)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Button");
    go->AddComponent<ClickHandler>();
    go->AddComponent<ClickHandler>();
    log.clear();
    // With no function to call, each of the two handlers fails with its own logged exception, and
    // OnPointerClick is not reached. The result is still true because the handlers were found.
    EXPECT_TRUE(ExecuteEvents::Execute<UI::IPointerClickHandler>(go, pointer, nullptr));
    EXPECT_EQ(Count("NullReferenceException"), 2);
    EXPECT_TRUE(EngineTest::TakeCalls().empty());
}
}

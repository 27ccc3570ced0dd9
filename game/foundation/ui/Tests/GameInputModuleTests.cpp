#include <gtest/gtest.h>

#include "game/foundation/ui/GameInputModule.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace GameInputModuleTestsFile
{
    using namespace UiTest;
    using Game::GameInputModule;

    class GameInputModuleTest : public UiTest::UiTestWorld
    {
    };

    // Outside the editor the primary pointer is the first finger; without a
    // record of it each look-up gets a new one for the module's event
    // system, which the module does not keep.
    TEST_F(GameInputModuleTest, WithoutARecordEachLookUpGetsAFreshOneThatIsNotKept)
    {
        EXPECT_EQ(GameInputModule::PrimaryPointerId(), 0);
        mrt::Ref<VE::GameObject> go = NewGameObject("EventSystem");
        mrt::Ref<VUI::EventSystem> system = go->AddComponent<VUI::EventSystem>();
        mrt::Ref<GameInputModule> module = go->AddComponent<GameInputModule>();
        const mrt::Ref<VUI::PointerEventData> first = module->GetPointerData();
        const mrt::Ref<VUI::PointerEventData> second = module->GetPointerData();
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(first->get_currentInputModule(), system->get_currentInputModule());
        EXPECT_FALSE(module->IsPointerOverGameObject(0)) << "nothing stored for the finger";
    }
}

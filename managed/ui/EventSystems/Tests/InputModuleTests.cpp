/*
 * Checks what the input modules share: turning axis values into move directions, finding common
 * roots and first hits, tracking the hovered objects, choosing the input source and joining the
 * event system's module list. The fixture puts an event system and a FakeModule on one object and
 * makes one pointer record. The hover test carries its state from step to step in that record, so
 * its steps depend on their order. TakeCalls returns the shared log and empties it, so a check
 * sees only what happened since the one before.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"

namespace InputModuleTestsFile
{
    using namespace EventSystemsTest;
    using Calls = std::vector<std::string>;
    using Objects = std::vector<mrt::Ref<VE::GameObject>>;

    class InputModule : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            host = NewGameObject("Events");
            system = Add<UI::EventSystem>(host);
            module = Add<FakeModule>(host);
            pointer = mrt::New<UI::PointerEventData>(system);
        }
        // Copies the hovered collection into a vector so that a single comparison covers both
        // content and order.
        Objects Hovered() const { return Objects(pointer->hovered->begin(), pointer->hovered->end()); }

        mrt::Ref<VE::GameObject> host;
        mrt::Ref<UI::EventSystem> system;
        mrt::Ref<FakeModule> module;
        mrt::Ref<UI::PointerEventData> pointer;
    };

    TEST_F(InputModule, MoveDirectionsFollowTheLargerAxisOutsideTheDeadZone)
    {
        struct Case
        {
            float x, y;
            UI::MoveDirection expected;
        };
        // The vector (0.5, 0.2) is about 0.54 long and lies inside the default dead zone, while
        // (0.6, 0) is already outside it. Equal sizes go to the vertical axis, so (0.7, 0.7) is Up
        // and (-0.7, -0.7) is Down.
        const Case cases[] = {
            {0.5f, 0.2f, UI::MoveDirection::None}, {0.7f, 0.7f, UI::MoveDirection::Up},   {-0.7f, 0.1f, UI::MoveDirection::Left},
            {0.9f, -0.3f, UI::MoveDirection::Right}, {-0.2f, -0.8f, UI::MoveDirection::Down}, {-0.7f, -0.7f, UI::MoveDirection::Down},
            {0.6f, 0.0f, UI::MoveDirection::Right},
        };
        for (const Case& c : cases)
            EXPECT_EQ(UI::BaseInputModule::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << ", " << c.y;
        // The same vector that gave None above, now with a dead zone of 0.1: it counts as
        // movement, and 0.5 beats 0.2, so the answer is Right.
        EXPECT_EQ(UI::BaseInputModule::DetermineMoveDirection(0.5f, 0.2f, 0.1f), UI::MoveDirection::Right);

        const mrt::Ref<UI::AxisEventData> axis = module->GetAxisEventData(0.0f, -1.0f, 0.6f);
        EXPECT_EQ(axis->get_moveDir(), UI::MoveDirection::Down);
        EXPECT_EQ(axis->get_moveVector(), VE::Vector2(0.0f, -1.0f));
        // Marks the record as used so that the next request can show the flag being cleared. As
        // the same object is handed out again, a caller must not rely on its values after another
        // request.
        axis->Use();
        EXPECT_EQ(module->GetAxisEventData(1.0f, 0.0f, 0.6f), axis) << "one record, reused";
        EXPECT_FALSE(axis->get_used()) << "and reset";
        const mrt::Ref<UI::BaseEventData> base = module->GetBaseEventData();
        base->Use();
        EXPECT_EQ(module->GetBaseEventData(), base);
        EXPECT_FALSE(base->get_used());
    }

    TEST_F(InputModule, CommonRootsAndFirstHits)
    {
        const mrt::Ref<VE::GameObject> p = NewGameObject("P");
        // The tree is P over A and B, with AA below A. This gives one pair whose root lies above
        // both, and one where an object is the root of its own child.
        const mrt::Ref<VE::GameObject> a = Child("A", p), b = Child("B", p), aa = Child("AA", a);
        const mrt::Ref<VE::GameObject> loner = NewGameObject("Loner");
        EXPECT_EQ(UI::BaseInputModule::FindCommonRoot(aa, b), p);
        EXPECT_EQ(UI::BaseInputModule::FindCommonRoot(aa, a), a);
        EXPECT_EQ(UI::BaseInputModule::FindCommonRoot(aa, loner), nullptr);
        EXPECT_EQ(UI::BaseInputModule::FindCommonRoot(nullptr, a), nullptr);

        // The first candidate has no object and is passed over. The second wins by its place in
        // the list, although it is the one given a distance.
        std::vector<UI::RaycastResult> candidates(3);
        candidates[1].m_GameObject = a;
        candidates[1].distance = 2.0f;
        candidates[2].m_GameObject = b;
        EXPECT_EQ(UI::BaseInputModule::FindFirstRaycast(candidates).get_gameObject(), a);
        EXPECT_EQ(UI::BaseInputModule::FindFirstRaycast({}).get_gameObject(), nullptr);
    }

    TEST_F(InputModule, MovingBetweenSiblingsKeepsTheSharedParentHovered)
    {
        const mrt::Ref<VE::GameObject> p = NewGameObject("P");
        const mrt::Ref<VE::GameObject> a = Child("A", p), b = Child("B", p);
        // With a handler on each object, an enter or exit sent to the wrong one would show in the
        // log.
        for (const auto& go : {p, a, b})
            Add<AllHandler>(go);

        module->HandlePointerExitAndEnter(pointer, a);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"A.OnPointerEnter", "P.OnPointerEnter"})) << "B first, then each ancestor";
        EXPECT_EQ(Hovered(), (Objects{a, p}));
        EXPECT_EQ(pointer->pointerEnter, a);

        module->HandlePointerExitAndEnter(pointer, a);
        EXPECT_TRUE(EngineTest::TakeCalls().empty()) << "no change";

        // P is the common root of A and B, so the exits stop below it and so do the enters. A is
        // taken out of the hovered list and B goes to the end, which turns {A, P} into {P, B}.
        module->HandlePointerExitAndEnter(pointer, b);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"A.OnPointerExit", "B.OnPointerEnter"}));
        EXPECT_EQ(Hovered(), (Objects{p, b}));
        EXPECT_EQ(pointer->pointerEnter, b);

        // A null target leaves the whole list, walking it from the front. That is why P exits
        // before its child B here.
        module->HandlePointerExitAndEnter(pointer, nullptr);
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"P.OnPointerExit", "B.OnPointerExit"})) << "in the order they were entered";
        EXPECT_TRUE(Hovered().empty());
        EXPECT_EQ(pointer->pointerEnter, nullptr);
    }

    TEST_F(InputModule, InputFallsBackToTheDefaultSourceMadeOnce)
    {
        // Placed on the object first, so that the search for a default source has a subclass to
        // pass over.
        Add<DerivedInput>(host);
        const mrt::Ref<UI::BaseInput> made = module->get_input();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClass(), mrt::TypeOf<UI::BaseInput>::Get()) << "a subclass is not the default";
        EXPECT_EQ(module->get_input(), made);
        // Two components: the derived one and the default made by the first get_input. A third
        // would mean that the second call had made another.
        EXPECT_EQ(host->GetComponents<UI::BaseInput>()->Length(), 2);

        const mrt::Ref<UI::BaseInput> override = Add<DerivedInput>(NewGameObject("Elsewhere"));
        module->set_inputOverride(override);
        EXPECT_EQ(module->get_input(), override);
        // The variable still holds a reference to the destroyed object, so the module has to test
        // whether it is alive and not merely whether the reference is set.
        DestroyNow(override);
        EXPECT_EQ(module->get_input(), made) << "a destroyed override counts as none";
    }

    TEST_F(InputModule, AnExactBaseInputOnTheObjectIsTakenAsTheDefault)
    {
        const mrt::Ref<UI::BaseInput> existing = Add<UI::BaseInput>(host);
        EXPECT_EQ(module->get_input(), existing);
        // A count of one shows that the existing component was used and none was added.
        EXPECT_EQ(host->GetComponents<UI::BaseInput>()->Length(), 1);
    }

    TEST_F(InputModule, EnablingAndDisablingRefreshTheModuleList)
    {
        EXPECT_EQ(module->get_eventSystem(), system);
        module->wantsActive = true;
        Frame();
        EXPECT_EQ(system->get_currentInputModule(), module);
        const mrt::Ref<FakeModule> second = Add<FakeModule>(host);
        // The log shows labels and not object names, and both modules share one object, so a label
        // of its own is what tells them apart.
        second->label = "N";
        second->wantsActive = true;
        module->wantsActive = false;
        EngineTest::TakeCalls();
        Frame();
        EXPECT_EQ(system->get_currentInputModule(), second) << "the new module joined the list when it was enabled";
        // Both modules want to be active now, so only the missing list entry keeps the second from
        // being updated or chosen. In the log M is updated first, then N is deactivated and M
        // activated.
        second->set_enabled(false);
        module->wantsActive = true;
        EngineTest::TakeCalls();
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (Calls{"M.UpdateModule", "N.Deactivate", "M.Activate"})) << "the disabled module left the list";
    }
}

/*
 * Checks which control a directional move reaches under automatic, horizontal and explicit
 * navigation. Every test starts from an event system and one control in the centre, places more
 * controls around it and asks the centre for its neighbour in a direction. Two of the tests also
 * send the centre a move event and read the result from the event system's current selection. The
 * order in which controls are enabled matters, because it decides ties.
 */
#include <gtest/gtest.h>

#include "managed/ui/Controls/Tests/ControlsTestSupport.h"

namespace NavigationTestsFile
{
    using namespace ControlsTest;
    using VUI::Navigation;
    using Dir = VUI::MoveDirection;

    class Navigations : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            NewEventSystem();
            // Added before any neighbour, so it is entry 0 of the selectables list that the tie
            // test reads.
            centre = AddSelectable(NewUiObject("Centre"));
        }
        mrt::Ref<RecordingSelectable> At(const char* name, float x, float y) { return AddSelectable(NewUiObject(name, nullptr, x, y)); }
        mrt::Ref<VUI::AxisEventData> Move(Dir dir)
        {
            const mrt::Ref<VUI::AxisEventData> e = mrt::New<VUI::AxisEventData>(system);
            e->set_moveDir(dir);
            return e;
        }
        // A missing neighbour becomes the text "null", so one string comparison covers both a hit
        // and a miss.
        static std::string Name(const mrt::Ref<VUI::Selectable>& s) { return s ? mrt::ToUtf8(s->get_gameObject()->get_name()) : "null"; }

        mrt::Ref<RecordingSelectable> centre;
    };

    TEST_F(Navigations, AutomaticNeighboursScoreByDistanceAlongOverSquaredLength)
    {
        At("Left", -250.0f, 0.0f);
        At("Right", 250.0f, 0.0f);
        // Far straight up scores below the nearer one off the axis.
        At("FarUp", 0.0f, 400.0f);
        // By the formula in the test's name, measured between the positions, this one scores 160 /
        // (120 * 120 + 160 * 160) = 0.004 and FarUp scores 400 / (400 * 400) = 0.0025.
        At("NearUpRight", 120.0f, 160.0f);
        At("Down", 0.0f, -250.0f);
        // Closer below the centre than Down is, so the downward search would return it if mode
        // None did not rule it out.
        const mrt::Ref<RecordingSelectable> none = At("NoNavigation", 0.0f, -120.0f);
        Navigation off = none->get_navigation();
        off.set_mode(Navigation::Mode::None);
        none->set_navigation(off);

        EXPECT_EQ(Name(centre->FindSelectableOnLeft()), "Left");
        EXPECT_EQ(Name(centre->FindSelectableOnRight()), "Right");
        EXPECT_EQ(Name(centre->FindSelectableOnUp()), "NearUpRight");
        EXPECT_EQ(Name(centre->FindSelectableOnDown()), "Down");

        // Horizontal only: the vertical moves find nothing.
        Navigation horizontal = centre->get_navigation();
        horizontal.set_mode(Navigation::Mode::Horizontal);
        centre->set_navigation(horizontal);
        EXPECT_EQ(Name(centre->FindSelectableOnUp()), "null");
        EXPECT_EQ(Name(centre->FindSelectableOnRight()), "Right");

        centre->OnMove(Move(Dir::Right));
        EXPECT_EQ(NameOf(system->get_currentSelectedGameObject()), "Right");
        centre->OnMove(Move(Dir::None));
        EXPECT_EQ(NameOf(system->get_currentSelectedGameObject()), "Right");
    }

    TEST_F(Navigations, TiesKeepTheEarlierEnabledAndDisabledOnesLeaveTheList)
    {
        const mrt::Ref<RecordingSelectable> first = At("First", -100.0f, -250.0f);
        // The mirror image of First, so both score the same and only their order in the list
        // separates them.
        const mrt::Ref<RecordingSelectable> second = At("Second", 100.0f, -250.0f);
        EXPECT_EQ(Name(centre->FindSelectableOnDown()), "First");
        first->set_enabled(false);
        first->set_enabled(true);
        // Enabled again, it is now the later one.
        EXPECT_EQ(Name(centre->FindSelectableOnDown()), "Second");
        second->set_interactable(false);
        EXPECT_EQ(Name(centre->FindSelectableOnDown()), "First");
        const auto& all = VUI::Selectable::get_allSelectables();
        // Second is no longer interactable, which hides it from the search but keeps it listed.
        // First went to the end when it was enabled again, so the order is Centre, Second, First.
        ASSERT_EQ(all->Count(), 3);
        EXPECT_EQ(Name((*all)[0]), "Centre");
        EXPECT_EQ(Name((*all)[1]), "Second");
    }

    TEST_F(Navigations, ExplicitTargetsAreReturnedAsStored)
    {
        const mrt::Ref<RecordingSelectable> target = At("Target", 0.0f, 300.0f);
        target->set_interactable(false);
        Navigation explicitNav = centre->get_navigation();
        explicitNav.set_mode(Navigation::Mode::Explicit);
        explicitNav.set_selectOnUp(target);
        centre->set_navigation(explicitNav);
        EXPECT_EQ(centre->FindSelectableOnUp(), target);
        // Explicit mode does not fall back on the search: no down target was stored, so there is
        // none.
        EXPECT_EQ(Name(centre->FindSelectableOnDown()), "null");
        // An active target that is not interactable still takes the selection.
        centre->OnMove(Move(Dir::Up));
        EXPECT_EQ(system->get_currentSelectedGameObject(), target->get_gameObject());
        target->get_gameObject()->SetActive(false);
        // Cleared before the move, since the earlier move may have left the target selected and
        // the check below needs an empty start.
        system->SetSelectedGameObject(nullptr);
        centre->OnMove(Move(Dir::Up));
        EXPECT_FALSE(system->get_currentSelectedGameObject());
    }
}

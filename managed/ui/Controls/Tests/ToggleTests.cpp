/*
 * Exercises toggles that share a group: which one stays on, which events are raised and in what
 * order, and how the check mark graphic follows the state. The fixture makes one group, and
 * toggles made by NewToggle append a "name=value" string to a shared log when their value changes.
 * A test acts on the toggles and then calls Take, which returns the log and empties it, so each
 * check covers what happened since the previous one. The last test also advances time, because a
 * fading mark needs several frames.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/Controls/Tests/ControlsTestSupport.h"

namespace ToggleTestsFile
{
    using namespace ControlsTest;

    class Toggles : public Fixture
    {
    protected:
        // The base fixture is set up before the group object is created, and the group must exist
        // before NewToggle hands it to a toggle.
        void SetUp() override
        {
            Fixture::SetUp();
            group = NewUiObject("Group")->AddComponent<VUI::ToggleGroup>();
        }
        // A toggle named name in the group, recording "name=value" per event.
        mrt::Ref<VUI::Toggle> NewToggle(const char* name, bool on = false)
        {
            const mrt::Ref<VUI::Toggle> t = AddControl<VUI::Toggle>(NewUiObject(name));
            t->set_isOn(on);
            // The value and the group are set before the listener is added, so a toggle's own
            // starting state does not appear in the log.
            t->set_group(group);
            const std::string label = name;
            // The label is captured as a string copy, so it does not depend on the caller's
            // character pointer. The fixture is captured by address, so the callback must not run
            // after the fixture is gone.
            t->onValueChanged->AddListener(VE::Events::EventCallback<bool>::FromCallable(
                [this, label](bool value) { events.push_back(label + (value ? "=on" : "=off")); }));
            return t;
        }
        std::vector<std::string> Take()
        {
            std::vector<std::string> out;
            out.swap(events);
            return out;
        }

        mrt::Ref<VUI::ToggleGroup> group;
        std::vector<std::string> events;
    };

    using V = std::vector<std::string>;

    TEST_F(Toggles, AGroupKeepsOneOnAndReportsEveryChange)
    {
        // A starts on and the others off, which satisfies the group's rule without any correction
        // during set-up.
        const mrt::Ref<VUI::Toggle> a = NewToggle("A", true), b = NewToggle("B"), c = NewToggle("C");
        // Its own value again: nothing.
        a->set_isOn(true);
        EXPECT_EQ(Take(), V{});
        // The only one that is on stays on, and says so.
        a->set_isOn(false);
        EXPECT_TRUE(a->get_isOn());
        EXPECT_EQ(Take(), V{"A=on"});
        // The others go off first, each with its own event.
        c->set_isOn(true);
        EXPECT_EQ(Take(), (V{"A=off", "C=on"}));
        // With switching off allowed, the same request that A refused above now succeeds for C and
        // leaves the group with none on.
        group->set_allowSwitchOff(true);
        c->set_isOn(false);
        EXPECT_EQ(Take(), V{"C=off"});
        EXPECT_FALSE(group->AnyTogglesOn());
        (void)b;
    }

    TEST_F(Toggles, AGroupDestroyedBeforeItsMembersIsFreedWithThem)
    {
        mrt::Ref<VUI::Toggle> a = NewToggle("A", true);
        ExpectFreedOnceDestroyed(group, a);
    }

    TEST_F(Toggles, SetAllTogglesOffIgnoresAndKeepsTheSwitchOffSetting)
    {
        const mrt::Ref<VUI::Toggle> a = NewToggle("A", true), b = NewToggle("B");
        group->SetAllTogglesOff();
        EXPECT_FALSE(a->get_isOn());
        EXPECT_FALSE(b->get_isOn());
        // The call turned A off although the setting forbids it, and the setting itself must not
        // have been altered on the way.
        EXPECT_FALSE(group->get_allowSwitchOff());
        // B was already off, so it contributes no event.
        EXPECT_EQ(Take(), V{"A=off"});
    }

    TEST_F(Toggles, NotifyingAnUnregisteredToggleThrowsAndChangesNothing)
    {
        const mrt::Ref<VUI::Toggle> a = NewToggle("A", true);
        const mrt::Ref<VUI::Toggle> stranger = AddControl<VUI::Toggle>(NewUiObject("Stranger"));
        // Two arguments are tried, a toggle that was never given this group and a null reference;
        // both must raise the argument error.
        for (const mrt::Ref<VUI::Toggle>& t : {stranger, mrt::Ref<VUI::Toggle>()})
        {
            try
            {
                group->NotifyToggleOn(t);
                ADD_FAILURE() << "no error";
            }
            catch (const mrt::ArgumentException::Throwable&)
            {
            }
        }
        EXPECT_TRUE(a->get_isOn());
        EXPECT_EQ(Take(), V{});
    }

    TEST_F(Toggles, InactiveTogglesSkipTheGroupAndDisabledOnesLeaveIt)
    {
        const mrt::Ref<VUI::Toggle> a = NewToggle("A", true), b = NewToggle("B");
        b->get_gameObject()->SetActive(false);
        // B is inactive here, so turning it on does not make the group switch A off, and for the
        // moment both are on.
        b->set_isOn(true);
        EXPECT_TRUE(a->get_isOn());
        EXPECT_EQ(Take(), V{"B=on"});
        b->get_gameObject()->SetActive(true);
        a->set_enabled(false);
        // A is no longer in the list, so turning B off finds none on.
        b->set_isOn(false);
        EXPECT_TRUE(b->get_isOn());
        // The log was last emptied before B was reactivated and A disabled, so this also shows
        // that neither step raised an event.
        EXPECT_EQ(Take(), V{"B=on"});
    }

    TEST_F(Toggles, ActiveTogglesAreReadWhenStepped)
    {
        const mrt::Ref<VUI::Toggle> a = NewToggle("A", true), b = NewToggle("B");
        // The sequence is requested while A is on but stepped after B has taken over. A list
        // gathered at the time of the call would have given A.
        const mrt::Enumerator active = group->ActiveToggles();
        b->set_isOn(true);
        std::vector<std::string> names;
        while (active->MoveNext())
            names.push_back(NameOf(mrt::As<VE::Object>(active->get_Current())));
        EXPECT_EQ(names, V{"B"});
    }

    TEST_F(Toggles, TheCheckMarkSwitchesAtOnceOrFadesForATenthOfASecond)
    {
        const mrt::Ref<VUI::Toggle> t = NewToggle("T");
        const mrt::Ref<VUI::Graphic> mark = AddGraphic(NewUiObject("Check", t->get_gameObject()));
        t->graphic = mark;
        // Past the first frame, whose start step shows the stored value.
        Tick(0.0f);
        t->toggleTransition = VUI::Toggle::ToggleTransition::None;
        // T is the sole toggle in the group, so without this the group would put it back on when
        // the test turns it off.
        group->set_allowSwitchOff(true);
        t->set_isOn(true);
        EXPECT_EQ(mark->get_canvasRenderer()->GetColor().a, 1.0f);
        t->toggleTransition = VUI::Toggle::ToggleTransition::Fade;
        t->set_isOn(false);
        // Read before any time has passed: a fade must not hide the mark at once, unlike the None
        // transition above.
        EXPECT_GT(mark->get_canvasRenderer()->GetColor().a, 0.0f);
        Tick(0.05f);
        EXPECT_GT(mark->get_canvasRenderer()->GetColor().a, 0.0f);
        // The three ticks add up to 0.15 seconds, past the tenth of a second the fade takes, so
        // the final check does not depend on landing exactly on its end.
        Tick(0.05f);
        Tick(0.05f);
        EXPECT_EQ(mark->get_canvasRenderer()->GetColor().a, 0.0f);

        // An animation that shows the mark hidden turns the toggle off.
        t->toggleTransition = VUI::Toggle::ToggleTransition::None;
        t->set_isOn(true);
        // Drops the "T=on" event from the line above, so the last check sees just what the
        // animation step causes.
        Take();
        // Alpha is written straight to the renderer, as an animation would do it, and the toggle
        // learns of it through the call that follows.
        mark->get_canvasRenderer()->SetColor(VE::Color(1.0f, 1.0f, 1.0f, 0.0f));
        t->OnDidApplyAnimationProperties();
        EXPECT_FALSE(t->get_isOn());
        EXPECT_EQ(Take(), V{"T=off"});
    }
}

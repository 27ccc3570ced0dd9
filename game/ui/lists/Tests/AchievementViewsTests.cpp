/*
 * Tests the count-up entry and the achievement view on the shared widget fixture. SetUp builds a
 * fresh entry with its text, two marks, icon and a recording sound service. The tests then start
 * counts, step time with Run, and read back the text, the marks' active state and the recorded
 * sounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Material.h"
#include "game/model/root/SoundService.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/ui/Core/Image.h"

namespace AchievementViewsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    class MarksSound final : public Game::ISoundService
    {
        MRT_CLASS(MarksSound, Game::ISoundService)
    public:
        std::vector<std::pair<std::string, double>> played;
        // Nothing is played; the call is only noted. The third argument is dropped, so no test can
        // check it.
        void Play(const mrt::Ref<mrt::String>& name, double volume, double) override { played.push_back({mrt::ToUtf8(name), volume}); }
    };

    class AchievementViewsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before every test, but a function-local static is initialized once per
            // process, so the class is registered a single time, ahead of the first MarksSound
            // created below.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<MarksSound>("GameTests", "CountUpMarksSound");
                return true;
            }();
            (void)s_Registered;
            RegisterTestClasses();
            WidgetFixture::SetUp();
            sound = mrt::New<MarksSound>();
            mrt::Ref<VE::GameObject> go = UiObject("Entry");
            entry = go->AddComponent<Game::CountUpEntry>();
            entry->sound = sound;
            entry->countText = UiObject("Count", go)->AddComponent<MTX_CanvasText>();
            entry->markA = UiObject("MarkA", go);
            entry->markB = UiObject("MarkB", go);
            entry->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        }
        void Run(double seconds)
        {
            // Adding 0.5 rounds to the nearest whole frame: 0.7 seconds gives 14 frames even if
            // the division lands just under 14.
            for (int i = 0, n = (int)(seconds / 0.05 + 0.5); i < n; ++i)
                TimedFrame(0.05);
        }
        std::string Count() { return mrt::ToUtf8(entry->countText->get_Text()); }
        static mrt::Ref<VE::Material> NewMaterial()
        {
            return mrt::Cast<VE::Material>(ScriptingWrapperForObject(CreateObjectOfType<::Material>()));
        }
        mrt::Ref<MarksSound> sound;
        mrt::Ref<Game::CountUpEntry> entry;
    };

    TEST_F(AchievementViewsTest, ACountToZeroShowsTheMarksWithTheirSoundOnlyWhenAsked)
    {
        entry->StartCountUp(0, true, nullptr, 0.5f);
        // Checked before any frame runs, so the marks must be hidden while the count is still
        // going.
        EXPECT_FALSE(entry->markA->get_activeSelf());
        Run(0.7);
        EXPECT_EQ(Count(), "0");
        EXPECT_TRUE(entry->markA->get_activeSelf() && entry->markB->get_activeSelf());
        ASSERT_EQ(sound->played.size(), 1u);
        // This is the volume, not the running time. The comparison is exact, so a value that had
        // passed through float would fail.
        EXPECT_EQ(sound->played[0].second, 0.7);

        entry->StartCountUp(0, false, nullptr, 0.5f);
        Run(0.7);
        // The same entry is reused, so the marks left visible by the first count must be gone
        // again.
        EXPECT_FALSE(entry->markA->get_activeSelf() || entry->markB->get_activeSelf());
        EXPECT_EQ(sound->played.size(), 1u);
    }

    // A second count beside a running one: both run to their ends (the last
    // writer's value stands); the easing shapes the way.
    TEST_F(AchievementViewsTest, ASecondCountRunsBesideTheFirstAndTheEasingShapesIt)
    {
        entry->StartCountUp(10, true, nullptr, 1.0f);
        Run(0.5);
        entry->StartCountUp(40, true, [](float t) { return t * t; }, 1.0f);
        // The first count ends at 1.0 second and the second at 1.5. This stops at 1.25, between
        // the two ends; the next run reaches 1.75, past both.
        Run(0.75);
        EXPECT_EQ(sound->played.size(), 1u) << "the first count ended with its marks";
        Run(0.5);
        EXPECT_EQ(Count(), "40");
        EXPECT_EQ(sound->played.size(), 2u);

        entry->StartCountUp(40, false, [](float t) { return t * t; }, 1.0f);
        Run(0.5);
        // Half the time squared is 0.25, and a quarter of 40 is 10; the 2 allows for frame steps.
        // It also shows the count starting over from 0, although 40 was already displayed.
        EXPECT_NEAR(std::stoi(Count()), 10, 2) << "eased: half the time is a quarter of the way";
    }

    TEST_F(AchievementViewsTest, UnlockingSwitchesTheIconsMaterialBothWays)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Achievement");
        auto view = go->AddComponent<Game::AchievementView>();
        view->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        view->unlockedMaterial = NewMaterial();
        view->lockedMaterial = NewMaterial();
        view->SetUnlocked(true);
        EXPECT_EQ(view->icon->get_material().Get(), view->unlockedMaterial.Get());
        // Locking after unlocking shows that the material is switched back, not just set once.
        view->SetUnlocked(false);
        EXPECT_EQ(view->icon->get_material().Get(), view->lockedMaterial.Get());
    }
}

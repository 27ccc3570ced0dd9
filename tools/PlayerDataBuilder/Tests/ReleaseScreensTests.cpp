/*
 * Checks the release screens as they load with the first scene: the canvases and their sorting
 * orders, the report, the reviews, the toast and the debug panel. The tests find objects by name,
 * take the script on them and look at its references, curves and child counts. Some panels are
 * then woken or started by hand, so the checks before and after such a call describe different
 * states and their order matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/UI/Canvas.h"
#include "game/flow/AppRootStartup.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/flow/AppRoot.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/panels/AchievementToastPanel.h"
#include "game/foundation/core/GameConfig.h"
#include "game/ui/panels/MainScreenDebugPanel.h"
#include "game/ui/panels/ReleaseReportPanel.h"
#include "game/ui/panels/ReviewRevealPanel.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "game/ui/widgets/ReleaseWidgets.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace ReleaseScreensTestsFile
{
    using PlayerDataTest::ExpectReferencesSet;
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    std::string NameOf(const mrt::Ref<VezozEngine::Component>& component)
    {
        return component ? component->get_gameObject()->get_name()->ToUtf8() : "<none>";
    }

    class ReleaseScreens : public PlayerDataTest::FirstSceneTest
    {
    };

    TEST_F(ReleaseScreens, TheCanvasesSitBetweenTheScreenAndTheOverlay)
    {
        // The pairs hold an object name and its expected sorting order: "Release Canvas" must
        // report 2 and "Toast Canvas" 5, which puts the toast above the release screens.
        for (const auto& [name, order] : {std::pair<const char*, int32_t>{"Release Canvas", 2}, {"Toast Canvas", 5}})
        {
            GameObject* object = FindLoaded(name);
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(object->QueryComponent<UI::Canvas>()->GetSortingOrder(), order) << name;
            EXPECT_TRUE(ScriptOn<Game::CanvasScalerFit>(object)) << name;
        }
        const auto host = mrt::As<Game::RootPanelHost>(Game::AppRoot::Get()->Panels);
        ASSERT_TRUE(host);
        EXPECT_TRUE(host->FindPanel(mrt::TypeOf<Game::AchievementToastPanel>::Get()));
        // Looked up by interface this time, and the cast then checks which class answers: a
        // different panel registered for the interface gives null here and fails.
        EXPECT_TRUE(mrt::As<Game::AchievementToastAnswer>(host->FindPanel(mrt::TypeOf<Game::IAchievementsPanel>::Get())));
    }

    TEST_F(ReleaseScreens, TheReportHasItsPartsAndWaitsHidden)
    {
        // The lookup has to find the object while it is inactive, since the report is only
        // switched on further down.
        const auto report = ScriptOn<Game::ReleaseReportPanel>(FindLoaded("Release Report"));
        ASSERT_TRUE(report);
        ExpectReferencesSet(*report, mrt::TypeOf<Game::ReleaseReportPanel>::Get(), {"runningGame", "creation", "autoSave", "releaseRules", "dataRegistry", "tutorial", "container", "cameraHolder"});
        // The stats column slides the whole way aside, faster at first.
        EXPECT_FLOAT_EQ(report->slideCurve->Evaluate(0.0f), 0.0f);
        // A straight line from 0 to 1 would give exactly 0.5 here, so a value above it means more
        // than half the way is covered in the first half of the time.
        EXPECT_GT(report->slideCurve->Evaluate(0.5f), 0.5f);
        EXPECT_FLOAT_EQ(report->slideCurve->Evaluate(1.0f), 1.0f);
        // Bound to its UI state, it waits hidden until the state shows it; woken, it finds its parts.
        EXPECT_FALSE(FindLoaded("Release Report")->IsActive());
        // Waking the object is what fills the parts checked below, so this must stay ahead of them
        // and behind the check that the report begins hidden.
        report->get_gameObject()->SetActive(true);
        EXPECT_EQ(NameOf(report->releaseButton), "ReleaseButton");
        EXPECT_EQ(NameOf(report->discardButton), "DiscardButton");
        EXPECT_EQ(NameOf(report->nameInput), "NameInput");
        EXPECT_EQ(report->statCounters->Count(), 2);
        EXPECT_EQ(report->bonusRows->Count(), 3);
        EXPECT_EQ(report->revealRows->Count(), 4);
        EXPECT_EQ(report->itemAwardViewList->Count(), 9) << "the item bars found when it woke, the staff template not among them";
        for (const auto& counter : *report->statCounters)
            EXPECT_TRUE(counter->countText && counter->icon && counter->recordMark);
        // Asks for the template's own flag, because the report around it is active at this point
        // and the template must be off by itself.
        EXPECT_FALSE(report->staffEntryTemplate->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(report->staffEntryTemplate->portrait);
        // Woken without its state, it hides again when it starts.
        report->OnElementStart();
        EXPECT_FALSE(FindLoaded("Release Report")->IsActive());
    }

    TEST_F(ReleaseScreens, TheReviewsHaveFourViewsAndTheToastItsHiddenAnchor)
    {
        const auto reviews = ScriptOn<Game::ReviewRevealPanel>(FindLoaded("Review Reveal"));
        ASSERT_TRUE(reviews);
        // An assertion, because the loop below indexes four views and a shorter list must end the
        // test first.
        ASSERT_EQ(reviews->reviewViews->Count(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            const auto& view = (*reviews->reviewViews)[i];
            // The position in the list has to match the name, from "Review0" to "Review3", so
            // views found in another order fail even when the count is right.
            EXPECT_EQ(NameOf(view), "Review" + std::to_string(i));
            EXPECT_TRUE(view->sourceText && view->scoreText && view->bodyText);
        }
        EXPECT_EQ(NameOf(reviews->continueButton), "ContinueButton");
        EXPECT_TRUE(reviews->fader);
        // Called directly to run the start step at once; the panel must be inactive straight
        // afterwards.
        reviews->OnElementStart();
        EXPECT_FALSE(FindLoaded("Review Reveal")->IsActive());

        const auto toast = ScriptOn<Game::AchievementToastPanel>(FindLoaded("Achievement Toast"));
        ASSERT_TRUE(toast);
        ExpectReferencesSet(*toast, mrt::TypeOf<Game::AchievementToastPanel>::Get(), {});
        // In, shown through the middle of its time, and out again.
        EXPECT_FLOAT_EQ(toast->slideCurve->Evaluate(0.0f), 0.0f);
        // Unlike the report's curve, which ends at 1, this one is back at 0 when its time is up,
        // so a single pass covers both the way in and the way out.
        EXPECT_FLOAT_EQ(toast->slideCurve->Evaluate(0.5f), 1.0f);
        EXPECT_FLOAT_EQ(toast->slideCurve->Evaluate(1.0f), 0.0f);
        EXPECT_EQ(NameOf(toast->hiddenAnchor), "HiddenAnchor");
        // The outer "toast" is the panel and the inner one the part that moves; only the inner
        // one's own flag is checked here.
        EXPECT_FALSE(toast->toast->get_gameObject()->get_activeSelf()) << "the toast hides until an achievement comes";
        EXPECT_TRUE(toast->achievementView->nameText && toast->achievementView->icon);

        const auto debug = ScriptOn<Game::MainScreenDebugPanel>(FindLoaded("Main Screen Debug"));
        ASSERT_TRUE(debug);
        EXPECT_TRUE(debug->atlasUnloader) << "the debug row that lets go of the large atlases has its unloader";
        // The test saves' names, one of each level, from the content folder.
        ASSERT_TRUE(debug->assetLookup && debug->assetLookup->DebugSaveNames);
        std::vector<std::string> saves;
        for (const auto& name : *debug->assetLookup->DebugSaveNames)
            saves.push_back(mrt::ToUtf8(name));
        // Compares the whole list, so a missing save, an extra one or another order fails. The
        // names run from level 4 to level 7, and a change to the content folder's saves has to be
        // matched here.
        EXPECT_EQ(saves, (std::vector<std::string>{"level4 Garage in year 1.json", "level5 Second office.json", "level6 Third office.json",
                                                   "level7 Top office.json"}));
    }
}

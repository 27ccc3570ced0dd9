/*
 * Checks the development screens of the first scene as loaded, before anything opens them: each
 * panel is found by its object's name, must be inactive, and must hold the parts that its opening
 * fills or copies. A panel that is to be shown by a UI state must also be listed among that
 * state's elements in the host's state machine. The first three tests take one panel each and look
 * closely; the last runs five panels through one table of checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStates.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/ui/panels/ActivityBookingPanel.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/panels/DesignBudgetPanel.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/ProjectBoostPanel.h"
#include "game/ui/widgets/ListSections.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace DevelopmentScreensTestsFile
{
    using PlayerDataTest::ExpectReferencesSet;
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    // The set-up comes from the base class, so the tests look up objects straight away and never
    // start the player themselves.
    class DevelopmentScreens : public PlayerDataTest::FirstSceneTest
    {
    };

    // Whether the screen's host shows the panel in that UI state.
    bool BoundToState(const mrt::Ref<Game::PanelBase>& panel, const char16_t* stateName)
    {
        // A missing host or state machine counts as not bound, so the caller's EXPECT fails in
        // place of a null access here.
        const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Current();
        if (!host || !host->machine)
            return false;
        const auto states = host->machine->get_States();
        // The first state with a matching name decides, and a later one of the same name is not
        // looked at. A name that no state carries gives false, just like a state without the
        // panel.
        for (const mrt::Ref<TallowinCommonCore::AppState>& state : *states)
            if (mrt::String::Equals(state->get_Name(), mrt::Str(stateName)))
                return state->get_Elements()->Contains(panel);
        return false;
    }

    // The stage panel waits hidden on its canvas (the first frames never
    // draw it), yet the screen's host has it as its state's element; every
    // part the scene can name is set, the entries' prefab with its label.
    TEST_F(DevelopmentScreens, TheStagePanelWaitsHiddenWithItsPartsAndIsTheStagesElement)
    {
        GameObject* canvas = FindLoaded("Development Canvas");
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->QueryComponent<UI::Canvas>()->GetSortingOrder(), 2);
        EXPECT_TRUE(ScriptOn<Game::CanvasScalerFit>(canvas));
        GameObject* object = FindLoaded("Development Stage");
        ASSERT_NE(object, nullptr);
        // Only the panel's own object is inactive by this check; the canvas was found separately,
        // and its sorting order and scaler were read without showing anything.
        EXPECT_FALSE(object->IsActive());
        const auto panel = ScriptOn<Game::DevelopmentStagePanel>(object);
        ASSERT_TRUE(panel);
        // The services come from the running game; the rest is the scene's.
        ExpectReferencesSet(*panel, mrt::TypeOf<Game::DevelopmentStagePanel>::Get(),
                            {"runningGame", "researchDesk", "gameContainer", "container", "categoryTitles", "featureSource", "session", "creation", "autoSave", "stageAreas", "stageRequest", "request", "notification", "selectedData",
                             "scrollCurve", "scrollTarget", "layoutGroup", "startPanel", "closeButton", "backgroundButton", "titleKey", "reporter",
                             "sound", "scaler", "extraWidget", "companionA", "companionB"});
        // Sliders, colours and slots go together by focus area, so the three counts have to agree.
        EXPECT_EQ(panel->focusSliders->sliders->Count(), 3);
        EXPECT_EQ(panel->sliderColours->Count(), 3) << "one colour per focus area";
        EXPECT_EQ(panel->focusSlots->Count(), 3);
        EXPECT_EQ(panel->confirmButton->get_gameObject()->get_name()->ToUtf8(), "ConfirmButton");
        // The object's own flag is asked for, because under a hidden panel every child is inactive
        // in the hierarchy and that would prove nothing about the template.
        EXPECT_FALSE(panel->staffTemplate->get_activeSelf()) << "the faces' template is copied, never shown";
        // The prefab is followed on the next lines, so a null one ends the test here.
        ASSERT_TRUE(panel->entryPrefab);
        EXPECT_TRUE(panel->entryPrefab->label);
        EXPECT_TRUE(panel->entryPrefab->button);
        // Only direct children that carry the tab script are counted. Other children under the
        // root add nothing: twelve children of which ten are tabs give 10.
        int32_t tabs = 0;
        for (int32_t i = 0; i < panel->tabRoot->get_childCount(); ++i)
            tabs += panel->tabRoot->GetChild(i)->get_gameObject()->GetComponent<Game::ListSectionTab>() ? 1 : 0;
        EXPECT_EQ(tabs, 10) << "one tab per category page";

        // The binding is read from the state's element list, so the panel need not be activated to
        // check it.
        EXPECT_TRUE(BoundToState(panel, Game::UiStateNames::DevelopmentStage)) << "a hidden panel is bound to its UI state";
    }

    // The staff search's booking waits hidden with its three kinds of
    // search, its budget slider of 0 to 100 and ConfirmButton, and is the
    // element of the staff search's UI state.
    TEST_F(DevelopmentScreens, TheBookingPanelWaitsHiddenWithItsOptionsAndBudget)
    {
        GameObject* object = FindLoaded("Staff Search Booking");
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->IsActive());
        const auto panel = ScriptOn<Game::ActivityBookingPanel>(object);
        ASSERT_TRUE(panel);
        ExpectReferencesSet(*panel, mrt::TypeOf<Game::ActivityBookingPanel>::Get(),
                            {"runningGame", "staffSearch", "tutorial", "selectedKey", "closeButton", "backgroundButton", "titleKey", "reporter", "sound", "scaler",
                             "extraWidget", "companionA", "companionB"});
        // The count alone would accept three empty entries, so the loop below checks each one as
        // well.
        ASSERT_EQ(panel->optionToggles->Count(), 3);
        for (const mrt::Ref<Game::SelectableButtonWidget>& toggle : *panel->optionToggles)
            EXPECT_TRUE(toggle);
        // The range is part of the scene's data; a slider left at another range would give the
        // booking other budget values than 0 to 100.
        EXPECT_FLOAT_EQ(panel->budgetSlider->get_minValue(), 0.0f);
        EXPECT_FLOAT_EQ(panel->budgetSlider->get_maxValue(), 100.0f);
        EXPECT_EQ(panel->confirmButton->get_gameObject()->get_name()->ToUtf8(), "ConfirmButton");
        EXPECT_TRUE(BoundToState(panel, Game::UiStateNames::StaffSearch));
    }

    // The staff search's end waits hidden with its list, the candidates'
    // row prefab (name, level and salary, the pick's mark) and ConfirmButton.
    TEST_F(DevelopmentScreens, TheHirePanelWaitsHiddenWithItsListAndRowPrefab)
    {
        GameObject* object = FindLoaded("Hire Candidate");
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->IsActive());
        const auto panel = ScriptOn<Game::HireCandidatePanel>(object);
        ASSERT_TRUE(panel);
        ExpectReferencesSet(*panel, mrt::TypeOf<Game::HireCandidatePanel>::Get(),
                            {"runningGame", "resultController", "staffSearch", "container", "request", "candidate", "closeButton", "backgroundButton", "titleKey", "reporter", "sound",
                             "scaler", "extraWidget", "companionA", "companionB"});
        // An ASSERT, since the checks below follow the prefab to its texts, button and mark.
        ASSERT_TRUE(panel->itemPrefab);
        EXPECT_TRUE(panel->itemPrefab->nameText && panel->itemPrefab->detailText && panel->itemPrefab->button);
        // The mark is off in the prefab itself, so a row copied from it starts out unpicked.
        EXPECT_FALSE(panel->itemPrefab->pickMarker->get_activeSelf());
        EXPECT_EQ(panel->confirmButton->get_gameObject()->get_name()->ToUtf8(), "ConfirmButton");
    }

    // The pick lists and the two selection panels wait hidden, each bound
    // to its UI state, with the parts their openings fill: the list and its
    // row prefab, or the sections with the entries' prefab.
    TEST_F(DevelopmentScreens, TheSideWorkAndSelectionPanelsWaitHiddenWithTheirParts)
    {
        // The lambdas below capture nothing and so convert to plain function pointers. Each one
        // fetches its own panel type, which lets a single table hold panels of different classes.
        struct Case
        {
            const char* object;
            const char16_t* state;
            bool (*partsSet)(GameObject*);
        };
        const Case cases[] = {
            {"Job Offers", Game::UiStateNames::JobOffer,
             [](GameObject* o) {
                 // The order in the chain matters: the script comes first and each prefab before
                 // its own parts, so a missing link gives false and is never followed. The two
                 // casts at the end pin the row types: contracts use the first variant, clients'
                 // games the second.
                 const auto p = ScriptOn<Game::JobOfferPanel>(o);
                 // A work contract's row and a client's game's row with its platform.
                 return p && p->confirmButton && p->listParent && p->itemPrefab && p->itemPrefab->figure1Text && p->detailedItemPrefab &&
                        p->detailedItemPrefab->platformBlock && p->detailedItemPrefab->buyButton &&
                        mrt::As<Game::OfferEntryViewVariant1>(p->itemPrefab) && mrt::As<Game::OfferEntryViewVariant2>(p->detailedItemPrefab);
             }},
            {"Project Boost", Game::UiStateNames::ProjectBoost,
             [](GameObject* o) {
                 const auto p = ScriptOn<Game::ProjectBoostPanel>(o);
                 return p && p->confirmButton && p->contentRoot && p->titleText && p->itemPrefab && p->itemPrefab->pickMarker;
             }},
            {"Preset Picker", Game::UiStateNames::PresetPicker,
             [](GameObject* o) {
                 const auto p = ScriptOn<Game::PresetPickerPanel>(o);
                 // The two lists must not share a row prefab; one prefab set in both fields would
                 // pass the null checks and fail only at the comparison.
                 return p && p->startButton && p->listContent && p->firstList && p->secondList && p->emptyMarker && p->firstItemPrefab &&
                        p->secondItemPrefab && p->firstItemPrefab != p->secondItemPrefab;
             }},
            {"Feature Build", Game::UiStateNames::FeatureBuild,
             [](GameObject* o) {
                 const auto p = ScriptOn<Game::FeatureBuildPanel>(o);
                 return p && p->nameInput && p->costText && p->confirmButton && p->entryPrefab && p->sectionTemplate && p->tabRoot;
             }},
            {"Design Budget", Game::UiStateNames::DesignBudget,
             [](GameObject* o) {
                 const auto p = ScriptOn<Game::DesignBudgetPanel>(o);
                 // Two pages need one button to step between them, hence the counts of 2 and 1.
                 // Each list is checked for null before its count is read.
                 return p && p->editor && p->editor->slider && p->editor->nameInput && p->backBar && p->stepPages && p->stepPages->Count() == 2 &&
                        p->nextStepButtons && p->nextStepButtons->Count() == 1 && p->entryPrefab && p->costText && p->confirmButton;
             }},
        };
        for (const Case& c : cases)
        {
            // A missing object ends the whole test, so the cases after it do not run. The EXPECT
            // checks below go on to the next case and name the object in their message.
            GameObject* object = FindLoaded(c.object);
            ASSERT_NE(object, nullptr) << c.object;
            EXPECT_FALSE(object->IsActive()) << c.object;
            EXPECT_TRUE(c.partsSet(object)) << c.object;
            // The script is looked up by the common base class, so this line works for each panel
            // without naming its type.
            EXPECT_TRUE(BoundToState(ScriptOn<Game::PanelBase>(object), c.state)) << c.object;
        }
    }
}

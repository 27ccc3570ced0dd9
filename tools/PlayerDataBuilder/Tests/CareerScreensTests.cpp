/*
 * Checks the career screens as they stand in the loaded first scene, before any of them is shown.
 * Each panel test finds a stored object by name, takes its script through BoundPanel, and then
 * follows the script's references to buttons, templates, pages and pictures. Panels that have a UI
 * state must also be among that state's elements, which is read from the state machine of the
 * current UiStateHost. The last test leaves the panels and compares two sprite lookups, the
 * scene's own and the one made for a running game, over fixed names and keys read from the game
 * data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/ui/Core/Image.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStates.h"
#include "game/ui/lists/EventOfferView.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/panels/StaffListPanel.h"
#include "game/ui/panels/StaffResearchPanel.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/panels/YearlyEventResultPanel.h"
#include "game/ui/widgets/EventResultWidgets.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/ui/widgets/RollingNumber.h"
#include "game/ui/widgets/StaffCard.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace CareerScreensTestsFile
{
    using PlayerDataTest::ExpectReferencesSet;
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    std::string NameOf(const mrt::Ref<VezozEngine::Component>& component)
    {
        return component ? component->get_gameObject()->get_name()->ToUtf8() : "<none>";
    }

    class CareerScreens : public PlayerDataTest::FirstSceneTest
    {
    protected:
        // The panel under its object, stored hidden and bound to its UI state,
        // which shows it (none: the panel waits unbound).
        template <class TPanel> mrt::Ref<TPanel> BoundPanel(const char* object, const char16_t* state)
        {
            // ASSERT cannot be used here because the method returns a value. Failures are recorded
            // with EXPECT and a null panel is handed back, which is why callers follow with
            // ASSERT_TRUE before they touch its fields.
            GameObject* root = FindLoaded(object);
            EXPECT_NE(root, nullptr) << object;
            if (!root)
                return nullptr;
            EXPECT_FALSE(root->IsActive()) << object << " waits hidden";
            const mrt::Ref<TPanel> panel = ScriptOn<TPanel>(root);
            EXPECT_TRUE(panel) << object;
            if (!state)
                return panel;
            // From here on the panel has a state to be checked against. Without a host or a
            // machine the failure is already recorded, and the panel is still returned so that the
            // caller's own checks can run.
            const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Current();
            EXPECT_TRUE(host && host->machine);
            if (!panel || !host || !host->machine)
                return panel;
            // Stays false when no state carries the name, so a wrong state name fails in the same
            // way as a panel missing from its state's elements.
            bool bound = false;
            const auto states = host->machine->get_States();
            for (const auto& candidate : *states)
                if (mrt::ToUtf8(candidate->get_Name()) == mrt::ToUtf8(mrt::Str(state)))
                    bound = candidate->get_Elements()->Contains(panel);
            EXPECT_TRUE(bound) << object << " shows in its state";
            return panel;
        }
    };

    TEST_F(CareerScreens, TheCanvasSitsBelowTheDialogs)
    {
        GameObject* canvas = FindLoaded("Career Canvas");
        ASSERT_NE(canvas, nullptr);
        // Reads the career canvas's number alone. The dialogs' canvas is not looked at, so a
        // change to its order would not fail here.
        EXPECT_EQ(canvas->QueryComponent<UI::Canvas>()->GetSortingOrder(), 2);
    }

    TEST_F(CareerScreens, TheShowsBookingAndResultHaveTheirParts)
    {
        const auto booking = BoundPanel<Game::YearlyEventBookingPanel>("Yearly Event Booking", Game::UiStateNames::YearlyEventBooking);
        ASSERT_TRUE(booking);
        ExpectReferencesSet(*booking, mrt::TypeOf<Game::YearlyEventBookingPanel>::Get(), {"director", "filler", "closeButton", "backgroundButton"});
        EXPECT_EQ(NameOf(booking->confirmButton), "ConfirmButton");
        EXPECT_TRUE(booking->offerPrefab->nameText && booking->offerPrefab->descriptionText && booking->offerPrefab->priceText);
        EXPECT_FALSE(booking->offerPrefab->get_gameObject()->get_activeSelf()) << "the offer template stays hidden";

        const auto result = BoundPanel<Game::YearlyEventResultPanel>("Yearly Event Result", Game::UiStateNames::YearlyEventResult);
        ASSERT_TRUE(result);
        ExpectReferencesSet(*result, mrt::TypeOf<Game::YearlyEventResultPanel>::Get(), {"gameDirector", "runningGame", "closeButton", "backgroundButton"});
        EXPECT_EQ(NameOf(result->continueButton), "ContinueButton");
        EXPECT_EQ(result->gainRows->Count(), 3);
        // Must be an ASSERT: the code below indexes tiers 0 to 3 directly.
        ASSERT_EQ(result->tierWidgets->Count(), 4);
        for (const auto& tier : *result->tierWidgets)
            EXPECT_TRUE(tier->area && tier->pointContainer);
        // Each stand is drawn as the booked offer's picture (it was a bare
        // plate, then a grey box of flat blocks): its own drawing, in front
        // of the hall's; the visitors crowd in front of it, drawn over it.
        const auto SpriteOf = [](const mrt::Ref<VezozEngine::Transform>& object) {
            // A missing object, a missing image and an image without a sprite all end as an empty
            // string, so the comparisons below fail with the expected name beside it.
            const auto image = object ? object->GetComponent<VezozEngine::UI::Image>() : nullptr;
            return image && image->get_sprite() ? image->get_sprite()->get_name()->ToUtf8() : std::string();
        };
        // The hall's picture is looked up from the first stand's parent, so it has to sit beside
        // the stands and not inside one.
        EXPECT_EQ(SpriteOf((*result->tierWidgets)[0]->get_transform()->get_parent()->Find(mrt::Str("Hall"))), "event_hall");
        for (int32_t i = 0; i < 4; ++i)
        {
            // Counts from 1 to match the sprite names: a failure at i = 2 is traced as 3 and
            // concerns "event_stand_3".
            SCOPED_TRACE(i + 1);
            const auto tier = (*result->tierWidgets)[i];
            const mrt::Ref<VezozEngine::Transform> picture = tier->get_transform()->Find(mrt::Str("Picture"));
            ASSERT_TRUE(picture);
            EXPECT_EQ(SpriteOf(picture), "event_stand_" + std::to_string(i + 1));
            // Of two siblings the later one is drawn over the earlier, so a picture at 0 with its
            // container at 1 passes, and the reverse fails. The numbers can be compared this way
            // only while both sit under the same parent.
            EXPECT_LT(picture->GetSiblingIndex(), tier->pointContainer->GetSiblingIndex()) << "the visitors come over the stand";
            // No label the result never writes stands empty on the stand.
            EXPECT_FALSE(tier->get_transform()->Find(mrt::Str("Caption")));
        }
        for (const auto& sprites : {result->centreSprites, result->sideSpritesA, result->sideSpritesB})
        {
            ASSERT_EQ(sprites->Count(), 2) << "the visitors' two silhouettes";
            // A search backwards from position 0 can match only at the very start, so this is a
            // prefix test: "silhouette_a" gives 0, while "big_silhouette_a" gives npos and fails.
            for (const auto& sprite : *sprites)
                EXPECT_EQ(sprite->get_name()->ToUtf8().rfind("silhouette_", 0), 0u);
        }
        // The cast gives null when the counter is set but is of another kind, so this catches a
        // plain counter as well as an empty reference.
        const auto figure = mrt::As<Game::RollingNumber>(result->figureCounter);
        ASSERT_TRUE(figure) << "the figure rolls";
        EXPECT_EQ(figure->digitCount, 9);
        EXPECT_TRUE(figure->digitPrefab->mainText && figure->digitPrefab->outgoingText && figure->digitPrefab->incomingText && figure->digitPrefab->backText);
    }

    TEST_F(CareerScreens, TheEndOfACareerAndTheStaffListHaveTheirParts)
    {
        const auto score = BoundPanel<Game::FinalScorePanel>("Final Score", Game::UiStateNames::FinalScore);
        ASSERT_TRUE(score);
        ExpectReferencesSet(*score, mrt::TypeOf<Game::FinalScorePanel>::Get(), {"gameDirector", "runningGame", "saveManager", "closeButton", "backgroundButton"});
        EXPECT_EQ(NameOf(score->continueButton), "ContinueButton");
        EXPECT_TRUE(mrt::As<Game::RollingNumber>(score->scoreCounter)) << "the score rolls";

        const auto end = BoundPanel<Game::GameEndDialog>("Game End Dialog", Game::UiStateNames::EndDialog);
        ASSERT_TRUE(end);
        ExpectReferencesSet(*end, mrt::TypeOf<Game::GameEndDialog>::Get(), {"runningGame", "gameLoading", "eventDefinitions", "closeButton", "backgroundButton"});
        EXPECT_EQ(NameOf(end->primaryButton), "PrimaryButton");
        EXPECT_EQ(NameOf(end->secondaryButton), "SecondaryButton");

        const auto staff = BoundPanel<Game::StaffListPanel>("Staff List", Game::UiStateNames::StaffList);
        ASSERT_TRUE(staff);
        ExpectReferencesSet(*staff, mrt::TypeOf<Game::StaffListPanel>::Get(), {"gameDirector", "runningGame", "filler", "backgroundButton"});
        // The close button is left out of the list above and checked by name here, unlike the
        // other panels in this file, whose lists include it.
        EXPECT_EQ(NameOf(staff->closeButton), "CloseButton");
        EXPECT_TRUE(staff->itemPrefab->card) << "each member shows on a staff card";
    }

    // Their states do not show them yet: their sections do not fill on screen.
    TEST_F(CareerScreens, TheResearchPanelsHaveTheirSectionsTabsAndPages)
    {
        // Passing no state skips the lookup in the state machine; the panel must still exist, be
        // hidden and carry its script. Once a state shows this panel, its name belongs here.
        const auto choice = BoundPanel<Game::ResearchChoicePanel>("Research Choice", nullptr);
        ASSERT_TRUE(choice);
        // Shared by both research panels: the staff panel's list below is a copy with one more
        // name, so a change here reaches both checks.
        const std::set<std::string> runtime = {"runningGame", "researchDesk", "gameContainer", "categoryTitles", "container", "scrollCurve", "scrollTarget", "layoutGroup", "selectedData",
                                               "request", "notification", "closeButton", "backgroundButton"};
        ExpectReferencesSet(*choice, mrt::TypeOf<Game::ResearchChoicePanel>::Get(), runtime);
        EXPECT_EQ(NameOf(choice->confirmButton), "ConfirmButton");
        ASSERT_TRUE(choice->pages);
        // The order matters as well as the count, since the pages are checked by index: home
        // first, then the topic page.
        ASSERT_EQ(choice->pages->Count(), 2);
        EXPECT_EQ((*choice->pages)[0]->get_gameObject()->get_name()->ToUtf8(), "HomePage");
        EXPECT_TRUE((*choice->pages)[0]->isDefault) << "the panel opens at home";
        EXPECT_EQ((*choice->pages)[1]->get_gameObject()->get_name()->ToUtf8(), "TopicPage") << "the topic page's container";
        EXPECT_FALSE((*choice->pages)[1]->isDefault);
        // The page's own flag is read because the panel above it is hidden too; asking whether the
        // page is active in the scene would give false for either page.
        EXPECT_FALSE((*choice->pages)[1]->get_gameObject()->get_activeSelf());
        // Counts every direct child of the tab root, so a divider or other decoration placed there
        // would break this check as surely as a lost tab.
        EXPECT_EQ(choice->tabRoot->get_childCount(), 10) << "a tab per category";
        ASSERT_TRUE(choice->entryPrefab) << "the sections' rows";
        EXPECT_TRUE(choice->entryPrefab->nameText);

        const auto staff = BoundPanel<Game::StaffResearchPanel>("Staff Research", nullptr);
        ASSERT_TRUE(staff);
        std::set<std::string> staffRuntime = runtime;
        staffRuntime.insert("researchCatalog");
        ExpectReferencesSet(*staff, mrt::TypeOf<Game::StaffResearchPanel>::Get(), staffRuntime);
        EXPECT_EQ(staff->tabRoot->get_childCount(), 5) << "a tab per kind of work";
        EXPECT_TRUE(staff->characterCard && staff->characterCard->nameText);
        EXPECT_TRUE(staff->entryPrefab) << "the pages' rows";
        // The member's card starts level with the tabs beside it, not
        // halfway down the panel under an empty band.
        const auto member = mrt::As<VezozEngine::RectTransform>(staff->characterCard->get_transform());
        const auto tabs = mrt::As<VezozEngine::RectTransform>(staff->tabRoot);
        ASSERT_TRUE(member && tabs);
        // GetWorldCorners fills an array of four, starting at the bottom left and going clockwise,
        // so index 1 is the top left corner.
        const auto corners = mrt::Array<VezozEngine::Vector3>::New(4);
        // Both calls write into the same array, but the height is returned by value, so the second
        // call does not disturb the first result.
        const auto top = [&](const mrt::Ref<VezozEngine::RectTransform>& rect) {
            rect->GetWorldCorners(corners);
            return (*corners)[1].y;
        };
        // Half a world unit of difference is tolerated: tops at 100.0 and 100.4 count as level,
        // 100.0 and 100.6 do not.
        EXPECT_NEAR(top(member), top(tabs), 0.5f);
    }

    // The running game's lookup answers through the scene's, for every name
    // the screens ask by: genres and topics bare and by their glyph's name,
    // achievements by id, every research item's picture key in the game
    // data, the stage's three feature kinds, the staff's faces at rest and
    // busy, and the platforms by icon name.
    TEST_F(CareerScreens, TheRunningGamesLookupAnswersEveryNameTheScreensAskFor)
    {
        const mrt::Ref<Game::ISpriteLookup> scene = Game::GameAssetLookup::Current();
        ASSERT_TRUE(scene) << "the scene's lookup woke";
        const auto running = mrt::New<Game::SceneSpriteLookup>();
        std::vector<std::string> ids = {"action", "genre_icon_puzzle", "topic_pirates", "topic_icon_topic_tiny_critters", "fresh_start",
                                        "feature_icon_graphics", "feature_icon_sound", "feature_icon_other", "face_0",
                                        "face_12", "face_busy_7", "bubble_tech"};
        // The keys come from the registry in the source tree, so a new research item is covered
        // without a change to this test, provided the loaded scene was built with its picture.
        std::ifstream file(std::string(VZ_SOURCE_DIR) + "/data/game/DataRegistry.json");
        ASSERT_TRUE(file.good());
        std::stringstream text;
        text << file.rdbuf();
        const std::string data = text.str();
        // The key is captured without its quotes: "DisplayKey": "research_icon_sound_2" yields
        // research_icon_sound_2. The closing quote must follow directly, so a key with a capital
        // letter or a hyphen is not matched at all.
        const std::regex displayKey("\"DisplayKey\": *\"(research_icon_[a-z0-9_]+)\"");
        size_t keys = 0;
        // The iterator refers to the text and the pattern without copying them, so both must be
        // named objects that outlive the loop.
        for (auto it = std::sregex_iterator(data.begin(), data.end(), displayKey); it != std::sregex_iterator(); ++it, ++keys)
            ids.push_back((*it)[1]);
        // Guards the pattern itself: if the registry's layout changed and nothing matched, the
        // loop below would pass on the fixed names alone. Repeated keys are counted each time they
        // occur.
        EXPECT_GT(keys, 100u) << "the data's research items";
        for (const std::string& id : ids)
        {
            const mrt::Ref<mrt::Object> sprite = running->FindById(mrt::String::FromUtf8(id));
            EXPECT_TRUE(mrt::As<VezozEngine::Sprite>(sprite)) << id;
            // Compares the objects themselves, not their names. Two nulls would also be equal, so
            // the check above is what proves that a sprite was found.
            EXPECT_EQ(sprite.Get(), scene->FindById(mrt::String::FromUtf8(id)).Get()) << id;
        }
        // Platforms go through the lookup by file name, and just the running game's lookup is
        // asked here.
        for (const char* name : {"platform_korvane_k8", "platform_alt_pc_4", "platform_alt_mobile_c"})
            EXPECT_TRUE(mrt::As<VezozEngine::Sprite>(running->FindByFileName(mrt::Str(name)))) << name;
        EXPECT_TRUE(running->DefaultSpriteA() && running->DefaultSpriteB());
        // An unknown id gives null and not one of the default sprites, so the finds above cannot
        // have passed on a default picture.
        EXPECT_FALSE(running->FindById(mrt::Str("no_such_sprite")));
    }
}

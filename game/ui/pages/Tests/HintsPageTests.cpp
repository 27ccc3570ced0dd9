/*
 * The hints page is run on the menu page fixture with a tutorial of three made-up hints, and its
 * entry list, header, body text and back button are checked. The list starts with four fixed help
 * entries; the company's seen hints come after them, so index 4 is the first seen hint. Show
 * builds the list, ShowEntry opens an entry in the detail view, and the step buttons or the
 * header's back button move on from there. Errors are checked through the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/company/Company.h"
#include "game/ui/pages/HintsPage.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/pages/Tests/MenuPageTestSupport.h"
#include "game/ui/panels/MainMenuPanel.h"
#include "managed/text-mesh/components/TextBase.h"

namespace HintsPageTestsFile
{
    using namespace PageTest;
    using Game::HintRecord;
    using Game::HintsPage;

    class HintsPageTest : public PageFixture
    {
    protected:
        // The page's views and buttons are wired by hand in place of a scene, and InitPage comes
        // last so that the page is complete when it is initialised.
        void SetUp() override
        {
            PageFixture::SetUp();
            tutorial = mrt::New<Game::TutorialController>();
            tutorial->Hints = mrt::New<Game::HintSet>();
            for (int n : {1, 2, 3})
            {
                auto record = mrt::New<HintRecord>();
                record->Id = mrt::Str("hint" + std::to_string(n));
                record->Header = mrt::Str("Hint " + std::to_string(n));
                // The [br] mark lets a test see the text being converted: the body shows it as an
                // empty line between the two parts.
                record->Text = mrt::Str("First line[br]second line of hint " + std::to_string(n));
                // Ids count from 1 and the set's slots from 0, so hint3 sits in slot 2.
                tutorial->Hints->Hints[static_cast<size_t>(n - 1)] = record;
            }
            page = NewPage<HintsPage>("Hints");
            const mrt::Ref<VE::GameObject> go = page->get_gameObject();
            page->tutorial = tutorial;
            page->sound = sound;
            page->detailView = UiObject("Detail", go);
            page->bodyText = UiObject("Body", page->detailView)->AddComponent<MTX_CanvasText>();
            page->noGameNotice = UiObject("NoGame", go)->get_transform();
            page->previousButton = ButtonIn(go, "PreviousButton");
            page->nextButton = ButtonIn(go, "NextButton");
            InitPage(page);
        }
        // The page is let go before the base fixture takes down the world it works on.
        void TearDown() override
        {
            page = nullptr;
            PageFixture::TearDown();
        }
        std::vector<std::string> Titles()
        {
            std::vector<std::string> titles;
            for (const mrt::Ref<HintRecord>& r : *page->entries)
                titles.push_back(mrt::ToUtf8(r->Header));
            return titles;
        }
        std::string HeaderText() { return mrt::ToUtf8(header->titleText->get_Text()); }
        std::string Body() { return mrt::ToUtf8(page->bodyText->get_Text()); }

        mrt::Ref<Game::TutorialController> tutorial;
        mrt::Ref<HintsPage> page;
    };

    TEST_F(HintsPageTest, OutsideAGameOnlyTheFourHelpEntriesAreListedWithTheNotice)
    {
        // With no company there is no running game, so no seen hints can follow the help entries
        // and the notice has to appear.
        director().Company = nullptr;
        page->Show(0);
        EXPECT_EQ(Titles(), (std::vector<std::string>{Loca(Game::PageTexts::kHelpTitles[0]), Loca(Game::PageTexts::kHelpTitles[1]),
                                                      Loca(Game::PageTexts::kHelpTitles[2]), Loca(Game::PageTexts::kHelpTitles[3])}));
        EXPECT_TRUE(page->noGameNotice->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(page->get_IsDetailShown());
        const std::string body = mrt::ToUtf8((*page->entries)[0]->Text);
        // A find result of 0 means the body begins with the first two paragraphs joined by an
        // empty line; what follows them is left open.
        EXPECT_EQ(body.find(Loca(Game::PageTexts::kHelpParagraphs[0][0]) + "\n\n" + Loca(Game::PageTexts::kHelpParagraphs[0][1])), 0u);
    }

    TEST_F(HintsPageTest, SeenHintsFollowInTheirOrderAndAnUnknownOneIsSkippedWithAnError)
    {
        director().NewGame();
        director().Company->seenHints = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        // The order differs from the tutorial's own, so the result shows that the list follows the
        // order of seeing. The unknown id in the middle must not end the walk: four help entries
        // plus hint3 and hint1 make six.
        for (const char* id : {"hint3", "missing", "hint1"})
            director().Company->seenHints->Add(mrt::Str(id));
        page->Show(0);
        const auto titles = Titles();
        ASSERT_EQ(titles.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(titles.begin() + 4, titles.end()), (std::vector<std::string>{"Hint 3", "Hint 1"}));
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, std::string(Game::TutorialController::kUnknownSeenHint) + "missing"), 1);
        EXPECT_FALSE(page->noGameNotice->get_gameObject()->get_activeSelf());
    }

    // A scene's page names no tutorial: it takes the running game's, which
    // the root holds through its link.
    TEST_F(HintsPageTest, ASceneHintsPageListsTheRunningGamesSeenHintsThroughTheRootsLink)
    {
        director().NewGame();
        director().Company->seenHints = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        director().Company->seenHints->Add(mrt::Str("hint2"));
        const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
        // The root's link is kept and put back right after Show, ahead of the assertions, because
        // a failing ASSERT leaves the test at once.
        const mrt::Ref<Game::ITutorialHints> before = root->tutorial;
        auto link = mrt::New<Game::TutorialLink>();
        link->controller = tutorial;
        root->tutorial = link;
        // With no tutorial of its own the page has to go through the root's link to find one.
        page->tutorial = nullptr;
        page->Show(0);
        root->tutorial = before;
        const auto titles = Titles();
        ASSERT_EQ(titles.size(), 5u);
        EXPECT_EQ(titles.back(), "Hint 2");
    }

    TEST_F(HintsPageTest, StepsStopAtBothEndsAndAStepWithoutAnEntryIsAnError)
    {
        director().NewGame();
        director().Company->seenHints = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        director().Company->seenHints->Add(mrt::Str("hint2"));
        page->Show(0);
        // Show opens the list but no entry, so there is nothing to step from and one error is
        // logged.
        page->Step(1);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, Game::PageTexts::kStepWithoutEntryError), 1);

        page->ShowEntry((*page->entries)[0]);
        Tap(page->previousButton);
        EXPECT_EQ(page->currentEntry.Get(), (*page->entries)[0].Get()) << "no wrap at the start";
        // Four help entries and one seen hint make five, so index 4 is the last: a step forward
        // stays there, and a step back reaches index 3.
        page->ShowEntry((*page->entries)[4]);
        EXPECT_EQ(HeaderText(), "Hint 2");
        EXPECT_EQ(Body(), "First line\n\nsecond line of hint 2");
        Tap(page->nextButton);
        EXPECT_EQ(page->currentEntry.Get(), (*page->entries)[4].Get()) << "no wrap at the end";
        Tap(page->previousButton);
        EXPECT_EQ(page->currentEntry.Get(), (*page->entries)[3].Get());
    }

    TEST_F(HintsPageTest, ClosingTheDetailRestoresTheTitleAndTheMenusBackStep)
    {
        // The menu gets its pages and back button before it is made active, and is then registered
        // with the host and opened on its third page.
        const mrt::Ref<Game::MainMenuPanel> menu = NewPanel<Game::MainMenuPanel>("Main Menu", false);
        for (int i = 1; i <= 3; ++i)
            menu->pages->Add(UiObject(("Page" + std::to_string(i)).c_str(), menu->get_gameObject()));
        // Menu and hints page share one back button. An open detail must take the first tap for
        // itself and hand the button back to the menu for the second.
        menu->backButton = header->backButton;
        menu->get_gameObject()->SetActive(true);
        host->Register(menu, mrt::TypeOf<Game::MainMenuPanel>::Get());
        menu->ShowPage(3);

        page->Show(0);
        EXPECT_EQ(HeaderText(), Loca(Game::PageTexts::kHintsTitle));
        page->ShowEntry((*page->entries)[1]);
        EXPECT_TRUE(page->get_IsDetailShown());
        // The root's frame rate mode is 1 while the detail is open and must return to 0 when it
        // closes.
        EXPECT_EQ(root->FrameRateMode, 1);
        Tap(header->backButton);
        EXPECT_FALSE(page->get_IsDetailShown());
        EXPECT_EQ(HeaderText(), Loca(Game::PageTexts::kHintsTitle));
        EXPECT_EQ(root->FrameRateMode, 0);
        EXPECT_FALSE(menu->get_IsHomeShown()) << "the first back only closed the detail";
        Tap(header->backButton);
        EXPECT_TRUE(menu->get_IsHomeShown());
    }
}

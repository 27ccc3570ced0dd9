/*
 * Runs the dialog that closes a company's run against a test world, from the building of its pages
 * to the answer on the last one. The fixture wires a dialog by hand and opens it through the
 * screen machine. Text and buttons then move only as the tests step two clocks: the root's
 * deferred calls, which start the typewriter, and timed frames. The root's EndDialogActive flag is
 * the shared state to watch: opening sets it, an answer clears it, and an opening that finds it
 * set resumes the old page.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorState.h"
#include "game/flow/GameLoading.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/messages/Notification.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "testing/TestClasses.h"
#include "game/ui/widgets/TypewriterText.h"
#include "game/events/EventDefinitions.h"
#include "game/model/root/AnalyticsService.h"
#include "game/rules/GameEvent.h"

namespace GameEndDialogTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::GameEndDialog;

    // The first week of a year.
    double WeekOfYear(int32_t year)
    {
        // Steps from week 0 one week at a time and stops at the first whose date reaches the year,
        // so no calendar arithmetic is repeated here. A year that week 0 has already reached gives
        // 0.
        double w = 0;
        while (Game::Company::WeeksToDate(w)->year < year)
            w += 1;
        return w;
    }

    // Each answer event with its value, as "name=value".
    class AnswerAnalytics final : public Game::IAnalyticsService
    {
        MRT_CLASS(AnswerAnalytics, Game::IAnalyticsService)
    public:
        void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) override
        {
            // Stays null when there are no parameters or none is called "value"; the entry then
            // reads "name=none".
            mrt::Ref<mrt::Object> value;
            if (parameters)
                parameters->TryGetValue(mrt::Str("value"), value);
            sent.push_back(mrt::ToUtf8(eventName) + "=" + (value ? mrt::ToUtf8(value->ToString()) : std::string("none")));
        }
        std::vector<std::string> sent;
    };

    // The slots it was asked to load.
    class RecordingLoading final : public Game::IGameLoading
    {
        MRT_CLASS(RecordingLoading, Game::IGameLoading)
    public:
        // The callback is dropped, so a load asked for here never reports back; a test sees only
        // which slot was named, and how often.
        void LoadSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void(mrt::Ref<mrt::String>)>) override { slots.push_back(mrt::ToUtf8(slot)); }
        void LoadTitle() override {}
        std::vector<std::string> slots;
    };

    class GameEndDialogTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            // Captions and page texts are compared as the player reads them, so the shipped
            // English table has to be in place before the dialog opens.
            resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
            company->name = mrt::Str("Pixel Forge");
            company->releasedGames->Clear();
            // A flag left set would make the first opening resume a page instead of starting at
            // the first.
            root->set_EndDialogActive(false);

            // Kept inactive while its references are filled in; SetActive(true) below comes only
            // once the text, the typewriter and both buttons are there.
            dialog = NewPanel<GameEndDialog>("EndDialog", false);
            dialog->appRoot = root;
            const mrt::Ref<VE::GameObject> go = dialog->get_gameObject();
            dialog->runningGame = world->director;
            dialog->gameLoading = world->director->GetGameLoading();
            dialog->headerText = UiObject("Header", go)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> body = UiObject("Body", go);
            dialog->bodyTypewriter = body->AddComponent<Game::TypewriterText>();
            dialog->bodyTypewriter->canvasText = body->AddComponent<MTX_CanvasText>();
            // Each name is paired with the address of the dialog's field, so the loop can store
            // the new button through the pointer.
            for (auto [name, field] : {std::pair{"PrimaryButton", &dialog->primaryButton}, std::pair{"SecondaryButton", &dialog->secondaryButton}})
            {
                const mrt::Ref<VE::GameObject> b = ButtonObject(name);
                b->get_transform()->SetParent(go->get_transform(), false);
                *field = b->AddComponent<ButtonWidget>();
            }
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            // The flag lives on the root, not on the dialog, so it is cleared separately from
            // letting the dialog go.
            root->set_EndDialogActive(false);
            dialog = nullptr;
            WorldPanelFixture::TearDown();
        }
        void Open() { OpenInMachine(dialog, nullptr); }
        // The root's deferred calls (the typewriter begins two frames after a start).
        static void Delays(int n)
        {
            for (int i = 0; i < n; ++i)
                Game::AppRoot::StepFrameDelays();
        }
        // A delay of n frames runs at the (n + 1)th step.
        void Typed()
        {
            // The typewriter's two-frame delay runs at the third step. Finish then completes the
            // text at once, without waiting for its characters.
            Delays(3);
            dialog->bodyTypewriter->Finish();
        }
        void Frames(int n)
        {
            // Timed frames move the clock by 0.02 s each, so six of them make 0.12 s. They are
            // separate from Delays, which steps only the root's deferred calls.
            for (int i = 0; i < n; ++i)
                TimedFrame(0.02);
        }
        bool Shown(const mrt::Ref<ButtonWidget>& b) const { return b->get_gameObject()->get_activeSelf(); }
        // The button holds its label under a more general type, so the cast is needed to read the
        // text.
        std::string Caption(const mrt::Ref<ButtonWidget>& b) const { return mrt::ToUtf8(mrt::As<MTX_CanvasText>(b->get_label())->get_Text()); }
        std::string PageText(int i) const { return mrt::ToUtf8((*dialog->get_Pages())[i]->text); }

        LanguageTest::LanguageResources resources;
        mrt::Ref<GameEndDialog> dialog;
    };

    // The company's page says how long the run lasted once: the released
    // games' sentence after it does not say "so many years" again.
    TEST_F(GameEndDialogTest, TheRunsWordFollowsTheYearAndTheReleasedSentenceTheGames)
    {
        // Added beside English before the first switch, since two of the cases read the German
        // text.
        resources.Add("Localization/german", LanguageTest::ReadShippedLanguage("german").TableText());
        struct Case
        {
            VE::SystemLanguage language;
            int32_t year;
            bool released;
            const char* word;
            const char* games;
        };
        // Years 14 and 15 lie on either side of the change in wording. In English the searched
        // words are the same for both, and only the "so " check below tells them apart; in German
        // the longer phrase is searched for directly.
        const Case cases[] = {
            {VE::SystemLanguage::English, 14, false, "many years", "entertained players"},
            {VE::SystemLanguage::English, 15, true, "many years", "entertained players"},
            {VE::SystemLanguage::German, 14, true, "vielen Jahren", "in aller Welt"},
            {VE::SystemLanguage::German, 15, true, "so vielen Jahren", "in aller Welt"},
        };
        for (const Case& c : cases)
        {
            resources.SwitchTo(c.language);
            company->week = WeekOfYear(c.year);
            company->releasedGames->Clear();
            // A blank project is enough: the sentence depends on there being a released game, not
            // on what the game is.
            if (c.released)
                company->releasedGames->Add(mrt::New<Game::GameProject>());
            const mrt::Ref<GameEndDialog::Pages> pages = GameEndDialog::BuildPages(*company);
            ASSERT_EQ(pages->Count(), 4) << "the opening, the company and the end's two pages";
            const std::string body = mrt::ToUtf8((*pages)[1]->text);
            SCOPED_TRACE(body);
            // The position is kept because the repeat check starts one character after it;
            // starting at the same place would find the first hit again.
            const size_t at = body.find(c.word);
            ASSERT_NE(at, std::string::npos) << c.year;
            EXPECT_EQ(body.find(c.word, at + 1), std::string::npos) << "the run's word once";
            // Searches the whole body, so in year 14 a "so " in any other sentence of the page
            // would fail too. Year 15 must have it.
            EXPECT_EQ(c.year > 14, body.find("so ") != std::string::npos);
            EXPECT_EQ(body.find(c.games) != std::string::npos, c.released);
        }
        // The language outlives the loop, so it is set back to English.
        resources.SwitchTo(VE::SystemLanguage::English);
    }

    // With the events at hand the last page is their save-restore question,
    // and each answer reports it: true for the checkpoint, false for the title.
    TEST_F(GameEndDialogTest, TheLastPageIsTheSaveRestoreQuestionAndEachAnswerReportsIt)
    {
        // The analytics class is registered with the runtime before the first mrt::New of it.
        TestClasses::Register("GameEndDialogTests.dll", [](mrt::Assembly& a) { a.Register<AnswerAnalytics>("GameEndDialogTest", "AnswerAnalytics"); });
        auto events = mrt::New<Game::EventDefinitions>();
        auto analytics = mrt::New<AnswerAnalytics>();
        // The director, the weekly processor and the analytics are handed over before Initialize,
        // and SaveRestoreQuestion is used only after it.
        events->Director = world->director;
        events->WeeklyProcessor = world->weekly;
        events->Analytics = analytics;
        events->Initialize();
        dialog->eventDefinitions = events;
        // Built straight from the event, so the page is compared with the event's own wording and
        // not with a copy of the text kept here.
        const mrt::Ref<Game::Notification> question = events->SaveRestoreQuestion->BuildNotification(company.Get(), nullptr);
        const mrt::Ref<GameEndDialog::Pages> pages = GameEndDialog::BuildPages(*company, events.Get());
        const mrt::Ref<Game::Notification> last = (*pages)[pages->Count() - 1];
        EXPECT_EQ(mrt::ToUtf8(last->header), mrt::ToUtf8(question->header));
        EXPECT_EQ(mrt::ToUtf8(last->text), mrt::ToUtf8(question->text));
        ASSERT_TRUE(last->HasChoices());
        EXPECT_EQ(last->choices->Count(), 2);

        // The label is the first part of the checkpoint's slot name, which the continuing answer
        // needs.
        company->label = mrt::Str("2");
        // The same dialog is opened twice. That works because the first answer clears the flag, so
        // the second opening starts a new run through the pages.
        for (const bool toCheckpoint : {true, false})
        {
            SCOPED_TRACE(toCheckpoint);
            // Without this the second pass would also hold the first answer, and the comparison
            // with a list of exactly one event would fail.
            analytics->sent.clear();
            Open();
            EXPECT_EQ(mrt::ToUtf8((*dialog->get_Pages())[dialog->get_Pages()->Count() - 1]->text), mrt::ToUtf8(question->text));
            if (toCheckpoint)
                dialog->ContinueFromCheckpoint();
            else
                dialog->LeaveToTitle();
            Frame();
            // The value arrives as a boxed boolean whose text is "True" or "False" with a capital.
            // Comparing the whole list also shows that nothing else was sent.
            EXPECT_EQ(analytics->sent, (std::vector<std::string>{std::string("office_restore=") + (toCheckpoint ? "True" : "False")}));
            EXPECT_FALSE(root->get_EndDialogActive());
        }
        // Made here rather than by the world's container, which would let
        // go of what it was handed (the director, the weekly processor that
        // lists it) when the world goes.
        dialog->eventDefinitions = nullptr;
        events->Director = nullptr;
        events->WeeklyProcessor = nullptr;
        events->Analytics = nullptr;
    }

    TEST_F(GameEndDialogTest, PagesAdvanceAndTheLastPageContinuesFromTheCheckpoint)
    {
        // The checkpoint is the save the last office move wrote: the
        // company's save slot and its level, whatever the company's id.
        company->officeLevel = 3;
        company->id = mrt::Str("ff4780eb-b867-2f8c-eebc-144800077eff");
        company->label = mrt::Str("2");
        // Label "2" and level 3 give "2_office3", with no trace of the id. The dialog's key and
        // the company's slot name are checked separately because a load finds the save only while
        // the two agree.
        EXPECT_EQ(mrt::ToUtf8(GameEndDialog::CheckpointKey(*company)), "2_office3");
        EXPECT_EQ(mrt::ToUtf8(company->OfficeCheckpointSlot(3)), "2_office3");
        TestClasses::Register("GameEndDialogLoadingTests.dll", [](mrt::Assembly& a) { a.Register<RecordingLoading>("GameEndDialogTest", "RecordingLoading"); });
        const auto loading = mrt::New<RecordingLoading>();
        // Replaces the director's loading from SetUp, so that continuing leaves a slot name to
        // read.
        dialog->gameLoading = loading;

        Open();
        EXPECT_TRUE(root->get_EndDialogActive());
        EXPECT_TRUE(world->director->IsPausedByInterface);
        EXPECT_FALSE(Shown(dialog->primaryButton)) << "until the text is typed";
        Typed();
        EXPECT_TRUE(Shown(dialog->primaryButton));
        EXPECT_FALSE(Shown(dialog->secondaryButton));
        EXPECT_EQ(Caption(dialog->primaryButton), mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(Game::Notification::kNextPageButtonKey))));
        // The check above would pass even if the lookup handed the key back, since both sides
        // would then be the key. This one rules that out.
        EXPECT_NE(Caption(dialog->primaryButton), "notification_button_next") << "in the player's language";
        // With n pages the last index is n - 1, and the loop's n - 1 calls end exactly there.
        const int32_t last = dialog->get_Pages()->Count() - 1;
        for (int32_t i = 0; i < last; ++i)
            dialog->NextPage();
        EXPECT_EQ(dialog->get_PageIndex(), last);
        // On the last page the same call takes the other path: the index stays, the checkpoint's
        // slot is loaded, the screen returns to the game and the flag is cleared.
        dialog->NextPage();
        Frame();
        EXPECT_EQ(dialog->get_PageIndex(), last) << "the last page does not advance";
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_FALSE(root->get_EndDialogActive());
        EXPECT_EQ(loading->slots, std::vector<std::string>{"2_office3"});
    }

    TEST_F(GameEndDialogTest, OneChoiceShowsOnlyThePrimaryWithTheButtonTextTwoShowBoth)
    {
        Open();
        // This is the dialog's own page and not a copy, so the changes below reach the buttons at
        // the next UpdateButtons.
        const mrt::Ref<Game::Notification> page = (*dialog->get_Pages())[0];
        page->buttonText = mrt::New<Game::Notification::Texts>();
        page->buttonText->Add(mrt::Str("Onwards"));
        page->choices = mrt::New<Game::Notification::Texts>();
        page->choices->Add(mrt::Str("Only one"));
        // Called directly with true, which shows the buttons without the text having been typed
        // out.
        dialog->UpdateButtons(true);
        EXPECT_TRUE(Shown(dialog->primaryButton));
        EXPECT_FALSE(Shown(dialog->secondaryButton));
        EXPECT_EQ(Caption(dialog->primaryButton), "Onwards");

        // The second choice changes where the primary's caption comes from: with one choice it is
        // the page's button text, with two it is the first choice.
        page->choices->Add(mrt::Str("Second"));
        dialog->UpdateButtons(true);
        EXPECT_TRUE(Shown(dialog->secondaryButton));
        EXPECT_EQ(Caption(dialog->primaryButton), "Only one");
        EXPECT_EQ(Caption(dialog->secondaryButton), "Second");
    }

    TEST_F(GameEndDialogTest, TapsInThePagesFirstTenthDoNotHurryTheText)
    {
        Open();
        // The text has to be running first, otherwise there would be no typing for a tap to hurry.
        Delays(3);
        ASSERT_TRUE(dialog->bodyTypewriter->IsRunning());
        dialog->OnOutsideTap(1);
        EXPECT_EQ(dialog->bodyTypewriter->get_SecondsPerChar(), dialog->bodyTypewriter->defaultSecondsPerChar);
        // Six frames of 0.02 s bring the page's time to 0.12 s, just past the tenth of a second in
        // which taps are ignored.
        Frames(6);
        dialog->Update();
        dialog->OnOutsideTap(2);
        EXPECT_EQ(dialog->bodyTypewriter->get_SecondsPerChar(), dialog->bodyTypewriter->fastSecondsPerChar);
    }

    TEST_F(GameEndDialogTest, ReopeningWhileTheFlagIsSetKeepsThePageAndFinishesItThreeFramesLater)
    {
        Open();
        Typed();
        dialog->NextPage();
        ASSERT_EQ(dialog->get_PageIndex(), 1);
        // Leaves through the machine and not by an answer, so the flag stays set and the next
        // opening counts as a return to the same page.
        machine->ChangeState(mrt::Str(Game::UiStates::kInGame));
        Frame();
        ASSERT_TRUE(root->get_EndDialogActive());
        Open();
        EXPECT_EQ(dialog->get_PageIndex(), 1);
        // The typing begins at the third step, while the finishing call, delayed by three frames,
        // is due at the fourth. The two checks sit on either side of that step.
        Delays(3);
        EXPECT_TRUE(dialog->bodyTypewriter->IsRunning()) << "the page types again";
        Delays(1);
        EXPECT_FALSE(dialog->bodyTypewriter->IsRunning());
        EXPECT_TRUE(Shown(dialog->primaryButton)) << "the finished text brings the buttons";
    }

    TEST_F(GameEndDialogTest, LeavingGoesToTheTitleAndClearsTheFlag)
    {
        Open();
        // Called without typing the text or paging to the end: leaving does not depend on the page
        // reached.
        dialog->LeaveToTitle();
        Frame();
        EXPECT_EQ(CurrentScreen(), "Title");
        EXPECT_FALSE(root->get_EndDialogActive());
    }
}

#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/rules/TutorialController.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/services/ServiceDefaults.h"
#include "game/model/Tests/ModelTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace TutorialControllerTestsFile
{

using Game::TutorialController;

namespace
{
    class TutorialControllerTest : public EngineTest::EngineFixture
    {
    protected:
        // The base setup and the stubs come first, then the collaborators, and BuildHints runs
        // once they are assigned. No appRoot is set here, so tests of the language event assign
        // one and call BuildHints again.
        void SetUp() override
        {
            EngineFixture::SetUp();
            ModelTest::RegisterStubs();
            director = mrt::New<ModelTest::OneCompany>();
            saves = mrt::New<Game::MemorySaveStore>();
            mode = mrt::New<Game::MemoryTutorialMode>();
            config = mrt::New<Game::GameConfig>();
            hints = mrt::New<TutorialController>();
            hints->gameDirector = director;
            hints->saveManager = saves;
            hints->tutorialModeStore = mode;
            hints->config = config;
            hints->notificationBuilder = mrt::New<Game::DefaultReviewMail>();
            hints->BuildHints();
            NewGame();
        }
        // Replaces the company but leaves the save store and the mode alone, so a hint seen before
        // stays recorded across games. The notification list must be created here because
        // Scheduled() dereferences it without a null check.
        void NewGame()
        {
            director->company = mrt::New<Game::Company>();
            director->company->scheduledNotifications = mrt::New<Game::Company::Notifications>();
        }
        int Scheduled() const { return director->company->scheduledNotifications->Count(); }
        // Compares ids by their UTF-8 content. A company whose seenHints is still null counts as
        // having seen nothing.
        bool SeenInGame(const char* id) const
        {
            if (director->company->seenHints)
                for (const auto& s : *director->company->seenHints)
                    if (s->ToUtf8() == id)
                        return true;
            return false;
        }
        // Counts entries, not distinct ids, so an id stored twice would raise the result.
        int SeenEver() const { return saves->GetTutorialRecord()->SeenHintIds->Count(); }

        // These references are shared with the controller, so a test can change the mode, the
        // config or the company after SetUp and the next request works with the change.
        mrt::Ref<ModelTest::OneCompany> director;
        mrt::Ref<Game::MemorySaveStore> saves;
        mrt::Ref<Game::MemoryTutorialMode> mode;
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<TutorialController> hints;
    };
}

TEST_F(TutorialControllerTest, AShownHintIsAScheduledNoticeMarkedInBothLists)
{
    hints->ShowHint7();
    ASSERT_EQ(Scheduled(), 1);
    const mrt::Ref<Game::Notification>& n = (*director->company->scheduledNotifications)[0];
    EXPECT_EQ(n->type, Game::NotificationType::Hint);
    EXPECT_DOUBLE_EQ(n->delay, 0.2);
    EXPECT_TRUE(n->extraFlag) << "kind 1 uses its own header";
    EXPECT_EQ(n->header->ToUtf8(), hints->Hints->Hint(7)->Header->ToUtf8());
    EXPECT_TRUE(SeenInGame("hint7")) << "marked when scheduled, before the delay runs out";
    EXPECT_EQ(SeenEver(), 1);
    // One newly seen hint leads to one persistent save.
    EXPECT_EQ(saves->persistentSaves, 1);

    hints->ShowHint7();
    EXPECT_EQ(Scheduled(), 1) << "once per game";

    hints->ShowHint23();
    // Index 1 is the second scheduled notice, because the repeated request for hint 7 added none.
    EXPECT_EQ((*director->company->scheduledNotifications)[1]->icon->ToUtf8(), "icon_staff");
    hints->ShowHintNumber(32);
    const mrt::Ref<Game::Notification>& common = (*director->company->scheduledNotifications)[2];
    EXPECT_FALSE(common->extraFlag) << "hint 32 takes the common header";
    EXPECT_EQ(common->delay, 0) << "no delay counts as 0";
}

TEST_F(TutorialControllerTest, TheModeDecidesWhetherAHintOfAnEarlierGameShowsAgain)
{
    hints->ShowHintNumber(3);
    ASSERT_EQ(Scheduled(), 1);

    // Mode 1: once per game.
    mode->mode = 1;
    NewGame();
    hints->ShowHintNumber(3);
    EXPECT_EQ(Scheduled(), 1);
    // Hint 3 was shown in two games, yet its id is stored once in the record across games.
    EXPECT_EQ(SeenEver(), 1);

    // Mode 0: once across games; the request still marks it in this game.
    mode->mode = 0;
    // The new company's list is empty while the saved record still holds hint3, so the record
    // alone is what holds the hint back here.
    NewGame();
    EXPECT_FALSE(SeenInGame("hint3"));
    hints->ShowHintNumber(3);
    EXPECT_EQ(Scheduled(), 0);
    EXPECT_TRUE(SeenInGame("hint3"));

    // Mode 2: nothing shows, every request marks.
    mode->mode = 2;
    hints->ShowHintNumber(9);
    EXPECT_EQ(Scheduled(), 0);
    EXPECT_TRUE(SeenInGame("hint9"));
    // The two entries are hint3 and hint9; hint 9 was recorded without being shown.
    EXPECT_EQ(SeenEver(), 2);
}

// A hint asked for again and again is answered from what was found last
// time only while both seen lists are unchanged: taken out of them, it shows
// again; in a fresh list of the game, it is still seen.
TEST_F(TutorialControllerTest, AHintAskedForAgainFollowsChangesOfTheSeenLists)
{
    hints->ShowHintNumber(2);
    hints->ShowHintNumber(2);
    ASSERT_EQ(Scheduled(), 1);

    const auto takeOut = [](const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& list) {
        // Runs from the end so that RemoveAt does not shift an unvisited entry past the index. The
        // signed index lets an empty list start at -1 and skip the loop.
        for (int32_t i = list->Count() - 1; i >= 0; --i)
            if ((*list)[i]->ToUtf8() == "hint2")
                list->RemoveAt(i);
    };
    takeOut(director->company->seenHints);
    takeOut(saves->GetTutorialRecord()->SeenHintIds);
    hints->ShowHintNumber(2);
    EXPECT_EQ(Scheduled(), 2) << "out of both lists: it shows again";
    hints->ShowHintNumber(2);
    EXPECT_EQ(Scheduled(), 2);

    mode->mode = 1;
    takeOut(saves->GetTutorialRecord()->SeenHintIds);
    hints->ShowHintNumber(2);
    EXPECT_EQ(Scheduled(), 2) << "once per game: the game's list still holds it";
    // The replacement has the same count and content but is a different list object, so an answer
    // remembered for the old list has to give the same result when worked out from the new one.
    director->company->seenHints = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    director->company->seenHints->Add(mrt::Str("hint2"));
    hints->ShowHintNumber(2);
    EXPECT_EQ(Scheduled(), 2) << "a new list with the same id";
    takeOut(director->company->seenHints);
    hints->ShowHintNumber(2);
    // With mode 1 and the id gone from the game's list, the hint is scheduled a third time.
    EXPECT_EQ(Scheduled(), 3);
    EXPECT_EQ(SeenEver(), 1) << "marked across games again";
}

TEST_F(TutorialControllerTest, SkipHintsShowsAndMarksNothingAndHintFourBringsItsMailOnlyWhenShown)
{
    // The flag is changed after BuildHints and still takes effect, so it is read when a hint is
    // requested. Unlike mode 2, skipping leaves the hint unmarked, which is why the same request
    // succeeds once the flag is off.
    config->SkipHints = true;
    hints->ShowHint4(2.0);
    hints->ShowHintNumber(5);
    EXPECT_EQ(Scheduled(), 0) << "neither the hint nor its mail";
    EXPECT_FALSE(SeenInGame("hint4"));
    EXPECT_EQ(SeenEver(), 0);

    config->SkipHints = false;
    hints->ShowHint4(2.0);
    ASSERT_EQ(Scheduled(), 2) << "the hint and the agency's mail";
    const Game::Notification& hint = *(*director->company->scheduledNotifications)[0];
    const Game::Notification& mail = *(*director->company->scheduledNotifications)[1];
    EXPECT_EQ(hint.type, Game::NotificationType::Hint);
    EXPECT_DOUBLE_EQ(hint.delay, 2.0);
    EXPECT_EQ(mail.type, Game::NotificationType::News);
    // The mail's delay is the hint's delay plus 0.5: 2.0 gives 2.5.
    EXPECT_DOUBLE_EQ(mail.delay, 2.5) << "the mail follows the hint";
    hints->ShowHint4(2.0);
    EXPECT_EQ(Scheduled(), 2) << "hint 4 was seen: no second mail";
}

TEST_F(TutorialControllerTest, HintTenBringsHintFortyFourAWeekLaterWhileRevenueSharing)
{
    hints->ShowHint10(2.4, false);
    EXPECT_EQ(Scheduled(), 1);
    NewGame();
    // Hint 10 is already in the record across games from the first call, so mode 1 is needed for
    // it to show in the new game.
    mode->mode = 1;
    hints->ShowHint10(2.4, true);
    ASSERT_EQ(Scheduled(), 2);
    // The second notice waits 1 longer than the hint that brings it: 2.4 + 1 = 3.4.
    EXPECT_DOUBLE_EQ((*director->company->scheduledNotifications)[1]->delay, 3.4);
}

TEST_F(TutorialControllerTest, GetAllLeavesOutHintFifteenAndALanguageChangeKeepsScheduledTexts)
{
    mrt::Ref<mrt::List<mrt::Ref<Game::HintRecord>>> all = hints->Hints->GetAll();
    ASSERT_EQ(all->Count(), 44);
    EXPECT_EQ((*all)[13]->Id->ToUtf8(), "hint14");
    // Up to hint 14 the index is the number minus 1; past the gap it is the number minus 2, so
    // hint 16 is at 14 and hint 45 at 43.
    EXPECT_EQ((*all)[14]->Id->ToUtf8(), "hint16");
    EXPECT_EQ((*all)[43]->Id->ToUtf8(), "hint45");

    hints->ShowHintNumber(2);
    mrt::Ref<Game::HintRecord> record = hints->Hints->Hint(2);
    mrt::Ref<mrt::String> scheduledText = (*director->company->scheduledNotifications)[0]->text;
    // This points the record at another string and leaves the queued notice's string as it was.
    // The pointer comparison at the end shows that refreshing the records did not replace the
    // notice's text either.
    record->Text = mrt::Str("stale");
    hints->RefreshHintTexts();
    EXPECT_EQ(hints->Hints->Hint(2).Get(), record.Get()) << "records are re-localized in place";
    EXPECT_NE(record->Text->ToUtf8(), "stale");
    EXPECT_EQ((*director->company->scheduledNotifications)[0]->text.Get(), scheduledText.Get());
}

TEST_F(TutorialControllerTest, TheRootsLanguageChangeReLocalizesTheHintsOnce)
{
    auto root = mrt::New<Game::AppRoot>();
    root->RaiseLanguageChanged(); // nobody listens yet: a warning, nothing else
    // The controller subscribes during BuildHints, so appRoot has to be assigned before that call.
    hints->appRoot = root->get_ModelServices();
    hints->BuildHints();
    hints->BuildHints(); // built again: still one subscription
    ASSERT_TRUE(root->LanguageChanged);
    int entries = 0;
    // This handler belongs to the test and counts how often the event reaches it: 1 after the
    // first raise, 2 after the second, which shows that the event still gets through once the
    // controller is gone.
    root->LanguageChanged.Add(mrt::Action<>::FromCallable([&entries] { ++entries; }));
    mrt::Ref<Game::HintRecord> record = hints->Hints->Hint(3);
    record->Text = mrt::Str("stale");
    root->RaiseLanguageChanged();
    EXPECT_NE(record->Text->ToUtf8(), "stale");
    EXPECT_EQ(entries, 1);

    // A controller that is gone leaves a harmless handler behind.
    hints = nullptr;
    // The local reference keeps the record alive without the controller. Its text staying "stale"
    // shows that the leftover handler no longer refreshes it.
    record->Text = mrt::Str("stale");
    root->RaiseLanguageChanged();
    EXPECT_EQ(record->Text->ToUtf8(), "stale");
    EXPECT_EQ(entries, 2);
}

// A real change of language: the same records, in the new language's words
// (with the shared term of the new language in the hints that name it), and
// a hint waiting in the queue follows.
TEST_F(TutorialControllerTest, ALanguageChangeGivesTheSameHintRecordsTheNewLanguagesTexts)
{
    LanguageTest::LanguageResources resources;
    Game::LanguageFragments english, german;
    // Each row is a key and a text split by a semicolon. {0} in hint 1 is filled with
    // HintSharedTerm, giving "This is the studio."; hint 2 has no placeholder and is used as
    // written.
    ASSERT_TRUE(english.Add("hints.txt", "HintSharedTerm;the studio\nHint1Header;Welcome\nHint1Text;This is {0}.\nHint2Header;Staff\nHint2Text;Hire someone."));
    ASSERT_TRUE(german.Add("hints.txt", "HintSharedTerm;das Studio\nHint1Header;Willkommen\nHint1Text;Das ist {0}.\nHint2Header;Personal\nHint2Text;Stelle jemanden ein."));
    resources.Add("Localization/german", german.TableText());
    resources.LoadEnglish(english);
    auto root = mrt::New<Game::AppRoot>();
    hints->appRoot = root->get_ModelServices();
    // Rebuilding after the English table is loaded gives the records their English texts, and with
    // appRoot set it also subscribes to the language event.
    hints->BuildHints();
    const mrt::Ref<Game::HintRecord> first = hints->Hints->Hint(1);
    const mrt::Ref<Game::HintRecord> second = hints->Hints->Hint(2);
    ASSERT_EQ(first->Text->ToUtf8(), "This is the studio.");
    hints->ShowHintNumber(1);
    ASSERT_EQ(Scheduled(), 1);
    const mrt::Ref<Game::Notification> waiting = (*director->company->scheduledNotifications)[0];

    // The language must be switched before the event is raised, because the handler takes its
    // texts from the language current at that moment.
    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    root->RaiseLanguageChanged();
    EXPECT_EQ(hints->Hints->Hint(1).Get(), first.Get());
    EXPECT_EQ(first->Header->ToUtf8(), "Willkommen");
    EXPECT_EQ(first->Text->ToUtf8(), "Das ist das Studio.");
    EXPECT_EQ(hints->Hints->Hint(2).Get(), second.Get());
    EXPECT_EQ(second->Header->ToUtf8(), "Personal");
    EXPECT_EQ(second->Text->ToUtf8(), "Stelle jemanden ein.");
    // The hint shown before the change, waiting, reads the new language's words too.
    waiting->RebuildTexts();
    // The queued notice picks up the new words through RebuildTexts, with the shared term filled
    // in again from the German table.
    EXPECT_EQ(waiting->header->ToUtf8(), "Willkommen");
    EXPECT_EQ(waiting->text->ToUtf8(), "Das ist das Studio.");
}

}  // namespace TutorialControllerTestsFile

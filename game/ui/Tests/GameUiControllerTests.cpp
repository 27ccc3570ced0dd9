/*
 * Drives the UI controller through its notification queue and checks which flow state, dialog or
 * side entry each notice ends up in. The controller and the director share one recording host, so
 * a test queues notices, presents them, and reads the entered states and opened dialogs back from
 * the recorders. Nothing is answered on its own: a test closes a screen by calling the callback in
 * its argument record, or a dialog by calling the stored answer, and only then does the queue go
 * on. Later tests cover the step sequencer's timing and the staff search from its price to the
 * hire. A fixture rebuilds the world, the recorders and the captured error log for each test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "game/flow/GameFlowStates.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/flow/AppRoot.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ModelRecords.h"
#include "game/ui/GameUiController.h"
#include "game/ui/NoticeBuilder.h"
#include "game/ui/charts/SalesCards.h"
#include "game/ui/StepSequencer.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/UiStateTable.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/ui/widgets/EndEventScheduler.h"
#include "game/model/company/NotificationCollection.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "game/model/staff/StaffViews.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameUiControllerTestsFile
{

using namespace TallowinCommonCore;
using DirectorTest::DirectorWorld;
using DirectorTest::ManualClock;
using Game::GameUiController;
using Game::Notification;

namespace
{
    // Records every state entered with its argument.
    class ArgumentHost final : public Game::IPanelHost
    {
        MRT_CLASS(ArgumentHost, Game::IPanelHost)
    public:
        // Searched in order, so when two panels fit the asked type, the one added earlier is
        // found.
        std::vector<mrt::Ref<mrt::Object>> panels;
        std::vector<std::pair<std::string, mrt::Ref<mrt::Object>>> states;
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            for (const mrt::Ref<mrt::Object>& p : panels)
                if (p->GetClass()->IsSubclassOf(type) || p->GetClass() == type)
                    return p;
            // Null tells the caller that the screen has no such panel; the question panel is in
            // this position until a test adds it.
            return nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& argument) override
        {
            states.emplace_back(name->ToUtf8(), argument);
        }
        // Routines are dropped without being run, so no test may wait for an effect that only a
        // routine would bring.
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
    };

    // The yes/no question: its title, and its two answers kept for the test to give.
    class RecordingQuestion final : public Game::IDialogPanel
    {
        MRT_CLASS(RecordingQuestion, Game::IDialogPanel)
    public:
        std::vector<std::string> titles;
        // Replaced by each new question, so calling either answer settles the latest one. Both are
        // empty until the first question has been asked.
        mrt::Function<void()> yes;
        mrt::Function<void()> no;
        void ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, mrt::Function<void()> onYes,
                                    mrt::Function<void()> onNo, bool) override
        {
            // A null title is kept as an empty text, so the number of titles still equals the
            // number of questions asked.
            titles.push_back(title ? title->ToUtf8() : "");
            yes = std::move(onYes);
            no = std::move(onNo);
        }
    };

    // Keeps each dialog it is asked to show together with its callbacks and answers none of them.
    // A chain of notices therefore stops at each dialog until the test answers, which lets a test
    // look at the state between two dialogs.
    class RecordingDialog final : public Game::INotificationDialog
    {
        MRT_CLASS(RecordingDialog, Game::INotificationDialog)
    public:
        struct Shown
        {
            mrt::Ref<Notification> n;
            Answer answer;
            mrt::Function<void()> onDone;
        };
        std::vector<Shown> shown;
        void Show(const mrt::Ref<Notification>& n, Answer onAnswer, mrt::Function<void()> onDone) override
        {
            // The notice is held by reference here, so it can still be compared after the
            // controller has taken it out of the queue.
            shown.push_back({n, std::move(onAnswer), std::move(onDone)});
        }
        void ShowPlatform(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, bool, int32_t,
                          mrt::Function<void()>) override
        {
        }
        // Answers the latest dialog with the first choice.
        void AnswerLast()
        {
            // Copied, not referenced: the answer may open the next dialog, which appends to this
            // vector and may move its storage while the answer is still running.
            Shown s = shown.back();
            // The onDone is handed to the answer and not called here. Whether the chain is over is
            // the controller's decision, as a follow-up or another queued notice may come first.
            s.answer(s.n, s.onDone, 0);
        }
    };

    class RecordingSide final : public Game::ISideNotificationPanel
    {
        MRT_CLASS(RecordingSide, Game::ISideNotificationPanel)
    public:
        std::vector<std::string> shown;
        // One call may bring several notices and they are flattened into one list, so the size of
        // `shown` counts notices and not calls.
        void Show(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& list) override
        {
            for (const auto& n : *list)
                shown.push_back(n->header->ToUtf8());
        }
    };

    class CountingStatus final : public Game::ICompanyStatusDisplay
    {
        MRT_CLASS(CountingStatus, Game::ICompanyStatusDisplay)
    public:
        int32_t shown = 0;
        // Counts a call whatever company it is given, null included, so a count of zero proves
        // that the controller did not call at all.
        void ShowCompany(Game::Company*) override { ++shown; }
    };

    // Only the update is counted. The other members do nothing or return null, so a test using
    // this registry must not expect a character to have a view.
    class CountingViews final : public Game::IViewRegistry
    {
        MRT_CLASS(CountingViews, Game::IViewRegistry)
    public:
        int32_t updates = 0;
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character*, bool) override { return nullptr; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return nullptr; }
        void RemoveView(Game::Character*) override {}
        void SwitchBoostOn(Game::Character*) override {}
        void UpdateViews() override { ++updates; }
    };

    class NamedSprites final : public Game::ISpriteLookup
    {
        MRT_CLASS(NamedSprites, Game::ISpriteLookup)
    public:
        int32_t lookups = 0;
        // The count goes up before null is returned, so each lookup fails but leaves a trace. That
        // tells a name that was searched for in vain from one that was never looked up.
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>&) override { return ++lookups, nullptr; }
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>&) override { return ++lookups, nullptr; }
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return nullptr; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return nullptr; }
    };

    // The flag chooses the route in a collection: an inline notice goes to the side display, while
    // one that is not inline is dropped from the flush and opens the dialog only when it is
    // reached after an answer.
    mrt::Ref<Notification> Plain(const char* header, bool inlineNotice = true)
    {
        auto n = mrt::New<Notification>(mrt::Str(header), mrt::Str("text"));
        n->isFirstPage = inlineNotice;
        return n;
    }

    // The kind is carried by the header alone: the controller's own key for the number is used as
    // the header, and the controller reads the kind back from it.
    mrt::Ref<Notification> OfKind(int kind) { return mrt::New<Notification>(GameUiController::KindKey(kind), mrt::Str("text")); }

    // The list holds the same seven classes that are declared with MRT_CLASS above.
    void RegisterTestClasses()
    {
        TestClasses::Register("GameUiControllerTests.dll", [](mrt::Assembly& a) {
            a.Register<ArgumentHost>("UiControllerTest", "ArgumentHost");
            a.Register<RecordingDialog>("UiControllerTest", "RecordingDialog");
            a.Register<RecordingSide>("UiControllerTest", "RecordingSide");
            a.Register<CountingStatus>("UiControllerTest", "CountingStatus");
            a.Register<CountingViews>("UiControllerTest", "CountingViews");
            a.Register<NamedSprites>("UiControllerTest", "NamedSprites");
            a.Register<RecordingQuestion>("UiControllerTest", "RecordingQuestion");
        });
    }

    // Holds one world, one controller and the recorders for a single test. The members are public
    // to the test bodies through inheritance, and a test that needs more, such as a question
    // panel, views or sprites, attaches it itself.
    class GameUiControllerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            ManualClock::Install();
            RegisterTestClasses();
            // Only errors are kept, so a warning never changes `errors.size()`. The sink is in
            // place before the world is built, which means errors logged during the set-up are
            // captured too. It captures this fixture and so must be removed before the fixture
            // goes away.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
            world = std::make_unique<DirectorWorld>();
            host = mrt::New<ArgumentHost>();
            dialog = mrt::New<RecordingDialog>();
            side = mrt::New<RecordingSide>();
            status = mrt::New<CountingStatus>();
            // The panels the controller can find by type. The question panel is left out because
            // only the withdrawal test asks one.
            host->panels = {dialog, side, status};
            // The director gets the same host as the controller below, so states entered by either
            // land in one list in the order they happened.
            world->director->Ui = host;
            ui = mrt::New<GameUiController>();
            ui->Director = world->director;
            ui->Screens = host;
            ui->Rules = world->weekly;
            ui->Log = Logger::For<GameUiController>();
            // From here the director and the controller refer to each other, which is why the
            // tear-down has to undo both links.
            world->director->GameUiController = ui;
        }
        // Undoes the set-up in a fixed order: first the links between director, controller and
        // weekly step, then the world, then the log sink and the clock, and the base fixture last,
        // since the objects above were created under it.
        void TearDown() override
        {
            world->director->GameUiController = nullptr;
            ui->Director = nullptr;
            world->weekly->Director = nullptr;
            world.reset();
            // The sink holds a pointer to this fixture, so leaving it installed would let a later
            // log call write into a destroyed object.
            Logger::Sink = nullptr;
            ManualClock::Uninstall();
            EngineTest::EngineFixture::TearDown();
        }

        // Reads the list through the company on each call and does not cache it, because one test
        // replaces the company's queue with a new list.
        mrt::List<mrt::Ref<Notification>>& queue() { return *world->company->notificationQueue; }
        // Only appends; nothing is shown until a test calls one of the controller's presenting
        // methods.
        void Queue(std::initializer_list<mrt::Ref<Notification>> items)
        {
            for (const auto& n : items)
                queue().Add(n);
        }
        std::vector<std::string> Headers()
        {
            std::vector<std::string> out;
            for (const auto& n : queue())
                out.push_back(n->header->ToUtf8());
            return out;
        }

        std::unique_ptr<DirectorWorld> world;
        mrt::Ref<ArgumentHost> host;
        mrt::Ref<RecordingDialog> dialog;
        mrt::Ref<RecordingSide> side;
        mrt::Ref<CountingStatus> status;
        mrt::Ref<GameUiController> ui;
        std::vector<std::string> errors;
    };
}

// A service game is withdrawn from its sales card once the player says yes:
// the next week ends its sales and a notice tells of it; "no" leaves it on
// sale. An ordinary game, and a service game whose add-on is being made, are
// never asked about; an own platform is discontinued the same way.
TEST_F(GameUiControllerTest, AWithdrawalAsksFirstAndOnlyOfAServiceGameOrAnOwnPlatform)
{
    const mrt::Ref<RecordingQuestion> question = mrt::New<RecordingQuestion>();
    // The controller finds the question by its type among the host's panels, so it has to be there
    // before the first button press.
    host->panels.push_back(question);
    ui->NoticeBuilder = mrt::New<Game::NoticeBuilder>();
    Game::Company& company = *world->company;
    // Builds a released game whose service flag is the only difference that matters for the
    // question, and returns it so its details can be checked afterwards.
    const auto release = [&](const char* id, bool service) {
        const auto g = mrt::New<Game::GameProject>();
        g->id = mrt::Str(id);
        g->name = mrt::Str(std::string("Game ") + id);
        g->details->IsServiceGame = service;
        company.releasedGames->Add(g);
        return g;
    };
    const auto online = release("online", true);
    const auto boxed = release("boxed", false);
    const auto extended = release("extended", true);
    // An extension being made for "extended": the link is the predecessor id, and the add-on has
    // to be the current project. It makes that service game one that may not be withdrawn although
    // its service flag is set.
    const auto addOn = mrt::New<Game::GameProject>();
    addOn->details->IsExtension = true;
    addOn->predecessorId = mrt::Str("extended");
    company.currentProject = addOn;
    // An own platform is passed through the same call as a game, by its id alone, so the id must
    // not match any of the games released above.
    const auto console = mrt::New<Game::Platform>();
    console->id = mrt::Str("own_console");
    console->name = mrt::Str("Own Console");
    company.ownPlatforms->Add(console);

    // The sales card's button asks the running game's controller.
    const mrt::Ref<Game::AppRoot> root = mrt::New<Game::AppRoot>();
    // The card is given no controller. It reaches the one under test through the global root and
    // its director, so the root must be set before the first press.
    Game::AppRoot::Set(root);
    root->Director = world->director;
    const auto card = mrt::New<Game::SalesCardActionsAnswer>();
    // Three different refusals: an ordinary game, a service game with its add-on in the making,
    // and an id that belongs to nothing. No answer callback exists yet at this point, so only the
    // titles are looked at.
    for (const char* id : {"boxed", "extended", "nothing"})
        card->StartFollowUp(mrt::Str(id));
    EXPECT_TRUE(question->titles.empty()) << "only a service game or an own platform is asked about";

    card->StartFollowUp(mrt::Str("online"));
    ASSERT_EQ(question->titles, std::vector<std::string>{"Game online"});
    // A "no" must leave no trace, neither on the game nor among the scheduled notices.
    question->no();
    EXPECT_FALSE(online->details->Withdrawn);
    EXPECT_EQ(company.scheduledNotifications->Count(), 0);

    // Asking once more after a "no" has to work: the refusal is not remembered. This is the second
    // recorded title.
    card->StartFollowUp(mrt::Str("online"));
    question->yes();
    EXPECT_TRUE(online->details->Withdrawn);
    ASSERT_EQ(company.scheduledNotifications->Count(), 1);
    // The notice carries the localized text of the header key and not the key itself, so the
    // expected value goes through the same lookup.
    EXPECT_EQ(mrt::ToUtf8((*company.scheduledNotifications)[0]->header), Game::StaticHelpers::LocaGet(mrt::Str(Game::NoticeBuilder::kWithdrawalHeaderKey))->ToUtf8());

    card->StartFollowUp(mrt::Str("own_console"));
    // Three questions by now: the online game twice, then the platform.
    ASSERT_EQ(question->titles.size(), 3u);
    EXPECT_EQ(question->titles.back(), "Own Console");
    question->yes();
    // For a platform the "yes" shows in this flag, where a game has its Withdrawn flag.
    EXPECT_TRUE(console->FreezeSize);
    EXPECT_EQ(company.scheduledNotifications->Count(), 2);
    // The two games that were refused a question must still be on sale after the other withdrawals
    // went through.
    EXPECT_FALSE(boxed->details->Withdrawn);
    EXPECT_FALSE(extended->details->Withdrawn);
    // The root is global, so it is cleared to keep later tests from reaching this test's world
    // through it.
    Game::AppRoot::Set(nullptr);
}

TEST_F(GameUiControllerTest, PriorityKindsMoveToTheFrontLastFirstAndTheLastIsPresented)
{
    auto a = Plain("A", false), b = Plain("B", false);
    // Kinds 7 and 4 both take priority over plain notices. They are queued with a plain one
    // between them to show that the whole queue is searched.
    auto p1 = OfKind(7), p2 = OfKind(4);
    Queue({a, p1, b, p2});
    // The result is as if each priority notice were moved to index 0 in turn: A, 7, B, 4 becomes
    // 7, A, B, 4 and then 4, 7, A, B. The one found last is therefore in front, and the plain
    // notices keep their order.
    ui->PresentQueuedNotifications(nullptr);
    // All four are still queued: the presented notice stays in the queue while its screen is open.
    ASSERT_EQ(queue().Count(), 4);
    EXPECT_EQ(queue()[0].Get(), p2.Get());
    EXPECT_EQ(queue()[1].Get(), p1.Get());
    EXPECT_EQ(queue()[2].Get(), a.Get());
    EXPECT_EQ(queue()[3].Get(), b.Get());
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "NoticeState04");
    auto args = mrt::As<Game::NoticeArgs>(host->states[0].second);
    ASSERT_TRUE(args);
    // The record must carry the very notice that was queued, as the screen's closing has to deal
    // with that object and not with an equal one.
    EXPECT_EQ(args->Notification.Get(), p2.Get());
    EXPECT_TRUE(world->director->IsPausedByInterface);
}

TEST_F(GameUiControllerTest, AnInlinePlainNoticeGoesToTheSideDisplayAndTheNextIsPresentedInTheSameChain)
{
    Queue({Plain("first"), OfKind(12)});
    int done = 0;
    // The last argument is false here, as in a collection and not after an answer, so the inline
    // notice goes to the side display.
    ui->PresentNotification(queue()[0], [&] { ++done; }, false);
    // The chain's onDone has already run although the screen of kind 12 is open and unanswered: a
    // side entry needs no answer, so it holds nothing back.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(side->shown, std::vector<std::string>{"first"});
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "NoticeState12");
    // Only the plain notice has left the queue; the one whose screen was entered is still in it.
    EXPECT_EQ(Headers(), std::vector<std::string>{GameUiController::KindKey(12)->ToUtf8()});
}

TEST_F(GameUiControllerTest, ANonInlineNoticeIsDroppedFromTheFlushButOpensTheDialogAfterAnAnswer)
{
    auto page = Plain("page", false);
    Queue({page});
    // A collection removes the page without showing it, so the queue ends up empty and no dialog
    // opens.
    ui->PresentQueuedNotifications(nullptr);
    EXPECT_EQ(queue().Count(), 0);
    EXPECT_TRUE(dialog->shown.empty());

    auto parent = Plain("parent", false);
    auto second = Plain("second page", false);
    Queue({parent, second});
    // With true as the last argument the same sort of notice opens the dialog. This is the route
    // taken after an answer.
    ui->PresentNotification(parent, nullptr, true);
    ASSERT_EQ(dialog->shown.size(), 1u);
    // The answer carries that route on to the next notice in the queue, so "second page" opens a
    // dialog where a plain collection would have dropped it.
    dialog->AnswerLast();
    ASSERT_EQ(dialog->shown.size(), 2u);
    EXPECT_EQ(dialog->shown[1].n.Get(), second.Get());
}

TEST_F(GameUiControllerTest, AFollowUpComesBeforeOlderNoticesAndTheChainsOnDoneRunsOnceAtTheEnd)
{
    auto parent = Plain("parent", false);
    auto follow = Plain("follow", false);
    // The follow-up hangs on its parent only and is not queued, so it can be reached in no other
    // way than by answering the parent.
    parent->next = follow;
    // Set on the parent alone; the check further down shows that it is passed on to the follow-up
    // when that is shown.
    parent->dialogFlag = true;
    auto older = Plain("older", false);
    Queue({parent, older});
    int done = 0;
    // The expected order is parent, follow, older. The onDone count stays at 0 after the first two
    // answers and becomes 1 after the third, when neither a follow-up nor a queued notice is left.
    ui->PresentNotification(parent, [&] { ++done; }, true);
    dialog->AnswerLast();
    ASSERT_EQ(dialog->shown.size(), 2u);
    EXPECT_EQ(dialog->shown[1].n.Get(), follow.Get());
    EXPECT_TRUE(follow->dialogFlag);
    EXPECT_EQ(done, 0);
    dialog->AnswerLast();
    ASSERT_EQ(dialog->shown.size(), 3u);
    EXPECT_EQ(dialog->shown[2].n.Get(), older.Get());
    EXPECT_EQ(done, 0);
    dialog->AnswerLast();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(queue().Count(), 0);
    // The pause spans the whole chain and is lifted only when the last dialog has been answered.
    EXPECT_FALSE(world->director->IsPausedByInterface);
}

namespace
{
    // A first page that opens the notification dialog when it comes.
    mrt::Ref<Notification> DialogNotice(const char* header)
    {
        // Stays an inline first page, so without the marker it would go to the side display.
        auto n = Plain(header);
        n->actionText = mrt::Str(GameUiController::kDialogMarker);
        return n;
    }

    // Deals with an entered state's notification as its screen does; false
    // when the record is none of the screens'.
    bool CloseScreen(const mrt::Ref<mrt::Object>& record)
    {
        // Each type of record has its own completion callback, and the one of the choices has
        // another name, so the types are tried in turn. A screen with a new type of record needs
        // its own branch here, or the tests asserting on the result fail.
        if (const auto notice = mrt::As<Game::NoticeArgs>(record))
            notice->OnDone();
        else if (const auto prompt = mrt::As<Game::CreationPromptArgs>(record))
            prompt->OnDone();
        else if (const auto choices = mrt::As<Game::ChoicesArgs>(record))
            choices->Completion();
        else if (const auto release = mrt::As<Game::ReleaseArgs>(record))
            release->OnDone();
        else
            return false;
        return true;
    }
}

// The interview stays queued while its screen is open; dialogs opened from
// the display and answered under it go on with the queue without opening the
// interview again (each opening would be answered and add its stage again).
TEST_F(GameUiControllerTest, AnInterviewScreenOpensOnceWhileOtherDialogsAreAnsweredUnderIt)
{
    auto interview = OfKind(3);
    Queue({interview});
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "ChoicesState");

    auto first = Plain("first"), second = Plain("second");
    // Opening a dialog directly is not held back, neither by the open interview nor by the dialog
    // opened just before, so two are now waiting for an answer.
    ui->OpenNotificationDialog(first, nullptr);
    ui->OpenNotificationDialog(second, nullptr);
    // Answered by index and not with AnswerLast, so that both answers run while the interview is
    // open. Each of them tries to go on with the queue, in which only the interview is left.
    dialog->shown[0].answer(first, nullptr, 0);
    dialog->shown[1].answer(second, nullptr, 0);
    ui->PresentQueuedNotifications(nullptr);
    EXPECT_EQ(host->states.size(), 1u) << "the open interview is not shown again";
    EXPECT_EQ(dialog->shown.size(), 2u);

    // A notice queued behind it is what the next answer shows.
    auto behind = Plain("behind", false);
    Queue({behind});
    auto third = Plain("third");
    ui->OpenNotificationDialog(third, nullptr);
    dialog->AnswerLast();
    // Four dialogs: the three opened directly and "behind", which the third answer brought up from
    // the queue, passing over the open interview in front of it.
    ASSERT_EQ(dialog->shown.size(), 4u);
    EXPECT_EQ(dialog->shown[3].n.Get(), behind.Get());
    EXPECT_EQ(host->states.size(), 1u);

    ASSERT_TRUE(CloseScreen(host->states[0].second));
    // Empty for two reasons: "behind" left the queue when its dialog opened, and the interview
    // left it only now, with its completion.
    EXPECT_EQ(Headers(), std::vector<std::string>{}) << "the interview left the queue with its answer";
}

// Every screen whose notification stays queued until it is dealt with: open,
// it is not shown again, and a presentation that finds nothing else to show
// ends (its onDone) once the screen closes, after the screen's own onDone.
TEST_F(GameUiControllerTest, AnOpenScreenIsNotShownAgainAndAPresentationWithNothingElseEndsWhenItCloses)
{
    // Kind 5 enters its release screen only if there is a current project. Without one it would
    // advance the creation and open nothing, and its round would fail.
    world->company->currentProject = mrt::New<Game::GameProject>();
    for (const int kind : {0, 2, 3, 4, 5, 7, 9, 10, 14, 15})
    {
        SCOPED_TRACE(kind);
        // Each round starts with an empty queue and no recorded states, since what an earlier kind
        // left behind would change the counts.
        queue().Clear();
        host->states.clear();
        auto n = OfKind(kind);
        Queue({n});
        std::vector<std::string> done;
        ui->PresentQueuedNotifications([&] { done.push_back("screen"); });
        ASSERT_EQ(host->states.size(), 1u);
        // The second and third presentations find only the notice whose screen is already open.
        // They must neither open it again nor finish, so their callbacks wait for the screen.
        ui->PresentQueuedNotifications([&] { done.push_back("collection"); });
        ui->PresentQueuedNotifications(nullptr);
        EXPECT_EQ(host->states.size(), 1u);
        EXPECT_TRUE(done.empty());
        ASSERT_TRUE(CloseScreen(host->states[0].second));
        // The order is part of the rule: the callback that came with the screen runs first, then
        // the ones that waited on it.
        EXPECT_EQ(done, (std::vector<std::string>{"screen", "collection"}));
        EXPECT_EQ(host->states.size(), 1u);
        // Lifts the pause so that the next kind does not start in a game the previous screen had
        // paused.
        world->director->ResumeGame(true);
    }
}

// One flow state shows at a time: a screen another state replaced is no
// longer open, so its notification, still queued, is shown again; what
// waited on it goes on at once, or waits on the screen that took its place.
TEST_F(GameUiControllerTest, AScreenReplacedByAnotherStateIsNoLongerOpen)
{
    auto review = OfKind(0);
    Queue({review});
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(host->states.size(), 1u);
    std::vector<std::string> done;
    // The review is the only notice and its screen is open, so this callback is kept until the
    // screen closes or is replaced.
    ui->PresentQueuedNotifications([&] { done.push_back("waited on the review"); });
    EXPECT_TRUE(done.empty());

    // Entered through the controller, which is how it learns that the review was replaced. There
    // is no record with this state, so nothing new can take over the waiting callback and it runs
    // at once.
    ui->EnterState(mrt::Str(Game::CoverState::kName), nullptr);
    EXPECT_EQ(done, std::vector<std::string>{"waited on the review"}) << "a state without a notification of its own";
    world->director->ResumeGame(true);
    ui->PresentQueuedNotifications(nullptr);
    // The three states are the review, the cover and the review again: replaced but never
    // answered, the notice was still queued and counts as not shown.
    ASSERT_EQ(host->states.size(), 3u);
    EXPECT_EQ(host->states[2].first, "ReviewState") << "the replaced screen's notification is shown again";

    // The review open again, a screen of another notification takes its place.
    ui->PresentQueuedNotifications([&] { done.push_back("waited again"); });
    auto interview = OfKind(3);
    // Put in front of the review, which is still queued, so that the interview is the next notice
    // to be shown.
    queue().Insert(0, interview);
    // The answer to this dialog is what makes the controller go on with the queue while the review
    // is open. It reaches the interview, and that screen takes the review's place.
    ui->OpenNotificationDialog(Plain("a dialog over it"), nullptr);
    dialog->AnswerLast();
    ASSERT_EQ(host->states.size(), 4u);
    EXPECT_EQ(host->states[3].first, "ChoicesState");
    // The count is still 1 from the first half of the test. The waiting callback moved to the new
    // screen and was not run when the review was replaced.
    EXPECT_EQ(done.size(), 1u) << "what waited on the review waits on the interview";
    ASSERT_TRUE(CloseScreen(host->states[3].second));
    EXPECT_EQ(done.size(), 2u);
    world->director->ResumeGame(true);
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(host->states.size(), 5u);
    // The review comes back a second time for the same reason as before: being replaced did not
    // remove it from the queue.
    EXPECT_EQ(host->states[4].first, "ReviewState");
}

// The dialog shows one notification at a time: while it shows, a collection
// (the one after a dialog opens among them) opens no other; its answer goes
// on with the queue. A game loaded or started since leaves nothing open.
TEST_F(GameUiControllerTest, WhileTheDialogShowsACollectionOpensNoOtherAndTheAnswerGoesOn)
{
    // A and B open the dialog, while C would go straight to the side display if nothing held it
    // back. That makes C the sign of a collection that ran on too far.
    auto a = DialogNotice("A"), b = DialogNotice("B"), c = Plain("C");
    Queue({a, b, c});
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(dialog->shown.size(), 1u);
    EXPECT_EQ(dialog->shown[0].n.Get(), a.Get());
    ui->PresentQueuedNotifications(nullptr);
    EXPECT_EQ(dialog->shown.size(), 1u);
    EXPECT_TRUE(side->shown.empty());
    // A has left the queue as soon as its dialog showed it. This differs from the notices with a
    // screen of their own, which stay queued until they are dealt with.
    EXPECT_EQ(Headers(), (std::vector<std::string>{"B", "C"}));

    dialog->AnswerLast();
    ASSERT_EQ(dialog->shown.size(), 2u);
    EXPECT_EQ(dialog->shown[1].n.Get(), b.Get());
    EXPECT_TRUE(side->shown.empty()) << "C waits for B's answer";
    // With B answered nothing holds C back any more, so the same answer takes it to the side
    // display and empties the queue.
    dialog->AnswerLast();
    EXPECT_EQ(side->shown, std::vector<std::string>{"C"});
    EXPECT_EQ(queue().Count(), 0);

    Queue({DialogNotice("D")});
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(dialog->shown.size(), 3u);
    // D is left unanswered and the company gets a new queue, as happens when another game is
    // loaded. An open dialog that still counted would keep E from opening.
    world->company->notificationQueue = mrt::New<mrt::List<mrt::Ref<Notification>>>();
    Queue({DialogNotice("E")});
    ui->PresentQueuedNotifications(nullptr);
    // The four are A, B, D and E; C never opened a dialog.
    EXPECT_EQ(dialog->shown.size(), 4u) << "the other company's dialog holds nothing back";
}

// The pages after a first page are collected into the queue with it and hang
// on it as its follow-up: answered, the next page comes once, not also from
// the queue.
TEST_F(GameUiControllerTest, APageQueuedWithItsFirstPageComesOnceAfterIt)
{
    auto first = DialogNotice("page 1");
    auto second = Plain("page 2", false), third = Plain("page 3", false);
    first->next = second;
    second->next = third;
    auto after = Plain("after", false);
    // Pages 2 and 3 can be reached in two ways, through `next` and through the queue. Unless a
    // page shown as a follow-up is also taken out of the queue, it would come up twice.
    Queue({first, second, third, after});
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(dialog->shown.size(), 1u);
    std::vector<std::string> shown;
    // Runs as long as the last answer opened one more dialog. The bound of 8 is above the 4
    // expected, so pages that kept repeating would fail the comparison below and not loop forever.
    while (dialog->shown.size() > shown.size() && shown.size() < 8)
    {
        shown.push_back(dialog->shown.back().n->header->ToUtf8());
        dialog->AnswerLast();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"page 1", "page 2", "page 3", "after"}));
    EXPECT_EQ(queue().Count(), 0);
}

// An unfilled placeholder or an event kind with no presentation of its own
// would otherwise stay at the front and hold back everything behind it.
TEST_F(GameUiControllerTest, APlaceholderHeaderOrAnEventKindIsLoggedRemovedAndDoesNotBlockTheQueue)
{
    // Two different notices that cannot be presented: a header still in placeholder braces, and a
    // kind without a presentation.
    for (const auto& blocker : {Plain("{unfilled_key}"), OfKind(16)})
    {
        queue().Clear();
        side->shown.clear();
        errors.clear();
        Queue({blocker, Plain("behind")});
        ui->PresentQueuedNotifications(nullptr);
        EXPECT_EQ(errors.size(), 1u);
        // A second presentation must not log again, which proves that the blocker was removed and
        // not just skipped. The side display is checked only after both calls, so the test leaves
        // open which of them shows "behind".
        ui->PresentQueuedNotifications(nullptr);
        EXPECT_EQ(side->shown, std::vector<std::string>{"behind"});
        EXPECT_EQ(queue().Count(), 0);
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(GameUiControllerTest, TheWrapUpEntersTheReleaseWithAProjectAndOtherwiseAdvancesCreation)
{
    auto member = mrt::New<Game::Character>();
    // Given work in progress on purpose: the wrap-up has to set the member idle and clear the open
    // design points, which could not be seen on an idle member.
    member->state = Game::StaffState::Developing;
    member->outstandingDesign = 3;
    world->company->staff->Add(member);
    world->company->currentProject = mrt::New<Game::GameProject>();
    auto finished = OfKind(5);
    Queue({finished});
    int done = 0;
    ui->PresentQueuedNotifications([&] { ++done; });
    EXPECT_EQ(member->state, Game::StaffState::Idle);
    EXPECT_EQ(member->outstandingDesign, 0);
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "ReleaseState");
    auto args = mrt::As<Game::ReleaseArgs>(host->states[0].second);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->Notification.Get(), finished.Get());
    // Closing the release screen is what ends the presentation, so the count can be checked only
    // after this call.
    args->OnDone();
    EXPECT_EQ(done, 1);

    // The second half takes the other branch. Nothing is queued anew, so it runs on what the first
    // half left in the queue.
    world->company->currentProject = nullptr;
    world->director->CreationStep = 6;
    // Paused by hand so that the check below proves this branch lifts the pause, although it opens
    // no screen whose closing would do so.
    world->director->PauseGame(true);
    done = 0;
    ui->PresentQueuedNotifications([&] { ++done; });
    EXPECT_EQ(queue().Count(), 0);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(world->director->IsPausedByInterface);
    // Checks only that the creation moved on from step 6, not which step follows.
    EXPECT_NE(world->director->CreationStep, 6);
    // Still the one release state from the first half: without a project no state is entered.
    EXPECT_EQ(host->states.size(), 1u);
}

// The headless driver answers the special kinds through the argument records.
TEST_F(GameUiControllerTest, EachSpecialKindEntersItsStateWithItsRecord)
{
    struct Case
    {
        int kind;
        const char* state;
    };
    // Kinds 1 and 6 are missing because they go to the side display first, and kind 5 because it
    // needs a project. They have tests of their own.
    const Case cases[] = {{0, "ReviewState"},    {2, "NoticeState02"}, {3, "ChoicesState"},  {4, "NoticeState04"},
                          {7, "NoticeState07"},  {8, "NoticeState08"}, {9, "NoticeState09"}, {10, "NoticeState10"},
                          {11, "NoticeState11"}, {12, "NoticeState12"}, {14, "NoticeState14"}, {15, "NoticeState15"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        queue().Clear();
        host->states.clear();
        auto n = OfKind(c.kind);
        Queue({n});
        int done = 0;
        ui->PresentQueuedNotifications([&] { ++done; });
        ASSERT_EQ(host->states.size(), 1u);
        EXPECT_EQ(host->states[0].first, c.state);
        const mrt::Ref<mrt::Object>& arg = host->states[0].second;
        const Game::UiStateRow* row = Game::FindUiStateRow(mrt::Str(c.state));
        ASSERT_NE(row, nullptr);
        // Ties two tables together: the type of record the controller builds has to be the one the
        // state's row names for its panel.
        EXPECT_TRUE(Game::IsOpeningRecordOf(*row, arg)) << "the state's panel takes the flow's record";
        if (auto notice = mrt::As<Game::NoticeArgs>(arg))
        {
            EXPECT_EQ(notice->Notification.Get(), n.Get());
            notice->OnDone();
        }
        else if (auto prompt = mrt::As<Game::CreationPromptArgs>(arg))
        {
            EXPECT_EQ(prompt->Notification.Get(), n.Get());
            // The prompt has to open on its first page, counted from 0.
            EXPECT_EQ(prompt->Page, 0);
            prompt->OnDone();
        }
        else if (auto choices = mrt::As<Game::ChoicesArgs>(arg))
        {
            // Completing the choices also takes the notice out of the queue; for the other records
            // this loop checks only that the chain ends.
            choices->Completion();
            EXPECT_EQ(queue().Count(), 0);
        }
        else
            ADD_FAILURE() << "no argument record";
        // Checked after the record's callback has run, so it covers the chain ending once for each
        // type of record.
        EXPECT_EQ(done, 1);
    }
}

// The choice commands share one kind: the variant they leave in the pending
// choices picks the screen (a kind of preset start the picker, any other the
// research choice), each with the notification's record.
TEST_F(GameUiControllerTest, TheChoiceKindOpensThePresetPickerForAPresetVariantAndTheResearchChoiceOtherwise)
{
    const struct
    {
        const char* variant;
        // The null variant covers pending choices that name no kind, which fall through to the
        // research choice just as an unknown name does.
        const char* state;
    } cases[] = {{"sponsored", "ScreenState15"}, {"plan", "ScreenState15"}, {"research", "NoticeState10"}, {nullptr, "NoticeState10"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        queue().Clear();
        host->states.clear();
        // Has to be set before the presentation, because the notice is of the same kind in all
        // four cases and only this field tells them apart.
        world->director->Pending->kind = c.variant ? mrt::Str(c.variant) : nullptr;
        auto n = OfKind(Game::GameUiController::kChoiceKind);
        Queue({n});
        int done = 0;
        ui->PresentQueuedNotifications([&] { ++done; });
        ASSERT_EQ(host->states.size(), 1u);
        EXPECT_EQ(host->states[0].first, c.state);
        const Game::UiStateRow* row = Game::FindUiStateRow(mrt::Str(c.state));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(Game::IsOpeningRecordOf(*row, host->states[0].second));
        const auto notice = mrt::As<Game::NoticeArgs>(host->states[0].second);
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->Notification.Get(), n.Get());
        EXPECT_TRUE(world->director->IsPausedByInterface) << "paused while the screen shows";
        // Without this the pause of one case would still be on in the next, and its pause check
        // would prove nothing.
        world->director->ResumeGame(true);
    }
}

TEST_F(GameUiControllerTest, TheSpecialKindsEnterTheirStatesByNameThroughTheFrameworksMachine)
{
    LocaTest::UseFrameworkScripts();
    const mrt::Ref<TallowinCommonCore::AppStateMachine> machine =
        TallowinCommonCore::AppStateMachine::Create(mrt::Str("Screens"), Game::CreateGameFlowStates(), mrt::Str(Game::StartState::kName));
    ASSERT_TRUE(machine);
    // Once a machine is set, the controller enters its states there and no longer through the
    // panel host. The last check of the test relies on it.
    ui->StateMachine = machine;
    // A state requested from the machine is looked at only after a frame has run, here for the
    // start state and in the loop after each presentation.
    Frame();
    const struct
    {
        int kind;
        const char* state;
    } cases[] = {{10, "NoticeState10"}, {3, "ChoicesState"}, {14, "NoticeState14"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The screens are never closed here. Each case clears the queue and lets its own state
        // replace the one before.
        queue().Clear();
        auto n = OfKind(c.kind);
        Queue({n});
        ui->PresentQueuedNotifications(nullptr);
        Frame();
        EXPECT_EQ(mrt::ToUtf8(machine->get_CurrentStateName()), c.state);
        // The record travels with the state change as the machine's pending data, which is where
        // the entered state can pick it up.
        const mrt::Ref<mrt::Object> arg = machine->get_PendingData();
        if (const auto notice = mrt::As<Game::NoticeArgs>(arg))
            EXPECT_EQ(notice->Notification.Get(), n.Get());
        else
            EXPECT_TRUE(mrt::As<Game::ChoicesArgs>(arg)) << "the choices screen's record";
    }
    EXPECT_TRUE(host->states.empty()) << "the machine, not the panel host";
}

TEST_F(GameUiControllerTest, KindOneAndSixShowInTheDisplayAndTheirDialogsEnterTheirStates)
{
    // Neither kind opens a screen when it is collected, and the game goes on. One presentation has
    // put one entry in the display, although two notices are queued.
    Queue({OfKind(1), OfKind(6)});
    ui->PresentQueuedNotifications(nullptr);
    EXPECT_EQ(side->shown.size(), 1u);
    EXPECT_FALSE(world->director->IsPausedByInterface);
    // This is the way a player's click on a side entry goes. It needs no queued notice, so fresh
    // ones are used, and now the kind decides the state.
    ui->OpenNotificationDialog(OfKind(1), nullptr);
    ui->OpenNotificationDialog(OfKind(6), nullptr);
    ASSERT_EQ(host->states.size(), 2u);
    EXPECT_EQ(host->states[0].first, "NoticeState01");
    EXPECT_EQ(host->states[1].first, "MidYearEventState");
}

// The notices the weekly step raises for the yearly show open its booking
// and result panels once the player opens them from the display.
TEST_F(GameUiControllerTest, TheYearlyShowsInvitationAndResultOpenTheBookingAndResultPanels)
{
    world->company->officeOffer = 0.35;
    // The result is scheduled and not queued, so it has to be looked for among the scheduled
    // notices by its header.
    world->weekly->ResolveMidYearEvent(world->company);
    mrt::Ref<Notification> result;
    for (const mrt::Ref<Notification>& n : *world->company->scheduledNotifications)
        if (n && n->header && n->header->ToUtf8() == mrt::ToUtf8(mrt::Str(Game::WeeklyProcessor::kMidYearResultHeader)))
            result = n;
    ASSERT_TRUE(result) << "the show's result is scheduled";
    const struct
    {
        // The invitation is made from the weekly step's header alone, while the result is the very
        // notice that step scheduled. Both lead from a header to a state and on to a panel.
        mrt::Ref<Notification> notice;
        const char* state;
        const char* panel;
    } cases[] = {{mrt::New<Notification>(mrt::Str(Game::WeeklyProcessor::kMidYearInvitationHeader)), "MidYearEventState", "YearlyEventBookingPanel"},
                 {result, "NoticeState01", "YearlyEventResultPanel"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        host->states.clear();
        side->shown.clear();
        queue().Clear();
        Queue({c.notice});
        ui->PresentQueuedNotifications(nullptr);
        EXPECT_EQ(side->shown.size(), 1u) << "shown in the display, not over the game";
        EXPECT_FALSE(world->director->IsPausedByInterface);
        ui->OpenNotificationDialog(c.notice, nullptr);
        ASSERT_EQ(host->states.size(), 1u);
        EXPECT_EQ(host->states[0].first, c.state);
        const Game::UiStateRow* row = Game::FindUiStateRow(mrt::Str(c.state));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->panel, nullptr);
        // Closes the chain from the weekly step's header to the panel's name: a change to the
        // header, to the kind's state or to the state's row breaks it here.
        EXPECT_EQ(mrt::ToUtf8(mrt::Str(row->panel)), c.panel);
    }
}

// The career's end: the end of the period's follow-up opens the final score,
// and the closing words the final score schedules open the end dialog as
// they come (no side entry the career could run on past), or once answered.
TEST_F(GameUiControllerTest, TheCareersEndOpensTheFinalScoreAndItsClosingWordsTheEndDialog)
{
    auto announcements = mrt::New<Game::CompanyAnnouncements>();
    announcements->AnnounceEndOfPeriod(world->company.Get(), 1.0f);
    ASSERT_EQ(world->company->scheduledNotifications->Count(), 2);
    // Two notices are scheduled at the end of the period and the second is the follow-up. It is
    // queued by hand, so its delay plays no part.
    const mrt::Ref<Notification> followUp = (*world->company->scheduledNotifications)[1];
    Queue({followUp});
    int done = 0;
    ui->PresentQueuedNotifications([&] { ++done; });
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "NoticeState07");
    const Game::UiStateRow* row = Game::FindUiStateRow(mrt::Str("NoticeState07"));
    ASSERT_TRUE(row && row->panel);
    EXPECT_EQ(mrt::ToUtf8(mrt::Str(row->panel)), "FinalScorePanel");
    EXPECT_TRUE(world->director->IsPausedByInterface);

    host->states.clear();
    queue().Clear();
    const mrt::Ref<Notification> closing = Game::EndEventScheduler::BuildEndNotification(*world->company);
    queue().Add(closing);
    // The first of two ways to the end dialog: the closing notice is answered. The chain ends, the
    // notice leaves the queue and the state is entered in one call.
    ui->AnswerNotification(closing, [&] { ++done; }, 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(queue().Count(), 0);
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "GameOverState");
    row = Game::FindUiStateRow(mrt::Str("GameOverState"));
    ASSERT_TRUE(row && row->panel);
    EXPECT_EQ(mrt::ToUtf8(mrt::Str(row->panel)), "GameEndDialog");

    host->states.clear();
    done = 0;
    // The second way is to present the notice. A new one is built because the first was used up by
    // its answer.
    const mrt::Ref<Notification> presented = Game::EndEventScheduler::BuildEndNotification(*world->company);
    Queue({presented});
    ui->PresentQueuedNotifications([&] { ++done; });
    // The chain ends at once and does not wait for the end dialog, unlike a notice whose screen
    // has to be closed first.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(queue().Count(), 0);
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "GameOverState");

    // Any other answered notice goes on with the queue.
    host->states.clear();
    const mrt::Ref<Notification> plain = Plain("plain");
    queue().Add(plain);
    ui->AnswerNotification(plain, nullptr, 0);
    EXPECT_TRUE(host->states.empty());
}

TEST_F(GameUiControllerTest, ASecondPendingCallbackIsRefusedAndTheFirstKept)
{
    int first = 0;
    ui->SetPendingCallback([&] { ++first; });
    // A pending callback is never overwritten. The second one is dropped with an error in the log,
    // because replacing the first would lose whatever was waiting for it.
    ui->SetPendingCallback([] {});
    EXPECT_EQ(errors.size(), 1u);
    // Run directly to show which of the two was kept: only the first one changes the counter.
    ui->PendingCallback();
    EXPECT_EQ(first, 1);
}

TEST_F(GameUiControllerTest, StatusRefreshForNoCompanyChangesNothingAndTheTickUpdatesTheViews)
{
    // A null company has to be stopped in the controller, as the display would count the call
    // anyway.
    ui->RefreshStatusFor(nullptr);
    EXPECT_EQ(status->shown, 0);
    ui->RefreshStatusFor(world->company.Get());
    EXPECT_EQ(status->shown, 1);

    auto views = mrt::New<CountingViews>();
    ui->Views = views;
    ui->Initialize();
    // False because the controller is already a ticker: Initialize added it, and the director does
    // not take the same one twice.
    EXPECT_FALSE(world->director->AddTicker(ui.Get()));
    ui->Tick(100);
    EXPECT_EQ(views->updates, 1);
    EXPECT_TRUE(ui->UsesGameTime());
}

TEST_F(GameUiControllerTest, TheReviewsMarkTheLastReleasedGameSeen)
{
    auto older = mrt::New<Game::GameProject>();
    auto last = mrt::New<Game::GameProject>();
    world->company->releasedGames->Add(older);
    // The last game in the list is taken as the latest release, so only this one may be marked.
    world->company->releasedGames->Add(last);
    Queue({OfKind(0)});
    ui->PresentQueuedNotifications(nullptr);
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "ReviewState");
    EXPECT_TRUE(last->details->ReviewSeen);
    EXPECT_FALSE(older->details->ReviewSeen);

    // Without a released game the reviews still open.
    world->company->releasedGames->Clear();
    // The first review is still open and queued, yet this one opens. What keeps a screen from
    // being shown again is its own notification and not the kind.
    Queue({OfKind(0)});
    ui->PresentQueuedNotifications(nullptr);
    EXPECT_EQ(host->states.size(), 2u);
}

TEST_F(GameUiControllerTest, TheProgressStateTakesTheCameraStopBoxedAndNullWithoutOne)
{
    // An empty value has to reach the state as a null argument and not as a boxed 0, since 0 could
    // be taken for a real stop.
    world->company->progress->CameraStop = {};
    ui->OpenProgressState();
    world->company->progress->CameraStop = 2;
    ui->OpenProgressState();
    ASSERT_EQ(host->states.size(), 2u);
    EXPECT_EQ(host->states[0].first, "ProgressState");
    EXPECT_FALSE(host->states[0].second);
    ASSERT_TRUE(host->states[1].second);
    EXPECT_EQ(mrt::Unbox<int32_t>(host->states[1].second), 2);
}

TEST_F(GameUiControllerTest, TheStaffSearchStateIsNotEnteredWhileASearchRuns)
{
    world->director->UiState = mrt::New<Game::UiState>();
    // A search counts as running as soon as the object is there; none of its fields is filled in
    // here.
    world->director->UiState->StaffSearch = mrt::New<Game::StaffSearch>();
    ui->OpenStaffSearchState(1);
    EXPECT_TRUE(host->states.empty());
    world->director->UiState->StaffSearch = nullptr;
    ui->OpenStaffSearchState(1);
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "StaffSearchState");
}

TEST_F(GameUiControllerTest, AnEmptySpriteNameIsNullWithoutALookupOrLog)
{
    auto sprites = mrt::New<NamedSprites>();
    ui->Assets = sprites;
    // An empty name is answered before the asset lookup, so it costs no search and logs nothing.
    EXPECT_FALSE(ui->GetSprite(mrt::String::Empty()));
    EXPECT_EQ(sprites->lookups, 0);
    EXPECT_TRUE(errors.empty());
    // A name that is given but not found also returns null, but this time with one error in the
    // log.
    EXPECT_FALSE(ui->GetSprite(mrt::Str("missing")));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(GameUiControllerTest, SelectableItemsKeepOnePerCategoryPassTheFilterAndSortHighestGenerationFirst)
{
    auto offered = mrt::New<GameUiController::ResearchItems>();
    // Adds the item as it builds it, so the order of the calls below is the order of the offer,
    // which decides who wins a category and how equal generations are sorted.
    auto item = [&](const char* id, const char* category, mrt::Nullable<int32_t> generation) {
        auto r = mrt::New<Game::ResearchItem>();
        r->Id = mrt::Str(id);
        r->Category = mrt::Str(category);
        r->Generation = generation;
        offered->Add(r);
        return r;
    };
    auto first2 = item("first2", "a", 2);
    auto none = item("none", "b", mrt::Nullable<int32_t>());
    auto three = item("three", "c", 3);
    auto second2 = item("second2", "d", 2);
    // The second item of category "a". It is dropped although its generation 9 is the highest of
    // all: the item offered first keeps the category, whatever the others are worth.
    item("same category", "a", 9);
    auto filtered = item("filtered", "e", 5);
    // An item's own filter can refuse it for a project; this one refuses every project, and so it
    // drops out although it is alone in its category.
    filtered->ProjectFilter = [](Game::GameProject*) { return false; };
    ui->OfferedResearchItems = [&] { return offered; };

    auto plain = ui->GetSelectableResearchItems(nullptr, false);
    // Six items are offered, one falls to its category and one to its filter. Unsorted, the
    // remaining four start with the item offered first.
    ASSERT_EQ(plain->Count(), 4);
    EXPECT_EQ((*plain)[0].Get(), first2.Get());

    auto sorted = ui->GetSelectableResearchItems(nullptr, true);
    ASSERT_EQ(sorted->Count(), 4);
    EXPECT_EQ((*sorted)[0].Get(), three.Get());
    // Both items here are of generation 2, and the one offered later comes first: equal
    // generations end up in the reverse order of the offer. An item without a generation comes
    // last.
    EXPECT_EQ((*sorted)[1].Get(), second2.Get());
    EXPECT_EQ((*sorted)[2].Get(), first2.Get());
    EXPECT_EQ((*sorted)[3].Get(), none.Get());

    Game::ResearchItemQuery query;
    query.Categories = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    query.Categories->Add(mrt::Str("c"));
    query.Categories->Add(mrt::Str("d"));
    // HasValue is asked first because an item may have no generation to read.
    query.Filter = [](Game::ResearchItem* r) { return r->Generation.HasValue() && r->Generation.Value() == 2; };
    auto chosen = ui->GetSelectableResearchItems(&query, false);
    // The two conditions work together: the categories leave "three" and "second2", and of these
    // only "second2" is of generation 2.
    ASSERT_EQ(chosen->Count(), 1);
    EXPECT_EQ((*chosen)[0].Get(), second2.Get());
}

TEST_F(GameUiControllerTest, TheStepSequencerAdvancesToTheLastAndWarnsBeyond)
{
    auto sequencer = mrt::New<Game::StepSequencer>();
    Game::StepSequencer& seq = *sequencer;
    auto steps = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
    steps->Add(mrt::Str("one"));
    steps->Add(mrt::Str("two"));
    seq.Setup(steps, nullptr);
    seq.Start();
    EXPECT_FALSE(seq.IsLast());
    seq.Advance();
    EXPECT_TRUE(seq.IsLast());
    // Advancing at the last step is no error and does not wrap around: the index stays at 1, the
    // last of the two steps.
    seq.Advance();
    EXPECT_EQ(seq.Index, 1);
}

TEST_F(GameUiControllerTest, TheStepSequencersNamedStepsRunFromTheFirstToTheLastAndMayGoBack)
{
    // The values count up from 0 without gaps, so the sequencer needs to be told only the last one
    // to know its whole range, here 0 to 2.
    enum class Step : int32_t
    {
        First,
        Repeated,
        Done,
    };
    auto sequencer = Game::StepSequencer::Of(Step::Done, Game::StepSequencer::Leftover::Drop);
    Game::StepSequencer& seq = *sequencer;
    EXPECT_EQ(seq.WaitLeftover, Game::StepSequencer::Leftover::Drop);
    EXPECT_FALSE(seq.IsStarted());
    EXPECT_FALSE(seq.IsRunning()) << "nothing runs before the start";
    EXPECT_FALSE(seq.IsLast());
    seq.Start();
    EXPECT_EQ(seq.StepAs<Step>(), Step::First);
    EXPECT_TRUE(seq.IsRunning());
    seq.GoTo(Step::Repeated);
    seq.GoTo(Step::First);
    EXPECT_EQ(seq.StepAs<Step>(), Step::First) << "a run may go back";
    // The two numbers just outside the range of 0 to 2. Such a move is ignored and not cut to the
    // nearest step, which would have led to Done for 3.
    for (const int32_t outside : {-1, 3})
    {
        seq.GoTo(outside);
        EXPECT_EQ(seq.StepAs<Step>(), Step::First) << "no move to step " << outside;
    }
    seq.GoTo(Step::Done);
    EXPECT_TRUE(seq.IsLast());
    EXPECT_FALSE(seq.IsRunning()) << "the last step ends the run";
    // Stopping goes back to the state before the start, so even the last step is no longer
    // reported as the current one.
    seq.Stop();
    EXPECT_FALSE(seq.IsStarted());
    EXPECT_FALSE(seq.IsLast());
}

TEST_F(GameUiControllerTest, TheStepSequencersWaitsCarryOrDropTheirLeftoverAndASkipRunsTheRestAtOnce)
{
    using Leftover = Game::StepSequencer::Leftover;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A run of five steps, each after a wait of `wait` (a step repeated per row);
    // `ended` is how many steps end in each frame.
    struct Case
    {
        const char* name;
        // Says what happens to the time left over when a wait ends: it either counts towards the
        // next wait or is lost.
        Leftover leftover;
        bool skipping;
        // Chooses Hold in place of Wait for arming. A held wait is not cut short by skipping.
        bool hold;
        float wait;
        std::vector<float> frames;
        std::vector<int> ended;
    };
    // The times are sums of halves, quarters and eighths, so the comparisons are exact in float.
    // In the first case 0.375 ends one wait of 0.25 and carries 0.125. The next 0.5 makes 0.625,
    // which ends two and carries 0.125, and the last 0.375 makes 0.5, which ends two more. With
    // dropped time, 0.375 ends one wait and its 0.125 is gone, so two frames of 0.125 are needed
    // for the third.
    const Case cases[] = {
        {"carried time ends the next wait early", Leftover::Carry, false, false, 0.25f, {0.375f, 0.5f, 0.375f}, {1, 2, 2}},
        {"a long frame ends several carried waits", Leftover::Carry, false, false, 0.25f, {0.125f, 1.0f, 1.0f}, {0, 4, 1}},
        {"a carried wait ends exactly on its time", Leftover::Carry, false, false, 0.25f, {0.25f, 0.125f, 0.125f}, {1, 0, 1}},
        {"dropped time is lost", Leftover::Drop, false, false, 0.25f, {0.375f, 0.375f, 0.125f, 0.125f}, {1, 1, 0, 1}},
        {"a long frame ends one dropped wait", Leftover::Drop, false, false, 0.25f, {1.0f, 1.0f}, {1, 1}},
        {"a dropped wait ends exactly on its time", Leftover::Drop, false, false, 0.25f, {0.125f, 0.125f}, {0, 1}},
        {"no wait ends every step at once", Leftover::Drop, false, false, 0.0f, {0.0f}, {5}},
        {"a skip runs the rest in one frame", Leftover::Drop, true, false, 0.25f, {0.0f, 1.0f}, {5, 0}},
        {"a carried skip too", Leftover::Carry, true, false, 0.25f, {0.0f}, {5}},
        {"a held wait lasts to the next pass even skipped", Leftover::Drop, true, true, 0.25f, {0.0f, inf, inf}, {0, 1, 1}},
        {"past the last step nothing ends", Leftover::Carry, false, false, 0.25f, {2.0f, 1.0f}, {5, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto sequencer = mrt::New<Game::StepSequencer>();
        sequencer->WaitLeftover = c.leftover;
        sequencer->Skipping = c.skipping;
        int left = 5;
        // Wait reports whether the sequencer really waits: true in an ordinary run, even for a
        // wait of 0, and false while skipping, when the step is due at once.
        const auto arm = [&] {
            if (c.hold)
                sequencer->Hold(c.wait);
            else
                EXPECT_EQ(sequencer->Wait(c.wait), !c.skipping);
        };
        // The first wait is armed before any time has passed, so the first frame already counts
        // towards it.
        arm();
        std::vector<int> ended;
        for (const float frame : c.frames)
        {
            sequencer->PassTime(frame);
            int n = 0;
            // Time is passed once per frame, then the due waits are taken until none is left.
            // Arming the next step inside the loop is what lets carried time, a zero wait or a
            // skip end several steps in one frame.
            while (sequencer->TakeDue())
            {
                ++n;
                // After the fifth step nothing is armed, so the loop ends and later frames end no
                // step.
                if (--left > 0)
                    arm();
            }
            ended.push_back(n);
        }
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(GameUiControllerTest, TheStepSequencersResetTheCarriedTimeAndTheWait)
{
    auto sequencer = mrt::New<Game::StepSequencer>();
    sequencer->PassTime(1.0f);
    sequencer->Wait(0.5f);
    // Has to clear both the armed wait and the time collected so far. The 1.0 passed above would
    // otherwise be enough to end the 0.5 armed now, or the one armed next.
    sequencer->ResetClock();
    EXPECT_FALSE(sequencer->TakeDue()) << "no wait is armed";
    sequencer->Wait(0.5f);
    sequencer->PassTime(0.25f);
    EXPECT_TRUE(sequencer->IsWaiting());
    EXPECT_FALSE(sequencer->TakeDue());
    // The second quarter brings the time to exactly 0.5, and reaching the wait is enough to end
    // it.
    sequencer->PassTime(0.25f);
    EXPECT_TRUE(sequencer->TakeDue());
    EXPECT_FALSE(sequencer->TakeDue()) << "a wait ends once";
}

namespace
{
    // A company of `staff` members (the founder at desk 0, the others at desks 1, 2 ...).
    void StaffTheOffice(DirectorWorld& world, int32_t officeLevel, int staff, double cash)
    {
        Game::Company& company = *world.company;
        company.officeLevel = officeLevel;
        company.cash = cash;
        company.staff->Clear();
        for (int i = 0; i < staff; ++i)
        {
            auto c = mrt::New<Game::Character>();
            c->name = mrt::Str("Member " + std::to_string(i));
            c->id = mrt::Str("member-" + std::to_string(i));
            // Desks are filled without a gap from 0 up. A test that wants gaps writes the seats
            // again afterwards.
            c->seat = i;
            c->director = world.director;
            company.staff->Add(c);
        }
    }

    // Links the screen to the same controller as the rest of the test, so the states it enters are
    // recorded by the fixture's host.
    mrt::Ref<Game::StaffSearchScreen> SearchScreen(DirectorWorld& world, const mrt::Ref<GameUiController>& ui)
    {
        auto screen = mrt::New<Game::StaffSearchScreen>();
        screen->Director = world.director;
        screen->Ui = ui;
        return screen;
    }
}

TEST_F(GameUiControllerTest, AStaffSearchNeedsAFreeDeskNoRunningSearchAndItsPrice)
{
    // Each refusal differs from a case that starts in a single point: a full office, a running
    // search, or cash one short of the price of 46000. Having exactly the price is enough.
    const struct
    {
        const char* what;
        int32_t level;
        int staff;
        double cash;
        bool running;
        bool starts;
    } cases[] = {
        {"the first office seats only its founder", 1, 1, 1e6, false, false},
        {"a small office with room", 2, 1, 1e6, false, true},
        {"a small office seats five", 2, 5, 1e6, false, false},
        {"the studio floor with room", 3, 4, 1e6, false, true},
        {"the headquarters seat seven", 4, 6, 1e6, false, true},
        {"the headquarters full", 4, 7, 1e6, false, false},
        {"a search already runs", 2, 1, 1e6, true, false},
        {"the price is more than the cash", 2, 1, 45999, false, false},
        {"exactly the price", 2, 1, 46000, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StaffTheOffice(*world, c.level, c.staff, c.cash);
        world->company->week = 30;
        world->company->scheduledNotifications->Clear();
        host->states.clear();
        const mrt::Ref<Game::StaffSearch> earlier = c.running ? mrt::New<Game::StaffSearch>() : nullptr;
        // Also resets the field between the cases, because a search started in one case would
        // block the next.
        world->director->UiState->StaffSearch = earlier;
        const mrt::Ref<Game::StaffSearchScreen> screen = SearchScreen(*world, ui);
        // The cash log is not cleared between cases, so the new entry is counted from here.
        const int logEntries = world->company->cashLog->Count();

        const mrt::Ref<Game::StaffSearch> search = screen->Start(40, mrt::Str("tech"), 3);
        if (!c.starts)
        {
            EXPECT_FALSE(search);
            // A refused search must change nothing: no money is taken, no notice is scheduled, and
            // a search that was already running is still the same object.
            EXPECT_EQ(world->company->cash, c.cash);
            EXPECT_EQ(world->company->scheduledNotifications->Count(), 0);
            EXPECT_EQ(world->director->UiState->StaffSearch.Get(), earlier.Get());
            continue;
        }
        ASSERT_TRUE(search);
        EXPECT_EQ(world->director->UiState->StaffSearch.Get(), search.Get());
        EXPECT_EQ(world->company->cash, c.cash - 46000) << "10000 and 0.4 of 90000";
        EXPECT_EQ(world->company->cashLog->Count(), logEntries + 1);
        EXPECT_EQ(search->Cost, 46000);
        // The 40 passed to Start is a percentage and is kept as a fraction, the same 0.4 that
        // enters the price.
        EXPECT_DOUBLE_EQ(search->Quality, 0.4);
        EXPECT_EQ(search->SpecializationKey->ToUtf8(), "tech");
        EXPECT_EQ(search->RoleCode, 3);
        EXPECT_EQ(search->StartWeek, 30);
        // Week 30 plus the duration of 2.1 weeks. The notice's delay further down is the same 2.1,
        // so the notice comes when the search ends.
        EXPECT_DOUBLE_EQ(search->EndWeek, 32.1);
        ASSERT_TRUE(search->Seed.hasValue);
        // The seed lies from 0 to 65534; the upper bound is not included.
        EXPECT_GE(search->Seed.value, 0);
        EXPECT_LT(search->Seed.value, 65535);
        ASSERT_EQ(world->company->scheduledNotifications->Count(), 1);
        const mrt::Ref<Notification> finished = (*world->company->scheduledNotifications)[0];
        EXPECT_EQ(GameUiController::KindOf(finished->header), GameUiController::kStaffSearchFinishedKind);
        EXPECT_DOUBLE_EQ(finished->delay, 2.1);
        ASSERT_FALSE(host->states.empty());
        EXPECT_EQ(host->states.back().first, mrt::ToUtf8(mrt::Str(Game::CoverState::kName))) << "back to the office";
    }
}

TEST_F(GameUiControllerTest, ASearchRunsItsTimeOpensTheHiringScreenAndEndsWithTheHireAtTheNextDesk)
{
    StaffTheOffice(*world, 2, 2, 1e6);
    const mrt::Ref<Game::StaffSearchScreen> screen = SearchScreen(*world, ui);
    // A search without a specialization and with role 0 is accepted as well, so neither has to be
    // chosen.
    ASSERT_TRUE(screen->Start(40, nullptr, 0));
    EXPECT_FALSE(screen->CanSearch()) << "one search at a time";

    // 2.1 weeks: due after the 21st tenth of a week, not before.
    for (int tenth = 1; tenth <= 21; ++tenth)
    {
        // Each call takes a tenth of a week off the delays, and the collection moves what is due
        // from the schedule to the queue. Checking after each of the 21 steps catches a notice
        // that comes a step too early or too late.
        world->weekly->AdvanceNotificationDelays(world->company);
        Game::NotificationCollection::CollectDueNotifications(*world->company, nullptr, nullptr);
        EXPECT_EQ(queue().Count(), tenth == 21 ? 1 : 0) << "tenth " << tenth;
    }
    int done = 0;
    host->states.clear();
    ui->PresentQueuedNotifications([&done] { ++done; });
    ASSERT_EQ(host->states.size(), 1u);
    EXPECT_EQ(host->states[0].first, "NoticeState15");
    const auto args = mrt::As<Game::NoticeArgs>(host->states[0].second);
    ASSERT_TRUE(args);
    EXPECT_TRUE(world->director->IsPausedByInterface);

    // The hiring screen: the candidates, one hired, closed.
    const auto candidates = ui->GenerateCandidates();
    ASSERT_EQ(candidates->Count(), 3);
    // The hire only adds the member. The search, the notice and the pause are dealt with by the
    // closing below, so the hire has to come first.
    ui->HireCandidate((*candidates)[1]);
    // The screen gets back the notice and the onDone from its record. Closing takes the one out of
    // the queue, ends the search, lifts the pause and runs the other once.
    screen->CloseHiring(args->Notification, args->OnDone);

    ASSERT_EQ(world->company->staff->Count(), 3);
    const mrt::Ref<Game::Character> hired = (*world->company->staff)[2];
    EXPECT_EQ(hired->name->ToUtf8(), (*candidates)[1]->Name->ToUtf8());
    EXPECT_EQ(hired->seat, 2) << "desks 0 and 1 are held";
    EXPECT_EQ(queue().Count(), 0);
    EXPECT_FALSE(world->director->UiState->StaffSearch);
    EXPECT_FALSE(world->director->IsPausedByInterface);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(screen->CanSearch()) << "three of five desks held";
}

TEST_F(GameUiControllerTest, ClosingTheHiringScreenWithoutAHireStillEndsTheSearch)
{
    StaffTheOffice(*world, 2, 1, 1e6);
    const mrt::Ref<Game::StaffSearchScreen> screen = SearchScreen(*world, ui);
    ASSERT_TRUE(screen->Start(0, nullptr, 0));
    // Kept before the schedule is cleared below, as the closing needs this very notice.
    const mrt::Ref<Notification> finished = (*world->company->scheduledNotifications)[0];

    const size_t before = errors.size();
    // Without its notice the closing stops before it touches anything, so the search goes on and
    // the screen can still be closed properly later.
    screen->CloseHiring(nullptr, nullptr);
    EXPECT_EQ(errors.size(), before + 1) << "a close without its notification is logged";
    EXPECT_TRUE(world->director->UiState->StaffSearch) << "and changes nothing";

    // Moves the notice from the schedule to the queue by hand, in place of letting the 2.1 weeks
    // run down.
    world->company->scheduledNotifications->Clear();
    queue().Add(finished);
    // Paused as it would be with the hiring screen open, so that the closing has a pause to lift.
    world->director->PauseGame(true);
    screen->CloseHiring(finished, nullptr);
    EXPECT_FALSE(world->director->UiState->StaffSearch);
    EXPECT_EQ(queue().Count(), 0);
    EXPECT_FALSE(world->director->IsPausedByInterface);
    EXPECT_EQ(world->company->staff->Count(), 1);
    EXPECT_TRUE(screen->CanSearch());
}

TEST_F(GameUiControllerTest, AHireTakesTheFirstDeskNoOneHoldsAndAFullOfficeHiresNobody)
{
    const struct
    {
        int32_t level;
        // The seats in the order of the staff list. They need not be sorted: with 0, 2, 1 held the
        // next desk is still 3.
        std::vector<int32_t> held;
        // The lowest free desk from 1 up. Desk 0 is not given to a hire even when nobody sits
        // there, as the last case shows.
        int32_t desk; // -1: nobody is hired
    } cases[] = {
        {4, {0}, 1},
        {4, {0, 1, 3}, 2},
        {4, {0, 2, 1}, 3},
        {4, {0, 1, 2, 3, 4, 5}, 6},
        {4, {0, 1, 2, 3, 4, 5, 6}, -1}, // seven seats, all taken
        {3, {0, 1, 2, 4}, 3},
        {3, {0, 1, 2, 3, 4}, -1},       // five seats
        {2, {0, 1, 2, 3, 4, 5}, -1},    // past full, as a hiring screen answered twice left it
        {1, {0}, -1},                   // the first office seats its founder only
        {4, {1, 2, 3, 4, 5, 6}, -1},    // every desk held, a seat left: no desk to sit at
    };
    for (const auto& c : cases)
    {
        StaffTheOffice(*world, c.level, static_cast<int>(c.held.size()), 1e6);
        // Overwrites the seats given out by the helper, which makes offices with gaps and unsorted
        // desks possible.
        for (size_t i = 0; i < c.held.size(); ++i)
            (*world->company->staff)[static_cast<int32_t>(i)]->seat = c.held[i];
        // A new search for each case, compared by identity further down, so that a refused hire
        // that ended or replaced the search would be noticed.
        const mrt::Ref<Game::StaffSearch> search = mrt::New<Game::StaffSearch>();
        world->director->UiState->StaffSearch = search;
        auto k = mrt::New<Game::Candidate>();
        k->Name = mrt::Str("Fresh Face");
        k->Level = 0.5;
        ui->HireCandidate(k);
        const int32_t n = world->company->staff->Count();
        if (c.desk < 0)
        {
            EXPECT_EQ(n, static_cast<int32_t>(c.held.size())) << "level " << c.level << " with " << c.held.size() << " staff";
            EXPECT_EQ(world->director->UiState->StaffSearch.Get(), search.Get()) << "the closing screen ends the search, not the refused hire";
            continue;
        }
        ASSERT_EQ(n, static_cast<int32_t>(c.held.size()) + 1) << "level " << c.level << " with " << c.held.size() << " staff";
        // The new member is appended to the list, so the desk is read from the last entry.
        EXPECT_EQ((*world->company->staff)[n - 1]->seat, c.desk) << "level " << c.level << " with " << c.held.size() << " staff";
    }
}

}  // namespace GameUiControllerTestsFile

/*
 * Drives the side notification bar through whole frames and checks what it shows, when entries
 * come and go, and which answer an expiring or displaced notification gives. Notifications enter
 * by Enqueue, which waits for the bar's interval, or by Show, which places them directly. Lifetime
 * and interval follow the director's game clock, while expansion and the hold under the pointer
 * follow real time, so the tests move the two separately. Answers travel through a registered
 * event into a journal. Further tests cover the switches that open entries unasked, the screen
 * states that permit it, and saving and restoring the bar.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanySave.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/rules/GameEvent.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/flow/NotificationAutoShow.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/ui/Controls/Button.h"

namespace SideNotificationBarTestsFile
{
    using namespace ScreenPanelTest;
    using Game::Notification;
    using Game::SideNotificationBar;
    using Game::SideNotificationEntry;
    using TallowinCommonCore::LogLevel;

    // The events answered through dismissals, by id.
    class AnswerJournal final : public Game::IEventSource
    {
        MRT_CLASS(AnswerJournal, Game::IEventSource)
    public:
        // Created together with the journal, so the list can be filled before the journal is
        // registered as a source.
        mrt::Ref<mrt::List<mrt::Ref<Game::GameEvent>>> events = mrt::New<mrt::List<mrt::Ref<Game::GameEvent>>>();
        // One pair per answer: the index of the chosen option, then whether it was taken
        // automatically. {2, true} means the third answer, chosen by the bar and not by the
        // player.
        std::vector<std::pair<int32_t, bool>> answers;
        mrt::Ref<mrt::List<mrt::Ref<Game::GameEvent>>> GetEvents() override { return events; }
    };

    // Builds a world with a running director, an event that records its answers and a fully wired
    // bar. The bar is assembled while inactive and switched on at the end, so it wakes with its
    // fields set.
    class SideNotificationBarTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static is initialised once per process, so the type is registered
            // for the first test and not again for the later ones, although SetUp runs for each of
            // them.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<AnswerJournal>("ScreenPanelTest", "AnswerJournal");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            // The world brings its own root.
            world = std::make_unique<DirectorTest::DirectorWorld>();
            // The world has just replaced the root, so the fixture's reference is fetched again.
            // Without this the panel host would be set on the old root, and the bar would work
            // with another one.
            root = Game::AppRoot::Get();
            root->Panels = host;
            // InGame puts a machine of its own on the root. What was there before is remembered
            // here and put back in TearDown.
            savedStates = root->ScreenStates;
            director = world->director;
            // The tests count in game milliseconds from zero, so the world's starting time must
            // not enter into the intervals and lifetimes.
            director->ElapsedGameMs = 0;
            journal = mrt::New<AnswerJournal>();
            auto event = mrt::New<Game::GameEvent>();
            event->Id = mrt::Str("ev_side");
            // The handler notes the answer instead of applying any effect. It reads the journal
            // through the fixture, so the journal has to exist before an answer arrives.
            event->OnChoice = [this](const mrt::Ref<Game::EventChoice>& c) { journal->answers.emplace_back(c->OptionIndex, c->AutoChosen); };
            journal->events->Add(event);
            // Registered after the event has been added to the journal's list, so the weekly
            // processor finds it however early it reads the list. Notifications refer to it by the
            // id ev_side.
            world->weekly->RegisterEvent(journal);

            // Created inactive so that containers, points and prefab can be set before the bar
            // wakes. It is activated further down, once they are in place.
            bar = NewPanel<SideNotificationBar>("SideBar", false);
            const mrt::Ref<VE::GameObject> go = bar->get_gameObject();
            bar->runningGame = director;
            bar->autoShow = director->GetNotificationAutoShow();
            bar->effectsApplier = world->weekly;
            bar->anchorContainer = UiObject("Anchors", go)->get_transform();
            bar->entryContainer = UiObject("Entries", go)->get_transform();
            bar->spawnPoint = UiObject("Spawn", go)->get_transform();
            bar->exitPoint = UiObject("Exit", go)->get_transform();
            const mrt::Ref<VE::GameObject> prefab = UiObject("EntryPrefab");
            // The prefab is a template and not an entry on screen, so it is switched off before
            // its component is added.
            prefab->SetActive(false);
            bar->entryPrefab = prefab->AddComponent<SideNotificationEntry>();
            // Entries reach their place without a timed slide, so the position checks need a frame
            // and not a wait.
            bar->entryPrefab->moveSeconds = 0.0f;
            go->SetActive(true);
            host->Register(bar, mrt::TypeOf<SideNotificationBar>::Get());
        }
        void TearDown() override
        {
            // The bar is released before the world, whose director and weekly processor it refers
            // to, and the base fixture is torn down last.
            root->ScreenStates = savedStates;
            bar = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // One frame in which the game clock moves by gameMs.
        void GameFrame(double gameMs, double realSeconds = 0.1)
        {
            // The clock is moved before the frame so that the bar sees the new time within it. The
            // two times are independent: GameFrame(0) is a frame of a paused game in which real
            // time still runs on by 0.1 s.
            director->ElapsedGameMs += gameMs;
            TimedFrame(realSeconds);
        }
        // Adds the notification to the company's queue but not to the bar, so a test still has to
        // call Show or Enqueue. The choices stay unset when no answers are asked for, and are
        // otherwise called "answer 0", "answer 1" and so on.
        mrt::Ref<Notification> Note(const char* header, int answers = 0)
        {
            auto n = mrt::New<Notification>(mrt::Str(header));
            if (answers > 0)
            {
                n->choices = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
                for (int i = 0; i < answers; ++i)
                    n->choices->Add(mrt::Str(("answer " + std::to_string(i)).c_str()));
            }
            world->company->notificationQueue->Add(n);
            return n;
        }
        // The headers in the bar's own order, so a comparison covers order as well as content.
        // Notifications that still wait in the queue are not included.
        std::vector<std::string> Shown() const
        {
            std::vector<std::string> out;
            for (const auto& e : bar->Visible())
                out.push_back(mrt::ToUtf8(e->notification->header));
            return out;
        }
        // Entries expand only while the screen is in the game. The tests that need this call it
        // themselves, and the others run without a machine, where an expansion is refused.
        void InGame()
        {
            LocaTest::UseFrameworkScripts();
            machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("Screens"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::InGame));
            root->ScreenStates = machine;
            Frame();
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<AnswerJournal> journal;
        mrt::Ref<SideNotificationBar> bar;
        // Empty until InGame is called. Tests that change the screen during an expansion do so
        // through this reference.
        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;
        mrt::Ref<TallowinCommonCore::AppStateMachine> savedStates;
    };

    // The interval is counted from the first entry's appearance at 0. After 200 and 50 ms the
    // clock stands at 250, which is not yet past it, and one more millisecond brings the second
    // entry.
    TEST_F(SideNotificationBarTest, TwoNotificationsQueuedTogetherShowAQuarterOfAGameSecondApartAndNotWhilePaused)
    {
        ASSERT_EQ(bar->Anchors().size(), 6u);
        bar->Enqueue(Note("first"));
        bar->Enqueue(Note("second"));
        GameFrame(0);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"first"}));
        GameFrame(200);
        GameFrame(50);
        EXPECT_EQ(Shown().size(), 1u) << "250 ms is not past the interval";
        // Paused: the clock stands, however many frames pass.
        for (int i = 0; i < 5; ++i)
            GameFrame(0);
        EXPECT_EQ(Shown().size(), 1u);
        // The five frames before took 0.5 s of real time and changed nothing. A single game
        // millisecond is enough, so the interval follows the game clock.
        GameFrame(1);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "second"}));
    }

    // Six anchors hold six entries. Showing a seventh pushes out n0, which still has a question
    // open, so its last answer is applied: index 1 of two. The company's queue loses it as well.
    TEST_F(SideNotificationBarTest, ASeventhDismissesTheOldestWithItsDefaultAnswerAndTheOthersMoveUp)
    {
        const auto oldest = Note("n0", 2);
        // Ties the notification to the recording event. Without the id the default answer would
        // have no event to reach and the journal would stay empty.
        oldest->eventId = mrt::Str("ev_side");
        bar->Show(oldest, true);
        for (int i = 1; i < 6; ++i)
            bar->Show(Note(("n" + std::to_string(i)).c_str()), true);
        ASSERT_EQ(Shown().size(), 6u);
        const auto newest = bar->Show(Note("n6"), false);
        ASSERT_TRUE(newest);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5", "n6"}));
        EXPECT_EQ(journal->answers, (std::vector<std::pair<int32_t, bool>>{{1, true}})) << "the last answer, taken automatically";
        EXPECT_FALSE(world->company->notificationQueue->Contains(oldest));
        EXPECT_EQ(CountWith(LogLevel::Warning, "n0"), 1) << "several answers";
        // The newest stands at the last anchor once it arrives; the others moved up.
        GameFrame(0);
        // Compares place by place after the shift: n1 now stands at the first anchor and n6 at the
        // sixth. Checking just the newest would miss an entry that kept its old place.
        for (size_t i = 0; i < 6; ++i)
        {
            const VE::Vector3 at = bar->Visible()[i]->get_transform()->get_position();
            const VE::Vector3 anchor = bar->Anchors()[i]->get_position();
            EXPECT_FLOAT_EQ(at.y, anchor.y) << i;
        }
        EXPECT_TRUE(newest->isLive);
    }

    // The bar's slots as a column, 200 x 50 each, and the entries as large.
    void LayOutColumn(SideNotificationBar& bar)
    {
        mrt::As<VE::RectTransform>(bar.entryPrefab->get_transform())->set_sizeDelta(VE::Vector2(200, 50));
        for (size_t i = 0; i < bar.Anchors().size(); ++i)
        {
            bar.Anchors()[i]->set_sizeDelta(VE::Vector2(200, 50));
            // The places are 60 apart from the top down, at heights 600, 540, 480 and so on. With
            // entries 50 high this leaves gaps of 10, and the pointer heights in the tests below
            // refer to these values.
            bar.Anchors()[i]->set_position(VE::Vector3(1000, 600 - 60.0f * static_cast<float>(i), 0));
        }
    }

    // An entry leaves while the pointer rests on the column: the entries
    // below wait in their places (so a tap aimed at one meets it), until the
    // pointer leaves the entries and the place left, or for the bar's hold
    // at most; a pointer elsewhere lets them move up at once.
    TEST_F(SideNotificationBarTest, EntriesWaitToMoveUpWhileThePointerRestsOnThem)
    {
        LayOutColumn(*bar);
        const struct
        {
            const char* where;
            float y;       // the pointer's height (x 1000: on the column)
            bool waits;
        } cases[] = {
            {"on the second entry", 540, true},
            {"on the place the first left", 600, true},
            {"on the third entry", 480, true},
            {"below the entries", 420, false},
            {"beside the column", -1, false},
        };
        // Each case starts with a, b and c at 600, 540 and 480, and a is dismissed. If the pointer
        // holds the column, b and c stay at 540 and 480 and d waits. If not, they move to 600 and
        // 540 and d follows.
        for (const auto& c : cases)
        {
            bar->Clear();
            std::vector<mrt::Ref<SideNotificationEntry>> entries;
            for (const char* header : {"a", "b", "c"})
                entries.push_back(bar->Show(Note(header), true));
            // The pointer is placed before the dismissal, because the question is where it rests
            // when the entry leaves. A negative height selects a point 400 to the left of the
            // column.
            GetInputManager().SetMousePosition(c.y < 0 ? Vector2f(600, 540) : Vector2f(1000, c.y));
            bar->Dismiss(entries[0], false);
            bar->Enqueue(Note("d"));
            // Five frames bring 1500 game milliseconds, well past the interval, so d is not held
            // back by that. They last 0.5 s of real time.
            for (int i = 0; i < 5; ++i)
                GameFrame(300);
            EXPECT_EQ(Shown(), (std::vector<std::string>(c.waits ? std::vector<std::string>{"b", "c"} : std::vector<std::string>{"b", "c", "d"})))
                << c.where << ": the new entry comes once the others have moved up";
            EXPECT_FLOAT_EQ(entries[1]->get_transform()->get_position().y, c.waits ? 540.0f : 600.0f) << c.where;
            EXPECT_FLOAT_EQ(entries[2]->get_transform()->get_position().y, c.waits ? 480.0f : 540.0f) << c.where;
            // The pointer leaves: they move up, and the new entry follows them.
            GetInputManager().SetMousePosition(Vector2f(600, 540));
            // With the pointer beside the column the entries are released, and three frames leave
            // room for the move and then for the new entry.
            for (int i = 0; i < 3; ++i)
                GameFrame(300);
            EXPECT_FLOAT_EQ(entries[1]->get_transform()->get_position().y, 600.0f) << c.where;
            EXPECT_FLOAT_EQ(entries[2]->get_transform()->get_position().y, 540.0f) << c.where;
            EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "c", "d"})) << c.where;
        }
    }

    TEST_F(SideNotificationBarTest, APointerRestingOnTheEntriesHoldsThemUpForTheBarsHoldAtMost)
    {
        LayOutColumn(*bar);
        // Set to a round value so that frames of 0.1 s can be counted against it: nine make 0.9 s
        // and eleven make 1.1 s.
        bar->reflowHoldSeconds = 1.0f;
        std::vector<mrt::Ref<SideNotificationEntry>> entries;
        for (const char* header : {"a", "b"})
            entries.push_back(bar->Show(Note(header), true));
        GetInputManager().SetMousePosition(Vector2f(1000, 540));
        bar->Dismiss(entries[0], false);
        for (int i = 0; i < 9; ++i)
            GameFrame(0, 0.1);
        EXPECT_FLOAT_EQ(entries[1]->get_transform()->get_position().y, 540.0f) << "0.9 s: still held";
        GameFrame(0, 0.1);
        GameFrame(0, 0.1);
        EXPECT_FLOAT_EQ(entries[1]->get_transform()->get_position().y, 600.0f) << "the hold is over, the pointer resting or not";
        // Screens nobody sees hold nothing.
        const auto c = bar->Show(Note("c"), true);
        // Lets c settle in the second place, at 540, where the pointer still rests. On a visible
        // screen this would hold it there when b leaves.
        GameFrame(0);
        Game::AppRoot::ScreensUnseen = true;
        bar->Dismiss(entries[1], false);
        GameFrame(0);
        GameFrame(0);
        // The flag is static and would carry over into later tests, so it is reset before the
        // position is checked.
        Game::AppRoot::ScreensUnseen = false;
        EXPECT_FLOAT_EQ(c->get_transform()->get_position().y, 600.0f);
    }

    TEST_F(SideNotificationBarTest, AnExpiringNotificationWithThreeAnswersAppliesAnswerTwoAndWarns)
    {
        // Decisions open by themselves unless the player switched them off.
        director->Saves->SetNotificationSwitch(7, false);
        const auto n = Note("expiring", 3);
        n->eventId = mrt::Str("ev_side");
        bar->Show(n, true);
        // An entry lives for 30 s of game time. At 29 s it is still there and blinks, and the next
        // second ends it. Three answers have the indices 0 to 2, so the default answer recorded
        // below is 2.
        GameFrame(29000);
        EXPECT_EQ(Shown().size(), 1u);
        EXPECT_TRUE(bar->Visible()[0]->isBlinking) << "blinks in its last seconds";
        GameFrame(1000);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(journal->answers, (std::vector<std::pair<int32_t, bool>>{{2, true}}));
        EXPECT_EQ(CountWith(LogLevel::Warning, "expiring"), 1);
        // The entry leaves the list at once, but its object goes back to the pool later, so a few
        // frames pass before the pool is counted.
        for (int i = 0; i < 3; ++i)
            GameFrame(0);
        EXPECT_EQ(bar->PooledCount(), 1u) << "the entry is kept for the next notification";
        bar->Show(Note("again"), true);
        // The pool went from one to none, so the new notification reused the old object instead of
        // creating another.
        EXPECT_EQ(bar->PooledCount(), 0u);
    }

    TEST_F(SideNotificationBarTest, AMandatoryEntryRefusedOutsideTheGameIsRetriedEveryFrameAndDoesNotExpire)
    {
        const auto n = Note("kind_auto");
        n->category = 4;
        // The switch for category 4 makes the entry mandatory, which means that it tries to open
        // without a tap.
        director->Saves->SetNotificationSwitch(4, true);
        bar->Show(n, true);
        ASSERT_TRUE(bar->Visible()[0]->isMandatory);
        // No in-game state: refused, frame after frame, past its lifetime.
        for (int i = 0; i < 40; ++i)
            GameFrame(1000);
        EXPECT_EQ(Shown().size(), 1u);
        EXPECT_FALSE(bar->get_IsBlocking());

        InGame();
        GameFrame(0);
        EXPECT_TRUE(bar->get_IsBlocking());
        EXPECT_TRUE(director->IsPausedByInterface);
        EXPECT_FALSE(root->NoModalOpen());
        // The expansion ends after its second: the entry leaves without an answer.
        for (int i = 0; i < 11; ++i)
            GameFrame(0);
        EXPECT_FALSE(bar->get_IsBlocking());
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(journal->answers.empty());
    }

    // The notification settings page's switch of the category decides
    // whether an entry opens by itself.
    TEST_F(SideNotificationBarTest, AnEntryOpensByItselfByItsCategorysStoredSwitch)
    {
        struct Case
        {
            int32_t type;
            int32_t category;
            // The expected result. A type or category alone does not decide it: the rows differ in
            // both, and the stored switch has the last word.
            bool mandatory;
        } cases[] = {
            {13, 0, true},  // platform news: category 1, on by default
            {4, 0, false},  // any other type: category 8, off by default
            {4, 5, false},  // category 5, off by default
            {4, 2, false},  // switched off below
        };
        director->Saves->SetNotificationSwitch(2, false);
        for (const Case& c : cases)
        {
            const auto n = Note("kind");
            n->type = c.type;
            n->category = c.category;
            // Show is given the notification after type and category are set, since the entry
            // decides on being shown whether it is mandatory.
            EXPECT_EQ(bar->Show(n, true)->isMandatory, c.mandatory) << c.type << " " << c.category;
        }

        // In the game the mandatory one opens without a tap once its delay has passed.
        bar->Clear();
        InGame();
        const auto platformNews = Note("platform news");
        platformNews->type = 13;
        bar->Show(platformNews, true);
        // Waits for the opening instead of assuming the length of the delay, and stops after 10 s
        // at the latest, well within the 30 s after which an entry would expire.
        for (int i = 0; i < 10 && !bar->get_IsBlocking(); ++i)
            GameFrame(1000);
        EXPECT_TRUE(bar->get_IsBlocking());
    }

    TEST_F(SideNotificationBarTest, ASecondExpansionIsRefusedWithAWarningAndAClearGivesBackThePause)
    {
        InGame();
        const auto first = bar->Show(Note("a"), true);
        const auto second = bar->Show(Note("b"), true);
        // Tap reports whether the expansion began. The first tap takes the one place there is, and
        // the second is refused with a warning and leaves the pause as it was.
        EXPECT_TRUE(first->Tap());
        EXPECT_FALSE(second->Tap());
        EXPECT_EQ(CountWith(LogLevel::Warning, "already expanding"), 1);
        ASSERT_TRUE(director->IsPausedByInterface);
        // Clearing in the middle of an expansion has to undo what the expansion took. A pause left
        // behind would have no entry to release it.
        bar->Clear();
        EXPECT_FALSE(bar->get_IsBlocking());
        EXPECT_FALSE(director->IsPausedByInterface) << "the expansion's pause goes with it";
        EXPECT_TRUE(root->NoModalOpen());
    }

    // A screen of the flow that comes in while an entry expands keeps its
    // place: the entry is not opened over it but waits in the bar, and a
    // tap once the game's screen is back expands it again.
    TEST_F(SideNotificationBarTest, AnEntryThatEndsGrowingOverAnotherScreenWaitsForTheGame)
    {
        InGame();
        const auto entry = bar->Show(Note("a"), true);
        ASSERT_TRUE(entry->Tap());
        // The other screen arrives during the growth, after the tap was accepted. The state
        // therefore has to be checked again when the growth ends, not just at the tap.
        machine->ChangeState(mrt::Str(Game::UiStateNames::MainMenu), nullptr);
        // Twelve frames are 1.2 s, so the expansion has certainly reached its end and the entry
        // has had to decide between opening and waiting.
        for (int i = 0; i < 12; ++i)
            GameFrame(0);
        EXPECT_FALSE(bar->get_IsBlocking());
        EXPECT_EQ(Shown(), std::vector<std::string>{"a"}) << "the entry stays for the game's screen";
        EXPECT_TRUE(director->IsPausedByInterface) << "the screen that came in holds the pause";
        EXPECT_FALSE(entry->Tap()) << "no expansion over the other screen";

        machine->ChangeState(mrt::Str(Game::UiStateNames::InGame), nullptr);
        Frame();
        // The same entry can be tapped again, so giving up the first expansion has to restore its
        // tap handler.
        EXPECT_TRUE(entry->Tap());
        for (int i = 0; i < 12; ++i)
            GameFrame(0);
        EXPECT_TRUE(Shown().empty()) << "over the game's screen it opens and leaves the bar";
        EXPECT_TRUE(journal->answers.empty());
    }

    // The bar is placed in the scene before any game is up: it takes the
    // running game from the root and its answer applier and auto-show
    // question from the screen's installer (an expiring question's default
    // answer is applied on the game's clock), and a tap on an entry's
    // button expands it.
    TEST_F(SideNotificationBarTest, ABarLeftBareByTheSceneTakesTheRunningGameAndItsEntriesTakeTaps)
    {
        const mrt::Ref<Game::IGameSession> savedDirector = root->Director;
        // The bar finds the running game through the root when nobody has given it one, so the
        // root has to name this test's director for the time being.
        root->Director = director;
        // Undoes the wiring from SetUp. What the bar has afterwards comes from the installer and
        // the root.
        bar->runningGame = nullptr;
        bar->autoShow = nullptr;
        bar->effectsApplier = nullptr;
        Game::ScreenServices::GivePanelItsRecords(bar, *director);
        EXPECT_EQ(bar->effectsApplier.Get(), director->WeeklyProcessor.Get());
        EXPECT_TRUE(bar->autoShow);
        // Added to the prefab before an entry is made from it, so that entries created later carry
        // a button.
        bar->entryPrefab->get_gameObject()->AddComponent<VE::UI::Button>();
        InGame();
        director->Saves->SetNotificationSwitch(7, false);
        const auto n = Note("expiring", 3);
        n->eventId = mrt::Str("ev_side");
        bar->Enqueue(n);
        GameFrame(300);
        ASSERT_EQ(Shown(), std::vector<std::string>{"expiring"});
        // Another 30 s after it appeared, the entry expires. The answer reaches the journal
        // through the applier that the installer supplied.
        GameFrame(30000);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(journal->answers, (std::vector<std::pair<int32_t, bool>>{{2, true}}));

        const auto entry = bar->Show(Note("tapped"), true);
        ASSERT_TRUE(entry);
        const mrt::Ref<VE::UI::Button> button = entry->get_gameObject()->GetComponent<VE::UI::Button>();
        ASSERT_TRUE(button);
        // Invokes the button's own event instead of calling Tap, which checks that the entry has
        // connected itself to the button.
        button->get_onClick()->Invoke();
        EXPECT_TRUE(bar->get_IsBlocking());
        EXPECT_TRUE(director->IsPausedByInterface);
        bar->Clear();
        root->Director = savedDirector;
    }

    // The entry's button is what a player taps: its click expands the entry
    // (each pooled entry wires its own button once, when it wakes).
    TEST_F(SideNotificationBarTest, AClickOnTheEntrysButtonExpandsIt)
    {
        bar->entryPrefab->get_gameObject()->AddComponent<VE::UI::Button>();
        InGame();
        const auto entry = bar->Show(Note("a"), true);
        ASSERT_TRUE(entry);
        const auto button = entry->get_gameObject()->GetComponent<VE::UI::Button>();
        ASSERT_TRUE(button && button->get_onClick());
        button->get_onClick()->Invoke();
        EXPECT_TRUE(bar->get_IsBlocking());
        EXPECT_TRUE(director->IsPausedByInterface);
        // A second click on the same entry is ignored in silence. That differs from a tap on
        // another entry during an expansion, which is refused with a warning.
        button->get_onClick()->Invoke();
        EXPECT_EQ(CountWith(LogLevel::Warning, "already expanding"), 0) << "the expanding entry's tap handler is cleared";
    }

    // On a full screen the root's machine runs the flow's states (it never
    // names "InGame") and the screen's UI-state host the panels': the host's
    // state decides, so a tap in the game expands and one over another
    // screen is refused.
    TEST_F(SideNotificationBarTest, TheScreensUiStateNotTheFlowsStateDecidesWhetherAnEntryExpands)
    {
        InGame();
        // The root's machine leaves the game before the host is created, so the two disagree and
        // the first tap shows which one counts.
        machine->ChangeState(mrt::Str(Game::UiStateNames::MainMenu), nullptr);
        Frame();
        const mrt::Ref<Game::UiStateHost> states = Game::UiStateHost::Create(nullptr, nullptr);
        ASSERT_TRUE(states);
        const auto entry = bar->Show(Note("a"), true);
        EXPECT_TRUE(entry->Tap()) << "the screen stands in the game while the flow does not";
        bar->Clear();
        const auto other = bar->Show(Note("b"), true);
        // Now the host leaves the game as well. The root's machine has not changed since the first
        // tap, so the refusal comes from the host's state.
        states->machine->ChangeState(mrt::Str(Game::UiStateNames::MainMenu), nullptr);
        Frame();
        EXPECT_FALSE(other->Tap());
        EXPECT_FALSE(bar->get_IsBlocking());
        // The machine goes with the test, so that no later test finds it.
        VE::Object::DestroyImmediate(states->machine->get_gameObject(), false);
    }

    TEST_F(SideNotificationBarTest, SnapshotAndRestoreKeepOrderAndShownAtTimesThroughTheSaveText)
    {
        director->ElapsedGameMs = 1000;
        bar->Show(Note("old"), true);
        director->ElapsedGameMs = 5000;
        bar->Show(Note("new"), true);
        bar->Enqueue(Note("waiting"));
        // The state goes through text and back, as in a save file, so a field that the serializer
        // leaves out would be noticed.
        const std::string text = jsonser::JsonSerializer().Serialize(bar->CaptureState());
        const auto state = mrt::Cast<Game::SideNotificationState>(jsonser::JsonSerializer().Deserialize(text, mrt::TypeOf<Game::SideNotificationState>::Get()));

        // The restored game runs at 31 s: the first entry is past its 30 s.
        director->ElapsedGameMs = 31000;
        bar->RestoreState(state);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"old", "new"}));
        EXPECT_EQ(bar->Visible()[0]->shownAt, 1000.0);
        EXPECT_EQ(bar->Visible()[1]->shownAt, 5000.0);
        ASSERT_EQ(bar->Queued().size(), 1u);
        EXPECT_EQ(mrt::ToUtf8(bar->Queued()[0]->header), "waiting");
        // Capturing again has to give the same text, which covers the whole state and not just the
        // fields compared above.
        EXPECT_EQ(jsonser::JsonSerializer().Serialize(bar->CaptureState()), text);

        GameFrame(0);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"new", "waiting"})) << "the expired entry goes in the next frame";

        // Restoring nothing empties the bar, both the visible entries and the queue, instead of
        // keeping what was there.
        bar->RestoreState(nullptr);
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(bar->Queued().empty());
    }

    TEST_F(SideNotificationBarTest, TheCompanysSaveRecordCarriesTheBarAndARecordWithoutItClearsIt)
    {
        host->Register(bar, mrt::TypeOf<SideNotificationBar>::Get());
        // Sets up the root's holder of the interface state, through which the company's record
        // reaches the bar.
        Game::ScreenServices::RegisterAnswers(*root);
        ASSERT_TRUE(root->uiStateHolder);
        world->company->id = mrt::Str("company-1");
        // The company gets the root's data registry if it has none, before the record is written
        // and read back.
        if (!world->company->gameData)
            world->company->gameData = Game::AppRoot::Get()->DataRegistry;
        director->ElapsedGameMs = 2000;
        bar->Show(Note("shown"), true);
        bar->Enqueue(Note("waiting"));
        // As a save writes it and a load reads it.
        const std::string text = jsonser::JsonConvert::SerializeObjectText(director->ToSaveData(), director->RecordConverters(false));
        EXPECT_NE(text.find("\"uiState\":{"), std::string::npos) << "the record holds the bar's state";

        // The bar is emptied between writing and reading, so the entries found afterwards can only
        // come from the record.
        bar->RestoreState(nullptr);
        const mrt::Ref<Game::CompanySaveRecord> read = director->ReadRecord(mrt::Str(text), false, nullptr)->company;
        ASSERT_TRUE(read);
        world->company->FromSaveData(read);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"shown"}));
        ASSERT_EQ(bar->Queued().size(), 1u);
        EXPECT_EQ(bar->Visible()[0]->shownAt, 2000.0);

        // An older save, made before the bar's state was kept.
        read->uiState = nullptr;
        world->company->FromSaveData(read);
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(bar->Queued().empty());
        // Removes the holder again, since it leads to this test's bar, which goes away in
        // TearDown.
        root->uiStateHolder = nullptr;
    }

    TEST_F(SideNotificationBarTest, TheFlowsSideNotificationsReachTheBarsQueue)
    {
        Game::ScreenServices::RegisterAnswers(*root);
        auto list = mrt::New<mrt::List<mrt::Ref<Notification>>>();
        list->Add(Note("from the flow"));
        // Takes the route the flow uses: the interface looked up on the host and not the bar
        // directly. The notifications go into the queue and appear in the next frame, and the
        // first one has no interval to wait for.
        root->Panels->GetPanel<Game::ISideNotificationPanel>()->Show(list);
        ASSERT_EQ(bar->Queued().size(), 1u);
        GameFrame(0);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"from the flow"}));
    }
}

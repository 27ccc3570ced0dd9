/*
 * Drives the game-facing sign-in, achievement, score and leaderboard calls against a fake social
 * kit, and checks what the caller hears and at which moment. A request goes through the platform
 * to the kit, which completes it on a thread of its own; most answers then wait in a queue from
 * which one record runs per frame. The tests therefore wait for the kit first and step the queue
 * afterwards, and check in between that nothing arrived early. Some answers skip the queue, such
 * as those given without a kit or before sign-in, and the score list. Caches, the active platform
 * and the installed kit are shared by the whole process, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Platform/ManagedRuntime/Box.h"
#include "Runtime/Mono/MonoManager.h"
#include "managed/engine/GameCenter/GameCenterPlatform.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace gamecentertests
{
    using namespace VezozEngine::SocialPlatforms;
    using GameCenter::GameCenterPlatform;

    void FillOptions(EngineStartOptions& options) { AddEngineAssemblies(options); }
    // A static object, constructed before the tests run, so FillOptions is handed over in time for
    // the engine's start.
    const EngineTestSetup s_Setup(&FillOptions);

    // The data that the expectations below count on: Cy (G:3) is the one friend, and the second of
    // two descriptions is hidden and worth 50 points. The friend flags inside the player entries
    // are all false, so a friend result has to come from friendIDs.
    socialkit::Options KitOptions()
    {
        socialkit::Options o;
        o.localPlayer = {"Ada", "G:1001", false};
        o.underage = true;
        o.players = {{"Ben", "G:2", false}, {"Cy", "G:3", false}, {"Di", "G:4", false}};
        o.friendIDs = {"G:3"};
        o.descriptions = {{"first_hire", "First hire", "You hired someone", "Hire someone", false, 10},
                          {"big_studio", "Big studio", "Twenty on staff", "Grow the studio", true, 50}};
        return o;
    }

    // Resets the shared state before and after each test. Installing the kit is left to the test,
    // so that it can change the options first or run without a kit.
    class GameCenterPlatformTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The engine comes up first, because the steps below use its script manager; TearDown
            // takes it down last for the same reason.
            EngineTest::EngineFixture::SetUp();
            RegisterGameCenterBindings();
            MonoManager& scripts = GetMonoManager();
            // A negative index means the assembly is not in the list yet. The check keeps the name
            // from being added again for every test that shares the script manager.
            if (scripts.FindAssemblyIndex(kGameCenterModuleAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(kGameCenterModuleAssembly);
                scripts.LoadAssemblies();
            }
            ResetGameCenterForTests();
            GameCenterPlatform::ResetState();
            ActivePlatform::Reset();
        }
        void TearDown() override
        {
            // The kit completes on another thread. Without this wait a late completion could queue
            // its answer after the reset below and show up in the next test.
            if (kit)
                kit->WaitIdle();
            ResetGameCenterForTests();
            // Drops the installed reference; the next line drops the fixture's own.
            socialkit::Kit::Install(nullptr);
            kit.reset();
            GameCenterPlatform::ResetState();
            ActivePlatform::Reset();
            EngineTest::EngineFixture::TearDown();
        }

        // The fixture and the installed slot share one kit, so delays and errors set through the
        // kit member affect the engine's requests.
        void InstallKit(socialkit::Options options = KitOptions())
        {
            kit = std::make_shared<socialkit::Kit>(std::move(options));
            socialkit::Kit::Install(kit);
        }

        // One frame of the step, after the kit has answered what was asked.
        void Step()
        {
            // No kit is a valid state here. With one, the wait ensures that its answers are queued
            // before the single record below is run; if three are queued, two remain afterwards.
            if (kit)
                kit->WaitIdle();
            RunOneGameCenterCallback();
        }
        // Takes exactly limit steps and does not look at the queue's length, so limit must be at
        // least the number of records expected. The usual 2 covers one answer with a step to
        // spare.
        void StepUntilEmpty(int limit = 20)
        {
            for (int i = 0; i < limit; ++i)
                Step();
        }

        // The starting point for tests that need a signed-in user. The callback writes to a local
        // by reference, so it has to run within these steps, before the helper returns.
        void SignIn()
        {
            bool done = false;
            Social::get_localUser()->Authenticate(mrt::Action<bool>::FromCallable([&](bool ok) { done = ok; }));
            StepUntilEmpty(3);
            ASSERT_TRUE(done);
        }

        // Null until InstallKit is called, and again after TearDown.
        std::shared_ptr<socialkit::Kit> kit;
    };

    // A callback that records what it was told.
    struct BoolRecorder
    {
        // Grows by one entry per answer, so one recorder can serve several requests and show their
        // order as well as their results.
        std::vector<bool> calls;
        mrt::Ref<BoolCallback> Callback()
        {
            // Captures this, so the recorder must outlive every callback made from it, including
            // those still waiting in the queue.
            return BoolCallback::FromCallable([this](bool value) { calls.push_back(value); });
        }
    };

// The answer arrives inside the Authenticate call itself, which is why there is no step before the
// first check.
TEST_F(GameCenterPlatformTest, WithoutTheKitSignInAnswersAtOnceThatItIsNotSupported)
{
    std::vector<std::pair<bool, std::string>> answers;
    Social::get_localUser()->Authenticate(LocalUser::AuthenticateDone::FromCallable(
        [&](bool ok, mrt::Ref<mrt::String> error) { answers.push_back({ok, error ? mrt::ToUtf8(error) : "<null>"}); }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_EQ(answers[0].second, "GameCenter is not supported");
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
    EXPECT_FALSE(Social::get_localUser()->get_authenticated());
    // The stored callback was used once and cleared.
    GameCenterPlatform::AuthenticateCallbackWrapper(0, mrt::Str("again"));
    // Still one entry: the second run of the wrapper found no callback to call.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(mrt::ToUtf8(Social::get_localUser()->get_userName()), "");
}

// Follows one sign-in through its stages: asked, completed by the kit, queued, and delivered by a
// step.
TEST_F(GameCenterPlatformTest, SignInThroughTheKitArrivesQueuedAndFillsTheLocalUser)
{
    InstallKit();
    std::vector<bool> answers;
    Social::get_localUser()->Authenticate(mrt::Action<bool>::FromCallable([&](bool ok) { answers.push_back(ok); }));
    // Checked here and again after the kit is idle, to tell a direct answer from one delivered on
    // the kit's thread.
    EXPECT_TRUE(answers.empty());
    kit->WaitIdle();
    EXPECT_TRUE(answers.empty()) << "the answer waits for the step";
    ASSERT_EQ(GameCenterQueuedCallbackCount(), 1u);
    Step();
    ASSERT_EQ(answers, std::vector<bool>{true});
    mrt::Ref<LocalUser> user = Social::get_localUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(mrt::ToUtf8(user->get_userName()), "Ada");
    EXPECT_EQ(mrt::ToUtf8(user->get_id()), "G:1001");
    EXPECT_TRUE(user->get_underage());
    ASSERT_TRUE(user->get_image());
    // The width tells the pictures apart: the kit's photos are 32 wide, the default image 76.
    EXPECT_EQ(user->get_image()->get_width(), 32) << "the kit's photo, not the default image";

    // Signed in already: one immediate answer and no handler installed again.
    const size_t requests = kit->Requests().size();
    Social::get_localUser()->Authenticate(mrt::Action<bool>::FromCallable([&](bool ok) { answers.push_back(ok); }));
    // No step was taken since the call, so the second true came directly.
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(kit->Requests().size(), requests);
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
}

// The screen splits the sign-in in two: the kit first hands over a screen to show, and the real
// answer follows once that screen is finished.
TEST_F(GameCenterPlatformTest, ASignInScreenTakesTheFocusUntilTheHandlerIsCalledWithoutIt)
{
    socialkit::Options options = KitOptions();
    options.signInScreen = true;
    InstallKit(options);
    bool signedIn = false;
    Social::get_localUser()->Authenticate(mrt::Action<bool>::FromCallable([&](bool ok) { signedIn = ok; }));
    kit->WaitIdle();
    EXPECT_TRUE(IsGameCenterSignInScreenShown());
    // 0 means the game was asked to give up the focus and 1 that it was given back, as checked
    // after the screen closes.
    EXPECT_EQ(GameCenterLastFocusRequest(), 0);
    ASSERT_TRUE(kit->TopScreen());
    EXPECT_EQ(kit->TopScreen()->kind, "sign-in");
    // Showing the screen is not an answer, so the game's callback has nothing queued yet.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);

    ASSERT_TRUE(kit->FinishScreen());
    // Finishing the screen sets off further work in the kit; the sign-in result and the focus
    // change are checked after that has settled.
    kit->WaitIdle();
    EXPECT_FALSE(IsGameCenterSignInScreenShown());
    EXPECT_EQ(GameCenterLastFocusRequest(), 1);
    Step();
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(kit->ScreenLog(), (std::vector<std::string>{"presented sign-in", "dismissed sign-in"}));
}

// The text injected into the kit must reach the two-argument callback unchanged, together with
// false.
TEST_F(GameCenterPlatformTest, AFailedSignInPassesTheErrorsDescription)
{
    InstallKit();
    kit->InjectError("authenticate", "The network is down");
    std::vector<std::string> errors;
    Social::get_localUser()->Authenticate(LocalUser::AuthenticateDone::FromCallable(
        [&](bool ok, mrt::Ref<mrt::String> error) { errors.push_back(std::string(ok ? "ok " : "failed ") + (error ? mrt::ToUtf8(error) : "")); }));
    StepUntilEmpty(2);
    EXPECT_EQ(errors, std::vector<std::string>{"failed The network is down"});
}

TEST_F(GameCenterPlatformTest, WhileSignedOutEveryUserImageIsANewDefaultImage)
{
    InstallKit();
    mrt::Ref<mrt::Object> first = GetGameCenterLocalPlayer().GetUserImage();
    mrt::Ref<mrt::Object> second = GetGameCenterLocalPlayer().GetUserImage();
    ASSERT_TRUE(first && second);
    // Compares object identity: each call makes a fresh texture, so changing one picture cannot
    // affect another holder.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(mrt::As<VezozEngine::Texture2D>(first)->get_width(), 76);
    EXPECT_EQ(mrt::As<VezozEngine::Texture2D>(first)->get_height(), 76);
}

// Queues three answers before running any, then runs them one at a time to show order, pace and
// what an exception does to the rest.
TEST_F(GameCenterPlatformTest, QueuedRecordsRunOnePerFrameOldestFirstAndSurviveAThrowingCallback)
{
    InstallKit();
    SignIn();
    std::vector<std::string> order;
    // The returned callback notes its name before it throws, so "a" appears in the order even
    // though that callback fails.
    auto report = [&](const char* name, bool throws) {
        return BoolCallback::FromCallable([&order, name, throws](bool) {
            order.push_back(name);
            if (throws)
                mrt::Throw<mrt::InvalidOperationException>(mrt::Str("a callback that fails"));
        });
    };
    // Three answers queued together (each report completes on the kit).
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, report("a", true));
    // Waiting after each report fixes the order in which the answers are queued. Sent together,
    // they would depend on how the kit's completions happen to fall.
    kit->WaitIdle();
    Social::ReportProgress(mrt::Str("big_studio"), 100.0, report("b", false));
    kit->WaitIdle();
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, report("c", false));
    kit->WaitIdle();
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 3u);
    // Calls the queue directly instead of Step, since the kit is already idle and exactly one
    // record should run.
    RunOneGameCenterCallback();
    EXPECT_EQ(order, std::vector<std::string>{"a"});
    // The exception ends up in the log instead of reaching this test, and the failed record is
    // gone: the next call runs "b".
    EXPECT_TRUE(Logged("a callback that fails"));
    RunOneGameCenterCallback();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    RunOneGameCenterCallback();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
}

// Shows that queuing from within a running callback neither blocks nor runs the new record in the
// same frame.
TEST_F(GameCenterPlatformTest, ACallbackQueuingFromInsideTheStepRunsAFrameLater)
{
    InstallKit();
    SignIn();
    std::vector<std::string> order;
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, BoolCallback::FromCallable([&](bool) {
        order.push_back("outer");
        // The step holds the queue's lock: this queues under it.
        ScriptingInvocation arguments = GameCenterArguments();
        // Stands for the success flag that the reset callback receives, hence "inner 1".
        arguments.AddInt(1);
        QueueGameCenterCallback("TriggerResetAchievementCallback", GameCenterCallbackHandle(), arguments);
    }));
    kit->WaitIdle();
    GameCenterPlatform::ResetAllAchievements(BoolCallback::FromCallable([&](bool ok) { order.push_back(ok ? "inner 1" : "inner 0"); }));
    kit->WaitIdle();
    // Two records: the progress answer and the reset answer.
    RunOneGameCenterCallback();
    EXPECT_EQ(order, std::vector<std::string>{"outer"});
    RunOneGameCenterCallback();
    RunOneGameCenterCallback();
    // The queue goes from progress and reset to reset and the new record after "outer" runs, and
    // each of the two then takes its own frame. The reset callback answers both, so it stays
    // stored after its first use.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner 1", "inner 1"}));
}

// The data is written into the caches as the kit completes, while the caller's callback waits for
// a frame.
TEST_F(GameCenterPlatformTest, FriendsAndUsersArriveClearedSetThenCompleted)
{
    socialkit::Options options = KitOptions();
    options.friendIDs.clear();
    InstallKit(options);
    SignIn();
    BoolRecorder friends;
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    platform.LoadFriends(Social::get_localUser(), friends.Callback());
    kit->WaitIdle();
    // Read before any step: the cache has already been replaced by an empty array.
    EXPECT_EQ(GameCenterPlatform::s_FriendsCache->Length(), 0);
    EXPECT_TRUE(friends.calls.empty()) << "the completion waits for a later frame";
    Step();
    EXPECT_EQ(friends.calls, std::vector<bool>{true});

    // Users: the fake completes the photos of 2, 0, 1 in that order.
    kit->SetDelay("photo:G:2", 90);
    // With 90, 150 and 10 the photos finish as G:4, G:2, G:3. The results must still sit in the
    // order of the requested IDs, so slot 2 is Di.
    kit->SetDelay("photo:G:3", 150);
    kit->SetDelay("photo:G:4", 10);
    std::vector<mrt::Ref<UserProfileArray>> loaded;
    auto ids = StringArray::From({mrt::Str("G:2"), mrt::Str("G:3"), mrt::Str("G:4")});
    platform.LoadUsers(ids, UsersCallback::FromCallable([&](mrt::Ref<UserProfileArray> users) { loaded.push_back(users); }));
    kit->WaitIdle();
    ASSERT_EQ(GameCenterPlatform::s_UsersCache->Length(), 3);
    EXPECT_EQ(mrt::ToUtf8((*GameCenterPlatform::s_UsersCache)[2]->get_userName()), "Di");
    // Three photos lead to one completion, queued once the last of them is in.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 1u);
    Step();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ((*loaded[0])[0]->get_image()->get_width(), 32) << "each photo replaced the default image";

    // A null or empty list: no clearing, only the completion.
    GameCenterPlatform::s_UsersCache = UserProfileArray::New(5);
    platform.LoadUsers(nullptr, UsersCallback::FromCallable([&](mrt::Ref<UserProfileArray> users) { loaded.push_back(users); }));
    kit->WaitIdle();
    Step();
    ASSERT_EQ(loaded.size(), 2u);
    // The planted array of five comes back as it was. Clearing for a new result would have
    // replaced it.
    EXPECT_EQ(loaded[1]->Length(), 5);
}

TEST_F(GameCenterPlatformTest, UsersByIdentifierAreFriendsByTheFriendSetAndAFailedLookupOnlyCompletes)
{
    InstallKit();
    SignIn();
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    std::vector<mrt::Ref<UserProfileArray>> loaded;
    auto ids = StringArray::From({mrt::Str("G:2"), mrt::Str("G:3")});
    // Fails one photo out of two, to show that the load neither stalls on it nor loses the other
    // user.
    kit->InjectError("photo:G:2", "no photo");
    platform.LoadUsers(ids, UsersCallback::FromCallable([&](mrt::Ref<UserProfileArray> users) { loaded.push_back(users); }));
    kit->WaitIdle();
    Step();
    ASSERT_EQ(loaded.size(), 1u);
    // Ben is not in friendIDs and Cy is, and the two flags follow that list.
    EXPECT_FALSE((*loaded[0])[0]->get_isFriend());
    EXPECT_TRUE((*loaded[0])[1]->get_isFriend());
    EXPECT_EQ((*loaded[0])[0]->get_image()->get_width(), 76) << "a failed photo sends the default image and still counts";

    // The photo error stays injected until it is cleared, so it is removed before the next failure
    // is set up.
    kit->ClearErrors();
    kit->InjectError("loadPlayers", "lookup failed");
    // A marker of length 1: clearing for the two requested IDs would have made the length 2.
    GameCenterPlatform::s_UsersCache = UserProfileArray::New(1);
    platform.LoadUsers(ids, UsersCallback::FromCallable([&](mrt::Ref<UserProfileArray> users) { loaded.push_back(users); }));
    kit->WaitIdle();
    EXPECT_EQ(GameCenterPlatform::s_UsersCache->Length(), 1) << "nothing cleared";
    Step();
    ASSERT_EQ(loaded.size(), 2u);

    // A friends lookup error counts as an empty list.
    kit->InjectError("loadFriends", "friends failed");
    BoolRecorder friends;
    platform.LoadFriends(Social::get_localUser(), friends.Callback());
    kit->WaitIdle();
    Step();
    // The caller hears true even though the lookup failed; the failure shows as an empty friends
    // list.
    EXPECT_EQ(friends.calls, std::vector<bool>{true});
    EXPECT_EQ(Social::get_localUser()->get_friends()->Length(), 0);
}

// Follows one achievement through reports of 50, 50, 100 and 100. Those that raise the cached
// percentage are sent and answer true; the repeats are not sent and answer false.
TEST_F(GameCenterPlatformTest, ProgressGoesThroughTheCache)
{
    InstallKit();
    SignIn();
    BoolRecorder answers;
    // The first report loads every achievement first.
    Social::ReportProgress(mrt::Str("first_hire"), 50.0, answers.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(answers.calls, std::vector<bool>{true});
    EXPECT_EQ(GameCenterCachedProgress("first_hire"), 50.0);
    // 50 again: nothing above the cache, no request.
    const size_t requests = kit->Requests().size();
    Social::ReportProgress(mrt::Str("first_hire"), 50.0, answers.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(answers.calls, (std::vector<bool>{true, false}));
    // The request count is unchanged, so the false came from the cache and not from the kit.
    EXPECT_EQ(kit->Requests().size(), requests);

    Social::ReportProgress(mrt::Str("first_hire"), 100.0, answers.Callback());
    StepUntilEmpty(2);
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, answers.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(answers.calls, (std::vector<bool>{true, false, true, false}));

    // A refused report answers 0 and the cache keeps the new percentage.
    kit->InjectError("reportAchievements", "refused");
    Social::ReportProgress(mrt::Str("big_studio"), 30.0, answers.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(answers.calls.back(), false);
    // The cache is raised to 30 even though the kit refused the report.
    EXPECT_EQ(GameCenterCachedProgress("big_studio"), 30.0);
}

// The first report needs the list of achievements. When that load fails, the caller hears false
// and no cache is created, which sets this apart from a refused report.
TEST_F(GameCenterPlatformTest, AFirstReportWhoseLoadFailsAnswersFalse)
{
    InstallKit();
    SignIn();
    kit->InjectError("loadAchievements", "load failed");
    BoolRecorder answers;
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, answers.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(answers.calls, std::vector<bool>{false});
    EXPECT_FALSE(GameCenterAchievementCacheExists());
}

TEST_F(GameCenterPlatformTest, TheBannerSwitchMarksLaterReports)
{
    InstallKit();
    SignIn();
    // Must come before the report, since a report is marked with the switch's state at the time it
    // is made.
    GameCenterPlatform::ShowDefaultAchievementCompletionBanner(true);
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, nullptr);
    StepUntilEmpty(2);
    const std::vector<std::string> requests = kit->Requests();
    // Searches the whole list, because the first report also causes a load request of its own.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "reportAchievements first_hire=100 banner"), requests.end());
}

TEST_F(GameCenterPlatformTest, AchievementsLoadDescriptionsAndReset)
{
    InstallKit();
    SignIn();
    // Gives the kit something to list. The load below then returns one achievement although two
    // are described, so described but unreported ones are left out.
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, nullptr);
    StepUntilEmpty(2);
    std::vector<mrt::Ref<AchievementArray>> loads;
    Social::LoadAchievements(AchievementsCallback::FromCallable([&](mrt::Ref<AchievementArray> list) { loads.push_back(list); }));
    StepUntilEmpty(2);
    ASSERT_EQ(loads.size(), 1u);
    ASSERT_EQ(loads[0]->Length(), 1);
    EXPECT_EQ(mrt::ToUtf8((*loads[0])[0]->get_id()), "first_hire");
    EXPECT_TRUE((*loads[0])[0]->get_completed());

    std::vector<mrt::Ref<AchievementDescriptionArray>> descriptions;
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    platform.LoadAchievementDescriptions(DescriptionsCallback::FromCallable([&](mrt::Ref<AchievementDescriptionArray> d) { descriptions.push_back(d); }));
    kit->WaitIdle();
    // The descriptions are in the cache before the step; the step delivers the callback.
    EXPECT_EQ(GameCenterPlatform::s_AchievementDescriptionCache->Length(), 2);
    Step();
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(mrt::ToUtf8((*descriptions[0])[1]->get_title()), "Big studio");
    EXPECT_TRUE((*descriptions[0])[1]->get_hidden());
    EXPECT_EQ((*descriptions[0])[1]->get_points(), 50);
    EXPECT_TRUE((*descriptions[0])[0]->get_image());

    BoolRecorder reset;
    GameCenterPlatform::ResetAllAchievements(reset.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(reset.calls, std::vector<bool>{true});
    EXPECT_EQ(GameCenterCachedProgress("first_hire"), 100.0) << "the reset leaves the cache";
    kit->InjectError("reset", "no");
    GameCenterPlatform::ResetAllAchievements(reset.Callback());
    StepUntilEmpty(2);
    // One recorder serves both resets, so the failed one adds false after the earlier true.
    EXPECT_EQ(reset.calls, (std::vector<bool>{true, false}));
}

// An empty result still counts as an answer: the cache is replaced by a zero-length array at once
// and the callback runs a frame later.
TEST_F(GameCenterPlatformTest, ZeroDescriptionsClearNowAndCompleteLater)
{
    socialkit::Options options = KitOptions();
    options.descriptions.clear();
    InstallKit(options);
    SignIn();
    int calls = 0;
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    platform.LoadAchievementDescriptions(DescriptionsCallback::FromCallable([&](mrt::Ref<AchievementDescriptionArray> d) {
        ++calls;
        EXPECT_EQ(d->Length(), 0);
    }));
    kit->WaitIdle();
    EXPECT_EQ(GameCenterPlatform::s_AchievementDescriptionCache->Length(), 0);
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_EQ(calls, 1);
}

// The screen opens and closes within the calls themselves, so no step is needed between the
// checks.
TEST_F(GameCenterPlatformTest, TheAchievementsScreenTakesTheFocusWhileShown)
{
    InstallKit();
    SignIn();
    Social::ShowAchievementsUI();
    ASSERT_TRUE(kit->TopScreen());
    // The achievements screen is view state 1; the general leaderboard screen, tested further
    // down, is 0.
    EXPECT_EQ(kit->TopScreen()->viewState, 1);
    EXPECT_EQ(GameCenterLastFocusRequest(), 0);
    // The engine holds on to the screen while it is shown and lets go of it once it is finished.
    EXPECT_TRUE(GameCenterAchievementScreenOwned());
    ASSERT_TRUE(kit->FinishScreen());
    EXPECT_EQ(GameCenterLastFocusRequest(), 1);
    EXPECT_FALSE(GameCenterAchievementScreenOwned());
    EXPECT_EQ(kit->ScreenLog(), (std::vector<std::string>{"presented achievements", "dismissed achievements"}));
}

TEST_F(GameCenterPlatformTest, ScoresKeepTheirSixtyFourBits)
{
    InstallKit();
    SignIn();
    BoolRecorder reported;
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    // 2 to the power 32 plus 5 is 4294967301. Cut to 32 bits anywhere on the way, it would come
    // back as 5.
    platform.ReportScore((int64_t(1) << 32) + 5, mrt::Str("weekly"), reported.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(reported.calls, std::vector<bool>{true});
    socialkit::Score s;
    s.value = (int64_t(1) << 32) + 5;
    const GcScoreDataNative data = ScoreToGcScoreData(s);
    // The same number in halves: 1 times 4294967296 plus 5.
    EXPECT_EQ(data.valueLow, 5u);
    EXPECT_EQ(data.valueHigh, 1);

    std::vector<mrt::Ref<ScoreArray>> loaded;
    platform.LoadScores(mrt::Str("weekly"), ScoresCallback::FromCallable([&](mrt::Ref<ScoreArray> scores) { loaded.push_back(scores); }));
    kit->WaitIdle();
    // Reached without a step: this overload hands its scores over directly and not through the
    // queue.
    ASSERT_EQ(loaded.size(), 1u) << "the loader's answer comes at once";
    ASSERT_EQ(loaded[0]->Length(), 1);
    EXPECT_EQ((*loaded[0])[0]->get_value(), (int64_t(1) << 32) + 5);
    const std::vector<std::string> requests = kit->Requests();
    // Loading by identifier asks for a single place, starting at 1, over all time and with no
    // player filter.
    EXPECT_EQ(requests.back(), "loadScores weekly from 1 count 1 time 2 players 0");

    kit->InjectError("reportScores", "no");
    platform.ReportScore(7, mrt::Str("weekly"), reported.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(reported.calls, (std::vector<bool>{true, false}));
}

// Feeds the wrapper with hand-made halves, so no kit or sign-in is needed.
TEST_F(GameCenterPlatformTest, ScoreHalvesJoinAsSignedSixtyFourBits)
{
    struct Case
    {
        uint32_t low;
        int32_t high;
        int64_t value;
    };
    // The low half must join as unsigned: 0xFFFFFFFF with high 0 is 4294967295, where sign
    // extension would give -1. The high half carries the sign: -1 with low 0 is -4294967296.
    for (const Case& c : {Case{0xFFFFFFFFu, 0, 4294967295LL}, Case{0, -1, -4294967296LL}, Case{5, 1, 4294967301LL}})
    {
        GameCenter::GcScoreData data;
        data.m_ValueLow = c.low;
        data.m_ValueHigh = c.high;
        auto array = GameCenter::GcScoreDataArray::From({mrt::BoxValue(data)});
        std::vector<int64_t> values;
        GameCenterPlatform::ScoreLoaderCallbackWrapper(
            ScoresCallback::FromCallable([&](mrt::Ref<ScoreArray> scores) { values.push_back((*scores)[0]->get_value()); }), array);
        EXPECT_EQ(values, std::vector<int64_t>{c.value});
    }
}

// Runs three loads on separate leaderboards: one that succeeds, one that fails, and one disposed
// while still running.
TEST_F(GameCenterPlatformTest, LeaderboardLoadsFillTheRecordAndOutliveDispose)
{
    InstallKit();
    SignIn();
    // The lower score is added first, so finding 1200 in front shows that the result is ordered by
    // value and not by arrival.
    kit->AddScore({"weekly", 900, 0, "900", {"Ben", "G:2", false}, 0});
    kit->AddScore({"weekly", 1200, 0, "1200", {"Ada", "G:1001", false}, 0});
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    auto board = platform.CreateLeaderboard();
    board->set_id(mrt::Str("weekly"));
    board->SetUserFilter(StringArray::From({mrt::Str("G:2"), mrt::Str("G:1001")}));
    // Holds the player lookup back long enough for GetLoading to be asked while it is still
    // running.
    kit->SetDelay("loadPlayers", 50);
    BoolRecorder done;
    platform.LoadScores(board, done.Callback());
    EXPECT_FALSE(platform.GetLoading(board)) << "false until the players are looked up";
    kit->WaitIdle();
    Step();
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    ASSERT_EQ(board->get_scores()->Length(), 2);
    EXPECT_EQ((*board->get_scores())[0]->get_value(), 1200);
    EXPECT_EQ(board->get_maxRange(), 2u);
    EXPECT_EQ(mrt::ToUtf8(board->get_title()), "weekly");
    // The local player is Ada, G:1001, so her 1200 is the local score.
    EXPECT_EQ(board->get_localUserScore()->get_value(), 1200);

    // An error in leaderboard mode reports 0 and sets nothing.
    auto second = platform.CreateLeaderboard();
    second->set_id(mrt::Str("weekly"));
    kit->InjectError("loadScores", "no scores");
    platform.LoadScores(second, done.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(done.calls, (std::vector<bool>{true, false}));
    // Scores and title still have the values of a new record, so a failed load leaves the
    // leaderboard untouched.
    EXPECT_EQ(second->get_scores()->Length(), 0);
    EXPECT_EQ(mrt::ToUtf8(second->get_title()), kPlaceholderLeaderboardID);

    // Disposed while its load runs: the handle goes once the load is done.
    kit->ClearErrors();
    kit->SetDelay("loadScores", 60);
    auto third = platform.CreateLeaderboard();
    third->set_id(mrt::Str("weekly"));
    // Taken before the load starts, so the difference counts the one handle that the third load
    // creates.
    const int32_t live = GcLeaderboardLiveHandleCount();
    platform.LoadScores(third, done.Callback());
    (*GameCenterPlatform::s_LeaderboardLoads)[2]->Dispose();
    // The load has been disposed, yet its handle still counts because the delayed request is using
    // it.
    EXPECT_EQ(GcLeaderboardLiveHandleCount(), live + 1);
    kit->WaitIdle();
    StepUntilEmpty(2);
    EXPECT_EQ(GcLeaderboardLiveHandleCount(), live);
    // The scores arrive even though the load was disposed before they were ready.
    EXPECT_EQ(third->get_scores()->Length(), 2);
}

TEST_F(GameCenterPlatformTest, APlayerLookupErrorLeavesTheLeaderboardUnfiltered)
{
    InstallKit();
    SignIn();
    kit->AddScore({"weekly", 900, 0, "900", {"Ben", "G:2", false}, 0});
    kit->InjectError("loadPlayers", "unknown");
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    auto board = platform.CreateLeaderboard();
    board->set_id(mrt::Str("weekly"));
    board->SetUserFilter(StringArray::From({mrt::Str("G:9")}));
    BoolRecorder done;
    platform.LoadScores(board, done.Callback());
    StepUntilEmpty(2);
    EXPECT_EQ(done.calls, std::vector<bool>{true});
    // The request falls back to the record's default range, places 1 to 10, with no players named,
    // and the load still completes with true.
    EXPECT_EQ(kit->Requests().back(), "loadScores weekly from 1 count 10 time 2 players 0");
}

// Compares the static call, which passes an identifier and a time scope, with the member call
// without arguments, which leaves both unset on the screen.
TEST_F(GameCenterPlatformTest, LeaderboardScreensSetTheIdentifierOnlyWhenOneIsNamed)
{
    InstallKit();
    SignIn();
    GameCenterPlatform::ShowLeaderboardUI(mrt::Str(""), TimeScope::Week);
    ASSERT_TRUE(kit->TopScreen());
    EXPECT_TRUE(kit->TopScreen()->leaderboardIdentifierSet);
    EXPECT_EQ(kit->TopScreen()->leaderboardIdentifier, "");
    // Week reaches the screen as its enum number, 1.
    EXPECT_EQ(kit->TopScreen()->leaderboardTimeScope, 1);
    kit->FinishScreen();
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    platform.ShowLeaderboardUI();
    ASSERT_TRUE(kit->TopScreen());
    EXPECT_EQ(kit->TopScreen()->viewState, 0);
    EXPECT_FALSE(kit->TopScreen()->leaderboardIdentifierSet);
    EXPECT_FALSE(kit->TopScreen()->timeScopeSet);
    kit->FinishScreen();
    EXPECT_EQ(GameCenterLastFocusRequest(), 1);
}

TEST_F(GameCenterPlatformTest, BeforeSignInTheOperationsAnswerAtOnceWithoutTheEngine)
{
    InstallKit();
    // Empties the log, so the count further down covers just the calls made by this test.
    TakeLog();
    std::vector<int32_t> lengths;
    Social::LoadAchievements(AchievementsCallback::FromCallable([&](mrt::Ref<AchievementArray> list) { lengths.push_back(list->Length()); }));
    EXPECT_EQ(lengths, std::vector<int32_t>{0});
    std::vector<std::string> log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(GameCenterPlatform::kMustAuthenticate)), 1);
    BoolRecorder progress;
    Social::ReportProgress(mrt::Str("first_hire"), 100.0, progress.Callback());
    EXPECT_EQ(progress.calls, std::vector<bool>{false});
    auto platformRef = mrt::New<GameCenterPlatform>();
    GameCenterPlatform& platform = *platformRef;
    EXPECT_FALSE(platform.GetLoading(mrt::Str("not a leaderboard")));
    kit->WaitIdle();
    // Nothing reached the kit: the calls above were answered by the platform itself.
    EXPECT_TRUE(kit->Requests().empty());
}

// Covers the gap between the kit's completion and the queued answer: fetching the local user in
// that gap already fills the record from the engine.
TEST_F(GameCenterPlatformTest, LocalUserFillsItselfWhenSignedInBeforeTheWrapperRan)
{
    InstallKit();
    Social::get_localUser()->Authenticate(mrt::Action<bool>::FromCallable([](bool) {}));
    kit->WaitIdle();
    ASSERT_EQ(GameCenterQueuedCallbackCount(), 1u);
    // The wrapper has not run; the platform sees the engine signed in.
    EXPECT_EQ(mrt::ToUtf8(Social::get_localUser()->get_id()), "G:1001");
    EXPECT_TRUE(Social::get_localUser()->get_authenticated());
}

// Calls the platform's entry points directly with sizes and indices to see which ones log and
// which throw.
TEST_F(GameCenterPlatformTest, TheEnginesIndicesAreChecked)
{
    GameCenterPlatform::ClearFriends(3);
    mrt::Ref<UserProfileArray> kept = GameCenterPlatform::s_FriendsCache;
    GameCenterPlatform::ClearFriends(3);
    // Clearing to the same size keeps the array object; the change to size 2 below makes a new
    // one.
    EXPECT_EQ(GameCenterPlatform::s_FriendsCache.Get(), kept.Get());
    GameCenterPlatform::ClearFriends(2);
    EXPECT_NE(GameCenterPlatform::s_FriendsCache.Get(), kept.Get());

    TakeLog();
    GameCenter::GcUserProfileData data;
    data.userName = mrt::Str("Eve");
    // The friends array has length 2, so index 2 is one past its end. This call, the one with -1
    // and the image call each log a message and write nothing.
    GameCenterPlatform::SetFriends(data, 2);
    GameCenterPlatform::SetUser(data, -1);
    GameCenterPlatform::SetFriendImage(nullptr, 5);
    EXPECT_FALSE((*GameCenterPlatform::s_FriendsCache)[0]);
    EXPECT_FALSE((*GameCenterPlatform::s_FriendsCache)[1]);
    std::vector<std::string> log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(GameCenterPlatform::kUserDataIndex)), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(GameCenterPlatform::kUserIndex)), 1);

    GameCenterPlatform::ClearAchievementDescriptions(1);
    // Descriptions behave differently: index 1 in an array of length 1 throws instead of logging.
    EXPECT_THROW(GameCenterPlatform::SetAchievementDescription(GameCenter::GcAchievementDescriptionData(), 1), mrt::Thrown<mrt::IndexOutOfRangeException>);
}

// Pins down the values a record has before the platform fills it, which callers may read at any
// time.
TEST_F(GameCenterPlatformTest, RecordsStartWithTheirDefaults)
{
    auto boardRef = mrt::New<Leaderboard>();
    Leaderboard& board = *boardRef;
    EXPECT_EQ(board.get_range().from, 1);
    EXPECT_EQ(board.get_range().count, 10);
    EXPECT_EQ(board.get_userScope(), UserScope::Global);
    EXPECT_EQ(board.get_timeScope(), TimeScope::AllTime);
    EXPECT_EQ(board.get_scores()->Length(), 0);
    EXPECT_EQ(board.GetUserFilter()->Length(), 0);
    EXPECT_EQ(mrt::ToUtf8(board.get_id()), kPlaceholderLeaderboardID);
    EXPECT_EQ(mrt::ToUtf8(board.get_title()), kPlaceholderLeaderboardID);
    board.SetScores(ScoreArray::New(3));
    board.SetUserFilter(StringArray::New(2));
    const std::string text = mrt::ToUtf8(board.ToString());
    EXPECT_NE(text.find("Scores: '3'"), std::string::npos) << text;
    EXPECT_NE(text.find("UserFilter: '2'"), std::string::npos) << text;

    auto achievementRef = mrt::New<Achievement>(mrt::Str("a"), 50.0);
    Achievement& achievement = *achievementRef;
    EXPECT_FALSE(achievement.get_completed());
    EXPECT_FALSE(achievement.get_hidden());
    EXPECT_EQ(achievement.get_lastReportedDate().get_Ticks(), 0);

    auto scoreRef = mrt::New<Score>(mrt::Str("weekly"), 7);
    Score& score = *scoreRef;
    // -1 stands for no known place, since real places start at 1.
    EXPECT_EQ(score.get_rank(), -1);
    EXPECT_EQ(mrt::ToUtf8(score.get_formattedValue()), "");
    EXPECT_EQ(mrt::ToUtf8(score.get_userID()), kPlaceholderUserID);

    auto userRef = mrt::New<LocalUser>();
    LocalUser& user = *userRef;
    EXPECT_FALSE(user.get_authenticated());
    EXPECT_FALSE(user.get_underage());
    EXPECT_EQ(user.get_state(), UserState::Offline);
    EXPECT_EQ(user.get_friends()->Length(), 0);

    GameCenter::GcAchievementData data;
    data.m_LastReportedDate = 86400;
    // 86400 seconds is one day, so the date is the second of January, printed month first.
    EXPECT_EQ(mrt::ToUtf8(DefaultDateText(data.ToAchievement()->get_lastReportedDate())), "01/02/1970 00:00:00");
}

// Lets the kit's thread queue answers while this thread runs the queue and reads the progress
// cache.
TEST_F(GameCenterPlatformTest, AHundredReportsCompleteOnTheKitsThreadWhileFramesRun)
{
    socialkit::Options options = KitOptions();
    options.descriptions.clear();
    InstallKit(options);
    SignIn();
    // A plain int is enough, because the callbacks run on this thread, inside the calls that step
    // the queue.
    int answered = 0;
    // The 100 identifiers are all different and the percentages run from 10 to 99, starting over
    // at 10 for i = 90. Each report is thus above its cached value and gets sent.
    for (int i = 0; i < 100; ++i)
        Social::ReportProgress(mrt::Str("progress_" + std::to_string(i)), 10.0 + i % 90, BoolCallback::FromCallable([&](bool) { ++answered; }));
    // Frames run on this thread while the kit completes on its own.
    for (int frame = 0; frame < 2000 && answered < 100; ++frame)
    {
        RunOneGameCenterCallback();
        // The result is not used; the read is there to meet the kit's thread at the cache.
        GameCenterCachedProgress("progress_0");
        if (frame % 50 == 0)
            std::this_thread::yield();
    }
    kit->WaitIdle();
    // The loop above may stop at 2000 frames with answers outstanding. 200 steps are enough for
    // all 100 records, even if none had run before.
    StepUntilEmpty(200);
    EXPECT_EQ(answered, 100);
}
} // namespace gamecentertests

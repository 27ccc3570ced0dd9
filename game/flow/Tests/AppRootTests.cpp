/*
 * Checks the parts of AppRoot that work without loaded game data: the frame update, frame-rate
 * modes, delayed calls, the services it offers to the model, sign-in and the diagnostic log. The
 * fixture makes a bare root and sets it as the running one; tests that need a completed start-up
 * call CompleteStartup themselves. Time is simulated by passing frame lengths to Update and by
 * stepping the delay queue by hand. That queue and the running root are static, so TearDown drains
 * the one and clears the other.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"
#include "Platform/Injection/Container.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/PlayerPrefs.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace AppRootTestsFile
{

using Game::AppRoot;

namespace
{
    // Keeps each frame time it is handed, so a test can see both how often the clock ran and with
    // which values. It has no company to offer.
    class CountingDirector final : public Game::IGameSession
    {
        MRT_CLASS(CountingDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return nullptr; }
        mrt::Ref<mrt::String> NewGuidString() override { return nullptr; }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        void UpdateTime(double frameMs) override
        {
            ++updates;
            handedMs.push_back(frameMs);
        }
        int updates = 0;
        std::vector<double> handedMs;
    };

    // Starts out shown, and HideOverlay changes that, so a test can tell from the flag whether the
    // root closed it.
    class RecordingOverlay final : public Game::IOverlayPanels
    {
        MRT_CLASS(RecordingOverlay, Game::IOverlayPanels)
    public:
        bool IsOverlayShown() override { return shown; }
        void HideOverlay() override { shown = false; }
        void ShowMessageLog() override { ++logShown; }
        bool shown = true;
        int logShown = 0;
    };

    class AppRootTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("AppRootTests.dll", [](mrt::Assembly& a) {
                a.Register<CountingDirector>("AppRootTest", "CountingDirector");
                a.Register<RecordingOverlay>("AppRootTest", "RecordingOverlay");
            });
            root = mrt::New<AppRoot>();
            // Set before any test calls Awake, Update or CompleteStartup, so each test decides for
            // itself when the start-up completes.
            root->continueStartupItself = false;
            AppRoot::Set(root);
        }
        void TearDown() override
        {
            // Runs out calls that are still queued, since they may refer to a test's local
            // variables or to this root.
            for (int i = 0; i < 8; ++i)
                AppRoot::StepFrameDelays();
            AppRoot::Set(nullptr);
            root = nullptr;
            EngineFixture::TearDown();
        }
        mrt::Ref<AppRoot> root;
    };
}

TEST_F(AppRootTest, UpdateRunsTheClockAndSmoothsOnlyAfterStartupCompletes)
{
    auto director = mrt::New<CountingDirector>();
    root->Director = director;
    // Before the start-up completes a frame must leave no trace, neither in the director's clock
    // nor in the smoothed time.
    root->Update(0.5f);
    EXPECT_EQ(director->updates, 0);
    EXPECT_EQ(root->smoothedDeltaTime, 0.0f);
    root->CompleteStartup();
    root->Update(0.5f);
    root->Update(0.25f);
    EXPECT_EQ(director->updates, 2);
    EXPECT_EQ(director->handedMs, (std::vector<double>{500, 250})) << "the frame's own time, in milliseconds";
    // Each frame moves the smoothed time a tenth of the way to the new value: from 0 towards 0.5
    // gives 0.05, then from 0.05 towards 0.25 gives 0.07.
    EXPECT_NEAR(root->smoothedDeltaTime, 0.05f + (0.25f - 0.05f) * 0.1f, 1e-6);
}

TEST_F(AppRootTest, FrameRateModesAndHighRateStates)
{
    root->ApplyFrameRateMode(1);
    EXPECT_EQ(VezozEngine::Application::get_targetFrameRate(), 60);
    EXPECT_EQ(root->FrameRateMode, 1);
    root->ApplyFrameRateMode(0);
    EXPECT_EQ(VezozEngine::Application::get_targetFrameRate(), 30);
    EXPECT_EQ(root->FrameRateMode, 0);

    ASSERT_EQ(root->HighFrameRateStates.size(), 14u);
    // A state from the list switches to mode 1, and one that is not listed switches back to 0.
    root->OnScreenStateEntered(root->HighFrameRateStates[3]);
    EXPECT_EQ(root->FrameRateMode, 1);
    root->OnScreenStateEntered("somethingElse");
    EXPECT_EQ(root->FrameRateMode, 0);
    std::string shouted = root->HighFrameRateStates[0];
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char may hold.
    for (auto& c : shouted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    root->OnScreenStateEntered(shouted);
    EXPECT_EQ(root->FrameRateMode, 0) << "names compare case-sensitively";
}

TEST_F(AppRootTest, BothChineseVariantsShareOneCode)
{
    // 40 and 41 are the numbers of the two Chinese variants; 10 is another language and shows that
    // the code does differ elsewhere.
    EXPECT_TRUE(mrt::String::Equals(AppRoot::LanguageCodeFor(41), AppRoot::LanguageCodeFor(40)));
    EXPECT_FALSE(mrt::String::Equals(AppRoot::LanguageCodeFor(10), AppRoot::LanguageCodeFor(40)));
}

TEST_F(AppRootTest, FrameDelaysRunOnTheStepAfterTheirCount)
{
    std::vector<std::string> ran;
    // A count of 0 runs on the next step, not at once. The default call runs on the third step,
    // which makes its count two. Both lambdas refer to the local list, so they have to run before
    // the test ends.
    AppRoot::RunAfterFrames([&] { ran.push_back("now"); }, 0);
    AppRoot::RunAfterFrames([&] { ran.push_back("default"); });
    AppRoot::StepFrameDelays();
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    AppRoot::StepFrameDelays();
    EXPECT_EQ(ran.size(), 1u);
    AppRoot::StepFrameDelays();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "default"}));
    AppRoot::StepFrameDelays();
    EXPECT_EQ(ran.size(), 2u) << "each runs once";
}

TEST_F(AppRootTest, TheModelsSeamAnswersWithTheRunningRootsOwnServices)
{
    using Services = Game::IRootServices;
    // Each row reads the same service in two ways, from the root's field and through the model's
    // interface, and the results are compared as object pointers.
    struct Row
    {
        const char* name;
        mrt::Object* (*fromRoot)(AppRoot&);
        mrt::Object* (*fromSeam)(Services&);
    };
// The field's name becomes the row's label in a failure trace. Getter and field are given
// separately because some pairs are named differently, such as GetPriceFactors and
// weeklyProcessor.
#define VZ_ROW(getter, field) {#field, [](AppRoot& r) -> mrt::Object* { return r.field.Get(); }, [](Services& s) -> mrt::Object* { return s.getter().Get(); }}
    const Row rows[] = {
        VZ_ROW(GetLogger, logger),
        VZ_ROW(GetAchievements, achievements),
        VZ_ROW(GetEngineRandom, engineRandom),
        VZ_ROW(GetPlatformAccount, platformAccount),
        VZ_ROW(GetTutorial, tutorial),
        VZ_ROW(GetFollowUpNews, messageCatalog),
        VZ_ROW(GetPriceFactors, weeklyProcessor),
        VZ_ROW(GetViewRegistry, viewRegistry),
        VZ_ROW(GetSideNotificationState, uiStateHolder),
        VZ_ROW(GetContainer, Container),
    };
#undef VZ_ROW
    // Gives this root a container of its own, so in at least that row the two roots must give
    // different answers.
    root->Container = mrt::New<injection::Container>();
    const mrt::Ref<AppRoot> other = mrt::New<AppRoot>();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fromSeam(*Services::Running()), row.fromRoot(*root));
        // Running is asked again after the switch, so the answer has to follow the root that is
        // set now. The first root is put back for the next row.
        AppRoot::Set(other);
        EXPECT_EQ(row.fromSeam(*Services::Running()), row.fromRoot(*other)) << "the root set since answers";
        AppRoot::Set(root);
    }
    EXPECT_EQ(Services::Running().Get(), root->get_ModelServices().Get()) << "one answer per root";
    EXPECT_NE(root->Container, nullptr);
}

TEST_F(AppRootTest, TheSeamsLanguageChangeIsItsRootsAndAGoneRootAnswersNothing)
{
    // Created but not set as the running root, so its event can be told apart from that of the
    // fixture's root.
    mrt::Ref<AppRoot> scene = mrt::New<AppRoot>();
    const mrt::Ref<Game::IRootServices> seam = scene->get_ModelServices();
    int heard = 0;
    const auto handler = mrt::Action<>::FromCallable([&heard] { ++heard; });
    seam->LanguageChanged().Add(handler);
    root->RaiseLanguageChanged();
    EXPECT_EQ(heard, 0) << "the running root's change is not the scene root's";
    scene->RaiseLanguageChanged();
    EXPECT_EQ(heard, 1);
    std::vector<int> ran;
    Game::IRootServices::RunAfterFrames([&] { ran.push_back(1); }, 0);
    AppRoot::StepFrameDelays();
    EXPECT_EQ(ran, std::vector<int>{1}) << "the model's frame delays are the root's";

    // The weak reference proves that the last strong one has gone. The seam is still held at this
    // point, and from here on it has to answer null instead of reaching into a destroyed root.
    const mrt::WeakRef<AppRoot> gone(scene);
    scene = nullptr;
    ASSERT_EQ(gone.Lock(), nullptr) << "the seam does not keep its root";
    EXPECT_EQ(seam->GetEngineRandom(), nullptr);
    EXPECT_EQ(seam->GetTutorial(), nullptr);
    EXPECT_FALSE(seam->LanguageChanged());
}

TEST_F(AppRootTest, LargeScreensExcludeTheNotchedPhones)
{
    struct Case { int32_t generation; float inches; bool large; };
    // Generation 41 stays out at 7.9 inches and 39 even at 10, so the generation overrules the
    // size. For generation 100 the size decides, with the limit somewhere between 6.5 and 7.9
    // inches.
    for (const Case& c : {Case{41, 6.5f, false}, Case{41, 7.9f, false}, Case{39, 10.0f, false}, Case{100, 7.9f, true}, Case{100, 6.5f, false}})
        EXPECT_EQ(AppRoot::IsLargeScreenFor(c.generation, c.inches), c.large) << c.generation << " " << c.inches;
}

TEST_F(AppRootTest, AHeldTouchOnTheOverlayShowsTheMessageLog)
{
    auto overlay = mrt::New<RecordingOverlay>();
    root->Overlay = overlay;
    root->CompleteStartup();
    // 39 frames of 0.1 make about 3.9 seconds, just too short. Lifting the finger clears the
    // count, and the 41 frames below make about 4.1 seconds, enough to pass the limit despite
    // rounding. The log must have been shown once in all, so the first hold did not trigger it.
    for (int i = 0; i < 39; ++i)
        root->Update(0.1f, 1);
    root->Update(0.1f, 0);
    EXPECT_EQ(root->holdSeconds, 0.0f) << "lifting the finger resets the count";
    for (int i = 0; i < 41; ++i)
        root->Update(0.1f, 1);
    EXPECT_FALSE(overlay->shown);
    EXPECT_EQ(overlay->logShown, 1);
}

TEST_F(AppRootTest, SignInRegistersOneListenerAndRecordsTheResult)
{
    root->StartSignIn();
    root->StartSignIn();
    // Both calls reach the service as requests, but one listener is registered, so a single
    // delivery is not handled twice.
    EXPECT_EQ(root->SignInService->CompletionCount(), 1u);
    EXPECT_EQ(root->SignInService->signInRequests, 2);
    EXPECT_EQ(root->SignInState, 0);
    root->SignInService->Deliver();
    EXPECT_EQ(root->SignInState, 2) << "the stand-in reports not signed in";
    EXPECT_EQ(root->SignInService->CompletionCount(), 0u);

    root->SignInService->result = true;
    std::vector<std::pair<bool, int32_t>> heard;
    // Notes the root's state at the moment of the callback; the pair of true and 1 shows that the
    // state was written first.
    root->StartSignIn([&](bool success) { heard.emplace_back(success, root->SignInState); });
    EXPECT_TRUE(heard.empty());
    root->SignInService->Deliver();
    EXPECT_EQ(root->SignInState, 1);
    EXPECT_EQ(heard, (std::vector<std::pair<bool, int32_t>>{{true, 1}})) << "the caller hears it after the root recorded it";
}

TEST_F(AppRootTest, AnOptedOutPlayerIsNotSignedInAtStart)
{
    VezozEngine::PlayerPrefs::SetInt(mrt::Str("signInOptOut"), 1);
    // With the opt-out stored, the state goes straight to 2, the same as a failed sign-in, and the
    // service is not asked.
    root->BeginSignIn();
    EXPECT_EQ(root->SignInState, 2);
    EXPECT_EQ(root->SignInService->signInRequests, 0);
    Game::AppRoot::ClearSignInOptOut();
    EXPECT_EQ(VezozEngine::PlayerPrefs::GetInt(mrt::Str("signInOptOut"), 0), 0);
    root->StartSignIn();
    root->BeginSignIn();
    // One request from the direct StartSignIn and one from BeginSignIn, which asks again now that
    // the opt-out is cleared.
    EXPECT_EQ(root->SignInService->signInRequests, 2);
}

TEST_F(AppRootTest, TheDiagnosticLogKeepsItsNewestTenThousand)
{
    root->DiagnosticLog = std::string(14990, 'a');
    // 14990 characters plus 20 make 15010; the oldest 5010 are dropped, which leaves 9980 of 'a'
    // followed by the whole new text.
    root->AppendDiagnostic(std::string(19, 'b') + "c");
    ASSERT_EQ(root->DiagnosticLog.size(), 10000u);
    EXPECT_EQ(root->DiagnosticLog.back(), 'c');
    EXPECT_EQ(root->DiagnosticLog.substr(10000 - 20), std::string(19, 'b') + "c");
    // A short log is simply extended; nothing is cut from it.
    root->DiagnosticLog = "x";
    root->AppendDiagnostic("y");
    EXPECT_EQ(root->DiagnosticLog, "xy");
}

}  // namespace AppRootTestsFile

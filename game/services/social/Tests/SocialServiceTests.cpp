#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "Platform/AppShell/UrlOpening.h"
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "Platform/NativeServices/SocialPlatform.h"
#include "game/events/RatingPrompt.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/social/SocialService.h"

namespace SocialServiceTestsFile
{

using Game::AchievementIdTable;
using Game::GameCenterService;
using Game::PlatformAchievement;
using nativeservices::ScriptedSocialPlatform;
using PlatformServiceTest::S;
using TallowinCommonCore::AnalyticsParameters;
using TallowinCommonCore::AnalyticsService;

namespace
{
    // A record of two parameters, as the callers pass them.
    class TwoParameters final : public mrt::Object
    {
        MRT_CLASS(TwoParameters, mrt::Object)
    public:
        mrt::Ref<mrt::String> get_AchievementId() const { return mrt::Str("first_hit"); }
        bool get_Enabled() const { return enabled; }
        bool enabled = false;
        // Send receives the record as a plain object, so the getters are registered by name for it
        // to find at run time. The expected JSON shows the names without their prefix: get_Enabled
        // comes out as Enabled.
        static void Bind(mrt::ClassBuilder<TwoParameters>& c)
        {
            c.Method("get_AchievementId", &TwoParameters::get_AchievementId);
            c.Method("get_Enabled", &TwoParameters::get_Enabled);
        }
    };

    // Stores each event as the line AnalyticsLogFile would format for it, so comparing the lines
    // also checks the JSON formatting.
    class RecordingBackend final : public TallowinCommonCore::IAnalyticsBackend
    {
        MRT_CLASS(RecordingBackend, TallowinCommonCore::IAnalyticsBackend)
    public:
        std::vector<std::string> lines;
        bool OnEvent(const mrt::Ref<mrt::String>& name, const mrt::Ref<AnalyticsParameters>& parameters) override
        {
            lines.push_back(TallowinCommonCore::AnalyticsLogFile::Line(name, parameters));
            return true;
        }
    };

    class SocialServiceTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // Makes both helper classes known to the runtime before a test creates them with
            // mrt::New.
            TestClasses::Register("SocialServiceTests.dll", [](mrt::Assembly& a) {
                a.Register<TwoParameters>("SocialServiceTests", "TwoParameters");
                a.Register<RecordingBackend>("SocialServiceTests", "RecordingBackend");
            });
            platform = std::make_shared<ScriptedSocialPlatform>();
            service = mrt::New<GameCenterService>();
            service->idMap = mrt::New<AchievementIdTable>();
            // The table holds this single pair, so a test can use another id to reach the fallback
            // in either direction.
            service->idMap->SetPlatformId(S("first_hit"), S("native.first_hit"));
            service->platform = platform.get();
        }
        void TearDown() override
        {
            // Backends are held in static state and would otherwise hear the events of later
            // tests. The service goes before the platform, to which it has a bare pointer.
            AnalyticsService::ClearBackends();
            service = nullptr;
            platform.reset();
            Fixture::TearDown();
        }
        std::shared_ptr<ScriptedSocialPlatform> platform;
        mrt::Ref<GameCenterService> service;
    };
}

TEST_F(SocialServiceTest, SignInTurnsTheBannerOnAndReportsGoOutUnderTheNativeIds)
{
    std::vector<bool> answers;
    service->Authenticate([&](bool ok) { answers.push_back(ok); });
    // Checked before the drain: the banner is switched on by the Authenticate call itself and does
    // not wait for the answer.
    EXPECT_TRUE(platform->banner);
    platform->Queue().Drain();
    EXPECT_TRUE(service->get_IsAuthenticated());
    service->ReportAchievement(S("first_hit"), [&](bool ok) { answers.push_back(ok); });
    service->RevealAchievement(S("first_hit"), nullptr);
    platform->Queue().Drain();
    // Reporting and revealing reach the platform as the same kind of report and differ in the
    // percentage: 100 completes the achievement, 0 just reveals it.
    EXPECT_EQ(platform->reports, (std::vector<std::pair<std::string, double>>{{"native.first_hit", 100.0}, {"native.first_hit", 0.0}}));
    // The two answers belong to the sign-in and the report; the reveal was given a null callback,
    // which the service has to accept.
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

TEST_F(SocialServiceTest, AnIdOutsideTheTableGoesOutUnderTheFallbackFailsAndIsLoggedWithTheGameId)
{
    // Setting the flag directly skips Authenticate, so the report below is the first thing in the
    // queue.
    platform->authenticated = true;
    // The scripted platform still records a report for a failing id and then answers false, so the
    // test can check both the id that was sent and the failure.
    platform->failingIds.insert(AchievementIdTable::kUnknownPlatformId);
    std::vector<bool> answers;
    service->ReportAchievement(S("not_in_table"), [&](bool ok) { answers.push_back(ok); });
    platform->Queue().Drain();
    ASSERT_EQ(platform->reports.size(), 1u);
    EXPECT_EQ(platform->reports[0].first, AchievementIdTable::kUnknownPlatformId);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    // The log line carries the game's own id, because the fallback id would not tell which
    // achievement was missing from the table.
    EXPECT_EQ(Count(kLogTypeError, std::string(GameCenterService::kReportFailed) + "not_in_table"), 1u);
}

TEST_F(SocialServiceTest, LoadedEntriesCarryTheGameIdsOrTheFallback)
{
    platform->authenticated = true;
    // The second native id has no entry in the table. It is still delivered, under kUnknownKey and
    // with its completion flag kept, rather than dropped from the list.
    platform->achievements = {{"native.first_hit", true}, {"native.retired", false}};
    std::vector<std::pair<std::string, bool>> loaded;
    service->LoadAchievements([&](mrt::Ref<mrt::List<mrt::Ref<PlatformAchievement>>> list) {
        for (const auto& a : *list)
            loaded.push_back({mrt::ToUtf8(a->id), a->completed});
    });
    platform->Queue().Drain();
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, bool>>{{"first_hit", true}, {AchievementIdTable::kUnknownKey, false}}));
}

TEST_F(SocialServiceTest, ResetLogsFirstAndNotSupportedOnlyLogs)
{
    platform->authenticated = true;
    bool reset = false;
    service->ResetAchievements([&](bool ok) { reset = ok; });
    // Counted before the drain, so the line has to be written when the reset is requested,
    // whatever the platform answers later.
    EXPECT_EQ(Count(kLogTypeLog, GameCenterService::kResetLine), 1u);
    platform->Queue().Drain();
    EXPECT_TRUE(reset);
    EXPECT_EQ(platform->resets, 1);
    service->NotSupported();
    EXPECT_EQ(Count(kLogTypeError, GameCenterService::kNotSupported), 1u);
    service->ShowAchievements();
    // No drain is needed here: the platform counts the show request during the call.
    EXPECT_EQ(platform->shows, 1);
}

TEST_F(SocialServiceTest, AnalyticsSendsTheRecordsPropertiesAsTexts)
{
    auto backend = mrt::New<RecordingBackend>();
    AnalyticsService::AddBackend(backend);
    auto events = mrt::New<Game::AnalyticsEvents>();
    auto record = mrt::New<TwoParameters>();
    EXPECT_EQ(events->Send(S("achievement_reported"), record), AnalyticsService::Result::Ok);
    // The same record is changed and sent again. The first line must keep "False", so the values
    // are turned into text at the time of Send.
    record->enabled = true;
    events->Send(S("achievement_reported"), record);
    // A null record gives "parameters":null in the line, not an empty object.
    events->Send(S("music_on"), mrt::Ref<mrt::Object>());
    EXPECT_EQ(backend->lines, (std::vector<std::string>{
                                  R"({"event":"achievement_reported","parameters":{"AchievementId":"first_hit","Enabled":"False"}})",
                                  R"({"event":"achievement_reported","parameters":{"AchievementId":"first_hit","Enabled":"True"}})",
                                  R"({"event":"music_on","parameters":null})",
                              }));
    AnalyticsService::RemoveBackend(backend);
    // With its one backend removed, the service answers NoBackend, and Send hands that result to
    // its caller.
    EXPECT_EQ(events->Send(S("music_on"), mrt::Ref<mrt::Object>()), AnalyticsService::Result::NoBackend) << "passed back unchanged";
}

TEST_F(SocialServiceTest, TheLogFileGetsOneEscapedJsonLinePerEvent)
{
    auto file = mrt::New<TallowinCommonCore::AnalyticsLogFile>();
    file->path = folder + "/" + TallowinCommonCore::AnalyticsLogFile::kFileName;
    AnalyticsService::AddBackend(file);
    auto parameters = mrt::New<AnalyticsParameters>();
    parameters->Set(S("name"), mrt::String::FromUtf8("a \"q\"\n\\"));
    mrt::New<AnalyticsService>()->SendEvent(S("e1"), parameters);
    mrt::New<AnalyticsService>()->SendEvent(S("e2"), nullptr);
    // The file is read while the backend is still registered, so both lines have to be on disk by
    // the time SendEvent returns.
    std::ifstream in(file->path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"event":"e1","parameters":{"name":"a \"q\"\u000a\\"}})");
    EXPECT_EQ(second, R"({"event":"e2","parameters":null})");
}

// The rating events' prompt asks through the same request.
TEST_F(SocialServiceTest, TheReviewRequestReturnsAtOnceAndTheStandInCountsIt)
{
    nativeservices::RegisterStandInEntryPoints();
    // The count is kept outside the fixture, so it is set to zero for the exact values 1 and 2
    // below to hold whichever tests ran before.
    nativeservices::ResetReviewRequestCount();
    Game::RateAppRequest::Request();
    EXPECT_EQ(nativeservices::ReviewRequestCount(), 1);
    mrt::New<Game::RatingPrompt>()->RequestReview();
    EXPECT_EQ(nativeservices::ReviewRequestCount(), 2);
}

TEST_F(SocialServiceTest, TheStoreLinkOpensTheReviewPageAndLogsOneLine)
{
    // Without a display the shell records the address instead of opening it.
    const char* display = std::getenv("DISPLAY");
    // The text is copied first because the pointer from getenv may no longer be valid once the
    // variable is unset.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    appshell::ClearRecordedUrls();
    auto link = mrt::New<Game::StoreReviewLink>();
    EXPECT_TRUE(link->IsAvailable());
    link->AppStoreId = S("123456");
    link->OpenReviewPage();
    // The recorded address is the store id placed between the prompt's prefix and suffix.
    EXPECT_EQ(appshell::GetRecordedUrls(),
              (std::vector<std::string>{std::string(Game::RatingPrompt::kStoreUrlPrefix) + "123456" + Game::RatingPrompt::kStoreUrlSuffix}));
    EXPECT_EQ(Count(kLogTypeLog, Game::StoreReviewLink::kOpenedLine), 1u);
    link->ReportRated();
    EXPECT_EQ(Count(kLogTypeLog, Game::StoreReviewLink::kRatedLine), 1u);
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

// The windowed player's stand-in names the privacy page of its setting, once;
// with the setting emptied it answers the failure instead.
TEST(AnalyticsForwarderPrivacy, TheStandInAnswersTheSettingsAddressOnce)
{
    auto forwarder = mrt::New<Game::AnalyticsForwarder>();
    std::vector<std::string> answers;
    // Both callbacks write to one list, so the final comparison checks the order and also that a
    // request calls one of them and not both. There is no queue to drain: the answer comes before
    // RequestPrivacyUrl returns.
    const auto done = [&](mrt::Ref<mrt::String> address) { answers.push_back("done " + mrt::ToUtf8(address)); };
    const auto failed = [&](mrt::Ref<mrt::String> error) { answers.push_back("failed " + mrt::ToUtf8(error)); };
    forwarder->RequestPrivacyUrl(done, failed);
    // The setting is static and shared with other tests, so its value is kept here and put back
    // before the check.
    const std::string kept = Game::AnalyticsForwarder::privacyAddressSetting;
    Game::AnalyticsForwarder::privacyAddressSetting.clear();
    forwarder->RequestPrivacyUrl(done, failed);
    Game::AnalyticsForwarder::privacyAddressSetting = kept;
    EXPECT_EQ(answers, (std::vector<std::string>{"done https://www.vezoz.example/privacy",
                                                 std::string("failed ") + Game::IAnalyticsService::kNoPrivacyPage}));
}

}

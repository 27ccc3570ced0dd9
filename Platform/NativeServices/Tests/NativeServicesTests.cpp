/*
 * Exercises the saved-games folder, its scripted counterpart, the local achievements store and the
 * named entry points through their public calls. A request puts its answer in a queue, so a test
 * registers a handler or passes a callback, makes the request, steps or drains the queue, and then
 * checks what the callback wrote into captured locals. Tests that write files get a fresh
 * temporary folder, which goes away at the end of its scope. Restart tests build a second object
 * over the same folder. The entry point test changes registrations that outlive it and sets them
 * again at its end.
 */
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "Platform/NativeServices/SavedGames.h"
#include "Platform/NativeServices/SocialPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace nativeservices;

namespace
{
    // An empty folder that lives as long as the object. Declare it before the objects that use it,
    // so that it is destroyed after them.
    class TempFolder
    {
    public:
        TempFolder()
        {
            // The process id keeps parallel test runs apart and the counter keeps folders of one
            // run apart. The counter goes up before use, so process 4242 starts with a name ending
            // in "4242-1".
            path = fs::temp_directory_path() / ("vz-native-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Count));
            // A run that was killed may have left a folder behind under a reused process id.
            // Removing a path that does not exist is not an error.
            fs::remove_all(path);
            fs::create_directories(path);
        }
        ~TempFolder() { fs::remove_all(path); }
        fs::path path;

    private:
        static inline int s_Count = 0;
    };

    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string,
    // so a comparison with "" cannot tell a missing file from an empty one.
    std::string ReadAll(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
}

// The number before the first dot counts: "10.3" gives 10. Text that does not start with a digit
// gives 0, as does empty text. A folder that is switched off answers 10 instead of the platform's
// 13.
TEST(NativeServicesDevice, MajorVersionComesFromThePlatformLevel)
{
    EXPECT_EQ(MajorVersionOf(kPlatformLevel), 13);
    EXPECT_EQ(MajorVersionOf("10.3"), 10);
    EXPECT_EQ(MajorVersionOf("x1"), 0);
    EXPECT_EQ(MajorVersionOf(""), 0);
    EXPECT_EQ(LocalCloudFolder("/tmp/x").DeviceMajorVersion(), 13);
    EXPECT_EQ(LocalCloudFolder("").DeviceMajorVersion(), 10);
}

TEST(NativeServicesDevice, TheCloudFolderSwitchMovesOrRemovesTheFolder)
{
    const char* none[] = {"player", "-cloud-folder", "none"};
    const char* moved[] = {"player", "-batchmode", "-cloud-folder", "/srv/shared"};
    const char* plain[] = {"player", "-cloud-folder"};
    EXPECT_EQ(LocalCloudFolder::FolderFromArguments(3, none, "/data"), "");
    EXPECT_EQ(LocalCloudFolder::FolderFromArguments(4, moved, "/data"), "/srv/shared");
    // With two arguments the switch comes last and has no value, so the default below the data
    // folder is expected.
    EXPECT_EQ(LocalCloudFolder::FolderFromArguments(2, plain, "/data"), "/data/cloud");
}

TEST(NativeServicesCloudFolder, NamesMapToOneFileNameEachAndBack)
{
    // The explicit length 3 keeps the leading zero character; built from the bare literal, the
    // string would end there and be empty.
    for (const std::string& name : std::vector<std::string>{"settings", "slot_special", "slot_1L2", "a/../b", std::string("\0x%", 3), "."})
    {
        const std::string file = LocalCloudFolder::EncodeName(name);
        EXPECT_EQ(file.find('/'), std::string::npos) << file;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // leading dot. The name "." is the case that needs it.
        EXPECT_NE(file.rfind(".", 0), 0u) << file;
        ASSERT_TRUE(LocalCloudFolder::DecodeName(file).has_value()) << file;
        EXPECT_EQ(*LocalCloudFolder::DecodeName(file), name);
    }
    // None of these is a name the encoder makes: a wrong extension, an empty name, a cut or
    // non-hex escape, an escaped plain letter (%41 is A), a bare dot, and a temporary file.
    // Refusing them keeps one file name per game name.
    for (const char* foreign : {"x.txt", ".save", "a%2.save", "a%zz.save", "%41.save", "a.b.save", "a.save.tmp"})
        EXPECT_FALSE(LocalCloudFolder::DecodeName(foreign).has_value()) << foreign;
}

TEST(NativeServicesCloudFolder, SavesListsLoadsAndDeletesInALaterFrame)
{
    TempFolder temp;
    LocalCloudFolder cloud((temp.path / "cloud").string());
    std::vector<std::string> events;
    // The address of events is the key of the handler; the same key removes it again further down.
    cloud.SaveCompleted.Add(&events, [&](const RequestResult& r) { events.push_back(r.success ? "saved" : "save failed"); });
    cloud.Save("slot_1", BytesOf("main text"));
    cloud.Save("settings", BytesOf("{}"));
    EXPECT_TRUE(events.empty()) << "never inside the request";
    cloud.Queue().Step();
    EXPECT_EQ(events, (std::vector<std::string>{"saved", "saved"}));
    EXPECT_EQ(ReadAll(temp.path / "cloud" / "slot_1.save"), "main text");
    for (const auto& entry : fs::directory_iterator(temp.path / "cloud"))
        EXPECT_EQ(entry.path().extension(), ".save") << "no temporary file is left";

    std::vector<std::shared_ptr<SavedGame>> listed;
    // A failed ASSERT leaves just this lambda, not the test. The size check after the step then
    // stops the test before the list is indexed.
    cloud.FetchCompleted.Add(&events, [&](const FetchResult& r) {
        ASSERT_TRUE(r.success);
        listed = r.savedGames;
    });
    cloud.FetchAll();
    cloud.Queue().Step();
    ASSERT_EQ(listed.size(), 2u);
    // The list is ordered by name, not by time of saving: slot_1 was saved first but comes second.
    EXPECT_EQ(listed[0]->Name(), "settings");
    EXPECT_EQ(listed[1]->Name(), "slot_1");

    std::string loaded;
    listed[1]->DataLoaded.Add(&events, [&](const DataLoadedResult& r) {
        ASSERT_TRUE(r.success);
        loaded.assign(r.savedGame->Data().begin(), r.savedGame->Data().end());
    });
    listed[1]->LoadData();
    cloud.Queue().Step();
    EXPECT_EQ(loaded, "main text");

    bool deleted = false;
    cloud.DeleteCompleted.Add(&events, [&](const RequestResult& r) { deleted = r.success; });
    cloud.Delete("slot_1");
    cloud.Queue().Step();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(fs::exists(temp.path / "cloud" / "slot_1.save"));

    // The data of a deleted game is gone: its load fails with an error.
    bool failed = false;
    // The earlier handler asserts success, so it has to go before a load that is meant to fail.
    listed[1]->DataLoaded.Remove(&events);
    listed[1]->DataLoaded.Add(&events, [&](const DataLoadedResult& r) { failed = !r.success && r.error.has_value(); });
    listed[1]->LoadData();
    cloud.Queue().Step();
    EXPECT_TRUE(failed);
}

TEST(NativeServicesCloudFolder, AFolderSwitchedOffFailsEveryRequest)
{
    LocalCloudFolder cloud("");
    // A counter instead of a flag: 2 shows that the fetch and the save were both answered, and
    // both with a failure.
    int failures = 0;
    cloud.FetchCompleted.Add(&failures, [&](const FetchResult& r) { failures += r.success ? 0 : 1; });
    cloud.SaveCompleted.Add(&failures, [&](const RequestResult& r) { failures += r.success ? 0 : 1; });
    cloud.FetchAll();
    cloud.Save("x", BytesOf("y"));
    cloud.Queue().Step();
    EXPECT_EQ(failures, 2);
}

TEST(NativeServicesScripted, LatencyFailuresAndDuplicateNames)
{
    ScriptedSavedGames games;
    // A latency of 3 means that the answer comes in the third step, so the list is still empty
    // after two.
    games.latencyFrames = 3;
    games.Put("slot_1", "first");
    games.Put("slot_1", "second");
    std::vector<std::shared_ptr<SavedGame>> listed;
    games.FetchCompleted.Add(&games, [&](const FetchResult& r) { listed = r.savedGames; });
    games.FetchAll();
    games.Queue().Step();
    games.Queue().Step();
    EXPECT_TRUE(listed.empty());
    games.Queue().Step();
    ASSERT_EQ(listed.size(), 2u);

    std::string loaded;
    listed[1]->DataLoaded.Add(&games, [&](const DataLoadedResult& r) { loaded.assign(r.savedGame->Data().begin(), r.savedGame->Data().end()); });
    listed[1]->LoadData();
    games.Queue().Drain();
    EXPECT_EQ(loaded, "second") << "each listed game loads its own data";

    // The next save uses up this error: it reports code 17 and records nothing. The save after it
    // goes through.
    games.failSave = ServiceError{17, "m"};
    std::optional<ServiceError> error;
    games.SaveCompleted.Add(&games, [&](const RequestResult& r) { error = r.error; });
    games.Save("a", BytesOf("b"));
    games.Queue().Drain();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 17);
    EXPECT_TRUE(games.saved.empty());
    games.Save("a", BytesOf("b"));
    games.Queue().Drain();
    EXPECT_EQ(games.saved.size(), 1u) << "a scripted failure is used once";
}

TEST(NativeServicesSocial, CompletedAchievementsOutliveARestart)
{
    TempFolder temp;
    std::vector<std::string> log;
    const std::vector<std::string> ids{"native.a", "native.b"};
    {
        // The inner scope destroys the first platform before the second reads the folder, as a
        // restart would.
        LocalSocialPlatform platform(temp.path.string(), ids, true, [&](const std::string& l) { log.push_back(l); });
        bool signedIn = false;
        platform.Authenticate([&](bool ok) { signedIn = ok; });
        platform.Queue().Step();
        ASSERT_TRUE(signedIn);
        std::vector<bool> results;
        platform.ReportProgress("native.a", 100.0, [&](bool ok) { results.push_back(ok); });
        // Zero percent for a known id is accepted but completes nothing, which is why the second
        // platform loads one achievement and not two. The unknown id is refused even at 100.
        platform.ReportProgress("native.b", 0.0, [&](bool ok) { results.push_back(ok); });
        platform.ReportProgress("unknown", 100.0, [&](bool ok) { results.push_back(ok); });
        platform.Queue().Step();
        EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    }
    LocalSocialPlatform again(temp.path.string(), ids, true, nullptr);
    // The load is requested before the queue has run, so the answer to the sign-in is still
    // waiting at that moment.
    again.Authenticate(nullptr);
    std::vector<AchievementState> loaded;
    again.LoadAchievements([&](std::vector<AchievementState> list) { loaded = std::move(list); });
    again.Queue().Drain();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].id, "native.a");
    EXPECT_TRUE(loaded[0].completed);
    EXPECT_TRUE(log.empty());
}

TEST(NativeServicesSocial, WithoutSignInNothingIsReportedOrLoaded)
{
    TempFolder temp;
    LocalSocialPlatform platform(temp.path.string(), {"native.a"}, false, nullptr);
    // Both start as true, so a callback that does not run fails the test as well.
    bool signedIn = true, reported = true;
    platform.Authenticate([&](bool ok) { signedIn = ok; });
    platform.ReportProgress("native.a", 100.0, [&](bool ok) { reported = ok; });
    platform.Queue().Drain();
    EXPECT_FALSE(signedIn);
    EXPECT_FALSE(reported);
    EXPECT_FALSE(fs::exists(temp.path / LocalSocialPlatform::kFileName));
}

TEST(NativeServicesSocial, ADamagedFileIsKeptAsideAndThePlatformStartsEmpty)
{
    // Each text breaks a different rule: the syntax, the object at the root, the missing list, the
    // version number, the type of an id, and the empty file.
    const char* damaged[] = {"{not json", "[]", "{\"version\":1}", "{\"version\":2,\"completed\":[]}", "{\"version\":1,\"completed\":[3]}", ""};
    for (const char* text : damaged)
    {
        // A new folder for each text, so a file set aside in one round cannot satisfy the checks
        // of the next.
        TempFolder temp;
        const fs::path file = temp.path / LocalSocialPlatform::kFileName;
        // The unnamed stream closes at the end of the statement, which puts the text on disk
        // before the platform reads it.
        std::ofstream(file, std::ios::binary) << text;
        std::vector<std::string> log;
        LocalSocialPlatform platform(temp.path.string(), {"native.a"}, true, [&](const std::string& l) { log.push_back(l); });
        EXPECT_TRUE(platform.Completed().empty()) << text;
        ASSERT_EQ(log.size(), 1u) << text;
        EXPECT_EQ(log[0], std::string(LocalSocialPlatform::kDamagedLine) + file.string() + LocalSocialPlatform::kDamagedSuffix);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadAll(file.string() + LocalSocialPlatform::kDamagedSuffix), text) << "the damaged text is not lost";
    }
}

TEST(NativeServicesSocial, TheShowIsALogLine)
{
    std::vector<std::string> log;
    // The folder does not exist. A missing file is no damage, so the show line has to be the one
    // line in the log.
    LocalSocialPlatform platform(fs::temp_directory_path().string() + "/vz-no-such-folder", {}, true, [&](const std::string& l) { log.push_back(l); });
    platform.ShowAchievements();
    EXPECT_EQ(log, (std::vector<std::string>{LocalSocialPlatform::kShowLine}));
}

TEST(NativeServicesEntryPoints, TheReviewRequestIsFoundByNameAndCounts)
{
    RegisterStandInEntryPoints();
    // The count belongs to the process, so it is cleared before one call is expected to make it 1.
    ResetReviewRequestCount();
    EntryPoint review = FindEntryPoint("NativeReview_RequestReview");
    ASSERT_NE(review, nullptr);
    review();
    EXPECT_EQ(ReviewRequestCount(), 1);
    EXPECT_EQ(FindEntryPoint("NoSuchEntry"), nullptr);
    // Static, so that the lambda can count without capturing anything.
    static int s_Fake = 0;
    // Registering a name again replaces the function found under it.
    RegisterEntryPoint("NativeReview_RequestReview", [] { ++s_Fake; });
    FindEntryPoint("NativeReview_RequestReview")();
    EXPECT_EQ(s_Fake, 1);
    // Replaces the fake, which would otherwise stay registered for later tests.
    RegisterStandInEntryPoints();
}

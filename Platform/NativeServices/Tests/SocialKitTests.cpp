/*
 * Runs the social kit against real files and checks that it shares its achievements store with the
 * local platform. The kit answers on a thread of its own, so each request is followed by WaitIdle
 * before a captured result is read. The helpers sign in and report on that pattern, and a report
 * succeeds only after a sign-in. Each test with files has its own folder, and the last test
 * uninstalls the process-wide kit again.
 */
#include "Platform/NativeServices/SocialKit/SocialKit.h"
#include "Platform/NativeServices/SocialPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace socialkittests
{
    namespace fs = std::filesystem;

    // The process id and the counter make the path unique among runs and tests. Declared first in
    // a test, it outlives the kits that write into it.
    struct Folder
    {
        Folder()
        {
            path = fs::temp_directory_path() / ("vz-socialkit-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Count));
            fs::remove_all(path);
            fs::create_directories(path);
        }
        ~Folder() { fs::remove_all(path); }
        fs::path path;
        static inline int s_Count = 0;
    };

    // The kit accepts the two ids described here; an id outside this list is refused when
    // reported.
    socialkit::Options LocalOptions(const fs::path& folder)
    {
        socialkit::Options o;
        o.dataFolder = folder.string();
        o.descriptions = {{"first_hire", "First hire", "", "", false, 10}, {"big_studio", "Big studio", "", "", false, 20}};
        return o;
    }

    // Signs the kit's player in and waits for the handler's settled call.
    bool SignIn(socialkit::Kit& kit)
    {
        // The handler may ignore its arguments, since the result is read from the kit itself once
        // it is idle.
        kit.SetAuthenticateHandler([](std::shared_ptr<socialkit::ViewController>, socialkit::MaybeError) {});
        kit.WaitIdle();
        return kit.IsAuthenticated();
    }

    socialkit::MaybeError Report(socialkit::Kit& kit, const std::string& id, double percent)
    {
        // Starts as an error, so a handler that is not called reads as a failure. The handler
        // writes to this local by reference, so WaitIdle has to come before the return.
        socialkit::MaybeError result = socialkit::Error{};
        kit.ReportAchievements({socialkit::Achievement{id, percent, false, false, 0}}, [&](socialkit::MaybeError e) { result = e; });
        kit.WaitIdle();
        return result;
    }
}

using socialkittests::Folder;

TEST(NativeServicesSocialKit, CompletedAchievementsShareTheLocalPlatformsFile)
{
    Folder folder;
    {
        socialkit::Kit kit(socialkittests::LocalOptions(folder.path));
        ASSERT_TRUE(socialkittests::SignIn(kit));
        // An empty MaybeError means success, so EXPECT_FALSE is the good case here.
        EXPECT_FALSE(socialkittests::Report(kit, "first_hire", 50.0)) << "progress is taken";
        EXPECT_FALSE(fs::exists(kit.FilePath())) << "only completions are stored";
        EXPECT_FALSE(socialkittests::Report(kit, "first_hire", 100.0));
        EXPECT_TRUE(socialkittests::Report(kit, "no_such_thing", 100.0)) << "an id the game does not describe is refused";
    }
    // The local platform of an older data folder reads the kit's file, and the kit reads its.
    nativeservices::LocalSocialPlatform older(folder.path.string(), {"first_hire", "big_studio"}, true, nullptr);
    EXPECT_EQ(older.Completed(), std::set<std::string>{"first_hire"});
    // Writes the store as the local platform would. The unnamed stream closes at the end of the
    // statement, before the next kit reads the file.
    std::ofstream(folder.path / "achievements.json") << nativeservices::LocalSocialPlatform::WriteFile({"big_studio", "first_hire"});
    socialkit::Kit again(socialkittests::LocalOptions(folder.path));
    EXPECT_EQ(again.Completed(), (std::set<std::string>{"big_studio", "first_hire"}));

    // A reset empties the file.
    ASSERT_TRUE(socialkittests::SignIn(again));
    // Filled in advance, so the check below also proves that the reset was answered.
    socialkit::MaybeError reset = socialkit::Error{};
    again.ResetAchievements([&](socialkit::MaybeError e) { reset = e; });
    again.WaitIdle();
    EXPECT_FALSE(reset);
    nativeservices::LocalSocialPlatform afterReset(folder.path.string(), {}, true, nullptr);
    EXPECT_TRUE(afterReset.Completed().empty());
}

TEST(NativeServicesSocialKit, ADamagedStoreIsKeptAsideAndTheKitStartsEmpty)
{
    Folder folder;
    // Valid JSON with the right version, but the id is a number and not a string, which is enough
    // to count as damaged.
    std::ofstream(folder.path / "achievements.json") << "{\"version\": 1, \"completed\": [3]}";
    std::vector<std::string> lines;
    socialkit::Options options = socialkittests::LocalOptions(folder.path);
    // Set before the kit is built, because the store is read, and the damage logged, during
    // construction.
    options.log = [&](const std::string& line) { lines.push_back(line); };
    socialkit::Kit kit(options);
    EXPECT_TRUE(kit.Completed().empty());
    EXPECT_TRUE(fs::exists(folder.path / "achievements.json.damaged"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(nativeservices::LocalSocialPlatform::kDamagedLine), std::string::npos);
}

TEST(NativeServicesSocialKit, SignInFollowsTheMachinesSettingAndAnswersOnTheKitsThread)
{
    socialkit::Options options;
    options.allowSignIn = false;
    socialkit::Kit refused(options);
    // A default id equals no running thread, so the comparison below would pass even if the
    // handler had not run. The check of the error text proves that it did.
    std::thread::id answeredOn;
    std::string error;
    refused.SetAuthenticateHandler([&](std::shared_ptr<socialkit::ViewController> screen, socialkit::MaybeError e) {
        answeredOn = std::this_thread::get_id();
        error = e ? e->localizedDescription : "";
        EXPECT_FALSE(screen);
    });
    refused.WaitIdle();
    EXPECT_FALSE(refused.IsAuthenticated());
    EXPECT_EQ(error, socialkit::Kit::kSignInRefused);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(refused.LocalPlayer().playerID, "") << "no identity before sign-in";

    // Not signed in: reports are refused with the kit's error.
    EXPECT_TRUE(socialkittests::Report(refused, "first_hire", 100.0));
}

TEST(NativeServicesSocialKit, PhotosArePngsOfTheAskedSize)
{
    const socialkit::Png png = socialkit::Kit::MakePhoto("G:2", 32);
    // A PNG opens with an 8-byte signature and a 25-byte header chunk, 33 bytes together, so there
    // has to be more than that.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // Width and height are big-endian 32-bit numbers at offsets 16 and 20. A size of 32 fits in
    // the last byte of each, at 19 and 23.
    EXPECT_EQ(png[19], 32);
    EXPECT_EQ(png[23], 32);
    EXPECT_NE(socialkit::Kit::MakePhoto("G:3", 32), png) << "players' photos differ";
}

TEST(NativeServicesSocialKit, WithoutAnInstalledKitNoClassIsFound)
{
    // The installed kit is shared by the process, so the test clears it first and clears it again
    // at the end.
    socialkit::Kit::Install(nullptr);
    EXPECT_FALSE(socialkit::Kit::HasClass("GKLocalPlayer"));
    auto kit = std::make_shared<socialkit::Kit>(socialkit::Options{});
    socialkit::Kit::Install(kit);
    EXPECT_TRUE(socialkit::Kit::HasClass("GKLocalPlayer"));
    EXPECT_FALSE(socialkit::Kit::HasClass("GKSomethingElse"));
    socialkit::Kit::Install(nullptr);
}

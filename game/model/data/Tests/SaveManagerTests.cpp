/*
 * Runs the save manager and its file store against a real temporary folder and compares what
 * callers are told with what is on disk. A value written goes into the manager's local copy and
 * into a file named after its key; Flush then writes the whole local copy to the settings file. A
 * restart is played by creating a second manager over the same folder. The data folder, the log
 * sink and the engine log hook are shared by the whole program, so the fixture and the tests set
 * them before use and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/SaveManager.h"
#include "Platform/Injection/Container.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"
#include "testing/TestClasses.h"
#include "managed/common-framework/Core/Logger.h"

// This file's own names: its test program compiles as one unit.
namespace SaveManagerTestsFile
{

using Game::FileStore;
using Game::KeyValueStore;
using Game::PersistentData;
using Game::SaveManager;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;
namespace fs = std::filesystem;

namespace
{
    // Gives each test an empty folder of its own and gathers the error lines logged meanwhile.
    // Lines of other levels are dropped by the sink, so an empty errors list says nothing about
    // warnings or information.
    class SaveManagerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // mkdtemp replaces the six X characters in place, so this has to be a writable array,
            // and folder is taken from it after the call.
            char pattern[] = "/tmp/vz-saves-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            folder = pattern;
            FileStore::DataFolder = folder;
            // The sink captures this fixture, so it must not outlive the test; TearDown clears it.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(mrt::ToUtf8(m));
            });
        }
        void TearDown() override
        {
            // Queued writes come first: they still need the data folder, and their failures still
            // go to the sink. Clearing the folder or the sink earlier would pull either away from
            // work under way.
            FileStore::FinishDeferredWrites();
            Logger::Sink = nullptr;
            FileStore::DataFolder.clear();
            // With an error code remove_all reports a failure without throwing, so the base
            // class's TearDown still runs.
            std::error_code ec;
            fs::remove_all(folder, ec);
            EngineFixture::TearDown();
        }
        // Maps a key to its file: "slot_3" becomes slot_3.txt in the test's folder. It uses
        // folder, not FileStore::DataFolder, so it keeps pointing here when a test moves the
        // latter.
        std::string PathOf(const std::string& key) const { return folder + "/" + key + ".txt"; }
        // Reads the disk directly, past the store, and so does not wait for queued writes. A
        // missing file gives an empty string, which is why tests that care about absence ask
        // fs::exists.
        std::string FileText(const std::string& key) const
        {
            std::ifstream in(PathOf(key), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        // Replaces the file's contents behind the store's back. The stream closes on return, so
        // the bytes are there for the next line of the test.
        void PutFile(const std::string& key, const std::string& bytes) const
        {
            std::ofstream out(PathOf(key), std::ios::binary);
            out << bytes;
        }
        // Parses settings text without a SaveManager, so a test sees what the file holds and not
        // what a manager has in memory.
        static mrt::Ref<KeyValueStore> StoreOf(const std::string& json)
        {
            return mrt::As<KeyValueStore>(jsonser::JsonSerializer().Deserialize(json, mrt::TypeOf<KeyValueStore>::Get()));
        }
        std::string folder;
        std::vector<std::string> errors;
    };

    mrt::Ref<mrt::String> S(const char* s) { return mrt::Str(s); }

    // The engine log's lines while the hook is set: level and text.
    std::vector<std::pair<int, std::string>> s_EngineLines;
    // The hook is a plain function pointer and cannot capture, hence the vector at namespace
    // level, which tests clear before setting the hook. Text longer than 1023 characters is cut by
    // vsnprintf.
    bool KeepEngineLine(int level, const char* format, va_list args)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        s_EngineLines.emplace_back(level, text);
        return false;
    }
    const std::string kSettings = "settings";

    // The root's two logs as the save log reaches them.
    class RecordingRoot final : public Game::IRootServices
    {
        MRT_CLASS(RecordingRoot, Game::IRootServices)
    public:
        std::vector<std::string> errorLog, messageLog;
        void AppendErrorLog(const mrt::Ref<mrt::String>& text) override { errorLog.push_back(mrt::ToUtf8(text)); }
        void AppendLog(const mrt::Ref<mrt::String>& text) override { messageLog.push_back(mrt::ToUtf8(text)); }
        // Logging through the save manager needs just the two appenders above, so the other
        // services can be null.
        mrt::Ref<Logger> GetLogger() override { return nullptr; }
        mrt::Ref<Game::IAchievementService> GetAchievements() override { return nullptr; }
        mrt::Ref<Game::EngineRandom> GetEngineRandom() override { return nullptr; }
        mrt::Ref<Game::IPlatformAccount> GetPlatformAccount() override { return nullptr; }
        mrt::Ref<Game::ITutorialHints> GetTutorial() override { return nullptr; }
        mrt::Ref<Game::IFollowUpNews> GetFollowUpNews() override { return nullptr; }
        mrt::Ref<Game::IPriceFactors> GetPriceFactors() override { return nullptr; }
        mrt::Ref<Game::IViewRegistry> GetViewRegistry() override { return nullptr; }
        mrt::Ref<Game::ISideNotificationStateHolder> GetSideNotificationState() override { return nullptr; }
        mrt::Ref<injection::Container> GetContainer() override { return nullptr; }
        mrt::Event<void()>& LanguageChanged() override { return languageChanged; }
        // LanguageChanged hands out a reference, so the event has to live as long as the root
        // does.
        mrt::Event<void()> languageChanged;
    };
}

TEST_F(SaveManagerTest, AFirstRunWritesAStoreWithCountOneBeforeAnythingReadsIt)
{
    // Creating the manager is enough to write the settings file; neither a Write nor a Flush is
    // needed. That first store has count 1 and no values, and since it is already on disk the
    // manager starts out not dirty.
    auto saves = mrt::New<SaveManager>();
    ASSERT_TRUE(fs::exists(PathOf(kSettings)));
    mrt::Ref<KeyValueStore> stored = StoreOf(FileText(kSettings));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->writeCount, 1);
    EXPECT_EQ(stored->values->Count(), 0);
    EXPECT_EQ(saves->localCopy->writeCount, 1);
    EXPECT_FALSE(saves->dirty);
    EXPECT_FALSE(saves->GetBool(S("any"), false));
    EXPECT_FALSE(saves->IsCloudAvailable());
    EXPECT_TRUE(errors.empty());
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();
}

TEST_F(SaveManagerTest, ACorruptSettingsTextStartsANewStoreKeepsTheTextAsideAndLogs)
{
    // The texts fail in different ways: cut off in the middle, an array, a bare null, a count that
    // is a word, a null table of values, and a bare true. Several of them are valid JSON, so
    // parsing without an error is not enough for a text to be accepted.
    const char* damaged[] = {"{\"writeCount\":4,\"values\":{\"a\":", "[1,2]", "null", "{\"writeCount\":\"many\"}",
                             "{\"writeCount\":2,\"values\":null}", "true"};
    for (const char* text : damaged)
    {
        errors.clear();
        PutFile(kSettings, text);
        // The copy kept aside in the round before is removed, so the comparison below can succeed
        // only with a copy made in this round. Removing a file that is not there does no harm in
        // the first round.
        fs::remove(PathOf("settings_damaged"));
        mrt::Ref<SaveManager> saves;
        ASSERT_NO_THROW(saves = mrt::New<SaveManager>()) << text;
        EXPECT_EQ(saves->localCopy->writeCount, 1) << text;
        EXPECT_FALSE(errors.empty()) << text;
        EXPECT_EQ(FileText("settings_damaged"), text);
        mrt::Ref<KeyValueStore> stored = StoreOf(FileText(kSettings));
        ASSERT_TRUE(stored) << text;
        EXPECT_EQ(stored->writeCount, 1);
        // The next start reads the new store without complaint.
        errors.clear();
        // This start finds the store that replaced the damaged text. Had the first manager only
        // repaired its memory, the same errors would come up again here.
        auto again = mrt::New<SaveManager>();
        EXPECT_TRUE(errors.empty()) << text;
    }
}

TEST_F(SaveManagerTest, WritesCountGoToTheirOwnFilesAndReachTheSettingsOnFlush)
{
    auto saves = mrt::New<SaveManager>();
    saves->Write(S("name"), S("Zoë"), false);
    saves->SetBool(S("sound"), true);
    saves->SetInt(S("speed"), 3);
    saves->SetFloat(S("volume"), 0.25f);
    // The first start counts as 1 and the four writes add one each, which gives 5.
    EXPECT_EQ(saves->localCopy->writeCount, 5);
    EXPECT_TRUE(saves->dirty);
    // UTF-8 without a byte-order mark, one file per key.
    EXPECT_EQ(FileText("name"), "Zo\xc3\xab");
    // Typed values are stored as texts: a bool as "True" or "False", an int as its digits.
    EXPECT_EQ(FileText("sound"), "True");
    EXPECT_EQ(FileText("speed"), "3");
    EXPECT_TRUE(saves->GetBool(S("sound"), false));
    EXPECT_FLOAT_EQ(saves->GetFloat(S("volume"), 9), 0.25f);
    // The settings file still has the count from the first start. Between flushes the new values
    // are on disk only in their own files.
    EXPECT_EQ(StoreOf(FileText(kSettings))->writeCount, 1);

    int done = 0;
    saves->Flush([&] { ++done; }, false);
    EXPECT_EQ(done, 1);
    // The second argument asks for an upload. A flush without one writes the settings file yet
    // leaves the store dirty, so dirty does not mean that the local file is out of date.
    EXPECT_TRUE(saves->dirty);
    mrt::Ref<KeyValueStore> stored = StoreOf(FileText(kSettings));
    EXPECT_EQ(stored->writeCount, 5);
    EXPECT_EQ(mrt::ToUtf8(stored->Get(S("name"))), "Zo\xc3\xab");

    auto restarted = mrt::New<SaveManager>();
    // Loading an existing store does not count as a write: the count stays 5 and is not raised to
    // 6.
    EXPECT_EQ(restarted->localCopy->writeCount, 5);
    EXPECT_TRUE(restarted->GetBool(S("sound"), false));
    EXPECT_EQ(mrt::ToUtf8(restarted->Read(S("speed"))), "3");
}

TEST_F(SaveManagerTest, AKeyOnlyInItsFileIsReadWithOrWithoutAByteOrderMark)
{
    auto saves = mrt::New<SaveManager>();
    // The files appear after the manager has started, so neither key is in its local copy and Read
    // has to go to the disk.
    PutFile("plain", "text");
    PutFile("marked", "\xef\xbb\xbftext");
    EXPECT_EQ(mrt::ToUtf8(saves->Read(S("plain"))), "text");
    EXPECT_EQ(mrt::ToUtf8(saves->Read(S("marked"))), "text");
    // A key found nowhere reads as null, and the typed getters then return the default they were
    // given, here true.
    EXPECT_FALSE(saves->Read(S("never")));
    EXPECT_TRUE(saves->GetBool(S("never"), true));
}

TEST_F(SaveManagerTest, TypedSettingsReadTheirTextsAndFallBack)
{
    auto saves = mrt::New<SaveManager>();
    struct Case
    {
        const char* text;
        // Spaces around the number and an exponent are accepted, so " -2 " gives -2 and "1e3"
        // gives 1000. "abc" and the empty text are no numbers and give the caller's default of 7.
        float expected;
    } cases[] = {{"1.5", 1.5f}, {" -2 ", -2.0f}, {"1e3", 1000.0f}, {"abc", 7.0f}, {"", 7.0f}};
    for (const Case& c : cases)
    {
        saves->Write(S("f"), S(c.text), false);
        EXPECT_FLOAT_EQ(saves->GetFloat(S("f"), 7.0f), c.expected) << c.text;
    }
    EXPECT_FLOAT_EQ(saves->GetFloat(S("missing"), 7.0f), 7.0f);
    saves->Write(S("b"), S("true"), false);
    EXPECT_FALSE(saves->GetBool(S("b"), false)) << "only the capitalised text is true";
    saves->SetBool(S("b"), false);
    EXPECT_EQ(FileText("b"), "False");
}

TEST_F(SaveManagerTest, FlushWhileCleanWritesNothingAndAFailedUploadKeepsTheStoreDirty)
{
    auto saves = mrt::New<SaveManager>();
    // With the file gone, its absence after the flush proves that a clean store is not written.
    // The callback runs all the same, so a caller waiting for it is not left hanging.
    fs::remove(PathOf(kSettings));
    int done = 0;
    saves->Flush([&] { ++done; }, true);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fs::exists(PathOf(kSettings)));

    saves->Write(S("k"), S("v"), true);
    errors.clear();
    // Now there is something to write. The settings file is written first-hand on the device, the
    // upload fails with one logged error, and the callback still runs: done means finished, not
    // uploaded. The store stays dirty.
    saves->Flush([&] { ++done; }, true);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(fs::exists(PathOf(kSettings)));
    EXPECT_TRUE(saves->dirty);
    EXPECT_EQ(errors.size(), 1u);
}

// Errors reach the root's error log, one line each; every line reaches its
// message log unless the save log is kept quiet, while the engine log gets
// them all.
TEST_F(SaveManagerTest, TheSaveLogReachesTheRootsErrorLogAndItsMessageLogUnlessQuiet)
{
    TestClasses::Register("SaveManagerTests.dll", [](mrt::Assembly& a) { a.Register<RecordingRoot>("SaveManagerTest", "RecordingRoot"); });
    auto saves = mrt::New<SaveManager>();
    auto root = mrt::New<RecordingRoot>();
    // The root is attached after the manager has been created, so lines logged during the start
    // cannot appear in the lists compared below.
    saves->appRoot = root;
    s_EngineLines.clear();
    SetLogOutputHook(&KeepEngineLine);
    saves->Log(S("cloud fetch started"), false);
    saves->Log(S("the upload failed: offline"), true);
    saves->quietSaveLog = true;
    saves->Log(S("quiet line"), false);
    saves->Log(S("quiet error"), true);
    SetLogOutputHook(nullptr);
    // Error lines are passed on with a line break at their end, message lines without one. An
    // error goes to both lists while the log is not quiet; once it is quiet, "quiet error" still
    // reaches the error log but not the message log.
    EXPECT_EQ(root->errorLog, (std::vector<std::string>{"the upload failed: offline\n", "quiet error\n"}));
    EXPECT_EQ(root->messageLog, (std::vector<std::string>{"cloud fetch started", "the upload failed: offline"}));
    for (const char* line : {"cloud fetch started", "the upload failed: offline", "quiet line", "quiet error"})
        EXPECT_TRUE(std::any_of(s_EngineLines.begin(), s_EngineLines.end(), [&](const auto& l) { return l.second.find(line) != std::string::npos; }))
            << line;

    saves->appRoot = nullptr;
    // Quiet is switched off again so that the missing root alone explains why nothing is added.
    // The error log keeps its two lines from before.
    saves->quietSaveLog = false;
    saves->Log(S("no root"), true);
    EXPECT_EQ(root->errorLog.size(), 2u) << "without a root the lines stay in the engine log";
}

TEST_F(SaveManagerTest, ANewerCloudCopyShadowsTheLocalValuesOfItsKeys)
{
    auto saves = mrt::New<SaveManager>();
    // Counts decide which copy is newer: 3 here against 5 in the cloud copy. Setting values
    // directly on a store, as below, does not change its count.
    saves->localCopy->writeCount = 3;
    saves->localCopy->Set(S("both"), S("local"));
    saves->localCopy->Set(S("local only"), S("local"));
    PutFile("file only", "file");
    saves->cloudCopy = mrt::New<KeyValueStore>();
    saves->cloudCopy->writeCount = 5;
    saves->cloudCopy->Set(S("both"), S("cloud"));
    // A read tries the newer cloud copy, then the local copy, then the key's own file. The three
    // keys stop at one step each.
    EXPECT_EQ(mrt::ToUtf8(saves->Read(S("both"))), "cloud");
    EXPECT_EQ(mrt::ToUtf8(saves->Read(S("local only"))), "local");
    EXPECT_EQ(mrt::ToUtf8(saves->Read(S("file only"))), "file");
    // At 3 the counts are equal and at 0 the cloud copy is older; both times the local value wins.
    // The cloud copy has to be strictly newer to shadow it.
    for (int count : {3, 0})
    {
        saves->cloudCopy->writeCount = count;
        EXPECT_EQ(mrt::ToUtf8(saves->Read(S("both"))), "local") << count;
    }
    saves->cloudCopy->writeCount = 5;
    // With false as its last argument a write leaves the cloud copy alone; with true it goes into
    // both. The local count therefore rises twice, from 3 to 5, and the cloud count once, from 5
    // to 6.
    saves->Write(S("k"), S("a"), false);
    EXPECT_EQ(saves->cloudCopy->writeCount, 5);
    EXPECT_FALSE(saves->cloudCopy->Get(S("k")));
    saves->Write(S("k"), S("b"), true);
    EXPECT_EQ(saves->cloudCopy->writeCount, 6);
    EXPECT_EQ(saves->localCopy->writeCount, 5);
    EXPECT_EQ(mrt::ToUtf8(saves->cloudCopy->Get(S("k"))), "b");
}

TEST_F(SaveManagerTest, AFetchWithoutCloudSavedGamesCallsBackAtOnce)
{
    auto saves = mrt::New<SaveManager>();
    int done = 0;
    // The callback has run by the time FetchCloud returns, as the check on the next line needs. No
    // cloud copy is created, so reads go on with the local values.
    saves->FetchCloud([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(saves->cloudCopy);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveManagerTest, PersistentDataStartFreshKeepOptionDefaultsAndSurviveARestart)
{
    auto saves = mrt::New<SaveManager>();
    // The constructor leaves persistentData null; Initialize loads the stored record or makes a
    // new one.
    saves->Initialize();
    mrt::Ref<PersistentData> d = saves->persistentData;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->promptFlag, 1);
    EXPECT_EQ(d->bestRecords->Count(), 0);
    EXPECT_EQ(d->options->Count(), 0);
    EXPECT_FALSE(d->seenHints);
    EXPECT_FALSE(d->achievements);
    EXPECT_FALSE(d->hintModeText);

    // The defaults differ by index: 0, 5, 6 and 8 are off, the other listed ones are on. The index
    // -1 shows that a number outside the usual range is answered with true and not refused.
    struct Case
    {
        int index;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false},
                 {6, false}, {7, true}, {8, false}, {9, true}, {-1, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(saves->GetNotificationSwitch(c.index), c.expected) << c.index;
        // Set to the opposite first, so the check passes only if TryGetValue really fills it in.
        // Asking for a switch has stored its default in options, which was empty before the loop.
        bool stored = !c.expected;
        EXPECT_TRUE(d->options->TryGetValue(c.index, stored)) << c.index;
        EXPECT_EQ(stored, c.expected);
    }
    saves->SetNotificationSwitch(1, false);
    // The id is added straight to the record's own list. RecordBest, which follows, writes the
    // record, and Flush then carries it into the settings file.
    saves->GetSeenHints()->SeenHintIds->Add(S("hint1"));
    saves->RecordBest(S("company-a"), S("A Co"), 10);
    saves->Flush(nullptr, false);

    auto restarted = mrt::New<SaveManager>();
    restarted->Initialize();
    EXPECT_FALSE(restarted->GetNotificationSwitch(1));
    EXPECT_FALSE(restarted->GetNotificationSwitch(8));
    // The hint was added through GetSeenHints and is found again through GetTutorialRecord after
    // the restart.
    ASSERT_EQ(restarted->GetTutorialRecord()->SeenHintIds->Count(), 1);
    ASSERT_EQ(restarted->GetBestRecords()->Count(), 1);
    EXPECT_EQ((*restarted->GetBestRecords())[0]->score, 10);
}

TEST_F(SaveManagerTest, ABestRecordIsReplacedByAnEqualScoreButNotByALowerOne)
{
    auto saves = mrt::New<SaveManager>();
    saves->Initialize();
    saves->RecordBest(S("c"), S("First"), 50);
    // The write count serves as the witness: a score of 49 against 50 must cause no write at all,
    // while an equal 50 causes exactly one.
    const int32_t count = saves->localCopy->writeCount;
    saves->RecordBest(S("c"), S("Lower"), 49);
    EXPECT_EQ(saves->localCopy->writeCount, count);
    saves->RecordBest(S("c"), S("Equal"), 50);
    EXPECT_EQ(saves->localCopy->writeCount, count + 1);
    auto best = saves->GetBestRecords();
    // Records are kept one to a key, so "Equal" has taken the place of "First" and is not listed
    // beside it.
    ASSERT_EQ(best->Count(), 1);
    EXPECT_EQ(mrt::ToUtf8(mrt::As<mrt::String>((*best)[0]->value)), "Equal");
}

TEST_F(SaveManagerTest, UnreadablePersistentDataGiveAFreshRecordAndAreKeptAside)
{
    {
        auto saves = mrt::New<SaveManager>();
        // The cut-off text goes in through the manager's own Write, so the settings file itself is
        // sound and just the record inside it cannot be parsed. The block ends the first manager
        // before the second one reads.
        saves->Write(S("persistent"), S("{\"promptFlag\":"), false);
        saves->Flush(nullptr, false);
    }
    auto saves = mrt::New<SaveManager>();
    errors.clear();
    ASSERT_NO_THROW(saves->Initialize());
    EXPECT_EQ(saves->persistentData->promptFlag, 1);
    // One error is logged for the record. The text is kept under its key with "_damaged" added, as
    // for the settings.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(FileText("persistent_damaged"), "{\"promptFlag\":");
}

// A save before anything loaded the record (the language's first choice
// saves at the start) keeps the stored record; a stored null, as earlier
// builds wrote then, reads as no record and is not kept aside as damaged.
TEST_F(SaveManagerTest, ASaveBeforeTheFirstLoadKeepsTheStoredRecordAndAStoredNullIsNoDamage)
{
    {
        auto saves = mrt::New<SaveManager>();
        saves->Initialize();
        saves->GetSeenHints()->SeenHintIds->Add(S("hint1"));
        saves->SavePersistentData();
        saves->Flush(nullptr, false);
    }
    {
        auto saves = mrt::New<SaveManager>();
        ASSERT_FALSE(saves->persistentData);
        // persistentData is still null here. Writing it out as it stands would put "null" over the
        // record with the hint saved above.
        saves->SavePersistentData();
        saves->Flush(nullptr, false);
    }
    EXPECT_NE(FileText("persistent"), "null");
    auto restarted = mrt::New<SaveManager>();
    restarted->Initialize();
    ASSERT_EQ(restarted->GetSeenHints()->SeenHintIds->Count(), 1);
    EXPECT_EQ(mrt::ToUtf8((*restarted->GetSeenHints()->SeenHintIds)[0]), "hint1");

    restarted->Write(S("persistent"), S("null"), false);
    restarted->Flush(nullptr, false);
    errors.clear();
    // A stored "null" leads to the same defaults as a first run, without an error and without a
    // copy kept aside.
    auto fresh = mrt::New<SaveManager>();
    fresh->Initialize();
    ASSERT_TRUE(fresh->persistentData);
    EXPECT_EQ(fresh->persistentData->promptFlag, 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(PathOf("persistent_damaged")));
    // Text that reads as JSON of another kind is still kept aside.
    fresh->Write(S("persistent"), S("[1,2]"), false);
    fresh->Flush(nullptr, false);
    auto other = mrt::New<SaveManager>();
    other->Initialize();
    EXPECT_EQ(other->persistentData->promptFlag, 1);
    EXPECT_EQ(FileText("persistent_damaged"), "[1,2]");
}

TEST_F(SaveManagerTest, HintModesAreStoredByIndexAndAnUnknownIndexChangesNothing)
{
    auto saves = mrt::New<SaveManager>();
    saves->Initialize();
    auto settings = mrt::New<Game::PersistentSettings>();
    // The settings object works through this manager, so it has to be set before the first call,
    // and the manager must have been initialized.
    settings->saveManager = saves;
    EXPECT_FALSE(settings->IsHintsOff());
    EXPECT_FALSE(settings->IsHintsEveryGame());
    settings->SetHintMode(1);
    EXPECT_TRUE(settings->IsHintsEveryGame());
    EXPECT_TRUE(settings->IsPerGameMode());
    settings->SetHintMode(2);
    EXPECT_TRUE(settings->IsHintsOff());
    errors.clear();
    // Modes 0 to 2 are known. With 3, one error is logged and mode 2, set before, stays in force.
    settings->SetHintMode(3);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(settings->IsHintsOff());
    settings->SetHintMode(0);
    EXPECT_FALSE(settings->IsHintsOff());
    EXPECT_FALSE(settings->IsHintsEveryGame());
    settings->SetPromptFlag(0);
    // There is no Flush before this restart, so SetPromptFlag must have brought the flag to the
    // disk by the time it returns.
    auto restarted = mrt::New<SaveManager>();
    restarted->Initialize();
    EXPECT_EQ(restarted->persistentData->promptFlag, 0);
}

// Every save on a device without cloud saved games still tells its caller
// that the upload failed, but the log says so once, as information.
TEST_F(SaveManagerTest, TheMissingCloudIsNotedOnceOverManySaves)
{
    auto saves = mrt::New<SaveManager>();
    int failed = 0;
    errors.clear();
    s_EngineLines.clear();
    SetLogOutputHook(&KeepEngineLine);
    // Five saves over three slots, with repeats, show that the note is given once for the manager
    // and not once for a slot.
    for (const char* slot : {"1", "autosave", "1", "2", "autosave"})
        saves->SaveSlot(S(slot), S("{}"), nullptr, [&](mrt::Ref<mrt::String>, bool) { ++failed; });
    SetLogOutputHook(nullptr);
    EXPECT_EQ(failed, 5);
    EXPECT_EQ(errors, std::vector<std::string>{});
    int noted = 0;
    for (const auto& [level, text] : s_EngineLines)
    {
        noted += text.find(Game::NoCloudSaveStore::kUnsupported) != std::string::npos;
        // Levels milder than a warning have larger numbers, so this rules out errors and warnings
        // alike.
        EXPECT_GT(level, kLogOutputWarning) << text;
    }
    EXPECT_EQ(noted, 1) << ::testing::PrintToString(s_EngineLines);
    EXPECT_EQ(FileText("slot_2"), "{}");
}

TEST_F(SaveManagerTest, ASlotIsWrittenLocallyThenFailsOnTheMissingCloudAndLoadsFromItsFile)
{
    auto saves = mrt::New<SaveManager>();
    int done = 0;
    std::vector<std::pair<std::string, bool>> failures;
    saves->SaveSlot(S("3"), S("{\"game\":1}"), [&] { ++done; },
                    [&](mrt::Ref<mrt::String> m, bool local) { failures.emplace_back(mrt::ToUtf8(m), local); });
    // The success callback stays silent because the upload failed, although the slot is on the
    // device. The caller learns the latter from the flag passed to the failure callback, which is
    // true here.
    EXPECT_EQ(done, 0);
    ASSERT_EQ(failures.size(), 1u);
    // The message names the slot as well as the reason, so it can be shown or logged by itself.
    EXPECT_NE(failures[0].first.find("3"), std::string::npos);
    EXPECT_NE(failures[0].first.find(Game::NoCloudSaveStore::kUnsupported), std::string::npos);
    EXPECT_TRUE(failures[0].second);
    EXPECT_EQ(FileText("slot_3"), "{\"game\":1}");

    std::vector<std::pair<std::string, int>> loads;
    auto record = [&](mrt::Ref<mrt::String> text, int32_t source) { loads.emplace_back(text ? mrt::ToUtf8(text) : "<null>", source); };
    // A new manager has nothing of the slot in memory, so the text must come from the file.
    auto restarted = mrt::New<SaveManager>();
    // The missing cloud is noted once, as information, not as a fault.
    errors.clear();
    s_EngineLines.clear();
    SetLogOutputHook(&KeepEngineLine);
    restarted->LoadSlot(S("3"), record, nullptr, 0, false);
    SetLogOutputHook(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{});
    const std::string unsupported = std::string("could not load the cloud slot: ") + Game::NoCloudSaveStore::kUnsupported;
    ASSERT_EQ(std::count_if(s_EngineLines.begin(), s_EngineLines.end(), [&](const auto& l) { return l.second.find(unsupported) != std::string::npos; }), 1)
        << ::testing::PrintToString(s_EngineLines);
    for (const auto& [level, text] : s_EngineLines)
    {
        EXPECT_NE(level, kLogOutputError) << text;
        EXPECT_NE(level, kLogOutputWarning) << text;
    }
    // Slot 4 was never saved. That is no failure: the load callback still runs, with a null text.
    restarted->LoadSlot(S("4"), record, nullptr, 0, false);
    restarted->LoadSlotFromFile(S("3"), record, nullptr);
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0], std::make_pair(std::string("{\"game\":1}"), 0));
    // The number is 0 for the loads made with LoadSlot, even when the text came from the local
    // file, and 1 for LoadSlotFromFile.
    EXPECT_EQ(loads[1], std::make_pair(std::string("<null>"), 0));
    EXPECT_EQ(loads[2], std::make_pair(std::string("{\"game\":1}"), 1));

    // The short forms report whether the device holds the slot.
    std::vector<bool> saved;
    // This form folds the two callbacks into one flag. It gives true although the upload failed,
    // because the local write succeeded.
    restarted->SaveSlot(S("knowledge"), S("k"), [&](bool ok) { saved.push_back(ok); });
    EXPECT_EQ(saved, std::vector<bool>{true});
    restarted->LoadSlot(S("knowledge"), [&](bool ok, mrt::Ref<mrt::String> text) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(mrt::ToUtf8(text), "k");
    });
}

// A save's JSON comes as UTF-8: the file holds those bytes, and the slot
// reads back as the same text, from the store that wrote it and after a
// restart, until a later text replaces it.
TEST_F(SaveManagerTest, ASlotGivenAsUtf8IsStoredAsItsBytesAndReadsBackAsItsText)
{
    // The text holds one character of two bytes and one of three, so a conversion that lost or
    // doubled bytes would show up in the file comparison.
    const std::string utf8 = "{\"name\":\"Caf\xc3\xa9 \xe2\x98\x95\",\"n\":1}";
    auto saves = mrt::New<SaveManager>();
    bool localWritten = false;
    saves->SaveSlotUtf8(S("7"), utf8, nullptr, [&](mrt::Ref<mrt::String>, bool local) { localWritten = local; });
    EXPECT_TRUE(localWritten) << "only the missing cloud failed";
    EXPECT_EQ(FileText("slot_7"), utf8);

    std::vector<std::string> texts;
    const auto record = [&](mrt::Ref<mrt::String> text, int32_t) { texts.push_back(text ? mrt::ToUtf8(text) : "<null>"); };
    saves->LoadSlotFromFile(S("7"), record, nullptr);
    mrt::New<SaveManager>()->LoadSlotFromFile(S("7"), record, nullptr);
    // The slot is now written as a text and then as UTF-8 again, with a load after each. Neither
    // way of saving may leave behind an older text that the other's load would return.
    saves->SaveSlot(S("7"), S("{\"n\":2}"), nullptr, nullptr);
    saves->LoadSlotFromFile(S("7"), record, nullptr);
    saves->SaveSlotUtf8(S("7"), "{\"n\":3}", nullptr, nullptr);
    saves->LoadSlotFromFile(S("7"), record, nullptr);
    EXPECT_EQ(texts, (std::vector<std::string>{utf8, utf8, "{\"n\":2}", "{\"n\":3}"}));

    // A name that could leave the data folder is refused, and nothing is kept.
    errors.clear();
    // localWritten is still true from the first save, so the false expected below also proves that
    // the failure callback ran.
    saves->SaveSlotUtf8(S("../outside"), utf8, nullptr, [&](mrt::Ref<mrt::String>, bool local) { localWritten = local; });
    EXPECT_FALSE(localWritten);
    EXPECT_FALSE(errors.empty());
}

TEST_F(SaveManagerTest, AFailedLocalSlotWriteKeepsTheOldFileUploadsNothingAndSaysSo)
{
    auto saves = mrt::New<SaveManager>();
    // The first save succeeds locally and leaves "old" in place, so the later comparison can tell
    // an untouched file from a missing one.
    saves->SaveSlot(S("2"), S("old"), nullptr, nullptr);
    // A directory where the temporary file would go makes the write fail
    // before the old file is touched.
    fs::create_directory(PathOf("slot_2") + ".tmp");
    std::vector<bool> localFlags;
    int done = 0;
    saves->SaveSlot(S("2"), S("new"), [&] { ++done; }, [&](mrt::Ref<mrt::String>, bool local) { localFlags.push_back(local); });
    EXPECT_EQ(done, 0);
    // The flag is false: the text has reached neither the device nor the cloud. This is the case
    // in which a caller has to treat the save as lost.
    EXPECT_EQ(localFlags, std::vector<bool>{false});
    EXPECT_EQ(FileText("slot_2"), "old");
    std::vector<bool> shortForm;
    saves->SaveSlot(S("2"), S("new"), [&](bool ok) { shortForm.push_back(ok); });
    EXPECT_EQ(shortForm, std::vector<bool>{false});
}

TEST_F(SaveManagerTest, AnUnwritableDataFolderIsLoggedNotThrown)
{
    PutFile("blocker", "a file, not a folder");
    // The data folder is placed beneath an ordinary file, so it can be neither found nor created.
    // TearDown still removes the right folder, since it goes by folder.
    FileStore::DataFolder = PathOf("blocker") + "/inner";
    mrt::Ref<SaveManager> saves;
    ASSERT_NO_THROW(saves = mrt::New<SaveManager>());
    EXPECT_EQ(saves->localCopy->writeCount, 1);
    EXPECT_FALSE(errors.empty());
    ASSERT_NO_THROW(saves->Write(S("k"), S("v"), false));
    // The value comes from memory, as nothing could be written. The game can go on with its
    // settings for this run, and Flush still calls back.
    EXPECT_EQ(mrt::ToUtf8(saves->Read(S("k"))), "v");
    int done = 0;
    saves->Flush([&] { ++done; }, false);
    EXPECT_EQ(done, 1);
}

TEST_F(SaveManagerTest, ASlotNameThatCouldLeaveTheDataFolderIsRefusedAndLogged)
{
    struct Case
    {
        const char* key;
        bool safe;
    };
    // Letters, digits and underscores pass. Both kinds of slash are refused, also the backslash,
    // which is an ordinary character in file names on some systems; so are ".." and the empty key.
    const Case cases[] = {{"2_office2", true}, {"knowledge", true}, {"../outside", false}, {"a/b", false},
                          {"a\\b", false}, {"..", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        errors.clear();
        auto saves = mrt::New<SaveManager>();
        std::vector<bool> localFlags;
        int done = 0;
        saves->SaveSlot(S(c.key), S("text"), [&] { ++done; },
                        [&](mrt::Ref<mrt::String> m, bool local) {
                            if (!c.safe)
                            {
                                EXPECT_NE(mrt::ToUtf8(m).find(FileStore::kUnsafeSlotKey), std::string::npos);
                            }
                            localFlags.push_back(local);
                        });
        EXPECT_EQ(FileStore::IsSafeSlotKey(S(c.key)), c.safe);
        if (c.safe)
        {
            // For an accepted key the failure callback has run too, because of the missing cloud,
            // but the file is there. The remaining checks are about refused keys.
            EXPECT_EQ(FileText(std::string("slot_") + c.key), "text");
            continue;
        }
        EXPECT_EQ(done, 0);
        EXPECT_EQ(localFlags, std::vector<bool>{false});
        EXPECT_FALSE(errors.empty());
        int loads = 0;
        std::vector<std::string> loadFailures;
        // Loading refuses the same keys as saving. It uses the failure callback, unlike a slot
        // that merely does not exist, which loads as null.
        saves->LoadSlot(S(c.key), [&](mrt::Ref<mrt::String>, int32_t) { ++loads; },
                        [&](mrt::Ref<mrt::String> m) { loadFailures.push_back(mrt::ToUtf8(m)); }, 0, false);
        EXPECT_EQ(loads, 0);
        ASSERT_EQ(loadFailures.size(), 1u);
        EXPECT_NE(loadFailures[0].find(FileStore::kUnsafeSlotKey), std::string::npos);
    }
    // Only the two safe slots were written, both inside the data folder.
    std::vector<std::string> written;
    // Searching backwards from position 0 can match only at the start, so this picks the names
    // beginning with "slot_". The list is sorted afterwards because a directory is walked in no
    // fixed order.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind("slot_", 0) == 0)
            written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"slot_2_office2.txt", "slot_knowledge.txt"}));
}

TEST_F(SaveManagerTest, DeferredWritesLandInOrderBeforeAnyReadOrOwnWriteAndTheirFailuresAreLogged)
{
    auto store = mrt::New<FileStore>();
    {
        // Writes made while this object lives are queued. Its end does not promise that they have
        // reached the disk, which is why the steps below test who waits for them.
        const FileStore::DeferredWrites deferred;
        // Each key's last text is the one that lands, whatever the order of the keys.
        for (const char* text : {"{\"n\":1}", "{\"n\":2}", "{\"n\":3}"})
        {
            store->Write(S("a"), S(text));
            store->WriteUtf8(S("b"), text);
        }
        // The same text again while the first is still queued or under way.
        store->WriteUtf8(S("c"), "{\"c\":1}");
        store->WriteUtf8(S("c"), "{\"c\":1}");
        // A file that cannot be created: a folder stands where its temporary file goes.
        fs::create_directories(PathOf("broken") + ".tmp");
        // Queued before "blocked", so its error is expected first in the list below.
        store->Write(S("broken"), S("{}"));
        // A file written and flushed that cannot be put in place: a folder with files stands at its name.
        fs::create_directories(PathOf("blocked") + "/inside");
        store->Write(S("blocked"), S("{}"));
        // Another text for "a" after writes to other keys: for this file 4 is now the last queued
        // text.
        store->Write(S("a"), S("{\"n\":4}"));
    }
    // A write of its own lands after the queued one of the same file.
    store->Write(S("a"), S("{\"n\":5}"));
    EXPECT_EQ(FileText("a"), "{\"n\":5}");
    // Another store reads the files from the disk: it waits for the queue.
    {
        const FileStore::DeferredWrites deferred;
        store->WriteUtf8(S("d"), "{\"d\":1}");
        // Even before the autosave that queued it has ended.
        store->WriteUtf8(S("e"), "{\"e\":1}");
        // A new store has no memory of "e", so it depends on the file. Its Read has to wait for a
        // write queued by a different store.
        EXPECT_EQ(mrt::ToUtf8(mrt::New<FileStore>()->Read(S("e"))), "{\"e\":1}");
    }
    auto reader = mrt::New<FileStore>();
    EXPECT_EQ(mrt::ToUtf8(reader->Read(S("d"))), "{\"d\":1}");
    // FileText and fs::exists look at the disk without waiting, so the queue is emptied before the
    // checks. The two failures are logged by then as well.
    FileStore::FinishDeferredWrites();
    EXPECT_EQ(FileText("a"), "{\"n\":5}");
    EXPECT_EQ(FileText("b"), "{\"n\":3}");
    EXPECT_EQ(FileText("c"), "{\"c\":1}");
    EXPECT_FALSE(fs::exists(PathOf("broken")));
    // The folder standing at the file's name is left as it was, with its contents.
    EXPECT_TRUE(fs::is_directory(PathOf("blocked") + "/inside"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("could not put a written file in place: could not create " + PathOf("broken") + ".tmp"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("could not put a written file in place: could not replace " + PathOf("blocked") + ":"), std::string::npos) << errors[1];
    // Reported once; the next write of the file is tried afresh and lands.
    fs::remove(PathOf("broken") + ".tmp");
    // The same text as in the failed write. It lands because a failed write is not remembered as
    // the file's contents; otherwise it would be skipped as unchanged.
    store->Write(S("broken"), S("{}"));
    EXPECT_EQ(FileText("broken"), "{}");
    EXPECT_EQ(errors.size(), 2u);
    // This covers "blocked" too, whose temporary file was complete when the replacement failed and
    // has to be cleared away.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(SaveManagerTest, TheSameTextIsWrittenAgainOnlyWhenTheFileNoLongerHoldsIt)
{
    // Each write replaces the file through a temporary one: a new file
    // (inode) tells a write from none.
    const auto inode = [this](const std::string& key) {
        // A missing file gives -1, which no new file's number equals, so a file written again
        // after its removal counts as changed.
        struct stat s{};
        return ::stat(PathOf(key).c_str(), &s) == 0 ? static_cast<long long>(s.st_ino) : -1LL;
    };
    struct Case
    {
        const char* what;
        // Done to the file between the two writes of the same text.
        std::function<void(const std::string&)> between;
        bool writtenAgain;
    };
    // The changed file has the same seven bytes in length as the text written, so comparing sizes
    // would not notice it. The other two differ in length, with 3 and 14 bytes.
    const std::vector<Case> cases = {
        {"the file as written", [](const std::string&) {}, false},
        {"the file removed", [this](const std::string& key) { fs::remove(PathOf(key)); }, true},
        {"the file changed", [this](const std::string& key) { PutFile(key, "{\"n\":0}"); }, true},
        {"the file cut short", [this](const std::string& key) { fs::resize_file(PathOf(key), 3); }, true},
        {"the file grown", [this](const std::string& key) { PutFile(key, "{\"n\":1}{\"n\":1}"); }, true},
    };
    for (const bool utf8 : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (utf8 ? ", written as UTF-8" : ", written as a text"));
            // A new store in each round has no memory of earlier rounds, and the file is removed
            // below, so the first write has to create it.
            auto store = mrt::New<FileStore>();
            const std::string key = utf8 ? "bytes" : "text";
            fs::remove(PathOf(key));
            const auto write = [&](const std::string& text) {
                if (utf8)
                    store->WriteUtf8(S(key.c_str()), text);
                else
                    store->Write(S(key.c_str()), S(text.c_str()));
            };
            write("{\"n\":1}");
            c.between(key);
            // Taken after the file was tampered with, so a difference can come from the second
            // write alone. The old file still exists while its replacement is made, so the two
            // cannot share a number.
            const long long before = inode(key);
            write("{\"n\":1}");
            EXPECT_EQ(FileText(key), "{\"n\":1}");
            EXPECT_EQ(inode(key) != before, c.writtenAgain);
            // Another text is always written, and the first again after it.
            write("{\"n\":2}");
            EXPECT_EQ(FileText(key), "{\"n\":2}");
            // The first text was written earlier in this round, but the file has held another
            // since. The store must go by the latest text, not by having seen this one before.
            write("{\"n\":1}");
            EXPECT_EQ(FileText(key), "{\"n\":1}");
            EXPECT_EQ(mrt::ToUtf8(store->Read(S(key.c_str()))), "{\"n\":1}");
        }
    EXPECT_TRUE(errors.empty());
}

}  // namespace SaveManagerTestsFile

/*
 * Runs the save manager, the cloud adapter and a cloud kept in a folder together, as two devices
 * that share that folder. One device writes settings and slots and uploads them; the other fetches
 * and reads, and the tests check which copy wins, when the player is asked and what happens when
 * the cloud fails. The data folder is a single static, so a device must be made current with Use
 * before its files are touched. Cloud results wait in each device's own queue until Frames drains
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/NativeServices/SavedGames.h"
#include "game/model/data/SaveManager.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "testing/TestClasses.h"

// The save manager over a working cloud: two data folders that share one
// cloud folder stand for two devices of one player.
namespace CloudSavesOnTwoDevicesTestsFile
{

using Game::CloudSaveAdapter;
using Game::FileStore;
using Game::SaveManager;
using Game::SaveSlotMetadata;
using nativeservices::LocalCloudFolder;
using nativeservices::ScriptedSavedGames;
using PlatformServiceTest::S;
namespace fs = std::filesystem;

namespace
{
    // The members are destroyed in reverse order, so the save manager goes before the adapter and
    // the adapter before the cloud it points into.
    struct Device
    {
        std::string folder;
        std::shared_ptr<nativeservices::SavedGames> cloud;
        mrt::Ref<CloudSaveAdapter> adapter;
        mrt::Ref<SaveManager> saves;
    };

    class TwoDevicesTest : public PlatformServiceTest::Fixture
    {
    protected:
        void TearDown() override
        {
            for (Device* d : {&a, &b})
                d->saves = nullptr, d->adapter = nullptr, d->cloud.reset();
            Fixture::TearDown();
        }
        // The device's saves, made on its own data folder over the cloud.
        void Start(Device& d, const std::string& name, std::shared_ptr<nativeservices::SavedGames> cloud)
        {
            d.folder = folder + "/" + name;
            fs::create_directories(d.folder);
            // Initialize and later file access go through the static data folder, so it must name
            // this device's folder before the new save manager is made.
            Use(d);
            // A device made again lets go of its saves and adapter before the
            // cloud they hold handlers in.
            d.saves = nullptr;
            d.adapter = nullptr;
            d.cloud = std::move(cloud);
            d.adapter = mrt::New<CloudSaveAdapter>();
            d.adapter->plugin = d.cloud.get();
            d.saves = mrt::New<SaveManager>();
            // The store is attached before Initialize, so the manager has its cloud from the
            // start.
            d.saves->cloudStore = d.adapter;
            d.saves->Initialize();
        }
        // Each device gets its own cloud object over the same path. They share files but no queue
        // or handlers, so a device sees the other's work only through the folder.
        void Start(Device& d, const std::string& name) { Start(d, name, std::make_shared<LocalCloudFolder>(CloudFolder())); }
        void Use(Device& d) { FileStore::DataFolder = d.folder; }
        std::string CloudFolder() const { return folder + "/cloud"; }
        void Frames(Device& d) { d.cloud->Queue().Drain(); }
        void Fetch(Device& d)
        {
            Use(d);
            int done = 0;
            // The callback refers to a local counter, so the queue is drained before the helper
            // returns. The count also proves that done ran exactly once.
            d.saves->FetchCloud([&] { ++done; });
            Frames(d);
            ASSERT_EQ(done, 1);
        }
        void Upload(Device& d)
        {
            Use(d);
            int done = 0;
            // Flush is expected to call done even when the upload fails; the failing-upload test
            // goes through this same helper.
            d.saves->Flush([&] { ++done; }, true);
            Frames(d);
            ASSERT_EQ(done, 1);
        }
        Device a, b;
    };

    std::string Text(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }

    // Keeps each question; the test answers it.
    class RecordingSlotSourceQuestion final : public Game::ISlotSourceQuestion
    {
        MRT_CLASS(RecordingSlotSourceQuestion, Game::ISlotSourceQuestion)
    public:
        struct Asked
        {
            mrt::Ref<SaveSlotMetadata> cloud, local;
            mrt::Function<void()> chooseCloud, chooseLocal;
            bool noPause = false;
        };
        std::vector<Asked> asked;
        void AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                           const mrt::Function<void()>& chooseCloud, const mrt::Function<void()>& chooseLocal, bool noPause) override
        {
            // Keeps the question and both answers without calling either, so a test can look at
            // the state while the load is waiting.
            asked.push_back({cloud, local, chooseCloud, chooseLocal, noPause});
        }
    };

    // Builds a slot's record as the JSON text that the settings hold under the slot's name. The
    // title is left unset unless one is given.
    mrt::Ref<mrt::String> Record(const std::string& company, int64_t savedAt, const char* titleOverride = nullptr)
    {
        auto record = mrt::New<SaveSlotMetadata>();
        record->companyName = mrt::Str(company);
        record->savedAt = savedAt;
        if (titleOverride)
            record->titleOverride = mrt::Str(titleOverride);
        return mrt::Str(jsonser::JsonSerializer().Serialize(record));
    }

    // Device A saves the slot to the cloud with its record; device B holds a
    // local file and record of its own, then fetches A's settings.
    class SlotSourceTest : public TwoDevicesTest
    {
    protected:
        void SetUp() override
        {
            TwoDevicesTest::SetUp();
            // The runtime has to know the recording class before Prepare creates an instance of
            // it.
            TestClasses::Register("CloudSavesOnTwoDevicesTests.dll", [](mrt::Assembly& assembly) {
                assembly.Register<RecordingSlotSourceQuestion>("CloudSavesOnTwoDevicesTests", "RecordingSlotSourceQuestion");
            });
        }
        void TearDown() override
        {
            // An unanswered question holds its answers, and they hold the
            // save manager that holds the question.
            if (question)
                question->asked.clear();
            question = nullptr;
            TwoDevicesTest::TearDown();
        }
        void Prepare(const std::string& slot, int64_t cloudSavedAt, int64_t localSavedAt, const char* cloudTitle = nullptr)
        {
            // Fresh devices for each case; the cloud folder stays shared.
            if (question)
                question->asked.clear();
            // The number gives each case new device folders, such as a1 and b1, then a2 and b2, so
            // no local file or setting carries over from the case before.
            const std::string n = std::to_string(++prepared);
            Start(a, "a" + n);
            // The adapter learns the system version from a fetch and is unavailable until then, so
            // A fetches before it saves. The fetch also picks up settings that an earlier case
            // left in the shared cloud.
            Fetch(a);
            a.saves->Write(S(slot.c_str()), Record("cloud company", cloudSavedAt, cloudTitle), true);
            a.saves->SaveSlot(S(slot.c_str()), S("cloud text"), nullptr, nullptr);
            Frames(a);
            // The slot's text and its record travel separately: SaveSlot stores the text, and this
            // upload sends the settings that contain the record.
            Upload(a);

            Start(b, "b" + n);
            // Written before B fetches and to the local copy alone, so B ends up with two records
            // for the slot, its own and A's.
            b.saves->Write(S(slot.c_str()), Record("local company", localSavedAt), false);
            std::ofstream(b.folder + "/slot_" + slot + ".txt", std::ios::binary) << "local text";
            Fetch(b);
            question = mrt::New<RecordingSlotSourceQuestion>();
            b.saves->slotSourceQuestion = question;
        }
        void Load(const std::string& slot, int32_t preferred)
        {
            Use(b);
            // The callback's number tells how the text was chosen: the tests expect 0 where the
            // save times agree or the slot is the fixed one, 1 for the local copy and 2 for the
            // cloud copy when they differ.
            b.saves->LoadSlot(
                S(slot.c_str()), [this](mrt::Ref<mrt::String> t, int32_t source) { loaded.push_back({Text(t), source}); }, nullptr,
                preferred, true);
            Frames(b);
        }
        using Loads = std::vector<std::pair<std::string, int32_t>>;
        mrt::Ref<RecordingSlotSourceQuestion> question;
        Loads loaded;
        int prepared = 0;
    };
}

TEST_F(TwoDevicesTest, AHigherCloudCountShadowsTheLocalKeysOfTheCloudCopy)
{
    Start(a, "a");
    Fetch(a);
    a.saves->Write(S("volume"), S("0.5"), true);
    a.saves->Write(S("music"), S("False"), true);
    a.saves->Write(S("cloud only"), S("A"), true);
    a.saves->Write(S("language"), S("de"), true);
    Upload(a);
    // A new device starts at 1 and each write adds one, so four writes give 5. B makes two writes
    // and has 3, which is why the cloud copy wins after the fetch.
    ASSERT_EQ(a.saves->localCopy->writeCount, 5);

    Start(b, "b");
    b.saves->Write(S("volume"), S("1"), false);
    b.saves->Write(S("local only"), S("B"), false);
    ASSERT_EQ(b.saves->localCopy->writeCount, 3);
    // This key is in neither settings copy; Read finds it in a file of its own, after both copies
    // have missed.
    std::ofstream(b.folder + "/file only.txt", std::ios::binary) << "F";
    Fetch(b);
    ASSERT_TRUE(b.saves->cloudCopy);
    EXPECT_EQ(b.saves->cloudCopy->writeCount, 5);
    EXPECT_EQ(Text(b.saves->Read(S("volume"))), "0.5");
    EXPECT_EQ(Text(b.saves->Read(S("cloud only"))), "A");
    EXPECT_EQ(Text(b.saves->Read(S("local only"))), "B");
    EXPECT_EQ(Text(b.saves->Read(S("file only"))), "F");

    // A write after the fetch raises both counts, or only the local one.
    b.saves->Write(S("k"), S("v"), true);
    EXPECT_EQ(b.saves->cloudCopy->writeCount, 6);
    EXPECT_EQ(b.saves->localCopy->writeCount, 4);
    b.saves->Write(S("k2"), S("v2"), false);
    // The local-only write leaves the cloud copy at 6 and without the key, so it cannot reach the
    // other device through that copy.
    EXPECT_EQ(b.saves->cloudCopy->writeCount, 6);
    EXPECT_FALSE(b.saves->cloudCopy->Get(S("k2")));

    // Equal counts read the local copy; a cloud copy with count 0 is never read.
    b.saves->localCopy->writeCount = 6;
    EXPECT_EQ(Text(b.saves->Read(S("volume"))), "1");
    b.saves->cloudCopy->writeCount = 0;
    // A local count of -1 is below the cloud's 0, so a plain comparison would pick the cloud.
    // Reading the local value shows that 0 rules the cloud copy out by itself.
    b.saves->localCopy->writeCount = -1;
    EXPECT_EQ(Text(b.saves->Read(S("volume"))), "1");
}

TEST_F(TwoDevicesTest, AFailingUploadWritesTheLocalFileLogsAndStaysDirty)
{
    auto scripted = std::make_shared<ScriptedSavedGames>();
    Start(a, "a", scripted);
    Fetch(a);
    a.saves->Write(S("k"), S("v"), true);
    // The file is removed first, so finding it afterwards proves that this flush wrote it.
    fs::remove(a.folder + "/settings.txt");
    scripted->failSave = nativeservices::ServiceError{9, "quota"};
    entries.clear();
    Upload(a);
    EXPECT_TRUE(fs::exists(a.folder + "/settings.txt"));
    // The flag stays set because the change has not reached the cloud, even though the local file
    // holds it.
    EXPECT_TRUE(a.saves->dirty);
    EXPECT_GE(Count(kLogTypeError, "settings upload failed: error code 9, message: quota"), 1u);
}

TEST_F(TwoDevicesTest, ASlotSavedOnOneDeviceLoadsOnTheOther)
{
    Start(a, "a");
    Fetch(a);
    int saved = 0;
    a.saves->SaveSlot(S("2"), S("the company"), [&] { ++saved; }, nullptr);
    Frames(a);
    EXPECT_EQ(saved, 1);

    Start(b, "b");
    Fetch(b);
    std::vector<std::pair<std::string, int32_t>> loaded;
    b.saves->LoadSlot(S("2"), [&](mrt::Ref<mrt::String> t, int32_t source) { loaded.push_back({Text(t), source}); }, nullptr, 0, true);
    Frames(b);
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int32_t>>{{"the company", 0}}));

    // The cloud copy gone: the local file answers.
    fs::remove_all(CloudFolder());
    // This file is written after the first load, so the text that load returned can have come only
    // from the cloud.
    std::ofstream(b.folder + "/slot_2.txt", std::ios::binary) << "local company";
    loaded.clear();
    b.saves->LoadSlot(S("2"), [&](mrt::Ref<mrt::String> t, int32_t source) { loaded.push_back({Text(t), source}); }, nullptr, 0, true);
    Frames(b);
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int32_t>>{{"local company", 0}}));
}

TEST_F(TwoDevicesTest, WithoutACloudFolderASlotIsKeptLocallyAndFailsNamingTheSlot)
{
    Start(a, "a", std::make_shared<LocalCloudFolder>(""));
    Fetch(a);
    // The fetch has completed, so the store is unavailable for want of a folder and not because
    // its version was never read.
    EXPECT_FALSE(a.saves->IsCloudAvailable());
    int done = 0;
    std::vector<std::pair<std::string, bool>> failed;
    a.saves->SaveSlot(S("3"), S("text"), [&] { ++done; }, [&](mrt::Ref<mrt::String> m, bool local) { failed.push_back({Text(m), local}); });
    Frames(a);
    // Keeping the slot locally does not count as success: done stays silent, and the failure's
    // flag is true to say that the local file was written.
    EXPECT_EQ(done, 0);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].first.find("slot 3"), std::string::npos) << failed[0].first;
    EXPECT_NE(failed[0].first.find(CloudSaveAdapter::kUnsupported), std::string::npos) << failed[0].first;
    EXPECT_TRUE(failed[0].second);
    EXPECT_TRUE(fs::exists(a.folder + "/slot_3.txt"));
    EXPECT_FALSE(fs::exists(CloudFolder()));
}

TEST_F(SlotSourceTest, EqualSaveTimesOrTheFixedSlotReadTheCloudWithoutAsking)
{
    struct Case
    {
        const char* slot;
        int64_t cloudAt, localAt;
    };
    // The first case has equal times. The second has different ones, 100 and 200, but names the
    // slot that is never asked about; both read the cloud and report 0.
    for (const Case& c : {Case{"2", 100, 100}, Case{"autosave", 100, 200}})
    {
        SCOPED_TRACE(c.slot);
        loaded.clear();
        Prepare(c.slot, c.cloudAt, c.localAt);
        Load(c.slot, 0);
        EXPECT_TRUE(question->asked.empty());
        EXPECT_EQ(loaded, (Loads{{"cloud text", 0}}));
    }
}

TEST_F(SlotSourceTest, DifferentSaveTimesAskWhichCopyUnlessOneIsPreferred)
{
    struct Case
    {
        int32_t preferred;
        const char* answer;  // nullptr: no question
        Loads expected;
    };
    // With preference 0 the answer decides. Preference 1 takes the local copy and 2 the cloud
    // copy, both without a question, and the reported source is then the same number.
    const Case cases[] = {
        {0, "cloud", {{"cloud text", 2}}},
        {0, "local", {{"local text", 1}}},
        {1, nullptr, {{"local text", 1}}},
        {2, nullptr, {{"cloud text", 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preferred);
        loaded.clear();
        Prepare("2", 100, 200, "renamed");
        Load("2", c.preferred);
        if (!c.answer)
            EXPECT_TRUE(question->asked.empty());
        else
        {
            ASSERT_EQ(question->asked.size(), 1u);
            const auto& asked = question->asked[0];
            // Nothing is loaded while the question is open; the load goes on when one of the two
            // answers is called.
            EXPECT_TRUE(loaded.empty());
            EXPECT_TRUE(asked.noPause);
            // The cloud record was saved with a title of its own, which the question carries in
            // place of the company name. The slot key was not in the record either, so the manager
            // fills it in before asking.
            EXPECT_EQ(Text(asked.cloud->companyName), "renamed");
            EXPECT_EQ(Text(asked.local->companyName), "local company");
            EXPECT_EQ(Text(asked.cloud->slotKey), "2");
            EXPECT_EQ(asked.cloud->savedAt, 100);
            EXPECT_EQ(asked.local->savedAt, 200);
            (std::string(c.answer) == "cloud" ? asked.chooseCloud : asked.chooseLocal)();
            // A cloud answer starts a load whose result is queued, so the frames must run before
            // the text can be checked.
            Frames(b);
        }
        EXPECT_EQ(loaded, c.expected);
    }
}

TEST_F(SlotSourceTest, AChosenCloudCopyThatFailsToLoadFallsBackToTheLocalFile)
{
    Prepare("2", 100, 200);
    // The folder goes after B has fetched, so B still knows both records and asks. The loss shows
    // when the chosen copy is loaded.
    fs::remove_all(CloudFolder());
    Load("2", 0);
    ASSERT_EQ(question->asked.size(), 1u);
    question->asked[0].chooseCloud();
    Frames(b);
    // The source is reported as 1, the same as if the local copy had been chosen, so the caller
    // learns which text it really got.
    EXPECT_EQ(loaded, (Loads{{"local text", 1}}));
    EXPECT_GE(Count(kLogTypeError, "could not load the cloud slot"), 1u);
}

TEST_F(SlotSourceTest, WithoutAPanelTheLoadGoesOnAsWhenTheTimesAgree)
{
    Prepare("2", 100, 200);
    b.saves->slotSourceQuestion = nullptr;
    Load("2", 0);
    // With no one to ask, the cloud text is taken, as for equal times. The source is 2 here and
    // not 0, because the save times do differ.
    EXPECT_EQ(loaded, (Loads{{"cloud text", 2}}));
}

}

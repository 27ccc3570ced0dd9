#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Platform/NativeServices/SavedGames.h"
#include "game/model/data/SaveManager.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/save/Tests/PlatformServiceTestSupport.h"

// The save manager over a working cloud: two data folders that share one
// cloud folder stand for two devices of one player.
namespace CloudSavesOnTwoDevicesTestsFile
{

using Game::CloudSaveAdapter;
using Game::FileStore;
using Game::SaveManager;
using nativeservices::LocalCloudFolder;
using nativeservices::ScriptedSavedGames;
using PlatformServiceTest::S;
namespace fs = std::filesystem;

namespace
{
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
            Use(d);
            d.cloud = std::move(cloud);
            d.adapter = mrt::New<CloudSaveAdapter>();
            d.adapter->plugin = d.cloud.get();
            d.saves = mrt::New<SaveManager>();
            d.saves->cloudStore = d.adapter;
            d.saves->Initialize();
        }
        void Start(Device& d, const std::string& name) { Start(d, name, std::make_shared<LocalCloudFolder>(CloudFolder())); }
        void Use(Device& d) { FileStore::DataFolder = d.folder; }
        std::string CloudFolder() const { return folder + "/cloud"; }
        void Frames(Device& d) { d.cloud->Queue().Drain(); }
        void Fetch(Device& d)
        {
            Use(d);
            int done = 0;
            d.saves->FetchCloud([&] { ++done; });
            Frames(d);
            ASSERT_EQ(done, 1);
        }
        void Upload(Device& d)
        {
            Use(d);
            int done = 0;
            d.saves->Flush([&] { ++done; }, true);
            Frames(d);
            ASSERT_EQ(done, 1);
        }
        Device a, b;
    };

    std::string Text(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }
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
    ASSERT_EQ(a.saves->localCopy->writeCount, 5);

    Start(b, "b");
    b.saves->Write(S("volume"), S("1"), false);
    b.saves->Write(S("local only"), S("B"), false);
    ASSERT_EQ(b.saves->localCopy->writeCount, 3);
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
    EXPECT_EQ(b.saves->cloudCopy->writeCount, 6);
    EXPECT_FALSE(b.saves->cloudCopy->Get(S("k2")));

    // Equal counts read the local copy; a cloud copy with count 0 is never read.
    b.saves->localCopy->writeCount = 6;
    EXPECT_EQ(Text(b.saves->Read(S("volume"))), "1");
    b.saves->cloudCopy->writeCount = 0;
    b.saves->localCopy->writeCount = -1;
    EXPECT_EQ(Text(b.saves->Read(S("volume"))), "1");
}

TEST_F(TwoDevicesTest, AFailingUploadWritesTheLocalFileLogsAndStaysDirty)
{
    auto scripted = std::make_shared<ScriptedSavedGames>();
    Start(a, "a", scripted);
    Fetch(a);
    a.saves->Write(S("k"), S("v"), true);
    fs::remove(a.folder + "/settings.txt");
    scripted->failSave = nativeservices::ServiceError{9, "quota"};
    entries.clear();
    Upload(a);
    EXPECT_TRUE(fs::exists(a.folder + "/settings.txt"));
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
    EXPECT_FALSE(a.saves->IsCloudAvailable());
    int done = 0;
    std::vector<std::pair<std::string, bool>> failed;
    a.saves->SaveSlot(S("3"), S("text"), [&] { ++done; }, [&](mrt::Ref<mrt::String> m, bool local) { failed.push_back({Text(m), local}); });
    Frames(a);
    EXPECT_EQ(done, 0);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].first.find("slot 3"), std::string::npos) << failed[0].first;
    EXPECT_NE(failed[0].first.find(CloudSaveAdapter::kUnsupported), std::string::npos) << failed[0].first;
    EXPECT_TRUE(failed[0].second);
    EXPECT_TRUE(fs::exists(a.folder + "/slot_3.txt"));
    EXPECT_FALSE(fs::exists(CloudFolder()));
}

}

/*
 * Checks the connect settings object: the exact bytes it writes, reading them back with and
 * without a type tree, the rules for flags and defaults, and the readers that answer from it, plus
 * the lookup of an older user id in a file. The fixture puts a new settings object in the global
 * manager slot, because the free functions under test find the settings there and not through an
 * argument. The slot and the temporary folder are put back or removed at the end of the tests that
 * use them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
    // Settings as an older project stored them: without the performance record.
    struct StoredWithoutPerformance
    {
        // Writes fixed locals under the same field names as the real settings. The old event URL,
        // the config URL and the crash, purchasing and analytics records are missing too, so a
        // reader of the real type meets gaps in the middle as well as at the end.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            // This true and the mode 2 below differ from the fresh values false and 0, so the test
            // can tell a field that was read from one left alone.
            bool enabled = true;
            bool testMode = false;
            core::string url("http://127.0.0.1:1/events");
            int32_t initMode = 2;
            transfer.Transfer(enabled, "m_Enabled");
            transfer.Transfer(testMode, "m_TestMode");
            transfer.Align();
            transfer.Transfer(url, "m_EventUrl");
            transfer.Transfer(initMode, "m_TestInitMode");
            transfer.Align();
            transfer.Transfer(ads, "VezozAdsSettings");
        }
        VezozAdsSettings ads;
    };

    // Settings in manager slot 17 while the fixture lives; the slot's
    // earlier holder comes back afterwards.
    class ConnectSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Previous = GetManagerFromSlotOrNull(kVezozConnectSettingsSlot);
            settings = CreateObjectOfType<VezozConnectSettings>(kMemManager);
            SetManagerInSlot(kVezozConnectSettingsSlot, settings);
        }
        void TearDown() override
        {
            // The slot is emptied before the object goes, so a lookup in between cannot return a
            // destroyed manager; the earlier holder returns last.
            SetManagerInSlot(kVezozConnectSettingsSlot, nullptr);
            DestroySingleObject(settings);
            SetManagerInSlot(kVezozConnectSettingsSlot, m_Previous);
        }

        VezozConnectSettings* settings = nullptr;

    private:
        Object* m_Previous = nullptr;
    };

    int32_t ReadInt32(const dynamic_array<uint8_t>& bytes, size_t at)
    {
        int32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
}

TEST_F(ConnectSettingsTest, FreshSettingsWriteTheirFlagsThenEmptyUrlsWithoutPadding)
{
    VezozConnectSettings* fresh = CreateObjectOfType<VezozConnectSettings>(kMemManager);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*fresh, bytes);
    DestroySingleObject(fresh);
    // The base writes nothing of its own here: the settings' fields begin the stream.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(0, bytes[1]);
    // Offsets 4, 8 and 12 are the zero lengths of the old event, event and config URLs, each
    // directly followed by the next field; offset 16 is the test init mode.
    for (size_t at = 4; at < 20; at += 4)
        EXPECT_EQ(0, ReadInt32(bytes, at)) << at;
    // Crash record: empty URL, enabled false + padding, log buffer 10.
    EXPECT_EQ(0, ReadInt32(bytes, 20));
    EXPECT_EQ(0, bytes[24]);
    EXPECT_EQ(10, ReadInt32(bytes, 28));
    // Purchasing (4), analytics (4: false, false, true), ads (4 + empty id), performance (4).
    EXPECT_EQ(1, bytes[32 + 4 + 2]);
    // The sum is 52 bytes: 32 up to the end of the crash record, then purchasing at 32, analytics
    // at 36, ads at 40 and performance at 48.
    EXPECT_EQ(32u + 4 + 4 + 8 + 4, bytes.size());
}

TEST_F(ConnectSettingsTest, BothReadersRestoreEveryFieldAndAnOlderTreeKeepsMissingDefaults)
{
    settings->m_Enabled = true;
    settings->m_EventUrl = "https://events.example.test/v1";
    settings->m_ConfigUrl = "https://config.example.test/c";
    settings->m_TestInitMode = 2;
    settings->m_CrashReportingSettings.m_EventUrl = "https://crash.example.test";
    settings->m_CrashReportingSettings.m_LogBufferSize = 42;
    settings->m_VezozAdsSettings.m_GameId = "12345";
    settings->m_VezozAdsSettings.m_InitializeOnStartup = false;
    settings->m_PerformanceReportingSettings.m_Enabled = true;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*settings, bytes);
    TypeTree tree;
    BuildTypeTreeForValue(*settings, "VezozConnectSettings", tree);
    EXPECT_EQ(1, tree.Root().GetNode().m_Version);
    ASSERT_FALSE(FindTypeTreeNodeByPath(tree.Root(), "PerformanceReportingSettings").IsNull());

    // Pass 0 reads the plain stream, which carries no field names and so depends on the order of
    // the transfers; pass 1 reads the same bytes with the tree as a guide.
    for (int typed = 0; typed < 2; ++typed)
    {
        VezozConnectSettings* read = CreateObjectOfType<VezozConnectSettings>(kMemManager);
        if (typed)
            EXPECT_TRUE(ReadValueWithTypeTree(*read, "VezozConnectSettings", tree, bytes));
        else
            EXPECT_TRUE(ReadObjectFromVector(*read, bytes));
        EXPECT_TRUE(read->m_Enabled);
        EXPECT_EQ("https://events.example.test/v1", std::string(read->m_EventUrl.c_str()));
        EXPECT_EQ("https://config.example.test/c", std::string(read->m_ConfigUrl.c_str()));
        EXPECT_EQ(2, read->m_TestInitMode);
        EXPECT_EQ(42u, read->m_CrashReportingSettings.m_LogBufferSize);
        EXPECT_EQ("12345", std::string(read->m_VezozAdsSettings.m_GameId.c_str()));
        EXPECT_FALSE(read->m_VezozAdsSettings.m_InitializeOnStartup);
        EXPECT_TRUE(read->m_PerformanceReportingSettings.m_Enabled);
        DestroySingleObject(read);
    }

    StoredWithoutPerformance older;
    older.ads.m_GameId = "77";
    dynamic_array<uint8_t> olderBytes(kMemTempAlloc);
    WriteObjectToVector(older, olderBytes);
    TypeTree olderTree;
    BuildTypeTreeForValue(older, "VezozConnectSettings", olderTree);
    VezozConnectSettings* read = CreateObjectOfType<VezozConnectSettings>(kMemManager);
    // Gaps do not fail the read: the mode and the game id behind missing fields still arrive,
    // while the config URL and the performance flag keep the values of a new object.
    EXPECT_TRUE(ReadValueWithTypeTree(*read, "VezozConnectSettings", olderTree, olderBytes));
    EXPECT_TRUE(read->m_Enabled);
    EXPECT_EQ(2, read->m_TestInitMode);
    EXPECT_EQ("77", std::string(read->m_VezozAdsSettings.m_GameId.c_str()));
    EXPECT_FALSE(read->m_PerformanceReportingSettings.m_Enabled);
    EXPECT_TRUE(read->m_ConfigUrl.empty());
    DestroySingleObject(read);
}

TEST_F(ConnectSettingsTest, ResetRestoresDefaultsButKeepsTheUrls)
{
    // Values unlike the defaults go in first; otherwise a reset that did nothing would pass.
    settings->m_Enabled = true;
    settings->m_TestMode = true;
    settings->m_TestInitMode = 1;
    settings->m_EventOldUrl = "a";
    settings->m_EventUrl = "b";
    settings->m_ConfigUrl = "c";
    settings->m_CrashReportingSettings.m_EventUrl = "d";
    settings->m_CrashReportingSettings.m_LogBufferSize = 99;
    settings->m_CrashReportingSettings.m_Enabled = true;
    settings->m_VezozAdsSettings.m_GameId = "game";
    settings->m_VezozAnalyticsSettings.m_InitializeOnStartup = false;
    settings->Reset();
    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_EQ(0, settings->m_TestInitMode);
    EXPECT_EQ("a", std::string(settings->m_EventOldUrl.c_str()));
    EXPECT_EQ("b", std::string(settings->m_EventUrl.c_str()));
    EXPECT_EQ("c", std::string(settings->m_ConfigUrl.c_str()));
    EXPECT_EQ("d", std::string(settings->m_CrashReportingSettings.m_EventUrl.c_str()));
    EXPECT_FALSE(settings->m_CrashReportingSettings.m_Enabled);
    EXPECT_EQ(10u, settings->m_CrashReportingSettings.m_LogBufferSize);
    EXPECT_TRUE(settings->m_VezozAdsSettings.m_GameId.empty());
    EXPECT_TRUE(settings->m_VezozAnalyticsSettings.m_InitializeOnStartup);
    // The reset must not cut the records loose: record 2 still names this object as its owner, and
    // index 3 still gives the ads record.
    EXPECT_EQ(settings, settings->GetRecord(2)->GetOwner());
    EXPECT_EQ(&settings->m_VezozAdsSettings, settings->GetRecord(3));
}

TEST_F(ConnectSettingsTest, PurchasingAndAnalyticsFlagsAreCoupledExceptThroughTheDirectSetter)
{
    VezozPurchasingSettings& purchasing = GetVezozPurchasingSettings();
    VezozAnalyticsSettings& analytics = GetVezozAnalyticsSettings();
    purchasing.SetEnabled(true);
    EXPECT_TRUE(analytics.m_Enabled);
    // Switching analytics off takes purchasing with it, the reverse of the step above, where
    // purchasing switched analytics on.
    analytics.SetEnabled(false);
    EXPECT_FALSE(purchasing.m_Enabled);

    purchasing.SetEnabledDirect(true);
    EXPECT_FALSE(analytics.m_Enabled);
    // Analytics is off already, but SetEnabled with the same value would switch purchasing off.
    // That purchasing stays on shows that the direct setter leaves the other record alone.
    analytics.SetEnabledDirect(false);
    EXPECT_TRUE(purchasing.m_Enabled);
    purchasing.AssignEnabled(false);
    EXPECT_FALSE(purchasing.m_Enabled);
    // Ads and the others store the flag only.
    GetVezozAdsSettings().SetEnabled(true);
    EXPECT_TRUE(GetVezozAdsSettings().m_Enabled);
    EXPECT_FALSE(analytics.m_Enabled);
}

TEST_F(ConnectSettingsTest, ReadersFollowTheFlagsAndTestInitModesOutsideTheRangeGiveZero)
{
    using namespace connectsettings;
    EXPECT_FALSE(ReadAnalyticsCoreSettings(true).canInitialize);
    settings->m_ConfigUrl = "http://127.0.0.1:9/config";
    settings->m_EventUrl = "http://127.0.0.1:9/events";
    EXPECT_TRUE(ReadAnalyticsCoreSettings(true).canInitialize);
    // With both URLs set but test mode off, only an interactive caller may initialise.
    EXPECT_FALSE(ReadAnalyticsCoreSettings(false).canInitialize);
    EXPECT_EQ(settings->m_EventUrl, ReadAnalyticsCoreSettings(true).eventOldUrl);
    settings->m_TestMode = true;
    // Test mode lifts the need for an interactive caller. Modes 0, 1 and 2 pass through; -1, 3 and
    // 5 lie outside the range and come back as 0.
    for (int32_t mode : {-1, 0, 1, 2, 3, 5})
    {
        settings->m_TestInitMode = mode;
        const AnalyticsCoreSettings core = ReadAnalyticsCoreSettings(false);
        EXPECT_TRUE(core.canInitialize) << mode;
        EXPECT_EQ(mode >= 0 && mode <= 2 ? mode : 0, core.initMode) << mode;
    }
    settings->m_EventOldUrl = "http://127.0.0.1:9/old";
    EXPECT_EQ(settings->m_EventOldUrl, ReadAnalyticsCoreSettings(true).eventOldUrl);

    EXPECT_FALSE(PerformanceReportingActive());
    settings->m_PerformanceReportingSettings.m_Enabled = true;
    // Analytics is off throughout this test, so the result here comes from the performance flag
    // alone.
    EXPECT_TRUE(PerformanceReportingActive());
    settings->m_CrashReportingSettings.m_Enabled = true;
    EXPECT_TRUE(CrashReportingEnabled());
    EXPECT_TRUE(AnalyticsInitializeOnStartup());
}

TEST(ConnectSettingsAbsent, EveryReaderActsAsIfAllServicesWereOff)
{
    // There is no fixture here, so the test saves and restores the slot itself. The getters that
    // return references are not called, since they need a manager in the slot.
    Object* previous = GetManagerFromSlotOrNull(kVezozConnectSettingsSlot);
    SetManagerInSlot(kVezozConnectSettingsSlot, nullptr);
    using namespace connectsettings;
    EXPECT_EQ(nullptr, GetVezozConnectSettings());
    EXPECT_FALSE(AnalyticsServiceEnabled());
    EXPECT_FALSE(AnalyticsInitializeOnStartup());
    EXPECT_FALSE(AdsEnabled());
    EXPECT_FALSE(CrashReportingEnabled());
    EXPECT_FALSE(PerformanceReportingActive());
    EXPECT_FALSE(DeviceStatsEnabled());
    EXPECT_FALSE(ReadAnalyticsCoreSettings(true).canInitialize);
    SetManagerInSlot(kVezozConnectSettingsSlot, previous);
}

TEST(LegacyCloudUserId, ReadsTheQuotedValueOfTheFirstFolderThatHoldsTheFile)
{
    char pattern[] = "/tmp/vz-legacy-id-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const core::string root(pattern);
    const core::string first = root + "/Vezoz/proj/Analytics";
    const core::string second = root + "/Vezoz/proj/Cloud/Analytics";
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"sessionid\":\"1\",\"userid\":\"abc-123\",\"x\":2}", "abc-123"},
        {"{\"userid\":\"abc-12", ""},
        {"{\"userid\": \"abc\"}", ""},
        {"{\"user\":\"abc\"}", ""},
        {"", ""},
    };
    // Every case writes the same file, so each write must replace the one before. A value without
    // its closing quote, a space after the colon and the key "user" all give an empty id.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(first));
        ASSERT_TRUE(WriteBytesToFile(c.text, std::strlen(c.text), first + "/values"));
        EXPECT_EQ(c.expected, std::string(ReadLegacyCloudUserIdFrom(root, "proj").c_str())) << c.text;
    }
    // With the first folder gone and the second not made yet, neither file can be opened and the
    // id is empty.
    DeleteFileOrDirectory(first.c_str(), true);
    EXPECT_EQ("", std::string(ReadLegacyCloudUserIdFrom(root, "proj").c_str()));
    ASSERT_TRUE(CreateDirectoryRecursive(second));
    const char kText[] = "{\"userid\":\"from-cloud\"}";
    ASSERT_TRUE(WriteBytesToFile(kText, sizeof(kText) - 1, second + "/values"));
    EXPECT_EQ("from-cloud", std::string(ReadLegacyCloudUserIdFrom(root, "proj").c_str()));
    // The project id is part of the path, so another project does not find this file. The next
    // check shows that reading leaves the file in place.
    EXPECT_EQ("", std::string(ReadLegacyCloudUserIdFrom(root, "other").c_str()));
    EXPECT_TRUE(IsFileCreated(second + "/values"));
    DeleteFileOrDirectory(root.c_str(), true);
}

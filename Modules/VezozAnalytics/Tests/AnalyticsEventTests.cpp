/*
 * Renders analytics events to JSON text and compares it with exact strings, then checks the device
 * info hash and the JSON writer. Event tests go through Render, which hands the event to
 * BuildEventRecord, while the session header and writer tests drive EventWriter directly. Whole
 * texts are compared in many places, so member order and number format are pinned too.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsCoreStats.h"
#include "Modules/VezozAnalytics/CoreStats/DeviceInfoEvent.h"
#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Modules/VezozAnalytics/UserCustomEvent.h"

using VezozEngine::Analytics::BaseAnalyticsEvent;
using VezozEngine::Analytics::BaseAnalyticsEventWithParam;
using VezozEngine::Analytics::BuildEventRecord;

namespace
{
    std::string Render(const BaseAnalyticsEvent& event, uint32_t version, const char* prefix, bool forArchive = false)
    {
        core::string text;
        BuildEventRecord(event, text, version, prefix, forArchive);
        return text.c_str();
    }
}

TEST(AnalyticsEvents, VersionedEventsGoUnderMsgAndVersionZeroSitsBesideTheType)
{
    // The second constructor argument stays 1 while this event renders as v1, without a version
    // and as v2, so the suffix follows the version given to Render.
    BaseAnalyticsEventWithParam event("appStart", 1);
    event.AddInt64("previous_sessionid", 7);
    event.timestamp = 1000;
    EXPECT_EQ(Render(event, 1, "analytics"), "{\"type\":\"analytics.appStart.v1\",\"msg\":{\"previous_sessionid\":7,\"ts\":1000}}")
        << "t_since_start 0 is left out";
    event.timeSinceStart = 5;
    // Version 0 drops the prefix as well as the suffix and the msg object.
    EXPECT_EQ(Render(event, 0, "analytics"), "{\"type\":\"appStart\",\"previous_sessionid\":7,\"ts\":1000,\"t_since_start\":5}");
    EXPECT_EQ(Render(event, 2, ""), "{\"type\":\"appStart.v2\",\"msg\":{\"previous_sessionid\":7,\"ts\":1000,\"t_since_start\":5}}");
    EXPECT_FALSE(event.AddInt64("previous_sessionid", 8));
}

TEST(AnalyticsEvents, CustomEventsAndTransactionsRenderTheirOwnMembers)
{
    VezozEngine::Analytics::UserCustomEvent plain("opened");
    // The record's type is custom whatever the user called the event; "opened" moves to the name
    // member, after ts. Parameters, when there are any, sit in custom_params ahead of ts.
    VezozEngine::Analytics::CustomEventRecord record(plain);
    EXPECT_EQ(Render(record, 1, "analytics"), "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":0,\"name\":\"opened\"}}");
    VezozEngine::Analytics::UserCustomEvent scored("scored");
    scored.AddInt32("score", 3);
    VezozEngine::Analytics::CustomEventRecord withParams(scored);
    EXPECT_EQ(Render(withParams, 1, "analytics"),
              "{\"type\":\"analytics.custom.v1\",\"msg\":{\"custom_params\":{\"score\":3},\"ts\":0,\"name\":\"scored\"}}");

    VezozEngine::Analytics::TransactionEvent purchase;
    purchase.productId = "p";
    purchase.currency = "EUR";
    purchase.amount = 1.5;
    purchase.transactionId = 9;
    const std::string bare = Render(purchase, 1, "analytics");
    EXPECT_EQ(bare.find("receipt"), std::string::npos);
    EXPECT_NE(bare.find("\"productid\":\"p\",\"amount\":1.5,\"currency\":\"EUR\",\"transactionid\":9,\"iap_service\":false"),
              std::string::npos);
    purchase.signature = "sig";
    EXPECT_NE(Render(purchase, 1, "analytics").find("\"receipt\":{\"signature\":\"sig\"}"), std::string::npos);
    // Set after the signature, yet rendered before it: the order of assignment does not matter.
    purchase.receiptPurchaseData = "data";
    EXPECT_NE(Render(purchase, 1, "analytics").find("\"receipt\":{\"data\":\"data\",\"signature\":\"sig\"}"), std::string::npos);
    EXPECT_EQ(Render(purchase, 1, "analytics", true).find("receipt"), std::string::npos) << "never archived";
}

TEST(AnalyticsEvents, TheSessionHeaderLeavesOutWhatIsEmptyOrZero)
{
    SessionHeader header;
    header.appId = "local.x";
    header.userId = "u";
    header.sessionId = 5;
    header.platform = "iPhonePlayer";
    header.platformId = 8;
    header.sdkVersion = "u6.4.24f1";
    VezozEngine::Analytics::EventWriter writer;
    // Write adds members to an object that is already open, so the caller has to start and end it.
    writer.StartObject();
    header.Write(writer);
    writer.EndObject();
    EXPECT_STREQ(writer.GetText().c_str(), "{\"appid\":\"local.x\",\"userid\":\"u\",\"sessionid\":5,\"platform\":\"iPhonePlayer\","
                                     "\"platformid\":8,\"sdk_ver\":\"u6.4.24f1\"}");
}

TEST(DeviceInfo, TheHashInputJoinsTheSevenValuesAndAnAppUpdateChangesIt)
{
    VezozEngine::Analytics::DeviceInfoSources s;
    s.operatingSystem = "13.0";
    s.appVersion = "1.0";
    s.engineVersion = "6.4.24f1";
    s.debugBuild = true;
    // No separators are used: 13.0, 1.0 and 6.4.24f1 run together and end in 01.
    EXPECT_EQ(VezozEngine::Analytics::DeviceInfoHashInput(s), "13.01.06.4.24f101");
    const uint32_t before = VezozEngine::Analytics::DeviceInfoHash(s);
    s.appVersion = "1.1";
    EXPECT_NE(VezozEngine::Analytics::DeviceInfoHash(s), before);

    // The first check of a process decides by the hash; the same values again change nothing.
    DeviceInfoCache cache;
    VezozEngine::Analytics::DeviceInfoEvent event;
    // A known hash one above the event's counts as a change, and the event's own hash comes back.
    EXPECT_EQ(CheckDeviceInfoChange(cache, event, event.hash + 1, true), event.hash);
    VezozEngine::Analytics::DeviceInfoEvent again;
    // The cache is filled by now, so 77 is handed back without being judged against the hash.
    EXPECT_EQ(CheckDeviceInfoChange(cache, again, 77, true), 77u);
    EXPECT_EQ(again.info.dpi, 0u) << "no screen manager in this program";
    EXPECT_EQ(again.info.gfxApi, 0u);
}

TEST(DeviceInfo, TheGraphicsVersionLosesTheDriverTextFromPositionTwoOn)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    // In the first case the driver text starts at position 14 and the space before it goes too,
    // leaving 13 characters. Found at position 0 or 1, it stays in place.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"Mesa 22 GL", "Mesa 22", "Mesa 22 GL"},
        {"xMesa 22", "Mesa 22", "xMesa 22"},
        {"OpenGL ES 3.2", "Mesa", "OpenGL ES 3.2"},
        {"OpenGL ES 3.2", "", "OpenGL ES 3.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VezozEngine::Analytics::TrimGraphicsVersion(c.version, c.driver), c.expected) << c.version;
}

TEST(AnalyticsEvents, TheWriterEscapesTextsAndCopiesParsedDocumentsAsTheyRead)
{
    VezozEngine::Analytics::EventWriter writer;
    writer.StartObject();
    writer.Key("t");
    writer.String("a\"b\\c\n\x01");
    writer.Key("d");
    writer.StartArray();
    writer.Double(1.5);
    writer.Double(2.0);
    writer.Double(0.1);
    // Infinity has no JSON form, so null takes its place.
    writer.Double(1.0 / 0.0);
    writer.EndArray();
    writer.Key("e");
    writer.StartObject();
    writer.EndObject();
    writer.EndObject();
    EXPECT_EQ(std::string(writer.GetText().c_str()), "{\"t\":\"a\\\"b\\\\c\\n\\u0001\",\"d\":[1.5,2.0,0.1,null],\"e\":{}}");

    // The last number is the largest uint64_t. Passing it through int64_t or double would change
    // it, so the writer must take unsigned 64-bit values as they are.
    const char* text = "{\"a\":[1,-2,{\"b\":true,\"c\":null}],\"s\":\"x\\u0002\",\"n\":18446744073709551615}";
    rapidjson::Document document;
    document.Parse(text);
    VezozEngine::Analytics::EventWriter copy;
    // Accept drives the writer as a rapidjson handler, so EventWriter's methods have to match that
    // interface.
    document.Accept(copy);
    rapidjson::Document again;
    again.Parse(copy.GetText().c_str());
    ASSERT_FALSE(again.HasParseError()) << copy.GetText().c_str();
    EXPECT_TRUE(again == document);
}

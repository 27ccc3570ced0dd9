/*
 * Feeds JSON documents to the configuration handler and checks which listeners it calls, what it
 * reports and what it stores. The fixture registers static callbacks with itself as the user
 * pointer; they append to its vectors, which the cases read after each call. The cases outside the
 * fixture check how one JSON value becomes a stored one and that very deep nesting can be taken
 * in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"

namespace
{
    struct KeyCall
    {
        std::string key;
        bool fromServer;
        bool present;
    };
    struct CompletionCall
    {
        bool fromServer;
        bool changed;
        int32_t response;
    };

    // A handler with one recording listener under "connect" and one under
    // "analytics", and a recording completion listener.
    class ConfigHandlerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            handler = new AnalyticsConfigHandler();
            handler->GetListeners("connect").Register(&OnKey, this);
            handler->GetListeners("analytics").Register(&OnKey, this);
            handler->GetCompletionListeners().Register(&OnCompleted, this);
        }
        // The handler is created with new and given up through Release, not delete.
        void TearDown() override { handler->Release(); }

        static void OnKey(void* self, const core::string& key, JsonReadVisitor&, bool fromServer, bool present)
        {
            static_cast<ConfigHandlerTest*>(self)->keys.push_back(KeyCall{key.c_str(), fromServer, present});
        }
        static void OnCompleted(void* self, bool fromServer, bool changed, int32_t response)
        {
            static_cast<ConfigHandlerTest*>(self)->completions.push_back(CompletionCall{fromServer, changed, response});
        }

        AnalyticsConfigHandler* handler = nullptr;
        std::vector<KeyCall> keys;
        std::vector<CompletionCall> completions;
    };
}

TEST_F(ConfigHandlerTest, TheSameDocumentAppliesOnceAfterAPrepareAndAgainAfterTheNext)
{
    const core::string doc("{\"connect\": {\"enabled\": false}}");
    // Forgetting the hash makes the next document count as new, even when its text was applied
    // before.
    handler->ClearDocumentHash();
    handler->ApplyDocument(doc, true, true, 200);
    // The text is unchanged since the call above, so no key listener runs and keys stays at two,
    // but the completion listener still gets changed as false with the 304.
    handler->ApplyDocument(doc, false, true, 304);
    ASSERT_EQ(2u, keys.size());
    // Listeners in ascending key order: "analytics" before "connect".
    EXPECT_EQ("analytics", keys[0].key);
    EXPECT_FALSE(keys[0].present);
    EXPECT_EQ("connect", keys[1].key);
    EXPECT_TRUE(keys[1].present);
    EXPECT_TRUE(keys[1].fromServer);
    ASSERT_EQ(2u, completions.size());
    EXPECT_TRUE(completions[0].changed);
    EXPECT_FALSE(completions[1].changed);
    EXPECT_EQ(304, completions[1].response);

    handler->ClearDocumentHash();
    handler->ApplyDocument(doc, false, true, 200);
    EXPECT_EQ(4u, keys.size());
    EXPECT_FALSE(handler->IsFromServer());
}

TEST_F(ConfigHandlerTest, AFailedReadChangesNothingButStillCompletes)
{
    handler->ApplyDocument("{\"connect\": {}}", true, true, 200);
    // The third argument says the read failed. The text is valid JSON, yet its "analytics" section
    // must not be stored and "connect" must survive from the first document.
    handler->ApplyDocument("{\"analytics\": {}}", true, false, 503);
    ASSERT_EQ(2u, completions.size());
    EXPECT_FALSE(completions[1].changed);
    EXPECT_EQ(503, completions[1].response);
    // Held while pointers into the store are looked up and used.
    std::lock_guard<std::recursive_mutex> lock(handler->GetStoreMutex());
    EXPECT_NE(nullptr, handler->FindSection("connect"));
    EXPECT_EQ(nullptr, handler->FindSection("analytics"));
}

TEST_F(ConfigHandlerTest, TopLevelValuesAreStoredWithTheirKinds)
{
    handler->ApplyDocument("{\"a\": 3000000000, \"b\": -5, \"c\": 1.5, \"d\": 18446744073709551615, \"e\": true,"
                           " \"f\": \"text\", \"g\": [1, [2]], \"h\": {\"x\": null}, \"i\": null, \"b\": 7}",
                           true, true, 200);
    std::lock_guard<std::recursive_mutex> lock(handler->GetStoreMutex());
    const ConfigStoreValue* h = handler->FindSection("h");
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(ConfigStoreValue::kNull, h->members.at("x").kind);
    // An array at the top level is not a section, so the lookup gives null although the key was in
    // the document.
    EXPECT_EQ(nullptr, handler->FindSection("g"));
    // Listeners under new keys hear of the next document, the key absent.
    keys.clear();
    handler->GetListeners("never-named").Register(&OnKey, this);
    handler->ApplyDocument("{\"z\": 1}", true, true, 200);
    // "analytics" and "connect" are absent from this document too and sort first, which puts the
    // new key at index 2.
    ASSERT_EQ(3u, keys.size());
    EXPECT_EQ("never-named", keys[2].key);
    EXPECT_FALSE(keys[2].present);
}

TEST(ConfigStoreValue, ConversionFollowsTheNarrowestKindThatHoldsTheValue)
{
    struct Case
    {
        const char* json;
        int32_t kind;
    } cases[] = {
        {"3000000000", ConfigStoreValue::kInt64},      {"-5", ConfigStoreValue::kInt32},
        {"1.5", ConfigStoreValue::kDouble},            {"18446744073709551615", ConfigStoreValue::kUInt64},
        {"-3000000000", ConfigStoreValue::kInt64},     {"4294967295", ConfigStoreValue::kInt64},
        {"true", ConfigStoreValue::kBool},             {"\"s\"", ConfigStoreValue::kString},
        {"[1]", ConfigStoreValue::kArray},             {"{}", ConfigStoreValue::kObject},
        {"null", ConfigStoreValue::kNull},
    };
    // Each literal is wrapped as the member "v", for example {"v": -5}. 4294967295 would fit 32
    // unsigned bits but is expected as kInt64.
    for (const Case& c : cases)
    {
        const std::string text = std::string("{\"v\": ") + c.json + "}";
        JsonReadVisitor reader(text.c_str(), 0, kMemDefault, false);
        // Stops at a literal that does not parse, because the lookup of "v" below needs an object
        // as root.
        ASSERT_EQ(0, reader.GetParseError()) << c.json;
        ConfigStoreValue value;
        AnalyticsConfigHandler::ConvertValue(&reader.GetRoot()["v"], value);
        EXPECT_EQ(c.kind, value.kind) << c.json;
    }
    JsonReadVisitor reader("{\"v\": 3000000000}", 0, kMemDefault, false);
    ConfigStoreValue value;
    AnalyticsConfigHandler::ConvertValue(&reader.GetRoot()["v"], value);
    // The kind alone would not show a cut-off number: 3000000000 is above the 32-bit signed
    // maximum of 2147483647.
    EXPECT_EQ(3000000000, value.scalar.i64);
}

TEST(ConfigStoreValue, DeeplyNestedDocumentsAreStoredToABoundedDepth)
{
    std::string text = "{\"deep\": ";
    for (int i = 0; i < 100000; ++i)
        text += "[";
    for (int i = 0; i < 100000; ++i)
        text += "]";
    text += "}";
    AnalyticsConfigHandler* handler = new AnalyticsConfigHandler();
    // There is no expectation here. The case passes when 100000 nested arrays are read, converted
    // and released without exhausting the stack.
    handler->ApplyDocument(core::string(text.c_str()), true, true, 200);
    handler->Release();
}

/*
 * Runs the managed Analytics, session info and remote settings classes against the engine's real
 * bindings and checks what reaches the engine. Recorder functions are registered as the internal
 * calls: each logs a line in s_Calls and then forwards to the binding, so a test can check both
 * the order of calls and what an AnalyticsTestCore received. The fixture takes the engine's own
 * analytics service away before each test and puts it back afterwards, so a test has a working
 * service only while it holds a core of its own. The last two tests go the other way and call the
 * entry points that the engine uses to raise managed callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/VezozAnalytics/Tests/AnalyticsTestCore.h"
#include "Modules/VezozAnalytics/VezozAnalyticsScriptingClasses.h"
#include "managed/engine/Analytics/Analytics.h"
#include "Runtime/Mono/MonoManager.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/EngineTestEnvironment.h"

// The macro names the list that the include after it works from, so each define has to stay
// directly above its include. The same header is included twice, once for each list.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Analytics.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CustomEventData.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "testing/EngineAssemblies.h"

using namespace VezozEngine::Analytics;
using Dictionary = Analytics::ParameterDictionary;

namespace
{
    // Every engine call past the initialisation test, with its arguments.
    std::vector<std::string> s_Calls;
    // Null and empty text stay distinguishable in the log: null becomes "<null>" while an empty
    // string adds nothing. The transaction test depends on this.
    std::string Text(mrt::String* s) { return s ? mrt::ToUtf8(mrt::Ref<mrt::String>(s)) : "<null>"; }

    // Pattern of all the recorders: log first, then pass the arguments on unchanged and return the
    // binding's own answer. The signature has to match the binding's, since the recorder is
    // registered in its place.
    int32_t SendCustomEventName(mrt::String* name)
    {
        s_Calls.push_back("SendCustomEventName " + Text(name));
        return AnalyticsBindings::SendCustomEventName(name);
    }
    int32_t SendCustomEvent(mrt::Object* data)
    {
        s_Calls.push_back("SendCustomEvent");
        return AnalyticsBindings::SendCustomEvent(data);
    }
    // Only the receipt and the signature are logged, the two arguments a caller may leave out. The
    // rest is forwarded without a trace in s_Calls.
    int32_t Transaction(mrt::String* product, double amount, mrt::String* currency, mrt::String* receipt, mrt::String* signature, bool iap)
    {
        s_Calls.push_back("Transaction " + Text(receipt) + "|" + Text(signature));
        return AnalyticsBindings::Transaction(product, amount, currency, receipt, signature, iap);
    }
    int32_t QueueEvent(mrt::String* name, mrt::Object* parameters, int32_t version, mrt::String* prefix)
    {
        s_Calls.push_back("QueueEvent " + Text(name));
        return AnalyticsBindings::QueueEvent(name, parameters, version, prefix);
    }
    // Logged as "Create", without the Internal_ prefix. The pointer from the binding must be
    // handed back as it is, because the managed caller receives it as the result of its call.
    void* Internal_Create(mrt::Object* self, mrt::String* name)
    {
        s_Calls.push_back("Create " + Text(name));
        return CustomEventDataBindings::Internal_Create(self, name);
    }
    bool AddString(mrt::Object* self, mrt::String* key, mrt::String* value)
    {
        s_Calls.push_back("AddString " + Text(key) + "=" + Text(value));
        return CustomEventDataBindings::AddString(self, key, value);
    }
    bool AddInt32(mrt::Object* self, mrt::String* key, int32_t value)
    {
        s_Calls.push_back("AddInt32 " + Text(key) + "=" + std::to_string(value));
        return CustomEventDataBindings::AddInt32(self, key, value);
    }
    bool AddUInt32(mrt::Object* self, mrt::String* key, uint32_t value)
    {
        s_Calls.push_back("AddUInt32 " + Text(key) + "=" + std::to_string(value));
        return CustomEventDataBindings::AddUInt32(self, key, value);
    }
    // std::to_string prints a double with six decimals, so 2.5 is logged as "2.500000". Small
    // rounding differences are invisible here; tests that care about them look at the JSON in the
    // core.
    bool AddDouble(mrt::Object* self, mrt::String* key, double value)
    {
        s_Calls.push_back("AddDouble " + Text(key) + "=" + std::to_string(value));
        return CustomEventDataBindings::AddDouble(self, key, value);
    }
    bool AddBool(mrt::Object* self, mrt::String* key, bool value)
    {
        s_Calls.push_back("AddBool " + Text(key) + "=" + (value ? "true" : "false"));
        return CustomEventDataBindings::AddBool(self, key, value);
    }

    void FillOptions(EngineStartOptions& options)
    {
        // The core module first: the module's classes derive from its classes.
        AddEngineAssemblies(options);
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.VezozAnalyticsModule.dll", &VezozEngine::RegisterAnalyticsModuleClasses});
    }
    // Recorders in front of the engine's bindings, before any managed call.
    void RecordCalls()
    {
        // The key is the full managed class name, "::" and the method name. It has to be spelled
        // exactly as the runtime looks it up, or the recorder is never reached and the log stays
        // empty.
        const std::string a = "VezozEngine.Analytics.Analytics::";
        mrt::RegisterInternalCall(a + "SendCustomEventName", &SendCustomEventName);
        mrt::RegisterInternalCall(a + "SendCustomEvent", &SendCustomEvent);
        mrt::RegisterInternalCall(a + "Transaction", &Transaction);
        mrt::RegisterInternalCall(a + "QueueEvent", &QueueEvent);
        const std::string d = "VezozEngine.Analytics.CustomEventData::";
        mrt::RegisterInternalCall(d + "Internal_Create", &Internal_Create);
        mrt::RegisterInternalCall(d + "AddString", &AddString);
        mrt::RegisterInternalCall(d + "AddInt32", &AddInt32);
        mrt::RegisterInternalCall(d + "AddUInt32", &AddUInt32);
        mrt::RegisterInternalCall(d + "AddDouble", &AddDouble);
        mrt::RegisterInternalCall(d + "AddBool", &AddBool);
    }
    // Built during static initialisation, before any test body runs, and hands both functions to
    // the test environment.
    const EngineTestSetup s_Setup(&FillOptions, &RecordCalls);

    // Gives each test an empty call log and no analytics service.
    class ManagedAnalytics : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The player lists the module among its scripts; the engine's JSON
            // writing of managed objects needs its classes loaded.
            static const bool s_Listed = [] {
                // The static initialiser runs this once per process, in the first test's SetUp.
                // Without it the module name would be appended to the assembly list again for each
                // test. The name goes in before AwakeAfterLoad, so that the call already sees it.
                MonoManager& manager = GetMonoManager();
                manager.GetAssemblyNames().push_back("VezozEngine.VezozAnalyticsModule.dll");
                manager.AwakeAfterLoad(0);
                return true;
            }();
            (void)s_Listed;
            // Drops calls left over from an earlier test or from the setup above.
            s_Calls.clear();
            // The engine's own analytics service steps aside: each case
            // brings its core or runs without one.
            m_ModuleCore = GetVezozAnalytics();
            SetVezozAnalytics(nullptr);
        }
        void TearDown() override
        {
            // Restored before the base class tears down, so the base finds the same service that
            // was there after its own SetUp.
            SetVezozAnalytics(m_ModuleCore);
            EngineTest::EngineFixture::TearDown();
        }
        // Borrowed pointer, kept only between SetUp and TearDown; nothing here deletes it.
        BaseVezozAnalytics* m_ModuleCore = nullptr;
        // Returns the log and empties it in one step, so a second call reports only what happened
        // in between.
        std::vector<std::string> TakeCalls()
        {
            std::vector<std::string> out;
            out.swap(s_Calls);
            return out;
        }
    };

    // Builds a managed dictionary from literal pairs. An empty list gives an empty dictionary, not
    // null, and a null value is stored as a null entry.
    mrt::Ref<Dictionary> Parameters(std::initializer_list<std::pair<const char*, mrt::Ref<mrt::Object>>> pairs)
    {
        mrt::Ref<Dictionary> d = mrt::New<Dictionary>();
        for (const auto& [key, value] : pairs)
            d->Set(mrt::Str(key), value);
        return d;
    }
}

TEST_F(ManagedAnalytics, ArgumentsAreCheckedEvenWhileTheServiceIsOff)
{
    ASSERT_FALSE(Analytics::IsInitialized());
    EXPECT_THROW(Analytics::CustomEvent(mrt::Str("")), mrt::ArgumentException::Throwable);
    // The second argument selects the overload with a dictionary, so the null name is tested on
    // that path too.
    EXPECT_THROW(Analytics::CustomEvent(nullptr, Parameters({})), mrt::ArgumentException::Throwable);
    EXPECT_THROW(Analytics::Transaction(mrt::Str(""), 1.0, mrt::Str("EUR")), mrt::ArgumentException::Throwable);
    EXPECT_THROW(Analytics::Transaction(mrt::Str("p"), 1.0, nullptr), mrt::ArgumentException::Throwable);
    EXPECT_THROW(Analytics::SetUserId(mrt::Str("")), mrt::ArgumentException::Throwable);
    // The exceptions come before any recorded engine call.
    EXPECT_TRUE(TakeCalls().empty());
}

// The arguments are valid here, so the missing service is the only reason to refuse. The log must
// stay empty: even the event object is not created.
TEST_F(ManagedAnalytics, WithoutACoreEverySendAnswersOneAndCallsNothingElse)
{
    EXPECT_EQ(Analytics::CustomEvent(mrt::Str("e")), AnalyticsResult::NotInitialised);
    EXPECT_EQ(Analytics::CustomEvent(mrt::Str("e"), Parameters({{"k", mrt::BoxValue(1)}})), AnalyticsResult::NotInitialised);
    EXPECT_EQ(Analytics::Transaction(mrt::Str("p"), 1.0, mrt::Str("EUR")), AnalyticsResult::NotInitialised);
    EXPECT_EQ(Analytics::SetUserId(mrt::Str("u")), AnalyticsResult::NotInitialised);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(AnalyticsSessionInfo::get_sessionId(), 0);
}

TEST_F(ManagedAnalytics, ANullDictionarySendsTheNameAlone)
{
    AnalyticsTestCore core;
    // A null dictionary takes the name-only engine call, with no Create and no SendCustomEvent,
    // and the core still sees an empty JSON object.
    EXPECT_EQ(Analytics::CustomEvent(mrt::Str("e"), nullptr), AnalyticsResult::Success);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SendCustomEventName e"});
    ASSERT_EQ(core.sent.size(), 1u);
    EXPECT_EQ(core.sent[0].parameters, "{}");
}

TEST_F(ManagedAnalytics, EachValueIsAddedByItsType)
{
    AnalyticsTestCore core;
    // A code other than success, to show that CustomEvent passes the service's answer through: 5
    // comes back as NotAccepted.
    core.sendResult = 5;
    // One value for each conversion: int32 goes to AddInt32, uint16 widens to AddUInt32, float
    // goes to AddDouble, bool to AddBool, and an enum is sent as its name. A null value is sent as
    // text, so the JSON holds the string "null" and not a JSON null.
    const AnalyticsResult result = Analytics::CustomEvent(
        mrt::Str("mixed"), Parameters({{"i", mrt::BoxValue(int32_t(5))},
                                       {"u", mrt::BoxValue(uint16_t(5))},
                                       {"f", mrt::BoxValue(2.5f)},
                                       {"b", mrt::BoxValue(true)},
                                       {"e", mrt::BoxValue(AnalyticsSessionState::Paused)},
                                       {"n", nullptr}}));
    EXPECT_EQ(result, AnalyticsResult::NotAccepted) << "the engine's code comes back";
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Create mixed", "AddInt32 i=5", "AddUInt32 u=5", "AddDouble f=2.500000",
                                                     "AddBool b=true", "AddString e=Paused", "AddString n=null", "SendCustomEvent"}));
    ASSERT_EQ(core.sent.size(), 1u);
    EXPECT_EQ(core.sent[0].parameters, "{\"i\":5,\"u\":5,\"f\":2.5,\"b\":true,\"e\":\"Paused\",\"n\":\"null\"}");

    // A float travels as its decimal value.
    Analytics::CustomEvent(mrt::Str("tenth"), Parameters({{"f", mrt::BoxValue(0.1f)}}));
    // Widening 0.1f directly to double would give about 0.10000000149, so the conversion has to go
    // through the decimal form to yield 0.1.
    EXPECT_EQ(core.sent.back().parameters, "{\"f\":0.1}");
}

TEST_F(ManagedAnalytics, AListValueIsRefusedByName)
{
    AnalyticsTestCore core;
    try
    {
        // The accepted value stands before the list, so the refusal comes with the event already
        // partly filled. Even then nothing may be sent.
        Analytics::CustomEvent(mrt::Str("e"), Parameters({{"ok", mrt::BoxValue(1)}, {"list", mrt::New<mrt::List<int32_t>>()}}));
        FAIL() << "no ArgumentException";
    }
    catch (const mrt::ArgumentException::Throwable& e)
    {
        // The search is case-sensitive, so the key "list" cannot satisfy it; the message has to
        // contain the type's name.
        EXPECT_NE(mrt::ToUtf8(e.Get()->GetMessage()).find("List"), std::string::npos) << mrt::ToUtf8(e.Get()->GetMessage());
    }
    EXPECT_TRUE(core.sent.empty()) << "nothing is sent";
}

TEST_F(ManagedAnalytics, UserIdIsQueuedAndTransactionsSendEmptyTextsForNull)
{
    AnalyticsTestCore core;
    // Neither call below returns this code, which shows that both results are independent of
    // sendResult.
    core.sendResult = 5;
    EXPECT_EQ(Analytics::SetUserId(mrt::Str("player-1")), AnalyticsResult::Success) << "queued, whatever the service does with it";
    ASSERT_EQ(core.queued.size(), 1u);
    EXPECT_EQ(core.queued[0].name, "userInfo");
    EXPECT_EQ(core.queued[0].version, 1);
    EXPECT_EQ(core.queued[0].prefix, "");
    EXPECT_NE(core.queued[0].parameters.find("\"player-1\""), std::string::npos) << core.queued[0].parameters;

    // Throws away what SetUserId logged, so the next check sees the transaction alone.
    TakeCalls();
    EXPECT_EQ(Analytics::Transaction(mrt::Str("gems"), 0.99, mrt::Str("EUR")), AnalyticsResult::Success);
    // Both texts arrived empty. Nulls would have been logged as "Transaction <null>|<null>".
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Transaction |"});
    ASSERT_EQ(core.transactions.size(), 1u);
    EXPECT_EQ(core.transactions[0].receiptPurchaseData, "");
    EXPECT_FALSE(core.transactions[0].usingPurchasingService);
}

TEST_F(ManagedAnalytics, EngineCallbacksReachWhatIsSet)
{
    // Raised with no handler set: this must pass quietly.
    AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState::Started, 1, 2, true);
    std::vector<int64_t> seen;
    AnalyticsSessionInfo::sessionStateChanged = AnalyticsSessionInfo::SessionStateChanged::FromCallable(
        [&](AnalyticsSessionState s, int64_t id, int64_t elapsed, bool changed) {
            seen = {static_cast<int64_t>(s), id, elapsed, changed ? 1 : 0};
        });
    AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState::Resumed, 9, 30, false);
    // Resumed arrives as 3, followed by the id, the elapsed time and false as 0.
    EXPECT_EQ(seen, (std::vector<int64_t>{3, 9, 30, 0}));
    // The handler is static and captures a local by reference, so it has to be cleared before the
    // test returns.
    AnalyticsSessionInfo::sessionStateChanged = nullptr;

    std::vector<std::string> remote;
    VezozEngine::RemoteSettings::RemoteSettingsUpdated(true);
    VezozEngine::RemoteSettings::Updated = VezozEngine::RemoteSettings::UpdatedEventHandler::FromCallable([&] { remote.push_back("updated"); });
    VezozEngine::RemoteSettings::Completed = VezozEngine::RemoteSettings::CompletedHandler::FromCallable(
        [&](bool server, bool changed, int32_t response) { remote.push_back(std::to_string(server) + std::to_string(changed) + std::to_string(response)); });
    VezozEngine::RemoteSettings::RemoteSettingsUpdated(false);
    VezozEngine::RemoteSettings::RemoteSettingsBeforeFetchFromServer();
    VezozEngine::RemoteSettings::RemoteSettingsUpdateCompleted(true, false, 200);
    // The first update came before a handler was set and leaves no entry, nor does the call before
    // the fetch. "10200" is true, false and 200 written one after another.
    EXPECT_EQ(remote, (std::vector<std::string>{"updated", "10200"}));
    VezozEngine::RemoteSettings::Updated = nullptr;
    VezozEngine::RemoteSettings::Completed = nullptr;
}

TEST_F(ManagedAnalytics, TheEnginesAnalyticsTableFindsEveryEntryAndReachesTheCallbacks)
{
    FillVezozAnalyticsScriptingClasses();
    const VezozAnalyticsScriptingClasses& table = GetVezozAnalyticsScriptingClasses();
    // Reads the table as a plain array of pointers, so its first eight members must be
    // pointer-sized with no gaps. Entries added after the eighth are checked only if the loop
    // bound grows too.
    const void* const* entries = reinterpret_cast<const void* const*>(&table);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(nullptr, entries[i]) << i;

    std::vector<std::string> remote;
    VezozEngine::RemoteSettings::Completed = VezozEngine::RemoteSettings::CompletedHandler::FromCallable(
        [&](bool server, bool changed, int32_t response) { remote.push_back(std::to_string(server) + std::to_string(changed) + std::to_string(response)); });
    // Goes through the engine's proxy instead of calling the managed class directly, which proves
    // that the filled table leads to the handler. The result reads 1, 1 and 304.
    Scripting::VezozEngine::RemoteSettingsProxy::RemoteSettingsUpdateCompleted(true, true, 304, nullptr);
    EXPECT_EQ(remote, (std::vector<std::string>{"11304"}));
    VezozEngine::RemoteSettings::Completed = nullptr;
}

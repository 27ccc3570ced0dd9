/*
 * Checks custom events and the bindings that managed code calls, from the native event object up
 * to the core that sends. The first tests work on UserCustomEvent directly; the others go through
 * a managed holder whose m_Ptr field links it to its native event. The core sits in one global
 * slot, so a test either empties that slot or puts an AnalyticsTestCore to work, whose state and
 * sendResult steer the answers and whose lists record what was sent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Modules/VezozAnalytics/Tests/AnalyticsTestCore.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

// Each define names the list for the include right after it, so the pairs must stay together and
// in this order.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Analytics.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AnalyticsSessionInfo.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CustomEventData.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "testing/TestClasses.h"

using VezozEngine::Analytics::UserCustomEvent;

namespace
{
    // Stands in for the managed event data: the native address in the first field.
    class EventHolder final : public mrt::Object
    {
        MRT_CLASS(EventHolder, mrt::Object)
    public:
        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<EventHolder>& c) { c.Field("m_Ptr", &EventHolder::m_Ptr); }
    };

    // The caller owns the native event and must pass the holder to Free; nothing in the holder
    // destroys it.
    mrt::Ref<EventHolder> NewHolder(const char* name)
    {
        TestClasses::Register("AnalyticsBindingsTests.dll", [](mrt::Assembly& a) { a.Register<EventHolder>("Tests", "EventHolder"); });
        mrt::Ref<EventHolder> holder = mrt::New<EventHolder>();
        // Internal_Create only returns the address, so the field is filled by hand; the later
        // binding calls find the event through it.
        holder->m_Ptr = CustomEventDataBindings::Internal_Create(holder.Get(), mrt::Str(name).Get());
        return holder;
    }

    void Free(const mrt::Ref<EventHolder>& holder)
    {
        CustomEventDataBindings::Internal_Destroy(holder->m_Ptr);
        // Clearing the field is what lets a later call on the same holder notice that the event is
        // gone, which some tests rely on.
        holder->m_Ptr = nullptr;
    }

    // Gives the name of the parameter blamed by a null argument error. Other exceptions pass
    // through and fail the test, and the fallback text matches no parameter name.
    std::string NullArgument(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const mrt::ArgumentNullException::Throwable& e)
        {
            return mrt::ToUtf8(e.Get()->GetParamName());
        }
        return "<nothing raised>";
    }
}

TEST(AnalyticsEvents, EachKeyOnceAndTheSizeCounterGrowsByKeyAndValue)
{
    struct Case
    {
        const char* kind;
        std::function<bool(UserCustomEvent&)> add;
        // The key "ab" counts 2, plus the value: 3 for "xyz", 4 for 32-bit numbers, 8 for 64-bit
        // numbers and doubles, 1 for a bool.
        size_t grows;
    };
    const Case cases[] = {
        {"string", [](UserCustomEvent& e) { return e.AddString("ab", "xyz"); }, 5},
        {"int32", [](UserCustomEvent& e) { return e.AddInt32("ab", -1); }, 6},
        {"uint32", [](UserCustomEvent& e) { return e.AddUInt32("ab", 1); }, 6},
        {"int64", [](UserCustomEvent& e) { return e.AddInt64("ab", 1); }, 10},
        {"uint64", [](UserCustomEvent& e) { return e.AddUInt64("ab", 1); }, 10},
        {"bool", [](UserCustomEvent& e) { return e.AddBool("ab", true); }, 3},
        {"double", [](UserCustomEvent& e) { return e.AddDouble("ab", 2.5); }, 10},
    };
    for (const Case& c : cases)
    {
        UserCustomEvent* event = UserCustomEvent::Create("e");
        EXPECT_TRUE(c.add(*event)) << c.kind;
        EXPECT_FALSE(c.add(*event)) << c.kind << ": the key is there already";
        EXPECT_FALSE(event->AddBool("ab", false)) << c.kind << ": whatever the type";
        // Read after two refused adds, so it also shows that a refusal adds nothing and that the
        // event's name "e" is not counted.
        EXPECT_EQ(event->GetSize(), c.grows) << c.kind;
        UserCustomEvent::Destroy(event);
    }
}

TEST(AnalyticsEvents, ParametersAreOneObjectInTheOrderAdded)
{
    UserCustomEvent* event = UserCustomEvent::Create("level_up");
    EXPECT_EQ(event->GetParametersJson(), "{}");
    event->AddInt32("z", 5);
    event->AddString("a", "q\"uote");
    event->AddBool("m", false);
    // The largest 64-bit value: going through a double would round it to 18446744073709551616, so
    // the text below proves it stays an integer.
    event->AddUInt64("big", 18446744073709551615ull);
    event->AddDouble("d", 2.5);
    // A repeated key changes neither the value 5 nor its place at the front.
    event->AddString("z", "again");
    EXPECT_EQ(event->GetParametersJson(), "{\"z\":5,\"a\":\"q\\\"uote\",\"m\":false,\"big\":18446744073709551615,\"d\":2.5}");
    // The merge succeeds although "a" is taken: that member is skipped, while "userId" and the
    // null "n" are appended.
    EXPECT_TRUE(event->AddJsonMembers("{\"userId\":\"u\",\"a\":1,\"n\":null}"));
    EXPECT_EQ(event->GetParametersJson(),
              "{\"z\":5,\"a\":\"q\\\"uote\",\"m\":false,\"big\":18446744073709551615,\"d\":2.5,\"userId\":\"u\",\"n\":null}")
        << "a member already there keeps its first value";
    // Valid JSON that is not an object is refused just like text that does not parse.
    EXPECT_FALSE(event->AddJsonMembers("[1]"));
    EXPECT_FALSE(event->AddJsonMembers("{cut"));
    UserCustomEvent::Destroy(event);
}

TEST(AnalyticsBindings, TheAddsNeedTheirEventAndAKey)
{
    mrt::Ref<EventHolder> holder = NewHolder("e");
    EXPECT_TRUE(CustomEventDataBindings::AddString(holder.Get(), mrt::Str("k").Get(), nullptr)) << "a null value is the empty text";
    // The null value above did claim the key, so a second add under "k" is refused with false. A
    // missing key or event raises an error instead.
    EXPECT_FALSE(CustomEventDataBindings::AddInt32(holder.Get(), mrt::Str("k").Get(), 1));
    EXPECT_EQ(static_cast<UserCustomEvent*>(holder->m_Ptr)->GetParametersJson(), "{\"k\":\"\"}");
    EXPECT_EQ(NullArgument([&] { CustomEventDataBindings::AddBool(holder.Get(), nullptr, true); }), "key");
    EXPECT_EQ(NullArgument([&] { CustomEventDataBindings::AddBool(nullptr, mrt::Str("k").Get(), true); }), "_vezoz_self");
    Free(holder);
    // The holder itself is valid here; its cleared field alone makes the call blame the event
    // argument, as a null holder does.
    EXPECT_EQ(NullArgument([&] { CustomEventDataBindings::AddDouble(holder.Get(), mrt::Str("k").Get(), 1.0); }), "_vezoz_self")
        << "the native event is gone";
    // Passes by returning normally: destroying a null event must be harmless.
    CustomEventDataBindings::Internal_Destroy(nullptr);
}

TEST(AnalyticsBindings, WithoutACoreNothingIsInitialisedAndEverySendAnswersOne)
{
    // The module's own core steps aside for the case.
    BaseVezozAnalytics* const moduleCore = GetVezozAnalytics();
    SetVezozAnalytics(nullptr);
    struct RestoreSlot
    {
        // The destructor puts the core back even if a call below throws, so later tests do not run
        // with an empty slot.
        BaseVezozAnalytics* core;
        ~RestoreSlot() { SetVezozAnalytics(core); }
    } restore{moduleCore};
    EXPECT_FALSE(AnalyticsBindings::IsInitialized());
    EXPECT_EQ(AnalyticsBindings::SendCustomEventName(mrt::Str("e").Get()), 1);
    EXPECT_EQ(AnalyticsBindings::Transaction(mrt::Str("p").Get(), 1.0, mrt::Str("EUR").Get(), nullptr, nullptr, false), 1);
    EXPECT_EQ(AnalyticsBindings::QueueEvent(mrt::Str("e").Get(), nullptr, 1, nullptr), 1);
    // Creating and freeing an event works without a core; only sending it needs one.
    mrt::Ref<EventHolder> holder = NewHolder("e");
    EXPECT_EQ(AnalyticsBindings::SendCustomEvent(holder.Get()), 1);
    Free(holder);
    EXPECT_EQ(AnalyticsSessionInfoBindings::get_sessionId(), 0);
    EXPECT_EQ(mrt::ToUtf8(AnalyticsSessionInfoBindings::get_userId()), "");
}

TEST(AnalyticsBindings, SendsGoThroughTheCoreWithItsCodes)
{
    AnalyticsTestCore core;
    EXPECT_TRUE(AnalyticsBindings::IsInitialized());
    EXPECT_EQ(AnalyticsSessionInfoBindings::get_sessionId(), 4242);
    EXPECT_EQ(mrt::ToUtf8(AnalyticsSessionInfoBindings::get_userId()), "user-7");

    mrt::Ref<EventHolder> holder = NewHolder("shop");
    CustomEventDataBindings::AddInt32(holder.Get(), mrt::Str("coins").Get(), 3);
    // A value that differs from the 0, 1 and 6 seen elsewhere, so it can only have come from the
    // core.
    core.sendResult = 4;
    EXPECT_EQ(AnalyticsBindings::SendCustomEvent(holder.Get()), 4) << "the core's code passes through";
    ASSERT_EQ(core.sent.size(), 1u);
    EXPECT_EQ(core.sent[0].name, "shop");
    EXPECT_EQ(core.sent[0].parameters, "{\"coins\":3}");
    Free(holder);
    // Code 6 is answered before the core is reached, as the unchanged count of sent events shows
    // two lines on.
    EXPECT_EQ(AnalyticsBindings::SendCustomEvent(holder.Get()), 6) << "the native event is gone";
    EXPECT_EQ(AnalyticsBindings::SendCustomEvent(nullptr), 6);
    EXPECT_EQ(core.sent.size(), 1u);

    core.sendResult = 0;
    EXPECT_EQ(AnalyticsBindings::SendCustomEventName(mrt::Str("start").Get()), 0);
    ASSERT_EQ(core.sent.size(), 2u);
    EXPECT_EQ(core.sent[1].parameters, "{}");
    // sendResult is still 0, so an answer of 2 must come from the state check.
    core.state = 2;
    EXPECT_EQ(AnalyticsBindings::SendCustomEventName(mrt::Str("start").Get()), 2) << "a failed state check sends nothing";
    EXPECT_EQ(core.sent.size(), 2u);
}

TEST(AnalyticsBindings, TransactionsNeedProductAndCurrencyAndGetFreshPositiveIds)
{
    AnalyticsTestCore core;
    const auto send = [](const char* product, const char* currency) {
        return AnalyticsBindings::Transaction(mrt::Str(product).Get(), 0.99, mrt::Str(currency).Get(), mrt::Str("r").Get(),
                                              mrt::Str("s").Get(), true);
    };
    EXPECT_EQ(send("gems", ""), 6);
    EXPECT_EQ(send("", "EUR"), 6);
    EXPECT_TRUE(core.transactions.empty());
    core.state = 3;
    // The same call gave 6 above; with both problems present the state's code wins.
    EXPECT_EQ(send("gems", ""), 3) << "the state check comes first";
    core.state = 0;

    std::set<uint64_t> ids;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(send("gems", "EUR"), 0);
    ASSERT_EQ(core.transactions.size(), 4u);
    for (const auto& t : core.transactions)
    {
        // With the top bit clear, the id does not turn negative when read as a signed 64-bit
        // number.
        EXPECT_EQ(t.transactionId >> 63, 0u);
        ids.insert(t.transactionId);
    }
    // A set drops duplicates, so four entries mean four different ids.
    EXPECT_EQ(ids.size(), 4u);
    const auto& t = core.transactions[0];
    // Joins the four texts so that one comparison catches a missing or swapped field.
    EXPECT_EQ(std::string(t.productId.c_str()) + t.currency.c_str() + t.receiptPurchaseData.c_str() + t.signature.c_str(), "gemsEURrs");
    EXPECT_TRUE(t.usingPurchasingService);
    EXPECT_EQ(t.amount, 0.99);
}

/*
 * Checks how nullable fields and list elements pass through JsonSerializer in both directions.
 * Writing turns a missing value into null and a present one into the bare value; reading does the
 * reverse, and a member absent from the text leaves the field as the constructor set it. Each test
 * calls Register before it creates a Holder.
 */
#include "Platform/JsonSerializer/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Nullable.h"

// This file's own names: its test program compiles as one unit.
namespace NullableJsonTestsFile
{

using namespace mrt;

namespace NullableJsonTest {

class Holder final : public Object
{
    MRT_CLASS(Holder, Object)
    Nullable<double> amount;
    // The one field that starts with a value, so a null that was read can be told from a member
    // that was absent.
    Nullable<int32_t> seed = 5;
    Nullable<int64_t> big;
    Ref<List<Nullable<bool>>> flags;
    static void Bind(ClassBuilder<Holder>& c)
    {
        c.Field("amount", &Holder::amount);
        c.Field("seed", &Holder::seed);
        c.Field("big", &Holder::big);
        c.Field("flags", &Holder::flags);
    }
};

void Register()
{
    static const bool s_Done = [] {
        jsonser::RegisterJsonSerializerClasses();
        Registry::Get().AddAssembly("NullableJsonTest.dll").Register<Holder>("NullableJsonTest", "Holder");
        return true;
    }();
    (void)s_Done;
}

} // namespace NullableJsonTest

using NullableJsonTest::Holder;

TEST(NullableJson, NoValueIsWrittenAsNullAndAValueAsThePlainValue)
{
    NullableJsonTest::Register();
    Ref<Holder> h = New<Holder>();
    // 2^62 + 1 has no exact double: a detour through one would lose the final 1 and write ...904.
    h->big = (int64_t(1) << 62) + 1;
    h->flags = List<Nullable<bool>>::From({Nullable<bool>(true), Nullable<bool>(), Nullable<bool>(false)});
    jsonser::JsonSerializer s;
    EXPECT_EQ(s.Serialize(h), R"({"amount":null,"seed":5,"big":4611686018427387905,"flags":[true,null,false]})");
    h->amount = std::numeric_limits<double>::quiet_NaN();
    // The first 16 characters are exactly the opening brace, the name, "NaN" in quotes and the
    // comma.
    EXPECT_EQ(s.Serialize(h).substr(0, 16), R"({"amount":"NaN",)");
}

TEST(NullableJson, NullReadsAsNoValueAndAValueReadsBackExactly)
{
    NullableJsonTest::Register();
    jsonser::JsonSerializer s;
    // The smallest int64_t is a hard case for reading, as its digits without the sign are one too
    // large for the type.
    Ref<Holder> h = Cast<Holder>(s.Deserialize(R"({"amount":-0.5,"seed":null,"big":-9223372036854775808,"flags":[null,true]})",
                                              TypeOf<Holder>::Get()));
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->amount == -0.5);
    EXPECT_FALSE(h->seed.HasValue()) << "null replaces the constructor's value";
    EXPECT_TRUE(h->big == std::numeric_limits<int64_t>::min());
    ASSERT_EQ(h->flags->Count(), 2);
    EXPECT_FALSE((*h->flags)[0].HasValue());
    EXPECT_TRUE((*h->flags)[1] == true);

    // A missing member keeps the constructor's value; a wrong kind is refused.
    Ref<Holder> kept = Cast<Holder>(s.Deserialize(R"({"amount":"Infinity"})", TypeOf<Holder>::Get()));
    EXPECT_TRUE(kept->seed == 5);
    EXPECT_TRUE(std::isinf(kept->amount.Value()));
    EXPECT_THROW(s.Deserialize(R"({"seed":"x"})", TypeOf<Holder>::Get()), jsonser::JsonException::Throwable);
    // 4294967296 is 2^32; cut to 32 bits it would pass as 0, so the range has to be checked.
    EXPECT_THROW(s.Deserialize(R"({"seed":4294967296})", TypeOf<Holder>::Get()), jsonser::JsonException::Throwable);
}

}  // namespace NullableJsonTestsFile

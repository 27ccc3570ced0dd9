/*
 * Pins down the small value records: which null references their constructors refuse, how messages
 * without a payload behave, that the options builder leaves its source unchanged, and the exact
 * text of a mode record.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/ValueRecords.h"

// This file's own names: its test program compiles as one unit.
namespace ValueRecordsTestsFile
{

using namespace Game;

TEST(ValueRecords, ConstructorsRefuseNullReferences)
{
    Text t = mrt::Str("t");
    EXPECT_THROW(CodeAndText(1, nullptr), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(TextTriple(t, nullptr, t), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(ItemAndNumber(nullptr, 3), mrt::ArgumentNullException::Throwable);
    // A null first argument is accepted in the next test when a payload is given, so it is the
    // null payload that is refused here.
    EXPECT_THROW(KindedMessage::Kind0(nullptr, t, nullptr), mrt::ArgumentNullException::Throwable);
    EXPECT_TRUE(CodeAndText(1, t).IsCodeOne());
    EXPECT_FALSE(CodeAndText(2, t).IsCodeOne());
}

TEST(ValueRecords, KindedMessagesShareOneEmptyPayload)
{
    Text t = mrt::Str("t");
    KindedMessage three = KindedMessage::Kind3(nullptr, t);
    KindedMessage five = KindedMessage::Kind5(mrt::Str("data"), t);
    EXPECT_EQ(three.kind, 3);
    // Kinds made without a payload hold the same empty array instead of null, so readers can ask
    // for its length without a null check.
    EXPECT_EQ(three.payload, five.payload);
    EXPECT_EQ(three.payload->Length(), 0);
    auto payload = mrt::Array<uint8_t>::New(2);
    EXPECT_EQ(KindedMessage::Kind0(nullptr, t, payload).payload, payload);
}

TEST(ValueRecords, BuilderReturnsChangedCopies)
{
    RequestOptionsBuilder empty;
    RequestOptionsBuilder withText = empty.WithText(mrt::Str("q"));
    // Checked after WithText was called on this builder, which proves that the call changed only
    // the returned copy.
    EXPECT_FALSE(empty.Build().get_HasText());
    RequestOptions built = withText.WithTimeout(mrt::TimeSpan::FromSeconds(0.5)).WithValue(9).Build();
    EXPECT_TRUE(built.get_HasText());
    EXPECT_EQ(built.get_Text()->ToUtf8(), "q");
    EXPECT_TRUE(built.HasTimeout());
    // A tick is 100 nanoseconds, so half a second is 5,000,000 ticks.
    EXPECT_EQ(built.get_Timeout().get_Ticks(), 5'000'000);
    EXPECT_TRUE(built.get_HasValue());
    EXPECT_EQ(built.get_Value(), 9);
    EXPECT_THROW(empty.WithText(nullptr), mrt::ArgumentNullException::Throwable);
}

TEST(ValueRecords, ModeRecordNamesItsModes)
{
    // The middle flag differs from the other two, so mixing it up with either would change the
    // text.
    const bool enabled = true, confirmed = false, pending = true;
    auto record = mrt::New<ModeRecord>(enabled, RecordMode::Automatic, RecordScope::Shared, confirmed, pending);
    EXPECT_EQ(record->ToString()->ToUtf8(), "ModeRecord(enabled=True, mode=Automatic, scope=Shared, confirmed=False, pending=True)");
}

}  // namespace ValueRecordsTestsFile

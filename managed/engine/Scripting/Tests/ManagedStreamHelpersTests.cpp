/*
 * Checks the static helpers that call a managed stream and write the result to an address given by
 * the caller. A ten-byte stream stands in for a real one and counts each call it receives, so the
 * tests can see both the results and whether the stream was used at all. One test covers the
 * values and the width of what is written, the other the order of the argument checks.
 */
#include <cstring>

#include "managed/engine/Scripting/ManagedStreamHelpers.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedStreamHelpersTestsFile
{

using VezozEngine::ManagedStreamHelpers;

namespace
{
    // A stream over ten bytes that records every operation asked of it.
    class BytesStream final : public mrt::Stream
    {
        MRT_CLASS(BytesStream, mrt::Stream)
    public:
        BytesStream(bool canRead, bool canSeek) : readable(canRead), seekable(canSeek) {}
        bool get_CanRead() override
        {
            // Even the capability queries count, so zero means that nothing at all was asked of
            // the stream.
            ++touched;
            return readable;
        }
        bool get_CanSeek() override
        {
            ++touched;
            return seekable;
        }
        int32_t Read(const mrt::Ref<mrt::Array<uint8_t>>& buffer, int32_t offset, int32_t count) override
        {
            ++touched;
            // Each byte's value is its own position, and a read stops at the end. At position 6 a
            // request for 8 gives 4 bytes: 6, 7, 8 and 9.
            const int32_t n = std::min<int32_t>(count, 10 - static_cast<int32_t>(position));
            for (int32_t i = 0; i < n; ++i)
                (*buffer)[offset + i] = static_cast<uint8_t>(position + i);
            position += n;
            return n;
        }
        int64_t Seek(int64_t offset, mrt::SeekOrigin origin) override
        {
            ++touched;
            // An offset from the end is added to the length, so it is negative to land inside: -4
            // gives 10 - 4 = 6.
            position = origin == mrt::SeekOrigin::Begin ? offset : origin == mrt::SeekOrigin::Current ? position + offset : 10 + offset;
            return position;
        }
        int64_t get_Length() override
        {
            ++touched;
            return 10;
        }
        bool readable;
        bool seekable;
        int touched = 0;
        int64_t position = 0;
    };

    class StreamHelpers : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The lambda runs once for the program, so the class isn't registered again for the
            // next test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<BytesStream>("StreamTest", "BytesStream");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
    };
}

TEST_F(StreamHelpers, ResultsLandAtTheAddressInTheirOwnWidths)
{
    mrt::Ref<BytesStream> stream = mrt::New<BytesStream>(true, true);
    int64_t length = 0;
    ManagedStreamHelpers::ManagedStreamLength(stream, &length);
    EXPECT_EQ(length, 10);
    int64_t position = 0;
    // The origin is passed as a plain number, and 2 counts from the end. The read below starts at
    // the position this leaves, 6.
    ManagedStreamHelpers::ManagedStreamSeek(-4, 2, stream, &position);
    EXPECT_EQ(position, 6);
    mrt::Ref<mrt::Array<uint8_t>> buffer = mrt::Array<uint8_t>::New(8);
    // The second element is a guard: a 64-bit write to the first would change it.
    int32_t counts[2] = {-1, -1};
    // The bytes go in from index 1, so the four that are left fill indexes 1 to 4.
    ManagedStreamHelpers::ManagedStreamRead(buffer, 1, 8, stream, &counts[0]);
    EXPECT_EQ(counts[0], 4);
    EXPECT_EQ(counts[1], -1) << "a 32-bit count, nothing beyond it";
    EXPECT_EQ((*buffer)[1], 6);
    EXPECT_EQ((*buffer)[4], 9);
}

TEST_F(StreamHelpers, ChecksComeBeforeTheStreamIsUsed)
{
    mrt::Ref<BytesStream> stream = mrt::New<BytesStream>(true, true);
    EXPECT_THROW(ManagedStreamHelpers::ManagedStreamLength(stream, nullptr), mrt::ArgumentException::Throwable);
    EXPECT_EQ(stream->touched, 0) << "a zero address is refused before the stream is touched";
    int64_t result = 0;
    EXPECT_THROW(ManagedStreamHelpers::ManagedStreamLength(nullptr, &result), mrt::ArgumentNullException::Throwable);
    struct Case
    {
        bool canRead;
        bool canSeek;
        const char* message;
    };
    // A stream that can do neither gets the reading message, which shows that reading is checked
    // before seeking.
    for (const Case& c : {Case{false, false, "Stream does not support reading."}, Case{true, false, "Stream does not support seeking."}})
    {
        mrt::Ref<BytesStream> limited = mrt::New<BytesStream>(c.canRead, c.canSeek);
        try
        {
            ManagedStreamHelpers::ManagedStreamSeek(0, 0, limited, &result);
            ADD_FAILURE() << c.message;
        }
        catch (const mrt::ArgumentException::Throwable& e)
        {
            // Only the start of the message is compared, so text added after it doesn't matter.
            EXPECT_EQ(mrt::ToUtf8(e.Get()->GetMessage()).rfind(c.message, 0), 0u) << mrt::ToUtf8(e.Get()->GetMessage());
        }
        EXPECT_EQ(limited->position, 0);
    }
    EXPECT_EQ(result, 0);
}

}  // namespace ManagedStreamHelpersTestsFile

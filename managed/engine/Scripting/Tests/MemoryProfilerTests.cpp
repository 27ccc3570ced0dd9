/*
 * Checks how the memory profiler packs collected metadata into a byte blob and how it announces a
 * finished snapshot. The tests call its static functions directly and compare the resulting bytes
 * or the recorded callback calls. The two callbacks are static members that outlive a test, so the
 * fixture clears them in its teardown.
 */
#include <vector>

#include "managed/engine/Scripting/MemoryProfiler.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace MemoryProfilerTestsFile
{

using VezozEngine::Profiling::Memory::Experimental::MemoryProfiler;
using VezozEngine::Profiling::Memory::Experimental::MetaData;

namespace
{
    class MemorySnapshots : public EngineTest::EngineFixture
    {
    protected:
        // What the engine logged while the fixture started is not ours.
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // Starts the test with an empty log, so that an empty log at its end speaks for the
            // test's own calls.
            TakeLog();
        }
        void TearDown() override
        {
            // The lambdas installed here capture locals of the test body by reference and must not
            // stay set once it has returned.
            MemoryProfiler::createMetaData = nullptr;
            MemoryProfiler::snapshotFinished = nullptr;
            EngineTest::EngineFixture::TearDown();
        }
    };

    std::vector<uint8_t> Bytes(const mrt::Ref<mrt::Array<uint8_t>>& blob) { return std::vector<uint8_t>(blob->begin(), blob->end()); }
}

TEST_F(MemorySnapshots, WithoutACollectionCallbackTheBlobIsEmpty)
{
    const mrt::Ref<mrt::Array<uint8_t>> blob = MemoryProfiler::PrepareMetadata();
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->Length(), 0);
}

TEST_F(MemorySnapshots, TheBlobHoldsBothTextsAndNoScreenshot)
{
    struct Case
    {
        const char16_t* content;
        const char16_t* platform;
        std::vector<uint8_t> expected;
    };
    // A text is a little-endian 32-bit count of UTF-16 units followed by two bytes per unit. For
    // "ab" that is 2, then 61 00 62 00, then a zero count for the platform and a closing zero for
    // the absent screenshot: 16 bytes.
    const Case cases[] = {
        {u"ab", u"", {2, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Null texts are written as empty ones; units above 0xff keep both bytes.
        {nullptr, nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {u"", u"\u20ac", {0, 0, 0, 0, 1, 0, 0, 0, 0xac, 0x20, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        MemoryProfiler::createMetaData = MemoryProfiler::CollectMetaData::FromCallable([&](mrt::Ref<MetaData> data) {
            data->content = c.content ? mrt::String::New(c.content) : nullptr;
            data->platform = c.platform ? mrt::String::New(c.platform) : nullptr;
        });
        EXPECT_EQ(Bytes(MemoryProfiler::PrepareMetadata()), c.expected);
    }
    EXPECT_TRUE(TakeLog().empty()) << "the length check passes silently";
}

TEST_F(MemorySnapshots, FinalizeSnapshotCallsItsCallbackOncePerSetting)
{
    std::vector<std::pair<std::string, bool>> calls;
    const auto callback = MemoryProfiler::SnapshotFinished::FromCallable(
        [&](mrt::Ref<mrt::String> path, bool ok) { calls.emplace_back(mrt::ToUtf8(path), ok); });
    MemoryProfiler::FinalizeSnapshot(mrt::Str("none"), true);
    MemoryProfiler::snapshotFinished = callback;
    MemoryProfiler::FinalizeSnapshot(mrt::Str("a.snap"), true);
    // The call for a.snap used the setting up, so b.snap finds no callback and goes unrecorded
    // until the callback is set again.
    MemoryProfiler::FinalizeSnapshot(mrt::Str("b.snap"), false);
    MemoryProfiler::snapshotFinished = callback;
    MemoryProfiler::FinalizeSnapshot(mrt::Str("c.snap"), false);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"a.snap", true}, {"c.snap", false}}));
    EXPECT_FALSE(MemoryProfiler::snapshotFinished);
}

TEST_F(MemorySnapshots, ByteWritersCheckTheirArguments)
{
    mrt::Ref<mrt::Array<uint8_t>> blob = mrt::Array<uint8_t>::New(6);
    // -2 is 0xfffffffe, stored low byte first at offsets 1 to 4. The result, 5, is the offset
    // after it, and the bytes at 0 and 5 stay untouched.
    EXPECT_EQ(MemoryProfiler::WriteIntToByteArray(blob, 1, -2), 5);
    EXPECT_EQ(Bytes(blob), (std::vector<uint8_t>{0, 0xfe, 0xff, 0xff, 0xff, 0}));
    // Offset 6 is one past the end: fine for a text without units, out of range for the integer
    // below.
    EXPECT_EQ(MemoryProfiler::WriteStringToByteArray(blob, 6, mrt::Str("")), 6) << "an empty text writes nothing";
    EXPECT_THROW(MemoryProfiler::WriteIntToByteArray(blob, 6, 1), mrt::IndexOutOfRangeException::Throwable);
    EXPECT_THROW(MemoryProfiler::WriteStringToByteArray(blob, 0, nullptr), mrt::NullReferenceException::Throwable);
}

}  // namespace MemoryProfilerTestsFile

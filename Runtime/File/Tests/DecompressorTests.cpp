#include <gtest/gtest.h>

#include <vector>

#include "Runtime/File/Decompressor.h"
#include "Runtime/File/Tests/ArchiveTestSupport.h"

namespace
{
    struct DecompressorHolder
    {
        explicit DecompressorHolder(uint32_t type) : d(CreateDecompressor(type, kMemFile)) {}
        ~DecompressorHolder() { DeleteDecompressor(d, kMemFile); }
        IDecompressor* d;
    };
}

TEST(Decompressor, CreateByTypeReportsOnlyUnsupportedTypes)
{
    struct Case { uint32_t type; bool created; uint32_t reported; int messages; };
    const Case cases[] = {
        { 0, false, 0, 0 }, { 1, true, 1, 0 }, { 2, true, 2, 0 }, { 3, true, 2, 0 }, { 4, false, 0, 1 }, { 63, false, 0, 1 },
    };
    for (const Case& c : cases)
    {
        LogRecorder log;
        DecompressorHolder h(c.type);
        EXPECT_EQ(h.d != nullptr, c.created) << c.type;
        if (h.d)
        {
            EXPECT_EQ(h.d->GetCompressionType(), c.reported) << c.type;
        }
        EXPECT_EQ(log.Count("is not supported on this platform."), c.messages) << c.type;
    }
    LogRecorder log;
    DecompressorHolder four(4);
    EXPECT_EQ(log.Count("Decompressing this format (4) is not supported on this platform."), 1);
}

TEST(Decompressor, Lz4AndLz4HighCompressionDecodeWithTheSameDecoder)
{
    const ArchiveWriter::Bytes input = PatternBytes(50000, 3);
    for (uint32_t type : { 2u, 3u })
    {
        ArchiveWriter::Bytes packed = ArchiveWriter::Compress(type, input.data(), input.size());
        DecompressorHolder h(type);
        std::vector<uint8_t> out(input.size());
        size_t sourceSize = packed.size(), produced = out.size();
        ASSERT_TRUE(h.d->DecompressMemory(packed.data(), sourceSize, out.data(), produced)) << type;
        EXPECT_EQ(produced, input.size());
        EXPECT_EQ(sourceSize, packed.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), input.begin()));
        void* context = nullptr;
        EXPECT_FALSE(h.d->StartStreaming(&context));
        EXPECT_EQ(context, nullptr);
    }
}

TEST(Decompressor, Lz4FailuresAreFalse)
{
    DecompressorHolder h(2);
    uint8_t out[64];
    // A block that decodes to nothing, garbage, and an oversized capacity.
    const uint8_t empty[] = { 0x00 };
    const uint8_t garbage[] = { 0xF0, 0xFF, 0xFF, 0xFF, 0x12 };
    size_t s = sizeof(empty), d = sizeof(out);
    EXPECT_FALSE(h.d->DecompressMemory(empty, s, out, d));
    s = sizeof(garbage);
    d = sizeof(out);
    EXPECT_FALSE(h.d->DecompressMemory(garbage, s, out, d));
    s = sizeof(garbage);
    d = 0x7FFFFFFFu;
    EXPECT_FALSE(h.d->DecompressMemory(garbage, s, out, d));
}

TEST(Decompressor, LzmaStepsOf64KiBGiveTheOneCallBytes)
{
    const ArchiveWriter::Bytes input = PatternBytes(300000, 5);
    const ArchiveWriter::Bytes packed = ArchiveWriter::Compress(1, input.data(), input.size());
    DecompressorHolder h(1);

    std::vector<uint8_t> whole(input.size());
    size_t sourceSize = packed.size(), produced = whole.size();
    ASSERT_TRUE(h.d->DecompressMemory(packed.data(), sourceSize, whole.data(), produced));
    EXPECT_EQ(produced, input.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), input.begin()));

    void* context = nullptr;
    // Twice: the second start frees the first stream's buffers and begins anew.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(h.d->StartStreaming(&context));
        std::vector<uint8_t> streamed;
        size_t consumedTotal = 0;
        bool firstStep = true;
        while (streamed.size() < input.size())
        {
            size_t room = std::min<size_t>(0x10000, input.size() - streamed.size());
            std::vector<uint8_t> step(room);
            size_t in = packed.size() - consumedTotal, out = room;
            bool finish = streamed.size() + room == input.size();
            ASSERT_TRUE(h.d->DecompressStream(context, packed.data() + consumedTotal, in, step.data(), out, finish));
            if (firstStep)
            {
                EXPECT_GE(in, 5u);
            }
            firstStep = false;
            ASSERT_GT(out, 0u);
            consumedTotal += in;
            streamed.insert(streamed.end(), step.begin(), step.begin() + out);
        }
        EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(), input.begin()));
    }
    h.d->EndStreaming(context);
    h.d->EndStreaming(nullptr);
}

TEST(Decompressor, LzmaSourceShorterThanItsPropertiesFails)
{
    DecompressorHolder h(1);
    const uint8_t props[4] = { 0x5D, 0, 0, 1 };
    uint8_t out[16];
    size_t s = sizeof(props), d = sizeof(out);
    EXPECT_FALSE(h.d->DecompressMemory(props, s, out, d));
    void* context = nullptr;
    ASSERT_TRUE(h.d->StartStreaming(&context));
    s = sizeof(props);
    d = sizeof(out);
    EXPECT_FALSE(h.d->DecompressStream(context, props, s, out, d, false));
    EXPECT_FALSE(h.d->DecompressStream(nullptr, props, s, out, d, false));
    h.d->EndStreaming(context);
}

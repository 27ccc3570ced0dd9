/*
 * Checks the decompressors behind CreateDecompressor, in one call on a whole block and, for LZMA,
 * in steps. Compressed input comes from the archive writer or from liblzma's standalone encoder,
 * and the decoded bytes are compared with the input. The size arguments go both ways: they carry
 * what is available into a call and what was used or produced out of it, so the tests set them
 * again before a call and advance by the returned values. A stream begins with StartStreaming,
 * which fills in the context the steps need, and finishes with EndStreaming.
 */
#include <gtest/gtest.h>

#include <lzma.h>

#include <vector>

#include "Runtime/File/Decompressor.h"
#include "Runtime/File/Tests/ArchiveTestSupport.h"

namespace
{
    // Deletes the decompressor on leaving the scope, also when an ASSERT returns early. d is null
    // for types that have no decompressor, so tests of such types check it before use.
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
    // Type 0 gives no decompressor and no message, while 4 and 63 give none and log one. Type 3 is
    // created but reports 2, because both LZ4 types share a decoder.
    const Case cases[] = {
        { 0, false, 0, 0 }, { 1, true, 1, 0 }, { 2, true, 2, 0 }, { 3, true, 2, 0 }, { 4, false, 0, 1 }, { 63, false, 0, 1 },
    };
    for (const Case& c : cases)
    {
        // In place before the holder, because the message is logged while the decompressor is
        // being created.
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
        // Packed size and output room go in; bytes consumed and bytes produced come back in the
        // same variables.
        size_t sourceSize = packed.size(), produced = out.size();
        ASSERT_TRUE(h.d->DecompressMemory(packed.data(), sourceSize, out.data(), produced)) << type;
        EXPECT_EQ(produced, input.size());
        EXPECT_EQ(sourceSize, packed.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), input.begin()));
        void* context = nullptr;
        // LZ4 blocks are decoded in one call only: starting a stream fails and leaves the context
        // null.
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
    // Claims far more room than the 64 bytes of out, so the call has to fail without making use of
    // that capacity.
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
            // 300000 bytes take four steps of 65536 and a last one of 37856.
            size_t room = std::min<size_t>(0x10000, input.size() - streamed.size());
            std::vector<uint8_t> step(room);
            // Offers the whole rest of the packed data; the call sets in to what it really used,
            // and the next step starts there.
            size_t in = packed.size() - consumedTotal, out = room;
            // True for the step whose room reaches the end of the output, here the fifth.
            bool finish = streamed.size() + room == input.size();
            ASSERT_TRUE(h.d->DecompressStream(context, packed.data() + consumedTotal, in, step.data(), out, finish));
            if (firstStep)
            {
                // The first step has to take in the 5 property bytes before it can decode.
                EXPECT_GE(in, 5u);
            }
            firstStep = false;
            // A step that produced nothing would leave the loop's condition unchanged and could
            // repeat forever.
            ASSERT_GT(out, 0u);
            consumedTotal += in;
            streamed.insert(streamed.end(), step.begin(), step.begin() + out);
        }
        EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(), input.begin()));
    }
    // One call ends the stream that both rounds shared; a null context is accepted as well.
    h.d->EndStreaming(context);
    h.d->EndStreaming(nullptr);
}

TEST(Decompressor, LzmaSourceShorterThanItsPropertiesFails)
{
    DecompressorHolder h(1);
    // Four bytes, one short of the properties, so neither the single call nor the stream can set
    // up its decoder.
    const uint8_t props[4] = { 0x5D, 0, 0, 1 };
    uint8_t out[16];
    size_t s = sizeof(props), d = sizeof(out);
    EXPECT_FALSE(h.d->DecompressMemory(props, s, out, d));
    void* context = nullptr;
    ASSERT_TRUE(h.d->StartStreaming(&context));
    // Set again because the failed call above took both sizes by reference.
    s = sizeof(props);
    d = sizeof(out);
    EXPECT_FALSE(h.d->DecompressStream(context, props, s, out, d, false));
    EXPECT_FALSE(h.d->DecompressStream(nullptr, props, s, out, d, false));
    h.d->EndStreaming(context);
}

namespace
{
    // The standalone encoder's stream for the bytes at a preset, cut to this
    // system's form: the 5 property bytes, then the coded data (the
    // encoder's 8-byte length field dropped).
    std::vector<uint8_t> OutsideLzmaStream(const std::vector<uint8_t>& input, uint32_t preset)
    {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, preset);
        lzma_stream stream = LZMA_STREAM_INIT;
        // The extra room is for tiny inputs, whose header and coded data take more space than the
        // input itself.
        std::vector<uint8_t> out(input.size() + 256);
        if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
            return {};
        stream.next_in = input.data();
        stream.avail_in = input.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        lzma_ret ret = LZMA_OK;
        // Runs until the encoder reports something other than LZMA_OK: the stream's end on
        // success, or an error.
        while (ret == LZMA_OK)
            ret = lzma_code(&stream, LZMA_FINISH);
        out.resize(out.size() - stream.avail_out);
        // Called before the result is checked, so the encoder's memory is freed on failure too. An
        // empty vector then tells the caller that encoding failed.
        lzma_end(&stream);
        if (ret != LZMA_STREAM_END || out.size() < 13)
            return {};
        std::vector<uint8_t> packed(out.begin(), out.begin() + 5);
        // Skips 13 bytes: the 5 properties, already copied, and the 8-byte length.
        packed.insert(packed.end(), out.begin() + 13, out.end());
        return packed;
    }
}

// Tiny inputs, whose coded data is shorter than the range coder's first
// bytes plus the end mark, fed in steps of the input's own size as the
// archive's streamed read of a whole block feeds them.
TEST(Decompressor, LzmaStreamsOfTheStandaloneEncoderDecodeInSmallSteps)
{
    for (uint32_t preset = 0; preset <= 8; ++preset)
        for (size_t n = 1; n <= 4; ++n)
        {
            std::vector<uint8_t> input(n);
            for (size_t i = 0; i < n; ++i)
                input[i] = (uint8_t)(i * 37 + 11);
            const std::vector<uint8_t> packed = OutsideLzmaStream(input, preset);
            ASSERT_FALSE(packed.empty()) << preset << " " << n;
            DecompressorHolder h(1);
            void* context = nullptr;
            ASSERT_TRUE(h.d->StartStreaming(&context));
            std::vector<uint8_t> got(n);
            size_t fed = 0, produced = 0;
            while (produced < n)
            {
                // The first step holds at least the property bytes.
                const size_t step = std::min(fed == 0 ? std::max<size_t>(n, 5) : n, packed.size() - fed);
                // True once the step reaches the last packed byte. If output is still due after
                // that, step is 0 and finish stays true, so the decoder can hand out what it holds
                // without new input.
                const bool finish = fed + step == packed.size();
                size_t in = step, out = n - produced;
                ASSERT_TRUE(h.d->DecompressStream(context, step ? packed.data() + fed : nullptr, in, got.data() + produced, out, finish))
                    << "preset " << preset << ", " << n << " bytes, at " << fed;
                // Using input or giving output counts as progress; with neither, the next round
                // would repeat the same call without end.
                ASSERT_TRUE(in > 0 || out > 0) << "preset " << preset << ", " << n << " bytes: no progress at " << fed;
                // Advances by what was used, not by what was offered, so bytes the decoder left
                // are offered again.
                fed += in;
                produced += out;
            }
            EXPECT_EQ(input, got) << preset << " " << n;
            h.d->EndStreaming(context);
        }
}

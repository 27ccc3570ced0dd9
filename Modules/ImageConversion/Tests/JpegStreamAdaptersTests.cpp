/*
 * Checks the adapters that let libjpeg read through a callback and write through a caller's
 * buffer. ChunkedBytes plays a reader that returns short counts, and Decompressor ties a libjpeg
 * object to a scope. The source is tested twice, by calling its skip function and inspecting the
 * buffer, and by whole decodes compared with ReferenceJpegDecode. The destination is tested by
 * compressing with and without a write callback and comparing counts and bytes with MakeJpeg's
 * output for the same settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Modules/ImageConversion/JpegStreamAdapters.h"
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"

namespace JpegStreamAdaptersTestsFile
{

namespace
{
using namespace ImageTestFiles;

// Hands out the bytes at most chunk at a time.
struct ChunkedBytes
{
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
    size_t chunk = 65536;
    int calls = 0;
    // Returns the smallest of the space offered, the chunk limit and what is left, and 0 once the
    // bytes run out. As n never exceeds what is left, offset cannot pass the size and the
    // subtraction does not wrap.
    static size_t Read(void* context, uint8_t* buffer, size_t maximum)
    {
        ChunkedBytes* c = static_cast<ChunkedBytes*>(context);
        ++c->calls;
        const size_t n = std::min({maximum, c->chunk, c->bytes->size() - c->offset});
        if (n != 0) // an empty vector has no data pointer
            std::memcpy(buffer, c->bytes->data() + c->offset, n);
        c->offset += n;
        return n;
    }
};

// The destructor also runs when a failed ASSERT returns from the test early. cinfo.err points into
// this same object, so a copy would still refer to the first one's errors.
struct Decompressor
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    Decompressor()
    {
        // Creation already reports errors through err, so this has to come first.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};
}

TEST(JpegStreamAdapters, TheSourceFillsWholeBuffersAndMarksTheEnd)
{
    const std::vector<uint8_t> none;
    ChunkedBytes empty{&none};
    JpegReader emptyReader{&empty, &ChunkedBytes::Read};
    {
        Decompressor d;
        // Installing fills the first buffer. With no input at all it holds just the end-of-image
        // marker FF D9, so the decoder meets an end instead of nothing.
        JpegSource* s = InstallJpegSource(&d.cinfo, &emptyReader);
        ASSERT_EQ(s->manager.bytes_in_buffer, 2u);
        EXPECT_EQ(s->manager.next_input_byte[0], 0xFF);
        EXPECT_EQ(s->manager.next_input_byte[1], 0xD9);
    }

    std::vector<uint8_t> data(4 * 65536 + 100);
    // i * 7 alone repeats every 256 bytes, which would make all 65536-byte blocks alike. Adding
    // the block number tells them apart: data[0] is 0 and data[65536] is 1, so landing in the
    // wrong block shows.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7 + (i >> 16));
    // With 1000 bytes a call, one buffer takes many reads, yet it must come out as full as with a
    // single read.
    for (size_t chunk : {65536u, 1000u})
    {
        ChunkedBytes bytes{&data, 0, chunk};
        JpegReader reader{&bytes, &ChunkedBytes::Read};
        Decompressor d;
        JpegSource* s = InstallJpegSource(&d.cinfo, &reader);
        ASSERT_EQ(s->manager.bytes_in_buffer, 65536u) << "a full read gets no marker, chunk " << chunk;
        EXPECT_EQ(s->manager.next_input_byte[65535], data[65535]);
        // A skip across three refills lands on the right byte.
        (*s->manager.skip_input_data)(&d.cinfo, 3 * 65536 + 10);
        // Offset 196618 is byte 10 of the fourth buffer, which leaves 65526 bytes unread.
        EXPECT_EQ(*s->manager.next_input_byte, data[3 * 65536 + 10]) << "chunk " << chunk;
        EXPECT_EQ(s->manager.bytes_in_buffer, 65536u - 10);
        (*s->manager.skip_input_data)(&d.cinfo, 0);
        EXPECT_EQ(*s->manager.next_input_byte, data[3 * 65536 + 10]);
        // The last, short buffer ends in the marker.
        (*s->manager.skip_input_data)(&d.cinfo, 65536 - 10 + 5);
        // The skip of 65531 uses up those 65526 bytes and 5 of the last 100. The 95 left plus the
        // two marker bytes make 97, with the marker at 95 and 96.
        ASSERT_EQ(s->manager.bytes_in_buffer, 97u);
        EXPECT_EQ(s->manager.next_input_byte[0], data[4 * 65536 + 5]);
        EXPECT_EQ(s->manager.next_input_byte[95], 0xFF);
        EXPECT_EQ(s->manager.next_input_byte[96], 0xD9);
    }
}

TEST(JpegStreamAdapters, AnyChunkingDecodesLikeTheMemorySource)
{
    const std::vector<uint8_t> jpeg = MakeJpeg(40, 24, 3, Gradient(40, 24, 3), true);
    const std::vector<uint8_t> reference = ReferenceJpegDecode(jpeg, JCS_RGB, 3);
    // Chunks of 1 and 7 bytes split markers and their lengths across reads; 65536 is more than a
    // whole buffer's worth of limit.
    for (size_t chunk : {1u, 7u, 333u, 4096u, 65536u})
    {
        ChunkedBytes bytes{&jpeg, 0, chunk};
        JpegReader reader{&bytes, &ChunkedBytes::Read};
        Decompressor d;
        InstallJpegSource(&d.cinfo, &reader);
        ASSERT_EQ(jpeg_read_header(&d.cinfo, TRUE), JPEG_HEADER_OK);
        jpeg_start_decompress(&d.cinfo);
        // A three-component JPEG decodes to RGB by default, the space the reference was made in,
        // so the sizes and the 40 * 3 row stride agree.
        std::vector<uint8_t> pixels(reference.size());
        while (d.cinfo.output_scanline < d.cinfo.output_height)
        {
            JSAMPROW row = pixels.data() + (size_t)d.cinfo.output_scanline * 40 * 3;
            jpeg_read_scanlines(&d.cinfo, &row, 1);
        }
        jpeg_finish_decompress(&d.cinfo);
        EXPECT_EQ(pixels, reference) << "chunk " << chunk;
    }
}

TEST(JpegStreamAdapters, TheDestinationCountsFullBuffers)
{
    const int w = 64, h = 48;
    const std::vector<uint8_t> pixels = Gradient(w, h, 3);
    // Same pixels, quality and baseline mode as the compression below, so the two files must match
    // byte for byte.
    const std::vector<uint8_t> expected = MakeJpeg(w, h, 3, pixels, false);
    struct Written
    {
        std::vector<uint8_t> bytes;
        static void Write(void* user, const uint8_t* buffer, size_t count)
        {
            auto* w = static_cast<Written*>(user);
            w->bytes.insert(w->bytes.end(), buffer, buffer + count);
        }
    };
    for (bool callback : {false, true})
    {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        std::vector<uint8_t> buffer(512);
        // Starting at 5 shows that the destination adds to the total and does not overwrite it.
        uint64_t total = 5;
        Written written;
        JpegDestination* d = InstallJpegDestination(&cinfo, buffer.data(), (uint32_t)buffer.size(), &total, &written,
                                                    callback ? &Written::Write : nullptr);
        cinfo.image_width = w;
        cinfo.image_height = h;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + (size_t)cinfo.next_scanline * w * 3);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        // The number of buffers filled before the last one. A file of 1500 bytes gives 1499 / 512
        // = 2, leaving 1500 - 1024 = 476 for finalCount.
        const uint32_t full = (uint32_t)((expected.size() - 1) / buffer.size());
        EXPECT_EQ(d->finalCount, expected.size() - full * buffer.size());
        // Only the last buffer's bytes are added to the total, with or without a callback.
        EXPECT_EQ(total, 5 + d->finalCount);
        if (callback)
        {
            EXPECT_EQ(d->overflowCount, 0u);
            // The callback has received the full buffers only; the rest still lies in buffer and
            // is appended here before comparing.
            written.bytes.insert(written.bytes.end(), buffer.begin(), buffer.begin() + d->finalCount);
            EXPECT_EQ(written.bytes, expected);
        }
        else
            EXPECT_EQ(d->overflowCount, full);
        jpeg_destroy_compress(&cinfo);
    }
}

}

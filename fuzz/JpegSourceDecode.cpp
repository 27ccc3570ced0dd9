// Decodes arbitrary bytes as a JPEG through the source adapter, with a
// reader whose chunk sizes come from the input: the first two bytes give
// the largest chunk (1 to 65536). The reader never hands out bytes past the
// input, the decode always ends (short reads end in an end-of-image marker)
// and errors return through the codec's error exit.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Modules/ImageConversion/JpegStreamAdapters.h"

namespace
{
    struct ChunkReader
    {
        const uint8_t* data;
        size_t size;
        size_t offset;
        size_t chunk;
        static size_t Read(void* context, uint8_t* buffer, size_t maximum)
        {
            ChunkReader* r = static_cast<ChunkReader*>(context);
            size_t n = r->size - r->offset;
            if (n > maximum)
                n = maximum;
            // Vary the chunk so refills land anywhere.
            const size_t limit = 1 + (r->offset * 31 + 7) % r->chunk;
            if (n > limit)
                n = limit;
            for (size_t i = 0; i < n; ++i)
                buffer[i] = r->data[r->offset + i];
            r->offset += n;
            return n;
        }
    };

    struct Errors
    {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };
    void ErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }
    void Silent(j_common_ptr) {}

    // The row buffer lives outside the frame the codec jumps back into.
    std::vector<uint8_t>& Rows()
    {
        static std::vector<uint8_t> rows;
        return rows;
    }

    void Decode(ChunkReader& reader)
    {
        jpeg_decompress_struct cinfo;
        Errors errors;
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = &ErrorExit;
        errors.manager.output_message = &Silent;
        JpegReader source{&reader, &ChunkReader::Read};
        if (setjmp(errors.jump))
        {
            jpeg_destroy_decompress(&cinfo);
            return;
        }
        jpeg_create_decompress(&cinfo);
        InstallJpegSource(&cinfo, &source);
        if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || (uint64_t)cinfo.image_width * cinfo.image_height > (1u << 22))
        {
            jpeg_destroy_decompress(&cinfo);
            return;
        }
        cinfo.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo);
        Rows().resize((size_t)cinfo.output_width * 4);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = Rows().data();
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    ChunkReader reader{data + 2, size - 2, 0, (size_t)(data[0] | (data[1] << 8)) + 1};
    Decode(reader);
    return 0;
}

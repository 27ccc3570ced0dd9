#include "Modules/ImageConversion/ImageDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "Modules/ImageConversion/JpegStreamAdapters.h"

#include <jerror.h>
#include "Runtime/Allocator/MemoryManager.h"

size_t MemoryReader::Read(void* context, uint8_t* destination, size_t count)
{
    MemoryReader* r = static_cast<MemoryReader*>(context);
    const size_t n = count < r->remaining ? count : r->remaining;
    if (n > 0)
    {
        std::memcpy(destination, r->data, n);
        r->data += n;
        r->remaining -= n;
    }
    return n;
}

bool ImageDecoder::HeaderTooLarge() const
{
    return m_Width > kMaxDecodedImageSide || m_Height > kMaxDecodedImageSide ||
           (uint64_t)m_Width * (uint64_t)m_Height * 4u > kMaxDecodedImageBytes;
}

// ---- PNG ---------------------------------------------------------------

namespace
{
    struct PngSource
    {
        void* context;
        ImageReadFunction read;
    };

    void ReadPngBytes(png_structp png, png_bytep out, size_t count)
    {
        PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
        if (source->read == nullptr || source->read(source->context, out, count) != count)
            png_error(png, "Read Error");
    }

    // The header read and the decode are separate calls, so the reader the
    // library holds lives with the library state.
    struct PngStateBlock
    {
        PngSource source;
    };
}

PngDecoder::~PngDecoder()
{
    Release();
}

void PngDecoder::Release()
{
    if (m_Png != nullptr)
    {
        png_structp png = static_cast<png_structp>(m_Png);
        png_infop info = static_cast<png_infop>(m_Info);
        PngStateBlock* block = static_cast<PngStateBlock*>(png_get_io_ptr(png));
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        delete block;
    }
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
    {
        Fail();
        return;
    }
    png_infop info = png_create_info_struct(png);
    PngStateBlock* block = new PngStateBlock{{m_ReadContext, m_Read}};
    png_set_read_fn(png, block, &ReadPngBytes);
    m_Png = png;
    m_Info = info;
    if (info == nullptr)
    {
        Release();
        Fail();
        return;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        Release();
        Fail();
        return;
    }
    png_read_info(png, info);
    m_Width = png_get_image_width(png, info);
    m_Height = png_get_image_height(png, info);
    if (m_Width == 0 || m_Height == 0 || HeaderTooLarge())
    {
        Release();
        Fail();
    }
}

void PngDecoder::Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat)
{
    if (m_Failed || m_Png == nullptr)
        return;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    const uint32_t height = m_Height;
    png_bytep* volatile rows = static_cast<png_bytep*>(AllocateWithLabel(sizeof(png_bytep) * height, kMemTempAlloc));
    if (setjmp(png_jmpbuf(png)))
    {
        FreeWithLabel(rows, kMemTempAlloc);
        Release();
        Fail();
        return;
    }
    const int depth = png_get_bit_depth(png, info), colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    switch (textureFormat)
    {
        case 14:
            png_set_bgr(png);
            if (!alpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        case 5:
            if (!alpha)
                png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
            break;
        case 4:
            if (!alpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            break;
        default:
            png_error(png, "Unsupported texture format");
    }
    if (depth == 16)
        png_set_strip_16(png);
    if (depth < 8)
        png_set_packing(png);
    if (!m_StrictChecksums)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > (size_t)rowBytes)
        png_error(png, "Decoded rows are wider than the image");
    for (uint32_t i = 0; i < height; ++i)
        rows[i] = pixels + (size_t)(flip ? height - 1 - i : i) * (size_t)rowBytes;
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows, nullptr, height);
    png_read_end(png, nullptr);
    FreeWithLabel(rows, kMemTempAlloc);
}

// ---- JPEG --------------------------------------------------------------

namespace
{
    struct JpegErrors
    {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };

    void JpegErrorExit(j_common_ptr cinfo)
    {
        (*cinfo->err->output_message)(cinfo);
        longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
    }
}

struct JpegDecoder::State
{
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    JpegReader reader;
    bool created;
};

JpegDecoder::~JpegDecoder()
{
    Release();
}

void JpegDecoder::Release()
{
    if (m_State != nullptr)
    {
        if (m_State->created)
            jpeg_destroy_decompress(&m_State->cinfo);
        delete m_State;
    }
    m_State = nullptr;
}

void JpegDecoder::ReadHeader()
{
    m_State = new State();
    State& s = *m_State;
    s.cinfo.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = &JpegErrorExit;
    s.reader.userData = m_ReadContext;
    s.reader.read = m_Read;
    if (setjmp(s.errors.jump))
    {
        Release();
        Fail();
        return;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    InstallJpegSource(&s.cinfo, &s.reader);
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK || s.cinfo.image_height == 0 || s.cinfo.image_width == 0)
    {
        Release();
        Fail();
        return;
    }
    m_Width = s.cinfo.image_width;
    m_Height = s.cinfo.image_height;
    if (HeaderTooLarge())
    {
        Release();
        Fail();
    }
}

void JpegDecoder::Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat)
{
    if (m_Failed || m_State == nullptr)
        return;
    State& s = *m_State;
    J_COLOR_SPACE space;
    switch (textureFormat)
    {
        case 3: space = JCS_RGB; break;
        case 4: space = JCS_EXT_RGBA; break;
        case 5: space = JCS_EXT_ARGB; break;
        case 8: space = JCS_EXT_BGR; break;
        case 14: space = JCS_EXT_BGRA; break;
        default:
            Release();
            Fail();
            return;
    }
    if (setjmp(s.errors.jump))
    {
        Release();
        Fail();
        return;
    }
    s.cinfo.out_color_space = space;
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_width != m_Width || s.cinfo.output_height != m_Height ||
        (uint64_t)s.cinfo.output_width * (uint64_t)s.cinfo.output_components > (uint64_t)rowBytes)
        ERREXIT(&s.cinfo, JERR_IMAGE_TOO_BIG);
    const uint32_t height = m_Height;
    while (s.cinfo.output_scanline < s.cinfo.output_height)
    {
        const uint32_t line = s.cinfo.output_scanline;
        JSAMPROW row = pixels + (size_t)(flip ? height - 1 - line : line) * (size_t)rowBytes;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s.cinfo);
    Release();
}

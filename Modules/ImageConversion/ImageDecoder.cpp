#include "Modules/ImageConversion/ImageDecoder.h"

#include <png.h>

#include <algorithm>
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
    // Deflate's largest expansion: 258 bytes from a 2-bit code, rounded up.
    constexpr uint64_t kMaxDeflateExpansion = 1032;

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
        return;
    }
    // Deflate expands its input at most about 1032 times, so a file too short
    // for its declared pixels is refused here, before a texture is sized
    // from the header; libpng would only notice once the rows run out.
    const uint64_t pixelBits = (uint64_t)png_get_channels(png, info) * (uint64_t)png_get_bit_depth(png, info);
    const uint64_t leastImageBytes = (uint64_t)m_Width * (uint64_t)m_Height * pixelBits / 8u;
    if (m_InputBytes != SIZE_MAX && leastImageBytes / kMaxDeflateExpansion > (uint64_t)m_InputBytes)
        png_error(png, "Image data too short for the declared size");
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
    // One CMYK scanline of a four-channel file, while it decodes.
    uint8_t* inkRow;
};

namespace
{
    // Where red, green, blue and alpha go in a pixel of a texture format
    // (alpha -1 when the format has none).
    struct InkLayout
    {
        int components, red, green, blue, alpha;
    };

    InkLayout LayoutOf(int32_t textureFormat)
    {
        switch (textureFormat)
        {
            case 4: return {4, 0, 1, 2, 3};
            case 5: return {4, 1, 2, 3, 0};
            case 8: return {3, 2, 1, 0, -1};
            case 14: return {4, 2, 1, 0, 3};
            default: return {3, 0, 1, 2, -1};
        }
    }

    // Light left by the inks over white: (1 - c)(1 - k) per channel. Adobe's
    // files store the inks inverted, which is already 1 - c.
    void InksToLight(const uint8_t* inks, uint8_t* out, uint32_t width, bool inverted, const InkLayout& layout)
    {
        for (uint32_t x = 0; x < width; ++x, inks += 4, out += layout.components)
        {
            const uint32_t k = inverted ? inks[3] : 255u - inks[3];
            const uint8_t* c = inks;
            const uint32_t light[3] = {inverted ? c[0] : 255u - c[0], inverted ? c[1] : 255u - c[1], inverted ? c[2] : 255u - c[2]};
            out[layout.red] = (uint8_t)((light[0] * k + 127u) / 255u);
            out[layout.green] = (uint8_t)((light[1] * k + 127u) / 255u);
            out[layout.blue] = (uint8_t)((light[2] * k + 127u) / 255u);
            if (layout.alpha >= 0)
                out[layout.alpha] = 255;
        }
    }
}

namespace
{
    // Huffman-coded data spends at least one bit on every 8 x 8 block of
    // every component: a sequential scan codes each block's DC difference
    // and its end of block, a progressive one's first DC scan each block's
    // DC difference. A file too short for that declares a size its bytes
    // cannot hold, and decoding it would fill a whole image from nothing.
    // Arithmetic coding can spend less than a bit on a block, so only a
    // Huffman-coded file is judged by its length.
    bool JpegSizeWithinReach(const jpeg_decompress_struct& cinfo, size_t inputBytes)
    {
        if (cinfo.arith_code || cinfo.num_components <= 0 || cinfo.comp_info == nullptr)
            return true;
        int maxH = 1, maxV = 1;
        for (int c = 0; c < cinfo.num_components; ++c)
        {
            maxH = std::max(maxH, cinfo.comp_info[c].h_samp_factor);
            maxV = std::max(maxV, cinfo.comp_info[c].v_samp_factor);
        }
        // Every component's blocks: a file whose one subsampled component
        // fits its bytes still has to hold the full-size ones too.
        uint64_t blocks = 0;
        for (int c = 0; c < cinfo.num_components; ++c)
        {
            const jpeg_component_info& component = cinfo.comp_info[c];
            const uint64_t width = ((uint64_t)cinfo.image_width * (uint64_t)component.h_samp_factor + (uint64_t)maxH - 1) / (uint64_t)maxH;
            const uint64_t height = ((uint64_t)cinfo.image_height * (uint64_t)component.v_samp_factor + (uint64_t)maxV - 1) / (uint64_t)maxV;
            blocks += ((width + 7) / 8) * ((height + 7) / 8);
        }
        return (uint64_t)inputBytes * 8u >= blocks;
    }
}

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
        if (m_State->inkRow != nullptr)
            FreeWithLabel(m_State->inkRow, kMemTempAlloc);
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
    if (HeaderTooLarge() || (m_InputBytes != SIZE_MAX && !JpegSizeWithinReach(s.cinfo, m_InputBytes)))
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
    // The library converts no ink to light: four-channel files come out as
    // CMYK and are turned into the asked layout here.
    const bool inks = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    const InkLayout layout = LayoutOf(textureFormat);
    s.cinfo.out_color_space = inks ? JCS_CMYK : space;
    jpeg_start_decompress(&s.cinfo);
    const uint64_t outputBytes = (uint64_t)s.cinfo.output_width * (uint64_t)(inks ? layout.components : s.cinfo.output_components);
    if (s.cinfo.output_width != m_Width || s.cinfo.output_height != m_Height || outputBytes > (uint64_t)rowBytes)
        ERREXIT(&s.cinfo, JERR_IMAGE_TOO_BIG);
    if (inks)
        s.inkRow = static_cast<uint8_t*>(AllocateWithLabel((size_t)m_Width * 4u, kMemTempAlloc));
    const uint32_t height = m_Height;
    while (s.cinfo.output_scanline < s.cinfo.output_height)
    {
        const uint32_t line = s.cinfo.output_scanline;
        uint8_t* destination = pixels + (size_t)(flip ? height - 1 - line : line) * (size_t)rowBytes;
        JSAMPROW row = inks ? s.inkRow : destination;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
        if (inks)
            InksToLight(s.inkRow, destination, m_Width, s.cinfo.saw_Adobe_marker != 0, layout);
    }
    jpeg_finish_decompress(&s.cinfo);
    Release();
}

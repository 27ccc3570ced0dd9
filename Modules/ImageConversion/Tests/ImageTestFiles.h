/*
 * Encodes raw pixels into complete image files held in memory, and decodes JPEGs back into raw
 * pixels. Gradient makes pixels for MakeJpeg, and ReferenceJpegDecode turns a JPEG into the bytes
 * another decoder's output can be compared with; MakePng works on its own from a PngSpec. Raw JPEG
 * pixels are tightly packed and interleaved, so row y starts at y * width * components. The
 * functions share no state, as each creates and destroys its own codec object and returns its
 * bytes by value.
 */
#pragma once

// PNG and JPEG files the tests (and the fuzz seeds) make with libpng and
// libjpeg-turbo, and the library's own JPEG decode as the reference.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace ImageTestFiles
{
struct PngSpec
{
    int width = 2;
    int height = 2;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Rows top-down, packed as the file stores them.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    // Alpha values for the palette entries, from entry 0 on. When empty, no tRNS chunk is written.
    std::vector<uint8_t> transparency;
    // Zero or less leaves the gAMA chunk out.
    double gamma = 0.0;
    bool interlaced = false;
};

// libpng calls this repeatedly with pieces of the file. The io pointer is the vector MakePng
// handed to png_set_write_fn, so the pieces join up there in order.
inline void AppendPng(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<uint8_t> MakePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was installed, so a fatal libpng error jumps back here and the caller gets
    // an empty vector.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendPng, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), (int)spec.palette.size());
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), (int)spec.transparency.size(), nullptr);
    if (spec.gamma > 0.0)
        png_set_gAMA(png, info, spec.gamma);
    // Writes the chunks that come before the pixels, so palette, transparency and gamma have to be
    // set by now.
    png_write_info(png, info);
    // libpng reads one pointer for each of spec.height rows, so spec.rows needs that many, each
    // long enough: 10 pixels of 1 bit take 2 bytes, 5 RGB pixels of 8 bits take 15.
    std::vector<png_bytep> rows;
    for (const auto& r : spec.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB JPEG (components 3), a grey one (1) or a CMYK one (4, stored as
// YCCK when asked) of rows top-down; a luma sampling (h, v) > 0 samples the
// first component that many times over the others.
inline std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                     bool progressive, int quality = 90, bool ycck = false, int lumaH = 0, int lumaV = 0)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, the library allocates and grows its own; buffer and size hold the
    // finished file only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = (JDIMENSION)width;
    cinfo.image_height = (JDIMENSION)height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    // Chooses its defaults from in_color_space and overwrites earlier settings, so quality, colour
    // space and sampling follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (ycck)
    {
        // The library's YCCK setup samples the first and fourth components 2x2; the loop puts all
        // of them back to 1x1.
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (lumaH > 0 && lumaV > 0)
    {
        cinfo.comp_info[0].h_samp_factor = lumaH;
        cinfo.comp_info[0].v_samp_factor = lumaV;
        for (int c = 1; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    // The scan script depends on the component count and the JPEG colour space, so it is made
    // after both are settled.
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + (size_t)cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // The memory destination leaves its buffer to the caller, and jpeg_destroy_compress does not
    // release it.
    std::free(buffer);
    return out;
}

// The library's own decode from memory, rows top-down, in a colour space.
inline std::vector<uint8_t> ReferenceJpegDecode(const std::vector<uint8_t>& bytes, J_COLOR_SPACE space, int components)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets a default here, so the override belongs between jpeg_read_header and
    // jpeg_start_decompress. The components argument must match the space, since it sizes the
    // rows.
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> out((size_t)cinfo.output_width * cinfo.output_height * components);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = out.data() + (size_t)cinfo.output_scanline * cinfo.output_width * components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// A smooth test picture, rows top-down.
inline std::vector<uint8_t> Gradient(int width, int height, int components)
{
    // Values wrap at 256: for width 40, the pixel x = 39, y = 2, c = 1 is 255 + 60 + 6 = 321,
    // stored as 65. The max keeps a width of 1 from dividing by zero.
    std::vector<uint8_t> pixels((size_t)width * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels[((size_t)y * width + x) * components + c] = (uint8_t)((x * 255 / std::max(width - 1, 1) + c * 60 + y * 3) & 0xFF);
    return pixels;
}
}

#include "Platform/AppShell/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace appshell
{
    namespace
    {
        struct Reader
        {
            const uint8_t* data;
            size_t size;
            size_t offset;
            std::string message;
            std::vector<png_bytep> rows;
        };

        void OnError(png_structp png, png_const_charp message)
        {
            Reader* reader = static_cast<Reader*>(png_get_error_ptr(png));
            reader->message = message != nullptr ? message : "unknown error";
            png_longjmp(png, 1);
        }

        void OnWarning(png_structp, png_const_charp) {}

        void OnRead(png_structp png, png_bytep out, png_size_t length)
        {
            Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
            if (length > reader->size - reader->offset)
                png_error(png, "the file ends early (truncated)");
            std::memcpy(out, reader->data + reader->offset, length);
            reader->offset += length;
        }

        void OnWrite(png_structp png, png_bytep data, png_size_t length)
        {
            std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
            out->insert(out->end(), data, data + length);
        }

        void OnFlush(png_structp) {}

        void DecodeBody(png_structp png, png_infop info, Reader& reader, Image& image)
        {
            png_set_read_fn(png, &reader, &OnRead);
            png_set_user_limits(png, kMaxPngImageSide, kMaxPngImageSide);
            png_set_chunk_malloc_max(png, 8u << 20);
            png_read_info(png, info);
            png_uint_32 width = 0, height = 0;
            int depth = 0, colour = 0;
            png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
            if (depth == 16)
                png_set_strip_16(png);
            if (colour == PNG_COLOR_TYPE_PALETTE)
                png_set_palette_to_rgb(png);
            if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS))
                png_set_tRNS_to_alpha(png);
            if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
                png_set_gray_to_rgb(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            if (png_get_rowbytes(png, info) != (size_t)width * 4)
                png_error(png, "unsupported pixel layout");
            image.width = (int)width;
            image.height = (int)height;
            image.rgba.assign((size_t)width * height * 4, 0);
            reader.rows.resize(height);
            for (png_uint_32 y = 0; y < height; ++y)
                reader.rows[y] = image.rgba.data() + (size_t)y * width * 4;
            png_read_image(png, reader.rows.data());
            png_read_end(png, nullptr);
        }

        // Only the set-jump frame lives here: everything that the jump could
        // leave half-done sits in the reader or the image.
        bool Decode(Reader& reader, Image& image)
        {
            png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, &OnError, &OnWarning);
            if (png == nullptr)
            {
                reader.message = "out of memory";
                return false;
            }
            png_infop info = png_create_info_struct(png);
            if (info == nullptr)
            {
                png_destroy_read_struct(&png, nullptr, nullptr);
                reader.message = "out of memory";
                return false;
            }
            if (setjmp(png_jmpbuf(png)))
            {
                png_destroy_read_struct(&png, &info, nullptr);
                return false;
            }
            DecodeBody(png, info, reader, image);
            png_destroy_read_struct(&png, &info, nullptr);
            return true;
        }

        void EncodeBody(png_structp png, png_infop info, const Image& image, std::vector<uint8_t>& bytes)
        {
            png_set_write_fn(png, &bytes, &OnWrite, &OnFlush);
            png_set_compression_level(png, 9);
            png_set_IHDR(png, info, (png_uint_32)image.width, (png_uint_32)image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < image.height; ++y)
                png_write_row(png, const_cast<png_bytep>(image.rgba.data() + (size_t)y * image.width * 4));
            png_write_end(png, nullptr);
        }
    }

    bool DecodePngImage(const uint8_t* data, size_t size, Image& image, std::string& error)
    {
        image = Image();
        if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        {
            error = size == 0 ? "the file is empty" : "not a PNG file (bad signature)";
            return false;
        }
        Reader reader{data, size, 0, std::string(), {}};
        if (!Decode(reader, image))
        {
            image = Image();
            error = reader.message;
            return false;
        }
        return true;
    }

    bool ReadPngImageFile(const std::string& path, Image& image, std::string& error)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            error = "cannot open the file";
            image = Image();
            return false;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodePngImage(bytes.data(), bytes.size(), image, error);
    }

    bool EncodePngImage(const Image& image, std::vector<uint8_t>& bytes)
    {
        bytes.clear();
        if (image.width <= 0 || image.height <= 0 || image.rgba.size() != (size_t)image.width * image.height * 4)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png == nullptr)
            return false;
        png_infop info = png_create_info_struct(png);
        if (info == nullptr || setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        EncodeBody(png, info, image, bytes);
        png_destroy_write_struct(&png, &info);
        return true;
    }
}

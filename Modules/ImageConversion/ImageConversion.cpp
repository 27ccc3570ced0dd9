/*
 * Decodes JPEG or PNG bytes into a texture and encodes texture pixels as PNG. Loading runs from
 * LoadImage through LoadImageIntoTexture to LoadIntoTexture, which reads the header, sizes the
 * texture with PrepareTextureForDecode and only then decodes; input that fails on the way is
 * replaced by the 8 x 8 placeholder. Encoding runs from EncodeTexture2D or EncodePNGToFile through
 * EncodeImage, which settles the pixel layout and calls a writer that hands its bytes to
 * AppendBytes. Image rows are bottom first in memory, so both directions flip them.
 */
#include "Modules/ImageConversion/ImageConversion.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "Modules/ImageConversion/ImageDecoder.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    struct PlaceholderPixels
    {
        uint8_t bytes[8 * 8 * 3];
    };

    // Bit 0 of a mask is column 0. Row 0 has 0x18, bits 3 and 4, so the two pixels at bytes 9 to
    // 14 become 255, 0, 0 and the rest of that row is white.
    constexpr PlaceholderPixels BuildPlaceholder()
    {
        // Red columns of each row, bottom row first, as bit masks.
        const uint8_t red[8] = {0x18, 0x18, 0x00, 0x18, 0x30, 0x66, 0x66, 0x3C};
        PlaceholderPixels p{};
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
            {
                const bool isRed = (red[row] >> column) & 1;
                uint8_t* px = p.bytes + (row * 8 + column) * 3;
                px[0] = 255;
                px[1] = isRed ? 0 : 255;
                px[2] = isRed ? 0 : 255;
            }
        return p;
    }
    constexpr PlaceholderPixels kPlaceholder = BuildPlaceholder();

    bool IsDXTFormat(int32_t format) { return format >= 10 && format <= 12; }
    // The DXT5 block format among the graphics formats.
    constexpr int32_t kDXT5GraphicsFormat = 101;

    // The texture is left alone until the header has been read, but a decode that fails later may
    // already have resized it and written some rows, so the caller must overwrite it when this
    // returns false.
    template<class Decoder>
    bool LoadIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t count, bool compress, int32_t defaultFormat,
                         dynamic_array<uint8_t>& temporary)
    {
        // Declared before the decoder, which keeps a pointer to it from Open to Decode, so that it
        // is destroyed after the decoder.
        MemoryReader reader;
        reader.data = bytes;
        reader.remaining = count;
        Decoder decoder;
        decoder.Open(&reader, &MemoryReader::Read, count);
        // A header that failed leaves 0 x 0: nothing to prepare.
        if (decoder.IsFailed())
            return false;
        ImageReference image;
        if (!PrepareTextureForDecode(texture, compress ? 12 : defaultFormat, (int32_t)decoder.GetWidth(),
                                     (int32_t)decoder.GetHeight(), compress, image, temporary))
            return false;
        decoder.Decode(image.GetImageData(), image.GetRowBytes(), true, image.GetFormat());
        if (decoder.IsFailed())
        {
            temporary.clear();
            return false;
        }
        return true;
    }

    // Travels through libpng as its io pointer, so that WritePngBytes can reach the caller's
    // array; it has to live until png_write_end returns.
    struct PngOutput
    {
        dynamic_array<uint8_t>* output;
        AppendBytesFunction append;
    };

    void WritePngBytes(png_structp png, png_bytep data, size_t length)
    {
        PngOutput* out = static_cast<PngOutput*>(png_get_io_ptr(png));
        out->append(*out->output, data, length);
    }
}

const uint8_t* GetImagePlaceholderPixels()
{
    return kPlaceholder.bytes;
}

// Leaves image pointing at the memory to decode into: the texture's own top level, or temporary
// when compress is set. In the second case image is valid only while temporary is neither resized
// nor destroyed.
bool PrepareTextureForDecode(Texture2D& texture, int32_t format, int32_t width, int32_t height, bool compress,
                             ImageReference& image, dynamic_array<uint8_t>& temporary)
{
    const bool mipChain = (texture.GetCreationFlags() & kTextureCreateMipChain) != 0 || texture.GetMipmapCount() > 1;
    const SharedTextureData* data = texture.GetTextureData();
    // Storage that already has the right size and format is reused, and its old pixels stay until
    // the decoder overwrites them.
    const bool keep = data != nullptr && data->HasData() && texture.GetDataWidth() == width &&
                      texture.GetDataHeight() == height && data->m_Format == format;
    if (!keep && !texture.InitTexture(width, height, format, (mipChain ? (uint32_t)kTextureCreateMipChain : 0u) | kTextureCreateUninitialized,
                                      1, -1, 0))
        return false;
    if (compress)
    {
        if (width <= 0 || height <= 0)
            return false;
        uint64_t size = 0;
        // Each side halves but stops at 1: 8 x 2 takes 64 + 16 + 8 + 4 = 92 bytes at four bytes a
        // pixel.
        if (mipChain)
            for (int32_t w = width, h = height;; w = std::max(w >> 1, 1), h = std::max(h >> 1, 1))
            {
                size += (uint64_t)w * (uint64_t)h * 4u;
                if (w == 1 && h == 1)
                    break;
            }
        else
            size = (uint64_t)width * (uint64_t)height * 4u;
        // The smaller levels together add less than the top level, even for an image one pixel
        // wide, so the doubled limit admits the chain of any image whose top level is within
        // kMaxDecodedImageBytes.
        if (size > kMaxDecodedImageBytes * 2)
            return false;
        temporary.resize_uninitialized((size_t)size);
        image = ImageReference(width, height, width * 4, 4, temporary.data());
        return true;
    }
    return texture.GetWriteImage(&image, 0, 0);
}

// True does not mean that the data was decoded: null, empty, unrecognised or broken input gives
// the placeholder and still succeeds, unless the texture cannot be set up for it.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t count, int32_t compression, bool markNonReadable)
{
    const bool compress = compression != 0 && GetGraphicsCaps().IsFormatSupported(kDXT5GraphicsFormat, 0, 0);
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    bool loaded = false;
    if (bytes != nullptr && count > 0)
    {
        if (bytes[0] == 0xFF)
            loaded = LoadIntoTexture<JpegDecoder>(texture, bytes, count, compress, 3, temporary);
        if (!loaded && bytes[0] == 0x89)
            loaded = LoadIntoTexture<PngDecoder>(texture, bytes, count, compress, 5, temporary);
    }
    if (!loaded)
    {
        if (!texture.InitTexture(8, 8, 3, 0, 1, -1, 0))
            return false;
        ImageReference image;
        if (!texture.GetWriteImage(&image, 0, 0))
            return false;
        // Copied row by row because the image's rows may be further apart than the placeholder's
        // 24 bytes (8 pixels of 3); row 2 starts at byte 48.
        for (int32_t row = 0; row < 8; ++row)
            std::memcpy(image.GetRowPtr(row), kPlaceholder.bytes + row * 24, 24);
    }
    if (IsDXTFormat(texture.GetTextureFormat()))
        return false;
    temporary.clear();
    if (markNonReadable)
        texture.MarkUnreadable();
    return true;
}

bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t count, int32_t compression, bool markNonReadable)
{
    if (!LoadImageIntoTexture(texture, bytes, count, compression, markNonReadable))
        return false;
    if (!IsDXTFormat(texture.GetTextureFormat()))
        texture.RebuildMipMapsAndUpload();
    else
        texture.UpdateAndUpload();
    return true;
}

// With a capacity of 4096 and 4000 bytes used, adding 200 needs 4200, so the capacity goes to
// 6144. The bytes must not lie inside output, as growing can move it.
void AppendBytes(dynamic_array<uint8_t>& output, const uint8_t* bytes, size_t count)
{
    const size_t size = output.size(), needed = size + count;
    if (needed > output.capacity())
        output.reserve(std::max(needed, output.capacity() + output.capacity() / 2));
    output.resize_uninitialized(needed);
    std::memcpy(output.data() + size, bytes, count);
}

bool WritePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
              dynamic_array<uint8_t>& output, AppendBytesFunction append)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngOutput out = {&output, append};
    // libpng reports an error in any call below by jumping back here, so this one place frees both
    // structs on failure.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, &WritePngBytes, nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The index is signed so that the loop can end at -1; for height 3 the rows start at 2, 1 and
    // 0 times rowBytes.
    for (int32_t row = height - 1; row >= 0; --row)
        png_write_row(png, pixels + (size_t)row * (size_t)rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodeImage(const ImageReference& image, dynamic_array<uint8_t>& output, ImageWriter writer)
{
    if (!image.HasPixels())
        return false;
    const bool alpha = HasAlphaTextureFormat(image.GetFormat());
    // 4 and 3 are at once the texture format to convert to and the bytes per pixel.
    const int32_t layout = alpha ? 4 : 3;
    // Declared outside the branch below because source may point to it until the writer returns.
    Image converted(0, 0, layout, kMemTempAlloc);
    const ImageReference* source = &image;
    if (image.GetFormat() != layout)
    {
        converted.SetImage(image.GetWidth(), image.GetHeight(), layout, false);
        converted.BlitImage(image, 0);
        source = &converted;
    }
    if (output.capacity() < 4096)
        output.reserve(4096);
    const bool written = writer(source->GetImageData(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(),
                                alpha ? 4 : 3, output, &AppendBytes);
    // A writer that gave up part way is a failure whatever it appended.
    return written && !output.empty();
}

bool EncodePNGToFile(const ImageReference& image, const core::string& path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The whole PNG is built in memory first, so a failed encode never touches the file.
    if (!EncodeImage(image, bytes, &WritePNG))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}

bool EncodeTexture2D(Texture2D& texture, dynamic_array<uint8_t>& output, int32_t encodeFormat, uint32_t)
{
    const SharedTextureData* data = texture.GetTextureData();
    const int32_t format = data != nullptr ? data->m_Format : texture.GetTextureFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringWithInstanceID(
            "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture formats.",
            texture.GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!texture.GetWriteImage(&image, 0, 0))
    {
        ErrorStringWithInstanceID("Unable to retrieve image reference", texture.GetInstanceID());
        return false;
    }
    if (encodeFormat != kTextureEncodePNG || !EncodeImage(image, output, &WritePNG))
    {
        ErrorString(FormatString("Failed to encode to %s", "PNG"));
        return false;
    }
    return true;
}

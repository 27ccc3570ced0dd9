/*
 * Reads and writes the CPU pixels of a Texture2D and copies rendered pixels from the device into
 * them. Requests are checked against the shared block's size, image count and mip count, and a
 * refusal gives white, false or no change, mostly with a logged error. Writers work on a private
 * copy of the block, while the single-pixel and rectangle reads use the shared one in place. No
 * function here makes an upload call of its own, so edits need a separate upload to reach the
 * device.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/ImagePixelAccess.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const ColorRGBAf kPixelWhite(1.0f, 1.0f, 1.0f, 1.0f);

    // Each mip halves the size, and the lower bound keeps the shorter side alive on long chains:
    // for 256 x 64 at mip 7 the shifts give 2 and 0, so the level is 2 x 1.
    int32_t LevelSize(int32_t size, int32_t mip) { return std::max(size >> mip, 1); }

    // Wrap mode 0 repeats; anything else clamps.
    bool ClampsU(const GLTextureSettings& s) { return s.m_WrapU != 0; }
    bool ClampsV(const GLTextureSettings& s) { return s.m_WrapV != 0; }
}

// True means that m_TexData exists and both its sizes are nonzero, so callers may dereference it
// afterwards. Image and mip indices are left to the caller. A block that is present passes
// whatever m_IsReadable says; that flag only picks which message explains a missing block.
bool Texture2D::ValidatePixelAccess()
{
    core::string message;
    if (m_TexData != nullptr)
    {
        if (m_TexData->m_Width != 0 && m_TexData->m_Height != 0)
            return true;
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->m_Width, m_TexData->m_Height);
    }
    else if (m_IsReadable)
        message = FormatString("Texture '%s' has no data", GetName());
    else
        message = FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                               "make the texture readable in the Texture Import Settings.",
                               GetName());
    LogMessageOnce(message, kLogModeError, GetInstanceID());
    return false;
}

// Writes the first mip only, so smaller levels keep their old contents until they are rebuilt.
// Coordinates are not range checked here; they go on with the wrap modes, which decide how they
// are addressed.
void Texture2D::SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!ValidatePixelAccess())
        return;
    if (image < 0 || image >= m_TexData->m_ImageCount)
    {
        ErrorStringWithInstanceID(
            FormatString("SetPixel called on an undefined image (valid values are 0 - %d", m_TexData->m_ImageCount - 1),
            GetInstanceID());
        return;
    }
    ImageReference level;
    if (GetWriteImage(&level, image, 0))
        level.SetPixel(x, y, ClampsU(m_TextureSettings), ClampsV(m_TextureSettings), color);
    else if (IsCompressedTextureFormat(m_TexData->m_Format))
        ErrorStringWithInstanceID(kUnsupportedPixelWriteFormat, GetInstanceID());
    else
        ErrorStringWithInstanceID("Unable to retrieve image reference", GetInstanceID());
    ++m_ImageChangeCount;
}

ColorRGBAf Texture2D::GetPixel(int32_t image, int32_t x, int32_t y)
{
    if (!ValidatePixelAccess())
        return kPixelWhite;
    if (image < 0 || image >= m_TexData->m_ImageCount)
    {
        ErrorStringWithInstanceID(
            FormatString("GetPixel called on an undefined image (valid values are 0 - %d", m_TexData->m_ImageCount - 1),
            GetInstanceID());
        return kPixelWhite;
    }
    // Reads straight from the block without unsharing it, so textures that share these pixels go
    // on sharing them after a read.
    return GetImagePixelAt(m_TexData->GetImage(image), m_TexData->m_Width, m_TexData->m_Height, m_TexData->m_Format,
                           ClampsU(m_TextureSettings), ClampsV(m_TextureSettings), x, y);
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t image, float u, float v)
{
    if (!ValidatePixelAccess())
        return kPixelWhite;
    if (image < 0 || image >= m_TexData->m_ImageCount)
    {
        ErrorStringWithInstanceID(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                                               m_TexData->m_ImageCount - 1),
                                  GetInstanceID());
        return kPixelWhite;
    }
    // Only the first level is passed on, so the filtering is between texels of that level and
    // never between mips.
    return GetImagePixelBilinear(m_TexData->GetImage(image), m_TexData->m_Width, m_TexData->m_Height, m_TexData->m_Format,
                                 ClampsU(m_TextureSettings), ClampsV(m_TextureSettings), u, v);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int64_t count, const ColorRGBAf* colors,
                          int32_t mip, int32_t image)
{
    // An empty rectangle is a silent success, tested before the access check so that it logs
    // nothing even on a texture without data.
    if (width == 0 || height == 0)
        return;
    if (!ValidatePixelAccess())
        return;
    if (mip < 0 || mip >= m_TexData->m_MipCount)
    {
        ErrorStringWithInstanceID("Invalid mip level", GetInstanceID());
        return;
    }
    if (image < 0 || image >= m_TexData->m_ImageCount)
    {
        ErrorStringWithInstanceID(
            FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_TexData->m_ImageCount - 1),
            GetInstanceID());
        return;
    }
    // Has to come before the level pointer is taken: a pointer into the block as it was could lead
    // into pixels that other textures still use.
    UnshareTextureData(m_TexData);
    const int32_t format = m_TexData->m_Format;
    // The size of a chain of mip levels is also the byte offset of level mip. With four bytes a
    // texel, mip 2 of a 4 x 4 image starts at 64 + 16 = 80, and mip 0 starts at 0.
    uint8_t* level = m_TexData->GetImage(image) + CalculateMipChainSize(m_TexData->m_Width, m_TexData->m_Height, format, mip);
    WriteImageRect(level, LevelSize(m_TexData->m_Width, mip), LevelSize(m_TexData->m_Height, mip), format, x, y, width, height,
                   count, colors);
    // The write above went through a raw pointer, so the change has to be counted by hand.
    ++m_ImageChangeCount;
}

namespace
{
    // The checks shared by the float and the byte rectangle reads; the reader passed in does the
    // conversion and its result is returned. An empty rectangle returns true and leaves out
    // untouched.
    template<class Out, class Read>
    bool ReadTextureRect(Texture2D& t, int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, Out* out,
                         int32_t image, Read read)
    {
        if (width == 0 || height == 0)
            return true;
        if (!t.ValidatePixelAccess())
            return false;
        const SharedTextureData* data = t.GetTextureData();
        if (mip < 0 || mip >= data->m_MipCount)
        {
            ErrorStringWithInstanceID("Invalid mip level", t.GetInstanceID());
            return false;
        }
        if (image < 0 || image >= data->m_ImageCount)
        {
            ErrorStringWithInstanceID(
                FormatString("GetPixels called on an undefined image (valid values are 0 - %d", data->m_ImageCount - 1),
                t.GetInstanceID());
            return false;
        }
        const uint8_t* level = data->GetImage(image) + CalculateMipChainSize(data->m_Width, data->m_Height, data->m_Format, mip);
        return read(level, std::max(data->m_Width >> mip, 1), std::max(data->m_Height >> mip, 1), data->m_Format, x, y,
                    width, height, out);
    }
}

bool Texture2D::GetPixelsInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* out,
                                int32_t image)
{
    return ReadTextureRect(*this, x, y, width, height, mip, out, image, &ReadImageRect);
}

bool Texture2D::GetPixels32InRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA32* out,
                                  int32_t image)
{
    return ReadTextureRect(*this, x, y, width, height, mip, out, image, &ReadImageRect32);
}

// Returns one whole level of the first image, with capacity counted in pixels, not bytes.
// Uncompressed formats are converted by a blit, while compressed ones are decoded, after
// decrunching where needed. A texture without pixel data returns false with no message.
bool Texture2D::GetPixels32(int32_t mip, ColorRGBA32* out, int64_t capacity)
{
    if (m_TexData == nullptr || !m_TexData->HasData())
        return false;
    if (m_TexData->m_Width == 0 || m_TexData->m_Height == 0)
    {
        ErrorStringWithInstanceID(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)",
                                               m_TexData->m_Width, m_TexData->m_Height),
                                  GetInstanceID());
        return false;
    }
    const int32_t w = LevelSize(m_TexData->m_Width, mip), h = LevelSize(m_TexData->m_Height, mip);
    int32_t format = m_TexData->m_Format;
    if (!IsCompressedTextureFormat(format))
    {
        ImageReference level;
        if (!GetWriteImage(&level, 0, mip))
            return false;
        // The product is taken in 64 bits, so large levels cannot overflow the comparison.
        if (capacity < (int64_t)w * h)
        {
            ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                     (int32_t)capacity, w, h));
            return false;
        }
        ImageReference destination(w, h, w * 4, 4, out);
        destination.BlitImage(level, 0);
        return true;
    }
    // The compressed path computes its own offset from mip, so the index has to be checked before
    // that.
    if (mip < 0 || mip >= m_TexData->m_MipCount)
        return false;
    // Crunched data is decrunched into a private copy first.
    const uint8_t* chain = m_TexData->GetImage(0);
    uint64_t chainSize = m_TexData->m_ImageSize;
    uint8_t* decrunched = nullptr;
    // Either sign is enough: the format itself may be a crunched one, or the creation flag may
    // mark the data as crunched.
    if (IsCrunchedTextureFormat(format) || (m_CreationFlags & kTextureCreateCrunched))
    {
        uint32_t size = (uint32_t)std::min<uint64_t>(m_TexData->m_ImageSize, 0xFFFFFFFFu);
        decrunched = DecompressCrunchData(chain, size, format, m_TexData->m_MipCount, m_TexData->m_Width, m_TexData->m_Height,
                                          1, kMemTempAlloc, 0);
        if (decrunched == nullptr)
            return false;
        // From here on the private copy stands in for the stored chain, and its length replaces
        // the crunched length so that the offset check below measures the right data.
        chain = decrunched;
        chainSize = size;
    }
    // Block formats cannot store less than one block, so small mips grow to the minimum. With a
    // minimum of 4, mip 3 of a 16 x 16 texture is 2 x 2 but is returned as 4 x 4, and the caller
    // needs room for 16 pixels.
    const int32_t minimum = GetTextureFormatMinimumSize(format);
    const int32_t outW = std::max(w, minimum), outH = std::max(h, minimum);
    bool ok = true;
    if (capacity < (int64_t)outW * outH)
    {
        ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                 (int32_t)capacity, outW, outH));
        // Failures past the decrunching set ok instead of returning, so that control still reaches
        // the release of the private copy.
        ok = false;
    }
    const uint64_t offset = CalculateMipChainSize(m_TexData->m_Width, m_TexData->m_Height, format, mip);
    // An offset past the end gives 0 bytes; a plain unsigned subtraction would wrap to a huge
    // length.
    const uint64_t available = offset < chainSize ? chainSize - offset : 0;
    // Whole blocks fit the output exactly, so they are decoded straight into the caller's buffer.
    if (ok && outW % minimum == 0 && outH % minimum == 0)
        ok = DecompressTextureImage(format, 4, outW, outH, chain + offset, available, outW, outH, reinterpret_cast<uint8_t*>(out));
    else if (ok)
    {
        // Other sizes are decoded into a scratch image rounded up to whole blocks, then cropped: a
        // width of 6 with a minimum of 4 becomes (6 + 3) / 4 * 4 = 8, and the clip copies 6
        // columns. Decoding 8 columns directly would not fit the caller's rows.
        const int32_t roundW = (outW + minimum - 1) / minimum * minimum, roundH = (outH + minimum - 1) / minimum * minimum;
        Image decoded(roundW, roundH, 4, kMemTempAlloc);
        ok = DecompressTextureImage(format, 4, w, h, chain + offset, available, roundW, roundH, decoded.GetImageData());
        if (ok)
        {
            ImageReference destination(outW, outH, outW * 4, 4, out);
            destination.BlitImage(decoded.ClipImage(0, 0, outW, outH), 0);
        }
    }
    if (decrunched != nullptr)
        FreeWithLabel(decrunched, kMemTempAlloc);
    return ok;
}

// Replaces a whole level of the first image; BlitImage converts from 32-bit colours to the
// texture's own format.
void Texture2D::SetPixels32(int32_t mip, const ColorRGBA32* colors, int64_t count)
{
    const int32_t format = m_TextureFormat;
    if (format != 4 && format != 5 && format != 1 && format != 3 && format != 8 && format != 14 && format != 63)
    {
        ErrorStringWithInstanceID(FormatString("SetPixels32 can only be called on a RGBA32, BGRA32, ARGB32, RGB24, BGR24 or "
                                               "Alpha8 texture but is being called on TextureFormat(%d)",
                                               format),
                                  GetInstanceID());
        return;
    }
    ImageReference level;
    if (!GetWriteImage(&level, 0, mip))
    {
        ErrorStringWithInstanceID(FormatString("Invalid texture format (%d) for Texture2D::SetPixels32", format), GetInstanceID());
        return;
    }
    // The count must match the level exactly, neither short nor long: mip 1 of an 8 x 8 texture
    // takes 16 colours. The blit reads that many without another check.
    if (count != (int64_t)level.GetWidth() * level.GetHeight())
    {
        ErrorStringWithInstanceID("SetPixels32 called with invalid number of pixels in the array", GetInstanceID());
        return;
    }
    // The cast only satisfies the constructor's pointer type; this image serves as the source of
    // the blit.
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, 4, const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source, 0);
}

// Copies a rectangle of the active render target into the first mip of one image. The destination
// corner must lie inside the texture, but a rectangle that runs past the edges is trimmed, not
// refused.
void Texture2D::ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                           int32_t destinationY, bool flip, bool recalculateMips)
{
    if (destinationX < 0 || destinationY < 0 || destinationX >= m_Width || destinationY >= m_Height)
    {
        ErrorStringWithInstanceID("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringWithInstanceID("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    GfxDevice* device = GetGfxDevicePtr();
    // This case is reported but does not stop the read.
    if (device != nullptr && !device->GetInsideFrameFlag() && device->IsActiveRenderTargetBackBuffer())
        ErrorStringWithInstanceID("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                                  GetInstanceID());
    // A missing block counts as zero images, so the range test below rejects every index and the
    // lines after it can rely on m_TexData.
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->m_ImageCount : 0;
    if (image < 0 || image >= imageCount)
    {
        ErrorStringWithInstanceID(
            FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", image, imageCount - 1),
            GetInstanceID());
        return;
    }
    const int32_t format = m_TexData != nullptr ? m_TexData->m_Format : GetTextureFormat();
    if (!IsReadbackTextureFormat(format, device != nullptr ? (int32_t)device->GetRenderer() : 0))
    {
        ErrorStringWithInstanceID("Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf",
                                  GetInstanceID());
        return;
    }
    ImageReference level;
    if (!GetWriteImage(&level, image, 0))
    {
        ErrorStringWithInstanceID("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // A negative start is cut off the size: x = -3 with a width of 10 becomes x = 0 with a width
    // of 7.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // What is left is limited to the room after the destination corner: at destinationX 60 in a
    // 64-wide texture, a width of 7 becomes 4. Trimming can leave zero or less, which is why the
    // readback tests both sizes.
    width = std::min(width, m_Width - destinationX);
    height = std::min(height, m_Height - destinationY);
    if (device != nullptr && width > 0 && height > 0)
        device->ReadbackImage(&level, x, y, width, height, destinationX, destinationY);
    // Flips only the rectangle just written, so rows and columns around it keep their place. It
    // has to follow the readback, which fills those pixels.
    if (flip)
    {
        ImageReference written = level.ClipImage(destinationX, destinationY, width, height);
        if (written.HasPixels())
            written.FlipVertically();
    }
    // Comes last so that the smaller levels are made from the final, already flipped pixels.
    if (recalculateMips && ((m_CreationFlags & kTextureCreateMipChain) || m_TexData->m_MipCount > 1))
        RebuildMipMaps();
}

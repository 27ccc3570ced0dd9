/*
 * Moves pixels between CPU memory and GL textures or framebuffers, converting on the CPU where the
 * context cannot take a format as it stands. Both upload entry points bind the texture through the
 * unit cache, let ChooseUploadFormat pick the stored format and run ConvertLevelForUpload when
 * that differs from the caller's. UploadTextureLevels also allocates storage and fills in the
 * record, while UploadTextureRect expects storage to exist already. Readback goes straight into
 * the caller's image when GL can deliver that layout, and through a temporary RGBA buffer
 * otherwise.
 */
#include "Runtime/GfxDevice/opengles/TextureUploadsGLES.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    constexpr int kSampleUsage = 1;

    // Guards s_Reported, whose bit n is set once format n has been reported, so uploads on several
    // threads still give one warning per format.
    std::mutex s_ReportedLock;
    std::bitset<kGraphicsFormatCount> s_Reported;

    void ReportUndecodableOnce(int format)
    {
        {
            std::lock_guard<std::mutex> lock(s_ReportedLock);
            // The range check must come first because bitset::test throws on an index past the
            // end; an out-of-range format is dropped silently.
            if (format < 0 || format >= kGraphicsFormatCount || s_Reported.test((size_t)format))
                return;
            s_Reported.set((size_t)format);
        }
        // The lock is released by now, so the name lookup and the logging do not hold up other
        // threads.
        const FormatServicesGLES& s = GetFormatServicesGLES();
        const core::string name = s.formatName != nullptr ? s.formatName(format) : core::string(FormatString("%d", format).c_str());
        WarningString(FormatString("OpenGL ES: %s textures cannot be decoded here; they are uploaded as zeros", name.c_str()));
    }

    int ComponentCount(int format)
    {
        const FormatServicesGLES& s = GetFormatServicesGLES();
        return s.componentCount != nullptr ? s.componentCount(format) : 4;
    }

    bool IsFloat(int format) { return (FormatFlagsGLES(format) & kFormatServicesFloat) != 0; }
    // Bits per channel come from the block size in bytes: 8 bytes over 4 channels is 8 * 8 / 4 =
    // 16, a half float. The max keeps a component count of zero from dividing by zero.
    bool IsHalf(int format) { return IsFloat(format) && FormatBlockSizeGLES(format) * 8 / std::max(ComponentCount(format), 1) == 16; }
    bool IsFloat32(int format) { return IsFloat(format) && FormatBlockSizeGLES(format) * 8 / std::max(ComponentCount(format), 1) == 32; }

    // Sides halve per mip and stop at 1, so 10 x 3 at j = 2 becomes 2 x 1. Depth follows only for
    // 3D textures; faces and layers are uploaded one by one with depth 1.
    void Level(int j, const TextureUploadGLES& u, bool shrinkDepth, int& w, int& h, int& d)
    {
        w = std::max(u.width >> j, 1);
        h = std::max(u.height >> j, 1);
        d = shrinkDepth ? std::max(u.depth >> j, 1) : 1;
    }
}

int ChooseUploadFormat(const GraphicsCaps& caps, int format)
{
    if (format <= 0 || format >= kGraphicsFormatCount || caps.IsFormatSupported(format, kSampleUsage, 0))
        return format;
    // Zero means no fallback was found; returning the original format then makes callers skip
    // conversion.
    const int fallback = caps.FindSupportedFallbackFormat(format, kSampleUsage);
    return fallback != 0 ? fallback : format;
}

void ConvertLevelForUpload(int sourceFormat, const uint8_t* source, int destinationFormat, uint8_t* destination, int width,
                           int height, int depth)
{
    const FormatServicesGLES& s = GetFormatServicesGLES();
    const uint32_t rowBytes = (uint32_t)(FormatImageSizeGLES(destinationFormat, width, 1, 1));
    if (s.convertPixels != nullptr &&
        s.convertPixels(sourceFormat, source, destinationFormat, destination, rowBytes, width, height, depth))
        return;
    // Nothing wrote the buffer: upload zeros rather than whatever it held.
    std::memset(destination, 0, (size_t)FormatImageSizeGLES(destinationFormat, width, height, depth));
    ReportUndecodableOnce(sourceFormat);
}

uint64_t UploadTextureLevels(CallLayerGLES& layer, TextureUnitCacheGLES& units, TextureRecordGLES& record,
                             const TextureUploadGLES& u)
{
    const GraphicsCaps& caps = layer.Caps();
    BindTextureForDraw(layer, units, record.name, record.target, 0, kInvalidGLName);
    const int usable = ChooseUploadFormat(caps, u.graphicsFormat);
    const bool converts = usable != u.graphicsFormat;
    const FormatServicesGLES& services = GetFormatServicesGLES();
    // The swizzle belongs to the caller's format, so it is not applied after a fallback. It
    // changes whichever texture is bound, hence the bind above.
    if (!converts && caps.gles.hasTextureSwizzle && services.swizzle != nullptr)
    {
        int32_t swizzle[4];
        if (services.swizzle(u.graphicsFormat, swizzle))
            ApplyTextureSwizzle(layer, record.target, swizzle[0], swizzle[1], swizzle[2], swizzle[3]);
    }
    if (converts && IsCompressedGLFormat(u.graphicsFormat) && services.warnDecompressed != nullptr)
        services.warnDecompressed(u.graphicsFormat);

    // A cube array of depth 2 gives 12 layers, 12 faces to upload and a storage depth of 12. A
    // plain cube uploads 6 faces but allocates with depth 1, and a volume is a single face whose
    // depth is its slice count.
    const bool cube = u.dimension == 4, cubeArray = u.dimension == 6, array = u.dimension == 5, volume = u.dimension == 3;
    const int layers = cubeArray ? u.depth * 6 : array ? u.depth : 1;
    const int faces = cube ? 6 : layers;
    const int storageDepth = volume ? u.depth : layers;
    record.graphicsFormat = usable;
    record.internalFormat = GetFormatEntry(layer.tables, usable)->internalFormat;
    record.width = u.width;
    record.height = u.height;
    record.depth = cube ? 6 : storageDepth;
    // May return fewer levels than requested, because mips smaller than a compression block are
    // dropped, or 0 when the format is refused.
    const int mips = AllocateTextureStorage(layer, record.name, record.target, usable, u.mipCount, 1, u.width, u.height, storageDepth);
    record.mipCount = mips > 0 ? mips : u.mipCount;
    if (mips == 0)
        return 0;

    std::vector<uint8_t> converted;
    uint64_t uploaded = 0;
    for (int face = 0; face < faces; ++face)
    {
        const uint8_t* source = u.data != nullptr ? u.data + (uint64_t)face * u.faceStride : nullptr;
        for (int j = 0; j < u.mipCount; ++j)
        {
            int w, h, d;
            Level(j, u, volume, w, h, d);
            // The source advances by its size in the caller's format, while GL receives the size
            // in the stored format.
            const uint64_t sourceSize = FormatImageSizeGLES(u.graphicsFormat, w, h, d);
            const uint64_t destinationSize = FormatImageSizeGLES(usable, w, h, d);
            const uint8_t* pixels = source;
            if (converts && source != nullptr)
            {
                // The buffer is shared by all levels; level 0 is the largest, so later resizes
                // reuse its memory.
                converted.resize((size_t)destinationSize);
                ConvertLevelForUpload(u.graphicsFormat, source, usable, converted.data(), w, h, d);
                pixels = converted.data();
            }
            if (j < record.mipCount)
                UploadTextureLevel(layer, record.name, record.target, cube || array || cubeArray ? face : 0, usable, j, w, h, d,
                                   (int)destinationSize, pixels);
            uploaded += destinationSize;
            if (source != nullptr)
                source += sourceSize;
        }
    }
    return uploaded;
}

void UploadTextureRect(CallLayerGLES& layer, TextureUnitCacheGLES& units, TextureRecordGLES& record, int format,
                       const uint8_t* data, int mip, int x, int y, int width, int height)
{
    BindTextureForDraw(layer, units, record.name, record.target, 0, kInvalidGLName);
    const int usable = ChooseUploadFormat(layer.Caps(), format);
    std::vector<uint8_t> converted;
    const uint8_t* pixels = data;
    if (usable != format && data != nullptr)
    {
        converted.resize((size_t)FormatImageSizeGLES(usable, width, height, 1));
        ConvertLevelForUpload(format, data, usable, converted.data(), width, height, 1);
        pixels = converted.data();
    }
    UploadTextureRegion(layer, record.name, record.target, usable, mip, x, y, width, height,
                        (int)FormatImageSizeGLES(usable, width, height, 1), pixels);
}

ReadbackPathGLES ReadPixelsInto(CallLayerGLES& layer, int sourceFormat, const ReadbackTargetGLES& image, int x, int y,
                                int width, int height, int destinationX, int destinationY)
{
    if (image.pixels == nullptr || width <= 0 || height <= 0)
        return kReadbackFailed;
    GlesApi& api = layer.api;
    const int bytesPerPixel = FormatBlockSizeGLES(image.graphicsFormat);
    // With rowBytes 256, 4 bytes per pixel and offset (3, 2), writing starts at byte 256 * 2 + 3 *
    // 4 = 524.
    uint8_t* destination = image.pixels + (size_t)image.rowBytes * destinationY + (size_t)destinationX * bytesPerPixel;
    const bool fourChannels = ComponentCount(image.graphicsFormat) == 4;
    const bool halfToFloat = IsFloat32(image.graphicsFormat) && IsHalf(sourceFormat);
    // Desktop GL can return any matching format directly. Elsewhere the direct path is kept to
    // four-channel images, where half-float sources may also be widened to 32-bit floats by asking
    // for GL_FLOAT.
    const bool direct = (image.graphicsFormat == sourceFormat && layer.Caps().gles.isDesktopGL) ||
                        (fourChannels && (image.graphicsFormat == sourceFormat || halfToFloat));
    // The default alignment of 4 would pad rows whose byte length is not a multiple of 4.
    api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (direct)
    {
        const GLFormatEntry& entry = *GetFormatEntry(layer.tables, sourceFormat);
        const bool rowsPacked = image.rowBytes == width * bytesPerPixel;
        // GL counts the row length in pixels: 1040 bytes at 4 bytes per pixel is 260. It goes back
        // to 0 after the read so later reads are tightly packed again.
        if (!rowsPacked)
            api.glPixelStorei(GL_PACK_ROW_LENGTH, image.rowBytes / std::max(bytesPerPixel, 1));
        api.glReadPixels(x, y, width, height, entry.format, halfToFloat ? GL_FLOAT : entry.type, destination);
        if (!rowsPacked)
            api.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        return kReadbackDirect;
    }
    const bool floatSource = IsFloat(sourceFormat);
    const int temporaryFormat = floatSource ? 52 : 8;
    // Four channels take 16 bytes per pixel as floats or 4 as bytes, so a 10 x 10 float read needs
    // 1600 bytes.
    std::vector<uint8_t> temporary((size_t)width * height * (floatSource ? 16 : 4));
    api.glReadPixels(x, y, width, height, GL_RGBA, floatSource ? GL_FLOAT : GL_UNSIGNED_BYTE, temporary.data());
    const FormatServicesGLES& s = GetFormatServicesGLES();
    if (s.convertPixels != nullptr)
        s.convertPixels(temporaryFormat, temporary.data(), image.graphicsFormat, destination, (uint32_t)image.rowBytes, width,
                        height, 1);
    return kReadbackConverted;
}

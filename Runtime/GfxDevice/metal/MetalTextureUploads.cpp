/*
 * Creates Metal textures from the engine's pixel data and updates rectangles of existing ones.
 * Each full upload entry point turns its GfxTextureUpload into a CommonUpload, adjusts the fields
 * that depend on the kind of texture, and calls Upload. Upload picks the stored format, checks
 * that the source is long enough, creates the texture, attaches it to the ID and writes it image
 * by image, converting where the stored format differs. UploadTextureSubData2D works apart from
 * this and writes into a texture that already exists. Format sizes and conversions come from the
 * shared MetalImageServices table.
 */
#include <algorithm>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/MetalImageServices.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/StringFormat.h"

namespace MetalTextureUploadsFile
{
    constexpr int32_t kStoredRGBA32 = 4;

    // One upload in a form common to all kinds. The meaning of third depends on dimension: depth
    // for 3, number of slices for 5, number of cubes for 6, and otherwise 1. sliceStride is the
    // distance in bytes between the starts of two slices and stays 0 where there is one slice.
    struct CommonUpload
    {
        uint32_t id = 0;
        int32_t dimension = 2;
        int32_t format = 0;
        const uint8_t* data = nullptr;
        uint64_t size = 0;
        uint64_t sliceStride = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t third = 1;
        int32_t mipCount = 1;
        bool sRGB = false;
    };

    bool IsPVRTC(int32_t format)
    {
        // These are engine texture format numbers, not Metal pixel formats; both ends are
        // included.
        return format >= 30 && format <= 33;
    }

    // The levels an upload keeps: block formats drop the levels smaller than
    // one block.
    int32_t UploadMipCount(int32_t dimension, int32_t stored, int32_t width, int32_t height, int32_t third, int32_t requested)
    {
        const bool cube = dimension == 4 || dimension == 6;
        // The smallest image a format holds (16 and 8 texels for PVRTC, 4 for 4x4 blocks).
        const int32_t block = cube && (stored == 32 || stored == 33) ? 16 : GetMetalImageServices().minimumSize(stored);
        const int32_t full = CalculateSurfaceMipCount(width, height, dimension == 3 ? third : 1);
        // Subtracts the levels below the smallest image. If a 4 x 4 image has 3 levels (4, 2, 1),
        // 2 are dropped, so a 64 x 64 texture with 7 requested keeps 5 and ends at 4 x 4.
        const int32_t trimmed = requested - (CalculateSurfaceMipCount(block, block, 1) - 1);
        // At least one level is kept, even when the texture is smaller than a block, and never
        // more than the size allows.
        return std::min(full, trimmed > 0 ? trimmed : 1);
    }

    // Bytes the source must hold for the levels and slices walked.
    uint64_t RequiredSourceBytes(const CommonUpload& u, int32_t mips, uint32_t slices)
    {
        uint64_t chain = 0;
        for (int32_t level = 0; level < mips; ++level)
        {
            const int32_t w = std::max(u.width >> level, 1);
            const int32_t h = std::max(u.height >> level, 1);
            // Only volumes shrink in depth from level to level; for the other kinds third is a
            // count and plays no part here.
            const int32_t d = u.dimension == 3 ? std::max(u.third >> level, 1) : 1;
            chain += GetMetalImageServices().textureSize(w, h, u.format) * (uint64_t)d;
        }
        // The last slice needs only its own levels, not a full stride. With 6 faces, a stride of
        // 100 and a chain of 84 bytes the need is 5 * 100 + 84 = 584.
        return slices > 1 ? (uint64_t)(slices - 1) * u.sliceStride + chain : chain;
    }

    // One image converted into the stored format; false when it cannot be.
    bool ConvertImage(int32_t sourceFormat, const uint8_t* source, uint64_t sourceBytes, int32_t stored, int32_t w, int32_t h,
                      uint8_t* destination, int32_t destinationRow)
    {
        const MetalImageServices& images = GetMetalImageServices();
        // Compressed sources take the decompress path, which is not given the destination row size
        // and can fail; the plain conversion reports no result, so it counts as done.
        if (images.isCompressed(sourceFormat))
            return images.decompress(sourceFormat, w, h, source, sourceBytes, destination);
        images.convert(sourceFormat, const_cast<uint8_t*>(source), images.rowBytes(w, sourceFormat), stored, destination, destinationRow, w,
                       h, false);
        return true;
    }

    // Creates and fills the texture for one upload. After the image services check, a failure
    // deletes the ID's texture entry. The order is fixed: the stored format decides the level
    // count, and that decides how many source bytes are needed.
    void Upload(const CommonUpload& u)
    {
        const MetalImageServices& images = GetMetalImageServices();
        if (!images.Installed())
        {
            ErrorString("Metal: texture uploads need the engine's image services");
            return;
        }
        int32_t format = u.format;
        int32_t stored = 0;
        bool decompress = false;
        // A compressed format that the services ask to have decompressed is stored as RGBA32
        // instead, with a warning.
        if (images.isCompressed(format) && images.shouldDecompress(format, u.sRGB))
        {
            images.warnDecompressed(format);
            decompress = true;
        }
        // The call also writes into stored the format the texels must have in memory, which can
        // differ from the source format without any decompression.
        const mtl::PixelFormat pixelFormat =
            (mtl::PixelFormat)metal::PixelFormatOfTextureFormat(decompress ? kStoredRGBA32 : format, u.sRGB, &stored);
        if (decompress)
            stored = kStoredRGBA32;
        if (pixelFormat == mtl::PixelFormatInvalid)
        {
            // Metal refuses a texture without a pixel format; so does the upload.
            ErrorString(FormatString("Metal: texture format %d cannot be uploaded", format));
            metal::DeleteTextureEntry(u.id);
            return;
        }
        const int32_t mips = UploadMipCount(u.dimension, stored, u.width, u.height, u.third, u.mipCount);
        const bool arrayed = u.dimension == 5 || u.dimension == 6;

        mtl::TextureDescriptor d;
        switch (u.dimension)
        {
            case 3: d.textureType = mtl::TextureType3D; break;
            case 4: d.textureType = mtl::TextureTypeCube; break;
            case 5: d.textureType = mtl::TextureType2DArray; break;
            default: d.textureType = mtl::TextureType2D; break;
        }
        d.width = (uint32_t)u.width;
        d.height = (uint32_t)u.height;
        // third goes either to the depth or to the array length: 12 gives a volume 12 deep for
        // dimension 3, but 12 slices of depth 1 for dimension 5.
        d.depth = arrayed ? 1u : (uint32_t)u.third;
        d.pixelFormat = pixelFormat;
        d.arrayLength = arrayed ? (uint32_t)u.third : 1u;
        d.mipmapLevelCount = (uint32_t)mips;
        // Beyond sampling, the texture can be drawn into and viewed in another pixel format, which
        // the texture copies use when source and destination formats differ.
        d.usage = mtl::TextureUsageShaderRead | mtl::TextureUsageRenderTarget | mtl::TextureUsagePixelFormatView;

        // The slices come from the texture's type, as they are written.
        const uint32_t slices = d.textureType == mtl::TextureType2DArray ? d.arrayLength : d.textureType == mtl::TextureTypeCube ? 6u : 1u;
        // Computed from the source format, as it measures the caller's data and not what is
        // stored.
        const uint64_t required = RequiredSourceBytes(u, mips, slices);
        if (u.data == nullptr || u.size < required)
        {
            // A short source would be read past its end: refuse, as a failed creation does.
            ErrorString(FormatString("Metal: texture upload of %llu bytes is shorter than the %llu bytes of its %d x %d x %d levels",
                                     (unsigned long long)u.size, (unsigned long long)required, u.width, u.height, u.third));
            metal::DeleteTextureEntry(u.id);
            return;
        }

        mtl::Texture* texture = GetMetalDeviceObject()->newTextureWithDescriptor(d);
        if (texture == nullptr)
        {
            metal::DeleteTextureEntry(u.id);
            return;
        }
        // The texture is attached before it is filled, so from here on the ID refers to it.
        metal::AttachUploadedTexture(u.id, texture);
        // True both for decompressed textures and for formats that are merely kept in another
        // layout.
        const bool converts = stored != format;
        const bool pvrtc = IsPVRTC(stored);
        std::vector<uint8_t, stl_allocator<uint8_t, kMemTempAllocId>> temporary;
        for (uint32_t slice = 0; slice < slices; ++slice)
        {
            // Each slice starts at its stride rather than where the last one ended, because the
            // source may hold more levels than the upload keeps.
            const uint8_t* source = u.data + slice * u.sliceStride;
            // Sized for the top level, the largest image, so the smaller levels reuse the same
            // buffer.
            if (converts)
                temporary.assign((size_t)images.textureSize(u.width, u.height, stored) + 16, 0);
            // Within a slice the images follow each other without gaps, largest level first; for a
            // volume, all depth layers of a level come before the next level.
            for (int32_t level = 0; level < mips; ++level)
            {
                const int32_t w = std::max(u.width >> level, 1);
                const int32_t h = std::max(u.height >> level, 1);
                const int32_t depth = u.dimension == 3 ? std::max(u.third >> level, 1) : 1;
                const uint64_t sourceImage = images.textureSize(w, h, format);
                // Asks for the size of an image one texel high instead of multiplying the width,
                // since the rows of a block format are rows of blocks.
                const uint64_t targetRow = images.textureSize(w, 1, stored);
                const uint64_t targetImage = images.textureSize(w, h, stored);
                for (int32_t z = 0; z < depth; ++z)
                {
                    const uint8_t* bytes = source;
                    if (converts)
                    {
                        // The buffer still holds the previous image, so a failed conversion is
                        // cleared to zeros rather than uploading that image again.
                        if (!ConvertImage(format, source, sourceImage, stored, w, h, temporary.data(), (int32_t)targetRow))
                            std::fill(temporary.begin(), temporary.end(), 0);
                        bytes = temporary.data();
                    }
                    mtl::Region region;
                    // Depth layers are addressed by the region's origin; the slice argument
                    // selects array slices and cube faces and stays 0 for a volume.
                    region.origin = {0, 0, (uint32_t)z};
                    region.size = {(uint32_t)w, (uint32_t)h, 1};
                    // Metal requires row and image sizes of 0 for PVRTC, whose data is not laid
                    // out in rows.
                    texture->replaceRegion(region, (uint32_t)level, slice, bytes, pvrtc ? 0 : targetRow, pvrtc ? 0 : targetImage);
                    // Advances by the size in the source format, even when a converted image of
                    // another size was written.
                    source += sourceImage;
                }
            }
        }
        // Gives up the reference returned by the creation, after the last write through this
        // pointer.
        texture->release();
    }

    int32_t TextureFormatOf(int32_t graphicsFormat)
    {
        const MetalImageServices& images = GetMetalImageServices();
        return images.textureFormatOf != nullptr ? images.textureFormatOf(graphicsFormat) : 0;
    }

    // What every kind of upload takes from the engine's record; the slice
    // stride is the size of one face or slice, where the kind has them.
    CommonUpload FromUpload(TextureID texture, int32_t dimension, const GfxTextureUpload& upload)
    {
        // sliceStride and third keep their defaults of 0 and 1; callers whose kind needs other
        // values set them afterwards.
        CommonUpload u;
        u.id = texture.m_ID;
        u.dimension = dimension;
        u.format = TextureFormatOf(upload.graphicsFormat);
        u.sRGB = GetMetalImageServices().isSRGB != nullptr && GetMetalImageServices().isSRGB(upload.graphicsFormat);
        u.data = upload.data;
        u.size = upload.size;
        u.width = upload.width;
        u.height = upload.height;
        u.mipCount = upload.mipCount;
        return u;
    }
}

using namespace MetalTextureUploadsFile;

void GfxDeviceMetal::UploadTexture2D(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr || upload->width == 0 || upload->height == 0)
        return;
    // A record without a dimension is taken as a plain 2D texture.
    Upload(FromUpload(texture, upload->dimension == 0 ? 2 : upload->dimension, *upload));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr || upload->width == 0)
        return;
    CommonUpload u = FromUpload(texture, 4, *upload);
    u.sliceStride = upload->faceSize;
    // Faces are square, so the record's height is ignored; that is why only the width is checked
    // above.
    u.height = u.width;
    Upload(u);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr || upload->width == 0 || upload->height == 0)
        return;
    CommonUpload u = FromUpload(texture, 3, *upload);
    // Must follow FromUpload, which sets the flag from the graphics format.
    u.sRGB = false; // volume textures are stored linear
    // A volume upload names its depth in the face size's place.
    u.third = std::max<int32_t>((int32_t)upload->faceSize, 1);
    Upload(u);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const GfxTextureUpload* upload)
{
    // A zero face size is refused because it is the divisor for the slice count below.
    if (upload == nullptr || upload->faceSize == 0 || upload->width == 0 || upload->height == 0)
        return;
    CommonUpload u = FromUpload(texture, 5, *upload);
    u.sliceStride = upload->faceSize;
    // The count is derived from the data: 3000 bytes with slices of 1000 give 3. An incomplete
    // slice at the end is dropped by the integer division.
    u.third = (int32_t)(upload->size / upload->faceSize);
    Upload(u);
}

void GfxDeviceMetal::UploadTextureCubeArray(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr || upload->faceSize == 0 || upload->width == 0)
        return;
    CommonUpload u = FromUpload(texture, 6, *upload);
    u.sliceStride = upload->faceSize;
    u.height = u.width;
    // Six faces make one cube, so 12 faces give 2. Fewer than six would give 0 and are raised to
    // 1; the length check in Upload still applies.
    u.third = std::max<int32_t>((int32_t)(upload->size / upload->faceSize / 6), 1);
    Upload(u);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t, const RectInt& region, int32_t format)
{
    TextureMetal* entry = metal::GetTextureEntry(texture.m_ID);
    const MetalImageServices& images = GetMetalImageServices();
    if (entry == nullptr || entry->texture == nullptr || data == nullptr || region.width <= 0 || region.height <= 0 || !images.Installed())
        return;
    const int32_t source = TextureFormatOf(format);
    int32_t stored = source;
    // Only the stored format is wanted here; the returned pixel format is not used, so the sRGB
    // argument is simply false.
    metal::PixelFormatOfTextureFormat(source, false, &stored);
    const uint8_t* bytes = data;
    size_t rowBytes = (size_t)images.rowBytes(region.width, source);
    std::vector<uint8_t, stl_allocator<uint8_t, kMemTempAllocId>> temporary;
    if (stored != source)
    {
        // The row size has to follow the stored format, because the converted rows are what Metal
        // reads.
        rowBytes = (size_t)images.rowBytes(region.width, stored);
        temporary.assign(rowBytes * (size_t)region.height + 16, 0);
        ConvertImage(source, data, images.textureSize(region.width, region.height, source), stored, region.width, region.height,
                     temporary.data(), (int32_t)rowBytes);
        bytes = temporary.data();
    }
    // The sums are made in 64 bits so that a large position plus size cannot overflow. With a
    // 256-texel width, x = 250 and width 10 reach 260 and are refused; x = 246 just fits.
    if (region.x < 0 || region.y < 0 || (uint64_t)region.x + (uint64_t)region.width > entry->texture->width() ||
        (uint64_t)region.y + (uint64_t)region.height > entry->texture->height())
    {
        ErrorString(FormatString("Metal: texture update of %d x %d at (%d, %d) lies outside the %u x %u texture", region.width,
                                 region.height, region.x, region.y, entry->texture->width(), entry->texture->height()));
        return;
    }
    mtl::Region r = mtl::MakeRegion((uint32_t)region.x, (uint32_t)region.y, (uint32_t)region.width, (uint32_t)region.height);
    // The rectangle always goes to the top level.
    entry->texture->replaceRegion(r, 0, bytes, rowBytes);
}

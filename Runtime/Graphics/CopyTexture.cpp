/*
 * Copies texels between textures on the graphics device and mirrors the result into CPU pixels
 * when both sides hold them. The copy entry points run CommonCheck first, and the element variants
 * add ElementCheck before they touch any pixels. CopyTextureElement loops over
 * CopyTextureElementMip, while the whole-texture and region copies issue their own device calls.
 * ConvertTexture takes another path: it draws the source through a registered blit callback into a
 * pooled render texture, then copies that into the destination on the device. That callback is the
 * one piece of state kept here, and it has to be set before a conversion can work.
 */
#include "Runtime/Graphics/CopyTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Halves the size once per level and stops at one texel, since the shift alone would reach zero:
// 256 at mip 3 gives 32, and 256 at mip 10 gives 1 rather than 0.
int32_t MipSize(int32_t size, int32_t mip)
{
    return std::max(size >> mip, 1);
}

// The CPU pixels of one element of a readable 2D or cube texture.
struct ElementData
{
    // Points at mip 0 of the element. Callers add the byte size of the preceding levels to reach
    // another mip.
    uint8_t* bytes = nullptr;
    int32_t format = -1;
    // Size of mip 0 in the CPU data. It is kept apart from the GPU size that the argument checks
    // use, so CPU offsets and row lengths must be worked out from these two fields.
    int32_t width = 0;
    int32_t height = 0;
};

// Returns false, leaving out as it was, when the texture is not a Texture2D, holds no CPU data or
// has no such image. Callers take false to mean that there is nothing to mirror and go on with the
// device copy alone. The write flag selects the writable accessor, so ask for it only once the
// copy is certain to go ahead.
bool GetElementData(Texture* texture, int32_t element, bool write, ElementData& out)
{
    if (!texture->Is<Texture2D>())
        return false;
    Texture2D* t = static_cast<Texture2D*>(texture);
    SharedTextureData* data = write ? t->GetWritableTextureData() : t->GetTextureData();
    if (data == nullptr || !data->HasData() || element < 0 || element >= data->m_ImageCount)
        return false;
    out.bytes = data->GetImage(element);
    out.format = data->m_Format;
    out.width = data->m_Width;
    out.height = data->m_Height;
    return true;
}

// A copy on the device changes what a 2D texture draws as an upload does:
// pictures kept of what it drew are no longer its own.
void NoteDeviceCopyInto(Texture* destination)
{
    if (destination->Is<Texture2D>())
        static_cast<Texture2D*>(destination)->NoteTexelsChangedOnDevice();
}

// Checks what all the copies need before they may dereference either texture. It does more than
// test: a render texture is passed to EnsureCreated here, ahead of the calls that hand its texture
// ID to the device.
bool CommonCheck(Texture* source, Texture* destination)
{
    if (source == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (destination == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null destination texture");
        return false;
    }
    if (source->Is<RenderTexture>() && RenderTexture::EnsureCreated(static_cast<RenderTexture*>(source)) == nullptr)
    {
        ErrorStringWithInstanceID("Graphics.CopyTexture source render texture could not be created.", source->GetInstanceID());
        return false;
    }
    if (destination->Is<RenderTexture>() && RenderTexture::EnsureCreated(static_cast<RenderTexture*>(destination)) == nullptr)
    {
        ErrorStringWithInstanceID("Graphics.CopyTexture destination render texture could not be created.", destination->GetInstanceID());
        return false;
    }
    return true;
}

// Accepts mip and element indices from 0 up to, but not including, the count, and logs a failure
// against the texture whose index is wrong.
bool ElementCheck(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination, int32_t destinationElement,
                  int32_t destinationMip)
{
    if (sourceMip < 0 || sourceMip >= source->GetMipmapCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", sourceMip, source->GetMipmapCount()), source->GetInstanceID());
        return false;
    }
    if (destinationMip < 0 || destinationMip >= destination->GetMipmapCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)", destinationMip, destination->GetMipmapCount()), destination->GetInstanceID());
        return false;
    }
    if (sourceElement < 0 || sourceElement >= source->GetSliceCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)", sourceElement, source->GetSliceCount()), source->GetInstanceID());
        return false;
    }
    if (destinationElement < 0 || destinationElement >= destination->GetSliceCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)", destinationElement, destination->GetSliceCount()), destination->GetInstanceID());
        return false;
    }
    // Only a copy of a subresource onto itself is refused. Going from mip 0 to mip 1 of one
    // texture, or from element 0 to element 1, passes.
    if (sourceMip == destinationMip && sourceElement == destinationElement && source->GetTextureID() == destination->GetTextureID())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip %i, dstElement %i, dstMip %i).", sourceElement, sourceMip, sourceElement, sourceMip), source->GetInstanceID());
        return false;
    }
    return true;
}

// Fills the device's description of a whole-mip copy. It validates nothing, so the indices must
// already have passed ElementCheck.
GfxTextureRegionCopy ElementCopy(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                                 int32_t destinationElement, int32_t destinationMip)
{
    GfxTextureRegionCopy copy;
    copy.source = source->GetTextureID();
    copy.sourceElement = sourceElement;
    copy.sourceMip = sourceMip;
    copy.sourceMipCount = source->GetMipmapCount();
    copy.destination = destination->GetTextureID();
    copy.destinationElement = destinationElement;
    copy.destinationMip = destinationMip;
    copy.destinationMipCount = destination->GetMipmapCount();
    return copy;
}

// Only logs. Whether the copy then stops is up to the caller: CopyTextureElementMip gives up,
// while CopyTextureRegion still runs the device copy.
void WarnCompressed(bool sourceSide, int32_t format, int32_t instanceID)
{
    WarningStringWithInstanceID(FormatString("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (%s texture format %i)", sourceSide ? "source" : "destination", format), instanceID);
}
}

// Null is accepted and gives -1, the same as a texture of another kind.
int32_t GetCopyTextureFormat(const Texture* texture)
{
    if (texture != nullptr && texture->Is<Texture2D>())
        return static_cast<const Texture2D*>(texture)->GetTextureFormat();
    return -1;
}

// Requires equal dimension, size, slice count and mip count. Each check that can fail comes before
// the first write, so a refused call leaves the destination's texels unchanged.
bool CopyTexture(Texture* source, Texture* destination)
{
    if (!CommonCheck(source, destination))
        return false;
    const int32_t id = source->GetInstanceID();
    if (source->GetDimension() != destination->GetDimension())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)", source->GetDimension(), destination->GetDimension()), id);
        return false;
    }
    if (source->GetGPUWidth() != destination->GetGPUWidth() || source->GetGPUHeight() != destination->GetGPUHeight() ||
        source->GetSliceCount() != destination->GetSliceCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                                               source->GetGPUWidth(), source->GetGPUHeight(), source->GetSliceCount(),
                                               destination->GetGPUWidth(), destination->GetGPUHeight(), destination->GetSliceCount()), id);
        return false;
    }
    if (source->GetMipmapCount() != destination->GetMipmapCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)", source->GetMipmapCount(), destination->GetMipmapCount()), id);
        return false;
    }
    if (source->GetTextureID() == destination->GetTextureID())
    {
        ErrorStringWithInstanceID("Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.", id);
        return false;
    }
    if (source->Is<Texture2D>() && destination->Is<Texture2D>())
    {
        SharedTextureData* from = static_cast<Texture2D*>(source)->GetTextureData();
        SharedTextureData* to = static_cast<Texture2D*>(destination)->GetTextureData();
        if (from != nullptr && to != nullptr && from->HasData() && to->HasData())
        {
            // Equal byte counts are the only format test made here, because the CPU copy is one
            // flat memcpy over all images and mips. Without it, a smaller destination would be
            // overrun.
            if (from->GetDataSize() != to->GetDataSize())
            {
                ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)", (int)from->GetDataSize(), (int)to->GetDataSize()), id);
                return false;
            }
            // The writable accessor is called only after the size check has passed, and its result
            // replaces the pointer used for that check. If both textures refer to the same data
            // there is nothing to move, and memcpy must not be given overlapping ranges.
            to = static_cast<Texture2D*>(destination)->GetWritableTextureData();
            if (to != from)
                std::memcpy(to->GetData(), from->GetData(), from->GetDataSize());
        }
    }
    // Runs whether or not CPU pixels were copied, so textures without CPU data are still copied on
    // the device.
    GetGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    NoteDeviceCopyInto(destination);
    return true;
}

// The check with mip 0 rejects bad element indices before the loop starts. Each level is then
// checked again by CopyTextureElementMip.
bool CopyTextureElement(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    if (!CommonCheck(source, destination) || !ElementCheck(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    // With equal counts, one loop index is valid for both textures.
    if (source->GetMipmapCount() != destination->GetMipmapCount())
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)", source->GetMipmapCount(), destination->GetMipmapCount()), source->GetInstanceID());
        return false;
    }
    // Stops at the first level that fails. Levels before it have already been copied and are not
    // rolled back.
    for (int32_t mip = 0; mip < source->GetMipmapCount(); ++mip)
        if (!CopyTextureElementMip(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    return true;
}

// Copies one full mip of one element. The two mip indices may differ as long as the resulting
// sizes agree: mip 1 of an 8x8 texture is 4x4 and can go into mip 0 of a 4x4 texture.
bool CopyTextureElementMip(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                           int32_t destinationElement, int32_t destinationMip)
{
    if (!CommonCheck(source, destination) ||
        !ElementCheck(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int32_t sw = MipSize(source->GetGPUWidth(), sourceMip), sh = MipSize(source->GetGPUHeight(), sourceMip);
    const int32_t dw = MipSize(destination->GetGPUWidth(), destinationMip), dh = MipSize(destination->GetGPUHeight(), destinationMip);
    if (sw != dw || sh != dh)
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", sw, sh, dw, dh), source->GetInstanceID());
        return false;
    }
    ElementData from, to;
    // Both lookups are read-only at this stage, because the size and format checks below may still
    // refuse the copy. If either side has no CPU pixels, the whole block is skipped.
    if (GetElementData(source, sourceElement, false, from) && GetElementData(destination, destinationElement, false, to))
    {
        const uint64_t fromSize = CalculateMipLevelSize(from.width, from.height, from.format, sourceMip);
        const uint64_t toSize = CalculateMipLevelSize(to.width, to.height, to.format, destinationMip);
        // Levels of different byte size need a pixel-by-pixel blit, which is not attempted for
        // compressed formats. The function returns before the device copy, so neither the CPU nor
        // the GPU side changes.
        if (fromSize != toSize && IsCompressedTextureFormat(from.format))
        {
            WarnCompressed(true, from.format, source->GetInstanceID());
            return false;
        }
        if (fromSize != toSize && IsCompressedTextureFormat(to.format))
        {
            WarnCompressed(false, to.format, destination->GetInstanceID());
            return false;
        }
        // Looks up both sides again now that the copy will go ahead. The writable request comes
        // first and the source is read after it, so the source pointer reflects any change that
        // request made to the data.
        GetElementData(destination, destinationElement, true, to);
        GetElementData(source, sourceElement, false, from);
        // The size of a chain of sourceMip levels is also the offset of level sourceMip: for mip 2
        // it covers levels 0 and 1.
        uint8_t* fromBytes = from.bytes + CalculateMipChainSize(from.width, from.height, from.format, sourceMip);
        uint8_t* toBytes = to.bytes + CalculateMipChainSize(to.width, to.height, to.format, destinationMip);
        // Equal sizes are copied as raw bytes, with no conversion even if the format numbers
        // differ. Different sizes go through BlitImage: a 4x4 level takes 64 bytes at four bytes
        // per pixel and 32 at two.
        if (fromSize == toSize)
            std::memmove(toBytes, fromBytes, fromSize);
        else
        {
            const int32_t fw = MipSize(from.width, sourceMip), fh = MipSize(from.height, sourceMip);
            const int32_t tw = MipSize(to.width, destinationMip), th = MipSize(to.height, destinationMip);
            ImageReference src(fw, fh, GetRowBytesFromWidthAndFormat(fw, from.format), from.format, fromBytes);
            ImageReference dst(tw, th, GetRowBytesFromWidthAndFormat(tw, to.format), to.format, toBytes);
            dst.BlitImage(src, 0);
        }
    }
    const GfxTextureRegionCopy copy = ElementCopy(source, sourceElement, sourceMip, destination, destinationElement, destinationMip);
    GetGfxDevice().CopyTextureRegion(&copy);
    NoteDeviceCopyInto(destination);
    return true;
}

// Copies a rectangle within one mip of each texture. Coordinates are in texels of the chosen mip,
// not of mip 0.
bool CopyTextureRegion(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                       int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                       int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    if (!CommonCheck(source, destination) ||
        !ElementCheck(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int32_t id = source->GetInstanceID();
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)", sourceX, sourceY, width, height, destinationX, destinationY), id);
        return false;
    }
    const int32_t sw = MipSize(source->GetGPUWidth(), sourceMip), sh = MipSize(source->GetGPUHeight(), sourceMip);
    const int32_t dw = MipSize(destination->GetGPUWidth(), destinationMip), dh = MipSize(destination->GetGPUHeight(), destinationMip);
    // The far edge is exclusive, so x 4 with width 4 fits a mip 8 texels wide and x 5 does not. A
    // width or height of zero passes these checks; the CPU blit is then skipped, but the device
    // call is still made.
    if (sourceX + width > sw || sourceY + height > sh)
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, srcWidth %i, srcHeight %i, srcMip %i)", sourceX, sourceY, width, height, sourceMip), id);
        return false;
    }
    if (destinationX + width > dw || destinationY + height > dh)
    {
        ErrorStringWithInstanceID(FormatString("Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)", destinationX, destinationY, width, height, destinationMip), id);
        return false;
    }
    const bool depthSource = source->HasDepthFormat();
    // Depth can only be taken as a whole source mip. The source offset needs no test of its own:
    // it is not negative, and a region as wide and high as the mip has already been shown to fit,
    // which forces it to zero.
    if (depthSource && !(width == sw && height == sh && destinationX == 0 && destinationY == 0))
    {
        ErrorStringWithInstanceID("Graphics.CopyTexture called with depth resource with region not fitting whole subresource", id);
        return false;
    }
    ElementData from, to;
    if (GetElementData(source, sourceElement, false, from) && GetElementData(destination, destinationElement, false, to))
    {
        // A compressed format on either side skips just the CPU part, with a warning. The device
        // copy below still runs, unlike in CopyTextureElementMip, where a compressed format with
        // differing level sizes ends the call.
        if (IsCompressedTextureFormat(from.format))
            WarnCompressed(true, from.format, id);
        else if (IsCompressedTextureFormat(to.format))
            WarnCompressed(false, to.format, destination->GetInstanceID());
        else if (width > 0 && height > 0)
        {
            GetElementData(destination, destinationElement, true, to);
            GetElementData(source, sourceElement, false, from);
            const int32_t fw = MipSize(from.width, sourceMip), fh = MipSize(from.height, sourceMip);
            const int32_t tw = MipSize(to.width, destinationMip), th = MipSize(to.height, destinationMip);
            ImageReference src(fw, fh, GetRowBytesFromWidthAndFormat(fw, from.format), from.format,
                               from.bytes + CalculateMipChainSize(from.width, from.height, from.format, sourceMip));
            ImageReference dst(tw, th, GetRowBytesFromWidthAndFormat(tw, to.format), to.format,
                               to.bytes + CalculateMipChainSize(to.width, to.height, to.format, destinationMip));
            // The clipped references address the two rectangles inside the full mips, so the blit
            // writes straight into the destination's pixels and no copy back is needed.
            ImageReference part = dst.ClipImage(destinationX, destinationY, width, height);
            part.BlitImage(src.ClipImage(sourceX, sourceY, width, height), 0);
        }
    }
    GfxDevice& device = GetGfxDevice();
    const GfxTextureRegionCopy element = ElementCopy(source, sourceElement, sourceMip, destination, destinationElement, destinationMip);
    // The region is known to be the whole mip here, so the plain element copy is used and no
    // rectangle is passed.
    if (depthSource)
    {
        device.CopyTextureRegion(&element);
        NoteDeviceCopyInto(destination);
        return true;
    }
    GfxTextureSubRegionCopy copy;
    copy.element = element;
    copy.sourceX = sourceX;
    copy.sourceY = sourceY;
    copy.width = width;
    copy.height = height;
    copy.destinationX = destinationX;
    copy.destinationY = destinationY;
    // For this dimension the element index is sent as the Z coordinate and the element fields are
    // cleared: source element 5 becomes sourceZ 5 with sourceElement 0. Leaving both set would
    // apply the index twice.
    if (source->GetDimension() == 3)
    {
        copy.sourceZ = sourceElement;
        copy.destinationZ = destinationElement;
        copy.element.sourceElement = copy.element.destinationElement = 0;
    }
    device.CopyTextureSubRegion(&copy);
    NoteDeviceCopyInto(destination);
    return true;
}

// Conversion.

namespace
{
// Stays null until SetConvertTextureBlit is called, and ConvertTexture refuses to run while it is
// null.
ConvertTextureBlit s_ConvertBlit = nullptr;

// Texture format to render-texture format; -1 where there is none.
int32_t ConversionRenderTextureFormat(int32_t textureFormat)
{
    // Each row pairs a texture format with the render format drawn for it. Several texture formats
    // may share one: 3, 4 and 5 all give 0. The -1 that GetCopyTextureFormat returns for other
    // kinds of texture matches no row and so comes back as -1.
    static const int32_t kTable[][2] = {{2, 5}, {3, 0}, {4, 0}, {5, 0}, {6, 2}, {7, 4}, {9, 28}, {13, 5},
                                        {15, 15}, {16, 13}, {17, 2}, {18, 14}, {19, 12}, {20, 11}, {62, 25}, {63, 16}};
    for (const auto& row : kTable)
        if (row[0] == textureFormat)
            return row[1];
    return -1;
}
}

void SetConvertTextureBlit(ConvertTextureBlit blit)
{
    s_ConvertBlit = blit;
}

bool ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    if (GetGraphicsCaps().hasRenderToTexture <= 0 || s_ConvertBlit == nullptr)
    {
        ErrorString("Graphics.ConvertTexture is not supported on the target device.");
        return false;
    }
    // This test runs before CommonCheck, so it has to allow for a null destination itself.
    if (destination != nullptr && destination->Is<RenderTexture>())
    {
        ErrorStringWithInstanceID("Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.", destination->GetInstanceID());
        return false;
    }
    if (!CommonCheck(source, destination) || !ElementCheck(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    const int32_t textureFormat = GetCopyTextureFormat(destination);
    const int32_t renderFormat = ConversionRenderTextureFormat(textureFormat);
    // The negative case is tested first, so that -1 is never passed on as a render format.
    if (renderFormat < 0 || !GetGraphicsCaps().IsFormatSupported(GetRenderTextureGraphicsFormat(renderFormat, false), 3, 0))
    {
        ErrorStringWithInstanceID(FormatString("Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because the device does not support this format as a rendertarget format.", textureFormat), source->GetInstanceID());
        return false;
    }
    // The device copies the drawn texels without converting them, so the temporary
    // and the destination must hold pixels of one size. RGB24 has no three-byte
    // render format: its copy would be refused after the draw, leaving the
    // destination untouched behind a reported success.
    if (GetBlockSize(GetGraphicsFormat(textureFormat, false)) != GetBlockSize(GetRenderTextureGraphicsFormat(renderFormat, false)))
    {
        ErrorStringWithInstanceID(FormatString("Unsupported destination format in Graphics.ConvertTexture (%i). The rendered pixels cannot be copied into a texture of this format.", textureFormat), source->GetInstanceID());
        return false;
    }
    const int32_t sourceDimension = source->GetDimension();
    const int32_t destinationDimension = destination->GetDimension();
    const bool cubeSource = sourceDimension == 4;
    // A cube source needs a destination of dimension 4 or 6; the two are drawn differently below.
    const bool cubeTarget = cubeSource && (destinationDimension == 4 || destinationDimension == 6);
    if (cubeSource && !cubeTarget)
    {
        ErrorStringWithInstanceID(FormatString("Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i dst=%i)", sourceDimension, destinationDimension), source->GetInstanceID());
        return false;
    }
    if (sourceDimension != 2 && !cubeSource)
    {
        // Nothing would be drawn into the temporary texture for other sources.
        ErrorStringWithInstanceID(FormatString("Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i dst=%i)", sourceDimension, destinationDimension), source->GetInstanceID());
        return false;
    }

    // Both the active colour space and the destination's stored one must be 1. The same answer
    // picks the temporary's read-write mode and the device's write state, and the two have to
    // agree for the drawn values to be encoded as the destination expects.
    const bool sRGB = GetActiveColorSpace() == 1 && destination->GetStoredColorSpace() == 1;
    const bool mips = destination->HasMipMap();
    // Automatic mips are turned off because the levels are generated explicitly after the draw.
    uint32_t params = kTempParamCreatedFromScript | kTempParamNoAutoMips;
    if (cubeTarget)
        params |= kTempParamCube;
    if (mips)
        params |= kTempParamMipMap;
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    // Takes the destination's size, so each level can be copied across without scaling. From here
    // on, every return path has to give the temporary back to the pool.
    RenderTexture* temporary = pool.GetTempBufferSimple(destination->GetDataWidth(), destination->GetDataHeight(), 0, renderFormat,
                                                        sRGB ? 2 : 1, params, 1, 0);
    if (RenderTexture::EnsureCreated(temporary) == nullptr)
    {
        pool.ReleaseTempBuffer(temporary);
        ErrorStringWithInstanceID("Graphics.CopyTexture destination render texture could not be created.", destination->GetInstanceID());
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    // The sRGB write state belongs to the device and outlives this call. It is restored straight
    // after the draws, before their result is looked at, so a failed draw does not leave it
    // changed.
    const bool previousSRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(sRGB);
    int32_t drawnElement = 0;
    bool drawn = true;
    if (!cubeSource)
        drawn = s_ConvertBlit(source, temporary, -1, nullptr, 0);
    else if (destinationDimension == 4)
    {
        // Draws all six faces, stopping at the first failure, although only the face numbered
        // sourceElement is copied out afterwards.
        for (int32_t face = 0; face < 6 && drawn; ++face)
            drawn = s_ConvertBlit(source, temporary, face, "Hidden/ConvertTexture", face);
        drawnElement = sourceElement;
    }
    else
    {
        // Here just the requested face is drawn, and the same index then selects the element to
        // copy from.
        drawn = s_ConvertBlit(source, temporary, sourceElement, "Hidden/ConvertTexture", sourceElement);
        drawnElement = sourceElement;
    }
    device.SetSRGBWrite(previousSRGB);
    if (!drawn)
    {
        pool.ReleaseTempBuffer(temporary);
        return false;
    }

    GfxTextureRegionCopy copy;
    copy.source = temporary->GetTextureID();
    copy.sourceElement = drawnElement;
    copy.destination = destination->GetTextureID();
    copy.destinationElement = destinationElement;
    if (mips)
    {
        // Has to follow the draw, since the lower levels are made from what was drawn into the top
        // one. Each level is then copied by its own device call.
        temporary->GenerateMips();
        const int32_t levels = temporary->GetMipmapCount();
        copy.sourceMipCount = copy.destinationMipCount = levels;
        for (int32_t level = 0; level < levels; ++level)
        {
            copy.sourceMip = copy.destinationMip = level;
            device.CopyTextureRegion(&copy);
        }
    }
    else
        device.CopyTextureRegion(&copy);
    // The temporary is the source of the copies above, so it goes back to the pool only after they
    // have been issued.
    pool.ReleaseTempBuffer(temporary);
    return true;
}

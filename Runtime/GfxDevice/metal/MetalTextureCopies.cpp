/*
 * Copies, resolves, fills mips of and labels Metal textures, with the work recorded on the
 * device's command state. The three copy entry points look up both textures by ID, describe the
 * area in a CopyBox and pass both to CopyTextureCore, which either blits or calls the installed
 * drawing function. The resolve entry points end in BlitWholeLevel unless the destination can
 * share an existing texture. Metal allows one open encoder per command buffer, so a blit first
 * ends the running render encoder. Calling these in the middle of a pass therefore closes that
 * pass.
 */
#include <algorithm>
#include <string>

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/MetalTextureCopies.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogSystem.h"

namespace MetalTextureCopiesFile
{
    // Shared by every device and set through SetDrawnTextureCopy. CopyTextureCore tests it for
    // null before each drawn copy.
    MetalDrawnTextureCopy s_DrawnCopy = nullptr;

    bool IsPVRTC(mtl::PixelFormat format)
    {
        // Both ends are included: these eight values are Metal's PVRTC pixel formats.
        return format >= 160 && format <= 167;
    }

    // The textures of one copy: the destination may be a view in the
    // source's format, made for the copy.
    struct TextureCopyPair
    {
        mtl::Texture* source = nullptr;
        mtl::Texture* destination = nullptr;
        uint32_t sliceCount = 0;
        uint32_t levelCount = 0;
        // Smallest width and height a blit may use, in texels: the block width of the source
        // format. It stays 1 until both textures are found.
        uint32_t minExtent = 1;
        // True when the blit encoder can copy between the two textures; false sends the copy to
        // s_DrawnCopy.
        bool direct = false;

        // Copying is disabled because the destructor releases both textures; a second pair with
        // the same pointers would release them twice.
        TextureCopyPair() = default;
        TextureCopyPair(const TextureCopyPair&) = delete;
        TextureCopyPair& operator=(const TextureCopyPair&) = delete;
        ~TextureCopyPair()
        {
            metal::Release(source);
            metal::Release(destination);
        }
    };

    // Fills the pair and takes a reference on each texture. If an entry or texture is missing it
    // returns early with a null pointer left in the pair, which CopyTextureCore treats as nothing
    // to copy. forceView rules out the drawn path for callers that copy only part of an image.
    void MakeTextureCopyPair(TextureCopyPair& pair, uint32_t sourceID, uint32_t destinationID, bool forceView)
    {
        const TextureMetal* from = metal::GetTextureEntry(sourceID);
        const TextureMetal* to = metal::GetTextureEntry(destinationID);
        if (from == nullptr || to == nullptr)
            return;
        // A multisampled source is read through its resolve texture when it has one.
        metal::Assign(pair.source, from->resolveTexture != nullptr ? from->resolveTexture : from->texture);
        metal::Assign(pair.destination, to->texture);
        if (pair.source == nullptr || pair.destination == nullptr)
            return;
        // Only slices and levels that both textures have are counted: a source with 6 slices and a
        // destination with 4 give 4.
        pair.sliceCount = std::min(MetalTextureSliceCount(*pair.destination), MetalTextureSliceCount(*pair.source));
        pair.levelCount = std::min(pair.destination->mipmapLevelCount(), pair.source->mipmapLevelCount());
        pair.direct = true;
        const mtl::PixelFormat format = pair.source->pixelFormat();
        if (format != pair.destination->pixelFormat())
        {
            // Differing formats can still be blitted if the destination is seen in the source's
            // format. A destination that cannot be a color target has no other way, as drawing
            // into it is impossible; one that can is left to the drawn copy unless a view is
            // forced.
            if (!metal::IsColorRenderTargetFormat(pair.destination->pixelFormat()) || forceView)
            {
                mtl::Texture* d = pair.destination;
                // The view starts at level 0 and slice 0, so the level and slice numbers in the
                // box mean the same in the view as in the texture behind it.
                mtl::Texture* view = GetGraphicsCaps().metal.hasTextureViews
                                         ? d->newTextureViewWithPixelFormat(format, d->textureType(), 0, pair.levelCount, 0, MetalTextureSliceCount(*d))
                                         : d->newTextureViewWithPixelFormat(format);
                // The pair now holds its own reference to the view, so the one returned by the
                // creation is dropped below. If no view could be made the destination becomes null
                // and the copy is skipped.
                metal::Assign(pair.destination, view);
                if (view != nullptr)
                    view->release();
            }
            else
                pair.direct = false;
        }
        pair.minExtent = metal::BlockWidth(format);
    }

    // The area of one copy. Offsets and sizes are in texels of the starting levels, not of level
    // 0; CopyTextureCore halves them for each further level. The defaults describe one slice and
    // one level.
    struct CopyBox
    {
        uint32_t sourceSlice = 0, sourceLevel = 0;
        int32_t sourceX = 0, sourceY = 0, sourceZ = 0;
        uint32_t destinationSlice = 0, destinationLevel = 0;
        int32_t destinationX = 0, destinationY = 0, destinationZ = 0;
        uint32_t slices = 1, levels = 1;
        int32_t width = 0, height = 0, depth = 1;
    };

    // Tells whether the box leaves out part of the given level. A texture 64 texels wide is 16
    // wide at level 2, so a box at 0 with width 16 covers it and one with width 8 does not.
    bool Partial(const mtl::Texture& t, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t level)
    {
        return !(x <= 0 && y <= 0 && width >= (int32_t)(t.width() >> level) && height >= (int32_t)(t.height() >> level));
    }

    // Runs one copy for all three entry points. The render encoder is ended before the textures
    // are checked, so even a copy that is then skipped closes the pass.
    void CopyTextureCore(GfxDeviceMetalBase& device, const TextureCopyPair& pair, CopyBox box)
    {
        MetalCommandState& command = device.GetCommandState();
        if (command.renderEncoder != nullptr)
            command.EndRenderEncoder();
        mtl::Texture* source = pair.source;
        mtl::Texture* destination = pair.destination;
        if (source == nullptr || destination == nullptr)
            return;
        // PVRTC data can only be replaced a whole level at a time, so either side being partly
        // covered refuses the copy. Each side is measured against its own level.
        if ((IsPVRTC(source->pixelFormat()) && Partial(*source, box.sourceX, box.sourceY, box.width, box.height, box.sourceLevel)) ||
            (IsPVRTC(destination->pixelFormat()) &&
             Partial(*destination, box.destinationX, box.destinationY, box.width, box.height, box.destinationLevel)))
        {
            PrintConsole("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n");
            return;
        }
        if (!pair.direct)
        {
            if (s_DrawnCopy == nullptr)
                return;
            // The drawing function takes no offsets or sizes, so each call handles a whole level
            // of one slice.
            for (uint32_t i = 0; i < box.slices; ++i)
                for (uint32_t j = 0; j < box.levels; ++j)
                    s_DrawnCopy(device, source, box.sourceSlice + i, box.sourceLevel + j, destination, box.destinationSlice + i,
                                box.destinationLevel + j);
            return;
        }
        uint32_t levels = box.levels;
        // Cuts the count to the levels left after the starting one. With 5 levels, a start at 3
        // and 4 requested, 3 + 4 exceeds 5 and 2 remain. A start past the end gives 0 rather than
        // an unsigned wraparound.
        if (box.sourceLevel + levels >= source->mipmapLevelCount())
            levels = source->mipmapLevelCount() > box.sourceLevel ? source->mipmapLevelCount() - box.sourceLevel : 0;
        // Works on the count already cut for the source, so the result fits both textures.
        if (box.destinationLevel + levels >= destination->mipmapLevelCount())
            levels = destination->mipmapLevelCount() > box.destinationLevel ? destination->mipmapLevelCount() - box.destinationLevel : 0;
        mtl::BlitCommandEncoder* blit = command.GetBlitEncoder();
        if (blit == nullptr)
            return;
        for (uint32_t i = 0; i < box.slices; ++i)
        {
            for (uint32_t j = 0; j < levels; ++j)
            {
                // j counts from the starting level, so the first pass uses the box unchanged and
                // an x of 8 becomes 4 on the next level.
                mtl::Origin from = {(uint32_t)box.sourceX >> j, (uint32_t)box.sourceY >> j, (uint32_t)box.sourceZ >> j};
                // Halving may go below one block, which a compressed blit cannot address. A width
                // of 16 at j = 3 would be 2; with 4-texel blocks it is raised to 4.
                mtl::Size size = {std::max((uint32_t)box.width >> j, pair.minExtent), std::max((uint32_t)box.height >> j, pair.minExtent),
                                  std::max((uint32_t)box.depth >> j, 1u)};
                mtl::Origin to = {(uint32_t)box.destinationX >> j, (uint32_t)box.destinationY >> j, (uint32_t)box.destinationZ >> j};
                blit->copyFromTexture(source, box.sourceSlice + i, box.sourceLevel + j, from, size, destination,
                                      box.destinationSlice + i, box.destinationLevel + j, to);
            }
        }
        // The encoder must be closed here, or no other encoder could be opened on the command
        // buffer.
        blit->endEncoding();
    }

    // Adds a suffix for multisampled textures: "Main" becomes "Main MSAA". A null texture is
    // skipped, so callers can pass optional ones.
    void Label(mtl::Texture* texture, const char* name, bool multisampled)
    {
        if (texture != nullptr)
            texture->setLabel(std::string(name) + (multisampled ? " MSAA" : ""));
    }

    // Builds on the label of the other texture, so that one has to be labelled first: "Main MSAA"
    // gives "Main MSAA resolved".
    void LabelResolved(mtl::Texture* resolve, const mtl::Texture* of)
    {
        if (resolve != nullptr && of != nullptr)
            resolve->setLabel(of->label() + " resolved");
    }

    // Copies the top level of slice 0 from origin to origin, without any format conversion. Unlike
    // CopyTextureCore it checks the textures first, so a missing one leaves the render encoder
    // open.
    void BlitWholeLevel(MetalCommandState& command, mtl::Texture* source, uint32_t width, uint32_t height, mtl::Texture* destination)
    {
        if (source == nullptr || destination == nullptr)
            return;
        if (command.renderEncoder != nullptr)
            command.EndRenderEncoder();
        mtl::BlitCommandEncoder* blit = command.GetBlitEncoder();
        if (blit == nullptr)
            return;
        blit->copyFromTexture(source, 0, 0, mtl::Origin(), mtl::Size{width, height, 1}, destination, 0, 0, mtl::Origin());
        blit->endEncoding();
    }
}

using namespace MetalTextureCopiesFile;

namespace metal
{
    void SetDrawnTextureCopy(MetalDrawnTextureCopy copy)
    {
        s_DrawnCopy = copy;
    }
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    TextureCopyPair pair;
    MakeTextureCopyPair(pair, source.m_ID, destination.m_ID, false);
    // The box describes level 0 in full; the core derives the smaller levels from it. If the
    // lookup failed the counts are 0 and the core returns early.
    CopyBox box;
    box.slices = pair.sliceCount;
    box.levels = pair.levelCount;
    if (pair.source != nullptr)
    {
        box.width = (int32_t)pair.source->width();
        box.height = (int32_t)pair.source->height();
        box.depth = (int32_t)pair.source->depth();
    }
    CopyTextureCore(*this, pair, box);
}

// Copies one whole level of one slice, between slices and levels that may differ.
void GfxDeviceMetal::CopyTextureRegion(const GfxTextureRegionCopy* copy)
{
    if (copy == nullptr)
        return;
    TextureCopyPair pair;
    MakeTextureCopyPair(pair, copy->source.m_ID, copy->destination.m_ID, false);
    CopyBox box;
    box.sourceSlice = (uint32_t)copy->sourceElement;
    box.sourceLevel = (uint32_t)copy->sourceMip;
    box.destinationSlice = (uint32_t)copy->destinationElement;
    box.destinationLevel = (uint32_t)copy->destinationMip;
    if (pair.source != nullptr)
    {
        // The size is that of the chosen source level, but at least one block: 8 texels at level 2
        // would be 2, and become 4 for a format with 4-texel blocks.
        box.width = (int32_t)std::max(pair.source->width() >> box.sourceLevel, pair.minExtent);
        box.height = (int32_t)std::max(pair.source->height() >> box.sourceLevel, pair.minExtent);
        box.depth = (int32_t)pair.source->depth();
    }
    CopyTextureCore(*this, pair, box);
}

void GfxDeviceMetal::CopyTextureSubRegion(const GfxTextureSubRegionCopy* copy)
{
    if (copy == nullptr)
        return;
    TextureCopyPair pair;
    // A view is forced because the drawn copy cannot take a rectangle and would overwrite the
    // whole level.
    MakeTextureCopyPair(pair, copy->element.source.m_ID, copy->element.destination.m_ID, true);
    CopyBox box;
    box.sourceSlice = (uint32_t)copy->element.sourceElement;
    box.sourceLevel = (uint32_t)copy->element.sourceMip;
    box.sourceX = copy->sourceX;
    box.sourceY = copy->sourceY;
    box.sourceZ = copy->sourceZ;
    box.destinationSlice = (uint32_t)copy->element.destinationElement;
    box.destinationLevel = (uint32_t)copy->element.destinationMip;
    box.destinationX = copy->destinationX;
    box.destinationY = copy->destinationY;
    box.destinationZ = copy->destinationZ;
    box.width = copy->width;
    box.height = copy->height;
    box.depth = copy->depth;
    CopyTextureCore(*this, pair, box);
}

// Tries three ways in order: share the source's texture, share a resolve texture the command state
// supplies, or blit. After either of the first two, destination and source refer to the same
// texture, and later writes to it show in both.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RenderSurfaceMetal* from = static_cast<RenderSurfaceMetal*>(source);
    RenderSurfaceMetal* to = static_cast<RenderSurfaceMetal*>(destination);
    if (from == nullptr || to == nullptr)
        return;
    mtl::Texture* texture = from->resolveTexture != nullptr ? from->resolveTexture : from->texture;
    if (texture == nullptr)
        return;
    // A memoryless surface has no contents in memory to blit from, so the destination takes the
    // texture itself.
    if ((from->flags & kSurfaceCreateMemoryless) != 0)
    {
        metal::Assign(to->texture, texture);
        // Lookups by ID must find the same texture as the surface does.
        if (to->textureID.m_ID != 0)
            metal::RegisterTexture(to->textureID.m_ID, texture);
        return;
    }
    if (from->resolveTextureID != nullptr)
    {
        // A null result is not an error; the blit below then does the work.
        if (mtl::Texture* resolved = m_Command.GetResolveTextureForSurface(from))
        {
            metal::Assign(to->texture, resolved);
            if (to->textureID.m_ID != 0)
                metal::RegisterTexture(to->textureID.m_ID, resolved);
            return;
        }
    }
    // This must come before the blit, which ends the render encoder: what becomes of an
    // attachment's contents is settled when its pass ends.
    m_Command.SetStoreContentsForSurface(from, true);
    BlitWholeLevel(m_Command, texture, from->width, from->height, to->texture);
}

// The source argument is ignored; the depth surface currently set on the command state is copied,
// at its texture's own size.
void GfxDeviceMetal::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase* destination)
{
    const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(m_Command.setup.depth);
    RenderSurfaceMetal* to = static_cast<RenderSurfaceMetal*>(destination);
    if (depth == nullptr || depth->texture == nullptr || to == nullptr)
        return;
    BlitWholeLevel(m_Command, depth->texture, depth->texture->width(), depth->texture->height(), to->texture);
}

void GfxDeviceMetal::GenerateMips(TextureID texture)
{
    mtl::Texture* t = metal::GetTextureOfID(texture.m_ID);
    // Metal requires more than one level for mip generation, so a single-level texture is left
    // alone, without ending the pass.
    if (t == nullptr || t->mipmapLevelCount() < 2)
        return;
    if (m_Command.renderEncoder != nullptr)
        m_Command.EndRenderEncoder();
    if (mtl::BlitCommandEncoder* blit = m_Command.GetBlitEncoder())
    {
        blit->generateMipmapsForTexture(t);
        blit->endEncoding();
    }
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    TextureMetal* entry = metal::GetTextureEntry(texture.m_ID);
    if (entry == nullptr || entry->texture == nullptr || name == nullptr)
        return;
    // The order matters, since the resolve texture's label is made from this one.
    Label(entry->texture, name, entry->texture->sampleCount() > 1);
    LabelResolved(entry->resolveTexture, entry->texture);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* s = static_cast<RenderSurfaceMetal*>(surface);
    if (s == nullptr || name == nullptr || (s->flags & 0x40) != 0)
        return;
    const bool multisampled = s->samples > 1;
    Label(s->texture, name, multisampled);
    // A color surface has one resolve texture and is finished here; a depth surface goes on to its
    // stencil texture and separate depth and stencil resolves.
    if (s->colorSurface != 0)
    {
        LabelResolved(s->resolveTexture, s->texture);
        return;
    }
    Label(s->stencilTexture, name, multisampled);
    LabelResolved(s->depthResolveTexture, s->texture);
    LabelResolved(s->stencilResolveTexture, s->stencilTexture);
}

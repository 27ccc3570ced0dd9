/*
 * Keeps a record for each texture id in the shared resource map and manages the GL textures and
 * renderbuffers behind render surfaces. Creation clamps the sample count, makes the record, then
 * allocates texture storage, or a renderbuffer if the surface has no texture record. Surfaces that
 * share GL objects also share a heap-allocated reference count: an early release drops just that
 * surface's record, the last one the GL objects. Display surfaces instead wrap a GL object passed
 * in and allocate no storage, yet they carry the same count and are released the same way.
 */
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"

namespace
{
    // Held without ownership; while it is null, surfaces flagged for external storage are
    // allocated and deleted like the others.
    SurfaceStorageProviderGLES* s_StorageProvider = nullptr;

    // The creator starts the count at 1. A surface that already has a counter keeps it, which is
    // what lets a copied surface join its source's count.
    void AllocateReferences(RenderSurfaceGLES& surface)
    {
        if (surface.references == nullptr)
            surface.references = NewGfxRecordGLES<std::atomic<int32_t>>(1);
    }

    int ClampSamples(CallLayerGLES& layer, int samples)
    {
        // The inner max keeps the upper bound at 1 or more, as std::clamp requires: with a
        // reported maximum of 0, a request for 4 samples gives 1.
        return std::clamp(samples, 1, std::max(layer.Caps().gles.maxMSAASamples, 1));
    }

    // Halves the largest side until it reaches 1, counting levels: 16 x 8 gives 16, 8, 4, 2, 1, so
    // 5. Sizes of 0 or 1 give one level.
    int FullMipCount(int width, int height, int depth)
    {
        int size = std::max(std::max(width, height), depth), mips = 1;
        while (size > 1)
        {
            size >>= 1;
            ++mips;
        }
        return mips;
    }

    // The surface's texture goes on unit 0 as the device's own binding would.
    void BindSurfaceTexture(SurfaceContextGLES& context, const TextureRecordGLES* record)
    {
        // A null record puts name 0 on the 2D target, so no earlier texture stays there while a
        // renderbuffer is made.
        BindTextureForDraw(context.layer, context.units, record != nullptr ? record->name : 0,
                           record != nullptr ? record->target : GL_TEXTURE_2D, 0, kInvalidGLName);
    }

    void CreateSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface, int graphicsFormat)
    {
        surface.graphicsFormat = graphicsFormat;
        AllocateReferences(surface);
        // Clamping must come before the record is made, because the sample count helps choose the
        // GL target. An array surface asking for 4 samples where the maximum is 1 drops to 1 and
        // keeps the plain array target.
        surface.samples = ClampSamples(context.layer, surface.samples);
        if (TextureRecordGLES* record = GetOrCreateSurfaceTextureRecord(context.layer, surface))
            record->graphicsFormat = graphicsFormat;
        if ((surface.flags & kSurfaceGLESNoTexture) == 0)
            AllocateSurfaceStorage(context, surface);
    }
}

GLenum GetGLTextureTargetForDimension(int dimension)
{
    switch (dimension)
    {
        case 3: return GL_TEXTURE_3D;
        case 4: return GL_TEXTURE_CUBE_MAP;
        case 5: return GL_TEXTURE_2D_ARRAY;
        case 6: return GL_TEXTURE_CUBE_MAP_ARRAY;
        default: return GL_TEXTURE_2D;
    }
}

TextureRecordGLES* GetTextureRecord(uint32_t id)
{
    return static_cast<TextureRecordGLES*>(GetResourceIDMap().GetResource(id));
}

// An existing record that has a GL name is returned as it is, even when its target differs from
// the one requested.
TextureRecordGLES* GetOrCreateTextureRecord(CallLayerGLES& layer, GLenum target, uint32_t id)
{
    TextureRecordGLES* record = GetTextureRecord(id);
    if (record == nullptr)
    {
        // The lookup has already reported the bad id; stopping here avoids allocating a record
        // that the map cannot hold.
        if (id > kMaxTextureRecordID)
            return nullptr;
        record = NewGfxRecordGLES<TextureRecordGLES>();
        GetResourceIDMap().UpdateResource(id, record);
    }
    if (record->name == 0)
    {
        record->name = GenTexture(layer);
        record->target = target;
    }
    return record;
}

void FreeTextureRecord(uint32_t id)
{
    TextureRecordGLES* record = GetTextureRecord(id);
    if (record == nullptr)
        return;
    // The map entry goes first, so a later lookup cannot return the freed record.
    GetResourceIDMap().UpdateResource(id, nullptr);
    DeleteGfxRecordGLES(record);
}

void DeleteTextureAndRecord(CallLayerGLES& layer, TextureUnitCacheGLES* units, uint32_t id)
{
    TextureRecordGLES* record = GetTextureRecord(id);
    if (record == nullptr)
        return;
    // The unit cache must forget the name before it is deleted. GL may hand the same name to a new
    // texture, which the cache could then take for one already bound.
    if (units != nullptr)
        ForgetTextureInUnits(layer, *units, record->name);
    GetResourceIDMap().UpdateResource(id, nullptr);
    DeleteTexture(layer, record->name);
    // A view is a GL texture object with its own name, so deleting the base texture does not
    // delete it.
    if (record->viewName != 0)
        DeleteTexture(layer, record->viewName);
    DeleteGfxRecordGLES(record);
}

// The caller keeps ownership, so the provider must stay alive until it is replaced or set to null
// here.
void SetSurfaceStorageProvider(SurfaceStorageProviderGLES* provider)
{
    s_StorageProvider = provider;
}

TextureRecordGLES* GetOrCreateSurfaceTextureRecord(CallLayerGLES& layer, RenderSurfaceGLES& surface)
{
    // Null tells the callers that this surface is not backed by a texture.
    if (surface.textureID == 0 || surface.renderbuffer != 0)
        return nullptr;
    GLenum target = GetGLTextureTargetForDimension(surface.dimension);
    // Array surfaces with two or more samples need a multisample target, unless the multiview
    // extension lets an ordinary array be rendered multisampled.
    const bool arrayNeedsMultisample =
        surface.dimension == 5 && surface.samples >= 2 && !layer.Caps().gles.hasMultiviewMultisampledRenderToTexture;
    // Dimensions other than 2 and 5 keep their ordinary target even with the flag set.
    if ((surface.flags & kSurfaceGLESMultisampledTexture) != 0 || arrayNeedsMultisample)
    {
        if (surface.dimension == 2)
            target = GL_TEXTURE_2D_MULTISAMPLE;
        else if (surface.dimension == 5)
            target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    }
    return GetOrCreateTextureRecord(layer, target, surface.textureID);
}

void CreateColorSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface, int graphicsFormat)
{
    // Set before creation, so a storage provider called from there can already tell colour from
    // depth.
    surface.isColor = true;
    CreateSurface(context, surface, graphicsFormat);
}

void CreateDepthSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface, int graphicsFormat)
{
    surface.isColor = false;
    CreateSurface(context, surface, graphicsFormat);
    TextureRecordGLES* record = surface.textureID != 0 && surface.renderbuffer == 0 ? GetTextureRecord(surface.textureID) : nullptr;
    // Compare mode makes shader lookups return the result of a depth test instead of the stored
    // depth. It is sampler state, which multisample textures do not accept, so surfaces with two
    // or more samples skip it.
    if (record != nullptr && record->name != 0 && (surface.flags & kSurfaceGLESCompareDepth) != 0 && surface.samples < 2)
    {
        BindSurfaceTexture(context, record);
        context.layer.api.glTexParameteri(record->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        context.layer.api.glTexParameteri(record->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

void AllocateSurfaceStorage(SurfaceContextGLES& context, RenderSurfaceGLES& surface)
{
    CallLayerGLES& layer = context.layer;
    TextureRecordGLES* record = surface.textureID != 0 && surface.renderbuffer == 0 ? GetTextureRecord(surface.textureID) : nullptr;
    BindSurfaceTexture(context, record);
    if (record != nullptr && record->name != 0)
    {
        // Recorded before the provider is asked, so the format is known whichever side supplies
        // the storage.
        record->internalFormat = GetFormatEntry(layer.tables, surface.graphicsFormat)->internalFormat;
        // If the provider returns true, the size and mip fields below are not filled in here; if
        // it returns false, normal allocation goes on.
        if ((surface.flags & kSurfaceGLESExternalStorage) != 0 && s_StorageProvider != nullptr &&
            s_StorageProvider->ProvideStorage(surface))
            return;
        // Depth shrinks from mip to mip in 3D textures but array layers do not, so it counts
        // towards the mip chain for dimension 3 alone. An 8 x 8 surface with 32 layers gets 6
        // levels as a 3D texture and 4 as an array.
        const int depth = surface.dimension == 3 ? std::max(surface.layers, 1) : 1;
        const int mips = (surface.flags & kSurfaceGLESMipmaps) != 0 ? FullMipCount(surface.width, surface.height, depth) : 1;
        const int storageDepth = surface.dimension == 3 || surface.dimension == 5 ? std::max(surface.layers, 1) : 1;
        // The count returned by the allocation is stored in both record and surface, in place of
        // the one requested.
        record->mipCount = AllocateTextureStorage(layer, record->name, record->target, surface.graphicsFormat, mips,
                                                  surface.samples, surface.width, surface.height, storageDepth);
        record->width = surface.width;
        record->height = surface.height;
        // A cube records its 6 faces as depth, although its storage was requested with a depth of
        // 1.
        record->depth = surface.dimension == 4 ? 6 : storageDepth;
        surface.mipCount = record->mipCount;
        if (surface.dimension == 2)
        {
            GLSamplerDesc sampler;
            sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
            sampler.hasMipmaps = mips > 1;
            ApplySamplerToTexture(layer, record->target, sampler, 0);
        }
        return;
    }
    // A renderbuffer the surface already has is kept, and no second one is made.
    if (surface.renderbuffer == 0)
        surface.renderbuffer = CreateRenderbuffer(layer, surface.samples, surface.graphicsFormat, surface.width, surface.height);
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const bool depthOrStencil = (FormatFlagsGLES(surface.graphicsFormat) & (kFormatServicesDepth | kFormatServicesStencil)) != 0;
    // Without a packed format, depth and stencil cannot share one renderbuffer, so stencil gets
    // its own with the same size and sample count.
    if (surface.stencilRenderbuffer == 0 && !g.isLegacyAdrenoES2 && !g.hasPackedDepthStencil && depthOrStencil)
        surface.stencilRenderbuffer = CreateRenderbuffer(layer, surface.samples, 95, surface.width, surface.height);
}

// A surface without a counter is left alone, so a second call on the same struct does nothing.
// Plain struct copies are not counted: each copy to be released must first go through
// AliasSurface, or the counter is freed while another copy still points to it.
void ReleaseSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface)
{
    if (surface.references == nullptr)
        return;
    // fetch_sub returns the old value, hence the extra - 1. The acquire-release order lets the
    // last owner see what the others wrote before it deletes anything.
    const int32_t left = surface.references->fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left > 0)
    {
        // Other owners still use the GL objects, so just this surface's record goes.
        FreeTextureRecord(surface.textureID);
        surface.references = nullptr;
        return;
    }
    DeleteGfxRecordGLES(surface.references);
    surface.references = nullptr;
    // When the provider returns true, the GL texture is not deleted here; otherwise the normal
    // deletion runs.
    if ((surface.flags & kSurfaceGLESExternalStorage) != 0 && s_StorageProvider != nullptr &&
        s_StorageProvider->ReleaseStorage(surface))
        GetResourceIDMap().UpdateResource(surface.textureID, nullptr);
    else
        DeleteTextureAndRecord(context.layer, &context.units, surface.textureID);
    DeleteRenderbuffer(context.layer, surface.renderbuffer);
    DeleteRenderbuffer(context.layer, surface.stencilRenderbuffer);
}

// Expects a copy of the source surface, so that the counter pointer is shared, but with a texture
// id of its own: under the source's id the new record would replace the source's.
void AliasSurface(RenderSurfaceGLES& surface, uint32_t sourceID)
{
    AllocateReferences(surface);
    surface.references->fetch_add(1, std::memory_order_acq_rel);
    if (sourceID == 0)
        return;
    // A source without a record (an id out of range) leaves the alias without one.
    const TextureRecordGLES* source = GetTextureRecord(sourceID);
    if (source == nullptr)
        return;
    // The alias gets its own record holding the same GL name, so later changes to one record's
    // fields do not show in the other.
    TextureRecordGLES copy = *source;
    GetResourceIDMap().UpdateResource(surface.textureID, NewGfxRecordGLES<TextureRecordGLES>(copy));
}

uint32_t RegisterDisplayTexture(RenderSurfaceGLES* surface, uint32_t glName)
{
    uint32_t id = surface != nullptr ? surface->textureID : 0;
    // An id is taken from the pool only for a real GL texture; with neither a name nor an id the
    // result is 0 and no record is made.
    if (glName != 0 && id == 0)
    {
        id = GetTextureIDPool().Allocate().m_ID;
        if (surface != nullptr)
            surface->textureID = id;
    }
    if (id == 0)
        return 0;
    TextureRecordGLES* record = GetTextureRecord(id);
    if (record == nullptr)
    {
        record = NewGfxRecordGLES<TextureRecordGLES>();
        GetResourceIDMap().UpdateResource(id, record);
    }
    // A record already in the map is updated in place, so pointers to it stay valid when the
    // display's texture changes.
    record->name = glName;
    record->target = GL_TEXTURE_2D;
    record->graphicsFormat = surface != nullptr ? surface->graphicsFormat : 8;
    record->width = surface != nullptr ? surface->width : 1;
    record->height = surface != nullptr ? surface->height : 1;
    record->depth = 1;
    record->mipCount = 1;
    return id;
}

void InitTexturelessSurface(RenderSurfaceGLES& surface, const SurfaceSizeGLES& size)
{
    surface.width = (uint16_t)size.width;
    surface.height = (uint16_t)size.height;
    surface.scaledWidth = (uint16_t)size.scaledWidth;
    surface.scaledHeight = (uint16_t)size.scaledHeight;
    surface.backBuffer = size.backBuffer;
    // Replaces the flags instead of adding to them, so others passed to CreateDisplaySurface are
    // dropped.
    surface.flags = kSurfaceGLESNoTexture;
    AllocateReferences(surface);
}

// Fills a surface around GL objects given by name and makes none itself. A surface passed in is
// reused together with its counter, while a null one is allocated and must later go to
// FreeSurfaceRecord.
RenderSurfaceGLES* CreateDisplaySurface(CallLayerGLES& layer, RenderSurfaceGLES* surface, bool isColor, int dimension,
                                        uint32_t textureID, uint32_t renderbuffer, int graphicsFormat, uint32_t flags,
                                        const SurfaceSizeGLES& size)
{
    if (surface == nullptr)
    {
        surface = NewGfxRecordGLES<RenderSurfaceGLES>();
        surface->isColor = isColor;
    }
    if ((flags & kSurfaceGLESNoTexture) != 0)
    {
        InitTexturelessSurface(*surface, size);
        return surface;
    }
    surface->textureID = textureID;
    surface->width = (uint16_t)size.width;
    surface->height = (uint16_t)size.height;
    surface->scaledWidth = (uint16_t)size.scaledWidth;
    surface->scaledHeight = (uint16_t)size.scaledHeight;
    surface->layers = size.depth;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->backBuffer = size.backBuffer;
    surface->isColor = isColor;
    surface->memorylessMark = (flags & kSurfaceGLESMemoryless) != 0 ? 770 : 0;
    // Without the flag, the mip count of a reused surface is left as it was.
    if ((flags & kSurfaceGLESMipmaps) != 0)
        surface->mipCount = FullMipCount(size.width, size.height, 1);
    AllocateReferences(*surface);
    surface->samples = ClampSamples(layer, size.samples);
    surface->renderbuffer = renderbuffer;
    surface->graphicsFormat = graphicsFormat;
    surface->stencilRenderbuffer = 0;
    // The record is updated if the id has one but is not created here, so RegisterDisplayTexture
    // has to run first. Sizes of 0 or less are recorded as 1.
    if (TextureRecordGLES* record = textureID != 0 ? GetTextureRecord(textureID) : nullptr)
    {
        record->graphicsFormat = graphicsFormat;
        record->width = size.width > 0 ? size.width : 1;
        record->height = size.height > 0 ? size.height : 1;
        record->depth = 1;
        record->mipCount = 1;
    }
    return surface;
}

RenderSurfaceGLES* CreateDisplaySurfaceFromGLFormat(CallLayerGLES& layer, RenderSurfaceGLES* surface, bool isColor,
                                                    int dimension, uint32_t textureID, uint32_t renderbuffer,
                                                    uint32_t glInternalFormat, uint32_t flags, const SurfaceSizeGLES& size)
{
    return CreateDisplaySurface(layer, surface, isColor, dimension, textureID, renderbuffer,
                                GraphicsFormatFromGLInternalFormat(glInternalFormat), flags, size);
}

void FreeSurfaceRecord(RenderSurfaceGLES* surface)
{
    // Frees the struct alone and accepts null. ReleaseSurface must come first, since the names and
    // the counter pointer are lost with the struct.
    DeleteGfxRecordGLES(surface);
}

/*
 * Keeps one pooled record per engine texture id and makes the Metal textures behind render
 * surfaces. Surface creation builds a descriptor, creates the texture, registers it under the
 * surface's id and then adds resolve textures, in that order, because registering a texture clears
 * the record's resolve texture. Once a native pointer has been handed out, a separate locked map
 * keeps that texture alive; a later upload of the same shape replaces the record's texture and
 * queues a copy into the handed-out one. The queue is drained by a blit pass, which skips uploads
 * that have since been replaced.
 */
#include "Runtime/GfxDevice/metal/MetalTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/MetalImageServices.h"
#include "Runtime/Logging/LogAssert.h"

namespace MetalTexturesFile
{
    // 255 is the most that one-byte links allow: indices run from 0 to 254, the value 255 is left
    // over to end the chain, and a full free count still fits in a uint8_t.
    constexpr uint32_t kBlockEntries = 255;
    constexpr uint32_t kSurfaceSRGB = 0x4;
    constexpr uint32_t kSurfaceRandomWrite = 0x10;
    constexpr uint32_t kSurfaceDummy = 0x40;

    // The handed-out textures by id. Each holds a reference of its own.
    struct NativeTextureMap
    {
        // Guards the map itself. It does not extend the life of a texture whose pointer has been
        // returned; the reference held by the map entry does that.
        std::mutex mutex;
        std::unordered_map<uint32_t, mtl::Texture*, std::hash<uint32_t>, std::equal_to<uint32_t>,
                           stl_allocator<std::pair<const uint32_t, mtl::Texture*>, kMemGfxDeviceId>>
            textures;
    };
    NativeTextureMap& NativeTextures()
    {
        // Allocated once and never destroyed, so the map stays usable while other static objects
        // are being torn down.
        static NativeTextureMap* map = new NativeTextureMap();
        return *map;
    }
    void RemoveNativeTexture(uint32_t id)
    {
        NativeTextureMap& map = NativeTextures();
        std::lock_guard<std::mutex> lock(map.mutex);
        auto found = map.textures.find(id);
        if (found == map.textures.end())
            return;
        // Gives back the reference taken when the pointer was handed out. Outside code that did
        // not retain the texture itself may be left with a dangling pointer after this.
        found->second->release();
        map.textures.erase(found);
    }

    // The ids holding a record, so that teardown can give every one back.
    typedef std::unordered_set<uint32_t, std::hash<uint32_t>, std::equal_to<uint32_t>, stl_allocator<uint32_t, kMemGfxDeviceId>> IDSet;
    IDSet& RecordedIDs()
    {
        static IDSet* ids = new IDSet();
        return *ids;
    }

    // A plain pointer set through SetMetalTextureState; this code never deletes it, and it is null
    // until it has been set.
    TextureStateMetal* s_TextureState = nullptr;

    // Decides whether an upload can be copied into the handed-out texture slice by slice and level
    // by level. The copy loop takes its counts and sizes from the destination alone, so both
    // textures must agree on them: a 256x256 texture with 9 levels does not match a 256x256 one
    // with a single level.
    bool SameShape(const mtl::Texture& a, const mtl::Texture& b)
    {
        return a.textureType() == b.textureType() && a.mipmapLevelCount() == b.mipmapLevelCount() &&
               MetalTextureSliceCount(a) == MetalTextureSliceCount(b) && a.width() == b.width() && a.height() == b.height() &&
               a.depth() == b.depth();
    }

    // Dimensions without a case, such as 2, become a plain 2D texture. The multisample type is not
    // chosen here; BuildSurfaceTexture sets it afterwards, when it knows the sample count.
    mtl::TextureType TypeOfDimension(int32_t dimension)
    {
        switch (dimension)
        {
            case 3: return mtl::TextureType3D;
            case 4: return mtl::TextureTypeCube;
            case 5: return mtl::TextureType2DArray;
            default: return mtl::TextureType2D;
        }
    }

    // Derives the debug label from the source texture, so "Main" gives "Main resolved". An
    // unlabelled source leaves the resolve texture unlabelled instead of naming it " resolved".
    void LabelResolved(mtl::Texture* resolve, const mtl::Texture* of)
    {
        if (resolve == nullptr || of == nullptr)
            return;
        const std::string label = of->label();
        if (!label.empty())
            resolve->setLabel(label + " resolved");
    }

    // The single-sample texture a multisampled one resolves into.
    mtl::Texture* NewResolveTexture(const mtl::TextureDescriptor& of)
    {
        mtl::TextureDescriptor d = of;
        d.sampleCount = 1;
        d.textureType = mtl::TextureType2D;
        // Memoryless storage lasts only for the duration of a pass, while a resolve result has to
        // be readable afterwards, so the copied storage mode is changed to private.
        if (GetGraphicsCaps().metal.hasMemorylessRenderSurfaces && d.storageMode == mtl::StorageModeMemoryless)
            d.storageMode = mtl::StorageModePrivate;
        return GetMetalDeviceObject()->newTextureWithDescriptor(d);
    }

    void RegisterResolve(const RenderSurfaceMetal& surface, mtl::Texture* resolve)
    {
        // A surface without an id has no record to update. With an id, the record must already
        // exist, since RegisterResolveTexture ignores ids it cannot find.
        if (resolve != nullptr && surface.textureID.m_ID != 0)
            metal::RegisterResolveTexture(surface.textureID.m_ID, resolve);
    }

    // The descriptor of a surface, and its texture when it has none yet or
    // scales dynamically.
    mtl::TextureDescriptor BuildSurfaceTexture(RenderSurfaceMetal& surface, mtl::PixelFormat format, uint32_t width = 0, uint32_t height = 0)
    {
        int32_t dimension = surface.dim;
        // A depth surface (colorSurface 0) is never built as a 3D texture; it falls back to plain
        // 2D, which also keeps the depth at 1 below.
        if (surface.colorSurface == 0 && dimension == 3)
            dimension = 2;
        mtl::TextureDescriptor d;
        d.depth = 1;
        d.arrayLength = 1;
        d.textureType = TypeOfDimension(dimension);
        // With the keep-MSAA bit set the surface's texture is built with one sample, whatever
        // surface.samples says.
        const uint32_t samples = (surface.resolveUsage & kResolveUsageKeepMSAA) != 0 ? 1 : surface.samples;
        if (samples > 1 && dimension == 2)
            d.textureType = mtl::TextureType2DMultisample;
        if (dimension == 3)
            d.depth = std::max<uint32_t>(surface.depth, 1);
        if (dimension == 5 || dimension == 6)
            d.arrayLength = std::max<uint32_t>(surface.depth, 1);
        // An override size counts only when both values are nonzero. Passing 640 and 0 therefore
        // uses the surface's own width and height, not a mix of the two.
        d.width = width != 0 && height != 0 ? width : surface.width;
        d.height = width != 0 && height != 0 ? height : surface.height;
        d.pixelFormat = format;
        d.mipmapLevelCount = (surface.flags & kSurfaceCreateMipmap) != 0
                                 ? (uint32_t)CalculateSurfaceMipCount((int32_t)d.width, (int32_t)d.height, dimension == 3 ? (int32_t)d.depth : 1)
                                 : 1;
        d.sampleCount = metal::SurfaceSampleCount(GetMetalDeviceObject(), samples);
        d.usage = mtl::TextureUsageShaderRead | mtl::TextureUsageRenderTarget;
        if ((surface.flags & kSurfaceRandomWrite) != 0)
            d.usage |= mtl::TextureUsageShaderWrite;
        // Storage stays Metal's default unless the surface is memoryless.
        if (GetGraphicsCaps().metal.hasMemorylessRenderSurfaces && (surface.flags & kSurfaceCreateMemoryless) != 0)
            d.storageMode = mtl::StorageModeMemoryless;
        const bool scaled = (surface.flags & kSurfaceCreateDynamicScale) != 0;
        // An existing texture is kept unless the surface scales dynamically, in which case each
        // call replaces it. The descriptor is returned either way, so callers can derive matching
        // stencil and resolve textures from it.
        if (surface.texture == nullptr || scaled)
        {
            metal::Release(surface.texture);
            surface.texture = GetMetalDeviceObject()->newTextureWithDescriptor(d);
            // If creation failed, nothing is registered and the id's record is left as it was.
            if (surface.texture != nullptr && surface.textureID.m_ID != 0)
                metal::RegisterTexture(surface.textureID.m_ID, surface.texture);
        }
        return d;
    }
}

using namespace MetalTexturesFile;

// ---------------------------------------------------------------------------
// The record pool.

struct TextureMetalPool::Block
{
    // A free record is not a valid TextureMetal: its first byte, which overlaps the texture
    // pointer, holds the index of the next free record. Such a record must not be read through its
    // fields.
    TextureMetal entries[kBlockEntries];
    uint8_t firstFree = 0;
    uint8_t freeCount = kBlockEntries;
    Block* next = nullptr;

    // Chains the records in order, 0 to 1, 1 to 2 and so on. Record 254 links to 255, which is no
    // valid index; it is never followed, because the free count is 0 by then.
    Block()
    {
        for (uint32_t i = 0; i < kBlockEntries; ++i)
            reinterpret_cast<uint8_t*>(&entries[i])[0] = (uint8_t)(i + 1);
    }
    bool Holds(const TextureMetal* entry) const { return entry >= entries && entry < entries + kBlockEntries; }
    // Needs a nonzero freeCount. On a new block it returns record 0, reads the link 1 from it as
    // the next firstFree and leaves 254 free.
    TextureMetal* Take()
    {
        TextureMetal* entry = &entries[firstFree];
        firstFree = reinterpret_cast<uint8_t*>(entry)[0];
        --freeCount;
        return entry;
    }
};

TextureMetalPool::~TextureMetalPool()
{
    while (m_First != nullptr)
    {
        // The link lives inside the block, so it has to be read before the block is deleted. The
        // textures of records still in use are not released here; that is the work of
        // DeleteTextureEntry.
        Block* next = m_First->next;
        DeleteGfxDeviceObject(m_First);
        m_First = next;
    }
}

TextureMetal* TextureMetalPool::Take()
{
    // The block that served last is tried first, which spares the walk through the list while it
    // still has free records.
    Block* block = m_LastServed != nullptr && m_LastServed->freeCount != 0 ? m_LastServed : nullptr;
    // Follows the walk so that, when no block has room, it points at the last block's next field,
    // or at m_First for an empty pool. The new block is linked in there.
    Block** tail = &m_First;
    for (Block* b = m_First; block == nullptr && b != nullptr; b = b->next)
    {
        if (b->freeCount != 0)
            block = b;
        tail = &b->next;
    }
    if (block == nullptr)
    {
        block = NewGfxDeviceObject<Block>();
        *tail = block;
    }
    m_LastServed = block;
    TextureMetal* entry = block->Take();
    // Clears the link byte and whatever the previous user left behind. Without this,
    // RegisterTexture would find a stale pointer in the record and treat it as a texture to
    // replace.
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    return entry;
}

// The caller must have released the record's textures first, because the link overwrites part of a
// pointer. Each record may be given back only once per Take, or the chain would contain it twice.
// A pointer that belongs to no block is ignored.
void TextureMetalPool::Give(TextureMetal* entry)
{
    Block* block = m_LastGiven != nullptr && m_LastGiven->Holds(entry) ? m_LastGiven : nullptr;
    for (Block* b = m_First; block == nullptr && b != nullptr; b = b->next)
        if (b->Holds(entry))
            block = b;
    if (block == nullptr)
        return;
    // Pushes the record on the front of its block's chain. With firstFree at 3, giving back record
    // 1 stores 3 in it and sets firstFree to 1, so it is the next one that block serves.
    reinterpret_cast<uint8_t*>(entry)[0] = block->firstFree;
    block->firstFree = (uint8_t)(entry - block->entries);
    ++block->freeCount;
    m_LastGiven = block;
}

size_t TextureMetalPool::BlockCount() const
{
    size_t count = 0;
    for (Block* b = m_First; b != nullptr; b = b->next)
        ++count;
    return count;
}

TextureMetalPool& GetTextureMetalPool()
{
    static TextureMetalPool* pool = new TextureMetalPool();
    return *pool;
}

uint32_t MetalTextureSliceCount(const mtl::Texture& texture)
{
    switch (texture.textureType())
    {
        case mtl::TextureType1DArray:
        case mtl::TextureType2DArray:
            return texture.arrayLength();
        case mtl::TextureTypeCube:
            return 6;
        default:
            return 1;
    }
}

// ---------------------------------------------------------------------------
// Records by id.

namespace metal
{
    TextureMetal* GetTextureEntry(uint32_t id)
    {
        return static_cast<TextureMetal*>(GetResourceIDMap().GetResource(id));
    }

    // The pointer is borrowed: no reference is added for the caller.
    mtl::Texture* GetTextureOfID(uint32_t id)
    {
        TextureMetal* entry = GetTextureEntry(id);
        return entry != nullptr ? entry->texture : nullptr;
    }

    void RegisterTexture(uint32_t id, mtl::Texture* texture)
    {
        TextureMetal* entry = GetTextureEntry(id);
        if (entry != nullptr)
        {
            // The record survives with its sampler settings and flags. Only the resolve texture
            // goes, since it belonged to the texture just replaced.
            Assign(entry->texture, texture);
            Release(entry->resolveTexture);
            return;
        }
        if (id > ResourceIDMap::kMaxID)
        {
            // The store reports the id as well and keeps nothing.
            GetResourceIDMap().UpdateResource(id, nullptr);
            return;
        }
        entry = GetTextureMetalPool().Take();
        Assign(entry->texture, texture);
        GetResourceIDMap().UpdateResource(id, entry);
        // Must be kept in step with the resource map, because ReleaseAllTextureEntries visits only
        // the ids noted here.
        RecordedIDs().insert(id);
    }

    void RegisterResolveTexture(uint32_t id, mtl::Texture* texture)
    {
        if (TextureMetal* entry = GetTextureEntry(id))
            Assign(entry->resolveTexture, texture);
    }

    // Takes back everything the id holds: the handed-out texture's map entry, both textures, the
    // record and the map slot. The flag and the pointers are read before Give, which overwrites
    // the record's first byte. An id without a record is left alone, so deleting twice does no
    // harm.
    void DeleteTextureEntry(uint32_t id)
    {
        TextureMetal* entry = GetTextureEntry(id);
        if (entry == nullptr)
            return;
        if ((entry->flags & kTextureMetalHandedOut) != 0)
            RemoveNativeTexture(id);
        Release(entry->texture);
        Release(entry->resolveTexture);
        GetTextureMetalPool().Give(entry);
        GetResourceIDMap().UpdateResource(id, nullptr);
        RecordedIDs().erase(id);
    }

    void AttachUploadedTexture(uint32_t id, mtl::Texture* texture)
    {
        TextureMetal* entry = GetTextureEntry(id);
        // Without a handed-out pointer nobody outside depends on the old texture, so plain
        // registration is enough.
        if (entry == nullptr || (entry->flags & kTextureMetalHandedOut) == 0 || entry->texture == nullptr)
        {
            RegisterTexture(id, texture);
            return;
        }
        if (SameShape(*entry->texture, *texture))
        {
            // The old texture stays with the outside code, and its contents are brought up to date
            // later by CopyPendingNativeTextures. If no texture state is set, no copy is queued.
            if (TextureStateMetal* state = GetMetalTextureState())
                state->AddPendingCopy(texture, id);
        }
        else
        {
            ErrorString("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\n"
                        "The texture will be updated by creating new Native Texture, and texture returned to you before will never be updated.\n");
            // Dropping both the map entry and the flag makes the next GetNativeTexturePointer call
            // hand out the new texture.
            RemoveNativeTexture(id);
            entry->flags &= (uint8_t)~kTextureMetalHandedOut;
        }
        // From here on the engine side uses the uploaded texture in both cases, whatever the
        // outside code still holds.
        Assign(entry->texture, texture);
    }

    // The lock covers only the lookup. The returned pointer is borrowed and stays valid as long as
    // the map entry, or some other reference, keeps the texture alive.
    mtl::Texture* FindNativeTexture(uint32_t id)
    {
        NativeTextureMap& map = NativeTextures();
        std::lock_guard<std::mutex> lock(map.mutex);
        auto found = map.textures.find(id);
        return found != map.textures.end() ? found->second : nullptr;
    }

    void* GetNativeTexturePointer(uint32_t id)
    {
        TextureMetal* entry = GetTextureEntry(id);
        if (entry == nullptr)
            return nullptr;
        // Later calls answer from the map and not from the record, so outside code keeps getting
        // the same pointer even after an upload has replaced the record's texture.
        if ((entry->flags & kTextureMetalHandedOut) != 0)
            return FindNativeTexture(id);
        entry->flags |= kTextureMetalHandedOut;
        if (entry->texture != nullptr)
        {
            NativeTextureMap& map = NativeTextures();
            std::lock_guard<std::mutex> lock(map.mutex);
            // The texture is retained only if the entry was really inserted, so each map entry
            // stands for exactly one reference, the one RemoveNativeTexture releases.
            if (map.textures.emplace(id, entry->texture).second)
                entry->texture->retain();
        }
        return entry->texture;
    }

    void ReleaseAllTextureEntries()
    {
        // Works on a copy of the ids, because DeleteTextureEntry erases from the set and would
        // invalidate an iterator running over it.
        std::vector<uint32_t, stl_allocator<uint32_t, kMemTempAllocId>> ids(RecordedIDs().begin(), RecordedIDs().end());
        for (uint32_t id : ids)
            DeleteTextureEntry(id);
    }

    uint32_t SurfaceSampleCount(mtl::Device* device, uint32_t samples)
    {
        // A request for 8 is lowered to 4 before the device is asked, and a 3 that the device
        // rejects comes out as 4. A null device is not asked and yields 4.
        const uint32_t r = samples == 0 ? 1 : std::min<uint32_t>(samples, 4);
        return device != nullptr && device->supportsTextureSampleCount(r) ? r : 4;
    }

    void CreateColorSurfaceTextures(RenderSurfaceMetal& surface, int32_t renderTextureFormat, uint32_t width, uint32_t height)
    {
        const mtl::PixelFormat format =
            (mtl::PixelFormat)PixelFormatOfRenderTextureFormat(renderTextureFormat, (surface.flags & kSurfaceSRGB) != 0);
        if ((surface.flags & kSurfaceDummy) != 0)
            return;
        const mtl::TextureDescriptor d = BuildSurfaceTexture(surface, format, width, height);
        // The old resolve texture is dropped even if no new one follows, so it can't outlive a
        // change to a single sample.
        Release(surface.resolveTexture);
        if (surface.samples > 1)
        {
            surface.resolveTexture = NewResolveTexture(d);
            LabelResolved(surface.resolveTexture, surface.texture);
            RegisterResolve(surface, surface.resolveTexture);
        }
    }

    void CreateDepthSurfaceTextures(RenderSurfaceMetal& surface, int32_t depthFormat, uint32_t width, uint32_t height)
    {
        const mtl::PixelFormat format = depthFormat != 0 ? mtl::PixelFormatDepth32Float : mtl::PixelFormatInvalid;
        if ((surface.flags & kSurfaceDummy) != 0)
            return;
        const mtl::TextureDescriptor d = BuildSurfaceTexture(surface, format, width, height);
        Release(surface.stencilTexture);
        Release(surface.depthResolveTexture);
        Release(surface.stencilResolveTexture);
        // Resolve textures are made here only for a multisampled surface that may own them, on a
        // device that can resolve depth. The stencil part below follows the same decision.
        const bool resolves = surface.samples > 1 && (surface.flags & kSurfaceNoOwnResolve) == 0 && GetGraphicsCaps().metal.hasDepthResolve;
        if (resolves)
        {
            surface.depthResolveTexture = NewResolveTexture(d);
            RegisterResolve(surface, surface.depthResolveTexture);
        }
        if (depthFormat == 2)
        {
            // Depth32Float carries no stencil, so depth format 2 gets a second texture. Copying
            // the descriptor keeps its size, sample count and storage the same as the depth
            // texture's.
            mtl::TextureDescriptor s = d;
            s.pixelFormat = mtl::PixelFormatStencil8;
            surface.stencilTexture = GetMetalDeviceObject()->newTextureWithDescriptor(s);
            if (resolves)
            {
                surface.stencilResolveTexture = NewResolveTexture(s);
                RegisterResolve(surface, surface.stencilResolveTexture);
            }
        }
        // Without device support for depth resolve, the format is noted on the surface, and the
        // resolve textures are made at once only when the keep-MSAA bit is set.
        if ((surface.flags & kSurfaceNoOwnResolve) == 0 && !GetGraphicsCaps().metal.hasDepthResolve)
        {
            surface.depthFormat = (uint8_t)depthFormat;
            if ((surface.resolveUsage & kResolveUsageKeepMSAA) != 0)
                MakeDepthResolveTextures(surface, depthFormat);
        }
    }

    void MakeDepthResolveTextures(RenderSurfaceMetal& surface, int32_t depthFormat)
    {
        if ((surface.flags & kSurfaceDummy) != 0)
            return;
        const mtl::PixelFormat format = depthFormat != 0 ? mtl::PixelFormatDepth32Float : mtl::PixelFormatInvalid;
        // A scaled surface keeps its scaled size.
        const bool scaled = (surface.flags & kSurfaceCreateDynamicScale) != 0;
        // Called mainly for the descriptor, but on a dynamically scaled surface it also makes the
        // depth texture anew. Passing the scaled size stops that from undoing SetSurfaceScale; a
        // size still at 0 falls back to the surface's own.
        const mtl::TextureDescriptor d =
            BuildSurfaceTexture(surface, format, scaled ? surface.scaledWidth : 0u, scaled ? surface.scaledHeight : 0u);
        Release(surface.depthResolveTexture);
        surface.depthResolveTexture = NewResolveTexture(d);
        if (surface.depthResolveTexture != nullptr && surface.texture != nullptr)
            surface.depthResolveTexture->setLabel(surface.texture->label());
        if (depthFormat == 2)
        {
            mtl::TextureDescriptor s = d;
            s.pixelFormat = mtl::PixelFormatStencil8;
            Release(surface.stencilResolveTexture);
            surface.stencilResolveTexture = NewResolveTexture(s);
            if (surface.stencilResolveTexture != nullptr && surface.stencilTexture != nullptr)
                surface.stencilResolveTexture->setLabel(surface.stencilTexture->label());
        }
    }

    uint32_t SurfacePixelFormat(const RenderSurfaceMetal* surface)
    {
        if (surface == nullptr || (surface->flags & kSurfaceDummy) != 0)
            return 0;
        const mtl::Texture* texture = SurfaceTexture(*surface);
        return texture != nullptr ? texture->pixelFormat() : 0;
    }

    uint32_t SurfaceStencilPixelFormat(const RenderSurfaceMetal* surface)
    {
        if (surface == nullptr || surface->colorSurface != 0 || (surface->flags & kSurfaceDummy) != 0 || surface->stencilTexture == nullptr)
            return 0;
        return surface->stencilTexture->pixelFormat();
    }

    void ReleaseSurfaceTextures(RenderSurfaceMetal& surface)
    {
        Release(surface.texture);
        Release(surface.resolveTexture);
        Release(surface.stencilTexture);
        Release(surface.depthResolveTexture);
        Release(surface.stencilResolveTexture);
    }
}

// ---------------------------------------------------------------------------
// The device's operations on surfaces and ids.

bool GfxDeviceMetalBase::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    if (surface != nullptr)
        metal::CreateColorSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface), format);
    // The result is true even for a null surface, so it does not tell whether a texture was made.
    return true;
}

bool GfxDeviceMetalBase::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    if (surface != nullptr)
        metal::CreateDepthSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface), format);
    return true;
}

void GfxDeviceMetalBase::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
    // The record and the surface hold separate references, so both have to be given back: the
    // record's here, the surface's own in the call that follows.
    if (s.textureID.m_ID != 0)
        metal::DeleteTextureEntry(s.textureID.m_ID);
    metal::ReleaseSurfaceTextures(s);
}

void GfxDeviceMetalBase::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // Releases the surface's textures before the base class takes over the surface. Unlike
    // DestroyRenderSurfacePlatform, this step leaves the id's record in place.
    if (surface != nullptr)
        metal::ReleaseSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface));
    GfxThreadableDevice::DeallocRenderSurface(surface);
}

void GfxDeviceMetalBase::SetSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY)
{
    RenderSurfaceMetal* s = static_cast<RenderSurfaceMetal*>(surface);
    if (s == nullptr || (s->flags & kSurfaceCreateDynamicScale) == 0 || s->texture == nullptr)
        return;
    // Rounds up, so a width of 1001 at scale 0.5 gives 500.5 and then 501.
    const uint32_t width = (uint32_t)std::ceil((float)s->width * scaleX);
    const uint32_t height = (uint32_t)std::ceil((float)s->height * scaleY);
    // An unchanged size returns early, which avoids throwing away and recreating the textures and
    // their contents.
    if (width == s->scaledWidth && height == s->scaledHeight)
        return;
    s->scaledWidth = (uint16_t)width;
    s->scaledHeight = (uint16_t)height;
    // The formats have to be worked out before ReleaseSurfaceTextures, since they are read from
    // the textures it releases.
    const mtl::PixelFormat format = s->texture->pixelFormat();
    // A depth surface keeps its stencil: ours is a texture of its own.
    const int32_t depthFormat = format == 260 || s->stencilTexture != nullptr ? 2 : 1;
    // The id keeps its record (sampler settings, a handed-out pointer): only
    // the textures are made anew, at the new size.
    metal::ReleaseSurfaceTextures(*s);
    if (s->colorSurface != 0)
        metal::CreateColorSurfaceTextures(*s, metal::RenderTextureFormatOfPixelFormat(format), width, height);
    else
        metal::CreateDepthSurfaceTextures(*s, depthFormat, width, height);
}

void GfxDeviceMetalBase::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID)
{
    // The record was copied as bytes: the copy holds references of its own
    // from now on, and its texture answers for the new id.
    RenderSurfaceMetal* s = static_cast<RenderSurfaceMetal*>(surface);
    if (s == nullptr)
        return;
    // Original and copy each release all five textures when they are destroyed, so each pointer
    // needs one more reference. The unnamed id parameter is not read: the surface's textureID must
    // already be the new one.
    for (mtl::Texture* t : {s->texture, s->resolveTexture, s->stencilTexture, s->depthResolveTexture, s->stencilResolveTexture})
        if (t != nullptr)
            t->retain();
    if (s->texture != nullptr && s->textureID.m_ID != 0)
        metal::RegisterTexture(s->textureID.m_ID, s->texture);
}

void GfxDeviceMetalBase::CreateDepthResolveTextures(RenderSurfaceMetal& depth, int32_t depthFormat)
{
    metal::MakeDepthResolveTextures(depth, depthFormat);
}

mtl::Texture* GfxDeviceMetalBase::GetTextureForID(TextureID texture)
{
    return metal::GetTextureOfID(texture.m_ID);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    metal::DeleteTextureEntry(texture.m_ID);
}

void GfxDeviceMetalBase::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    // The outside texture goes into an ordinary record, so lookups treat it like one the engine
    // made, and unregistering is the same as deleting.
    metal::RegisterTexture(texture.m_ID, reinterpret_cast<mtl::Texture*>(nativeTexture));
}

void GfxDeviceMetalBase::UnregisterNativeTexture(TextureID texture)
{
    metal::DeleteTextureEntry(texture.m_ID);
}

void* GfxDeviceMetalBase::GetNativeTexturePointer(TextureID texture)
{
    return metal::GetNativeTexturePointer(texture.m_ID);
}

// ---------------------------------------------------------------------------
// Pending copies into handed-out textures.

void TextureStateMetal::AddPendingCopy(mtl::Texture* texture, uint32_t id)
{
    // The queue needs its own reference, because the id may be deleted or given another texture
    // before the copy runs.
    texture->retain();
    m_Pending.emplace_back(texture, id);
}

void TextureStateMetal::CopyPendingNativeTextures(MetalCommandState& command)
{
    // With nothing queued, no blit encoder is requested.
    if (m_Pending.empty())
        return;
    mtl::BlitCommandEncoder* blit = command.GetBlitEncoder();
    for (std::pair<mtl::Texture*, uint32_t>& pending : m_Pending)
    {
        TextureMetal* entry = metal::GetTextureEntry(pending.second);
        // Copies only if the queued texture is still the id's current one. If A and then B are
        // uploaded to the same id, the record holds B, so A is skipped and only B is copied. A
        // deleted id, or one with no handed-out texture, is skipped as well.
        mtl::Texture* native = entry != nullptr && entry->texture == pending.first ? metal::FindNativeTexture(pending.second) : nullptr;
        if (blit != nullptr && native != nullptr && native != pending.first)
        {
            const uint32_t slices = MetalTextureSliceCount(*native);
            for (uint32_t slice = 0; slice < slices; ++slice)
            {
                for (uint32_t level = 0; level < native->mipmapLevelCount(); ++level)
                {
                    mtl::Size size;
                    // Each level halves the size but never goes below 1: a 256x16 texture at level
                    // 6 is 4x1, as 16 >> 6 would give 0.
                    size.width = std::max<uint32_t>(native->width() >> level, 1);
                    size.height = std::max<uint32_t>(native->height() >> level, 1);
                    size.depth = std::max<uint32_t>(native->depth() >> level, 1);
                    blit->copyFromTexture(pending.first, slice, level, mtl::Origin(), size, native, slice, level, mtl::Origin());
                }
            }
        }
        // Balances the retain in AddPendingCopy and runs for skipped entries too, so none of them
        // leaks.
        pending.first->release();
    }
    // Metal allows one active encoder per command buffer, so the blit has to end before another
    // encoder can begin.
    if (blit != nullptr)
        blit->endEncoding();
    m_Pending.clear();
}

MetalImageServices& GetMetalImageServices()
{
    // Built on the first call and shared by all callers; the language makes that first
    // construction thread-safe.
    static MetalImageServices services;
    return services;
}

TextureStateMetal* GetMetalTextureState()
{
    return s_TextureState;
}

namespace metal
{
    void SetMetalTextureState(TextureStateMetal* state)
    {
        // Only stores the pointer: a previous state is neither deleted nor emptied of its pending
        // copies. Passing null makes later uploads skip the queue.
        s_TextureState = state;
    }
}

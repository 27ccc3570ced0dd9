/*
 * Lends temporary render textures and graphics buffers, and takes them back for reuse under a key
 * that describes them. A request takes the most recently returned match or creates a new object; a
 * release stamps it with the pool's frame counter and files it as free. GarbageCollect advances
 * that counter and destroys free lists whose newest return is too old. Textures also keep a list
 * of what is lent, so that a pool being cleaned or destroyed can deal with textures still in use.
 * The manager comes from the current device's render context, or from a static one while there is
 * no device.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <xxhash.h>

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
constexpr uint32_t kDescHashSeed = 0x8f37154b;
constexpr uint32_t kHideAndDontSave = 61;

// The deviceless pools.
RenderBufferManager* s_Manager = nullptr;

bool IsPow2(int32_t v)
{
    // Clearing the lowest set bit leaves 0 for a power of two: 256 & 255 is 0, while 96 & 95 is
    // 64. Zero and negative values fail the first test.
    return v > 0 && (v & (v - 1)) == 0;
}

RenderTexture* ResolveEntry(const TextureEntry* entry)
{
    // Entries hold an instance ID and not a pointer, so a texture destroyed elsewhere resolves to
    // null instead of a dangling address.
    Object* object = entry->instanceID != 0 ? FindObjectInRegistry(entry->instanceID) : nullptr;
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}
}

size_t RenderTextureDescHash::operator()(const RenderTextureDesc& desc) const
{
    // Hashes the raw bytes, so descriptions that compare equal must match byte for byte, including
    // any padding.
    return XXH32(&desc, sizeof(desc), kDescHashSeed);
}

size_t RenderBufferManager::Buffers::KeyHash::operator()(const Key& key) const
{
    // The fields are copied into plain words so that no padding of Key is hashed. The 64-bit size
    // is split in two: 0x100000010 gives 0x10 and 1.
    const uint32_t words[4] = {(uint32_t)key.size, (uint32_t)(key.size >> 32), key.usage, key.stride};
    return XXH32(words, sizeof(words), kDescHashSeed);
}

// Textures.

void RenderBufferManager::Textures::LinkLent(TextureEntry* entry)
{
    // The list is a ring with m_Lent as its fixed head, linked to itself on first use. Null in
    // m_Lent.next therefore means nothing was ever lent, and walks over the list test for it.
    if (m_Lent.next == nullptr)
        m_Lent.next = m_Lent.prev = &m_Lent;
    entry->next = &m_Lent;
    entry->prev = m_Lent.prev;
    m_Lent.prev->next = entry;
    m_Lent.prev = entry;
}

void RenderBufferManager::Textures::UnlinkLent(TextureEntry* entry)
{
    // A null next marks an entry that is not in the ring, so unlinking twice does no harm.
    if (entry->next == nullptr)
        return;
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    entry->prev = entry->next = nullptr;
}

size_t RenderBufferManager::Textures::GetLentCount() const
{
    size_t count = 0;
    if (m_Lent.next != nullptr)
        for (const TextureEntry* e = m_Lent.next; e != &m_Lent; e = e->next)
            ++count;
    return count;
}

RenderBufferManager::Textures::Textures()
{
    // Nodes are taken and given back every frame; one page serves a typical frame.
    m_EntryPool.Init(kMemTexture, sizeof(TextureEntry), 4096, alignof(TextureEntry));
}

RenderBufferManager::Textures::~Textures()
{
    // Destroys the free textures; those still lent are only marked and are handled next.
    Cleanup();
    // Textures still lent outlive their nodes' pages: they are no longer pooled.
    if (m_Lent.next != nullptr)
        for (TextureEntry* e = m_Lent.next; e != &m_Lent; e = e->next)
            if (RenderTexture* texture = ResolveEntry(e))
                texture->SetPoolEntry(nullptr);
    // Comes last: the loop above reads the nodes, and after this a pool entry left on a texture
    // would point into freed pages.
    m_EntryPool.Destroy();
}

TextureEntry* RenderBufferManager::Textures::NewEntry()
{
    void* block = m_EntryPool.AllocateBlock();
    if (block == nullptr)
        return nullptr;
    TextureEntry* entry = new (block) TextureEntry();
    // Lets ReleaseTempBuffer send a texture back to the pool that lent it, whichever pool it is
    // given to.
    entry->owner = this;
    return entry;
}

// Edits the caller's description in place, since the final form is the key for the free lists.
// Flags, size and the other fields must be settled before the lookup, or equal requests would land
// in different lists.
RenderTexture* RenderBufferManager::Textures::GetTempBuffer(RenderTextureDesc& desc)
{
    GfxDevice* device = GetGfxDevicePtr();
    // The default formats are resolved in a local for the comparison below; the description keeps
    // the format it was asked with at this point.
    int32_t colorFormat = desc.colorFormat;
    if (device != nullptr && colorFormat == kRTFormatDefaultHDR)
        colorFormat = device->GetDefaultHDRRenderTextureFormat();
    else if (device != nullptr && colorFormat == kRTFormatDefault)
        colorFormat = device->GetDefaultRenderTextureFormat();
    const bool keepSRGB = GetActiveColorSpace() == 1 && (desc.flags & kRTFlagSRGB) != 0 &&
                          !(device != nullptr && colorFormat == device->GetDefaultHDRRenderTextureFormat());
    if (!keepSRGB)
        desc.flags &= ~kRTFlagSRGB;

    // One missing side is enough to take both from the camera. With a 1920 by 1080 target, -2 by
    // -2 gives 960 by 540, and 100 by -2 gives 1920 by 540. Cubes, and requests without a known
    // camera size, are refused.
    if (desc.width < 1 || desc.height < 1)
    {
        int32_t cameraWidth = 0, cameraHeight = 0;
        const RenderTextureCameraQueries& queries = GetRenderTextureCameraQueries();
        if (desc.dimension == 4 || queries.currentCameraTargetSize == nullptr ||
            !queries.currentCameraTargetSize(cameraWidth, cameraHeight))
            return nullptr;
        // -n asks for that part of the camera's side; anything else for the whole side.
        auto side = [](int32_t requested, int32_t cameraSide) { return std::max(requested < 0 ? cameraSide / -requested : cameraSide, 1); };
        desc.width = side(desc.width, cameraWidth);
        desc.height = side(desc.height, cameraHeight);
    }
    // Cube faces have to be square with a power-of-two side.
    if (desc.dimension == 4 && (desc.width != desc.height || !IsPow2(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;

    SanitizeRenderTextureDesc(desc);
    // An invalid description is not refused here; the result just keeps a new texture from being
    // created on the device at once.
    const bool valid = ValidateRenderTextureDesc(desc, 0);

    RenderTexture* texture = nullptr;
    // A description keeps its (possibly empty) list between frames, so that
    // lending and returning every frame allocates nothing.
    auto found = m_Free.find(desc);
    if (found != m_Free.end() && !found->second.empty())
    {
        std::vector<TextureEntry*>& list = found->second;
        // Taking from the back reuses the latest return.
        TextureEntry* entry = list.back();
        list.pop_back();
        LinkLent(entry);
        texture = ResolveEntry(entry);
        if (texture != nullptr)
        {
            // The previous borrower may have changed the sampling settings, so they are put back
            // before the texture is lent again.
            GLTextureSettings& settings = texture->GetSettings();
            settings.Reset();
            settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
            settings.m_Aniso = 0;
            texture->ApplySettings();
            texture->SetFlag(kRTFlagCreatedFromScript, (desc.flags & kRTFlagCreatedFromScript) != 0);
            if (desc.flags & kRTFlagCreatedFromScript)
                RenderTexture::DiscardContents(texture, true, true);
            texture->SetTexelHeightSign(true);
        }
    }
    else
    {
        // Used for the name alone; it goes up even if the creation below fails.
        ++m_CreatedCount;
        texture = CreateObjectOfType<RenderTexture>(kMemBaseObject);
        if (texture == nullptr)
            return nullptr;
        texture->Reset();
        texture->SetHideFlags(kHideAndDontSave);
        texture->SetName(FormatString("TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height).c_str());
        texture->SetRenderTextureDesc(desc);
        texture->SetUseDynamicScale((desc.flags & kRTFlagDynamicScale) != 0);
        texture->AwakeAfterLoad(4);
        if ((desc.flags & kRTFlagCreatedFromScript) == 0 && valid)
            texture->Create(1);
        TextureEntry* entry = NewEntry();
        // Without an entry the texture could not be returned to the pool, so it is destroyed and
        // the request fails.
        if (entry == nullptr)
        {
            DestroySingleObject(texture);
            return nullptr;
        }
        entry->frameStamp = m_FrameCounter;
        entry->instanceID = texture->GetInstanceID();
        // This link is what marks a texture as temporary: ReleaseTempBuffer refuses textures
        // without one.
        texture->SetPoolEntry(entry);
        LinkLent(entry);
    }
    if (texture != nullptr && (desc.flags & kRTFlagDepthOption) == 0)
        texture->SetSurfaceReuseHints(14, 0, 1, false, 1.0f);
    return texture;
}

RenderTexture* RenderBufferManager::Textures::GetTempBufferFromParams(int32_t width, int32_t height, int32_t volumeDepth,
                                                                      int32_t depthFormat, int32_t colorFormat, int32_t readWrite,
                                                                      uint32_t paramFlags, int32_t antiAliasing, uint32_t memoryless)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.volumeDepth = volumeDepth;
    desc.depthFormat = depthFormat;
    desc.colorFormat = colorFormat;
    desc.antiAliasing = antiAliasing;
    desc.memoryless = memoryless;
    // The cube flag wins when the array flag is set as well.
    desc.dimension = (paramFlags & kTempParamCube) ? 4 : (paramFlags & kTempParamArray) ? 5 : 2;
    desc.samplingMode = 2;
    desc.vrUsage = 0;
    uint32_t flags = kRTFlagAllowVerticalFlip;
    // This parameter is inverted: mip generation is on unless the caller turns it off.
    if ((paramFlags & kTempParamNoAutoMips) == 0)
        flags |= kRTFlagGenerateMips;
    // The sRGB flag set here is a request; GetTempBuffer may clear it again for the colour space
    // or format.
    if (readWrite != 1)
        flags |= kRTFlagSRGB;
    if (paramFlags & kTempParamCreatedFromScript)
        flags |= kRTFlagCreatedFromScript;
    if (paramFlags & kTempParamDepthOption)
        flags |= kRTFlagDepthOption;
    if (paramFlags & kTempParamRandomWrite)
        flags |= kRTFlagRandomWrite;
    if (paramFlags & kTempParamDynamicScale)
        flags |= kRTFlagDynamicScale;
    if (paramFlags & kTempParamBindMS)
        flags |= kRTFlagBindMS;
    if (paramFlags & kTempParamMipMap)
        flags |= kRTFlagMipMap;
    desc.flags = flags;
    return GetTempBuffer(desc);
}

void RenderBufferManager::Textures::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    TextureEntry* entry = texture->GetPoolEntry();
    if (entry == nullptr)
    {
        ErrorStringWithInstanceID("Attempting to release a non-temporary RenderTexture as a temporary texture.", texture->GetInstanceID());
        return;
    }
    // A pool that goes un-pools what it lent, so a lender named here is alive.
    if (entry->owner != this && entry->owner != nullptr)
    {
        // Goes one step deep at most, because in that call the owner and the pool are the same.
        static_cast<Textures*>(entry->owner)->ReleaseTempBuffer(texture);
        return;
    }
    if (entry->destroyOnRelease)
    {
        // Cleanup came while it was lent; now that it is back it can go.
        UnlinkLent(entry);
        DestroyEntry(entry);
        return;
    }
    // Age counts from the return and not from the creation, so a texture in regular use stays.
    entry->frameStamp = m_FrameCounter;
    const RenderTextureDesc& desc = texture->GetDesc();
    auto found = m_Free.find(desc);
    // An empty list kept from an earlier loan is filled again without a new map node.
    if (found == m_Free.end() || found->second.empty())
    {
        UnlinkLent(entry);
        m_Free[desc].push_back(entry);
    }
    else if (found->second.back() != entry)
    {
        UnlinkLent(entry);
        std::vector<TextureEntry*>& list = found->second;
        // Removing the entry before appending keeps it in the list once even if the texture is
        // returned again: with A and B free, releasing A gives B, A. If it is already last, the
        // new stamp is enough.
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        list.push_back(entry);
    }
    texture->SetSurfaceReleaseHints(0);
}

void RenderBufferManager::Textures::DestroyEntry(TextureEntry* entry)
{
    if (RenderTexture* texture = ResolveEntry(entry))
    {
        // Cleared first, so the texture does not point at a node that is about to go.
        texture->SetPoolEntry(nullptr);
        DestroySingleObject(texture);
    }
    entry->instanceID = 0;
    // The entry was built by placement new in a pool block, so its destructor is called by hand
    // before the block is given back.
    entry->~TextureEntry();
    m_EntryPool.Deallocate(entry);
}

void RenderBufferManager::Textures::GarbageCollect(int32_t maximumAge)
{
    ++m_FrameCounter;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // All of it lent: the list comes back when the textures do.
        if (it->second.empty())
        {
            it = m_Free.erase(it);
            continue;
        }
        // Returns are stamped and appended, so the back is the newest and its age decides for the
        // whole list. Stamp 10 at counter 13 is age 3: kept with a maximum of 3, destroyed with 2.
        // A negative age is treated as too old.
        const int32_t age = m_FrameCounter - it->second.back()->frameStamp;
        if (age >= 0 && age <= maximumAge)
        {
            ++it;
            continue;
        }
        for (TextureEntry* entry : it->second)
            DestroyEntry(entry);
        it = m_Free.erase(it);
    }
}

size_t RenderBufferManager::Textures::GetFreeDescriptionCount() const
{
    size_t count = 0;
    // Empty lists stay in the map while their textures are lent, so they are left out of the
    // count.
    for (const auto& [desc, list] : m_Free)
        count += list.empty() ? 0 : 1;
    return count;
}

void RenderBufferManager::Textures::Cleanup()
{
    for (auto& [desc, list] : m_Free)
        for (TextureEntry* entry : list)
            DestroyEntry(entry);
    m_Free.clear();
    // A lent texture may still be in its borrower's hands: it is destroyed
    // when it comes back, not under the borrower.
    if (m_Lent.next != nullptr)
        for (TextureEntry* e = m_Lent.next; e != &m_Lent; e = e->next)
            e->destroyOnRelease = true;
}

std::vector<RenderTexture*> RenderBufferManager::Textures::GetFreeTextures(const RenderTextureDesc& desc) const
{
    std::vector<RenderTexture*> out;
    auto found = m_Free.find(desc);
    // Walks backwards, so the first result is the one the next matching request would get. An
    // entry whose texture is gone gives null.
    if (found != m_Free.end())
        for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
            out.push_back(ResolveEntry(*it));
    return out;
}

// Buffers.

RenderBufferManager::Buffers::~Buffers()
{
    Cleanup();
}

GfxBuffer* RenderBufferManager::Buffers::GetTempBuffer(uint64_t size, uint32_t usageFlags, uint32_t stride)
{
    // Size, usage and stride must match exactly: a request for 1000 bytes does not take a free
    // buffer of 1024.
    const Key key{size, usageFlags, stride};
    auto found = m_Free.find(key);
    if (found != m_Free.end())
    {
        GfxBuffer* buffer = found->second.back().buffer;
        found->second.pop_back();
        // Lists that run empty are erased here, so a list in this map has at least one entry;
        // GarbageCollect relies on that when it reads the back.
        if (found->second.empty())
            m_Free.erase(found);
        return buffer;
    }
    GfxDevice& device = GetGfxDevice();
    // The usage flags are the buffer's target bits (vertex, index, and the
    // compute kinds 0x10 to 0x100). A borrower writes the buffer anew each
    // time it has it, so it is dynamic. A compute buffer is made under its
    // id, so programs reach it by the id the pool frees with it.
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = usageFlags;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = stride;
    // The mask covers the bits 0x10 to 0x100. Usage 0x20 gets an id, while a buffer with none of
    // these bits gets 0, meaning there is no id to free.
    const uint32_t id = (usageFlags & 0x1f0u) != 0 ? device.AllocateBufferID() : 0;
    desc.bufferID = id;
    GfxBuffer* buffer = device.CreateBuffer(&desc);
    if (buffer == nullptr)
    {
        // The id was reserved before the creation failed and would otherwise stay taken.
        if (id != 0)
            device.FreeBufferID(id);
        return nullptr;
    }
    // Remembers key and id, because a buffer comes back as a bare pointer.
    m_Known[buffer] = {key, id};
    device.UpdateBuffer(buffer, nullptr, 0);
    return buffer;
}

void RenderBufferManager::Buffers::ReleaseTempBuffer(GfxBuffer* buffer)
{
    auto known = m_Known.find(buffer);
    // Null and buffers this pool did not make are ignored without an error.
    if (buffer == nullptr || known == m_Known.end())
        return;
    m_Free[known->second.first].push_back(Entry{m_FrameCounter, buffer});
}

// Leaves the free lists alone; callers drop the entry themselves. Without a device just the record
// in m_Known goes.
void RenderBufferManager::Buffers::Delete(GfxBuffer* buffer)
{
    auto known = m_Known.find(buffer);
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr)
    {
        if (known != m_Known.end() && known->second.second != 0)
            device->FreeBufferID(known->second.second);
        device->DeleteBuffer(buffer);
    }
    // Erased last, since the id to free is read through this iterator.
    if (known != m_Known.end())
        m_Known.erase(known);
}

void RenderBufferManager::Buffers::GarbageCollect(int32_t maximumAge)
{
    ++m_FrameCounter;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // As with textures, the newest return decides for the whole list.
        const int32_t age = m_FrameCounter - it->second.back().frameStamp;
        if (age >= 0 && age <= maximumAge)
        {
            ++it;
            continue;
        }
        for (const Entry& entry : it->second)
            Delete(entry.buffer);
        it = m_Free.erase(it);
    }
}

void RenderBufferManager::Buffers::Cleanup()
{
    for (auto& [key, list] : m_Free)
        for (const Entry& entry : list)
            Delete(entry.buffer);
    m_Free.clear();
}

// The pools can change when a device comes or goes. A texture from the earlier manager can still
// be released through the new one, because its entry names the owner.
RenderBufferManager& GetRenderBufferManager()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        return device->GetRenderContext().Get<RenderBufferManager>();
    if (s_Manager == nullptr)
        InitializeRenderBufferManager();
    return *s_Manager;
}

void InitializeRenderBufferManager()
{
    if (s_Manager == nullptr)
        s_Manager = new RenderBufferManager();
}

void CleanupRenderBufferManager()
{
    delete s_Manager;
    // Cleared so that a later call without a device creates a new manager instead of using the
    // deleted one.
    s_Manager = nullptr;
}

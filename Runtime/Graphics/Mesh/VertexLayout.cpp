#include "Runtime/Graphics/Mesh/VertexLayout.h"

#include <bit>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceLifetime.h"

namespace
{
// Bits 4 to 11, texture coordinates 0 to 7.
const uint32_t kTexCoordMask = 0x0ff0;
// Bits 12 and 13, the blend weights and blend indices.
const uint32_t kBlendMask = 0x3000;

// A channel counts as present when any of its four bytes is nonzero. A float position at the start
// of stream 0 has only its dimension byte to show for it, so a zero dimension there reads as
// absent.
uint32_t PresentMask(const VertexChannelsInfo& channels)
{
    uint32_t mask = 0;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        if (channels.channels[i].IsValid())
            mask |= 1u << i;
    return mask;
}

// The result is the highest stream index in use plus one, not the number of distinct streams:
// channels in streams 0 and 2 give 3. With no matching channel it is 0.
uint32_t HighestStreamPlusOne(const VertexChannelsInfo& channels, uint32_t mask)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
        if ((mask & (1u << i)) && channels.channels[i].IsValid() && channels.channels[i].stream + 1u > count)
            count = channels.channels[i].stream + 1u;
    return count;
}

// A placeholder reading the default stream: ColorUNorm8 x 4 at 0 for the
// normal, 4 for the tangent, 8 for the colour and 12 for the rest.
ChannelInfo BytePlaceholder(uint32_t channel, uint32_t stream)
{
    ChannelInfo c;
    c.stream = uint8_t(stream);
    c.offset = uint8_t(channel == kVertexChannelNormal ? 0 : channel == kVertexChannelTangent ? 4 : channel == kVertexChannelColor ? 8 : 12);
    c.format = kVertexFormatColorUNorm8;
    c.dimension = 4;
    return c;
}
}

VertexLayout::VertexLayout(const VertexChannelsInfo& channels) : m_Channels(channels)
{
    // Relaxed stores are enough because no other thread can reach the object during construction.
    for (std::atomic<VertexDeclaration*>& d : m_Declarations)
        d.store(nullptr, std::memory_order_relaxed);
    for (std::atomic<const GfxDevice*>& d : m_DeclarationDevices)
        d.store(nullptr, std::memory_order_relaxed);
    m_AvailableChannels = PresentMask(channels);
    m_StreamCount = HighestStreamPlusOne(channels, m_AvailableChannels);
}

// Counts only the streams that the masked channels touch. With the position in stream 0 and the
// colour in stream 1, mask 0x1 gives 1 and mask 0x9 gives 2.
uint32_t VertexLayout::GetStreamCount(uint32_t mask) const
{
    return HighestStreamPlusOne(m_Channels, mask & m_AvailableChannels);
}

// Packs a request into a small slot number: bit 0 for a missing channel of kVertexChannelMaskNTC,
// bits 1 and 2 for how far up the missing texture coordinates reach, bit 3 for blend channels.
// Requested 0x31 with present 0x11 misses 0x20, texture coordinate 1, and gives index 2.
uint32_t VertexLayout::GetDeclarationCacheIndex(uint32_t requested, uint32_t present)
{
    const uint32_t missing = requested & ~present;
    uint32_t index = (missing & kVertexChannelMaskNTC) ? 1u : 0u;
    // The highest missing group is tested first, since its level also covers the lower ones.
    if (missing & 0x0f00)
        index |= 3u << 1;
    else if (missing & 0x00c0)
        index |= 2u << 1;
    else if (missing & 0x0030)
        index |= 1u << 1;
    // This looks at the request, not at what is missing, so a draw that asks for no blend data
    // gets a declaration without it even when the mesh has it.
    if (requested & kBlendMask)
        index |= 8u;
    return index;
}

// The inverse of GetDeclarationCacheIndex, widened to the whole group each bit stands for. Index 2
// with present 0x11 gives 0x31. Every request that shares a slot therefore gets the same
// declaration, which may hold channels the request did not name. The two functions must change
// together.
uint32_t VertexLayout::GetDeclarationMaskForIndex(uint32_t index, uint32_t present)
{
    uint32_t mask = present;
    if (index & 1u)
        mask |= kVertexChannelMaskNTC;
    static const uint32_t kTexCoords[4] = {0, 0x0030, 0x00f0, 0x0ff0};
    mask |= kTexCoords[(index >> 1) & 3u];
    if ((index & 8u) == 0)
        mask &= ~kBlendMask;
    return mask;
}

VertexDeclaration* VertexLayout::GetVertexDeclaration(GfxDevice& device, uint32_t channelMask, const VertexLayout* extra)
{
    // The slot number says nothing about the extra layout, so a declaration that includes one is
    // built on each call and not cached.
    if (extra != nullptr)
        return BuildDeclaration(device, channelMask, extra);
    const uint32_t index = GetDeclarationCacheIndex(channelMask, m_AvailableChannels);
    std::atomic<const GfxDevice*>& owner = m_DeclarationDevices[index];
    if (owner.load(std::memory_order_acquire) == &device)
    {
        VertexDeclaration* declaration = m_Declarations[index].load(std::memory_order_acquire);
        // Still this device's after the read: no other device replaced it meanwhile.
        if (declaration != nullptr && owner.load(std::memory_order_acquire) == &device)
            return declaration;
    }
    // Two threads may build the same one; the device cache makes them equal.
    VertexDeclaration* declaration = BuildDeclaration(device, GetDeclarationMaskForIndex(index, m_AvailableChannels), nullptr);
    // The owner is cleared before the pointer changes and set last. A reader that matched a
    // previous owner and then picks up the new pointer fails its second owner check instead of
    // returning another device's declaration.
    owner.store(nullptr, std::memory_order_release);
    m_Declarations[index].store(declaration, std::memory_order_release);
    owner.store(&device, std::memory_order_release);
    return declaration;
}

// Only forgets the pointers; the declarations themselves are not freed here. The owner is cleared
// first, for the same reason as when a slot is filled.
void VertexLayout::ForgetDeclarationsOf(const GfxDevice& device)
{
    for (uint32_t i = 0; i < kVertexLayoutDeclarationCount; ++i)
        if (m_DeclarationDevices[i].load(std::memory_order_acquire) == &device)
        {
            m_DeclarationDevices[i].store(nullptr, std::memory_order_release);
            m_Declarations[i].store(nullptr, std::memory_order_release);
        }
}

// Chooses a source for each channel in the mask: the extra layout first, then this one, then the
// nearest lower texture coordinate, and last a byte placeholder.
VertexDeclaration* VertexLayout::BuildDeclaration(GfxDevice& device, uint32_t mask, const VertexLayout* extra) const
{
    VertexChannelsInfo extraChannels{};
    uint32_t firstFree = m_StreamCount;
    if (extra != nullptr)
    {
        // The extra streams follow the streams this mask uses, not all the mesh has. If the mask
        // needs only stream 0, the extra layout's stream 0 becomes stream 1.
        const uint32_t shift = GetStreamCount(mask);
        extraChannels = extra->m_Channels;
        for (ChannelInfo& c : extraChannels.channels)
        {
            if (!c.IsValid())
                continue;
            // A channel pushed past the last of the four streams is reset to absent, so the loop
            // below falls back to this layout's own channel or a substitute.
            const uint32_t stream = c.stream + shift;
            if (stream >= kVertexStreamCount)
                c = ChannelInfo();
            else
                c.stream = uint8_t(stream);
        }
        firstFree = extra->m_StreamCount + shift;
    }
    VertexChannelsInfo out{};
    const ChannelInfo* lastTexCoord = nullptr;
    int32_t placeholderStream = -1;
    for (uint32_t i = 0; i < kVertexChannelCount && (mask >> i) != 0; ++i)
    {
        const ChannelInfo* description = nullptr;
        if (extra != nullptr && extraChannels.channels[i].IsValid())
            description = &extraChannels.channels[i];
        else if (m_Channels.channels[i].IsValid())
            description = &m_Channels.channels[i];
        const bool texCoord = i >= kVertexChannelTexCoord0 && i <= kVertexChannelTexCoord7;
        // Recorded before the mask test, so a texture coordinate that was not requested can still
        // stand in for a higher one. If only coordinate 0 is present and coordinate 2 is
        // requested, 2 reads the data of 0.
        if (texCoord && description != nullptr)
            lastTexCoord = description;
        if ((mask & (1u << i)) == 0)
            continue;
        if (description != nullptr)
            out.channels[i] = *description;
        else if (texCoord && lastTexCoord != nullptr)
            out.channels[i] = *lastTexCoord;
        else
        {
            // All placeholders share one stream, the first after the real ones, claimed only when
            // a channel needs it.
            if (placeholderStream < 0)
                placeholderStream = int32_t(firstFree);
            out.channels[i] = BytePlaceholder(i, uint32_t(placeholderStream));
        }
    }
    return device.GetVertexDeclaration(&out, 0);
}

VertexDeclaration* BuildVertexDeclarationWithDefaults(const VertexChannelsInfo& channels, GfxDevice& device, uint32_t mask,
                                                      uint32_t first, bool floatDefaults)
{
    // Unlike BuildDeclaration, a missing texture coordinate does not repeat a lower one; it reads
    // the byte placeholder.
    VertexChannelsInfo out{};
    int32_t byteStream = -1;
    int32_t floatStream = -1;
    uint32_t next = first;
    for (uint32_t i = 0; i < kVertexChannelCount && (mask >> i) != 0; ++i)
    {
        if ((mask & (1u << i)) == 0)
            continue;
        if (channels.channels[i].IsValid())
        {
            out.channels[i] = channels.channels[i];
            continue;
        }
        if (floatDefaults && (i == kVertexChannelNormal || i == kVertexChannelTangent))
        {
            // Default streams are numbered in the order they are first needed, which
            // AddDefaultVertexStreams repeats when it appends the buffers. With first = 1, float
            // defaults, and normal and colour missing, the normal reads stream 1 and the colour
            // stream 2.
            if (floatStream < 0)
                floatStream = int32_t(next++);
            ChannelInfo& c = out.channels[i];
            c.stream = uint8_t(floatStream);
            c.format = kVertexFormatFloat32;
            // The tangent follows the normal's three floats, 3 x 4 = 12 bytes in.
            c.offset = uint8_t(i == kVertexChannelNormal ? 0 : 12);
            c.dimension = uint8_t(i == kVertexChannelNormal ? 3 : 4);
            continue;
        }
        if (byteStream < 0)
            byteStream = int32_t(next++);
        out.channels[i] = BytePlaceholder(i, uint32_t(byteStream));
    }
    return device.GetVertexDeclaration(&out, 2);
}

// Follows the texture coordinate rule of BuildDeclaration: a missing coordinate needs default data
// only when no lower coordinate is present to repeat.
bool NeedsDefaultVertexStream(uint32_t requested, uint32_t present)
{
    const uint32_t missing = requested & ~present;
    if (missing == 0)
        return false;
    if (missing & kVertexChannelMaskNTC)
        return true;
    const uint32_t missingTexCoords = missing & kTexCoordMask;
    if (missingTexCoords == 0)
        return false;
    if (present & (1u << kVertexChannelTexCoord0))
        return false;
    const uint32_t presentTexCoords = present & kTexCoordMask;
    if (presentTexCoords == 0)
        return true;
    // Both masks are nonzero here. With only coordinate 1 present, a missing coordinate 0 compares
    // 4 < 5 and needs the stream, while a missing coordinate 2 compares 6 < 5 and does not.
    return std::countr_zero(missingTexCoords) < std::countr_zero(presentTexCoords);
}

void AddDefaultVertexStreamIfNeeded(GfxDevice& device, GfxVertexStream* streams, int32_t& streamCount, const GfxDrawRange& range,
                                    uint32_t requested, uint32_t present)
{
    if (!NeedsDefaultVertexStream(requested, present))
        return;
    uint32_t stride = 0;
    // The caller's array must have room for one more entry, as nothing here checks its size.
    GfxVertexStream& stream = streams[streamCount++];
    // Vertex indices count from the start of the buffer, so the size covers the vertices before
    // the range as well as the range itself.
    stream.buffer = device.GetDefaultVertexBuffer(0, range.firstVertex + range.baseVertex + range.vertexCount, &stride);
    stream.stride = stride;
}

void AddDefaultVertexStreams(GfxDevice& device, GfxVertexStream* streams, int32_t& streamCount, uint32_t vertexCount,
                             uint32_t requested, uint32_t present, bool floatDefaults)
{
    const uint32_t missing = requested & ~present;
    bool added[2] = {false, false};
    for (uint32_t i = 0; i < kVertexChannelCount; ++i)
    {
        if ((missing & (1u << i)) == 0)
            continue;
        // Slot 1 is the default buffer for float normals and tangents, slot 0 the byte one. Each
        // is appended at most once, at its first missing channel, so up to two entries are added
        // to the array.
        const int32_t slot = floatDefaults && (i == kVertexChannelNormal || i == kVertexChannelTangent) ? 1 : 0;
        if (added[slot])
            continue;
        added[slot] = true;
        uint32_t stride = 0;
        GfxVertexStream& stream = streams[streamCount++];
        stream.buffer = device.GetDefaultVertexBuffer(slot, vertexCount, &stride);
        stream.stride = stride;
    }
}

// Missing texture coordinates fold into coordinate 0, and only if the mesh lacks that one.
// Requested 0xC0 with present 0x1 gives 0x10, a bit the request itself did not hold.
uint32_t GetDefaultChannelMask(uint32_t requested, uint32_t present)
{
    const uint32_t missing = requested & ~present;
    uint32_t mask = missing & kVertexChannelMaskNTC;
    if ((missing & kTexCoordMask) && (present & (1u << kVertexChannelTexCoord0)) == 0)
        mask |= 1u << kVertexChannelTexCoord0;
    return mask;
}

// ---------------------------------------------------------------------------

struct MeshVertexFormatManager::Map
{
    struct Less
    {
        // Seven 64-bit words, the last first.
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
        {
            // Copying into words avoids alignment trouble. The order has no meaning beyond being
            // consistent, which the map requires; tables that differ in any byte, including the
            // high bits of a dimension, are separate keys.
            uint64_t wa[7], wb[7];
            std::memcpy(wa, &a, sizeof(wa));
            std::memcpy(wb, &b, sizeof(wb));
            for (int i = 6; i >= 0; --i)
                if (wa[i] != wb[i])
                    return wa[i] < wb[i];
            return false;
        }
    };
    // Mesh draws reach it from the render thread when rendering is threaded.
    std::mutex mutex;
    // Owns the layouts, which are deleted only with the manager, so a returned pointer stays valid
    // until then.
    std::map<VertexChannelsInfo, VertexLayout*, Less> layouts;
};

MeshVertexFormatManager::MeshVertexFormatManager() : m_Map(new Map())
{
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    for (auto& entry : m_Map->layouts)
        delete entry.second;
    delete m_Map;
}

VertexLayout* MeshVertexFormatManager::GetVertexLayout(const VertexChannelsInfo& channels)
{
    // Lookup and insertion share one lock, so two threads asking for the same new table get the
    // same layout.
    std::lock_guard<std::mutex> lock(m_Map->mutex);
    auto found = m_Map->layouts.find(channels);
    if (found != m_Map->layouts.end())
        return found->second;
    VertexLayout* layout = new VertexLayout(channels);
    m_Map->layouts.emplace(channels, layout);
    return layout;
}

void MeshVertexFormatManager::ForgetDeclarationsOf(const GfxDevice& device)
{
    // The lock keeps the map from growing during the walk. It does not stop draws that already
    // hold a layout, which is why the slots are atomic.
    std::lock_guard<std::mutex> lock(m_Map->mutex);
    for (auto& entry : m_Map->layouts)
        entry.second->ForgetDeclarationsOf(device);
}

namespace
{
std::atomic<MeshVertexFormatManager*> s_MeshVertexFormatManager{nullptr};

void ForgetDeviceDeclarations(const GfxDevice& device)
{
    // The hook can fire when no manager exists, before creation or after destruction.
    if (MeshVertexFormatManager* manager = s_MeshVertexFormatManager.load(std::memory_order_acquire))
        manager->ForgetDeclarationsOf(device);
}

// Every static vertex format of the engine, resolved together.
StaticVertexFormat s_HaloVertexFormat(0x19);
// The mesh draw code's instance stream: texture coordinate 4 as three floats.
VertexChannelsInfo InstanceStreamChannels()
{
    VertexChannelsInfo channels{};
    ChannelInfo& c = channels.channels[kVertexChannelTexCoord0 + 4];
    c.stream = 0;
    c.offset = 0;
    c.format = kVertexFormatFloat32;
    c.SetDimension(3);
    return channels;
}
StaticVertexFormat s_InstanceStreamVertexFormat(InstanceStreamChannels());
// The blit quad: position and the first texture coordinates.
StaticVertexFormat s_BlitQuadVertexFormat(0x11);
// Shader warm-up's degenerate triangle: the first six channels.
StaticVertexFormat s_WarmUpVertexFormat(63);
// ResolveAll and ClearAll reach the static formats only through this table, so a new format must
// be listed here to get a layout.
StaticVertexFormat* const kStaticVertexFormats[] = {&s_HaloVertexFormat, &s_InstanceStreamVertexFormat, &s_BlitQuadVertexFormat,
                                                    &s_WarmUpVertexFormat};
}

MeshVertexFormatManager* GetMeshVertexFormatManager()
{
    return s_MeshVertexFormatManager.load(std::memory_order_acquire);
}

void CreateMeshVertexFormatManager()
{
    AddGfxDeviceGoneHook(&ForgetDeviceDeclarations);
    if (GetMeshVertexFormatManager() == nullptr)
        s_MeshVertexFormatManager.store(new MeshVertexFormatManager(), std::memory_order_release);
}

void DestroyMeshVertexFormatManager()
{
    // Must come before the delete, or the static formats would keep pointers to freed layouts.
    StaticVertexFormat::ClearAll();
    // The exchange makes GetMeshVertexFormatManager return null before the old manager is
    // destroyed. Deleting null is harmless, so a second call does nothing.
    delete s_MeshVertexFormatManager.exchange(nullptr);
}

StaticVertexFormat& GetHaloVertexFormat()
{
    return s_HaloVertexFormat;
}

StaticVertexFormat& GetBlitQuadVertexFormat()
{
    return s_BlitQuadVertexFormat;
}

StaticVertexFormat& GetWarmUpVertexFormat()
{
    return s_WarmUpVertexFormat;
}

StaticVertexFormat& GetInstanceStreamVertexFormat()
{
    return s_InstanceStreamVertexFormat;
}

void StaticVertexFormat::ResolveAll()
{
    CreateMeshVertexFormatManager();
    MeshVertexFormatManager* manager = GetMeshVertexFormatManager();
    for (StaticVertexFormat* handle : kStaticVertexFormats)
    {
        // Formats given as a mask get default formats packed into one stream, while explicit ones
        // use their table as it is. Either way the layout is shared with any mesh whose channel
        // bytes are equal.
        VertexChannelsInfo channels{};
        if (handle->explicitChannels)
            channels = handle->channelsInfo;
        else
            BuildSingleStreamChannels(channels, handle->channelMask, 0);
        handle->layout = manager->GetVertexLayout(channels);
    }
}

void StaticVertexFormat::ClearAll()
{
    for (StaticVertexFormat* handle : kStaticVertexFormats)
        handle->layout = nullptr;
}

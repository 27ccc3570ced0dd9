#pragma once

// One interned layout per distinct channel table, with the device vertex
// declarations it has needed: one per combination of missing channels,
// built so that channels a shader wants but the geometry lacks are still
// fed (texture coordinates from a lower set, the rest from the device's
// default stream).

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

class GfxDevice;
struct VertexDeclaration;

enum
{
    kVertexLayoutDeclarationCount = 16,
    // Normal, tangent, colour.
    kVertexChannelMaskNTC = 0x000e,
};

class VertexLayout
{
public:
    explicit VertexLayout(const VertexChannelsInfo& channels);
    VertexLayout(const VertexLayout&) = delete;
    VertexLayout& operator=(const VertexLayout&) = delete;

    // Without an extra layout: the cached declaration of the request's cache
    // index, made by this device; with one: built for exactly the mask, not
    // cached.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t channelMask, const VertexLayout* extraLayout = nullptr);
    // Drops the cached declarations the device made (they go with it).
    void ForgetDeclarationsOf(const GfxDevice& device);
    uint32_t GetStreamCount(uint32_t mask) const;
    uint32_t GetStreamCount() const { return m_StreamCount; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }

    static uint32_t GetDeclarationCacheIndex(uint32_t requested, uint32_t present);
    static uint32_t GetDeclarationMaskForIndex(uint32_t index, uint32_t present);

private:
    VertexDeclaration* BuildDeclaration(GfxDevice& device, uint32_t mask, const VertexLayout* extra) const;

    VertexChannelsInfo m_Channels;
    // Published once built; readers on the render thread take them as they
    // are. Each belongs to the device that made it: the declaration is
    // written between clearing its device and setting it.
    std::atomic<VertexDeclaration*> m_Declarations[kVertexLayoutDeclarationCount];
    std::atomic<const GfxDevice*> m_DeclarationDevices[kVertexLayoutDeclarationCount];
    uint32_t m_AvailableChannels = 0;
    uint32_t m_StreamCount = 0;
};

// Interns one VertexLayout per distinct 56 channel bytes; layouts live until shutdown.
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager();
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    VertexLayout* GetVertexLayout(const VertexChannelsInfo& channels);
    // Every layout drops the declarations the device made.
    void ForgetDeclarationsOf(const GfxDevice& device);

private:
    struct Map;
    Map* m_Map;
};

// Null before engine initialisation. While it lives, a device that goes
// takes its declarations out of every layout.
MeshVertexFormatManager* GetMeshVertexFormatManager();
void CreateMeshVertexFormatManager();
void DestroyMeshVertexFormatManager();

// A fixed vertex format named at start-up, resolved to its layout when
// graphics initialises. Every handle is listed in one table (VertexLayout.cpp).
struct StaticVertexFormat
{
    constexpr explicit StaticVertexFormat(uint32_t mask) : explicitChannels(false), channelMask(mask) {}
    explicit StaticVertexFormat(const VertexChannelsInfo& channels) : explicitChannels(true), channelMask(0), channelsInfo(channels) {}

    VertexLayout* GetLayout() const { return layout; }

    bool explicitChannels;
    uint32_t channelMask;
    VertexLayout* layout = nullptr;
    VertexChannelsInfo channelsInfo{};

    static void ResolveAll();
    static void ClearAll();
};

// The halo vertex format: position, colour and the first texture coordinates.
StaticVertexFormat& GetHaloVertexFormat();
// The blit quad's format: position and the first texture coordinates.
StaticVertexFormat& GetBlitQuadVertexFormat();
// Shader warm-up's format: the first six channels.
StaticVertexFormat& GetWarmUpVertexFormat();
// Texture coordinate 4 as three floats in stream 0, for drawing with an instance stream.
StaticVertexFormat& GetInstanceStreamVertexFormat();

// A declaration for an explicit channel table with placeholders for the
// missing channels in default streams from firstStream on.
VertexDeclaration* BuildVertexDeclarationWithDefaults(const VertexChannelsInfo& channels, GfxDevice& device, uint32_t mask,
                                                      uint32_t firstStream, bool floatDefaults);

bool NeedsDefaultVertexStream(uint32_t requested, uint32_t present);
// Appends the device's default vertex buffer 0 sized for the draw when the
// request needs it.
void AddDefaultVertexStreamIfNeeded(GfxDevice& device, GfxVertexStream* streams, int32_t& streamCount, const GfxDrawRange& range,
                                    uint32_t requested, uint32_t present);
// Appends each default buffer the missing channels read, once, in the
// order first used: slot 1 (floats) for normal and tangent with
// floatDefaults, else slot 0.
void AddDefaultVertexStreams(GfxDevice& device, GfxVertexStream* streams, int32_t& streamCount, uint32_t vertexCount,
                             uint32_t requested, uint32_t present, bool floatDefaults);
uint32_t GetDefaultChannelMask(uint32_t requested, uint32_t present);

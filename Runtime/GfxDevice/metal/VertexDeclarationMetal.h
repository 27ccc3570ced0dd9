#pragma once

// Vertex declarations on Metal: each keeps a copy of its channel layout, so
// that a pipeline build finds the vertex descriptor from the declaration's
// address in the pipeline key. Addresses stay fixed for a declaration's life.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// The bytes of the engine's description of one vertex channel (all zero:
// absent) and of the 14 channels of a declaration.
struct MetalVertexChannel
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    // Components in the low 4 bits.
    uint8_t dimension;

    bool IsPresent() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
    uint32_t Components() const { return dimension & 15u; }
};
inline constexpr int kMetalVertexChannelCount = 14;
struct MetalVertexLayout
{
    MetalVertexChannel channels[kMetalVertexChannelCount];
};
static_assert(sizeof(MetalVertexLayout) == 56, "the channel bytes of a declaration");

inline const VertexChannelsInfo& AsChannelsInfo(const MetalVertexLayout& layout)
{
    return reinterpret_cast<const VertexChannelsInfo&>(layout);
}

struct VertexDeclarationMetal
{
    explicit VertexDeclarationMetal(const VertexChannelsInfo& layout);
    virtual ~VertexDeclarationMetal() = default;

    // One byte per stream: set for every stream a present channel reads.
    uint8_t streamUsed[4] = {0, 0, 0, 0};
    MetalVertexLayout channels;
};

inline VertexDeclarationMetal* AsMetalDeclaration(VertexDeclaration* declaration)
{
    return reinterpret_cast<VertexDeclarationMetal*>(declaration);
}

// Makes and destroys the Metal device's declarations; the ones it made and
// nobody destroyed go with it.
class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    VertexDeclarationCacheMetal() = default;
    ~VertexDeclarationCacheMetal() override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    std::vector<VertexDeclarationMetal*> m_Made;
};

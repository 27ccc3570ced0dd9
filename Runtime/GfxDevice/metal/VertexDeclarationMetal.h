#pragma once

// Vertex declarations on Metal: each keeps a copy of its channel layout, so
// that a pipeline build finds the vertex descriptor from the declaration's
// address in the pipeline key. Addresses stay fixed for a declaration's life.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

struct VertexDeclarationMetal
{
    explicit VertexDeclarationMetal(const VertexChannelsInfo& layout);
    virtual ~VertexDeclarationMetal() = default;

    // One byte per stream: set for every stream a present channel reads.
    uint8_t streamUsed[4] = {0, 0, 0, 0};
    VertexChannelsInfo channels;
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

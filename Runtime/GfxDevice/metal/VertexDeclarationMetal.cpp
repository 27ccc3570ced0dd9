/*
 * Makes vertex declarations from a channel layout and keeps a list of those alive, so that the
 * cache can delete the remainder when it goes.
 */
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

VertexDeclarationMetal::VertexDeclarationMetal(const VertexChannelsInfo& layout)
{
    std::memcpy(&channels, &layout, sizeof(channels));
    // Streams from 4 up are skipped, as streamUsed has four entries.
    for (const MetalVertexChannel& channel : channels.channels)
        if (channel.IsPresent() && channel.stream < 4)
            streamUsed[channel.stream] = 1;
}

VertexDeclarationCacheMetal::~VertexDeclarationCacheMetal()
{
    for (VertexDeclarationMetal* declaration : m_Made)
        DeleteGfxDeviceObject(declaration);
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    VertexDeclarationMetal* declaration = NewGfxDeviceObject<VertexDeclarationMetal>(layout);
    m_Made.push_back(declaration);
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    VertexDeclarationMetal* metal = AsMetalDeclaration(declaration);
    // Taken off the list before deletion; otherwise the cache's destructor would delete it a
    // second time.
    const auto found = std::find(m_Made.begin(), m_Made.end(), metal);
    if (found != m_Made.end())
        m_Made.erase(found);
    DeleteGfxDeviceObject(metal);
}

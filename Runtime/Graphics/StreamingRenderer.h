#pragma once

// The renderer's side of texture mip streaming, apart from the manager so
// that every renderer can answer it without the manager's header.

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"

class Texture2D;

// What a renderer tells the streaming: where it is, whether it draws, and
// the streamed textures it uses with their UV densities. The renderers of
// the engine answer through it once they register.
class IStreamingRenderer
{
public:
    virtual ~IStreamingRenderer() {}
    virtual bool IsStreamingVisible() const = 0;
    virtual AABB GetStreamingBounds() const = 0;
    struct TextureUse
    {
        Texture2D* texture;
        float uvDensity;
    };
    virtual void GetStreamingTextures(std::vector<TextureUse>& out) const = 0;
    int32_t m_StreamingRendererIndex = -1;
};

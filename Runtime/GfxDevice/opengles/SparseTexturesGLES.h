#pragma once

// Sparse (virtually paged) 2D textures: per texture id its size, tile size,
// sparse level count and format; tiles are committed with their contents and
// decommitted without.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

struct SparseTextureEntryGLES
{
    int width = 0, height = 0;
    int tileWidth = 1, tileHeight = 1;
    int sparseLevels = 0;
    int graphicsFormat = 0;
};

// The tile size, width in the low 32 bits and height in the high; 1 x 1
// when the texture cannot be made sparse.
uint64_t CreateSparseTextureGLES(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t textureID, int width,
                                 int height, int graphicsFormat, int mipCount);
void UploadSparseTile(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t textureID, int tileX, int tileY, int mip,
                      const void* data);
void ForgetSparseTexture(uint32_t textureID);
const SparseTextureEntryGLES* FindSparseTexture(uint32_t textureID);

#pragma once

// GL textures: storage, uploads, mipmaps, copies, sparse and buffer
// textures, texture parameters, sampler objects and texture units. Every
// operation that binds a texture to work restores the active unit's binding.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

struct GLSamplerDesc
{
    int filter = 1;     // 0 point, 1 bilinear, 2 trilinear
    int wrapU = 0, wrapV = 0, wrapW = 0; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int anisotropy = 0;
    float mipBias = 0.0f;
    bool hasMipmaps = false;
    int compareMode = 2; // 0 compare on, 1 off, other values untouched
};

// Sampler key: bits 0-1 filter, 2-3 wrap U, 4-5 wrap V, 6-7 wrap W.
inline uint32_t MakeSamplerKey(int filter, int wrapU, int wrapV, int wrapW)
{
    return (uint32_t)(filter & 3) | ((uint32_t)(wrapU & 3) << 2) | ((uint32_t)(wrapV & 3) << 4) | ((uint32_t)(wrapW & 3) << 6);
}

uint32_t GenTexture(CallLayerGLES& layer);
// Returns the number of mip levels allocated; 0 when the texture is refused.
int AllocateTextureStorage(CallLayerGLES& layer, uint32_t name, GLenum target, int graphicsFormat, int mipCount,
                           int samples, int width, int height, int depth);
uint32_t CreateTexture(CallLayerGLES& layer, GLenum target, int graphicsFormat, int mipCount, int samples, int width,
                       int height, int depth);
bool CreateSparseTexture(CallLayerGLES& layer, GLenum target, int graphicsFormat, int mipCount, int width, int height,
                         int& tileWidth, int& tileHeight, int& sparseLevels);
void UploadTextureLevel(CallLayerGLES& layer, uint32_t name, GLenum target, int faceOrLayer, int graphicsFormat, int level,
                        int width, int height, int depth, int imageSize, const void* data);
void UploadTextureRegion(CallLayerGLES& layer, uint32_t name, GLenum target, int graphicsFormat, int level, int x, int y,
                         int width, int height, int imageSize, const void* data);
void GenerateTextureMips(CallLayerGLES& layer, uint32_t name, GLenum target);
// One image copy per slice and mip, only with image copies and a positive
// slice count; 3D sources take their slice offsets from z.
void CopyTextureRegion(CallLayerGLES& layer, uint32_t sourceName, GLenum sourceTarget, int sourceLevel, int sourceX,
                       int sourceY, int sourceSlice, uint32_t destinationName, GLenum destinationTarget,
                       int destinationLevel, int destinationX, int destinationY, int destinationSlice, int width,
                       int height, int slices, int mipCount);
void AttachBufferToTexture(CallLayerGLES& layer, uint32_t textureName, int graphicsFormat, uint32_t bufferName);
// Sources 0..5: red, green, blue, alpha, zero, one; for the texture bound on the active unit.
void ApplyTextureSwizzle(CallLayerGLES& layer, GLenum target, int r, int g, int b, int a);
void ApplySamplerToTexture(CallLayerGLES& layer, GLenum target, const GLSamplerDesc& desc, int srgbDecodeIndex);
uint32_t CreateSamplerObject(CallLayerGLES& layer, GLenum target, int filter, int wrapU, int wrapV, int wrapW,
                             int anisotropy, bool keepDecode);
void DeleteSamplerObject(CallLayerGLES& layer, uint32_t& name);
void DeleteTexture(CallLayerGLES& layer, uint32_t& name);

// The device's cache of texture units and its sampler objects.
struct TextureUnitCacheGLES
{
    static constexpr int kUnits = 64;
    int unitsInUse = 0;
    int activeUnit = -1;
    uint32_t names[kUnits];
    uint32_t samplerKeys[kUnits];
    GLenum targets[kUnits];
    uint32_t samplers[512] = {};
    bool hasCompute = false;

    TextureUnitCacheGLES() { Reset(); }
    void Reset();
};
void BindTextureForDraw(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t name, GLenum target, int unit,
                        uint32_t samplerKey);
void ForgetTextureInUnits(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t name);

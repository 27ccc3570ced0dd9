#pragma once

// Decoded video frames as GPU textures, and the small sampling record the
// video player turns its frames into textures with. The frames are CPU
// pixel buffers of the media kit; under OpenGL ES each one is uploaded into
// a texture of its own (BGRA through GL_BGRA_EXT, depth frames as half
// floats), which the cache lets go again when the next frame comes.

#include <cstddef>
#include <cstdint>

#include "Platform/MediaKit/MediaKit.h"

// The cache and its textures, opaque to the callers.
struct CVTextureCacheObject;
struct CVTextureObject;
typedef CVTextureCacheObject* CVTextureCacheRef;
typedef CVTextureObject* CVTextureRef;

CVTextureCacheRef CreateCVTextureCache();
void ReleaseCVTextureCache(CVTextureCacheRef cache);
void FlushCVTextureCache(CVTextureCacheRef cache);
// How often the cache was flushed (for tests).
int GetCVTextureCacheFlushCount(CVTextureCacheRef cache);
CVTextureRef CreateBGRATextureFromCVTextureCache(CVTextureCacheRef cache, const mediakit::PixelBufferRef& image, size_t width, size_t height);
CVTextureRef CreateHalfFloatTextureFromCVTextureCache(CVTextureCacheRef cache, const mediakit::PixelBufferRef& image, size_t width, size_t height);
void ReleaseCVTexture(CVTextureRef texture);
uint32_t GetGLTextureFromCVTextureCache(CVTextureRef texture);
void* GetMetalTextureFromCVTextureCache(CVTextureRef texture);
uintptr_t GetTextureFromCVTextureCache(CVTextureRef texture);
mediakit::PixelBufferRef CreatePixelBufferForCVTextureCache(size_t width, size_t height);
CVTextureRef CreateTargetFromCVTextureCache(CVTextureCacheRef cache, size_t width, size_t height, mediakit::PixelBufferRef* pixelBuffer);
// Textures made and not yet released (for tests).
int GetLiveCVTextureCount();

struct CMVideoSampling
{
    CVTextureCacheRef cvTextureCache = nullptr;
    CVTextureRef cvTextureCacheTexture = nullptr;
    mediakit::PixelBufferRef cvImageBuffer;
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const mediakit::PixelBufferRef& buffer, size_t* width, size_t* height);
uintptr_t CMVideoSampling_SampleMediaBuffer(CMVideoSampling* sampling, const mediakit::SampleBufferRef& sample, size_t* width, size_t* height);
uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);

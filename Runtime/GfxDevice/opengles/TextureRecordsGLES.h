#pragma once

// The device's per-texture-id records and the GL objects behind colour and
// depth render surfaces: creation, aliasing, release, and the surfaces made
// around the display's own GL objects.

#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

inline constexpr uint32_t kMaxTextureRecordID = 0xFFFFF;

enum SurfaceFlagsGLES : uint32_t
{
    kSurfaceGLESMipmaps = 0x2,
    kSurfaceGLESCompareDepth = 0x8,
    kSurfaceGLESNoTexture = 0x40,
    kSurfaceGLESExternalStorage = 0x400,
    kSurfaceGLESMemoryless = 0x2000,
    kSurfaceGLESMultisampledTexture = 0x4000,
};

// Dimension index 2..6 to its GL target; other indices give GL_TEXTURE_2D.
GLenum GetGLTextureTargetForDimension(int dimension);

// The record of an id, or null (ids above the limit are reported).
TextureRecordGLES* GetTextureRecord(uint32_t id);
// A record without a GL name gets one and the target; a missing one is made.
TextureRecordGLES* GetOrCreateTextureRecord(CallLayerGLES& layer, GLenum target, uint32_t id);
// Removes the id's record from the map and frees it; the GL texture stays.
void FreeTextureRecord(uint32_t id);
// Deletes the id's GL texture (and view) and frees its record.
void DeleteTextureAndRecord(CallLayerGLES& layer, TextureUnitCacheGLES* units, uint32_t id);

// The graphics layer's storage for surfaces with external storage.
class SurfaceStorageProviderGLES
{
public:
    virtual ~SurfaceStorageProviderGLES() = default;
    virtual bool ProvideStorage(RenderSurfaceGLES& surface) = 0;
    virtual bool ReleaseStorage(RenderSurfaceGLES& surface) = 0;
};
void SetSurfaceStorageProvider(SurfaceStorageProviderGLES* provider);

// What surface creation works with: the call layer and the device's unit cache.
struct SurfaceContextGLES
{
    CallLayerGLES& layer;
    TextureUnitCacheGLES& units;
};

TextureRecordGLES* GetOrCreateSurfaceTextureRecord(CallLayerGLES& layer, RenderSurfaceGLES& surface);
void CreateColorSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface, int graphicsFormat);
void CreateDepthSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface, int graphicsFormat);
void AllocateSurfaceStorage(SurfaceContextGLES& context, RenderSurfaceGLES& surface);
void ReleaseSurface(SurfaceContextGLES& context, RenderSurfaceGLES& surface);
void AliasSurface(RenderSurfaceGLES& surface, uint32_t sourceID);

struct SurfaceSizeGLES
{
    int width = 1, height = 1;
    int scaledWidth = 0, scaledHeight = 0;
    int samples = 1;
    int depth = 1;
    bool backBuffer = false;
};

// A texture id for a display's GL texture; its record takes the surface's
// format and size (RGBA8 1 x 1 without a surface).
uint32_t RegisterDisplayTexture(RenderSurfaceGLES* surface, uint32_t glName);
void InitTexturelessSurface(RenderSurfaceGLES& surface, const SurfaceSizeGLES& size);
// A surface around the display's texture or renderbuffer; created when none is given.
RenderSurfaceGLES* CreateDisplaySurface(CallLayerGLES& layer, RenderSurfaceGLES* surface, bool isColor, int dimension,
                                        uint32_t textureID, uint32_t renderbuffer, int graphicsFormat, uint32_t flags,
                                        const SurfaceSizeGLES& size);
RenderSurfaceGLES* CreateDisplaySurfaceFromGLFormat(CallLayerGLES& layer, RenderSurfaceGLES* surface, bool isColor,
                                                    int dimension, uint32_t textureID, uint32_t renderbuffer,
                                                    uint32_t glInternalFormat, uint32_t flags, const SurfaceSizeGLES& size);
// Surfaces made here are freed with this.
void FreeSurfaceRecord(RenderSurfaceGLES* surface);

// Objects of the device's records, allocated under the device's label.
template<typename T, typename... A>
T* NewGfxRecordGLES(A&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemGfxDevice, 16);
    return new (memory) T(static_cast<A&&>(args)...);
}
template<typename T>
void DeleteGfxRecordGLES(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemGfxDevice);
}

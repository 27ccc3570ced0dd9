#pragma once

// The two built-in programs of the Metal device: the clear shader, drawn for
// a clear inside a render pass that has begun, and the final blit, which
// copies the screen's rendering into the display's drawable.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Rect.h"

namespace mtl
{
    class Buffer;
    class Function;
    class RenderPipelineState;
    class Texture;
}
class GfxDeviceMetalBase;
class GpuProgramMetal;
struct VertexDeclaration;

struct MetalClearShader
{
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;
    VertexDeclaration* declaration = nullptr;
};

// The rectangle of the target that a source of the given size fills when
// its aspect ratio is kept; the whole target when the source is empty.
RectInt MetalLetterboxRect(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth, uint32_t targetHeight);

class MetalFinalBlit
{
public:
    MetalFinalBlit() = default;
    ~MetalFinalBlit() { Release(); }
    MetalFinalBlit(const MetalFinalBlit&) = delete;
    MetalFinalBlit& operator=(const MetalFinalBlit&) = delete;

    // Compiles on first use and makes the pipeline for the target's pixel
    // format when it has none for it; whether the vertex function exists.
    bool Prepare(mtl::Texture* target);
    void BlitTextureId(GfxDeviceMetalBase& device, TextureID texture, bool letterbox);
    void BlitTexture(GfxDeviceMetalBase& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, uint32_t targetSlice,
                     uint32_t targetLevel, bool letterbox);
    void Release();

    mtl::RenderPipelineState* GetPipeline() const { return m_Pipeline; }

private:
    mtl::Function* m_Vertex = nullptr;
    mtl::Function* m_Fragment = nullptr;
    mtl::Buffer* m_Vertices = nullptr;
    mtl::Buffer* m_Indices = nullptr;
    mtl::RenderPipelineState* m_Pipeline = nullptr;
    uint32_t m_PipelineFormat = 0;
    mtl::Texture* m_Target = nullptr;
    bool m_Compiled = false;
};

// The present's final blit; its Metal objects go with the device.
MetalFinalBlit& GetMetalFinalBlit();
// The drawn form of a texture copy (the texture copies' hook).
void DrawMetalTextureCopy(GfxDeviceMetalBase& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                          mtl::Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel);
void ReleaseMetalFinalBlit();

// newBufferWithBytes:length:options: when there are bytes and the mode is
// not 1, else newBufferWithLength:options:; mode 2 is write-combined.
mtl::Buffer* CreateMetalBuffer(const void* data, size_t length, int32_t mode);

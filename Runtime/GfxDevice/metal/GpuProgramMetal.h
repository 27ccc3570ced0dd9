#pragma once

// GPU programs on Metal: one vertex or fragment program variant as Metal
// source text and its entry point. The library is compiled when a function
// is first needed, once per render-target remapping; a vertex program also
// reads its tessellation description and owns the cache of the render
// pipeline states made with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
    class Library;
    class Function;
    class RenderPipelineState;
}
namespace metal
{
    struct PipeKey;
}
struct MetalPipelineCache;
struct GpuProgramParameters;
class GfxDeviceMetalBase;

// The blob's leading word when it carries the header of GpuProgramMetal.
inline constexpr uint32_t kMetalProgramMagic = 0xF00DCAFEu;
// The remap key that leaves the render targets where they are.
inline constexpr uint64_t kMetalNoRemap = 0x0123456701234567ull;

// A library of Metal source with the render targets remapped by the key;
// nil (and the compiler's message printed) when it does not compile.
mtl::Library* CompileMetalLibrary(const std::string& source, uint64_t remapKey);

// The function cache's hash of a remap key: Robert Jenkins' 32-bit integer
// hash of each half, combined.
uint32_t MetalRemapKeyHash(uint64_t key);

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override;
    GpuProgramMetal(const GpuProgramMetal&) = delete;
    GpuProgramMetal& operator=(const GpuProgramMetal&) = delete;

    // Program types 23 (vertex) and 24 (fragment). Reads nothing past the
    // blob's `length` bytes.
    static GpuProgramMetal* CreateFromBlob(int32_t programType, const uint8_t* blob, size_t length);
    void CreateFromShaderKitSource(int32_t programType, const char* entryName, const char* source, size_t length);
    // The device's own programs; true when the function was made.
    bool CreateFromSource(int32_t stage, const char* source, size_t length, const char* entryName);

    // Nil when the library does not compile or lacks the entry point.
    mtl::Function* GetFunction(uint64_t remapKey);
    mtl::Function* GetPatchKernel() const { return m_PatchKernel; }
    // Writes the prepared values of the program's stage (the stream of
    // GpuProgramParameters.h) into the bound constant buffers, and binds the
    // stage's textures and buffers. Reads nothing past `size` bytes.
    void ApplyGpuProgram(GfxDeviceMetalBase& device, const GpuProgramParameters& parameters, const uint8_t* values, size_t size);

    // The cached pipeline state of the key, made on first use; nil when it
    // cannot be made (not tried again). The cache keeps the reference.
    mtl::RenderPipelineState* GetPipelineState(const metal::PipeKey& key);

    int32_t GetStage() const { return m_Stage; }
    const std::string& GetSource() const { return m_Source; }
    const std::string& GetEntryName() const { return m_EntryName; }
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const char* label) { m_Label = label != nullptr ? label : ""; }

    // The vertex channels the program reads (bit per channel) and the
    // buffers its parameters take ahead of the vertex streams.
    uint32_t inputChannelMask = 0;
    uint16_t parameterBufferCount = 0;

    uint32_t magic = kMetalProgramMagic;
    uint32_t entryNameOffset = 36;
    uint32_t version = 2;
    uint32_t sourceOffset = 0;
    uint32_t partitionMode = 0;
    uint32_t windingOrder = 0;
    uint32_t maxTessellationFactor = 0;
    uint32_t patchesPerThreadGroup = 0;
    uint32_t tessellationBufferIndex = 0;
    uint64_t factorStepFunction = 0;
    uint64_t patchType = 0;
    int64_t controlPointCount = -1;
    uint32_t controlPointStride = 0;
    uint32_t patchStride = 0;
    // Tessellated drawing in wireframe: 1 as lines, 2 filled and then again
    // as an additive wireframe overlay.
    uint32_t wireframeMode = 0;

private:
    void* CompileLibrary(uint64_t remapKey);

    std::string m_Label;
    std::string m_Source;
    std::string m_EntryName;
    struct RemapKeyHash
    {
        size_t operator()(uint64_t key) const { return MetalRemapKeyHash(key); }
    };
    std::unordered_map<uint64_t, mtl::Function*, RemapKeyHash> m_Functions;
    mtl::Function* m_PatchKernel = nullptr;
    int32_t m_Stage = 0;
    MetalPipelineCache* m_Pipelines = nullptr;
};

// Installs the Metal program class for CreateGpuProgram.
void RegisterGpuProgramMetalClass();

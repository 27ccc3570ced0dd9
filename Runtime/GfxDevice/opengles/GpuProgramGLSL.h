#pragma once

// The OpenGL ES form of one shader program: the stages of one GLSL text
// linked into a GL program, the parameters GL reports for it, a shadow of
// its loose uniforms, and the variants that differ only in the instancing
// array size written into the text (one GL program per size asked for).
// Used only on the thread that owns the GL context.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslSource.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class CallLayerGLES;
struct GfxTextureBinding;

// Creation flag: keep what later instancing variants need to find their
// uniform locations by name.
inline constexpr uint32_t kGlslCreateVariantRemap = 0x2000000u;

// What applying a program's values needs of the device: the CPU copies of
// its constant buffers (which it uploads itself), their bindings, the
// program's textures and its compute buffers. The OpenGL ES device
// implements it; tests record it.
class GlslProgramDeviceGLES
{
public:
    virtual ~GlslProgramDeviceGLES() = default;
    // The device's constant buffer for key (size << 32) | name id, made on
    // the first request; -1 when it cannot have one. Programs ask for each of
    // theirs when they are created (on the real device, when it implements
    // this), so the buffers exist before the first draw.
    virtual int32_t FindProgramConstantBuffer(uint64_t key) = 0;
    virtual void BindProgramConstantBuffer(int32_t slot, int32_t bindingIndex) = 0;
    // Bytes into the buffer's CPU copy; the device compares and marks it dirty.
    virtual void WriteProgramConstantBuffer(int32_t slot, uint32_t offset, const void* data, uint32_t size) = 0;
    // The program's textures (shader stage 1); never called with 0 bindings.
    virtual void SetProgramTextures(int32_t count, const GfxTextureBinding* bindings) = 0;
    // A compute buffer at its binding; counter binding -1 when it has none.
    virtual void BindProgramBuffer(uint32_t handle, int32_t binding, int32_t counterBinding, int32_t counterOffset) = 0;
};

struct GlslProgramVariantGLES
{
    int32_t instancingSize = 0;
    uint32_t program = 0;
    // The apply stamp at which this variant last received its values.
    uint32_t stamp = 0;
    // One per loose value of the parameters, in their order.
    dynamic_array<int32_t> locations{kMemGfxDevice};
    int32_t builtinLocations[kGpuProgramBuiltinMatrixCount] = {-1, -1, -1, -1, -1, -1};
};

// Uniform indices in variant 0's program, by which later variants look
// their locations up by name.
struct GlslVariantRemapGLES
{
    dynamic_array<int32_t> values{kMemGfxDevice};
    int32_t builtins[kGpuProgramBuiltinMatrixCount] = {-1, -1, -1, -1, -1, -1};
    dynamic_array<int32_t> samplers{kMemGfxDevice};
};

// The shadow of the loose uniforms: one entry per loose value, in the
// parameters' order, and its floats (a quiet NaN until first written, so
// any first value differs).
struct GlslUniformCacheGLES
{
    struct Entry
    {
        int32_t name;
        // In floats.
        int32_t offset;
        uint32_t stamp;
    };
    dynamic_array<Entry> entries{kMemGfxDevice};
    dynamic_array<float> shadow{kMemGfxDevice};
};

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Splits, compiles, links and reflects the text with the given call
    // layer (its context current). The reflected parameters go to
    // record.separate, created when absent; the record also gives the
    // shader's name and the creation flags, receives the property names and
    // the vertex channel mask. An empty text makes an inert program.
    GlslGpuProgramGLES(CallLayerGLES& layer, const char* source, GpuProgramCreationData& record);
    ~GlslGpuProgramGLES() override;
    GlslGpuProgramGLES(const GlslGpuProgramGLES&) = delete;
    GlslGpuProgramGLES& operator=(const GlslGpuProgramGLES&) = delete;

    // Labels the GL programs; later variants get the same label.
    void SetDebugName(const char* name);

    // Walks a prepared-values stream (GpuProgramParameters.h) built for
    // layout: loose values into the shadow, stamped when they change;
    // buffer values into the device's constant buffers (bound first when
    // bindConstantBuffers); then the textures and compute buffers.
    void ApplyParameters(uint32_t stamp, const GpuProgramParameters& layout, const uint8_t* stream, size_t size,
                         bool bindConstantBuffers, GlslProgramDeviceGLES& device);
    void ApplyParameters(uint32_t stamp, const GpuProgramParameters& layout, const dynamic_array<uint8_t>& stream,
                         bool bindConstantBuffers, GlslProgramDeviceGLES& device)
    {
        ApplyParameters(stamp, layout, stream.data(), stream.size(), bindConstantBuffers, device);
    }

    // Before a draw: the variant for the instancing size, made current when
    // it changed or the program was re-bound, and the values written since
    // that variant last received them uploaded. stamp is the device's apply
    // counter as it stands (one past the last apply's stamp).
    void BindForDraw(uint32_t stamp, const GpuProgramParameters& layout, int32_t instancingSize);

    // The device sets this each time it makes the program current.
    void MarkForRebind() { m_CurrentVariant |= kRebindBit; }
    bool NeedsRebind() const { return (m_CurrentVariant & kRebindBit) != 0; }

    uint32_t GetVertexChannelMask() const { return m_VertexChannelMask; }
    bool HasStage(int32_t stage) const { return stage >= kGlslStageVertex && stage < kGlslStageSlots && m_StagePresent[stage - 1]; }
    bool HasTessellation() const { return HasStage(kGlslStageHull) || HasStage(kGlslStageDomain); }
    // Engine topology the geometry stage takes (0 without one).
    int32_t GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int32_t GetPatchVertexCount() const { return m_PatchVertexCount; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }

    size_t GetVariantCount() const { return m_Variants.size(); }
    const GlslProgramVariantGLES& GetVariant(size_t index) const { return m_Variants[index]; }
    // Null for a program without variants.
    const GlslProgramVariantGLES* GetCurrentVariant() const;
    // The current variant's GL program, 0 when there is none.
    uint32_t GetGLProgram() const;
    const GlslUniformCacheGLES& GetUniformCache() const { return m_Cache; }
    bool KeepsStageSources() const { return !m_KeptStages[kGlslStageVertex].empty(); }

private:
    static constexpr uint32_t kRebindBit = 0x80000000u;
    size_t CurrentIndex() const { return m_CurrentVariant & ~kRebindBit; }
    void SetCurrentIndex(size_t index) { m_CurrentVariant = (m_CurrentVariant & kRebindBit) | (uint32_t)index; }
    bool EnsureInstancingVariant(int32_t size);
    void CopyVariantUniformLocations(GlslProgramVariantGLES& variant);
    void MakeCurrent(const GlslProgramVariantGLES& variant, uint32_t clipMask);
    void DeleteVariants();

    CallLayerGLES& m_Layer;
    std::vector<GlslProgramVariantGLES> m_Variants;
    uint32_t m_CurrentVariant = 0;
    core::string m_KeptStages[kGlslStageSlots];
    dynamic_array<size_t> m_InstancingPositions[kGlslStageSlots];
    GlslVariantRemapGLES* m_Remap = nullptr;
    core::string m_DebugName;
    bool m_StagePresent[5] = {};
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertexCount = 0;
    GlslUniformCacheGLES m_Cache;
    uint32_t m_ClipDistanceMask = 0;
    uint32_t m_VertexChannelMask = 0;
};

// The generic program creation's constructor for the OpenGL ES family, on
// the current call layer; null when there is none.
GpuProgram* CreateGlslGpuProgramGLES(int32_t programType, const char* source, GpuProgramCreationData* record);
// Installs it (the device does at start-up); returns the one it replaces.
GpuProgramClassConstructor InstallGlslGpuProgramClass();

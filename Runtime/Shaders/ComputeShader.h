#pragma once

// Precompiled compute programs for several renderers, exposed as kernels:
// found by name, given values, textures and buffers, and dispatched. What a
// kernel needs and nobody set is fetched from a property sheet at dispatch.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/serialize/SerializeTraits.h"

struct GlobalShaderState;

// Names are property ids in memory and their texts in the file.
template<class TransferFunction>
void TransferComputePropertyName(TransferFunction& transfer, int32_t& id, const char* fieldName)
{
    core::string text(kMemString);
    if (!transfer.IsReading() && id != -1)
        text = FastPropertyName::GetName(id);
    if (transfer.Transfer(text, fieldName) && transfer.IsReading())
        FastPropertyName::Init(id, text.c_str());
}

struct ComputeShaderResource
{
    int32_t name = -1;
    int32_t generatedName = -1;
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    // Filled by the device; never stored.
    uint64_t deviceValue = ~0ull;
    int32_t texDimension = -1;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferComputePropertyName(transfer, name, "name");
        TransferComputePropertyName(transfer, generatedName, "generatedName");
        TRANSFER(bindPoint);
        TRANSFER(samplerBindPoint);
        TRANSFER(texDimension);
    }
};

struct ComputeShaderBuiltinSampler
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(sampler);
        TRANSFER(bindPoint);
    }
};

struct ComputeShaderParam
{
    int32_t name = -1;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    // Matrices take one 16-byte register per column, array elements are
    // padded to 16 bytes.
    // In 64 bits: the counts come from the file.
    int64_t ByteSize() const;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferComputePropertyName(transfer, name, "name");
        TRANSFER(type);
        TRANSFER(offset);
        TRANSFER(arraySize);
        TRANSFER(rowCount);
        TRANSFER(colCount);
    }
};

struct ComputeShaderCB
{
    int32_t name = -1;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferComputePropertyName(transfer, name, "name");
        TRANSFER(byteSize);
        TRANSFER(params);
    }
};

// Stored with its count, always three on write; a reader keeps the first
// three of a longer list and still consumes all of it.
struct ComputeThreadGroupSizeList : std::vector<uint32_t>
{
};

template<>
struct SerializeContainerTraits<ComputeThreadGroupSizeList>
{
    static constexpr bool kIsContainer = true;
    typedef uint32_t value_type;
    static const char* GetTypeString() { return "staticvector"; }
    static void Resize(ComputeThreadGroupSizeList& c, size_t n) { c.resize(n); }
};

struct ComputeShaderKernel
{
    int32_t name = -1;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;
    uint32_t threadGroupSize[3] = {0, 0, 0};

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferComputePropertyName(transfer, name, "name");
        TRANSFER(cbs);
        TRANSFER(textures);
        TRANSFER(builtinSamplers);
        TRANSFER(inBuffers);
        TRANSFER(outBuffers);
        transfer.Transfer(code, "code", kFieldMetaRecorded);
        ComputeThreadGroupSizeList sizes;
        sizes.assign(threadGroupSize, threadGroupSize + 3);
        if (transfer.Transfer(sizes, "threadGroupSize") && transfer.IsReading())
            for (size_t i = 0; i < 3; ++i)
                threadGroupSize[i] = i < sizes.size() ? sizes[i] : 0;
    }
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
    bool resourcesResolved = false;

    static const char* GetTypeString() { return "ComputeShaderVariant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(targetRenderer);
        TRANSFER(targetLevel);
        TRANSFER(kernels);
        TRANSFER(constantBuffers);
        TRANSFER(resourcesResolved);
        transfer.Align();
    }
};

enum
{
    kComputeMaxConstantBuffers = 16,
    // The largest constant buffer any device binds; a stored size above it
    // is damaged data.
    kComputeMaxConstantBufferSize = 65536,
    kComputeMaxTextures = 64,
    kComputeMaxBuiltinSamplers = 32,
    kComputeMaxInBuffers = 32,
    kComputeMaxOutBuffers = 8,
};

// A 24-byte uniform record the OpenGL-family devices fill; it starts with
// the uniform's name id.
struct ComputeUniformRecord
{
    int32_t name;
    int32_t words[5];
};

struct ComputeKernelState
{
    ComputeProgram* program = nullptr;
    int32_t cbBindPoints[kComputeMaxConstantBuffers];
    int32_t textureBindPoints[kComputeMaxTextures];
    int32_t textureSamplerBindPoints[kComputeMaxTextures];
    int32_t textureIds[kComputeMaxTextures];
    int32_t textureDimensions[kComputeMaxTextures];
    uint32_t builtinSamplerValues[kComputeMaxBuiltinSamplers];
    int32_t builtinSamplerBindPoints[kComputeMaxBuiltinSamplers];
    int32_t bufferBindPoints[kComputeMaxInBuffers];
    uint64_t bufferDeviceValues[kComputeMaxInBuffers];
    uint32_t bufferHandles[kComputeMaxInBuffers];
    int32_t uavBindPoints[kComputeMaxOutBuffers];
    uint64_t uavDeviceValues[kComputeMaxOutBuffers];
    uint32_t uavBufferHandles[kComputeMaxOutBuffers];
    int32_t uavTextureIds[kComputeMaxOutBuffers];
    int32_t uavTextureDimensions[kComputeMaxOutBuffers];
    uint8_t uavMipLevels[kComputeMaxOutBuffers];
    std::vector<ComputeUniformRecord> uniforms;
    // The kernel's counts after the limits.
    int32_t cbCount = 0;
    int32_t textureCount = 0;
    int32_t builtinSamplerCount = 0;
    int32_t inBufferCount = 0;
    int32_t outBufferCount = 0;

    ComputeKernelState();
};

class ComputeShader : public NamedObject
{
    DECLARE_RUNTIME_TYPE(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ComputeShader(MemLabelId label);
    ~ComputeShader() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(variants);
        transfer.Align();
    }

    // Renderer 24 asks for the current device; never null.
    ComputeShaderVariant& GetCompatibleVariant(int32_t renderer, int32_t level);
    void CreateKernels();
    void DestroyGpuObjects();
    void FreeRuntimeData();

    int32_t FindKernel(int32_t name);
    bool SetValueParam(int32_t name, int32_t byteSize, const void* data, bool fromSheet);
    bool SetTextureParam(int32_t kernel, int32_t name, int32_t textureId, int32_t dimension, uint8_t mipLevel, bool fromSheet,
                         bool missingRandomWrite);
    bool SetBufferParam(int32_t kernel, int32_t name, uint32_t bufferHandle, bool fromSheet);
    bool DispatchComputeShader(int32_t kernel, int32_t x, int32_t y, int32_t z, const GlobalShaderState* context);
    bool DispatchComputeShaderIndirect(int32_t kernel, uint32_t argumentBuffer, uint32_t argumentOffset,
                                       const GlobalShaderState* context);

    int32_t GetKernelCount() const { return (int32_t)m_KernelStates.size(); }
    const ComputeKernelState& GetKernelState(int32_t kernel) const { return m_KernelStates[(size_t)kernel]; }
    const std::vector<uint8_t>& GetConstantBlock() const { return m_CBBlock; }
    uint32_t GetConstantDirtyMask() const { return m_CBDirtyMask; }
    int32_t GetConstantBufferOffset(int32_t index) const { return (int32_t)m_CBOffsets[index]; }
    int32_t GetLaidOutConstantBufferCount() const { return m_CBCount; }

    std::vector<ComputeShaderVariant> variants;

private:
    struct UnsetEntry
    {
        int32_t kind;
        int32_t count;
    };
    typedef std::map<int32_t, UnsetEntry> UnsetMap;

    // The current variant when the run-time part was built from it, else
    // null (the device changed without a new load).
    const ComputeShaderVariant* BuiltVariant();
    void TakeProgramReflection(GfxDevice& device, ComputeShaderVariant& variant, ComputeShaderKernel& kernel, ComputeKernelState& state);
    bool PrepareDispatch(int32_t kernel, const GlobalShaderState* context);
    void FetchUnsetValues(int32_t kernel, const GlobalShaderState& context);
    bool ValidateKernel(int32_t kernel);
    void ReportUnset(int32_t kernel, int32_t name);

    int32_t m_BuiltVariant = -1;
    std::vector<ComputeKernelState> m_KernelStates;
    std::vector<uint8_t> m_CBBlock;
    int32_t m_CBTotalSize = 0;
    uint32_t m_CBDirtyMask = 0;
    // The variant's constant buffers laid out, at most 16.
    int32_t m_CBCount = 0;
    uint32_t m_CBOffsets[kComputeMaxConstantBuffers] = {};
    uint32_t m_CBSizes[kComputeMaxConstantBuffers] = {};
    ComputeConstantBuffer* m_CBHandles[kComputeMaxConstantBuffers] = {};
    UnsetMap m_UnsetConstants;
    std::vector<UnsetMap> m_UnsetResources;
};

// Whether the texture with this id has no storage a kernel could sample (a
// memoryless render texture); such a texture is never bound. Installed by
// the texture area; without it every texture binds. Returns the previous one.
typedef bool (*ComputeTextureStorageQuery)(int32_t textureId);
ComputeTextureStorageQuery SetComputeTextureStorageQuery(ComputeTextureStorageQuery query);

void RegisterComputeShaderType();

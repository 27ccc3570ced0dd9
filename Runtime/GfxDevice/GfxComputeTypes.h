#pragma once

// The record a compute dispatch hands the device: every pointer points into
// the kernel's own binding tables, so the device reads them in place.

#include <cstdint>
#include <vector>

struct ComputeResourceBindings
{
    int32_t textureCount = 0;
    const int32_t* textureIds = nullptr;
    const int32_t* textureDimensions = nullptr;
    const int32_t* textureBindPoints = nullptr;
    const int32_t* textureSamplerBindPoints = nullptr;
    int32_t builtinSamplerCount = 0;
    const uint32_t* builtinSamplerValues = nullptr;
    const int32_t* builtinSamplerBindPoints = nullptr;
    int32_t bufferCount = 0;
    const uint32_t* bufferHandles = nullptr;
    const int32_t* bufferBindPoints = nullptr;
    const uint64_t* bufferDeviceValues = nullptr;
    int32_t uavCount = 0;
    const uint32_t* uavBufferHandles = nullptr;
    const int32_t* uavTextureIds = nullptr;
    const int32_t* uavTextureDimensions = nullptr;
    const uint8_t* uavMipLevels = nullptr;
    const int32_t* uavBindPoints = nullptr;
    const uint64_t* uavDeviceValues = nullptr;
};

// Where each constant buffer of a compute shader lies in the block handed to
// UpdateComputeConstantBuffers, and where the kernel being dispatched binds
// it (below 0: that kernel does not use the buffer).
struct ComputeConstantBufferLayout
{
    const uint32_t* offsets = nullptr;
    const uint32_t* sizes = nullptr;
    const int32_t* bindPoints = nullptr;
};

// A loose uniform of a compute program, as the devices that set values by
// name (the OpenGL family) read it from the program. Names are property-name ids.
struct ComputeProgramReflection
{
    struct Uniform
    {
        int32_t name;
        // 0 float, 1 int, 2 uint.
        int32_t type;
        int32_t location;
        int32_t arraySize;
        int32_t columns;
        int32_t rows;
    };
};

struct ComputeProgram;

// What sets the loose uniforms of compute programs on the devices that have
// them (the OpenGL family); a device installs it with
// GfxDevice::SetComputeUniformTarget.
class ComputeUniformTarget
{
public:
    // The uniform's element type is 0 float, 1 int, 2 uint; its array size
    // is at least 1. Byte size / 4 elements are given.
    virtual void SetComputeUniform(ComputeProgram* program, const ComputeProgramReflection::Uniform& uniform, uint32_t byteSize,
                                   const void* data) = 0;

protected:
    ~ComputeUniformTarget() = default;
};

struct ComputeShaderKernel;
struct ComputeShaderCB;
struct ComputeUniformRecord;

// The resource description BindComputeProgramResources takes: the lists of
// the kernel that a device reading its program fills (the kernel's own
// resource lists, the shader's constant buffers, the kernel's loose uniforms).
struct ComputeResourceDesc
{
    ComputeShaderKernel* kernel = nullptr;
    std::vector<ComputeShaderCB>* constantBuffers = nullptr;
    std::vector<ComputeUniformRecord>* globals = nullptr;
};

// Bit 31 of a UAV bind point: a texture rather than a buffer is bound there.
inline constexpr uint32_t kComputeUavTextureBit = 0x80000000u;

#pragma once

// Instancing: the process-wide capability flags, the two instancing
// keywords, the sixteen built-in per-instance values and the layout of one
// pass's instanced data (which constant buffers hold per-instance arrays,
// which properties they hold and where, how many instances a batch takes).
// A layout is built once per pass from its programs' parameters and read by
// the instanced draws and the per-instance fill.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class ShaderPropertySheet;
struct GpuProgramParameters;
struct GraphicsCaps;
struct ShaderKeywordSet;
class SharedMaterialData;

enum InstancingCapsFlag : uint32_t
{
    kInstancingSupported = 1,
    // Instanced arrays may be sized at run time.
    kInstancingFlexibleArraySize = 2,
    // With flexible sizes, batch counts round up to a multiple of 32.
    kInstancingRoundBatchCount = 4,
    // With flexible sizes, buffers are sized to the bytes used.
    kInstancingExactBufferSize = 8,
};

enum
{
    kInstancingBuiltinCount = 16,
    kInstancingNotBuiltin = 255,
    kInstancingMaxConstantBufferSize = 65536,
    kInstancingNoInstances = -1,
};

uint32_t GetInstancingCapsFlags();
uint32_t GetMaxInstancingConstantBufferSize();
uint32_t GetMaxRuntimeArrayInstances();

// From the final capabilities of the device of the renderer.
void InitInstancingCaps(const GraphicsCaps& caps, int32_t renderer);
// Bit 0.
bool IsInstancingSupported();
// Bits 1 and 2 both.
bool IsGLInstancingSupported();

// Mode 1: instancing on; 2: procedural instancing on; else both off.
void SetInstancingKeywords(ShaderKeywordSet& keywords, int32_t mode);
inline ShaderKeywordSet& ReturnArgument(ShaderKeywordSet& keywords) { return keywords; }

struct InstancingBuiltin
{
    // The value's own name, under which properties store it.
    int32_t sourceName;
    // The array name a shader declares.
    int32_t arrayName;
    int32_t groupSize;
    int32_t components;
    const char* typeName;
};
const InstancingBuiltin& GetInstancingBuiltin(int32_t index);
// "vezoz_BaseInstanceID": the first array element of a draw.
int32_t GetBaseInstanceIdName();

// Type byte: bits 0-3 the data type, bits 4-5 the shape.
enum InstancedDataType : uint8_t
{
    kInstancedFloat = 0,
    kInstancedHalf = 1,
    kInstancedInteger = 2,
};
enum InstancedShape : uint8_t
{
    kInstancedScalar = 0,
    kInstancedVector = 1,
    kInstancedMatrix = 2,
};

struct InstancedProperty
{
    int32_t name;
    uint8_t buffer;
    uint8_t builtin;
    uint8_t type;
    uint8_t components;
    uint16_t offset;
    uint16_t stride;

    uint8_t DataType() const { return type & 0x0F; }
    uint8_t Shape() const { return (type >> 4) & 0x03; }
    // Bytes of one instance's value.
    uint32_t Size() const;
};

// Kind 0 scalar, 1 vector, 2 matrix for instanced names; 3 for plain uniforms.
struct InstancingPropertyKind
{
    int32_t name;
    int32_t kind;
};
enum { kInstancingKindUniform = 3 };

struct InstancingLayout
{
    bool flexibleArraySize = false;
    // 0xFFFFFFFF: the pass has no instanced property.
    uint32_t maxInstances = 0xFFFFFFFFu;
    uint32_t builtinMask = 0;
    // Supplies the defaults; set by the render loop, not owned.
    const SharedMaterialData* sharedMaterial = nullptr;
    dynamic_array<InstancingPropertyKind> propertyKinds{kMemTempAlloc};
    // Per buffer: (byte size << 32) | name id.
    dynamic_array<uint64_t> bufferKeys{kMemTempAlloc};
    dynamic_array<int32_t> largestPropertyOfBuffer{kMemTempAlloc};
    // Sorted by (buffer, offset).
    dynamic_array<InstancedProperty> properties{kMemTempAlloc};
    uint32_t contiguousGroupMask = 0;

    int32_t AddConstantBuffer(uint64_t key);
    // Null when the member is not instanced (unsupported type) or another
    // property already lies at that offset.
    InstancedProperty* AddProperty(int32_t name, int32_t buffer, int32_t parameterType, int32_t rows, int32_t columns,
                                   int32_t stride, int32_t offset);
};

void InitInstancingLayout(InstancingLayout& layout);
void ResetInstancingLayout(InstancingLayout& layout);
// programs: the pass's six stage slots, null where a stage has no program.
void BuildInstancingLayout(InstancingLayout& layout, const GpuProgramParameters* const programs[6]);
// Whether a renderer's own sheet can be served from the instanced arrays.
bool IsPropertySheetInstancingCompatible(const InstancingLayout& layout, const ShaderPropertySheet& sheet);

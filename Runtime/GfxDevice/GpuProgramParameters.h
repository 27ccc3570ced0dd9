#pragma once

// What a GPU program reads: loose values, constant buffers (with their values
// and struct arrays), textures, random-write textures, buffers and inline
// samplers, all by property-name id. Built once when the program is made,
// read-only afterwards. Before a draw the values are resolved into the
// prepared-values stream, which the device applies by parameter index:
//
//   value group (the loose one, then one per constant buffer):
//     per written parameter i: word (count << 16) | i, then count elements
//     of 4, 16 or 64 bytes; the group ends with the word 0xFFFF
//   textures:  count word, then 16-byte bindings
//   buffers:   per written buffer j: the words j and its value; then 0xFFFFFFFF
//   samplers:  count word, then 8-byte entries

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
class ShaderPropertySheet;
struct BuiltinShaderParamValues;

enum
{
    kGpuProgramBuiltinMatrixCount = 6,
    kGpuProgramChannelTableSize = 14,
    // The header word keeps an element count in its upper 16 bits.
    kGpuProgramMaxArraySize = 0xFFFF,
    kGpuProgramGroupEnd = 0xFFFF,
    kGpuProgramBufferListEnd = -1,
};

// Constant-buffer kinds.
enum GpuProgramBufferKind : int32_t
{
    kGpuProgramBufferOrdinary = 0,
    // Names beginning with "VezozInstancing": per-instance arrays.
    kGpuProgramBufferInstancing = 1,
    // Buffers the engine fills itself; they never take values.
    kGpuProgramBufferSpecial = 2,
};

struct GpuProgramParameters
{
    struct ValueParameter
    {
        int32_t name;
        // Register or byte offset.
        int32_t index;
        // 0 for a non-array.
        int32_t arraySize;
        int32_t type;
        uint8_t rows;
        uint8_t columns;
        // Bit 0: declared as a matrix; bit 1: a matrix the program declares
        // as an array of vectors.
        uint8_t matrixFlag;
    };

    struct StructMember
    {
        int32_t name;
        int32_t offset;
        int32_t type;
        uint8_t rows;
        uint8_t columns;
    };

    struct StructParameter
    {
        int32_t name;
        int32_t offset;
        int32_t stride;
        int32_t arraySize;
        dynamic_array<StructMember> members{kMemDynamicArray};
    };

    struct ConstantBufferParameter
    {
        int32_t name = -1;
        dynamic_array<ValueParameter> values{kMemDynamicArray};
        std::vector<StructParameter> structs;
        int32_t size = 0;
        int32_t bindPoint = -1;
        int32_t kind = kGpuProgramBufferOrdinary;
        int32_t scalarCount = 0;
        int32_t vectorCount = 0;
        int32_t matrixCount = 0;
    };

    struct TextureParameter
    {
        int32_t name;
        int32_t index;
        int32_t samplerIndex;
        // The low byte goes to the texture binding (multisampled sampler).
        int32_t extra;
        // 1 accepts any dimension.
        int32_t dimension;
    };

    struct RandomWriteTextureParameter
    {
        int32_t name;
        int32_t index;
        int32_t second;
    };

    struct BufferParameter
    {
        int32_t name;
        int32_t index;
        int32_t first;
        int32_t second;
    };

    // Where the program reads one of the built-in per-draw matrices.
    struct BuiltinMatrixSlot
    {
        int32_t offset = -1;
        uint16_t rows = 0;
        uint16_t columns = 0;
        // (buffer size << 32) | buffer name id when it lies in a buffer.
        uint64_t bufferKey = 0;
        uint8_t flag = 0;
    };

    int32_t scalarCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
    int32_t preparedSize = 0;
    dynamic_array<ValueParameter> values{kMemDynamicArray};
    std::vector<TextureParameter> textures;
    std::vector<RandomWriteTextureParameter> randomWriteTextures;
    dynamic_array<BufferParameter> buffers{kMemDynamicArray};
    dynamic_array<uint64_t> samplers{kMemDynamicArray};
    std::vector<ConstantBufferParameter> constantBuffers;
    BuiltinMatrixSlot builtinMatrices[kGpuProgramBuiltinMatrixCount];

    // Builders. Names are registered as property-name ids; outNames, when
    // given, receives every id that is not a built-in name. A buffer index
    // of -1 means loose, a struct index of -1 not in a struct. A parameter
    // that names a buffer or struct the program lacks, or whose array size
    // the stream cannot carry, is refused (false) and nothing is added.
    bool AddVectorParameter(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columns,
                            int32_t bufferIndex, int32_t structIndex, dynamic_array<int32_t>* outNames = nullptr);
    // flags bit 0: the matrix flag; bit 1: declared as an array of vectors
    // (kept on the value and on a built-in slot).
    bool AddMatrixParameterWithFlags(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows,
                                     int32_t columns, int32_t bufferIndex, int32_t structIndex, uint32_t flags,
                                     dynamic_array<int32_t>* outNames = nullptr);
    bool AddMatrixParameter(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows, int32_t columns,
                            int32_t bufferIndex, int32_t structIndex, dynamic_array<int32_t>* outNames = nullptr);
    void AddTextureParameter(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension, int32_t extra,
                             dynamic_array<int32_t>* outNames = nullptr);
    void AddRandomWriteTextureParameter(const char* name, int32_t index, int32_t second, dynamic_array<int32_t>* outNames = nullptr);
    void AddBufferParameter(const char* name, int32_t index, int32_t first, int32_t second, dynamic_array<int32_t>* outNames = nullptr);
    // The buffer's kind follows from its name; returns its index.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t bindPoint, dynamic_array<int32_t>* outNames = nullptr);
    // Returns the struct's index in the buffer, -1 when there is no such buffer.
    int32_t AddStructParameter(int32_t bufferIndex, const char* name, int32_t offset, int32_t stride, int32_t arraySize,
                               dynamic_array<int32_t>* outNames = nullptr);
    void AddSampler(uint32_t first, uint32_t second) { samplers.push_back(((uint64_t)first << 32) | second); }
};

// Sorts and counts the values (loose and per buffer) and computes preparedSize.
void FinishGpuProgramParameters(GpuProgramParameters& parameters);

// Where a recorded value lies in the stream, so a display-list recording
// can patch it later. Lists by group: 0 scalars, 1 vectors, 2 matrices,
// 3 textures, 4 buffers.
struct GpuProgramValuePatch
{
    uint32_t streamOffset;
    int32_t name;
    int32_t count;
    int32_t available;
};

struct GpuProgramPatchRecorder
{
    dynamic_array<GpuProgramValuePatch> lists[5];
};

// Where the prepared values come from: the material's sheet, the global
// sheet, then the built-in values and defaults.
struct GpuProgramValueLookup
{
    const BuiltinShaderParamValues* builtins = nullptr;
    const ShaderPropertySheet* material = nullptr;
    const ShaderPropertySheet* global = nullptr;
};

// Every parameter, texture, buffer and sampler of the program. With a
// recorder, values resolved from the global sheet, the built-ins or not at
// all are recorded; outFlag (when given) is set when a texture was not found.
void PrepareParameterValues(const GpuProgramParameters& parameters, const GpuProgramValueLookup& lookup,
                            dynamic_array<uint8_t>& stream, GpuProgramPatchRecorder* recorder, bool* outFlag);
// Only what the one sheet holds; no samplers.
void PrepareParameterValuesFromSheet(const GpuProgramParameters& parameters, const ShaderPropertySheet& sheet,
                                     dynamic_array<uint8_t>& stream);

// Read a texture or sampler list at the position, hand it to the device and
// return the position after it.
size_t ApplyTextureBindings(const dynamic_array<uint8_t>& stream, size_t position, GfxDevice& device, int32_t stage);
size_t ApplySamplerEntries(const dynamic_array<uint8_t>& stream, size_t position, GfxDevice& device, int32_t stage);

// The record passed to program creation: the parameters the loader read,
// a separate record for programs that reflect their own, and what Metal
// programs copy.
struct GpuProgramCreationData
{
    GpuProgramParameters* separate = nullptr;
    GpuProgramParameters parameters;
    int32_t programKey = -1;
    int32_t channelTable[kGpuProgramChannelTableSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Programs that compile their own text: the shader's name for messages
    // (null: unknown), creation flags, the list that receives the property
    // names they read (may be null), and the vertex channels they read.
    const char* shaderName = nullptr;
    uint32_t creationFlags = 0;
    dynamic_array<int32_t>* propertyNames = nullptr;
    uint32_t vertexChannelMask = 0;
    // Bytes of the source when it is a binary blob that may hold zeros; 0
    // when the source is a zero-terminated text.
    size_t sourceLength = 0;
};

// Whether programs may take parameters inside struct arrays (set at graphics start-up).
bool StructParametersEnabled();
void SetStructParametersEnabled(bool enabled);

// A record from the global allocator, for a program that reflects its parameters.
GpuProgramParameters* CreateGpuProgramParameters();
void InitGpuProgramParametersHolder(GpuProgramCreationData& holder);
void DestroyGpuProgramParametersHolder(GpuProgramCreationData& holder);

/*
 * Fixes the byte layout that the writer and the reader of the command stream must agree on, so
 * reordering, widening or inserting a field changes the stream format for both. Some records name
 * objects by 32-bit indices and ids, others carry raw pointers, and the pointers raise a record's
 * alignment to 8 on 64-bit targets. Commands with variable data keep a count in a fixed header and
 * let the data follow it. The macro and the layout query at the end concern the fixed part, so a
 * reader has to add the variable bytes itself.
 */
#pragma once

// The payload records of the command stream, field for field. Each command
// is a 4-byte kind at a 4-aligned offset, then its payload at the next 4- or
// (for records holding pointers) 8-aligned offset. A payload's length is the
// end of its last field; the next command starts 4-aligned after it.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

// Holds plain integers and no pointer, so copying the bytes of a stream keeps it meaningful as
// long as the copied lists keep their order.
struct RenderCommandTableRef
{
    int32_t index;
    int32_t builtinType;
    int32_t nameID;
};

// The same 12 bytes as the table reference but in another field order, with the built-in type
// first. Reading one as the other compiles through a cast and silently swaps the fields.
struct RenderCommandInstanceRef
{
    int32_t builtinType;
    int32_t nameID;
    int32_t instanceID;
};

struct RenderCommandRect
{
    float x, y, width, height;
};

// Sub-mesh and pass share one 4-byte slot, so neither can exceed 32767; the fields pack to 4 + 2 +
// 2 + 4 = 12 bytes with no gap.
struct RCDrawRenderer { int32_t material; int16_t subMesh; int16_t pass; int32_t drawEntry; };
struct RCDrawMesh { Matrix4x4f matrix; int32_t material; int16_t subMesh; int16_t pass; int32_t sheet; int32_t drawEntry; };
struct RCDrawProcedural { Matrix4x4f matrix; int32_t material; int32_t pass; int32_t topology; int32_t vertexCount; int32_t instanceCount; int32_t sheet; };
struct RCDrawProceduralIndirect { Matrix4x4f matrix; int32_t material; int32_t pass; int32_t topology; int32_t argsBuffer; int32_t argsOffset; int32_t sheet; };
struct RCDrawMeshInstanced { int32_t material; int16_t subMesh; int16_t pass; int32_t sheet; int32_t drawEntry; };
struct RCDrawMeshInstancedIndirect { int32_t material; int16_t subMesh; int16_t pass; int32_t argsBuffer; int32_t argsOffset; int32_t sheet; int32_t drawEntry; };
// Followed by byteCount bytes.
struct RCSetComputeValueParam { int32_t shader; int32_t nameID; int32_t byteCount; };
struct RCSetComputeTextureParam { int32_t shader; int32_t kernel; int32_t nameID; int32_t texture; int32_t builtinType; int32_t targetNameID; int32_t mip; };
struct RCSetComputeBufferParam { int32_t shader; int32_t kernel; int32_t nameID; int32_t buffer; };
struct RCDispatchCompute { int32_t shader; int32_t kernel; int32_t x, y, z; int32_t indirectBuffer; int32_t indirectOffset; };
// With 8-byte pointers the last field ends at byte 20 while sizeof is 24, so stepping by sizeof
// would overshoot the next command.
struct RCCopyCounterValue { void* source; void* destination; int32_t destinationOffset; };
struct RCSetRenderTarget { RenderCommandTableRef target; int32_t mip; int32_t face; int32_t slice; uint8_t colorLoad, colorStore, depthLoad, depthStore; };
// Color slot i is spread over indices[i], builtinTypes[i] and nameIDs[i] instead of being a nested
// reference. The arrays have eight slots, so colorCount must stay within 0..8, and the record
// takes its full 144 bytes even for one color target.
struct RCSetRenderTargetMulti
{
    int32_t colorCount;
    int32_t indices[8];
    int32_t builtinTypes[8];
    int32_t nameIDs[8];
    RenderCommandTableRef depth;
    int32_t mip, face, slice;
    uint8_t colorLoad[8];
    uint8_t colorStore[8];
    uint8_t depthLoad, depthStore;
    uint8_t padding[2];
};
struct RCSetRandomWriteTarget { int32_t index; RenderCommandTableRef target; };
// The explicit padding fills bytes 5 to 7, which puts the pointer at offset 8.
struct RCSetRandomWriteTargetBuffer { int32_t index; uint8_t keepCounter; uint8_t padding[3]; void* buffer; };
struct RCSetViewport { RenderCommandRect rect; };
struct RCCopyTexture
{
    RenderCommandTableRef source;
    int32_t sourceElement, sourceMip, sourceX, sourceY, width, height;
    RenderCommandTableRef destination;
    int32_t destinationElement, destinationMip, destinationX, destinationY;
    int32_t mode;
};
struct RCConvertTexture { int32_t source; int32_t sourceElement; int32_t destination; int32_t destinationElement; };
struct RCBlit { RenderCommandTableRef source; RenderCommandTableRef destination; int32_t material; int32_t pass; float scale[2]; float offset[2]; };
struct RCClearRenderTarget { ColorRGBAf color; int32_t flags; float depth; int32_t stencil; };
// The description as the temporary pool takes it, eleven ints.
struct RCGetTemporaryRT { int32_t nameID; int32_t desc[11]; int32_t filterMode; uint8_t useDeviceStereo; uint8_t padding[3]; };
struct RCNameOnly { int32_t nameID; };
struct RCSetGlobalFloat { int32_t nameID; float value; };
struct RCSetGlobalVector { int32_t nameID; Vector4f value; };
struct RCSetGlobalMatrix { int32_t nameID; Matrix4x4f value; };
struct RCSetGlobalTexture { int32_t nameID; RenderCommandTableRef texture; };
struct RCSetGlobalInt { int32_t nameID; int32_t value; };
// Followed by count floats, Vector4f or Matrix4x4f.
struct RCSetGlobalArray { int32_t nameID; int32_t count; };
struct RCSetShaderKeyword { int32_t keyword; uint8_t enable; uint8_t padding[3]; };
struct RCSetViewProjectionMatrices { Matrix4x4f projection; Matrix4x4f view; uint8_t setProjection; uint8_t setView; uint8_t padding[2]; };
struct RCSetGlobalDepthBias { float bias; float slopeBias; };
struct RCSetShadowSamplingMode { RenderCommandTableRef target; int32_t mode; };
struct RCIssuePluginEvent { void* callback; int32_t eventID; };
struct RCReserved { uint8_t bytes[8]; };
// The stream stores the bare address; what keeps the fence alive is the reference taken by
// RenderingCommandBuffer::AddGPUFence.
struct RCGPUFence { void* fence; int32_t stage; };
struct RCGenerateMips { int32_t texture; };
struct RCResolveAntiAliasedSurface { int32_t source; int32_t target; };
struct RCIssuePluginEventAndData { void* callback; int32_t eventID; void* data; };
struct RCIssuePluginCustomBlit { void* callback; int32_t command; RenderCommandInstanceRef source; RenderCommandInstanceRef destination; int32_t argument; int32_t flags; };
struct RCIssuePluginCustomTextureUpdate { void* callback; int32_t first; int32_t second; uint8_t layout; };
struct RCSetInvertCulling { uint8_t invert; };
struct RCRequestBufferReadback { void* buffer; int32_t size; int32_t offset; void* callback; };
// Offset and extent alternate per axis here, unlike RCCopyTexture, where both source offsets come
// before width and height.
struct RCRequestTextureReadback { void* texture; int32_t mip, x, width, y, height, z, depth, format; void* callback; };

// Measures up to the end of the named field, leaving out the tail padding that sizeof includes:
// RCIssuePluginEvent gives 8 + 4 = 12 on a 64-bit target, not 16. The null pointer is never
// dereferenced, because sizeof does not evaluate its operand.
#define VZ_PAYLOAD_END(type, last) (offsetof(type, last) + sizeof(((type*)nullptr)->last))

// Fixed payload length and alignment of a kind (variable parts come after);
// false for a kind outside 0..49.
bool GetRenderCommandPayloadLayout(int32_t kind, uint32_t& length, uint32_t& alignment);

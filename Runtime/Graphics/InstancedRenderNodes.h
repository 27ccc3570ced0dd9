#pragma once

// Instanced drawing of a run of render nodes that share mesh, material and
// pass: the instances are cut into batches that fit the layout's arrays, a
// job fills each batch's constant-buffer blocks from the nodes (their
// matrices, LOD fade, rendering layer, sprite data, probe units and
// per-renderer properties, the material's values as the fallback), and each
// run of instances with one draw state is drawn with its base instance.

#include <cstdint>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/ShaderInstancing.h"

class Mesh;
class RenderNodeQueue;
struct InstancingDrawValues;
class ShaderPropertySheet;
struct BatchRecord;
struct RenderNode;

// The per-instance input of the render-node path: unitsPerInstance 16-byte
// units per instance, unit 0 naming the node {node index, sub-mesh}, the
// others float4 values the render loop filled.
struct InstanceSourceData
{
    uint32_t groupExclusionMask = 0;
    const BatchRecord* units = nullptr;
    uint32_t unitsPerInstance = 1;
    uint32_t shUnit = 0;
    uint32_t occlusionUnit = 0;
    uint32_t lightmapUnit = 0;
    const RenderNode* nodes = nullptr;
};

// The units of one instance from the layout's built-ins: the seven
// coefficient vectors, probe occlusion, the two lightmap scale-offsets.
void LayOutInstanceUnits(uint32_t builtinMask, InstanceSourceData& source);

// Writes instances first .. first + count - 1 of the source into elements
// 0 .. count - 1 of the blocks (one per constant buffer of the layout).
void FillInstancesFromRenderNodes(const InstancingLayout& layout, uint8_t* const* blocks, uint32_t first, uint32_t count,
                                  const ShaderPropertySheet* material, const InstanceSourceData& source);

// What a run draws with, as the setup callback prepares it for a node.
struct InstancedDrawSetup
{
    GfxBuffer* indexBuffer = nullptr;
    GfxVertexStream streams[4];
    int32_t streamCount = 0;
    VertexDeclaration* declaration = nullptr;
    GfxDrawRange range;
};
// False when the run cannot be drawn.
typedef bool InstancedNodeSetupFunc(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh,
                                    InstancedDrawSetup& out, void* userData);

// units holds unitCount 16-byte units (unitsPerInstance per instance, as the
// layout's built-ins ask).
void DrawInstancedRenderNodes(const InstancingLayout& layout, const RenderNodeQueue& queue, const BatchRecord* units, uint32_t unitCount,
                              int32_t channels, InstancedNodeSetupFunc* setup, void* userData);

// Explicit instanced drawing of one sub-mesh: the instances are the
// elements of "vezoz_ObjectToWorldArray" in the caller's sheet (none, no
// draw), filled from its arrays and the draw values. False when the sub-mesh
// cannot be prepared.
bool DrawInstancedMesh(const InstancingLayout& layout, const ShaderPropertySheet* sheet, const InstancingDrawValues& values, Mesh& mesh,
                       uint32_t channels, uint32_t subMesh);

#pragma once

// Passes that draw geometry without lighting: the depth pass (each opaque
// object's shadow-caster pass) and the replacement pass (every object with
// the replacement shader's subshader whose tag value matches its own).
// Both build an entry list, sort it and draw it in jobs of at least 256
// entries each.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/DynamicArray.h"

class BatchRenderer;
class RenderNodeQueue;
class ShaderKitPass;
class SharedMaterialData;
class Shader;
struct GlobalShaderState;
struct RenderNode;
struct RenderObjectData;

inline constexpr int32_t kDepthPassMaxQueue = 2500;

struct DepthPassEntry
{
    uint64_t key;
    int32_t nodeIndex;
    int32_t subShader;
    Shader* shader;
    int32_t materialSlot;
};
static_assert(sizeof(DepthPassEntry) == 32, "32-byte depth entries");

struct ReplacementPassEntry
{
    uint64_t key;
    int32_t nodeIndex;
    int32_t subShader;
    Shader* shader;
    int32_t materialSlot;
    float lodFade;
    uint32_t layeringKey;
    uint32_t sortingGroupKey;
    uint16_t batchOrder;
};
static_assert(sizeof(ReplacementPassEntry) == 48, "48-byte replacement entries");

// Applies the pass with the node's material and hands it to the batch;
// false when the pass could not be applied.
bool ApplyNodeShaderPass(BatchRenderer& batch, GlobalShaderState& context, const SharedMaterialData& material, Shader* shader,
                         ShaderKitPass& pass);
// Subshader, static batch, coarse distance, material and mesh, high to low.
uint64_t MakeDepthPassSortKey(int32_t subShader, const RenderNode& node, float distance, uint32_t materialStateHash);
// The view-space depth of the node's bounds centre.
float ComputeNodeViewDepth(const RenderNode& node, const Matrix4x4f& worldToCamera);

// One entry per material slot that draws; allNodes passes skip shadows-only
// renderers. Queues above 2500 and slots without a caster pass draw nothing.
void AddDepthPassEntry(const RenderNode& node, int32_t nodeIndex, int32_t slot, float distance, Shader* replacement,
                       int32_t tag, dynamic_array<DepthPassEntry>& out);
void AddDepthPassEntries(const RenderNode& node, int32_t nodeIndex, float distance, Shader* replacement, int32_t tag,
                         bool allNodes, dynamic_array<DepthPassEntry>& out);
void AddReplacementPassEntry(const RenderNode& node, int32_t nodeIndex, int32_t slot, float distance, Shader& replacement,
                             int32_t tag, dynamic_array<ReplacementPassEntry>& out);
void AddReplacementPassEntries(const RenderNode& node, int32_t nodeIndex, float distance, Shader& replacement, int32_t tag,
                               dynamic_array<ReplacementPassEntry>& out);
// Key then material slot; layering key, key, then batch order.
void SortDepthPassEntries(DepthPassEntry* entries, int32_t count);
void SortReplacementPassEntries(ReplacementPassEntry* entries, int32_t count);
// min(device jobs, entries / 256 + 1).
int32_t CalculateDepthPassJobCount(int32_t deviceJobCount, int32_t entryCount);

// Over every node of the queue; return the number of jobs run.
int32_t RenderDepthPassAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, Shader* replacement,
                                int32_t tag, bool disableDynamicBatching, GlobalShaderState& passContext);
// The depth pass over render objects: each object's node and material slot,
// sorted by the objects' sort distances.
int32_t RenderDepthPass(const RenderNodeQueue& queue, const RenderObjectData* objects, int32_t count,
                        const Matrix4x4f& worldToCamera, Shader* replacement, int32_t tag, bool disableDynamicBatching,
                        GlobalShaderState& passContext);
// The depth of the objects drawn forward after a deferred path into the bound depth buffer, so that what reads it (the
// screen-space shadows) sees them too: unless every object is wanted, only
// the shadow receivers whose shaders have a forward subshader. Devices whose
// caps ask for it draw them with a global depth bias of 1. Answers the
// number of jobs run (0 with nothing to draw).
int32_t RenderForwardObjectsDepth(const RenderNodeQueue& queue, const RenderObjectData* objects, int32_t count,
                                  bool allObjects, const Matrix4x4f& worldToCamera, GlobalShaderState& passContext);
int32_t RenderReplacementPassAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, Shader& replacement,
                                      int32_t tag, GlobalShaderState& passContext);
// The replacement pass over render objects.
int32_t RenderReplacementPass(const RenderNodeQueue& queue, const RenderObjectData* objects, int32_t count,
                              const Matrix4x4f& worldToCamera, Shader& replacement, int32_t tag, GlobalShaderState& passContext);

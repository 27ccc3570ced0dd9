#pragma once

// Turning controller parameters into one weight per blend-tree leaf. Nodes
// are weighed in array order (children come after their parent), each inner
// node splitting its own weight among its children by one of five rules; the
// weighted leaves are listed for the blend-tree playable with the tree's
// weighted duration. Weighing allocates nothing: the output and scratch are
// made once for the largest tree of a layer.

#include <cstdint>

#include "Runtime/Animation/constants/BlendTreeConstant.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/Math/Vector2.h"

struct ClipMuscleConstant;

struct BlendTreeLeafWeight
{
    float weight = 0;
    // -1 ends the list.
    int32_t clipIndex = 0;
    float timeScale = 1.0f;
    bool mirror = false;
    float cycleOffset = 0;
    // Position of the leaf among all leaves of the tree in node order,
    // weighted or not, so a playable's inputs stay put as weights change.
    int32_t leafOrdinal = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeafWeight* leaves = nullptr;
    uint32_t slotCount = 0;
    float duration = 0;
};

struct BlendTreeWorkspace
{
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    int32_t* scratchInts = nullptr;
    Vector2f* scratchPoints = nullptr;
    uint32_t nodeCapacity = 0;
};

// The parameters a tree reads its inputs from.
struct BlendTreeInput
{
    const ValueArrayConstant* values = nullptr;
    const ValueArray* parameters = nullptr;
};

// The clips leaves name, by position; a missing clip (null, or no table)
// lasts 0.
struct BlendTreeClipTable
{
    const ClipMuscleConstant* const* clips = nullptr;
    uint32_t count = 0;
};

// Position in the constant of the value with that id; -1 when absent.
int32_t FindValueIndex(const ValueArrayConstant* values, uint32_t id);
// The float parameter of that id; false when there is none.
bool ReadFloatParameter(const BlendTreeInput& input, uint32_t id, float& value);

// Records in one allocation each, zero-filled, slots {0, 0, 1, false, 0, 0}.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t slotCount, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator);

// The records of one layer for n motion sets at once: an output of
// slotCount slots and a workspace of nodeCount nodes per set, one input each.
// Null when the allocator gives nothing (what was made is given back).
struct BlendTreeLayerRecords
{
    uint32_t motionSetCount = 0;
    BlendTreeInput* inputs = nullptr;
    BlendTreeOutput** outputs = nullptr;
    BlendTreeWorkspace** workspaces = nullptr;
};
BlendTreeLayerRecords* CreateBlendTreeLayerRecords(uint32_t motionSetCount, uint32_t slotCount, uint32_t nodeCount,
                                                   RuntimeBaseAllocator& allocator);
void DestroyBlendTreeLayerRecords(BlendTreeLayerRecords* records, RuntimeBaseAllocator& allocator);

// Frees a tree built on the allocator: per node its child indices and its
// 1D, 2D and direct data with their arrays, then the node; then the node
// array and the tree. Null is ignored.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator);

// Nodes with a clip in the root's subtree; 0 for an empty tree.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);

// Fills the output. A tree larger than the workspace, or with more
// weighted leaves than the output has slots, lists only what fits.
void WeighBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                    BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips);

// The child weights of an inner node of the kinds 0-3 for the input (x, y).
void WeighBlendNodeChildren(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                            float x, float y);
void Weights1D(const Blend1dDataConstant& data, float* weights, float x);
float Weight1DChild(const float* thresholds, uint32_t count, uint32_t i, float x);
void WeightsSimpleDirectional2D(const Blend2dDataConstant& data, float* weights, float x, float y);
void WeightsFreeformDirectional2D(const Blend2dDataConstant& data, float* weights, int32_t* scratchInts,
                                  Vector2f* scratchPoints, float x, float y);
void WeightsFreeformCartesian2D(const Blend2dDataConstant& data, float* weights, int32_t* scratchInts,
                                Vector2f* scratchPoints, float x, float y);
// Each child's parameter clamped below at 0; divided by the raw sum when
// that exceeds 1 and the node normalises.
void WeightsDirect(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights);

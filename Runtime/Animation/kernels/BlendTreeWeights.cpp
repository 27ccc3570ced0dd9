/*
 * Splits a weight of 1 at the root of a blend tree among its leaves, using float parameters as
 * blend positions. WeighBlendTree makes one forward pass over the node array: for an inner node it
 * reads the parameters, has a weight function fill the shared child scratch, then multiplies those
 * shares by the node's own weight. Weighted leaves go into output slots, and their scaled clip
 * lengths build up the tree's duration. Output and workspace must be created beforehand, and are
 * destroyed through the allocator that made them.
 */
#include "Runtime/Animation/kernels/BlendTreeWeights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Animation/constants/ClipMuscleConstant.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// Exact comparison without tolerance: a child at (0.0001, 0) still counts as having a direction.
bool AtOrigin(const Vector2f& p) { return p.x == 0.0f && p.y == 0.0f; }
float Length(const Vector2f& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// Weights divided by their sum, or shared equally when they sum to 0.
void NormalizeOrShare(float* weights, uint32_t n)
{
    // Both callers pass weights of 0 or more, so a sum of 0 means that no child got any weight.
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    // {0.75, 0.25, 0.5} sums to 1.5 and becomes {0.5, 0.167, 0.333}. Three zeros become 1/3 each,
    // which keeps the total at 1 and avoids a division by 0.
    if (sum > 0)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] /= sum;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / (float)n;
}

// Polar coordinates of child i relative to the input: (angle, radial).
float PolarPairInfluence(const Blend2dDataConstant& data, const Vector2f* polar, uint32_t i, uint32_t j, bool inputZero)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    // The pair tables are n by n with j choosing the row: with 4 children, i = 1 and j = 2 read
    // entry 9, while the swapped pair reads entry 6. WeightsFreeformCartesian2D indexes them the
    // same way.
    const uint32_t index = j * n + i;
    float c = data.m_ChildPairVectorArray[index].x;
    const float d = data.m_ChildPairVectorArray[index].y;
    const float f = data.m_ChildPairAvgMagInvArray[index];
    float g = polar[i].x;
    // A child at the origin has no direction, so the stored angle of the pair is replaced by the
    // input's angle to the other child. When i is the one at the origin its own angle is 0, so c *
    // g vanishes and the radial term alone lowers the influence.
    if (AtOrigin(data.m_ChildPositionArray[i]))
        c = polar[j].x;
    else if (AtOrigin(data.m_ChildPositionArray[j]))
        c = polar[i].x;
    else if (c == 0.0f || inputZero)
        g = c;
    // Squared length of the pair vector. Dividing the dot product by it gives how far the input
    // has moved from child i towards child j: with c = 1, d = 0 and an angle of 0.25 from i, the
    // influence is 1 - 0.25 / 1 = 0.75.
    const float denominator = d * d + c * c;
    // Two children at one place constrain nothing between them.
    if (denominator == 0.0f)
        return 1.0f;
    return 1.0f - (d * polar[i].y * f + c * g) / denominator;
}
} // namespace

// Linear search in which the first match wins. The result is a position among the value
// descriptions, not among the parameter values themselves.
int32_t FindValueIndex(const ValueArrayConstant* values, uint32_t id)
{
    if (values == nullptr)
        return -1;
    for (uint32_t i = 0; i < values->m_ValueArray.size(); ++i)
        if (values->m_ValueArray[i].m_ID == id)
            return (int32_t)i;
    return -1;
}

// Two lookups: the id finds a description, and its m_Index then picks the float. The output
// argument is written on success alone, so a caller's initial value survives a failure;
// WeightsDirect relies on this to count an unreadable parameter as 0.
bool ReadFloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    const int32_t i = FindValueIndex(input.values, id);
    if (i < 0 || input.parameters == nullptr)
        return false;
    const ValueConstant& v = input.values->m_ValueArray[(uint32_t)i];
    // A value of another type is refused even when its index would fit the float array.
    if (v.m_Type != kValueFloat || v.m_Index >= input.parameters->m_FloatValues.size())
        return false;
    value = input.parameters->m_FloatValues[v.m_Index];
    return true;
}

// Header and slots share one block, so a single Deallocate releases both and the leaves pointer
// must not be freed by itself.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t slotCount, RuntimeBaseAllocator& allocator)
{
    // Computed in 64 bits, so a large slot count cannot wrap round to a block that is too small.
    const uint64_t size = sizeof(BlendTreeOutput) + sizeof(BlendTreeLeafWeight) * (uint64_t)slotCount;
    void* memory = allocator.Allocate(size, alignof(BlendTreeOutput));
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, size);
    BlendTreeOutput* output = new (memory) BlendTreeOutput();
    output->leaves = reinterpret_cast<BlendTreeLeafWeight*>(output + 1);
    output->slotCount = slotCount;
    // Zeroed memory is not enough for the slots: their constructor sets timeScale to 1.
    for (uint32_t i = 0; i < slotCount; ++i)
        new (output->leaves + i) BlendTreeLeafWeight();
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

// One block holds the record and four arrays of nodeCount elements. The child scratch is as long
// as the node array, which is why WeighBlendTree compares a node's child count with nodeCapacity.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, RuntimeBaseAllocator& allocator)
{
    const uint64_t n = nodeCount;
    const uint64_t size = sizeof(BlendTreeWorkspace) + n * (4 + 4 + 4 + sizeof(Vector2f));
    void* memory = allocator.Allocate(size, 8);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, size);
    BlendTreeWorkspace* workspace = new (memory) BlendTreeWorkspace();
    uint8_t* p = reinterpret_cast<uint8_t*>(workspace + 1);
    // The arrays lie back to back behind the record. For 10 nodes the node weights start 10 *
    // sizeof(Vector2f) bytes in, the child weights 40 bytes later and the ints another 40 bytes
    // later. The sum in the size above has to change together with this layout.
    workspace->scratchPoints = reinterpret_cast<Vector2f*>(p);
    workspace->nodeWeights = reinterpret_cast<float*>(p + n * sizeof(Vector2f));
    workspace->childWeights = workspace->nodeWeights + n;
    workspace->scratchInts = reinterpret_cast<int32_t*>(workspace->childWeights + n);
    workspace->nodeCapacity = nodeCount;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace != nullptr)
        allocator.Deallocate(workspace);
}

// Builds in two stages, the three arrays first and then the records they point to, so that a
// failure at either stage can be undone by DestroyBlendTreeLayerRecords.
BlendTreeLayerRecords* CreateBlendTreeLayerRecords(uint32_t motionSetCount, uint32_t slotCount, uint32_t nodeCount,
                                                   RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(BlendTreeLayerRecords), 8);
    if (memory == nullptr)
        return nullptr;
    BlendTreeLayerRecords* records = new (memory) BlendTreeLayerRecords();
    // Zero motion sets is a valid request: the record comes back with null arrays and a count of
    // 0.
    if (motionSetCount == 0)
        return records;
    const uint64_t n = motionSetCount;
    records->inputs = static_cast<BlendTreeInput*>(allocator.Allocate(sizeof(BlendTreeInput) * n, 8));
    records->outputs = static_cast<BlendTreeOutput**>(allocator.Allocate(sizeof(void*) * n, 8));
    records->workspaces = static_cast<BlendTreeWorkspace**>(allocator.Allocate(sizeof(void*) * n, 8));
    bool failed = records->inputs == nullptr || records->outputs == nullptr || records->workspaces == nullptr;
    if (!failed)
    {
        // Set once the three arrays exist. If one of them is missing the count stays 0, so the
        // cleanup does not walk arrays that were not made.
        records->motionSetCount = motionSetCount;
        for (uint32_t i = 0; i < motionSetCount; ++i)
        {
            new (records->inputs + i) BlendTreeInput();
            records->outputs[i] = CreateBlendTreeOutput(slotCount, allocator);
            records->workspaces[i] = CreateBlendTreeWorkspace(nodeCount, allocator);
            // The loop goes on after a failure on purpose: the cleanup reads all motionSetCount
            // entries, so each must hold either a record or null, never the unset contents of a
            // fresh array.
            failed |= records->outputs[i] == nullptr || records->workspaces[i] == nullptr;
        }
    }
    if (failed)
    {
        DestroyBlendTreeLayerRecords(records, allocator);
        return nullptr;
    }
    return records;
}

void DestroyBlendTreeLayerRecords(BlendTreeLayerRecords* records, RuntimeBaseAllocator& allocator)
{
    if (records == nullptr)
        return;
    // The records go first, because the arrays freed below hold the only pointers to them here.
    for (uint32_t i = 0; i < records->motionSetCount; ++i)
    {
        DestroyBlendTreeOutput(records->outputs[i], allocator);
        DestroyBlendTreeWorkspace(records->workspaces[i], allocator);
    }
    for (void* p : {static_cast<void*>(records->inputs), static_cast<void*>(records->outputs),
                    static_cast<void*>(records->workspaces)})
        if (p != nullptr)
            allocator.Deallocate(p);
    allocator.Deallocate(records);
}

namespace
{
template<class T>
void FreeArray(BlobArray<T>& array, RuntimeBaseAllocator& allocator)
{
    // An empty array is taken to own no block; a non-empty one must start at the address the
    // allocator returned.
    if (!array.empty())
        allocator.Deallocate(array.data());
}
} // namespace

// Works from the inside out, since freeing an owner first would lose the pointers to what it owns.
// It fits trees whose parts were allocated one by one, because it frees each array and record
// separately.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator)
{
    if (tree == nullptr)
        return;
    for (OffsetPtr<BlendTreeNodeConstant>& slot : tree->m_NodeArray)
    {
        BlendTreeNodeConstant* node = slot.Get();
        if (node == nullptr)
            continue;
        FreeArray(node->m_ChildIndices, allocator);
        if (Blend1dDataConstant* d = node->m_Blend1dData.Get())
        {
            FreeArray(d->m_ChildThresholdArray, allocator);
            allocator.Deallocate(d);
        }
        if (Blend2dDataConstant* d = node->m_Blend2dData.Get())
        {
            FreeArray(d->m_ChildPositionArray, allocator);
            FreeArray(d->m_ChildMagnitudeArray, allocator);
            FreeArray(d->m_ChildPairVectorArray, allocator);
            FreeArray(d->m_ChildPairAvgMagInvArray, allocator);
            // The neighbour lists own arrays of their own, so these go before the array of lists.
            for (MotionNeighborList& list : d->m_ChildNeighborListArray)
                FreeArray(list.m_NeighborArray, allocator);
            FreeArray(d->m_ChildNeighborListArray, allocator);
            allocator.Deallocate(d);
        }
        if (BlendDirectDataConstant* d = node->m_BlendDirectData.Get())
        {
            FreeArray(d->m_ChildBlendEventIDArray, allocator);
            allocator.Deallocate(d);
        }
        allocator.Deallocate(node);
    }
    FreeArray(tree->m_NodeArray, allocator);
    allocator.Deallocate(tree);
}

// Walks down from node 0 with an explicit stack instead of recursion, so a deep tree cannot
// exhaust the call stack. Leaves the root does not reach are not counted.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    const uint32_t n = tree.m_NodeArray.size();
    if (n == 0)
        return 0;
    uint32_t leaves = 0;
    std::vector<uint32_t> pending{0};
    while (!pending.empty())
    {
        const uint32_t at = pending.back();
        pending.pop_back();
        const BlendTreeNodeConstant* node = tree.m_NodeArray[at].Get();
        if (node == nullptr)
            continue;
        if (node->IsLeaf())
            ++leaves;
        // Following only larger indices makes the walk end even if the child links form a loop,
        // and matches the test in WeighBlendTree.
        for (uint32_t child : node->m_ChildIndices)
            if (child > at && child < n)
                pending.push_back(child);
    }
    return leaves;
}

// Linear falloff from 1 at the child's own threshold to 0 at the neighbour on the side of x. It
// expects ascending thresholds. With {0, 1, 3} and x = 2, child 0 gets 0, child 1 gets (2 - 3) /
// (1 - 3) = 0.5 and child 2 gets (2 - 1) / (3 - 1) = 0.5.
float Weight1DChild(const float* t, uint32_t count, uint32_t i, float x)
{
    float b;
    if (x >= t[i])
    {
        if (i + 1 == count)
            return 1.0f;
        if (x > t[i + 1])
            return 0.0f;
        b = t[i + 1];
    }
    else
    {
        if (i == 0)
            return 1.0f;
        if (x < t[i - 1])
            return 0.0f;
        b = t[i - 1];
    }
    // Neighbours with equal thresholds would divide by 0, so the child takes 1 instead.
    return t[i] == b ? 1.0f : (x - b) / (t[i] - b);
}

void Weights1D(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildThresholdArray.size();
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.data();
    // Input beyond either end is held at the end threshold: with {0, 1, 3}, x = 5 becomes 3 and
    // the last child takes all the weight.
    x = std::min(std::max(x, t[0]), t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = Weight1DChild(t, n, i, x);
}

// Finds the child direction on either side of the input and weighs those two children and the
// centre as corners of a triangle. The caller provides room for one float per child position.
void WeightsSimpleDirectional2D(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    if (n == 0)
        return;
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1;
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.data();
    // A zero input has no direction to compare with, so it is settled here: the first child at the
    // origin takes everything, otherwise all children share equally.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (AtOrigin(p[i]))
            {
                weights[i] = 1;
                return;
            }
        std::fill(weights, weights + n, 1.0f / (float)n);
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    float dotA = -100000.0f, dotB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            if (centre >= 0)
                return;
            centre = (int32_t)i;
            continue;
        }
        // Child directions are scaled to length 1 so that the choice depends on angle and not on
        // how far out a child lies. The origin was handled above, so length is not 0 here.
        const float length = Length(p[i]);
        const float ux = p[i].x / length, uy = p[i].y / length;
        const float dot = ux * x + uy * y;
        const float side = ux * y - uy * x;
        // The sign of the cross product tells the side. In axes with y up, a becomes the closest
        // child clockwise of the input and b the closest counter-clockwise, with a child exactly
        // in line going to b.
        if (side > 0)
        {
            if (dot > dotA)
            {
                dotA = dot;
                a = (int32_t)i;
            }
        }
        else if (dot > dotB)
        {
            dotB = dot;
            b = (int32_t)i;
        }
    }
    // The share left for the centre. It stays 1 when the input has children on one side only.
    float h = 1;
    if (a >= 0 && b >= 0)
    {
        const Vector2f pa = p[a], pb = p[b];
        const float det = pa.x * pb.y - pa.y * pb.x;
        // Opposite directions span no triangle with the input: the centre
        // (or every child) takes it all.
        if (det != 0.0f)
        {
            // Solves v * pa + w * pb = (x, y). With pa = (1, 0), pb = (0, 1) and input (0.5, 0.25)
            // this gives v = 0.5 and w = 0.25, leaving h = 0.25.
            float v = (x * pb.y - y * pb.x) / det;
            float w = (pa.x * y - pa.y * x) / det;
            h = 1 - v - w;
            // The input lies beyond the line between the two children, so the centre gets nothing
            // and the pair is scaled back to a sum of 1: input (1, 1) in the same example gives v
            // = w = 1, then 0.5 each.
            if (h < 0)
            {
                h = 0;
                const float s = v + w;
                v /= s;
                w /= s;
            }
            else if (h > 1)
            {
                h = 1;
                v = w = 0;
            }
            weights[a] = v;
            weights[b] = w;
        }
    }
    // Without a child at the origin the centre's share is spread over all children, on top of what
    // the pair holds: h = 0.25 with two children adds 0.125 to each.
    if (centre >= 0)
        weights[centre] = h;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += h / (float)n;
}

// Compares children by angle and distance from the origin instead of by x and y. The polar array
// is filled for all children before any weight is computed, because the influence of a pair can
// read the entries of both its children.
void WeightsFreeformDirectional2D(const Blend2dDataConstant& data, float* weights, int32_t*, Vector2f* polar, float x,
                                  float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    if (n == 0)
        return;
    const Vector2f input(x, y);
    const float r = Length(input);
    const bool inputZero = AtOrigin(input);
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& p = data.m_ChildPositionArray[i];
        float angle = 0;
        if (!inputZero && !AtOrigin(p))
        {
            // Rounding can push the cosine slightly past 1 or -1, where acos returns NaN, hence
            // the clamp.
            const float cosine = (p.x * x + p.y * y) / (r * Length(p));
            angle = std::acos(std::min(std::max(cosine, -1.0f), 1.0f));
            // acos loses the side, so the cross product restores it: negative when the input lies
            // clockwise of the child, with y up.
            if (p.x * y - p.y * x < 0)
                angle = -angle;
        }
        polar[i] = Vector2f(angle, r - data.m_ChildMagnitudeArray[i]);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // Upper limit from the angle alone: 1 in the child's direction, 0.5 at a right angle and 0
        // directly opposite. The neighbours can only lower it.
        float w = 1.0f - std::fabs(polar[i].x) / kPi;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            const float influence = PolarPairInfluence(data, polar, i, j, inputZero);
            // The weight is the smallest influence over the neighbours, so once one reaches 0 the
            // others cannot raise it again.
            if (influence <= 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, influence);
        }
        weights[i] = w;
    }
    NormalizeOrShare(weights, n);
}

// A child's weight is the smallest of its pairwise falloffs towards its neighbours, after which
// the weights are scaled to sum to 1. The unnamed scratch arguments are not used.
void WeightsFreeformCartesian2D(const Blend2dDataConstant& data, float* weights, int32_t*, Vector2f*, float x, float y)
{
    const uint32_t n = data.m_ChildPositionArray.size();
    if (n == 0)
        return;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f p = Vector2f(x, y) - data.m_ChildPositionArray[i];
        float w = 1;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            if (j == i)
                continue;
            const uint32_t index = j * n + i;
            const Vector2f& v = data.m_ChildPairVectorArray[index];
            // Projects the offset from child i onto the pair vector and scales it by the stored
            // factor: offset (0.5, 0), vector (2, 0) and factor 0.5 give 1 - 1 * 0.5 = 0.5.
            const float value = 1.0f - (p.x * v.x + p.y * v.y) * data.m_ChildPairAvgMagInvArray[index];
            if (value < 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, value);
        }
        weights[i] = w;
    }
    NormalizeOrShare(weights, n);
}

void WeightsDirect(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights)
{
    const uint32_t n = data.m_ChildBlendEventIDArray.size();
    float sum = 0;
    for (uint32_t k = 0; k < n; ++k)
    {
        float value = 0;
        const uint32_t id = data.m_ChildBlendEventIDArray[k];
        if (id != kNoValueID)
            ReadFloatParameter(input, id, value);
        sum += value;
        weights[k] = std::max(value, 0.0f);
    }
    // Parameters 1.5 and 0.5 sum to 2 and become 0.75 and 0.25. A sum of 1 or less is left alone,
    // so the children may together weigh less than their parent.
    if (sum > 1 && data.m_NormalizedBlendValues)
        for (uint32_t k = 0; k < n; ++k)
            weights[k] /= sum;
}

// Writes nothing when the node's data is null or its type has no case here, so the caller has to
// clear childWeights first. Direct nodes do not come through here, as they read one parameter per
// child instead of an (x, y) position.
void WeighBlendNodeChildren(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                            float x, float y)
{
    switch (node.m_BlendType)
    {
        case kBlendTreeSimple1D:
            if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
                Weights1D(*data, childWeights, x);
            break;
        case kBlendTreeSimpleDirectional2D:
            if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
                WeightsSimpleDirectional2D(*data, childWeights, x, y);
            break;
        case kBlendTreeFreeformDirectional2D:
            if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
                WeightsFreeformDirectional2D(*data, childWeights, workspace.scratchInts, workspace.scratchPoints, x, y);
            break;
        case kBlendTreeFreeformCartesian2D:
            if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
                WeightsFreeformCartesian2D(*data, childWeights, workspace.scratchInts, workspace.scratchPoints, x, y);
            break;
        default: break;
    }
}

// One pass is enough because a parent's weight is final before its children, which have larger
// indices, are visited.
void WeighBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                    BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips)
{
    // Resets the end marker alone; the other fields of an unused slot keep their earlier values.
    // When all slots are filled no marker remains, so a reader must stop at slotCount too.
    for (uint32_t s = 0; s < output.slotCount; ++s)
        output.leaves[s].clipIndex = -1;
    output.duration = 0;
    const uint32_t n = std::min(tree.m_NodeArray.size(), workspace.nodeCapacity);
    if (n == 0)
        return;
    // Nodes no parent reaches keep weight 0.
    std::fill(workspace.nodeWeights, workspace.nodeWeights + n, 0.0f);
    workspace.nodeWeights[0] = 1;
    int32_t ordinal = 0;
    uint32_t slot = 0;
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[i].Get();
        if (node == nullptr)
            continue;
        const float w = workspace.nodeWeights[i];
        if (node->IsLeaf())
        {
            // Leaves that get no slot are also left out of the duration and the weight sum, so
            // these describe the listed leaves.
            if (w > 0 && slot < output.slotCount)
            {
                BlendTreeLeafWeight& leaf = output.leaves[slot++];
                leaf.weight = w;
                leaf.clipIndex = (int32_t)node->m_ClipID;
                // A node duration of 0.5 plays the clip at twice the speed and, below, counts half
                // its length. A duration of 0 would divide by 0 and plays at normal speed.
                leaf.timeScale = node->m_Duration == 0.0f ? 1.0f : 1.0f / node->m_Duration;
                leaf.mirror = node->m_Mirror;
                leaf.cycleOffset = node->m_CycleOffset;
                leaf.leafOrdinal = ordinal;
                float length = 0;
                // A clip that cannot be looked up changes the length only; the leaf is still
                // listed with its weight and clip index.
                if (clips.clips != nullptr && node->m_ClipID < clips.count && clips.clips[node->m_ClipID] != nullptr)
                    length = clips.clips[node->m_ClipID]->m_StopTime - clips.clips[node->m_ClipID]->m_StartTime;
                output.duration += std::fabs(length * node->m_Duration) * w;
                sum += w;
            }
            // Advances for unlisted leaves as well, which keeps a leaf's ordinal independent of
            // the current weights.
            ++ordinal;
            continue;
        }
        const uint32_t count = node->m_ChildIndices.size();
        // A node with more children than the scratch holds gives them none.
        if (count == 0 || count > workspace.nodeCapacity)
            continue;
        float* childWeights = workspace.childWeights;
        std::fill(childWeights, childWeights + count, 0.0f);
        if (node->m_BlendType == kBlendTreeDirect)
        {
            if (const BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
                WeightsDirect(*data, input, childWeights);
        }
        else
        {
            // A parameter the controller lacks gives the children no weight,
            // rather than what an earlier node left in the scratch.
            float x = 0, y = 0;
            const bool twoD = node->m_BlendType != kBlendTreeSimple1D;
            // A 1D node needs no second parameter, so the Y lookup is skipped; a 2D node missing
            // either one leaves its children at 0.
            if (ReadFloatParameter(input, node->m_BlendEventID, x) &&
                (!twoD || ReadFloatParameter(input, node->m_BlendEventYID, y)))
                WeighBlendNodeChildren(*node, workspace, childWeights, x, y);
        }
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t child = node->m_ChildIndices[k];
            // Indices that do not point forward are ignored, as that node's turn has passed. The
            // share is assigned, not added, so a node is expected under one parent.
            if (child > i && child < n)
                workspace.nodeWeights[child] = childWeights[k] * w;
        }
    }
    // Turns the weighted sum into an average when the leaves weigh less than 1 together: a single
    // clip of length 2 at weight 0.5 adds 1, and 1 / 0.5 = 2. With no weighted leaf the duration
    // is 1 instead of 0.
    if (sum == 0)
        output.duration = 1;
    else if (sum < 1)
        output.duration /= sum;
}

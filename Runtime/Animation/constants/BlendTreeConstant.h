#pragma once

// The blend trees of a controller's states: a flat array of nodes in which
// every child comes after its parent (the evaluator hands weights down in one
// pass), inner nodes turning one or two parameters into child weights and
// leaves naming a clip by its position in the controller's clip list.
// Layouts equal blob layouts.

#include <cstdint>

#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

inline constexpr uint32_t kNoClip = 0xFFFFFFFFu;
inline constexpr uint32_t kNoValueID = 0xFFFFFFFFu;

enum BlendTreeType : uint32_t
{
    kBlendTreeSimple1D = 0,
    kBlendTreeSimpleDirectional2D = 1,
    kBlendTreeFreeformDirectional2D = 2,
    kBlendTreeFreeformCartesian2D = 3,
    kBlendTreeDirect = 4
};

struct Blend1dDataConstant
{
    BlobArray<float> m_ChildThresholdArray;

    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_ChildThresholdArray); }
};

struct MotionNeighborList
{
    BlobArray<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_NeighborArray); }
};

// Pair arrays hold n x n entries for n children, pair (j, i) at j * n + i.
struct Blend2dDataConstant
{
    BlobArray<Vector2f> m_ChildPositionArray;
    BlobArray<float> m_ChildMagnitudeArray;
    BlobArray<Vector2f> m_ChildPairVectorArray;
    BlobArray<float> m_ChildPairAvgMagInvArray;
    BlobArray<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ChildPositionArray);
        TRANSFER(m_ChildMagnitudeArray);
        TRANSFER(m_ChildPairVectorArray);
        TRANSFER(m_ChildPairAvgMagInvArray);
        TRANSFER(m_ChildNeighborListArray);
    }
};

// One value id per child naming its weight (kNoValueID: weight 0).
struct BlendDirectDataConstant
{
    BlobArray<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;

    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ChildBlendEventIDArray);
        TRANSFER(m_NormalizedBlendValues);
        transfer.Align();
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kBlendTreeSimple1D;
    uint32_t m_BlendEventID = kNoValueID;
    uint32_t m_BlendEventYID = kNoValueID;
    BlobArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kNoClip;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipID != kNoClip; }
    bool IsInner() const { return !IsLeaf() && !m_ChildIndices.empty(); }

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendTreeConstant
{
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_NodeArray); }
};

static_assert(sizeof(BlendDirectDataConstant) == 24 && alignof(BlendDirectDataConstant) == 8);
static_assert(sizeof(Blend2dDataConstant) == 80);
static_assert(sizeof(BlendTreeNodeConstant) == 72 && alignof(BlendTreeNodeConstant) == 8);
static_assert(offsetof(BlendTreeNodeConstant, m_ChildIndices) == 16);
static_assert(offsetof(BlendTreeNodeConstant, m_ClipID) == 56 && offsetof(BlendTreeNodeConstant, m_Mirror) == 68);

// Fewest stream bytes of one record, so that a stored count of records is
// bounded by the bytes that could hold them before anything is made.
template<> constexpr uint64_t MinimumStreamSize<MotionNeighborList>() { return 4; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<BlendTreeNodeConstant>>() { return 64; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<BlendTreeConstant>>() { return 4; }

// The thresholds of nodes stored before the one-dimensional data had a record
// of its own move into that record (made when missing).
void MoveNodeThresholdsToBlend1dData(BlendTreeNodeConstant& node, BlobArray<float>& thresholds,
                                     RuntimeBaseAllocator* allocator);

template<class TransferFunction>
void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_BlendType);
    TRANSFER(m_BlendEventID);
    TRANSFER(m_BlendEventYID);
    TRANSFER(m_ChildIndices);
    TRANSFER(m_Blend1dData);
    TRANSFER(m_Blend2dData);
    TRANSFER(m_BlendDirectData);
    TRANSFER(m_ClipID);
    TRANSFER(m_Duration);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_Mirror);
    transfer.Align();
    if constexpr (requires { transfer.GetAllocator(); })
        if (transfer.IsReading() && transfer.IsVersion(1))
        {
            BlobArray<float> thresholds;
            if (transfer.Transfer(thresholds, "m_ChildThresholdArray"))
                MoveNodeThresholdsToBlend1dData(*this, thresholds, transfer.GetAllocator());
        }
}

// Checks one tree against the node layout: children inside the array and
// after their parent, per-child data as long as the child list, pair arrays
// n x n, neighbours naming children, leaf clips inside the clip list.
bool ValidateBlendTree(const BlendTreeConstant& tree, uint32_t clipCount);

#pragma once

// The compiled form of an animation clip: its curve container (streamed,
// dense and constant curves), the humanoid reference data, the map from the
// 200 humanoid channels to curves, each curve's first and last value and the
// loop and root-motion settings. Layouts equal blob layouts.
//
// Curves are numbered streamed first, then dense, then constant; the index
// array, the value deltas and the reference pose use that numbering.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/OffsetPtr.h"

// Frames of words: time, key count n, then n keys of (curve, a, b, c, d);
// the last frame has time +infinity and no keys.
struct StreamedClip
{
    BlobArray<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(data);
        TRANSFER(curveCount);
    }
};

// m_FrameCount frames of m_CurveCount samples, frame after frame.
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    BlobArray<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TRANSFER(m_SampleArray);
    }
};

// One curve per value.
struct ConstantClip
{
    BlobArray<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(data); }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;

    static const char* GetTypeString() { return "Clip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StreamedClip);
        TRANSFER(m_DenseClip);
        TRANSFER(m_ConstantClip);
    }
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static const char* GetTypeString() { return "ValueDelta"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct alignas(16) ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float3 m_AverageSpeed{0, 0, 0};
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    staticvector<int32_t, human::kCurveCount> m_IndexArray;
    BlobArray<ValueDelta> m_ValueArrayDelta;
    BlobArray<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    // Set after a read whose data indices point past their arrays; such a
    // constant builds no bindings and evaluates to defaults. Never stored
    // (0 in a blob: valid).
    bool m_Corrupt = false;

    ClipMuscleConstant();

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(StreamedClip) == 24);
static_assert(sizeof(DenseClip) == 32);
static_assert(sizeof(ConstantClip) == 16);
static_assert(sizeof(Clip) == 72 && alignof(Clip) == 8);
static_assert(offsetof(Clip, m_DenseClip) == 24 && offsetof(Clip, m_ConstantClip) == 56);
static_assert(offsetof(Clip, m_DenseClip.m_SampleArray) == 40);
static_assert(sizeof(ValueDelta) == 8 && alignof(ValueDelta) == 4);
static_assert(sizeof(ClipMuscleConstant) == 2400 && alignof(ClipMuscleConstant) == 16);
static_assert(offsetof(ClipMuscleConstant, m_StartX) == 1312);
static_assert(offsetof(ClipMuscleConstant, m_StopX) == 1360);
static_assert(offsetof(ClipMuscleConstant, m_LeftFootStartX) == 1408);
static_assert(offsetof(ClipMuscleConstant, m_RightFootStartX) == 1456);
static_assert(offsetof(ClipMuscleConstant, m_AverageSpeed) == 1504);
static_assert(offsetof(ClipMuscleConstant, m_Clip) == 1520);
static_assert(offsetof(ClipMuscleConstant, m_StartTime) == 1528);
static_assert(offsetof(ClipMuscleConstant, m_AverageAngularSpeed) == 1548);
static_assert(offsetof(ClipMuscleConstant, m_IndexArray) == 1552);
static_assert(offsetof(ClipMuscleConstant, m_ValueArrayDelta) == 2352);
static_assert(offsetof(ClipMuscleConstant, m_ValueArrayReferencePose) == 2368);
static_assert(offsetof(ClipMuscleConstant, m_Mirror) == 2384);
static_assert(offsetof(ClipMuscleConstant, m_HeightFromFeet) == 2394);

template<class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_DeltaPose);
    TRANSFER(m_StartX);
    TRANSFER(m_StopX);
    TRANSFER(m_LeftFootStartX);
    TRANSFER(m_RightFootStartX);
    TRANSFER(m_AverageSpeed);
    TRANSFER(m_Clip);
    TRANSFER(m_StartTime);
    TRANSFER(m_StopTime);
    TRANSFER(m_OrientationOffsetY);
    TRANSFER(m_Level);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_AverageAngularSpeed);
    TRANSFER(m_IndexArray);
    TRANSFER(m_ValueArrayDelta);
    TRANSFER(m_ValueArrayReferencePose);
    TRANSFER(m_Mirror);
    TRANSFER(m_LoopTime);
    TRANSFER(m_LoopBlend);
    // Before loop time was its own setting, a blended loop was a looping clip.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_LoopTime = m_LoopBlend;
    TRANSFER(m_LoopBlendOrientation);
    TRANSFER(m_LoopBlendPositionY);
    TRANSFER(m_LoopBlendPositionXZ);
    TRANSFER(m_StartAtOrigin);
    TRANSFER(m_KeepOriginalOrientation);
    TRANSFER(m_KeepOriginalPositionY);
    TRANSFER(m_KeepOriginalPositionXZ);
    TRANSFER(m_HeightFromFeet);
    transfer.Align();
    // The three upper-chest muscles came in at channel 48; older channels
    // from there on move up by three, the new ones keep what was read.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        for (int32_t channel = human::kCurveCount - 1; channel >= 51; --channel)
            m_IndexArray[channel] = m_IndexArray[channel - 3];
}

// Curves of the container: streamed, dense, constant; 0 without one.
uint32_t GetClipCurveCount(const Clip* clip);
inline uint32_t GetClipCurveCount(const ClipMuscleConstant& constant) { return GetClipCurveCount(constant.m_Clip.Get()); }

// Checks every data index against its array (channel map, value deltas,
// reference pose, streamed frames and keys, dense samples); false marks the
// constant as corrupt.
bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant);

// A zeroed curve container in the allocator; null when it gives nothing.
Clip* NewEmptyClip(RuntimeBaseAllocator& allocator);

// A constant in the allocator with its creation values, the given container
// (null for none) and a zeroed value delta per curve of it; null when the
// allocator gives nothing.
ClipMuscleConstant* CreateDefaultClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator);

// The constant and its container with the alignment of their five arrays.
inline constexpr uint64_t kClipMuscleConstantFixedBlobSize = sizeof(ClipMuscleConstant) + sizeof(Clip) + 5 * 4;

// Reported when a clip's compiled data cannot be read.
inline constexpr const char* kCorruptClipDataMessage = "Animation clip data is corrupt.";
void ReportCorruptClipData(ClipMuscleConstant* constant);

// A clip's compiled data as its clip stores it: the blob size, then the
// constant. Readers and writers first give a clip without a constant a
// default one in the clip's allocator (reserved to the stored size, so a
// read lands in one block), and the binary writer gives a constant without a
// curve container an empty one, so streams always carry all three parts.
// A read that fails or leaves a bad index marks the constant corrupt.
template<class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, uint32_t& muscleClipSize, ClipMuscleConstant*& constant,
                        rivorid::memory::ChainedAllocator& allocator)
{
    // The constant holds no object references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(muscleClipSize, "m_MuscleClipSize");
        if (!transfer.IsReading() && !transfer.IsWriting())
        {
            ClipMuscleConstant declared;
            transfer.Transfer(declared, "m_MuscleClip");
            return;
        }
        if (constant == nullptr)
        {
            // The stored size is outside data: a blob is its fixed records and
            // alignment plus at most the bytes its arrays take in the stream,
            // so a larger size only reserves that much.
            uint64_t reserve = muscleClipSize;
            if constexpr (requires { transfer.BytesLeft(); })
                reserve = std::min<uint64_t>(reserve, kClipMuscleConstantFixedBlobSize + transfer.BytesLeft());
            allocator.Reserve(reserve);
            constant = CreateDefaultClipMuscleConstant(nullptr, allocator);
            if (constant == nullptr)
                return;
        }
        if constexpr (requires { transfer.GetCachedWriter(); })
            if (constant->m_Clip.IsNull())
                constant->m_Clip.Set(NewEmptyClip(allocator));
        transfer.Transfer(*constant, "m_MuscleClip");
        if constexpr (requires { transfer.HasError(); })
        {
            bool failed = transfer.HasError();
            if constexpr (requires { transfer.ReadPastEnd(); })
                failed = failed || transfer.ReadPastEnd();
            if (failed)
                ReportCorruptClipData(constant);
            else
                constant->m_Corrupt = !ValidateClipMuscleConstant(*constant);
        }
    }
}

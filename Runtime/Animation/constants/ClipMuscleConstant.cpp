#include "Runtime/Animation/constants/ClipMuscleConstant.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"

ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& curve : m_IndexArray)
        curve = -1;
}

uint32_t GetClipCurveCount(const Clip* clip)
{
    if (clip == nullptr)
        return 0;
    return clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.data.size();
}

namespace clip_muscle_constant
{
// Walks the streamed frames: each frame's keys lie inside the words, name a
// streamed curve, and the words end exactly with the terminating frame.
bool StreamedWordsHold(const StreamedClip& streamed)
{
    const uint32_t size = streamed.data.size();
    if (size == 0)
        return true;
    const uint32_t* words = streamed.data.data();
    uint64_t at = 0;
    while (at + 2 <= size)
    {
        float time;
        std::memcpy(&time, &words[at], 4);
        const uint64_t keys = words[at + 1];
        at += 2;
        if (std::isinf(time) && time > 0)
            return keys == 0 && at == size;
        if (keys > (size - at) / 5)
            return false;
        for (uint64_t k = 0; k < keys; ++k, at += 5)
            if (words[at] >= streamed.curveCount)
                return false;
    }
    return false;
}
} // namespace clip_muscle_constant

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant)
{
    const uint64_t curves = (uint64_t)GetClipCurveCount(constant);
    for (int32_t curve : constant.m_IndexArray)
        if (curve < -1 || (curve >= 0 && (uint64_t)curve >= curves))
            return false;
    // The clip's curve counts are stored as they stand; every curve has its
    // value delta, so the deltas (read against the bytes there were) bound
    // them and nothing sizes its work by a count no data backs.
    if (constant.m_ValueArrayDelta.size() < curves)
        return false;
    if (!constant.m_ValueArrayReferencePose.empty() && constant.m_ValueArrayReferencePose.size() < curves)
        return false;
    if (const Clip* clip = constant.m_Clip.Get())
    {
        if (!clip_muscle_constant::StreamedWordsHold(clip->m_StreamedClip))
            return false;
        const DenseClip& dense = clip->m_DenseClip;
        if (dense.m_FrameCount < 0)
            return false;
        if ((uint64_t)dense.m_FrameCount * dense.m_CurveCount > dense.m_SampleArray.size())
            return false;
    }
    return true;
}

Clip* NewEmptyClip(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Clip), alignof(Clip));
    return memory != nullptr ? new (memory) Clip() : nullptr;
}

ClipMuscleConstant* CreateDefaultClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), alignof(ClipMuscleConstant));
    if (memory == nullptr)
        return nullptr;
    ClipMuscleConstant* constant = new (memory) ClipMuscleConstant();
    constant->m_Clip.Set(clip);
    // One start and stop value per curve of the container, zero until the
    // builder fills them.
    const uint32_t curves = GetClipCurveCount(clip);
    if (curves != 0)
    {
        void* deltas = allocator.Allocate((uint64_t)sizeof(ValueDelta) * curves, alignof(ValueDelta));
        if (deltas == nullptr)
            return constant;
        ValueDelta* values = static_cast<ValueDelta*>(deltas);
        for (uint32_t i = 0; i < curves; ++i)
            new (values + i) ValueDelta();
        constant->m_ValueArrayDelta.Assign(values, curves);
    }
    return constant;
}

void ReportCorruptClipData(ClipMuscleConstant* constant)
{
    if (constant != nullptr)
        constant->m_Corrupt = true;
    ErrorString(kCorruptClipDataMessage);
}

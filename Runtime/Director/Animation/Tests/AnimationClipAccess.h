#pragma once

#include "Runtime/Animation/AnimationClip.h"

// Gives a clip a compiled form over curves the test owns, without building
// one from curves.
struct AnimationClipAccess
{
    static ClipMuscleConstant& Compile(AnimationClip& clip, const Clip* curves, float start, float stop, bool loop)
    {
        clip.ClearMuscleClip();
        clip.m_MuscleClip = CreateDefaultClipMuscleConstant(nullptr, clip.m_Allocator);
        clip.m_MuscleClipSize = (uint32_t)kClipMuscleConstantFixedBlobSize;
        clip.m_MuscleClip->m_Clip.Set(curves);
        clip.m_MuscleClip->m_StartTime = start;
        clip.m_MuscleClip->m_StopTime = stop;
        clip.m_MuscleClip->m_LoopTime = loop;
        clip.InvalidateTimeRange();
        return *clip.m_MuscleClip;
    }
};

#pragma once

// What every evaluation of an animation playable reports of the character's
// root besides its values and pose: the root's motion over the step, the
// feet (humanoid clips) and a few weights. Mixers combine these as they
// combine poses; a humanoid output's parts are selected by a pose mask
// (root bit 0, left foot goal bit 56, right foot goal bit 57).

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/humanoid/HumanData.h"

struct RootMotionOutput
{
    float m_DeltaTime = 0;
    float4 m_DeltaPosition{0, 0, 0, 0};
    float4 m_DeltaRotation{0, 0, 0, 1};
    float m_RootWeight = 0;
    xform m_LeftFootMotionX;
    xform m_RightFootMotionX;
    xform m_LeftFootDeltaX;
    xform m_RightFootDeltaX;
    float m_XZMotionWeight = 0;
    float m_LeftFootSpeed[2] = {0, 0};
    float m_RightFootSpeed[2] = {0, 0};
    xform m_RootTransform;
    // Where the matched target (the root, or a goal) stands at the matching
    // request's time, relative to the root now.
    xform m_TargetX;
};

// Scratch of the clip root-motion computation.
struct FourXformScratch
{
    xform m_X[4];
    bool m_Flags[2] = {false, false};
};
void FourXformScratchInit(FourXformScratch& scratch);

inline bool MaskHasLeftFootGoal(const HumanPoseMask& mask) { return mask.Test(HumanPoseMask::kFirstGoalBit + (uint32_t)human::kLeftFootGoal); }
inline bool MaskHasRightFootGoal(const HumanPoseMask& mask) { return mask.Test(HumanPoseMask::kFirstGoalBit + (uint32_t)human::kRightFootGoal); }

void RootMotionOutputInit(RootMotionOutput& output);
// As Init, leaving m_RootWeight and m_XZMotionWeight to whoever fills the output.
void RootMotionOutputInitScratch(RootMotionOutput& output);
void RootMotionOutputZero(RootMotionOutput& output, bool humanoid);
void RootMotionOutputCopyMasked(RootMotionOutput& dst, const RootMotionOutput& src, bool humanoid, const HumanPoseMask& mask);
void RootMotionOutputAccumulate(RootMotionOutput& sum, const RootMotionOutput& src, bool humanoid, const HumanPoseMask& mask, float w);
void RootMotionOutputFinish(RootMotionOutput& sum, bool humanoid, const HumanPoseMask& mask, float totalWeight);
void RootMotionOutputBlend(RootMotionOutput& dst, const RootMotionOutput& src, bool humanoid, const HumanPoseMask& mask, float w);

inline const float4& GetDeltaPosition(const RootMotionOutput& output) { return output.m_DeltaPosition; }
inline const float4& GetDeltaRotation(const RootMotionOutput& output) { return output.m_DeltaRotation; }
xform GetDeltaXform(const RootMotionOutput& output);
inline void SetDeltaPosition(RootMotionOutput& output, const float4& t) { output.m_DeltaPosition = t; }
void SetDeltaXform(RootMotionOutput& output, const xform& x);

// Per second over m_DeltaTime; zero for a step of no time.
float4 GetMotionVelocity(const RootMotionOutput& output);
float4 GetMotionAngularVelocity(const RootMotionOutput& output);

// Clip time for a state's normalised time t; normalizedTime and cycle get the
// normalised time within the clip and the completed loop cycles.
float ComputeClipTime(bool loop, float& normalizedTime, float& cycle, bool timeNegative, float t, float startTime,
                      float stopTime, float cycleOffset, float speed);

#pragma once

// The animator's side of its parameters: an operation goes to every
// controller playable the animator plays, their answers are ORed, and a
// single clear failure (a wrong type, a missing parameter, a curve-driven
// one) is reported with the parameter's name, or "Hash %d" for an id.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Utilities/CoreString.h"

class AnimatorControllerPlayable;

// The id of a parameter or state name: the CRC-32 of its UTF-8 bytes; 0 for
// null (and for the empty name).
uint32_t StringToHash(const char* name);

enum AnimatorParameterOperation : int32_t
{
    kAnimatorSetBool,
    kAnimatorSetTrigger,
    kAnimatorResetTrigger,
};

// What an animator holds when a parameter call arrives: whether any output
// is bound to it, and its controller playables in list order.
struct AnimatorParameterTargets
{
    bool hasBoundOutput = false;
    AnimatorControllerPlayable* const* playables = nullptr;
    uint32_t count = 0;
};

// 64 without a bound output, 0 without a controller playable, else the OR
// of every playable's answer.
int32_t ApplyAnimatorParameter(const AnimatorParameterTargets& targets, AnimatorParameterOperation operation,
                               uint32_t id, bool value = false);

// The text for a combined code of exactly 2, 4 or 16 (empty otherwise); the
// placeholder gets the name, or "Hash %d" with the id when name is null.
core::string FormatAnimatorParameterMessage(int32_t code, const char* name, int32_t id);
// Logs that text when there is one; the animator is the context.
void ReportAnimatorParameterResult(int32_t code, const char* name, int32_t id, int32_t animatorInstanceID = 0);

// The first controller playable's answer; false without a bound output or
// a controller playable.
bool GetAnimatorStateInfo(const AnimatorParameterTargets& targets, int32_t layer, int32_t which,
                          AnimatorStateInfo& info);

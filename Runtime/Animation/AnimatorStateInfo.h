#pragma once

// What scripts and event ranges learn of the state that plays: its ids, its
// normalized time, length, speed and speed multiplier, tag and loop.

#include <cstdint>

struct AnimatorStateInfo
{
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    uint32_t fullPathID = 0;
    float normalizedTime = 0;
    float length = 0;
    float speed = 0;
    float speedMultiplier = 0;
    uint32_t tagID = 0;
    int32_t loop = 0;
};

static_assert(sizeof(AnimatorStateInfo) == 36);

// The clip an animator event came from, with its weight in the blend.
struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0;
};

static_assert(sizeof(AnimatorClipInfo) == 8);

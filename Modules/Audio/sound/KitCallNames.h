#pragma once

// The kit's names for the constants that the quoted call texts of the
// sound cache, the channels and the clips use.

#include <algorithm>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

inline constexpr unsigned FMOD_TIMEUNIT_MS = audiokit::kTimeUnitMs;
inline constexpr unsigned FMOD_TIMEUNIT_PCM = audiokit::kTimeUnitPcm;
inline constexpr unsigned FMOD_LOOP_NORMAL = audiokit::kModeLoopNormal;
inline constexpr unsigned FMOD_LOOP_OFF = audiokit::kModeLoopOff;
inline constexpr int FMOD_DELAYTYPE_DSPCLOCK_START = audiokit::kDelayDspClockStart;
inline constexpr int FMOD_DELAYTYPE_DSPCLOCK_END = audiokit::kDelayDspClockEnd;
inline constexpr int FMOD_DELAYTYPE_DSPCLOCK_PAUSE = audiokit::kDelayDspClockPause;

// Removes the first entry that is `item`; the lists hold each once.
template<class T>
void EraseSoundListEntry(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

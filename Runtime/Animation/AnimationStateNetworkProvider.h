#pragma once

// The states of a legacy animation component as compact records for network
// synchronisation: 12 bytes per state, in state order, holding the enabled
// byte (bit 0), three bytes of padding, the weight and the time as floats.
// The component side is reached through AnimationStateNetworkTarget, which
// the component implements with its states' own setters.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

inline constexpr size_t kNetworkStateRecordSize = 12;

class AnimationStateNetworkTarget
{
public:
    virtual ~AnimationStateNetworkTarget() = default;
    // Builds the states when they do not exist yet.
    virtual void EnsureStates() = 0;
    virtual int GetStateCount() const = 0;
    virtual bool IsStateEnabled(int state) const = 0;
    // Enabling a disabled state records the current time as its last update.
    virtual void SetStateEnabled(int state, bool enabled) = 0;
    virtual float GetStateWeight(int state) const = 0;
    // Stored as it stands, without fading or normalising.
    virtual void SetStateWeight(int state, float weight) = 0;
    virtual double GetStateTime(int state) const = 0;
    // Recomputes the wrapped time and asks for an event search.
    virtual void SetStateTime(int state, double time) = 0;
};

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkStateCount(AnimationStateNetworkTarget& animation);
    // Writes min(count, states, bytes / 12) records; returns how many.
    int WriteNetworkStates(AnimationStateNetworkTarget& animation, uint8_t* buffer, size_t bytes, int count);
    // Applies min(count, states, bytes / 12) records of peer bytes, in
    // order; returns how many. Bytes beyond whole records are ignored.
    int ReadNetworkStates(AnimationStateNetworkTarget& animation, const uint8_t* buffer, size_t bytes, int count);
};

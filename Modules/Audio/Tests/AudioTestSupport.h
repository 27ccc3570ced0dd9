#pragma once

// The rigid body the audio tests register under the physics class's name,
// so that sources and listeners below one update in the fixed step.

#include "Runtime/BaseClasses/Component.h"

class RigidbodyStandIn : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(RigidbodyStandIn, Vezoz::Component)
public:
    explicit RigidbodyStandIn(MemLabelId label) : Vezoz::Component(label) {}
};

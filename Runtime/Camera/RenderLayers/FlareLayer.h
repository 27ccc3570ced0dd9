#pragma once

// The camera-side switch of lens flares: while enabled and active it puts the
// camera of its game object on the flare manager's camera list.

#include "Runtime/BaseClasses/Behaviour.h"

class FlareLayer : public Behaviour
{
    DECLARE_RUNTIME_TYPE(FlareLayer, Behaviour)
public:
    explicit FlareLayer(MemLabelId label) : Behaviour(label) {}

    // The camera of the game object (null without one) joins or leaves.
    void AddToManager();
    void RemoveFromManager();

protected:
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }
};

void RegisterFlareLayerType();

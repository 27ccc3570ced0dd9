#pragma once
// The UI canvas component.
#include "Runtime/BaseClasses/Behaviour.h"

namespace UI
{
// The UI canvas. Only its type record exists so far: the UI module's
// requirement list names it, and the player does not register it yet.
class Canvas : public Behaviour
{
    DECLARE_RUNTIME_TYPE(Canvas, Behaviour)
public:
    explicit Canvas(MemLabelId label) : Behaviour(label) {}

protected:
    void RegisterWithManagers() override {}
    void UnregisterFromManagers() override {}
};
}

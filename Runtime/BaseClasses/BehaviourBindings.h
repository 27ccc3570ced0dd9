#pragma once

// The native side of VezozEngine.Behaviour's enabled state.

#include "Runtime/Scripting/ScriptingTypes.h"

namespace BehaviourBindings
{
    bool get_enabled(mrt::Object* self);
    void set_enabled(mrt::Object* self, bool value);
    bool get_isActiveAndEnabled(mrt::Object* self);
}

void RegisterBehaviourBindings();

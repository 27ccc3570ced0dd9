/*
 * Connects the enabled state of managed Behaviour objects to their native components:
 * RegisterBehaviourBindings enters each function in the internal call registry under its managed
 * name, and a call then finds the native Behaviour behind self and asks or sets it there, with no
 * state kept here.
 */
#include "Runtime/BaseClasses/BehaviourBindings.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace BehaviourBindings
{
    // Through the component's slots, so that subclasses answer for themselves.
    bool get_enabled(mrt::Object* self) { return ScriptingBindingSelf<Behaviour>(self)->GetEnabled(); }
    void set_enabled(mrt::Object* self, bool value) { ScriptingBindingSelf<Behaviour>(self)->SetEnabled(value ? true : false); }
    bool get_isActiveAndEnabled(mrt::Object* self) { return ScriptingBindingSelf<Behaviour>(self)->IsActiveAndEnabled(); }
}

void RegisterBehaviourBindings()
{
    RegisterIcall("VezozEngine.Behaviour::get_enabled", &BehaviourBindings::get_enabled);
    RegisterIcall("VezozEngine.Behaviour::set_enabled", &BehaviourBindings::set_enabled);
    RegisterIcall("VezozEngine.Behaviour::get_isActiveAndEnabled", &BehaviourBindings::get_isActiveAndEnabled);
}

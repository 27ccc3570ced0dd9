#pragma once

// Internal calls declared once. Each managed class keeps one list file
// (`<Class>.icalls.inc`) that names the class and its extern members; the
// managed wrapper's slots and the engine's declarations and registrations are
// all generated from it, so a misspelled member or a wrong parameter type is
// a compile error on whichever side disagrees.
//
//     // managed/engine/InternalCalls/Behaviour.icalls.inc
//     #define MRT_ICALL_CLASS_Behaviour "VezozEngine.Behaviour"
//     MRT_ICALL(Behaviour, get_enabled, "()", bool(mrt::Object*))
//     MRT_ICALL(Behaviour, set_enabled, "(System.Boolean)", void(mrt::Object*, bool))
//
// An entry is (class id, member, managed parameter list, signature). The
// registered name is the class's full name, "::" and the member
// ("VezozEngine.Behaviour::get_enabled"); the parameter list is added only
// to the managed wrapper's name, which the runtime resolves by full name and
// then by the part before "(". The class id is any identifier (a nested
// class "Outer/Inner" becomes Outer_Inner); MRT_ICALL_CLASS_<id> gives its
// full managed name. Signatures spell only managed-visible types (mrt types,
// fixed-width integers, float, bool, void* for values passed by address).
//
// To expand a list, define MRT_ICALL_LIST to its path and include a
// generator; the generator includes the list and undefines MRT_ICALL_LIST:
//     Platform/ManagedRuntime/InternalCallSlots.h        managed slots icall::<id>::<member>
//     Runtime/Scripting/InternalCallBindings.h           engine declarations <id>Bindings::<member>
//     Runtime/Scripting/InternalCallRegistration.h       RegisterIcall of every entry (in a function body)
// A list may include other lists, so one file can stand for a whole module.

#include "Platform/ManagedRuntime/InternalCall.h"

// "Namespace.Class::Member": adjacent literals, so the name is one constant.
#define MRT_ICALL_NAME(Class, Member) MRT_ICALL_CLASS_##Class "::" #Member

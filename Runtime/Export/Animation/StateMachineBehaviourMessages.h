#pragma once

// State machine behaviours are scripts: the seven message slots of their
// script caches (21 to 27, filled by name with a signature check), the marks
// of their classes (a state machine class, one shared between animators) and
// the calls the controller playable makes through its behaviour hooks.

#include <cstdint>

#include "Runtime/Director/Core/DirectorHandles.h"

class Object;
struct StateMachineMessageArguments;

// Once, before any script cache is built; also installs the delivery of an
// animator's clip events to its scripts.
void RegisterStateMachineBehaviourMessages();

// Parameters of the behaviour's method in that slot; -1 for a behaviour that
// is no script or whose class does not declare the message.
int32_t StateMachineBehaviourMethodParameterCount(Object& behaviour, int32_t slot);
// An enabled script with a managed instance.
bool IsStateMachineBehaviourEnabled(Object& behaviour);
// The call: the animator's managed object, then the state information by
// value and the layer index (a state message) or the state machine's path
// hash, then the controller playable when appendPlayable. False when it
// threw (the invocation logs it, with the behaviour as context) or could not
// be made.
bool InvokeStateMachineBehaviourMethod(Object& behaviour, int32_t slot, Object* animator,
                                       const StateMachineMessageArguments& arguments, bool appendPlayable,
                                       HPlayable playable);

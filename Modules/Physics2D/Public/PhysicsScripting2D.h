#pragma once

// The native side of the 2D physics module's managed API: ray casts in a
// scene, the 3D ray's intersection with 2D colliders, the default scene and
// the trigger switch, one collider's point test and the polygon's path
// setters. Registered with the module's other internal calls when it starts.

#include "Runtime/Scripting/ScriptingTypes.h"

struct ContactPair2D;

void RegisterPhysics2DScriptingBindings();

// The managed Collision2D of a pair snapshot for its receiving collider (a
// 2D collision message's argument): ids, relative velocity and contacts seen
// from that collider. With the settings' m_ReuseCollisionCallbacks one
// object and one contact array are refilled for every message. Null while
// the module's managed classes are missing.
ScriptingObjectPtr CreateCollision2D(const ContactPair2D& pair);
// Forgets the reused object and array (before the managed domain unloads).
void ReleasePhysics2DScriptingCaches();

#pragma once

// The managed classes of "VezozEngine.PhysicsModule.dll" that the physics
// module creates objects of, looked up by name once and read by position;
// the conversion of a collision into the managed Collision its messages
// carry, and the internal calls of the module's components.

#include "Runtime/Scripting/ScriptingTypes.h"

struct CollisionRecord;

struct PhysicsScriptingClasses
{
    ScriptingClassPtr boxCollider;
    ScriptingClassPtr capsuleCollider;
    ScriptingClassPtr collider;
    ScriptingClassPtr collision;
    ScriptingClassPtr contactPoint;
    ScriptingClassPtr controllerColliderHit;
    ScriptingClassPtr meshCollider;
    ScriptingClassPtr raycastHit;
    ScriptingClassPtr sphereCollider;
};
static_assert(sizeof(PhysicsScriptingClasses) == 9 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
PhysicsScriptingClasses& GetPhysicsScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order; the contact point and hit classes are optional. When the module's
// assembly is not loaded the table stays empty without a report.
void FillPhysicsScriptingClasses();
void ReleasePhysicsScriptingClasses();

// The managed Collision for the side of the record that receives the
// message; with the settings' reuse switch on, one kept object and one kept
// contact array serve every message. Null without the managed classes.
ScriptingObjectPtr ConvertCollisionToManaged(const CollisionRecord& record);
// The kept collision and contacts go (domain unload, shutdown).
void ReleasePhysicsScriptingCaches();
void RegisterPhysicsScriptingBindings();

#pragma once

// The managed classes of "VezozEngine.Physics2DModule.dll" that the 2D
// physics code uses, looked up by name once and read by position
// afterwards: the collision message's argument and its contact element.

#include "Runtime/Scripting/ScriptingTypes.h"

struct Physics2DScriptingClasses
{
    // Optional entries: looked up, not read, never reported.
    ScriptingClassPtr collider2D;
    ScriptingClassPtr collision2D;
    ScriptingClassPtr contactFilter2D;
    ScriptingClassPtr contactPoint2D;
    ScriptingClassPtr physicsJobOptions2D;
    ScriptingClassPtr raycastHit2D;
};
static_assert(sizeof(Physics2DScriptingClasses) == 6 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order, reporting a missing `Collision2D` or `ContactPoint2D`. A program
// without the module's assembly keeps every entry empty and reports nothing.
void FillPhysics2DScriptingClasses();
void ReleasePhysics2DScriptingClasses();

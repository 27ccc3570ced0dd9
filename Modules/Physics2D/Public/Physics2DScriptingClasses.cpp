/*
 * Keeps one table of managed class pointers in script-manager memory, behind a single static
 * pointer. The first request fills it and hands the fill and release functions to the scripting
 * start and clean-up lists, so later refills run from there. Each fill replaces the whole table.
 */
#include "Modules/Physics2D/Public/Physics2DScriptingClasses.h"

#include <cstring>

#include "Modules/Physics2D/Public/PhysicsScripting2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kPhysics2DTableAssembly[] = "VezozEngine.Physics2DModule.dll";
    Physics2DScriptingClasses* s_Physics2DClasses = nullptr;

    void LookUpPhysics2DClasses(Physics2DScriptingClasses& table)
    {
        table.collider2D = FindScriptingClass(kPhysics2DTableAssembly, "VezozEngine", "Collider2D");
        table.collision2D = FindScriptingClassOrReport(kPhysics2DTableAssembly, "VezozEngine", "Collision2D");
        table.contactFilter2D = FindScriptingClass(kPhysics2DTableAssembly, "VezozEngine", "ContactFilter2D");
        table.contactPoint2D = FindScriptingClassOrReport(kPhysics2DTableAssembly, "VezozEngine", "ContactPoint2D");
        table.physicsJobOptions2D = FindScriptingClass(kPhysics2DTableAssembly, "VezozEngine", "PhysicsJobOptions2D");
        table.raycastHit2D = FindScriptingClass(kPhysics2DTableAssembly, "VezozEngine", "RaycastHit2D");
    }
}

void FillPhysics2DScriptingClasses()
{
    Physics2DScriptingClasses* previous = s_Physics2DClasses;
    auto* table = static_cast<Physics2DScriptingClasses*>(AllocateWithLabel(sizeof(Physics2DScriptingClasses), kMemScriptManager, 8));
    // Clearing first makes every entry null, so a missing assembly leaves a table that callers can
    // test entry by entry.
    std::memset(static_cast<void*>(table), 0, sizeof(Physics2DScriptingClasses));
    s_Physics2DClasses = table;
    if (ScriptingAssemblyIsLoaded(kPhysics2DTableAssembly))
        LookUpPhysics2DClasses(*table);
    // The old table is freed only after the new one is installed and filled. A reference from an
    // earlier GetPhysics2DScriptingClasses call dies here, so fetch it again instead of storing
    // it.
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void ReleasePhysics2DScriptingClasses()
{
    // The reused collision and contacts go with the classes they are of.
    ReleasePhysics2DScriptingCaches();
    if (s_Physics2DClasses != nullptr)
        FreeWithLabel(s_Physics2DClasses, kMemScriptManager);
    // Null makes the next request build a new table.
    s_Physics2DClasses = nullptr;
}

Physics2DScriptingClasses& GetPhysics2DScriptingClasses()
{
    if (s_Physics2DClasses == nullptr)
    {
        FillPhysics2DScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillPhysics2DScriptingClasses, &ReleasePhysics2DScriptingClasses);
    }
    return *s_Physics2DClasses;
}

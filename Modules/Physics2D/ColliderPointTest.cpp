/*
 * Answers whether a world point lies in a box collider, and ties the 2D physics module to the
 * engine's module lifecycle. Managed code arrives with raw pointers, which are read as typed
 * values and passed to BoxOverlapsPoint. Registration only hands over the callbacks; Initialize
 * then registers the internal calls and creates the physics manager.
 */
#include "Modules/Physics2D/ColliderPointTest.h"

#include <atomic>
#include <cmath>

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Collider2D.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // The module list reads each descriptor as its component requirements:
    // this module has none yet.
    ModuleComponentRequirements s_Descriptor = {};
    std::atomic<bool> s_Initialized{false};

    void Registered() {}
    void Initialize()
    {
        // The exchange sets the flag and reads its old value in one step, so a second call does
        // nothing until Cleanup clears the flag.
        if (s_Initialized.exchange(true))
            return;
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Collider2D.icalls.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
        CreatePhysicsManager2D();
    }
    void Cleanup()
    {
        DestroyPhysicsManager2D();
        s_Initialized = false;
    }
}

bool BoxOverlapsPoint(const Matrix4x4f& localToWorld, const BoxShape2D& box, const Vector2f& worldPoint)
{
    Matrix4x4f worldToLocal;
    if (!InvertMatrix4x4Full(localToWorld, worldToLocal))
        return false;
    // The point in the collider's own plane.
    const Vector3f local = worldToLocal.MultiplyPoint3(Vector3f(worldPoint.x, worldPoint.y, localToWorld.m_Data[14]));
    // An offset of 0.5 and a size of 2 cover local x from -0.5 to 1.5. A negative size holds no
    // point.
    return std::fabs(local.x - box.offset.x) <= box.size.x * 0.5f && std::fabs(local.y - box.offset.y) <= box.size.y * 0.5f;
}

bool Collider2DBindings::OverlapBoxPoint_Injected(const void* localToWorld, const void* offset, const void* size, const void* point)
{
    const Matrix4x4f& matrix = *static_cast<const Matrix4x4f*>(localToWorld);
    const BoxShape2D box{*static_cast<const Vector2f*>(offset), *static_cast<const Vector2f*>(size)};
    return BoxOverlapsPoint(matrix, box, *static_cast<const Vector2f*>(point));
}

void RegisterPhysics2DModule()
{
    // A second call finds the descriptor already listed and adds nothing.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &Initialize, &Cleanup);
}

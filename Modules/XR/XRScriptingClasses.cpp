/*
 * Holds one table of managed class and method handles from the XR assembly, and calls the two
 * managed cleanup methods through it. FillXRScriptingClasses builds a fresh table and replaces the
 * old one, ReleaseXRScriptingClasses frees it, and both are registered as the init and cleanup
 * pair for scripting. GetXRScriptingClasses builds the table on demand when none is held, while
 * the cleanup calls use only a table that already exists. An entry is null when its lookup found
 * nothing, so users must check it.
 */
#include "Modules/XR/XRScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    const char kXRTableAssembly[] = "VezozEngine.XRModule.dll";
    // Owned here and replaced as a whole on each fill; null before the first fill and after a
    // release.
    XRScriptingClasses* s_XRClasses = nullptr;

    // For classes whose absence should be reported. OptionalXRClass does the same lookup through
    // the variant without a report.
    ScriptingClassPtr ReportedXRClass(const char* ns, const char* name)
    {
        return FindScriptingClassOrReport(kXRTableAssembly, ns, name);
    }
    ScriptingClassPtr OptionalXRClass(const char* ns, const char* name)
    {
        return FindScriptingClass(kXRTableAssembly, ns, name);
    }
    ScriptingMethodPtr XRMethod(const char* ns, const char* className, const char* method)
    {
        return FindScriptingMethodOrReport(kXRTableAssembly, ns, className, method);
    }

    // Names are matched as text against the managed assembly, so renaming a class or method there
    // needs the same change here. Nothing stops at a failed lookup: that entry is left without a
    // handle and the rest are still filled.
    void LookUpXRClasses(XRScriptingClasses& t)
    {
        const char* const s = "VezozEngine.Experimental";
        const char* const x = "VezozEngine.Experimental.XR";
        const char* const r = "VezozEngine.XR";
        t.integratedSubsystem = OptionalXRClass(s, "IntegratedSubsystem");
        // The backtick and digit are how .NET metadata names a generic type with one type
        // parameter. Without them the lookup would give the non-generic class of the same name.
        t.integratedSubsystem_1 = OptionalXRClass(s, "IntegratedSubsystem`1");
        t.integratedSubsystemDescriptor = OptionalXRClass(s, "IntegratedSubsystemDescriptor");
        t.integratedSubsystemDescriptor_1 = OptionalXRClass(s, "IntegratedSubsystemDescriptor`1");
        t.internal_SubsystemDescriptors_Internal_AddDescriptor = XRMethod(s, "Internal_SubsystemDescriptors", "Internal_AddDescriptor");
        t.internal_SubsystemDescriptors_Internal_ClearManagedDescriptors =
            XRMethod(s, "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors");
        t.internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor =
            XRMethod(s, "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor");
        t.internal_SubsystemInstances_Internal_ClearManagedInstances = XRMethod(s, "Internal_SubsystemInstances", "Internal_ClearManagedInstances");
        t.internal_SubsystemInstances_Internal_InitializeManagedInstance =
            XRMethod(s, "Internal_SubsystemInstances", "Internal_InitializeManagedInstance");
        t.internal_SubsystemInstances_Internal_RemoveInstanceByPtr = XRMethod(s, "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr");
        t.boundedPlane = OptionalXRClass(x, "BoundedPlane");
        t.meshChangeState = OptionalXRClass(x, "MeshChangeState");
        t.meshGenerationResult = ReportedXRClass(x, "MeshGenerationResult");
        t.meshGenerationStatus = ReportedXRClass(x, "MeshGenerationStatus");
        t.meshInfo = OptionalXRClass(x, "MeshInfo");
        t.meshVertexAttributes = OptionalXRClass(x, "MeshVertexAttributes");
        t.planeAlignment = OptionalXRClass(x, "PlaneAlignment");
        t.referencePoint = OptionalXRClass(x, "ReferencePoint");
        t.trackableId = OptionalXRClass(x, "TrackableId");
        t.trackableType = OptionalXRClass(x, "TrackableType");
        t.trackingState = OptionalXRClass(x, "TrackingState");
        t.xrCameraSubsystem = OptionalXRClass(x, "XRCameraSubsystem");
        t.xrCameraSubsystem_InvokeFrameReceivedEvent = XRMethod(x, "XRCameraSubsystem", "InvokeFrameReceivedEvent");
        t.xrCameraSubsystemDescriptor = OptionalXRClass(x, "XRCameraSubsystemDescriptor");
        t.xrDepthSubsystem = OptionalXRClass(x, "XRDepthSubsystem");
        t.xrDepthSubsystem_InvokePointCloudUpdatedEvent = XRMethod(x, "XRDepthSubsystem", "InvokePointCloudUpdatedEvent");
        t.xrDepthSubsystemDescriptor = OptionalXRClass(x, "XRDepthSubsystemDescriptor");
        t.xrDisplaySubsystem = OptionalXRClass(x, "XRDisplaySubsystem");
        t.xrDisplaySubsystemDescriptor = OptionalXRClass(x, "XRDisplaySubsystemDescriptor");
        t.xrExampleSubsystem = OptionalXRClass(x, "XRExampleSubsystem");
        t.xrExampleSubsystemDescriptor = OptionalXRClass(x, "XRExampleSubsystemDescriptor");
        t.xrInputSubsystem = OptionalXRClass(x, "XRInputSubsystem");
        t.xrInputSubsystemDescriptor = OptionalXRClass(x, "XRInputSubsystemDescriptor");
        t.xrMeshSubsystem = OptionalXRClass(x, "XRMeshSubsystem");
        t.xrMeshSubsystem_InvokeMeshReadyDelegate = XRMethod(x, "XRMeshSubsystem", "InvokeMeshReadyDelegate");
        t.xrMeshSubsystemDescriptor = OptionalXRClass(x, "XRMeshSubsystemDescriptor");
        t.xrPlaneSubsystem = OptionalXRClass(x, "XRPlaneSubsystem");
        t.xrPlaneSubsystem_InvokePlaneAddedEvent = XRMethod(x, "XRPlaneSubsystem", "InvokePlaneAddedEvent");
        t.xrPlaneSubsystem_InvokePlaneRemovedEvent = XRMethod(x, "XRPlaneSubsystem", "InvokePlaneRemovedEvent");
        t.xrPlaneSubsystem_InvokePlaneUpdatedEvent = XRMethod(x, "XRPlaneSubsystem", "InvokePlaneUpdatedEvent");
        t.xrPlaneSubsystemDescriptor = OptionalXRClass(x, "XRPlaneSubsystemDescriptor");
        t.xrRaycastHit = OptionalXRClass(x, "XRRaycastHit");
        t.xrRaycastSubsystem = OptionalXRClass(x, "XRRaycastSubsystem");
        t.xrRaycastSubsystemDescriptor = OptionalXRClass(x, "XRRaycastSubsystemDescriptor");
        t.xrReferencePointSubsystem = OptionalXRClass(x, "XRReferencePointSubsystem");
        t.xrReferencePointSubsystem_InvokeReferencePointUpdatedEvent =
            XRMethod(x, "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent");
        t.xrReferencePointSubsystemDescriptor = OptionalXRClass(x, "XRReferencePointSubsystemDescriptor");
        t.xrSessionSubsystem = OptionalXRClass(x, "XRSessionSubsystem");
        t.xrSessionSubsystem_InvokeTrackingStateChangedEvent = XRMethod(x, "XRSessionSubsystem", "InvokeTrackingStateChangedEvent");
        t.xrSessionSubsystemDescriptor = OptionalXRClass(x, "XRSessionSubsystemDescriptor");
        t.inputDevice = OptionalXRClass(r, "InputDevice");
        t.inputTracking = ReportedXRClass(r, "InputTracking");
        t.inputTracking_InvokeTrackingEvent = XRMethod(r, "InputTracking", "InvokeTrackingEvent");
        t.xrNodeState = OptionalXRClass(r, "XRNodeState");
    }

    // A static call without arguments on the held table's method. Without a
    // table (scripting has not started or has ended) there are no managed
    // lists to clear, and nothing is looked up now.
    void InvokeXRCleanup(ScriptingMethodPtr XRScriptingClasses::* entry, ScriptingExceptionPtr* exception)
    {
        // Cleared first, so a caller that passes a slot reads null, not an old value, when the
        // method turns out to be missing and nothing is called.
        if (exception != nullptr)
            *exception = nullptr;
        ScriptingMethodPtr method = s_XRClasses != nullptr ? s_XRClasses->*entry : nullptr;
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        // An exception is either handed to the caller or logged. With a slot the caller deals with
        // it; with a null slot it goes to the log, and the local variable merely gives Invoke
        // somewhere to write.
        invocation.logException = exception == nullptr;
        ScriptingExceptionPtr local;
        invocation.Invoke(exception != nullptr ? exception : &local);
    }
}

// Safe to call again, for instance when scripting starts anew: each call makes a new table. A
// reference obtained earlier from GetXRScriptingClasses points to the old table, which is freed
// here, so it must not be kept across a fill.
void FillXRScriptingClasses()
{
    XRScriptingClasses* previous = s_XRClasses;
    auto* table = static_cast<XRScriptingClasses*>(AllocateWithLabel(sizeof(XRScriptingClasses), kMemScriptManager, 8));
    // The memory is raw and no constructor runs, so zeroing is what makes each entry start as
    // null.
    std::memset(static_cast<void*>(table), 0, sizeof(XRScriptingClasses));
    s_XRClasses = table;
    // Without the assembly the table stays all null, but it still exists, so GetXRScriptingClasses
    // has something to return.
    if (ScriptingAssemblyIsLoaded(kXRTableAssembly))
        LookUpXRClasses(*table);
    // Freed last, after the new table has taken its place, so the static pointer never refers to
    // freed memory during the lookups.
    if (previous != nullptr)
        FreeWithLabel(previous, kMemScriptManager);
}

void RegisterXRScriptingClasses()
{
    // Only hands over the two functions; this function itself neither fills nor allocates a table.
    RegisterScriptingClassesInitCleanup(&FillXRScriptingClasses, &ReleaseXRScriptingClasses);
}

// Runs both as the registered cleanup and from DestroyXRRuntime. Setting the pointer to null makes
// the second call do nothing, where it would otherwise free the table twice.
void ReleaseXRScriptingClasses()
{
    if (s_XRClasses != nullptr)
        FreeWithLabel(s_XRClasses, kMemScriptManager);
    s_XRClasses = nullptr;
}

// The fill sets the pointer even when no class could be found, so the dereference at the end is
// valid. A call after a release builds a table again, which then needs another release.
XRScriptingClasses& GetXRScriptingClasses()
{
    if (s_XRClasses == nullptr)
    {
        FillXRScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillXRScriptingClasses, &ReleaseXRScriptingClasses);
    }
    return *s_XRClasses;
}

namespace Internal_SubsystemDescriptorsProxy
{
    void Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception)
    {
        // Passes the slot on unchanged: with null an exception is logged, otherwise it is left to
        // the caller.
        InvokeXRCleanup(&XRScriptingClasses::internal_SubsystemDescriptors_Internal_ClearManagedDescriptors, exception);
    }
}

namespace Internal_SubsystemInstancesProxy
{
    void Internal_ClearManagedInstances(ScriptingExceptionPtr* exception)
    {
        // Takes the same path as the descriptor cleanup and differs only in the table entry, so
        // each list can be cleared without the other.
        InvokeXRCleanup(&XRScriptingClasses::internal_SubsystemInstances_Internal_ClearManagedInstances, exception);
    }
}

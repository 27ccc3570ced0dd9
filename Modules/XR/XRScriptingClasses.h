#pragma once

// The managed classes and methods of "VezozEngine.XRModule.dll" that the XR
// module holds, looked up by name once in this order and read by position.
// Only the two clean-up methods of the subsystem lists are called; the rest
// are held for the bindings. The methods and MeshGenerationResult,
// MeshGenerationStatus and InputTracking are reported when missing; every
// other class stays null silently.

#include "Runtime/Scripting/ScriptingTypes.h"

struct XRScriptingClasses
{
    ScriptingClassPtr integratedSubsystem;
    ScriptingClassPtr integratedSubsystem_1;
    ScriptingClassPtr integratedSubsystemDescriptor;
    ScriptingClassPtr integratedSubsystemDescriptor_1;
    ScriptingMethodPtr internal_SubsystemDescriptors_Internal_AddDescriptor;
    ScriptingMethodPtr internal_SubsystemDescriptors_Internal_ClearManagedDescriptors;
    ScriptingMethodPtr internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor;
    ScriptingMethodPtr internal_SubsystemInstances_Internal_ClearManagedInstances;
    ScriptingMethodPtr internal_SubsystemInstances_Internal_InitializeManagedInstance;
    ScriptingMethodPtr internal_SubsystemInstances_Internal_RemoveInstanceByPtr;
    ScriptingClassPtr boundedPlane;
    ScriptingClassPtr meshChangeState;
    ScriptingClassPtr meshGenerationResult;
    ScriptingClassPtr meshGenerationStatus;
    ScriptingClassPtr meshInfo;
    ScriptingClassPtr meshVertexAttributes;
    ScriptingClassPtr planeAlignment;
    ScriptingClassPtr referencePoint;
    ScriptingClassPtr trackableId;
    ScriptingClassPtr trackableType;
    ScriptingClassPtr trackingState;
    ScriptingClassPtr xrCameraSubsystem;
    ScriptingMethodPtr xrCameraSubsystem_InvokeFrameReceivedEvent;
    ScriptingClassPtr xrCameraSubsystemDescriptor;
    ScriptingClassPtr xrDepthSubsystem;
    ScriptingMethodPtr xrDepthSubsystem_InvokePointCloudUpdatedEvent;
    ScriptingClassPtr xrDepthSubsystemDescriptor;
    ScriptingClassPtr xrDisplaySubsystem;
    ScriptingClassPtr xrDisplaySubsystemDescriptor;
    ScriptingClassPtr xrExampleSubsystem;
    ScriptingClassPtr xrExampleSubsystemDescriptor;
    ScriptingClassPtr xrInputSubsystem;
    ScriptingClassPtr xrInputSubsystemDescriptor;
    ScriptingClassPtr xrMeshSubsystem;
    ScriptingMethodPtr xrMeshSubsystem_InvokeMeshReadyDelegate;
    ScriptingClassPtr xrMeshSubsystemDescriptor;
    ScriptingClassPtr xrPlaneSubsystem;
    ScriptingMethodPtr xrPlaneSubsystem_InvokePlaneAddedEvent;
    ScriptingMethodPtr xrPlaneSubsystem_InvokePlaneRemovedEvent;
    ScriptingMethodPtr xrPlaneSubsystem_InvokePlaneUpdatedEvent;
    ScriptingClassPtr xrPlaneSubsystemDescriptor;
    ScriptingClassPtr xrRaycastHit;
    ScriptingClassPtr xrRaycastSubsystem;
    ScriptingClassPtr xrRaycastSubsystemDescriptor;
    ScriptingClassPtr xrReferencePointSubsystem;
    ScriptingMethodPtr xrReferencePointSubsystem_InvokeReferencePointUpdatedEvent;
    ScriptingClassPtr xrReferencePointSubsystemDescriptor;
    ScriptingClassPtr xrSessionSubsystem;
    ScriptingMethodPtr xrSessionSubsystem_InvokeTrackingStateChangedEvent;
    ScriptingClassPtr xrSessionSubsystemDescriptor;
    ScriptingClassPtr inputDevice;
    ScriptingClassPtr inputTracking;
    ScriptingMethodPtr inputTracking_InvokeTrackingEvent;
    ScriptingClassPtr xrNodeState;
};
static_assert(sizeof(XRScriptingClasses) == 54 * sizeof(void*), "one pointer per entry");

// The current table, filled first when none is held (which also puts the
// fill and release on the scripting start and clean-up lists). Never null.
XRScriptingClasses& GetXRScriptingClasses();
// Allocates a cleared table, installs it, then looks the entries up in
// order. When the module's assembly is not loaded the table stays empty
// without a report.
void FillXRScriptingClasses();
void ReleaseXRScriptingClasses();
// Puts the fill and release on the scripting start and clean-up lists (the
// module's creation does), so the table is held while scripting runs.
void RegisterXRScriptingClasses();

// The managed lists of subsystem descriptors and instances forget theirs.
// They run on the held table only: without one, or without the method (its
// lookup already reported it), nothing is called. An exception is logged
// unless the caller gives a slot for it.
namespace Internal_SubsystemDescriptorsProxy
{
    void Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception = nullptr);
}
namespace Internal_SubsystemInstancesProxy
{
    void Internal_ClearManagedInstances(ScriptingExceptionPtr* exception = nullptr);
}

/*
 * Brings the XR objects up in order of dependence and takes them down in the opposite order.
 */
#include "Modules/XR/XRModule.h"

#include "Modules/XR/XREventRelay.h"
#include "Modules/XR/XRInputDevices.h"
#include "Modules/XR/XRInputManager.h"
#include "Modules/XR/XRInputToISX.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"

void CreateXRRuntime()
{
    RegisterXRScriptingClasses();
    CreateXREventRelay();
    CreateXRSubsystemManager();
    // Called for its effect, not its result: the registry has to exist before the listeners below
    // are built.
    GetXRInputDeviceRegistry();
    CreateXRInputManager();
    CreateXRInputTracking();
    CreateXRInputToISX();
}

void DestroyXRRuntime()
{
    // The listeners go before the registry whose devices they point to.
    DestroyXRInputToISX();
    DestroyXRInputTracking();
    DestroyXRInputManager();
    DestroyXRInputDeviceRegistry();
    DestroyXRSubsystemManager();
    DestroyXREventRelay();
    ReleaseXRScriptingClasses();
}

#pragma once

// What loading needs of script components (objects hosting a managed script
// instance). The scripting layer installs these hooks at start-up; until it
// does, script hosts load as plain objects, awake in their type's order and
// name no script in size-mismatch reports.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

struct ScriptHostHooks
{
    // Whether objects of the type host a managed script instance. Unset:
    // types derived from the class named "MonoBehaviour".
    bool (*typeHostsManagedObject)(const RuntimeTypeRecord& type) = nullptr;
    // Called once a host has been produced for loading, before it is read:
    // gives the host's managed reference the script's instance id and creates
    // the managed instance. script is the script object when it is loaded
    // (else null); wrapper is what the object-created callback returned for
    // the host, or null; the hook uses it only when its class is the script's.
    void (*createScriptHostInstance)(Object& host, InstanceID scriptInstanceID, Object* script, void* wrapper) = nullptr;
    // The execution order of the script an object hosts; false when it hosts
    // none (the object's type order applies).
    bool (*getScriptExecutionOrder)(const Object& host, int32_t& outOrder) = nullptr;
    // The class name of the loaded script a host names, or null.
    const char* (*getHostedScriptClassName)(const Object& host) = nullptr;
};

// Replaces every hook at once (start-up, or a test's fake).
void SetScriptHostHooks(const ScriptHostHooks& hooks);
const ScriptHostHooks& GetScriptHostHooks();

bool TypeHostsManagedObject(const RuntimeTypeRecord* type);

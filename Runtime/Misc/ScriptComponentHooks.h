#pragma once

// What the component rules need to know about script components (the native
// script behaviour and its managed classes). The scripting side fills the
// hooks when it starts; while they are empty no type carries scripts and the
// rules behave as for native components only.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

// The class status of a script asset, as the component rules read it.
enum ScriptClassStatus : int32_t
{
    kScriptClassUsable = 0,
    kScriptClassNotCompiled = -1,
    kScriptClassNameMismatch = -3,
    kScriptClassIsAbstract = -4,
    kScriptClassIsInterface = -5,
    kScriptClassIsGeneric = -6,
    // Any other value: the class is not a script behaviour.
    kScriptClassNotBehaviour = 1,
};

struct ScriptComponentHooks
{
    // The native type that carries scripts (every type derived from it does);
    // null: scripts are not available.
    const RuntimeTypeRecord* scriptComponentType = nullptr;

    // The managed class of a script component (null when it has no script).
    ScriptingClassPtr (*getComponentClass)(Vezoz::Component& component) = nullptr;
    // The managed class of a native type (null when it has none).
    ScriptingClassPtr (*getNativeTypeClass)(const RuntimeTypeRecord* type) = nullptr;
    // A script component whose destruction is already running.
    bool (*isBeingDestroyed)(Vezoz::Component& component) = nullptr;

    // Script assets among the scripting manager's scripts, or null.
    Object* (*findScriptForClass)(ScriptingClassPtr klass) = nullptr;
    Object* (*findScriptByClassName)(const char* className) = nullptr;
    // The class, the stored class name and the class status of a script
    // asset (a ScriptClassStatus).
    ScriptingClassPtr (*getScriptClass)(Object& script) = nullptr;
    const char* (*getScriptClassName)(Object& script) = nullptr;
    int32_t (*getScriptClassStatus)(Object& script) = nullptr;

    // The nearest class of the ancestry (the class included) allowed once per
    // game object, or null.
    ScriptingClassPtr (*findDisallowMultipleBaseClass)(ScriptingClassPtr klass) = nullptr;
    // The classes that the class's require-component attributes name.
    void (*getRequiredComponentClasses)(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) = nullptr;
    // Binds a new script component to its script (by asset when given, else
    // by class); script code may destroy the component meanwhile.
    void (*setScript)(Vezoz::Component& component, Object* script, ScriptingClassPtr klass) = nullptr;
};

void SetScriptComponentHooks(const ScriptComponentHooks& hooks);
const ScriptComponentHooks& GetScriptComponentHooks();
// True for the script-carrying type and its derived types.
bool IsScriptComponentType(const RuntimeTypeRecord* type);

#pragma once

// The managed types of the player-loop systems, in the order the default
// player loop lists them, and the table the player loop fills from the core
// scripting classes.

#include <atomic>
#include <cstdint>

enum
{
    kPlayerLoopSystemCount = 112,
    // Callback slots past the default systems: named like systems, never run
    // by the default player loop (the XR relay's late hooks).
    kPlayerLoopSlotCount = kPlayerLoopSystemCount + 3,
};

// A phase of the default player loop: its systems are [first, first + count).
struct PlayerLoopPhase
{
    const char* name;
    int32_t first;
    int32_t count;
};

inline constexpr PlayerLoopPhase kPlayerLoopPhases[] = {
    {"Initialization", 0, 5}, {"EarlyUpdate", 5, 32}, {"FixedUpdate", 37, 12}, {"PreUpdate", 49, 9},
    {"Update", 58, 4}, {"PreLateUpdate", 62, 10}, {"PostLateUpdate", 72, 40},
};

inline constexpr const char* kPlayerLoopTypesAssembly = "VezozEngine.CoreModule.dll";
inline constexpr const char* kPlayerLoopTypesNamespace = "VezozEngine.Experimental.PlayerLoop";

// "Phase/System", the nested name of system i's managed type (of a further
// slot's name for i from kPlayerLoopSystemCount on).
const char* GetPlayerLoopSystemTypeName(int32_t index);

// Looks a class up among the core scripting classes by assembly, namespace
// and nested name; null when absent.
typedef void* (*ScriptingClassLookupFunction)(const char* assembly, const char* nameSpace, const char* nestedName);

// Fills entry i with the class of system i. The table keeps its values
// until the next fill.
void FillPlayerLoopSystemTypes(ScriptingClassLookupFunction lookup);
void* GetPlayerLoopSystemType(int32_t index);

// The engine's own work of a player-loop system: a subsystem installs it at
// its class initialisation and the player loop calls it when it runs the
// system. Null when none is installed.
typedef void (*PlayerLoopSystemCallback)();
// The index of the system (or further slot) "Phase/System", or -1.
int32_t FindPlayerLoopSystemIndex(const char* nestedName);
// False (and nothing installed) for a name that is no system.
bool SetPlayerLoopSystemCallback(const char* nestedName, PlayerLoopSystemCallback callback);
PlayerLoopSystemCallback GetPlayerLoopSystemCallback(int32_t index);
// The slot itself, which the player loop's step records point at; null for
// an index that is no system.
std::atomic<PlayerLoopSystemCallback>* GetPlayerLoopSystemCallbackSlot(int32_t index);

#pragma once

#include <cstddef>

// The engine's module table: the one place above the modules that names
// them. The start-up table (Runtime/Application/EngineStartup.cpp), the one
// engine file that includes it, calls these from its rows.

// One row per module, in the module table's order: its name (the one its
// classes carry), its native types (registered with the engine's own before
// the types are numbered; the numbers follow the class tree and the
// persistent ids, so where a module registers changes none), its life cycle
// (its native-type pairs and its initialise and clean-up callbacks), its
// cross-area hooks with their mirror on the way down, and its process-wide
// objects with their destruction. An entry a module does not need is null.
struct EngineModuleRow
{
    const char* name;
    void (*registerTypes)();
    void (*registerLifecycle)();
    void (*installHooks)();
    void (*removeHooks)();
    void (*createObjects)();
    void (*destroyObjects)();
};

const EngineModuleRow* GetEngineModuleRows(size_t& count);

// Every row's types, in the table's order (part of RegisterAllClasses).
void RegisterModuleTypes();
// Every row's life cycle, in the table's order.
void RegisterStaticModules();
// Every row's hooks in the table's order; their removal in the reverse one.
void InstallModuleHooks();
void RemoveModuleHooks();

// Every row's process-wide objects in the table's order, made by the
// start-up once the engine's graphics are up; their destruction, at the
// engine's clean-up, in the reverse one.
void CreateModuleObjects();
void DestroyModuleObjects();

#pragma once
// The lists through which engine modules start and stop.
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/DynamicArray.h"

// The lists through which every engine module initialises and cleans up.
struct ModuleLifecycleCallbacks
{
    // Each module's initialisation function; run by engine initialisation.
    CallbackArray<> initialize;
    // Each module registers a function here as well; no phase runs this list.
    CallbackArray<> registered;
    // Each module's clean-up function; run by the engine's clean-up.
    CallbackArray<> cleanup;
    // Run once, after the init list, with the record as argument.
    CallbackArray<ModuleLifecycleCallbacks*> initializeOnce;
    // One descriptor per registered engine module.
    dynamic_array<const void*> moduleDescriptors;
    bool modulesInitialized;

    ModuleLifecycleCallbacks() : moduleDescriptors(kMemDynamicArray), modulesInitialized(false) {}
};

// The record, created on the first call.
ModuleLifecycleCallbacks& GetModuleLifecycleCallbacks();

// A module's registration: appends its descriptor and registers one function in
// each of the lists "registered", "initialize" and "cleanup", in that order.
void RegisterModuleLifecycle(const void* descriptor, void (*registeredFunction)(), void (*initializeFunction)(),
                             void (*cleanupFunction)());

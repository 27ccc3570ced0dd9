#pragma once

#include "Runtime/BaseClasses/RuntimeType.h"

// The static registration of the object model's module: its descriptor goes
// to the module list and its lifecycle functions only keep a started flag.
struct ModuleTypePair
{
    const RuntimeTypeRecord* first;
    const RuntimeTypeRecord* second;
};

enum
{
    kModuleDescriptorEntries = 18,
};

void RegisterCoreModule();
bool IsCoreModuleInitialized();
const ModuleTypePair* GetCoreModuleDescriptor();

#include "Runtime/BaseClasses/CoreModuleRegistration.h"

#include <atomic>

#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    ModuleTypePair s_Descriptor[kModuleDescriptorEntries];
    std::atomic<int> s_Initialized{0};

    void Registered() {}
    void Initialize()
    {
        int expected = 0;
        s_Initialized.compare_exchange_strong(expected, 1);
    }
    void Cleanup()
    {
        int expected = 1;
        s_Initialized.compare_exchange_strong(expected, 0);
    }
}

void RegisterCoreModule()
{
    RegisterModuleLifecycle(s_Descriptor, Registered, Initialize, Cleanup);
}

bool IsCoreModuleInitialized()
{
    return s_Initialized.load() == 1;
}

const ModuleTypePair* GetCoreModuleDescriptor()
{
    return s_Descriptor;
}

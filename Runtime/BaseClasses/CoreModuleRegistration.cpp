/*
 * Registers the object model's module with an empty requirement record and two lifecycle functions
 * that switch one atomic flag, which IsCoreModuleInitialized reads.
 */
#include "Runtime/BaseClasses/CoreModuleRegistration.h"

#include <atomic>

#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    ModuleComponentRequirements s_Requirements = {nullptr, 0};
    std::atomic<int> s_Initialized{0};

    void Initialize()
    {
        // The exchange happens only from the expected value, so a repeated start leaves the flag
        // at 1 and a repeated clean-up leaves it at 0.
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
    RegisterModuleLifecycle(CoreModule::GetModuleComponentRequirements(), &CoreModule::ModuleLifecycleNoOp, Initialize, Cleanup);
}

bool IsCoreModuleInitialized()
{
    return s_Initialized.load() == 1;
}

const ModuleComponentRequirements* CoreModule::GetModuleComponentRequirements()
{
    s_Requirements.requirements = nullptr;
    s_Requirements.count = 0;
    return &s_Requirements;
}

void CoreModule::ModuleLifecycleNoOp()
{
}

const ModuleComponentRequirements* GetCoreModuleDescriptor()
{
    return &s_Requirements;
}

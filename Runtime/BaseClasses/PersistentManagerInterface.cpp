/*
 * Keeps the installed manager in an atomic pointer; the release store publishes its set-up to
 * threads that load it.
 */
#include "Runtime/BaseClasses/PersistentManagerInterface.h"

#include <atomic>

namespace
{
    std::atomic<IPersistentManager*> s_PersistentManager{nullptr};
}

IPersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager.load(std::memory_order_acquire);
}

void SetPersistentManager(IPersistentManager* manager)
{
    s_PersistentManager.store(manager, std::memory_order_release);
}

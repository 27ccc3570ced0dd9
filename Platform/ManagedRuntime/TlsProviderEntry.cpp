/*
 * Holds one pointer, null until set; release and acquire make writes before the store visible to
 * readers.
 */
#include "Platform/ManagedRuntime/TlsProviderEntry.h"

#include <atomic>

namespace mrt {

namespace {
std::atomic<const void*> s_TlsInterface{nullptr};
}

void SetTlsInterface(const void* table)
{
    s_TlsInterface.store(table, std::memory_order_release);
}

const void* GetTlsInterface()
{
    return s_TlsInterface.load(std::memory_order_acquire);
}

} // namespace mrt

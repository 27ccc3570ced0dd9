#pragma once

// The reference-counted records a device's asynchronous execution reads: the
// shared argument of one command and the per-job scratches it runs over. The
// label and the atomic count come right after the virtual table, and the
// last release destroys the record and frees it with its own label, so a
// threaded device can release them on its own thread in command order.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class GfxDevice;

namespace GfxDeviceAsyncCommand
{
struct Arg
{
    explicit Arg(MemLabelId memLabel) : label(memLabel) {}
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    virtual ~Arg() = default;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the record.
    void Release();

    MemLabelId label;
    std::atomic<int32_t> refCount{1};
};
} // namespace GfxDeviceAsyncCommand

// One job's scratch: the device that runs it is stored before its job.
struct GfxDeviceAsyncCommandArg : GfxDeviceAsyncCommand::Arg
{
    explicit GfxDeviceAsyncCommandArg(MemLabelId memLabel) : Arg(memLabel) {}
    // What the device calls once the job has run: drops the scratch's own
    // holdings, then its reference.
    virtual void ThreadedCleanup() { Release(); }

    GfxDevice* device = nullptr;
};

namespace GfxDeviceAsyncCommand
{
typedef GfxDeviceAsyncCommandArg ArgScratch;

// Constructs T (whose first constructor argument is the label) in memory of
// that label.
template<class T, class... Args>
T* NewArg(MemLabelId label, Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment);
    return new (memory) T(label, static_cast<Args&&>(args)...);
}
} // namespace GfxDeviceAsyncCommand

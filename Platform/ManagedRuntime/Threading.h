// Small parts of System.Threading: the manual-reset event and the managed
// thread id.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class ManualResetEvent final : public Object
{
    MRT_CLASS(ManualResetEvent, Object)
public:
    explicit ManualResetEvent(bool initialState = false) : m_Set(initialState) {}
    bool Set();
    bool Reset();
    bool WaitOne();
    bool IsSet() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Set;
};

namespace Thread {
// A positive id per thread, handed out in the order threads first ask.
int32_t ManagedThreadId();
void Sleep(int32_t milliseconds);
} // namespace Thread

} // namespace mrt

// System.Threading.SynchronizationContext as a per-frame queue: any thread
// posts, the owning thread runs what was queued once per frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/Delegate.h"

namespace mrt {

using SendOrPostCallback = Delegate<void(Ref<Object>)>;

class SynchronizationContext : public Object
{
    MRT_CLASS(SynchronizationContext, Object)

    // The context of the calling thread (null when none was set).
    static Ref<SynchronizationContext> Current();
    static void SetCurrent(const Ref<SynchronizationContext>& context);

    // Queues a call for the next ExecuteTasks; safe from any thread.
    virtual void Post(const Ref<SendOrPostCallback>& callback, const Ref<Object>& state);
    // Runs the call now when on the owning thread, else queues it.
    virtual void Send(const Ref<SendOrPostCallback>& callback, const Ref<Object>& state);

    // Runs the calls queued before this call, in order; calls posted while
    // they run wait for the next frame. Each runs under mrt::Invoke; an
    // escaping exception goes to the handler and the rest still run.
    // Returns the number run.
    int32_t ExecuteTasks();
    int32_t PendingCount() const;
    void SetExceptionHandler(std::function<void(const Ref<Exception>&)> handler);

private:
    struct Task
    {
        Ref<SendOrPostCallback> callback;
        Ref<Object> state;
    };
    mutable std::mutex m_Mutex;
    std::vector<Task> m_Queue;
    std::function<void(const Ref<Exception>&)> m_Handler;
};

} // namespace mrt

// System.Threading.SynchronizationContext as a per-frame queue: any thread
// posts, the owning thread runs what was queued once per frame.
#pragma once

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"

namespace mrt {

using SendOrPostCallback = Delegate<void(Ref<Object>)>;

class SynchronizationContext : public Object
{
    MRT_CLASS(SynchronizationContext, Object)
    SynchronizationContext();
    ~SynchronizationContext() override;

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
    using ExceptionHandler = Function<void(const Ref<Exception>&)>;
    void SetExceptionHandler(ExceptionHandler handler);

private:
    // The lock, the queue and the handler, kept in the source so that this
    // widely included header needs neither <mutex> nor <vector>.
    struct State;
    State* m_State;
};

} // namespace mrt

/*
 * Queues callbacks under a mutex and runs them in batches on whichever thread calls ExecuteTasks.
 * A thread-local reference gives each thread its own current context, and Send compares itself
 * with it to choose between running at once and queueing. Callbacks and the exception handler run
 * outside the lock, so they may post to the same context.
 */
#include "Platform/ManagedRuntime/SynchronizationContext.h"

#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/Invoke.h"

#include <mutex>
#include <vector>

namespace mrt {

namespace {
thread_local Ref<SynchronizationContext> t_Current;
}

struct SynchronizationContext::State
{
    struct Task
    {
        Ref<SendOrPostCallback> callback;
        Ref<Object> state;
    };
    std::mutex mutex;
    std::vector<Task> queue;
    ExceptionHandler handler;
};

SynchronizationContext::SynchronizationContext() : m_State(new State) {}
SynchronizationContext::~SynchronizationContext() { delete m_State; }

Ref<SynchronizationContext> SynchronizationContext::Current() { return t_Current; }
void SynchronizationContext::SetCurrent(const Ref<SynchronizationContext>& context) { t_Current = context; }

void SynchronizationContext::Post(const Ref<SendOrPostCallback>& callback, const Ref<Object>& state)
{
    if (!callback)
        Throw<ArgumentNullException>("d");
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->queue.push_back(State::Task{callback, state});
}

void SynchronizationContext::Send(const Ref<SendOrPostCallback>& callback, const Ref<Object>& state)
{
    if (!callback)
        Throw<ArgumentNullException>("d");
    // When it queues, Send returns without waiting for the callback to run.
    if (t_Current.Get() == this)
        callback->Invoke(state);
    else
        Post(callback, state);
}

int32_t SynchronizationContext::ExecuteTasks()
{
    std::vector<State::Task> tasks;
    ExceptionHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // The swap empties the shared queue in one step. Running callbacks under the lock instead
        // would make a callback that posts lock the same non-recursive mutex twice.
        tasks.swap(m_State->queue);
        // A copy, so a handler set while the batch runs takes effect from the next batch.
        handler = m_State->handler;
    }
    for (State::Task& t : tasks)
    {
        Ref<Exception> e;
        Invoke([&] { t.callback->Invoke(t.state); }, &e);
        if (e)
        {
            if (handler)
                handler(e);
            else
                Console::WriteLine(e->ToString());
        }
    }
    return static_cast<int32_t>(tasks.size());
}

int32_t SynchronizationContext::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return static_cast<int32_t>(m_State->queue.size());
}

void SynchronizationContext::SetExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->handler = std::move(handler);
}

} // namespace mrt

#include "Platform/ManagedRuntime/SynchronizationContext.h"

#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/Invoke.h"

namespace mrt {

namespace {
thread_local Ref<SynchronizationContext> t_Current;
}

Ref<SynchronizationContext> SynchronizationContext::Current() { return t_Current; }
void SynchronizationContext::SetCurrent(const Ref<SynchronizationContext>& context) { t_Current = context; }

void SynchronizationContext::Post(const Ref<SendOrPostCallback>& callback, const Ref<Object>& state)
{
    if (!callback)
        Throw<ArgumentNullException>("d");
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back(Task{callback, state});
}

void SynchronizationContext::Send(const Ref<SendOrPostCallback>& callback, const Ref<Object>& state)
{
    if (!callback)
        Throw<ArgumentNullException>("d");
    if (t_Current.Get() == this)
        callback->Invoke(state);
    else
        Post(callback, state);
}

int32_t SynchronizationContext::ExecuteTasks()
{
    std::vector<Task> tasks;
    std::function<void(const Ref<Exception>&)> handler;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        tasks.swap(m_Queue);
        handler = m_Handler;
    }
    for (Task& t : tasks)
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
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<int32_t>(m_Queue.size());
}

void SynchronizationContext::SetExceptionHandler(std::function<void(const Ref<Exception>&)> handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Handler = std::move(handler);
}

} // namespace mrt

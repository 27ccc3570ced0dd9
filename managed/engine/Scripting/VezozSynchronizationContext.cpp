/*
 * Moves work from a locked queue, which other threads may fill, to a second list that is run
 * without the lock. An atomic flag lets a frame with no work skip the lock. The static entry
 * points look up the calling thread's current context and do nothing when it is of another class.
 */
#include "managed/engine/Scripting/VezozSynchronizationContext.h"

#include <chrono>
#include <mutex>
#include <typeinfo>

#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    namespace
    {
        constexpr size_t kInitialCapacity = 20;
    }

    void VezozSynchronizationContext::WorkRequest::Invoke()
    {
        try
        {
            // Thrown inside the try, so a request without a callback is logged like a failing one
            // and its waiter is still released.
            if (!m_DelegateCallback)
                mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
            m_DelegateCallback->Invoke(m_DelegateState);
        }
        catch (const mrt::Thrown<mrt::Exception>& thrown)
        {
            Debug::LogException(thrown.Get(), nullptr);
        }
        if (m_WaitHandle)
            m_WaitHandle->Set();
    }

    VezozSynchronizationContext::VezozSynchronizationContext(int32_t mainThreadId) : m_MainThreadID(mainThreadId)
    {
        m_AsyncWorkQueue.reserve(kInitialCapacity);
        m_CurrentFrameWork.reserve(kInitialCapacity);
    }

    void VezozSynchronizationContext::QueueWork(WorkRequest request)
    {
        // Item and flag change under one lock, and Exec clears both under the same lock. The flag
        // therefore cannot end up false while an item is left in the queue.
        std::lock_guard<std::mutex> lock(m_AsyncWorkQueueLock);
        m_AsyncWorkQueue.push_back(std::move(request));
        m_HasQueuedWork.store(true, std::memory_order_release);
    }

    void VezozSynchronizationContext::Exec()
    {
        // Work queued on another thread meanwhile runs in the next Exec, as
        // it would had this one taken the lock first.
        if (!m_HasQueuedWork.load(std::memory_order_acquire) && m_CurrentFrameWork.empty())
            return;
        {
            // Held for the transfer only. A callback may call QueueWork, which would deadlock on
            // this non-recursive mutex if it were still locked.
            std::lock_guard<std::mutex> lock(m_AsyncWorkQueueLock);
            m_CurrentFrameWork.insert(m_CurrentFrameWork.end(), m_AsyncWorkQueue.begin(), m_AsyncWorkQueue.end());
            m_AsyncWorkQueue.clear();
            m_HasQueuedWork.store(false, std::memory_order_relaxed);
        }
        // Work queued while these run waits for the next Exec. The list is
        // cleared also when a non-exception object escapes, so nothing runs twice.
        struct ClearOnExit
        {
            std::vector<WorkRequest>& list;
            ~ClearOnExit() { list.clear(); }
        } clear{m_CurrentFrameWork};
        for (size_t i = 0; i < m_CurrentFrameWork.size(); ++i)
            m_CurrentFrameWork[i].Invoke();
    }

    bool VezozSynchronizationContext::HasPendingTasks()
    {
        std::lock_guard<std::mutex> lock(m_AsyncWorkQueueLock);
        return !m_AsyncWorkQueue.empty() || m_TrackedCount != 0;
    }

    void VezozSynchronizationContext::InitializeSynchronizationContext()
    {
        if (mrt::SynchronizationContext::Current())
            return;
        // Records the calling thread's id as the main thread's, so the call belongs on that
        // thread.
        mrt::SynchronizationContext::SetCurrent(mrt::New<VezozSynchronizationContext>(mrt::Thread::ManagedThreadId()));
    }

    void VezozSynchronizationContext::ExecuteTasks()
    {
        // The class is final: a type comparison answers what a dynamic cast
        // would, for the call made every frame.
        const mrt::Ref<mrt::SynchronizationContext> current = mrt::SynchronizationContext::Current();
        // The null check has to come first, since typeid on a dereferenced null pointer throws.
        if (mrt::SynchronizationContext* context = current.Get(); context && typeid(*context) == typeid(VezozSynchronizationContext))
            static_cast<VezozSynchronizationContext*>(context)->Exec();
    }

    bool VezozSynchronizationContext::ExecutePendingTasks(int64_t millisecondsTimeout)
    {
        mrt::Ref<VezozSynchronizationContext> context = mrt::As<VezozSynchronizationContext>(mrt::SynchronizationContext::Current());
        if (!context)
            return true;
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        };
        // Time is checked between passes, so a slow callback can overrun the limit. With a timeout
        // of 0, work still gets a pass while less than one whole millisecond has gone by; a
        // negative timeout runs nothing.
        while (context->HasPendingTasks() && elapsed() <= millisecondsTimeout)
        {
            context->Exec();
            mrt::Thread::Sleep(1);
        }
        // Asked again because the loop may have ended on time with work still queued.
        return !context->HasPendingTasks();
    }

    void VezozSynchronizationContext::Bind(mrt::ClassBuilder<VezozSynchronizationContext>& c)
    {
        c.Method("InitializeSynchronizationContext", &VezozSynchronizationContext::InitializeSynchronizationContext);
        c.Method("ExecuteTasks", &VezozSynchronizationContext::ExecuteTasks);
        c.Method("ExecutePendingTasks", &VezozSynchronizationContext::ExecutePendingTasks);
    }

    void RegisterSynchronizationContextClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<VezozSynchronizationContext>("VezozEngine", "VezozSynchronizationContext");
    }
}

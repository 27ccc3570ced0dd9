#pragma once

// The synchronization context of the engine's main thread. Work placed in
// its queue (from any thread) runs on the main thread when the player loop
// calls ExecuteTasks once per frame.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/SynchronizationContext.h"
#include "Platform/ManagedRuntime/Threading.h"

namespace VezozEngine
{
    class VezozSynchronizationContext final : public mrt::SynchronizationContext
    {
        MRT_CLASS(VezozSynchronizationContext, mrt::SynchronizationContext)
    public:
        struct WorkRequest
        {
            mrt::Ref<mrt::SendOrPostCallback> m_DelegateCallback;
            mrt::Ref<mrt::Object> m_DelegateState;
            // Set once the callback has run, also after a logged exception.
            mrt::Ref<mrt::ManualResetEvent> m_WaitHandle;

            // An Exception of the callback is logged; anything else propagates.
            void Invoke();
        };

        explicit VezozSynchronizationContext(int32_t mainThreadId = 0);

        // Places work in the queue; safe from any thread.
        void QueueWork(WorkRequest request);

        static void InitializeSynchronizationContext();
        static void ExecuteTasks();
        // True when nothing is pending any more, false when the time ran out first.
        static bool ExecutePendingTasks(int64_t millisecondsTimeout);

        int32_t MainThreadId() const { return m_MainThreadID; }
        static void Bind(mrt::ClassBuilder<VezozSynchronizationContext>& c);

    private:
        void Exec();
        bool HasPendingTasks();

        std::mutex m_AsyncWorkQueueLock;
        std::vector<WorkRequest> m_AsyncWorkQueue;
        // Whether the queue holds work, set under the queue's lock: a frame
        // with nothing queued takes no lock.
        std::atomic<bool> m_HasQueuedWork{false};
        std::vector<WorkRequest> m_CurrentFrameWork;
        int32_t m_MainThreadID;
        int32_t m_TrackedCount = 0;
    };

    void RegisterSynchronizationContextClasses(mrt::Assembly& coreModule);
}

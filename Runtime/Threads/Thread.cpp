/*
 * Starts, names, prioritises and joins pthreads on behalf of engine thread objects. Run stores the
 * entry function and marks the thread running, then the platform side creates the system thread,
 * which enters through StartRoutine and receives the Thread object as its argument. Optional
 * system functions are looked up at run time, so the code also works where they do not exist. The
 * running and quit flags are shared between threads and accessed atomically, while the name and
 * scratch size have to be set before the start.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>

namespace
{
    typedef int (*SetNameFunction)(pthread_t thread, const char* name);

    int SetQosClassNoop(pthread_attr_t*, unsigned, int)
    {
        return 0;
    }

    std::atomic<PlatformThread::SetQosClassFunction> s_QosOverride{nullptr};

    // Looked up once: systems without quality-of-service classes get a function
    // that does nothing.
    PlatformThread::SetQosClassFunction GetSetQosClassFunction()
    {
        // Tested on every call and ahead of the cached lookup, so an override works even after the
        // real function was resolved, and storing null brings that one back.
        if (PlatformThread::SetQosClassFunction overridden = s_QosOverride.load(std::memory_order_acquire))
            return overridden;
        static const PlatformThread::SetQosClassFunction s_Function = []() {
            void* symbol = dlsym(RTLD_DEFAULT, "pthread_attr_set_qos_class_np");
            return symbol ? reinterpret_cast<PlatformThread::SetQosClassFunction>(symbol) : &SetQosClassNoop;
        }();
        return s_Function;
    }

    SetNameFunction GetSetNameFunction()
    {
        // A missing symbol is cached as null too; threads then simply stay unnamed.
        static const SetNameFunction s_Function =
            reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
        return s_Function;
    }

    void SetSystemThreadName(const char* name)
    {
        SetNameFunction setName = GetSetNameFunction();
        if (setName == nullptr)
            return;
        // Linux keeps 15 characters and refuses longer names outright; keep the
        // first 15 so that the thread is still recognisable.
        char truncated[16];
        // A 20-character name gives min(20, 15) = 15, which leaves the last byte for the
        // terminator.
        const size_t length = std::min(std::strlen(name), sizeof(truncated) - 1);
        std::memcpy(truncated, name, length);
        truncated[length] = '\0';
        setName(pthread_self(), truncated);
    }

    void ReportThreadError(const char* message)
    {
        ReportLogEntry(MakeLogEntry(message, kLogModeError, __LINE__));
    }
}

// ---------------------------------------------------------------------------
// PlatformThread

unsigned PlatformThread::QualityOfServiceClass(int priority)
{
    // Priorities 2 and 3 and values outside the range share the default class.
    switch (priority)
    {
        case 0: return 0x09; // background
        case 1: return 0x11; // utility
        case 4: return 0x19; // user-initiated
        case 5: return 0x21; // user-interactive
        default: return 0x15; // default
    }
}

// With bounds 15 and 47 and a default of 31, priority 1 becomes 15 + 16 / 2 = 23, 2 becomes 31,
// and 4 and 5 both become 47. Anything else, 3 included, gets the minimum.
int PlatformThread::TargetSchedulingPriority(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
        case 4:
        case 5: return maximum;
        case 2: return defaultPriority;
        case 1: return minimum + (defaultPriority - minimum) / 2;
        default: return minimum;
    }
}

// The first match wins, which matters when bounds coincide: if minimum and default are equal, that
// value reads back as 0. Priorities 4 and 5 share the maximum, so it reads back as 4.
int PlatformThread::PriorityFromSchedulingValue(int value, int recorded, int minimum, int maximum, int defaultPriority)
{
    if (value == minimum)
        return 0;
    if (value == minimum + (defaultPriority - minimum) / 2)
        return 1;
    if (value == defaultPriority)
        return 2;
    if (value == maximum)
        return 4;
    return recorded;
}

void PlatformThread::SetQosClassFunctionForTesting(SetQosClassFunction function)
{
    s_QosOverride.store(function, std::memory_order_release);
}

bool PlatformThread::Create(Thread* thread, size_t stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // An explicit stack size goes without a quality-of-service class; the priority then takes
    // effect through UpdatePriority alone.
    if (stackSize != 0)
        pthread_attr_setstacksize(&attr, stackSize);
    else
        GetSetQosClassFunction()(&attr, QualityOfServiceClass(thread->m_Priority), 0);

    // The handle is written by the system before the new thread runs, so a
    // thread that joins itself from its first instruction is still recognised.
    m_HasThread = true;
    const int created = pthread_create(&m_Thread, &attr, &Thread::StartRoutine, thread);
    pthread_attr_destroy(&attr);
    if (created != 0)
    {
        // Cleared again so that a later Join or UpdatePriority does not touch a thread that was
        // never created.
        m_HasThread = false;
        m_Thread = 0;
        return false;
    }

    // This must come before UpdatePriority, which uses the recorded value as the meaning of normal
    // priority and as the upper end for low priority. If the query fails, the value stays 0.
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    if (thread->m_Priority != Thread::kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    if (!m_HasThread)
        return;
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        return;
    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    const int target = TargetSchedulingPriority(thread->m_Priority, minimum, maximum, m_DefaultPriority);
    // On Linux's default policy both bounds are 0, so every priority maps to 0 and the function
    // ends here with the requested priority still recorded.
    if (target == param.sched_priority)
        return;

    param.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &param);
    // The system may refuse or adjust the value, so it is read back instead of trusting the call.
    // If 47 was asked for but 31, the default, is still in force, the recorded priority becomes 2.
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        return;
    if (param.sched_priority != target)
        thread->m_Priority = PriorityFromSchedulingValue(param.sched_priority, thread->m_Priority, minimum, maximum,
                                                         m_DefaultPriority);
}

void PlatformThread::Join(const Thread* thread)
{
    // A thread cannot wait for its own end, so this case is reported and nothing is joined.
    if (m_HasThread && pthread_equal(m_Thread, pthread_self()))
    {
        char message[512];
        std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", thread->GetName());
        ReportThreadError(message);
    }
    else if (m_HasThread)
    {
        const int result = pthread_join(m_Thread, nullptr);
        if (result != 0)
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Error joining threads: %d", result);
            ReportThreadError(message);
        }
    }
    // Cleared on every path: a pthread may be joined once, and a second Join now finds nothing to
    // do.
    m_HasThread = false;
    m_Thread = 0;
}

// ---------------------------------------------------------------------------
// Thread

Thread::Thread()
    : m_UserData(nullptr)
    , m_Entry(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_ScratchBlockSize(kDefaultScratchBlockSize)
    , m_Name(kMemThread)
{
}

// Neither signals nor joins. The system thread uses this object through StartRoutine, so
// WaitForExit has to come before destruction.
Thread::~Thread()
{
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_Entry = entry;
    m_UserData = userData;
    __atomic_store_n(&m_QuitRequested, false, __ATOMIC_SEQ_CST);
    // Set before the thread exists. Set afterwards, it could overwrite the false stored by a
    // thread that had already finished, and IsRunning would stay true.
    __atomic_store_n(&m_Running, true, __ATOMIC_SEQ_CST);
    if (!m_Platform.Create(this, stackSize, processor))
        __atomic_store_n(&m_Running, false, __ATOMIC_SEQ_CST);
}

void Thread::WaitForExit(bool signalQuit)
{
    // The request is just a flag, so the entry function has to poll IsQuitSignaled for it to have
    // an effect. The join follows even when the thread has already ended, because its system
    // resources are held until then.
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Platform.Join(this);
    __atomic_store_n(&m_Running, false, __ATOMIC_SEQ_CST);
}

void Thread::SignalQuit()
{
    __atomic_store_n(&m_QuitRequested, true, __ATOMIC_SEQ_CST);
}

// Before Run the value is only recorded, and Create applies it. On a running thread UpdatePriority
// may replace it with what the system granted.
void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        m_Platform.UpdatePriority(this);
}

void* Thread::StartRoutine(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    // Scratch memory is set up before the entry function, which may allocate from it. The name is
    // set here because SetSystemThreadName names the calling thread.
    GetMemoryManager().ThreadInitialize(thread->m_ScratchBlockSize);
    if (!thread->m_Name.empty())
        SetSystemThreadName(thread->m_Name.c_str());

    void* result = thread->m_Entry(thread->m_UserData);

    // IsRunning turns false while the thread still has its clean-up ahead, so only a join shows
    // that it has ended. The Thread object is not touched after this store.
    __atomic_store_n(&thread->m_Running, false, __ATOMIC_SEQ_CST);
    GetMemoryManager().ThreadCleanup();
    return result;
}

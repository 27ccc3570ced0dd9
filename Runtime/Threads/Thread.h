#pragma once
// Engine threads and their operating-system side.
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/CoreString.h"

#include <cstddef>
#include <cstdint>

class Thread;

// The operating-system side of a Thread.
class PlatformThread
{
public:
    PlatformThread() : m_Thread(0), m_HasThread(false), m_DefaultPriority(0), m_Processor(-1) {}

    // Starts the system thread for thread; false when the system refused.
    bool Create(Thread* thread, size_t stackSize, int processor);
    // Joins the system thread (see Thread::WaitForExit) and clears the handle.
    void Join(const Thread* thread);
    void UpdatePriority(Thread* thread);

    bool HasThread() const { return m_HasThread; }
    ThreadId GetHandle() const { return m_Thread; }
    int32_t GetDefaultPriority() const { return m_DefaultPriority; }
    int32_t GetProcessor() const { return m_Processor; }

    // Quality-of-service class the system gets for a priority when the thread
    // uses the default stack.
    static unsigned QualityOfServiceClass(int priority);
    // Scheduling value a priority maps to, given the policy's bounds and the
    // value the system chose at creation.
    static int TargetSchedulingPriority(int priority, int minimum, int maximum, int defaultPriority);
    // Engine priority recorded back from the value the system actually applied
    // (recorded unchanged when the value is none of the mapped ones).
    static int PriorityFromSchedulingValue(int value, int recorded, int minimum, int maximum, int defaultPriority);

    typedef int (*SetQosClassFunction)(pthread_attr_t* attr, unsigned qosClass, int relativePriority);
    // Replaces the looked-up quality-of-service function (null restores it).
    static void SetQosClassFunctionForTesting(SetQosClassFunction function);

private:
    ThreadId m_Thread;
    bool m_HasThread;
    int32_t m_DefaultPriority;
    int32_t m_Processor;
};

// An engine thread: carries its name, priority and scratch-memory size, and gives
// the thread its scratch allocator before the entry function runs.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    static constexpr int kLowestPriority = 0;
    static constexpr int kLowPriority = 1;
    static constexpr int kNormalPriority = 2;
    static constexpr int kHighPriority = 4;
    static constexpr int kHighestPriority = 5;
    static constexpr size_t kDefaultScratchBlockSize = 64 * 1024;

    Thread();
    ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0: the system's default stack with a quality-of-service class
    // chosen from the priority. processor: recorded only (-1 any).
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    // Optionally asks the thread to quit, then joins it.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();
    void SetPriority(int priority);

    bool IsRunning() const { return __atomic_load_n(&m_Running, __ATOMIC_SEQ_CST); }
    bool IsQuitSignaled() const { return __atomic_load_n(&m_QuitRequested, __ATOMIC_SEQ_CST); }
    int GetPriority() const { return m_Priority; }

    // Set before Run.
    void SetName(const char* name) { m_Name = name ? name : ""; }
    void SetName(const core::string& name) { m_Name = name; }
    const char* GetName() const { return m_Name.c_str(); }
    void SetScratchBlockSize(size_t size) { m_ScratchBlockSize = size; }
    size_t GetScratchBlockSize() const { return m_ScratchBlockSize; }

    const PlatformThread& GetPlatformThread() const { return m_Platform; }

    static void Sleep(double seconds) { CurrentThread::Sleep(seconds); }

private:
    friend class PlatformThread;
    static void* StartRoutine(void* argument);

    PlatformThread m_Platform;
    void* m_UserData;
    EntryFunction m_Entry;
    bool m_Running;
    bool m_QuitRequested;
    int32_t m_Priority;
    size_t m_ScratchBlockSize;
    core::string m_Name;
};

#pragma once

#include <cstdint>
#include <pthread.h>

// A fixed list of at most kMaxCallback functions of one signature, called in
// registration order. A function registered with user data receives it as an
// extra first argument.
//
// Any thread may register, unregister and invoke. The entries are guarded by a
// lock that is never held while a callback runs, so callbacks may log, allocate,
// register and unregister freely. While any invocation runs, entries are never
// moved: removals only clear the function and are compacted when the last
// invocation ends. An entry removed by another thread may still be called once
// by an invocation that had already read it.
class CallbackArrayBase
{
public:
    static constexpr uint32_t kMaxCallback = 128;

    typedef void (*GenericFunction)();

    struct Entry
    {
        GenericFunction function;
        void* userData;
        bool hasUserData;
    };

    constexpr CallbackArrayBase() : m_Entries(), m_Count(0), m_Invoking(nullptr), m_NeedsCompaction(false) {}

    CallbackArrayBase(const CallbackArrayBase&) = delete;
    CallbackArrayBase& operator=(const CallbackArrayBase&) = delete;

    // Registers the plain function when given, else the function with user data.
    // A full array is a fatal error.
    void Register(GenericFunction plain, GenericFunction withUserData, void* userData);
    // Clears the entry with this function and user data.
    void Unregister(GenericFunction function, void* userData);
    // Removes cleared entries, keeping the order of the others, when a removal
    // was deferred.
    void CompactDeferred();
    void Clear();

    uint32_t GetCount() const;
    bool IsInvoking() const;

protected:
    // Invocation protocol: Begin, then GetEntryForInvoke for i = 0, 1, ... until
    // it answers false, then End.
    void BeginInvoke();
    bool GetEntryForInvoke(uint32_t index, Entry& entry);
    void EndInvoke();

private:
    void CompactLocked();

    Entry m_Entries[kMaxCallback];
    uint32_t m_Count;
    // The array itself while an invocation runs, else null.
    const CallbackArrayBase* m_Invoking;
    bool m_NeedsCompaction;
    uint32_t m_InvokeDepth = 0;
    mutable pthread_mutex_t m_Mutex = PTHREAD_MUTEX_INITIALIZER;
};

void RegisterCallbackInList(CallbackArrayBase& array, CallbackArrayBase::GenericFunction plain,
                            CallbackArrayBase::GenericFunction withUserData, void* userData);

template<class... Args>
class CallbackArray : public CallbackArrayBase
{
public:
    typedef void (*Function)(Args...);
    typedef void (*FunctionWithUserData)(void* userData, Args...);

    constexpr CallbackArray() = default;

    void Register(Function function)
    {
        CallbackArrayBase::Register(reinterpret_cast<GenericFunction>(function), nullptr, nullptr);
    }
    void Register(FunctionWithUserData function, void* userData)
    {
        CallbackArrayBase::Register(nullptr, reinterpret_cast<GenericFunction>(function), userData);
    }
    void Unregister(Function function)
    {
        CallbackArrayBase::Unregister(reinterpret_cast<GenericFunction>(function), nullptr);
    }
    void Unregister(FunctionWithUserData function, void* userData)
    {
        CallbackArrayBase::Unregister(reinterpret_cast<GenericFunction>(function), userData);
    }

    // Calls every entry; entries registered during the pass are called too.
    void Invoke(Args... args)
    {
        BeginInvoke();
        Entry entry;
        for (uint32_t i = 0; GetEntryForInvoke(i, entry); ++i)
        {
            if (entry.function == nullptr)
                continue;
            if (entry.hasUserData)
                reinterpret_cast<FunctionWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<Function>(entry.function)(args...);
        }
        EndInvoke();
    }
};

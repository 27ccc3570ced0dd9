#pragma once
// Fixed lists of callbacks, safe from any thread.
#include <atomic>
#include <cstdint>
#include <pthread.h>

// A fixed list of at most kMaxCallback functions of one signature, called in
// registration order. A function registered with user data receives it as an
// extra first argument.
//
// Any thread may register, unregister and invoke. The entries are guarded by a
// lock that is never held while a callback runs, so callbacks may log, allocate,
// register and unregister freely. Every running invocation keeps its position in
// a cursor that removals adjust, so a removal takes effect at once without
// making any invocation skip or repeat an entry, and overlapping invocations on
// many threads never keep removed entries from being freed. An entry removed by
// another thread may still be called once by an invocation that had already
// read it.
class CallbackArrayBase
{
public:
    static constexpr uint32_t kMaxCallback = 128;

    typedef void (*GenericFunction)();

    struct Entry
    {
        GenericFunction function = nullptr;
        void* userData = nullptr;
        bool hasUserData = false;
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
    // Position of one running invocation.
    struct InvokeCursor
    {
        uint32_t next = 0;
        InvokeCursor* link = nullptr;
    };

    // Invocation protocol: BeginInvoke, then GetNextForInvoke while the last
    // answer was true. Each hands out the next entry; the first to find none
    // answers false and has ended the invocation under the same lock.
    bool BeginInvoke(InvokeCursor& cursor, Entry& entry);
    bool GetNextForInvoke(InvokeCursor& cursor, Entry& entry);
    // No entry is registered: an invocation now would call nothing. A
    // registration on another thread that has not returned yet may be missed,
    // as an invocation that took the lock first would miss it.
    bool IsKnownEmpty() const { return m_Registered.load(std::memory_order_acquire) == 0; }

private:
    void CompactLocked();
    void RemoveLocked(uint32_t index);
    bool TakeNextLocked(InvokeCursor& cursor, Entry& entry);
    void EndInvokeLocked(InvokeCursor& cursor);

    Entry m_Entries[kMaxCallback];
    uint32_t m_Count;
    // m_Count as it stands after each change, read without the lock.
    std::atomic<uint32_t> m_Registered{0};
    // The array itself while an invocation runs, else null.
    const CallbackArrayBase* m_Invoking;
    bool m_NeedsCompaction;
    InvokeCursor* m_Cursors = nullptr;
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
        // Many lists stay empty and are invoked every frame (or every fixed
        // step): those take no lock.
        if (IsKnownEmpty())
            return;
        InvokeCursor cursor;
        Entry entry;
        for (bool more = BeginInvoke(cursor, entry); more; more = GetNextForInvoke(cursor, entry))
        {
            if (entry.function == nullptr)
                continue;
            if (entry.hasUserData)
                reinterpret_cast<FunctionWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<Function>(entry.function)(args...);
        }
    }
};

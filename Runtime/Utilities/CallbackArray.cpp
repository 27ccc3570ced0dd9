#include "Runtime/Utilities/CallbackArray.h"

#include "Runtime/Logging/LogSystem.h"

namespace
{
    struct ArrayLock
    {
        explicit ArrayLock(pthread_mutex_t& mutex) : m_Mutex(mutex) { pthread_mutex_lock(&m_Mutex); }
        ~ArrayLock() { pthread_mutex_unlock(&m_Mutex); }
        pthread_mutex_t& m_Mutex;
    };
}

void CallbackArrayBase::Register(GenericFunction plain, GenericFunction withUserData, void* userData)
{
    {
        ArrayLock lock(m_Mutex);
        if (m_Count < kMaxCallback)
        {
            Entry& entry = m_Entries[m_Count];
            entry.function = plain != nullptr ? plain : withUserData;
            entry.hasUserData = plain == nullptr;
            entry.userData = userData;
            ++m_Count;
            return;
        }
    }
    // Reported outside the lock: the report itself invokes callbacks.
    ReportLogEntry(MakeLogEntry("Callback registration failed. Increase kMaxCallback.", kLogModeFatalError,
                                __LINE__));
}

void CallbackArrayBase::Unregister(GenericFunction function, void* userData)
{
    ArrayLock lock(m_Mutex);
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.function == function && entry.userData == userData)
        {
            entry.function = nullptr;
            m_NeedsCompaction = true;
            if (m_InvokeDepth == 0)
                CompactLocked();
            return;
        }
    }
}

void CallbackArrayBase::CompactLocked()
{
    if (!m_NeedsCompaction)
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].function != nullptr)
            m_Entries[kept++] = m_Entries[i];
    }
    for (uint32_t i = kept; i < m_Count; ++i)
        m_Entries[i] = Entry();
    m_Count = kept;
    m_NeedsCompaction = false;
}

void CallbackArrayBase::CompactDeferred()
{
    ArrayLock lock(m_Mutex);
    if (m_InvokeDepth == 0)
        CompactLocked();
}

void CallbackArrayBase::Clear()
{
    ArrayLock lock(m_Mutex);
    if (m_InvokeDepth != 0)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            m_Entries[i].function = nullptr;
        m_NeedsCompaction = true;
        return;
    }
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Entries[i] = Entry();
    m_Count = 0;
    m_NeedsCompaction = false;
}

uint32_t CallbackArrayBase::GetCount() const
{
    ArrayLock lock(m_Mutex);
    return m_Count;
}

bool CallbackArrayBase::IsInvoking() const
{
    ArrayLock lock(m_Mutex);
    return m_Invoking != nullptr;
}

void CallbackArrayBase::BeginInvoke()
{
    ArrayLock lock(m_Mutex);
    ++m_InvokeDepth;
    m_Invoking = this;
}

bool CallbackArrayBase::GetEntryForInvoke(uint32_t index, Entry& entry)
{
    ArrayLock lock(m_Mutex);
    if (index >= m_Count)
        return false;
    entry = m_Entries[index];
    return true;
}

void CallbackArrayBase::EndInvoke()
{
    ArrayLock lock(m_Mutex);
    if (--m_InvokeDepth == 0)
    {
        CompactLocked();
        m_Invoking = nullptr;
    }
}

void RegisterCallbackInList(CallbackArrayBase& array, CallbackArrayBase::GenericFunction plain,
                            CallbackArrayBase::GenericFunction withUserData, void* userData)
{
    array.Register(plain, withUserData, userData);
}

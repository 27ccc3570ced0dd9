/*
 * Keeps a fixed list of callbacks in registration order, with its entries changed only under the
 * array's mutex. An invocation links a cursor into the array, then takes entries one at a time,
 * copying each out so that the lock is free again before the callback runs. Removal closes the gap
 * and moves back the linked cursors that stood past it, so the list can change in the middle of a
 * pass.
 */
#include "Runtime/Utilities/CallbackArray.h"

#include "Runtime/Logging/LogSystem.h"

namespace
{
    // The mutex is not recursive, so the methods named Locked expect the caller to hold it and
    // must not take it again.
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
            // Decided by which function was given, not by userData, so a null user data pointer is
            // still passed on.
            entry.hasUserData = plain == nullptr;
            entry.userData = userData;
            ++m_Count;
            m_Registered.store(m_Count, std::memory_order_release);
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
        const Entry& entry = m_Entries[i];
        // Only the first match goes: an entry registered twice needs two calls.
        if (entry.function == function && entry.userData == userData)
        {
            RemoveLocked(i);
            return;
        }
    }
}

void CallbackArrayBase::RemoveLocked(uint32_t index)
{
    for (uint32_t i = index + 1; i < m_Count; ++i)
        m_Entries[i - 1] = m_Entries[i];
    --m_Count;
    m_Registered.store(m_Count, std::memory_order_release);
    m_Entries[m_Count] = Entry();
    // Invocations past the removed entry step back with the entries.
    for (InvokeCursor* c = m_Cursors; c != nullptr; c = c->link)
    {
        // With entries 0 to 2 taken, next is 3; removing entry 1 shifts entry 3 to slot 2, so next
        // becomes 2. Removing entry 3 itself leaves next at 3, where its successor now stands.
        if (c->next > index)
            --c->next;
    }
}

void CallbackArrayBase::CompactLocked()
{
    if (!m_NeedsCompaction)
        return;
    for (uint32_t i = m_Count; i-- > 0;)
    {
        if (m_Entries[i].function == nullptr)
            RemoveLocked(i);
    }
    m_NeedsCompaction = false;
}

void CallbackArrayBase::CompactDeferred()
{
    ArrayLock lock(m_Mutex);
    CompactLocked();
}

void CallbackArrayBase::Clear()
{
    ArrayLock lock(m_Mutex);
    while (m_Count > 0)
        RemoveLocked(m_Count - 1);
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

bool CallbackArrayBase::BeginInvoke(InvokeCursor& cursor, Entry& entry)
{
    ArrayLock lock(m_Mutex);
    cursor.next = 0;
    cursor.link = m_Cursors;
    m_Cursors = &cursor;
    m_Invoking = this;
    return TakeNextLocked(cursor, entry);
}

bool CallbackArrayBase::GetNextForInvoke(InvokeCursor& cursor, Entry& entry)
{
    ArrayLock lock(m_Mutex);
    return TakeNextLocked(cursor, entry);
}

bool CallbackArrayBase::TakeNextLocked(InvokeCursor& cursor, Entry& entry)
{
    if (cursor.next < m_Count)
    {
        // Copied by value, since the slot may be shifted or reset once the lock is released.
        entry = m_Entries[cursor.next++];
        return true;
    }
    EndInvokeLocked(cursor);
    return false;
}

void CallbackArrayBase::EndInvokeLocked(InvokeCursor& cursor)
{
    // Walks the link pointers themselves, so overlapping invocations can end in any order.
    for (InvokeCursor** c = &m_Cursors; *c != nullptr; c = &(*c)->link)
    {
        if (*c == &cursor)
        {
            *c = cursor.link;
            break;
        }
    }
    CompactLocked();
    if (m_Cursors == nullptr)
        m_Invoking = nullptr;
}

void RegisterCallbackInList(CallbackArrayBase& array, CallbackArrayBase::GenericFunction plain,
                            CallbackArrayBase::GenericFunction withUserData, void* userData)
{
    array.Register(plain, withUserData, userData);
}

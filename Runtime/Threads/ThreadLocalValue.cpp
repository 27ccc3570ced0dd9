/*
 * Manages a thread-specific key that can be replaced at clean-up, which drops the values of all
 * threads at once without visiting them.
 */
#include "Runtime/Threads/ThreadLocalValue.h"

ThreadLocalValue::ThreadLocalValue() : m_Key(), m_Node()
{
    m_HasKey = pthread_key_create(&m_Key, nullptr) == 0;
    RegisterInitCleanupNode(&m_Node, nullptr, &ThreadLocalValue::Reset, kInitOrderThreadLocalKey, this);
}

ThreadLocalValue::~ThreadLocalValue()
{
    UnregisterInitCleanupNode(&m_Node);
    if (m_HasKey)
        pthread_key_delete(m_Key);
    m_HasKey = false;
}

void ThreadLocalValue::Reset(void* holder)
{
    ThreadLocalValue* value = static_cast<ThreadLocalValue*>(holder);
    // Deleting a key calls no destructors, so whatever the stored values point to remains its
    // owner's to free.
    if (value->m_HasKey)
        pthread_key_delete(value->m_Key);
    // Without a key every thread reads 0 and writes are dropped.
    value->m_HasKey = pthread_key_create(&value->m_Key, nullptr) == 0;
}

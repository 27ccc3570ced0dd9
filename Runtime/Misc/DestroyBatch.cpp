/*
 * Groups deletions so that unregistering takes the registry lock once per group, while the
 * observer call before it and the release of the objects after it run outside that lock.
 */
#include "Runtime/Misc/DestroyBatch.h"

#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
    DestroyBatch::FlushObserver s_Observer = nullptr;
}

void DestroyBatch::SetFlushObserver(FlushObserver observer)
{
    s_Observer = observer;
}

void DestroyBatch::Begin(size_t count)
{
    m_Capacity = count < kMaxObjects ? count : kMaxObjects;
    m_Objects.clear();
    m_Objects.reserve(m_Capacity);
}

void DestroyBatch::Add(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        if (IPersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    // After Begin(10), the 11th object flushes the first ten and restarts with room for 256.
    // Without Begin the capacity is 0, so the first Add flushes nothing and makes the room itself.
    if (m_Objects.size() >= m_Capacity)
    {
        Flush();
        Begin(kMaxObjects);
    }
    m_Objects.push_back(object);
}

void DestroyBatch::Flush()
{
    if (m_Objects.empty())
        return;
    if (s_Observer)
        s_Observer(m_Objects.data(), m_Objects.size());
    {
        ScopedMutexLock lock(GetObjectRegistryMutex());
        for (Object* object : m_Objects)
            UnregisterObjectInstance(object);
    }
    for (Object* object : m_Objects)
        DeleteUnregisteredObject(object);
    m_Objects.clear();
}

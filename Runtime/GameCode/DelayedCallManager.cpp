/*
 * Keeps pending calls in a map sorted by due time; Update walks it from the earliest record and
 * stops at the first one not yet due. A record leaves the map before its callback or clean-up
 * runs, so those may schedule or cancel calls themselves. The walk survives this through
 * m_NextToVisit, which the cancelling methods move off a record they erase. m_PassCounter stamps
 * new records so that a call scheduled during a pass waits for a later one.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include <cfloat>
#include <iterator>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

RUNTIME_TYPE_RECORD(DelayedCallManager, &GlobalGameManager::s_TypeRecord, "DelayedCallManager", "", 98, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

// m_NextToVisit is initialized from m_Calls and must stay declared after it. The end position
// means that there is no next record to visit.
DelayedCallManager::DelayedCallManager(MemLabelId label)
    : GlobalGameManager(label), m_Calls(), m_NextToVisit(m_Calls.end()), m_PassCounter(0)
{
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    Super::CleanupBeforeDestroy();
}

void DelayedCallManager::CallDelayed(DelayedCall callback, InstanceID objectID, void* userData,
                                     CleanupUserData cleanup, int32_t mode, float delay, float repeatRate)
{
    const TimeManager& time = GetTimeManager();
    // Starting from the largest double lets the earlier clock win when both rate bits are set:
    // with fixed time 1.98 and frame time 2.00 the base is 1.98, and a delay of 0.5 makes the call
    // due at 2.48.
    double base = DBL_MAX;
    if (mode & kRunFixedFrameRate)
        base = time.GetFixedTime();
    if (mode & kRunDynamicFrameRate)
        base = time.GetFrameTime() < base ? time.GetFrameTime() : base;
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = time.GetCurTime();

    Callback record;
    // At frame 100 a waiting call gets 101 and is held back until the count reaches it. The -1 is
    // below any frame count and never holds a call back.
    record.frame = (mode & kWaitForNextFrame) ? time.GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.objectID = objectID;
    record.mode = mode;
    record.pass = m_PassCounter;
    // A multimap inserts after every equal key, so equal times keep their order.
    m_Calls.insert(Entry((double)delay + base, record));
}

void DelayedCallManager::Update(int32_t mask)
{
    ++m_PassCounter;
    // Several passes a frame and one each fixed step: most find no call at all.
    if (m_Calls.empty())
    {
        m_NextToVisit = m_Calls.end();
        return;
    }
    const TimeManager& time = GetTimeManager();
    // Time and frame count are read once, so a slow callback does not make further records due in
    // the same pass.
    const double now = time.GetCurTime();
    const int64_t frameCount = time.GetFrameCount();

    Container::iterator it = m_Calls.begin();
    while (it != m_Calls.end() && it->first <= now)
    {
        // Saved before anything is erased, since erasing the current record invalidates its
        // iterator.
        m_NextToVisit = std::next(it);
        const Callback& record = it->second;
        // A record skipped here stays in the map and is tested again in the next pass.
        if ((record.mode & mask) == 0 || record.pass == m_PassCounter || record.frame > frameCount)
        {
            it = m_NextToVisit;
            continue;
        }

        Object* object = FindObjectInRegistry(record.objectID);
        if (object != nullptr && record.repeat)
        {
            // The record dies with the erase, so a copy is needed. The next time counts from the
            // old due time, not from now, to keep the rhythm: due at 2.0 with a rate of 0.5 and
            // run at 2.3, it is due again at 2.5.
            Callback copy = record;
            const double nextTime = it->first + copy.repeatRate;
            if (copy.mode & kWaitForNextFrame)
                copy.frame = GetTimeManager().GetFrameCount() + 1;
            m_Calls.erase(it);
            // Back in the map before the callback runs, so the callback can cancel its own
            // repetition. Its return value is ignored; clean-up waits for a cancellation, a clear
            // or the loss of the object.
            m_Calls.insert(Entry(nextTime, copy));
            copy.callback(object, copy.userData);
        }
        else if (object != nullptr)
        {
            const Callback call = record;
            m_Calls.erase(it);
            const int result = call.callback(object, call.userData);
            // With any other result no clean-up runs here, and the user data is left to the
            // callback.
            if (call.cleanup != nullptr && result == 1)
                call.cleanup(call.userData);
        }
        else
        {
            // The object is gone, so even a repeating call ends here, with its clean-up but
            // without its callback.
            const Callback call = record;
            m_Calls.erase(it);
            if (call.cleanup != nullptr)
                call.cleanup(call.userData);
        }
        // Read again: a cancellation inside the call may have moved it on.
        it = m_NextToVisit;
    }
    m_NextToVisit = m_Calls.end();
}

void DelayedCallManager::CancelCallDelayed(InstanceID objectID, DelayedCall callback, ShouldCancelCall match,
                                           void* matchData)
{
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        // Advanced first, because the current record may be erased. A null match accepts every
        // record of this object and callback.
        Container::iterator current = it++;
        const Callback& record = current->second;
        if (record.objectID != objectID || record.callback != callback)
            continue;
        if (match != nullptr && !match(record.userData, matchData))
            continue;
        // Update may be running further up the stack and would otherwise continue from an erased
        // record.
        if (m_NextToVisit == current)
            m_NextToVisit = it;
        const Callback removed = record;
        m_Calls.erase(current);
        if (removed.cleanup != nullptr)
            removed.cleanup(removed.userData);
    }
}

void DelayedCallManager::CancelCallDelayedAny(InstanceID objectID, DelayedCall callbackA, DelayedCall callbackB)
{
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator current = it++;
        const Callback& record = current->second;
        if (record.objectID != objectID || (record.callback != callbackA && record.callback != callbackB))
            continue;
        if (m_NextToVisit == current)
            m_NextToVisit = it;
        const Callback removed = record;
        m_Calls.erase(current);
        if (removed.cleanup != nullptr)
            removed.cleanup(removed.userData);
    }
}

bool DelayedCallManager::HasDelayedCall(InstanceID objectID, DelayedCall callback, ShouldCancelCall match,
                                        void* matchData) const
{
    // Looks at all records, due or not. A one-shot call no longer finds itself from inside its own
    // callback, while a repeating one does.
    for (const Entry& entry : m_Calls)
    {
        const Callback& record = entry.second;
        if (record.objectID == objectID && record.callback == callback &&
            (match == nullptr || match(record.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // Loops until the map is empty, so calls scheduled by a callback or clean-up during the
    // clearing are removed as well.
    while (!m_Calls.empty())
    {
        Container::iterator first = m_Calls.begin();
        const Callback call = first->second;
        // Erased before the call runs, so a cancellation from inside it cannot
        // release the same user data twice.
        if (m_NextToVisit == first)
            m_NextToVisit = std::next(first);
        m_Calls.erase(first);
        if (call.mode & kRunOnClearAll)
        {
            if (Object* object = FindObjectInRegistry(call.objectID))
                call.callback(object, call.userData);
        }
        // Runs whatever the callback returned, unlike in Update.
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
    m_NextToVisit = m_Calls.end();
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerFromSlotOrNull(kDelayedCallManagerSlot));
}

DelayedCallManager& GetDelayedCallManager()
{
    // Dereferences without a test, so use the pointer form where the manager may not be loaded
    // yet.
    return *GetDelayedCallManagerPtr();
}

namespace
{
    int DestroyDelayedObject(Object* object, void*)
    {
        DestroyObjectHighLevel(object, false);
        return 0;
    }
}

void DestroyObjectDelayed(Object* object, float delay)
{
    // Only the id is stored, so an object destroyed earlier by other means just lets the record
    // lapse. With both rate bits set, a fixed or a dynamic pass can run it, whichever comes first.
    GetDelayedCallManager().CallDelayed(DestroyDelayedObject, object ? object->GetInstanceID() : 0, nullptr, nullptr,
                                        DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                                            DelayedCallManager::kRunOnClearAll,
                                        delay, 0.0f);
}

void RegisterDelayedCallManagerType()
{
    RegisterTypeWithModule(DelayedCallManager::s_TypeRecord, "Core", ProduceHelper<DelayedCallManager>);
}

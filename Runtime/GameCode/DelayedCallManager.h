#pragma once

// Calls run later on behalf of an object: script methods invoked by name,
// coroutine continuations, the first start call of a script and delayed
// destruction. Each call is tied to its object by instance id and is dropped
// when the object is gone by its due time. The player loop runs the manager
// several times per frame, each pass with a mask of the calls it may run.

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(DelayedCallManager, GlobalGameManager)
public:
    // Returns 1 when done with userData (a one-shot call's clean-up then runs).
    typedef int (*DelayedCall)(Object* object, void* userData);
    typedef void (*CleanupUserData)(void* userData);
    typedef bool (*ShouldCancelCall)(void* userData, void* matchData);

    enum Mode : int32_t
    {
        kRunFixedFrameRate = 1,
        kRunDynamicFrameRate = 2,
        kRunStartupFrame = 4,
        kWaitForNextFrame = 8,
        kAfterLoadingCompleted = 16,
        kEndOfFrame = 32,
        kRunOnClearAll = 64,
    };

    explicit DelayedCallManager(MemLabelId label);
    ~DelayedCallManager() override;

    void CleanupBeforeDestroy() override;

    void CallDelayed(DelayedCall callback, InstanceID objectID, void* userData, CleanupUserData cleanup, int32_t mode,
                     float delay, float repeatRate);
    void CancelCallDelayed(InstanceID objectID, DelayedCall callback, ShouldCancelCall match, void* matchData);
    void CancelCallDelayedAny(InstanceID objectID, DelayedCall callbackA, DelayedCall callbackB);
    bool HasDelayedCall(InstanceID objectID, DelayedCall callback, ShouldCancelCall match, void* matchData) const;

    // One pass over the due calls whose mode shares a bit with mask.
    virtual void Update(int32_t mask);
    // Empties the manager; calls with kRunOnClearAll run once more first.
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }

private:
    struct Callback
    {
        int64_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall callback;
        CleanupUserData cleanup;
        InstanceID objectID;
        int32_t mode;
        int32_t pass;
    };
    // NaN sorts after every number, so a record with a NaN time never runs and
    // never holds back the records after it.
    struct TimeLess
    {
        bool operator()(double a, double b) const { return a < b || (b != b && a == a); }
    };
    typedef std::pair<const double, Callback> Entry;
    typedef std::multimap<double, Callback, TimeLess, stl_allocator<Entry, kMemManagerId> > Container;

    Container m_Calls;
    Container::iterator m_NextToVisit;
    int32_t m_PassCounter;
};

// The manager of its slot in the manager table (null before it is loaded).
DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

// Destroys the object (as a high-level destroy, not forced) after the delay;
// a pending destruction also runs when the manager is cleared.
void DestroyObjectDelayed(Object* object, float delay);

void RegisterDelayedCallManagerType();

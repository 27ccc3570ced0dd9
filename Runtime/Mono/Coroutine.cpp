/*
 * Steps managed enumerators for script behaviours and decides from each yielded value when the
 * next step comes. CreateCoroutine makes a record, links it into the behaviour's list and runs the
 * first step at once. Run calls MoveNext, and ProcessCurrent turns the yielded object into a
 * delayed call, an operation callback or a wait on another record, which later lead back to Run.
 * Each wait holds one reference, so a record with no wait left is dropped by ReleaseRecord. The
 * Stop functions first cancel scheduled steps, then detach what is still listed. Finalised managed
 * objects pass through a mutex-guarded queue to the flush.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    constexpr int32_t kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

    // Relaxed ordering is enough because this is only a count and no other data is published
    // through it.
    std::atomic<size_t> s_LiveRecords{0};
    // A managed AsyncOperation's first field is the address of its native operation.
    IAsyncOperationForCoroutines* NativeAsyncOperation(mrt::Object* managed)
    {
        return static_cast<AsyncOperation*>(ScriptingObjectGetCachedPtr(managed));
    }
    AsyncOperationFromManaged s_AsyncOperationFromManaged = &NativeAsyncOperation;

    // Finalisers run wherever the last managed reference went; the records
    // they release belong to the main thread.
    Mutex s_PendingMutex;
    // Null until the first finaliser queues a record. Read and write it, and the vector behind it,
    // only with s_PendingMutex held.
    std::vector<Coroutine*>* s_Pending = nullptr;

    bool IsOfClass(const ScriptingObjectPtr& object, ScriptingClassPtr klass)
    {
        return klass != nullptr && ScriptingClassIsSubclassOf(object->GetClass(), klass);
    }

    // Stop clears behaviour, so a stopped coroutine yields 0 here instead of its owner's ID.
    InstanceID OwnerID(const Coroutine* coroutine)
    {
        return coroutine->behaviour ? coroutine->behaviour->GetInstanceID() : 0;
    }

    // Takes the reference that keeps the record alive until the delayed call is over;
    // Coroutine::Release, passed as the clean-up, gives it back. Without a manager no reference is
    // taken, so the coroutine ends as soon as the caller drops its own.
    void ScheduleWait(Coroutine* coroutine, int32_t mode, float delay)
    {
        DelayedCallManager* delayed = GetDelayedCallManagerPtr();
        if (delayed == nullptr)
            return;
        ++coroutine->refCount;
        delayed->CallDelayed(&Coroutine::Resume, OwnerID(coroutine), coroutine, &Coroutine::Release, mode, delay, 0.0f);
    }

    // Either flag is enough: the state bits cover both the phase that deactivates children and the
    // one that deactivates components.
    bool IsBeingDeactivated(MonoBehaviour& behaviour)
    {
        GameObject* gameObject = behaviour.GetGameObjectPtr();
        return gameObject != nullptr &&
               (gameObject->GetActivationState() & (kGameObjectDeactivatingChildren | kGameObjectDeactivatingComponents)) != 0;
    }

    const char* MethodName(ScriptingMethodPtr method) { return method ? ScriptingMethodGetName(method) : nullptr; }

    struct NameMatch
    {
        const char* name;
    };
    // Only coroutines started through a method carry one. Those made from a bare enumerator,
    // nested ones included, have a null method and never match a name.
    bool MatchByName(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<Coroutine*>(userData);
        const char* name = static_cast<NameMatch*>(matchData)->name;
        return coroutine->method != nullptr && std::strcmp(ScriptingMethodGetName(coroutine->method), name) == 0;
    }
    bool SameEnumerator(const Coroutine* coroutine, mrt::Object* enumerator)
    {
        return coroutine->GetEnumerator().Get() == enumerator;
    }
    // While A waits for a nested B, the scheduled step belongs to B and A has none. Stopping A by
    // its enumerator therefore has to match B as well, through B's continueWhenFinished. The
    // look-up goes one level up, no further.
    bool MatchByEnumerator(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<Coroutine*>(userData);
        mrt::Object* enumerator = static_cast<mrt::Object*>(matchData);
        if (SameEnumerator(coroutine, enumerator))
            return true;
        return coroutine->isNested && coroutine->continueWhenFinished != nullptr &&
               SameEnumerator(coroutine->continueWhenFinished, enumerator);
    }
    // Same one-level rule as MatchByEnumerator, but compares record addresses, so matchData must
    // be the Coroutine itself.
    bool MatchByRecord(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<Coroutine*>(userData);
        return coroutine == matchData || (coroutine->isNested && coroutine->continueWhenFinished == matchData);
    }
    // Looks the other way from MatchByRecord: matchData is the awaited child, and a record whose
    // continuation is that child, a grandchild of the coroutine being stopped, matches too.
    bool MatchNestedChild(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<Coroutine*>(userData);
        return coroutine == matchData || coroutine->continueWhenFinished == matchData;
    }
    // Selects only calls that would run Coroutine::Resume for this behaviour's ID. Dropping such a
    // call gives back its wait's reference, which may delete the record, so callers must not use a
    // record afterwards unless they hold a reference.
    void CancelSteps(MonoBehaviour& behaviour, DelayedCallManager::ShouldCancelCall match, void* matchData)
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::Resume, match, matchData);
    }
}

void SetAsyncOperationFromManaged(AsyncOperationFromManaged function)
{
    s_AsyncOperationFromManaged = function;
}

Coroutine::Coroutine()
    : method(nullptr),
      moveNext(nullptr),
      current(nullptr),
      behaviour(nullptr),
      refCount(0),
      isReferencedByManaged(0),
      isFinished(false),
      continueWhenFinished(nullptr),
      waitingFor(nullptr),
      asyncOperation(nullptr),
      isNested(false)
{
    // The list hands out nodes, and the stop functions get from a node to its record through
    // owner.
    listNode.owner = this;
    s_LiveRecords.fetch_add(1, std::memory_order_relaxed);
}

Coroutine::~Coroutine()
{
    listNode.RemoveFromList();
    coroutineEnumeratorGCHandle.Release();
    s_LiveRecords.fetch_sub(1, std::memory_order_relaxed);
}

size_t GetLiveCoroutineRecordCount()
{
    return s_LiveRecords.load(std::memory_order_relaxed);
}

// Returns a record only if something still holds it after the first step. Null with started true
// means it ended or was stopped in that step without an exception; null with started false means
// it could not start or it threw.
Coroutine* CreateCoroutine(MonoBehaviour& behaviour, const ScriptingObjectPtr& enumerator, ScriptingMethodPtr method,
                           bool* started)
{
    if (started)
        *started = false;
    ScriptingClassPtr iEnumerator = mrt::TypeOf<mrt::IEnumerator>::Get();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    // MoveNext and get_Current are looked up on the interface and then resolved against the
    // object's own class, once, so that later steps can call them directly. An enumerator that is
    // null or of another type leaves both null and is refused below.
    if (enumerator && ScriptingClassIsSubclassOf(enumerator->GetClass(), iEnumerator))
    {
        moveNext = ScriptingObjectGetVirtualMethod(enumerator.Get(), iEnumerator->FindMethod("MoveNext", 0));
        current = ScriptingObjectGetVirtualMethod(enumerator.Get(), iEnumerator->FindMethod("get_Current", 0));
    }
    const char* name = MethodName(method);
    if (moveNext == nullptr || current == nullptr)
    {
        const core::string text = name ? FormatString("Coroutine '%s' couldn't be started!", name)
                                       : core::string("Coroutine couldn't be started!");
        VZ_LOG_MESSAGE(text, kLogModeLog, behaviour.GetInstanceID());
        return nullptr;
    }
    if (IsBeingDeactivated(behaviour))
    {
        const core::string text =
            name ? FormatString("Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!", name,
                                behaviour.GetName())
                 : FormatString("Coroutine couldn't be started because the game object '%s' is being deactivated!", behaviour.GetName());
        ErrorStringWithInstanceID(text, behaviour.GetInstanceID());
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine();
    // The strong handle keeps the enumerator from being collected between steps, when native code
    // may be the only one to refer to it.
    coroutine->coroutineEnumeratorGCHandle.Acquire(enumerator.Get(), GCHANDLE_STRONG);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = &behaviour;
    coroutine->refCount = 1;
    // Linked before the first step so that a script which stops its own coroutines inside that
    // step finds this one.
    behaviour.GetActiveCoroutineList().push_back(coroutine->listNode);

    bool hadException = false;
    Coroutine::Run(coroutine, &hadException);
    // Read before the release, which may delete the record. A first step that yields null goes 1,
    // 2 in Run, back to 1, then 2 with the scheduled wait, so count is 2 and the record is
    // returned. A first step that finishes leaves 1, and the release below ends it.
    const int32_t count = coroutine->refCount;
    Coroutine::ReleaseRecord(coroutine);
    if (count > 1)
    {
        if (started)
            *started = true;
        return coroutine;
    }
    if (started)
        *started = !hadException;
    return nullptr;
}

bool Coroutine::Run(Coroutine* coroutine, bool* hadException)
{
    // Script code may stop this coroutine while it is being stepped; the extra reference keeps the
    // record valid until the invocation has returned.
    ++coroutine->refCount;
    ScriptingMethodPtr invokeMoveNext = GetCoreScriptingClasses().setupCoroutine_InvokeMoveNext;
    bool result = false;
    ScriptingExceptionPtr exception;
    if (invokeMoveNext != nullptr)
    {
        ScriptingInvocation invocation(invokeMoveNext);
        invocation.objectInstanceIDContextForException = OwnerID(coroutine);
        invocation.AddObject(coroutine->GetEnumerator());
        invocation.AddIntPtr(&result);
        invocation.Invoke(&exception);
    }
    else
    {
        // Without the core module's helper the enumerator is stepped directly.
        ScriptingInvocation invocation(coroutine->GetEnumerator(), coroutine->moveNext);
        invocation.objectInstanceIDContextForException = OwnerID(coroutine);
        result = invocation.InvokeBool(&exception);
    }

    // A count of 1 means the caller's reference went during the step and only the one taken above
    // is left. ReleaseRecord then ends the record, so nothing may touch it after that.
    const int32_t count = coroutine->refCount;
    ReleaseRecord(coroutine);
    if (count == 1)
        return false;
    // No wait is scheduled after an exception, so the coroutine ends when the caller gives up its
    // reference. A coroutine waiting for it is then released by ReleaseRecord without being
    // resumed.
    if (exception)
    {
        if (hadException)
            *hadException = true;
        return true;
    }
    if (result)
    {
        // Null when the step itself stopped the coroutine; skipping ProcessCurrent keeps it from
        // taking a new wait.
        if (coroutine->behaviour != nullptr)
            ProcessCurrent(coroutine);
        return true;
    }

    // The enumerator is at its end. This reference holds the record while the waiting coroutine
    // runs, since that script may stop or release this one.
    ++coroutine->refCount;
    if (Coroutine* continuation = coroutine->continueWhenFinished)
    {
        continuation->waitingFor = nullptr;
        coroutine->continueWhenFinished = nullptr;
        if (continuation->behaviour != nullptr)
        {
            // Set before the waiter runs, because the waiter may yield this same coroutine again;
            // ProcessCurrent then sees it as finished and goes on at once instead of waiting for a
            // step that will not come.
            coroutine->isFinished = true;
            Run(continuation, nullptr);
        }
        // Gives back the reference the waiter took when it began to wait. If its step just now set
        // up a new wait, that one holds its own.
        ReleaseRecord(continuation);
    }
    // Taken before the release for the same reason as above: true means a reference besides this
    // one was left, not that more steps follow.
    const int32_t before = coroutine->refCount;
    ReleaseRecord(coroutine);
    return before != 1;
}

// Reads the yielded object and sets up what resumes the coroutine. Each path that is to continue
// later takes a reference; a path that returns without one lets the coroutine end when Run's
// caller releases it.
void Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingInvocation invocation(coroutine->GetEnumerator(), coroutine->current);
    invocation.objectInstanceIDContextForException = OwnerID(coroutine);
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr yielded = invocation.Invoke(&exception);
    // The getter may have stopped it (its owner destroyed, say).
    if (exception || coroutine->behaviour == nullptr)
        return;
    if (!yielded)
    {
        ScheduleWait(coroutine, kNextFrameMode, 0.0f);
        return;
    }
    if (IsOfClass(yielded, GetCoreScriptingClasses().waitForSeconds))
    {
        float seconds = 0.0f;
        // Copies the float straight out of the managed object at byte 16, so this depends on the
        // seconds field lying there. A NaN is reported below, yet the wait is still scheduled with
        // it.
        std::memcpy(&seconds, reinterpret_cast<const char*>(yielded.Get()) + 16, sizeof seconds);
        if (std::isnan(seconds))
            ErrorStringWithInstanceID("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                                      OwnerID(coroutine));
        ScheduleWait(coroutine, kNextFrameMode, seconds);
        return;
    }
    if (IsOfClass(yielded, GetCoreScriptingClasses().waitForFixedUpdate))
    {
        ScheduleWait(coroutine, DelayedCallManager::kRunFixedFrameRate, 0.0f);
        return;
    }
    if (IsOfClass(yielded, GetCoreScriptingClasses().waitForEndOfFrame))
    {
        ScheduleWait(coroutine, DelayedCallManager::kEndOfFrame, -1.0f);
        return;
    }
    if (ScriptingClassIsSubclassOf(yielded->GetClass(), mrt::TypeOf<mrt::IEnumerator>::Get()))
    {
        bool started = false;
        // The nested enumerator runs its first step here, inside the outer one's step, on the same
        // behaviour and without a method.
        Coroutine* nested = CreateCoroutine(*coroutine->behaviour, yielded, nullptr, &started);
        if (nested == nullptr)
        {
            // The nested one is already over. If it ended without an exception the outer one goes
            // on next frame; if it threw or could not start, no wait is taken and the outer one
            // ends too.
            if (started)
                ScheduleWait(coroutine, kNextFrameMode, 0.0f);
            return;
        }
        // Both ends are flagged because Stop and the match functions use the flag to tell such a
        // pair from a coroutine awaited through its managed object. The reference taken here
        // stands for the outer one's wait and is given back when the nested one finishes or is
        // released.
        nested->isNested = true;
        coroutine->isNested = true;
        nested->continueWhenFinished = coroutine;
        coroutine->waitingFor = nested;
        ++coroutine->refCount;
        return;
    }
    if (IsOfClass(yielded, GetCoreScriptingClasses().coroutine))
    {
        Coroutine* other = GetCoroutineFromManaged(yielded.Get());
        if (other == nullptr)
        {
            ScheduleWait(coroutine, kNextFrameMode, 0.0f);
            return;
        }
        // A finished record stays readable while its managed object holds it. Nothing is left to
        // wait for, so the next step runs right away, nested in this call and in the same frame.
        if (other->isFinished)
        {
            Resume(coroutine->behaviour, coroutine);
            return;
        }
        // continueWhenFinished has room for one waiter. A second one is logged and gets no wait,
        // so it ends once its current references are dropped.
        if (other->continueWhenFinished == nullptr)
        {
            other->continueWhenFinished = coroutine;
            coroutine->waitingFor = other;
            ++coroutine->refCount;
            return;
        }
        VZ_LOG_MESSAGE("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!",
                       kLogModeLog, OwnerID(coroutine));
        return;
    }
    if (IsOfClass(yielded, GetCoreScriptingClasses().asyncOperation) && s_AsyncOperationFromManaged != nullptr)
    {
        IAsyncOperationForCoroutines* operation = s_AsyncOperationFromManaged(yielded.Get());
        if (operation != nullptr && !operation->IsDone())
        {
            if (operation->HasCoroutineCallback())
            {
                ErrorStringWithInstanceID("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                                          "operation can only be yielded once.",
                                          OwnerID(coroutine));
                ScheduleWait(coroutine, kNextFrameMode, 0.0f);
                return;
            }
            // One reference for the callback, paired with Release as its clean-up. The operation
            // is retained separately, so that the record can still take its callback back later.
            ++coroutine->refCount;
            operation->SetCoroutineCallback(&Coroutine::ResumeFromOperation, coroutine->behaviour, coroutine, &Coroutine::Release);
            // Resuming does not clear asyncOperation, so the one from an earlier yield may still
            // be held; it is let go before the pointer is overwritten.
            if (coroutine->asyncOperation != nullptr)
                coroutine->asyncOperation->Release();
            coroutine->asyncOperation = operation;
            operation->Retain();
            return;
        }
    }
    // Reached by yielded objects of no known kind, and by asynchronous operations that are null or
    // already done: they wait one frame, like a yielded null.
    ScheduleWait(coroutine, kNextFrameMode, 0.0f);
}

int Coroutine::Resume(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Stop sets behaviour to null, so a step that arrives for a stopped coroutine, or with a
    // different object, is reported instead of run.
    if (object != nullptr && object == static_cast<Object*>(coroutine->behaviour))
        Run(coroutine, nullptr);
    else
        ErrorString("Coroutine continue failure");
    // Done with the record: the wait's reference goes with the clean-up.
    return 1;
}

void Coroutine::ResumeFromOperation(Object* object, void* userData)
{
    Resume(object, userData);
}

void Coroutine::Release(void* userData)
{
    ReleaseRecord(static_cast<Coroutine*>(userData));
}

// Drops one reference and, at zero, undoes the record's links. If the managed object still points
// at the record, the memory is kept and CleanupCoroutineGCNow deletes it later; otherwise it goes
// here. Callers must treat the record as gone afterwards unless they hold another reference.
void Coroutine::ReleaseRecord(Coroutine* coroutine)
{
    if (--coroutine->refCount > 0)
        return;
    coroutine->isFinished = true;
    // Run has already cleared this link for a normal finish, so a waiter found here was waiting
    // for a coroutine that threw or was stopped. Its wait is released without a step, which can
    // end a whole chain of waiters.
    if (Coroutine* continuation = coroutine->continueWhenFinished)
    {
        coroutine->continueWhenFinished = nullptr;
        continuation->waitingFor = nullptr;
        ReleaseRecord(continuation);
    }
    // The awaited record must not keep a pointer to this one, which may be deleted a few lines
    // down.
    if (coroutine->waitingFor != nullptr)
    {
        coroutine->waitingFor->continueWhenFinished = nullptr;
        coroutine->waitingFor = nullptr;
    }
    coroutine->RemoveFromList();
    if (IAsyncOperationForCoroutines* operation = coroutine->asyncOperation)
    {
        coroutine->asyncOperation = nullptr;
        operation->ClearCoroutineCallback();
        operation->Release();
    }
    coroutine->coroutineEnumeratorGCHandle.Release();
    if (coroutine->isReferencedByManaged == 0)
        delete coroutine;
}

// Detaches the coroutine and gives back the reference of a wait on another coroutine or an
// operation. A scheduled step is not handled here: its reference goes through CancelSteps, which
// the stop functions call first.
void Coroutine::Stop(Coroutine* coroutine)
{
    MonoBehaviour* owner = coroutine->behaviour;
    coroutine->RemoveFromList();
    coroutine->behaviour = nullptr;
    if (Coroutine* awaited = coroutine->waitingFor)
    {
        // Read before the links are cut. A nested child is cancelled along with its parent, while
        // an awaited coroutine without the flag keeps running and merely loses its waiter.
        const bool nested = coroutine->isNested && awaited->isNested;
        // Cut before the cancellation: otherwise the child's release would also release this
        // coroutine through the link, and the release below would be one too many.
        awaited->continueWhenFinished = nullptr;
        coroutine->waitingFor = nullptr;
        if (nested && owner != nullptr)
            CancelSteps(*owner, &MatchNestedChild, awaited);
        ReleaseRecord(coroutine);
        return;
    }
    if (IAsyncOperationForCoroutines* operation = coroutine->asyncOperation)
    {
        // The operation's callback is taken back with its reference, so it
        // neither resumes a stopped coroutine nor releases it a second time.
        coroutine->asyncOperation = nullptr;
        operation->ClearCoroutineCallback();
        operation->Release();
        ReleaseRecord(coroutine);
    }
}

void Coroutine::CleanupCoroutineGC(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    ScopedMutexLock lock(s_PendingMutex);
    if (s_Pending == nullptr)
        s_Pending = new std::vector<Coroutine*>();
    s_Pending->push_back(coroutine);
}

// Runs on the main thread from the flush. With references left, only the flag is cleared and the
// last ReleaseRecord deletes the record; with none left, the managed object was its last holder
// and it is deleted here.
void Coroutine::CleanupCoroutineGCNow(Coroutine* coroutine)
{
    if (coroutine->isReferencedByManaged == 0)
        return;
    if (coroutine->refCount != 0)
    {
        coroutine->isReferencedByManaged = 0;
        return;
    }
    if (coroutine->IsInList())
        ErrorString("coroutine->IsInList()");
    delete coroutine;
}

void FlushPendingCoroutineReleases()
{
    // Swapping under the lock and releasing outside it keeps finalisers from waiting on the
    // deletions. Records queued meanwhile are left for the next flush.
    std::vector<Coroutine*> pending;
    {
        ScopedMutexLock lock(s_PendingMutex);
        if (s_Pending == nullptr)
            return;
        pending.swap(*s_Pending);
    }
    for (Coroutine* coroutine : pending)
        Coroutine::CleanupCoroutineGCNow(coroutine);
}

size_t GetPendingCoroutineReleaseCount()
{
    ScopedMutexLock lock(s_PendingMutex);
    return s_Pending ? s_Pending->size() : 0;
}

// Starting ------------------------------------------------------------------------

Coroutine* StartCoroutineFromReturnedValue(MonoBehaviour& behaviour, ScriptingMethodPtr method, const ScriptingObjectPtr& returned)
{
    if (!returned || !ScriptingMethodReturnsEnumerator(method))
        return nullptr;
    return CreateCoroutine(behaviour, returned, method, nullptr);
}

// Sets the flag that keeps the record's memory after its last reference, since the managed object
// stores its bare address. If no managed object can be made, the flag stays clear and the
// coroutine runs on without a handle.
ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCoreScriptingClasses().coroutine;
    ScriptingObjectPtr managed = klass ? ScriptingObjectNew(klass) : ScriptingObjectPtr();
    if (!managed)
        return nullptr;
    coroutine->isReferencedByManaged = 1;
    ScriptingObjectSetCachedPtr(managed.Get(), coroutine);
    return managed;
}

Coroutine* GetCoroutineFromManaged(mrt::Object* managedCoroutine)
{
    return managedCoroutine ? static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(managedCoroutine)) : nullptr;
}

// Starts by name: the method is looked up on the behaviour's script and called with value. Null
// comes back for an inactive object, an unknown method or a missing instance, and also when no
// record is left after the first step.
ScriptingObjectPtr StartCoroutineManaged(MonoBehaviour& behaviour, const char* methodName, const ScriptingObjectPtr& value)
{
    FlushPendingCoroutineReleases();
    const char* name = methodName ? methodName : "";
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        ErrorStringWithInstanceID(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                                               name, behaviour.GetName()),
                                  behaviour.GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = behaviour.GetManagedReference().FindMethod(behaviour, name);
    if (method == nullptr || !behaviour.GetInstance())
    {
        ErrorStringWithInstanceID(FormatString("Coroutine '%s' couldn't be started!", name), behaviour.GetInstanceID());
        return nullptr;
    }
    return WrapCoroutine(behaviour.CallMethodAndStart(method, value));
}

ScriptingObjectPtr StartCoroutineManaged2(MonoBehaviour& behaviour, const ScriptingObjectPtr& enumerator)
{
    FlushPendingCoroutineReleases();
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        ErrorStringWithInstanceID(
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", behaviour.GetName()),
            behaviour.GetInstanceID());
        return nullptr;
    }
    return WrapCoroutine(CreateCoroutine(behaviour, enumerator, nullptr, nullptr));
}

// Stopping ------------------------------------------------------------------------

namespace
{
    // Returns the first match in list order, or null. The caller may unlink the result, as the
    // walk is already over.
    Coroutine* FirstListed(MonoBehaviour& behaviour, bool (*matches)(const Coroutine*, const void*), const void* data)
    {
        List<Coroutine>& list = behaviour.GetActiveCoroutineList();
        for (ListNode<Coroutine>* node = list.first(); node != nullptr; node = list.nextOf(node))
            if (matches(node->owner, data))
                return node->owner;
        return nullptr;
    }
    bool HasName(const Coroutine* coroutine, const void* name)
    {
        return coroutine->method != nullptr && std::strcmp(ScriptingMethodGetName(coroutine->method), static_cast<const char*>(name)) == 0;
    }
    bool HasEnumerator(const Coroutine* coroutine, const void* enumerator)
    {
        return coroutine->GetEnumerator().Get() == enumerator;
    }
}

void StopCoroutineByName(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    NameMatch match{name};
    // Steps are cancelled first, which can delete records and so take them off the list. What the
    // search then finds is a coroutine without such a step, for example one waiting for a nested
    // coroutine, and Stop ends that wait.
    CancelSteps(behaviour, &MatchByName, &match);
    if (Coroutine* coroutine = FirstListed(behaviour, &HasName, name))
        Coroutine::Stop(coroutine);
}

void StopCoroutineByEnumerator(MonoBehaviour& behaviour, const ScriptingObjectPtr& enumerator)
{
    if (!enumerator)
        return;
    CancelSteps(behaviour, &MatchByEnumerator, enumerator.Get());
    if (Coroutine* coroutine = FirstListed(behaviour, &HasEnumerator, enumerator.Get()))
        Coroutine::Stop(coroutine);
}

void StopCoroutineByRecord(MonoBehaviour& behaviour, Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Kept alive across the cancellation, which may drop its last wait.
    ++coroutine->refCount;
    CancelSteps(behaviour, &MatchByRecord, coroutine);
    // A record that belongs to another behaviour, or was stopped before and has a null behaviour,
    // is left as it is.
    if (coroutine->behaviour == &behaviour)
        Coroutine::Stop(coroutine);
    Coroutine::ReleaseRecord(coroutine);
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    List<Coroutine>& list = behaviour.GetActiveCoroutineList();
    if (list.empty())
        return;
    // No match function is given, as no single coroutine is being picked out.
    CancelSteps(behaviour, nullptr, nullptr);
    // Stop unlinks the node it is given, so the loop takes the new head each time and ends with an
    // empty list.
    while (ListNode<Coroutine>* node = list.first())
        Coroutine::Stop(node->owner);
}

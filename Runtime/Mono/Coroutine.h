#pragma once

// A managed enumerator stepped by a script behaviour over several frames.
// What it yields says when the next step comes; the record stays alive
// through the references its pending waits hold, and through the managed
// Coroutine object that StartCoroutine hands out.

#include <cstdint>

#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/PreloadManager/AsyncOperationForCoroutines.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoBehaviour;
class Object;

// The native operation of a managed AsyncOperation, or null. By default the
// AsyncOperation its first field points at; tests put stand-ins in its place.
typedef IAsyncOperationForCoroutines* (*AsyncOperationFromManaged)(mrt::Object* managedOperation);
void SetAsyncOperationFromManaged(AsyncOperationFromManaged function);

struct Coroutine
{
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    ListNode<Coroutine> listNode;
    ScriptingGCHandle coroutineEnumeratorGCHandle;
    ScriptingMethodPtr method;
    ScriptingMethodPtr moveNext;
    ScriptingMethodPtr current;
    MonoBehaviour* behaviour;
    int32_t refCount;
    int32_t isReferencedByManaged;
    bool isFinished;
    Coroutine* continueWhenFinished;
    Coroutine* waitingFor;
    IAsyncOperationForCoroutines* asyncOperation;
    bool isNested;

    bool IsInList() const { return listNode.IsInList(); }
    void RemoveFromList() { listNode.RemoveFromList(); }
    ScriptingObjectPtr GetEnumerator() const { return coroutineEnumeratorGCHandle.Resolve(); }

    // Steps the enumerator once; whether the coroutine is still running.
    static bool Run(Coroutine* coroutine, bool* hadException);
    static void ProcessCurrent(Coroutine* coroutine);
    // The delayed-call and operation callback.
    static int Resume(Object* object, void* userData);
    static void ResumeFromOperation(Object* object, void* userData);
    // The clean-up given with every wait.
    static void Release(void* userData);
    static void ReleaseRecord(Coroutine* coroutine);
    static void Stop(Coroutine* coroutine);
    // Called from the managed Coroutine's finaliser (on any thread): the
    // record is released on the main thread at the next flush.
    static void CleanupCoroutineGC(Coroutine* coroutine);
    static void CleanupCoroutineGCNow(Coroutine* coroutine);
};

// Starts a coroutine on the behaviour; started tells whether it ran without
// an exception, the record is null when it finished or stopped at once.
Coroutine* CreateCoroutine(MonoBehaviour& behaviour, const ScriptingObjectPtr& enumerator, ScriptingMethodPtr method,
                           bool* started);
// The managed-side entry points.
ScriptingObjectPtr StartCoroutineManaged(MonoBehaviour& behaviour, const char* methodName, const ScriptingObjectPtr& value);
ScriptingObjectPtr StartCoroutineManaged2(MonoBehaviour& behaviour, const ScriptingObjectPtr& enumerator);
// Starts a coroutine when the method returns an enumerator.
Coroutine* StartCoroutineFromReturnedValue(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                           const ScriptingObjectPtr& returned);
// The managed Coroutine object of a record (marks it held); null for null.
ScriptingObjectPtr WrapCoroutine(Coroutine* coroutine);
// The record a managed Coroutine object holds.
Coroutine* GetCoroutineFromManaged(mrt::Object* managedCoroutine);

void StopCoroutineByName(MonoBehaviour& behaviour, const char* name);
void StopCoroutineByEnumerator(MonoBehaviour& behaviour, const ScriptingObjectPtr& enumerator);
void StopCoroutineByRecord(MonoBehaviour& behaviour, Coroutine* coroutine);
void StopAllCoroutines(MonoBehaviour& behaviour);

// Main thread, once per frame (and before shut-down): frees the records whose
// managed objects were finalised since the last flush.
void FlushPendingCoroutineReleases();
size_t GetPendingCoroutineReleaseCount();
size_t GetLiveCoroutineRecordCount();

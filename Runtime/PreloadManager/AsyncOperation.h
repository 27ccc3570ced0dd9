#pragma once

// The native side of every asynchronous operation scripts can hold or yield:
// an atomic reference count shared by the loading thread, the main thread and
// the managed wrapper, the memory label it was allocated with, its managed
// object and at most one coroutine callback.

#include <atomic>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PreloadManager/AsyncOperationForCoroutines.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class AsyncOperation : public IAsyncOperationForCoroutines
{
public:
    explicit AsyncOperation(MemLabelId label);
    // Hands a coroutine callback still held its clean-up and lets go of the
    // managed object.
    ~AsyncOperation() override;

    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Once, on the main thread, after IsDone became true: resumes a waiting
    // coroutine, then raises the managed completion event and lets go of the
    // managed object, so that a second call raises nothing.
    virtual void InvokeCompletion();

    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    MemLabelId GetMemoryLabel() const { return m_Label; }
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }
    void Retain() override { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero the operation is destroyed and freed with its own label.
    void Release() override;

    // Stores the owner's instance id, not the pointer: the owner may be gone
    // by the time the operation finishes.
    void SetCoroutineCallback(ResumeFunction resume, Object* owner, void* userData, ReleaseFunction release) override;
    bool HasCoroutineCallback() const override { return m_Resume != nullptr; }
    // Forgets the callback without running either function.
    void ClearCoroutineCallback() override;
    // On the main thread once done: resume(owner, user data), then the clean-up.
    void InvokeCoroutine();
    // Lets go of the callback without resuming: only the clean-up runs.
    void CancelCoroutine();

    // A strong handle on the managed object that represents the operation to
    // game code. The managed object holds the creator's reference and gives
    // it back by InternalDestroy; the handle only keeps it alive until the
    // completion event has been raised.
    void SetManagedObject(mrt::Object* managed);
    // Frees the handle when one is held.
    void ReleaseManagedObject() { m_ManagedObject.Release(); }
    bool HasManagedObject() const { return m_ManagedObject.HasTarget(); }
    mrt::Object* GetManagedObject() const { return m_ManagedObject.Resolve().Get(); }

private:
    std::atomic<int> m_ReferenceCount;
    MemLabelId m_Label;
    ScriptingGCHandle m_ManagedObject;
    ResumeFunction m_Resume;
    ReleaseFunction m_ReleaseCallback;
    InstanceID m_OwnerID;
    void* m_UserData;
};

// Operations are made only through this, so that Release can free them with
// the label they were allocated with. The count starts at 1 (the creator's).
template<class T, class... Args>
T* NewAsyncOperation(MemLabelId label, Args&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), label, alignof(T));
    return new (memory) T(label, std::forward<Args>(args)...);
}

// The release behind the managed AsyncOperation's destroy binding: lets go of
// the managed object, then drops its reference. Null does nothing.
void ReleaseAsyncOperationFromManaged(AsyncOperation* operation);

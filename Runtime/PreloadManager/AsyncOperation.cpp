/*
 * Carries an operation through its end of life: completion resumes the waiting coroutine, then
 * raises the managed event, and the last Release destroys and frees the object. The coroutine
 * callback is a one-shot: InvokeCoroutine and CancelCoroutine both empty the fields before calling
 * out, so whichever comes first leaves nothing for the other.
 */
#include "Runtime/PreloadManager/AsyncOperation.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

AsyncOperation::AsyncOperation(MemLabelId label)
    : m_ReferenceCount(1), m_Label(label), m_Resume(nullptr), m_ReleaseCallback(nullptr),
      m_OwnerID(0), m_UserData(nullptr)
{
}

AsyncOperation::~AsyncOperation()
{
    CancelCoroutine();
    ReleaseManagedObject();
}

void AsyncOperation::SetManagedObject(mrt::Object* managed) { m_ManagedObject.Acquire(managed, GCHANDLE_STRONG_CACHED); }

void AsyncOperation::InvokeCompletion()
{
    InvokeCoroutine();
    // Resolved after the coroutine ran, since its resume may already have let go of the managed
    // object; in that case no event is raised.
    const ScriptingObjectPtr managed = m_ManagedObject.Resolve();
    if (managed.Get() == nullptr)
        return;
    // Released first: the handlers may finish the operation's last reference
    // through the managed object, and the event is raised once whatever they do.
    ReleaseManagedObject();
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().asyncOperation_InvokeCompletionEvent)
    {
        ScriptingInvocation invocation(managed, method);
        invocation.Invoke(nullptr);
    }
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means that this call dropped the last
    // reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label and the start address are both read while the object is alive: the label is a
    // member, and the dynamic_cast needs the object's dynamic type, which the destructor takes
    // apart.
    const MemLabelId label = m_Label;
    // The allocation starts at the most derived object.
    void* memory = dynamic_cast<void*>(this);
    this->~AsyncOperation();
    FreeWithLabel(memory, label);
}

void AsyncOperation::SetCoroutineCallback(ResumeFunction resume, Object* owner, void* userData, ReleaseFunction release)
{
    m_Resume = resume;
    m_ReleaseCallback = release;
    // Id 0 stands for no owner; InvokeCoroutine then passes null to resume without a registry
    // lookup.
    m_OwnerID = owner ? owner->GetInstanceID() : 0;
    m_UserData = userData;
}

void AsyncOperation::ClearCoroutineCallback()
{
    m_Resume = nullptr;
    m_ReleaseCallback = nullptr;
    m_OwnerID = 0;
    m_UserData = nullptr;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_Resume == nullptr)
        return;
    // Taken first: the callbacks may release this operation.
    const ResumeFunction resume = m_Resume;
    const ReleaseFunction release = m_ReleaseCallback;
    const InstanceID owner = m_OwnerID;
    void* userData = m_UserData;
    ClearCoroutineCallback();
    resume(owner != 0 ? FindObjectInRegistry(owner) : nullptr, userData);
    if (release)
        release(userData);
}

void AsyncOperation::CancelCoroutine()
{
    if (m_Resume == nullptr)
        return;
    const ReleaseFunction release = m_ReleaseCallback;
    void* userData = m_UserData;
    ClearCoroutineCallback();
    if (release)
        release(userData);
}

void ReleaseAsyncOperationFromManaged(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->ReleaseManagedObject();
    operation->Release();
}

/*
 * Ties the script-side handle of an engine operation to the engine: state and destruction go
 * through internal calls, while completion handlers are kept here as one combined delegate.
 * Handlers collect in that delegate until InvokeCompletionEvent runs and drops them; one added
 * after the operation is done runs at once instead. The boot configuration wrapper at the end only
 * carries a pointer.
 */
#include "managed/engine/Scripting/AsyncOperation.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/AsyncOperation.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    AsyncOperation::~AsyncOperation()
    {
        // A handle that was never given an engine operation has nothing to destroy.
        if (m_Ptr != nullptr)
            InternalDestroy(m_Ptr);
    }

    bool AsyncOperation::get_isDone() { return icall::AsyncOperation::get_isDone(this); }

    void AsyncOperation::InternalDestroy(void* ptr) { icall::AsyncOperation::InternalDestroy(ptr); }

    void AsyncOperation::add_onCompleted(const mrt::Ref<CompletedHandler>& handler)
    {
        if (get_isDone())
        {
            // Checked by hand because this path calls through the handler directly; a pending
            // operation passes it to Combine instead.
            if (!handler)
                mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
            handler->Invoke(mrt::Ref<AsyncOperation>(this));
            return;
        }
        completionHandlers = CompletedHandler::Combine(completionHandlers, handler);
    }

    void AsyncOperation::remove_onCompleted(const mrt::Ref<CompletedHandler>& handler)
    {
        completionHandlers = CompletedHandler::Remove(completionHandlers, handler);
    }

    void AsyncOperation::InvokeCompletionEvent()
    {
        // No handlers is the normal case for an operation that is only polled or yielded.
        if (!completionHandlers)
            return;
        // Held across the call: a handler may add or remove handlers.
        mrt::Ref<CompletedHandler> handlers = completionHandlers;
        handlers->Invoke(mrt::Ref<AsyncOperation>(this));
        completionHandlers = nullptr;
    }

    void AsyncOperation::Bind(mrt::ClassBuilder<AsyncOperation>& c)
    {
        c.Field("m_Ptr", &AsyncOperation::m_Ptr);
        c.Method("get_isDone", &AsyncOperation::get_isDone);
        c.Method("InvokeCompletionEvent", &AsyncOperation::InvokeCompletionEvent);
    }

    BootConfigData::BootConfigData(void* nativeHandle) : m_Ptr(nativeHandle)
    {
        // Throwing in the constructor means WrapBootConfigData cannot return a wrapper around
        // null.
        if (nativeHandle == nullptr)
            mrt::Throw<mrt::ArgumentException>(mrt::Str("A boot configuration needs the engine's record, not a zero pointer"),
                                               mrt::Str("nativeHandle"));
    }

    mrt::Ref<BootConfigData> BootConfigData::WrapBootConfigData(void* nativeHandle) { return mrt::New<BootConfigData>(nativeHandle); }

    void BootConfigData::Bind(mrt::ClassBuilder<BootConfigData>& c)
    {
        // Marked private like the C++ member, unlike the public m_Ptr of AsyncOperation.
        c.Field("m_Ptr", &BootConfigData::m_Ptr).Private();
        c.Method("WrapBootConfigData", &BootConfigData::WrapBootConfigData);
    }

    void RegisterAsyncOperationClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<AsyncOperation>("VezozEngine", "AsyncOperation");
        coreModule.Register<BootConfigData>("VezozEngine", "BootConfigData");
    }
}

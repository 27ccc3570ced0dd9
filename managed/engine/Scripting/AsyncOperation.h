#pragma once

// The handle of an engine operation that finishes later. A coroutine may
// yield it; the engine raises its completion event once when it finishes.

#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine
{
    class AsyncOperation : public YieldInstruction
    {
        MRT_CLASS(AsyncOperation, YieldInstruction)
    public:
        using CompletedHandler = mrt::Delegate<void(mrt::Ref<AsyncOperation>)>;

        ~AsyncOperation() override;
        bool get_isDone();
        static void InternalDestroy(void* ptr);
        // On a finished operation the handler runs at once and is not kept.
        void add_onCompleted(const mrt::Ref<CompletedHandler>& handler);
        void remove_onCompleted(const mrt::Ref<CompletedHandler>& handler);
        // Runs the handlers in the order added, then forgets them; a handler
        // that throws leaves them in place.
        void InvokeCompletionEvent();
        bool HasCompletionHandlers() const { return static_cast<bool>(completionHandlers); }
        static void Bind(mrt::ClassBuilder<AsyncOperation>& c);

        // Must stay the first field: the engine reads its operation here.
        void* m_Ptr = nullptr;

    private:
        mrt::Ref<CompletedHandler> completionHandlers;
    };

    // The player's boot configuration, created by the engine for its record.
    class BootConfigData final : public mrt::Object
    {
        MRT_CLASS(BootConfigData, mrt::Object)
    public:
        // ArgumentException for a zero pointer.
        explicit BootConfigData(void* nativeHandle);
        static mrt::Ref<BootConfigData> WrapBootConfigData(void* nativeHandle);
        void* GetNativeHandle() const { return m_Ptr; }
        static void Bind(mrt::ClassBuilder<BootConfigData>& c);

    private:
        // Not owned: the engine's record outlives every wrapper.
        void* m_Ptr;
    };

    void RegisterAsyncOperationClasses(mrt::Assembly& coreModule);
}

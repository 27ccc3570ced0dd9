/*
 * A native operation whose completion is switched by hand is paired with its managed counterpart,
 * and the tests watch when completion handlers run. Handlers go in through the managed object;
 * completion arrives either from the native side, which needs SetManagedObject first, or by a
 * direct call of the managed completion event. The managed object owns the native reference, so
 * dropping it releases the native operation. A small separate test covers the handle kept by
 * BootConfigData.
 */
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace AsyncOperationTestsFile
{

using ManagedOperation = VezozEngine::AsyncOperation;
using Handler = ManagedOperation::CompletedHandler;

namespace
{
    // Completion is whatever the test writes into done; progress follows it, jumping from 0 to 1.
    struct TestOperation final : ::AsyncOperation
    {
        explicit TestOperation(MemLabelId label) : ::AsyncOperation(label) {}
        bool IsDone() const override { return done; }
        float GetProgress() const override { return done ? 1.0f : 0.0f; }
        bool done = false;
    };

    class Operations : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            native = NewAsyncOperation<TestOperation>(kMemTest);
            managed = mrt::New<ManagedOperation>();
            // The managed object holds the creator's reference from here on.
            managed->m_Ptr = native;
        }
        void TearDown() override
        {
            // Dropping the managed object gives back the native reference, so the raw pointer is
            // just cleared and must not be released here as well.
            managed = nullptr;
            native = nullptr;
            EngineFixture::TearDown();
        }
        // Builds a handler that appends its tag to ran, or for example "first:wrong operation"
        // when it is handed another object. It captures the managed object as a raw pointer, so a
        // handler stored in the operation holds no reference back to it.
        mrt::Ref<Handler> Recorder(const char* tag)
        {
            std::vector<std::string>* sink = &ran;
            ManagedOperation* expected = managed.Get();
            std::string text = tag;
            return Handler::FromCallable([sink, expected, text](mrt::Ref<ManagedOperation> operation) {
                sink->push_back(operation.Get() == expected ? text : text + ":wrong operation");
            });
        }

        TestOperation* native = nullptr;
        mrt::Ref<ManagedOperation> managed;
        std::vector<std::string> ran;
    };
}

TEST_F(Operations, HandlersAddedBeforeCompletionRunOnceInOrder)
{
    // Links the native operation to its managed object; native->InvokeCompletion() reaches the
    // managed handlers through this link.
    native->SetManagedObject(managed.Get());
    managed->add_onCompleted(Recorder("first"));
    managed->add_onCompleted(Recorder("second"));
    EXPECT_TRUE(ran.empty());
    native->done = true;
    native->InvokeCompletion();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(managed->HasCompletionHandlers());
    // The handlers were dropped after the first run, so a repeated event finds none and ran stays
    // at two entries.
    managed->InvokeCompletionEvent();
    EXPECT_EQ(ran.size(), 2u) << "each handler runs at most once";
}

TEST_F(Operations, AHandlerAddedAfterCompletionRunsAtOnceAndOnlyOnce)
{
    native->SetManagedObject(managed.Get());
    // Must be set before the handler is added: add_onCompleted then calls it within the call and
    // stores nothing.
    native->done = true;
    managed->add_onCompleted(Recorder("late"));
    EXPECT_EQ(ran, (std::vector<std::string>{"late"}));
    EXPECT_FALSE(managed->HasCompletionHandlers()) << "not kept for the completion event";
    native->InvokeCompletion();
    EXPECT_EQ(ran, (std::vector<std::string>{"late"}));
    // A null handler raises even though the operation is already done and nothing would be stored.
    EXPECT_THROW(managed->add_onCompleted(nullptr), mrt::NullReferenceException::Throwable);
}

TEST_F(Operations, RemovedHandlersDoNotRunAndAThrowingOneKeepsTheChain)
{
    // Kept in a variable because removal has to be given the same handler that was added.
    mrt::Ref<Handler> removed = Recorder("removed");
    managed->add_onCompleted(removed);
    managed->remove_onCompleted(removed);
    managed->add_onCompleted(Handler::FromCallable([](mrt::Ref<ManagedOperation>) {
        mrt::Throw<mrt::InvalidOperationException>(mrt::Str("handler failed"));
    }));
    // The exception reaches the caller, and the chain is still there afterwards, so a throw skips
    // the step that empties it.
    EXPECT_THROW(managed->InvokeCompletionEvent(), mrt::InvalidOperationException::Throwable);
    EXPECT_TRUE(managed->HasCompletionHandlers());
    EXPECT_TRUE(ran.empty());
}

TEST_F(Operations, DroppingTheManagedObjectReleasesTheNativeOperation)
{
    // The extra reference keeps the native object alive past the managed one, so its count can
    // still be read. It goes from 2 to 1 when the managed object is dropped.
    native->Retain();
    managed = nullptr;
    EXPECT_EQ(native->GetReferenceCount(), 1);
    native->Release();
    native = nullptr;
}

class BootConfig : public EngineTest::EngineFixture
{
};

TEST_F(BootConfig, AZeroPointerIsRefusedAndAnyOtherKept)
{
    EXPECT_THROW(VezozEngine::BootConfigData::WrapBootConfigData(nullptr), mrt::ArgumentException::Throwable);
    // The handle is stored as it is, so the address of any local will do.
    int record = 0;
    mrt::Ref<VezozEngine::BootConfigData> data = VezozEngine::BootConfigData::WrapBootConfigData(&record);
    EXPECT_EQ(data->GetNativeHandle(), &record);
}

}  // namespace AsyncOperationTestsFile

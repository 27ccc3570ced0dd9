/*
 * Checks the reference count, coroutine callback and managed completion event of AsyncOperation
 * without any loading thread or queue. A small operation reports its own destruction through a
 * bool in the test, while resume and clean-up functions append to one shared event list, so a test
 * can compare what ran and in which order. A managed class counts the events raised on it and can
 * be told to throw. Those records are globals and statics, which the fixture resets before a test
 * body runs.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "testing/TestClasses.h"

// A stand-in for the core module's managed AsyncOperation: it counts the
// completion events the engine raises on it.
namespace CompletionTest
{
// Its state is static, so a test can read the count without holding the instance that was called,
// and still read it after the operation has let that instance go.
class AsyncOperation : public mrt::Object
{
    MRT_CLASS(AsyncOperation, mrt::Object)
public:
    static int raised;
    static bool fail;
    void InvokeCompletionEvent()
    {
        // Counted before the throw, so a failing event still shows as raised: the failure test
        // expects a count of 1 together with a logged error.
        ++raised;
        if (fail)
            mrt::Throw<mrt::InvalidOperationException>();
    }
    // The name given here is the one NewManagedOperation looks up with zero parameters; the two
    // strings must stay equal or the lookup has nothing to match.
    static void Bind(mrt::ClassBuilder<AsyncOperation>& c) { c.Method("InvokeCompletionEvent", &AsyncOperation::InvokeCompletionEvent); }
};
int AsyncOperation::raised = 0;
bool AsyncOperation::fail = false;
} // namespace CompletionTest

namespace
{
std::vector<std::string> g_Events;

// Smallest concrete operation. Its destructor writes through the pointer it was given, so the bool
// must outlive the last reference. Completion is a plain field that a test sets by hand.
class CountedOperation final : public AsyncOperation
{
public:
    CountedOperation(MemLabelId label, bool* destroyed) : AsyncOperation(label), m_Destroyed(destroyed) {}
    ~CountedOperation() override { *m_Destroyed = true; }
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
    bool done = false;

private:
    bool* m_Destroyed;
};

void Resume(Object* owner, void* userData)
{
    // Records the user data as text plus whether an owner came along. With "waiting" and no owner
    // the entry reads "resume waiting null", so a wrong argument fails the comparison just as a
    // missing call does.
    g_Events.push_back(std::string("resume ") + static_cast<const char*>(userData) + (owner ? " owner" : " null"));
}
void CleanUp(void* userData) { g_Events.push_back(std::string("clean-up ") + static_cast<const char*>(userData)); }

bool Quiet(int, const char*, va_list) { return false; }

// The engine finds the completion method in the core module's table; this
// program has no core module, so the stand-in's method is put there.
mrt::Ref<CompletionTest::AsyncOperation> NewManagedOperation()
{
    TestClasses::Register("AsyncOperationTest.dll", [](mrt::Assembly& a) {
        a.Register<CompletionTest::AsyncOperation>("VezozEngine", "AsyncOperation");
        // The hook covers just the fetch of the class table and is taken off before the method is
        // entered, so output from later steps is not affected.
        SetLogOutputHook(&Quiet);
        CoreScriptingClasses& table = GetCoreScriptingClasses();
        SetLogOutputHook(nullptr);
        // Overwrites a single entry of the engine's own table. The completion call then lands in
        // the counting method above.
        table.asyncOperation_InvokeCompletionEvent =
            ScriptingFindMethodByName(mrt::TypeOf<CompletionTest::AsyncOperation>::Get(), "InvokeCompletionEvent", 0);
    });
    return mrt::New<CompletionTest::AsyncOperation>();
}

std::vector<std::string> g_Errors;
void CaptureError(const LogEntry& entry, LogType type, bool)
{
    // Other log types are dropped, so a non-empty list means that an error or exception was
    // logged, not merely some message.
    if (type == kLogTypeError || type == kLogTypeException)
        g_Errors.push_back(entry.message);
}

class AsyncOperationTest : public ::testing::Test
{
protected:
    // The failure test leaves fail set to true, and counts and events carry over between tests in
    // one process. Without this reset the outcome would depend on the order of the tests.
    void SetUp() override
    {
        g_Events.clear();
        g_Errors.clear();
        CompletionTest::AsyncOperation::raised = 0;
        CompletionTest::AsyncOperation::fail = false;
    }
};
} // namespace

TEST_F(AsyncOperationTest, LastReleaseDestroysWithTheOperationsOwnLabel)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemSceneLoad, &destroyed);
    EXPECT_EQ(operation->GetMemoryLabel().identifier, MemLabelId(kMemSceneLoad).identifier);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // The count goes from 1 to 2 and back to 1, which must not destroy; the Release after that
    // reaches 0 and must.
    operation->Retain();
    operation->Release();
    EXPECT_FALSE(destroyed);
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, ManagedReleaseLetsGoOfTheManagedObjectAndDropsOneReference)
{
    // Null is accepted and does nothing.
    ReleaseAsyncOperationFromManaged(nullptr);
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    operation->Retain(); // the managed wrapper's
    mrt::Ref<CompletionTest::AsyncOperation> managed = NewManagedOperation();
    operation->SetManagedObject(managed.Get());
    EXPECT_TRUE(operation->HasManagedObject());
    EXPECT_EQ(operation->GetManagedObject(), managed.Get());
    // Does two things at once: the link to the managed object is cleared and the count falls from
    // 2 to 1. What remains is the creator's reference.
    ReleaseAsyncOperationFromManaged(operation);
    EXPECT_FALSE(operation->HasManagedObject());
    EXPECT_EQ(operation->GetManagedObject(), nullptr);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_FALSE(destroyed);
    // Here no managed object is set any more, yet the call still gives back a reference, the last
    // one, and so destroys the operation.
    ReleaseAsyncOperationFromManaged(operation);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CompletionTest::AsyncOperation::raised, 0);
}

TEST_F(AsyncOperationTest, CompletionResumesTheCoroutineAndRaisesTheManagedEventOnce)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    operation->Retain(); // the managed wrapper's
    mrt::Ref<CompletionTest::AsyncOperation> managed = NewManagedOperation();
    operation->SetManagedObject(managed.Get());
    // The user data is passed as void*, to which a string literal does not convert, hence a
    // writable array. Static storage keeps the text valid for as long as a callback may hold it.
    static char waiting[] = "waiting";
    operation->SetCoroutineCallback(&Resume, nullptr, waiting, &CleanUp);
    operation->done = true;

    operation->InvokeCompletion();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"resume waiting null", "clean-up waiting"}));
    EXPECT_EQ(CompletionTest::AsyncOperation::raised, 1);
    EXPECT_FALSE(operation->HasManagedObject()) << "the managed object may now be collected";

    // The first completion used up both the callback and the managed link, so a repeat finds
    // nothing to call: still two events and one raise.
    operation->InvokeCompletion();
    EXPECT_EQ(g_Events.size(), 2u);
    EXPECT_EQ(CompletionTest::AsyncOperation::raised, 1);

    // The managed object goes later: only its reference comes back.
    operation->Release();
    EXPECT_FALSE(destroyed);
    // Completion cleared the managed link but left the wrapper's reference counted. After the
    // creator's Release the count is 1, and this call takes it to 0.
    ReleaseAsyncOperationFromManaged(operation);
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, CompletionWithNobodyWaitingCallsNothingAndAFailingEventIsLogged)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    operation->InvokeCompletion();
    EXPECT_TRUE(g_Events.empty());
    EXPECT_EQ(CompletionTest::AsyncOperation::raised, 0);

    CompletionTest::AsyncOperation::fail = true;
    // The temporary Ref ends with this statement, so from here on the operation's own hold has to
    // keep the managed object usable until completion raises its event.
    operation->SetManagedObject(NewManagedOperation().Get());
    RegisterLogCallback(&CaptureError);
    operation->InvokeCompletion();
    UnregisterLogCallback(&CaptureError);
    EXPECT_EQ(CompletionTest::AsyncOperation::raised, 1);
    EXPECT_FALSE(g_Errors.empty()) << "the managed exception is logged";
    EXPECT_FALSE(operation->HasManagedObject());
    // No Retain was made for a wrapper in this test, so the creator's reference is the last one.
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, PriorityAndSceneActivationDefaults)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    AsyncOperation& base = *operation;
    EXPECT_EQ(base.GetPriority(), 0);
    // The base class ignores the setter: after 4 the priority still reads 0, and the scene
    // activation flag below likewise stays true. A subclass that wants either to stick must
    // override it, as PreloadManagerOperation does for the priority.
    base.SetPriority(4);
    EXPECT_EQ(base.GetPriority(), 0);
    EXPECT_TRUE(base.GetAllowSceneActivation());
    base.SetAllowSceneActivation(false);
    EXPECT_TRUE(base.GetAllowSceneActivation());
    operation->Release();
}

TEST_F(AsyncOperationTest, CoroutineCallbackRunsOnceAndItsCleanUpWhenLetGo)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    static char done[] = "done";
    operation->SetCoroutineCallback(&Resume, nullptr, done, &CleanUp);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    // The second call must add nothing, since the first one removes the callback after running
    // resume and then clean-up.
    operation->InvokeCoroutine();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"resume done null", "clean-up done"}));
    EXPECT_FALSE(operation->HasCoroutineCallback());

    // Cancelled, or still held at destruction: the clean-up only.
    static char cancelled[] = "cancelled";
    static char held[] = "held";
    g_Events.clear();
    operation->SetCoroutineCallback(&Resume, nullptr, cancelled, &CleanUp);
    // Cancelling empties the slot, so a new callback can be set right after it. The second one is
    // left in place on purpose, for the destructor to clean up.
    operation->CancelCoroutine();
    operation->SetCoroutineCallback(&Resume, nullptr, held, &CleanUp);
    operation->Release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"clean-up cancelled", "clean-up held"}));

    // Cleared: neither runs.
    g_Events.clear();
    // The flag is still true from the operation destroyed above and is handed to a new one.
    destroyed = false;
    operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    operation->SetCoroutineCallback(&Resume, nullptr, held, &CleanUp);
    // Unlike a cancel, this drops the clean-up as well, so whoever clears the callback remains
    // responsible for the user data.
    operation->ClearCoroutineCallback();
    operation->Release();
    EXPECT_TRUE(g_Events.empty());
}

TEST_F(AsyncOperationTest, ReferencesTakenAndDroppedOnManyThreadsDestroyExactlyOnce)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([operation] {
            // The creator's reference is held throughout, so with four threads the count moves
            // between 1 and 5 and must not touch 0. A lost update would show either as an early
            // destruction or as an operation that survives the final Release.
            for (int i = 0; i < 10000; ++i)
            {
                operation->Retain();
                operation->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, so no other thread can still be changing the count.
    EXPECT_FALSE(destroyed);
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, DestroyBindingIsRegistered)
{
    // Must come before the lookup, which finds the function by its full managed name.
    RegisterServiceBindings();
    auto destroy = mrt::ResolveInternalCall<void (*)(void*)>("VezozEngine.AsyncOperation::InternalDestroy");
    bool destroyed = false;
    destroy(nullptr);
    // The new operation has a count of 1 and no managed object, so this one call through the
    // binding destroys it.
    destroy(NewAsyncOperation<CountedOperation>(kMemTest, &destroyed));
    EXPECT_TRUE(destroyed);
}

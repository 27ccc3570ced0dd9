#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Mono/CoreScriptingBindings.h"

namespace
{
std::vector<std::string> g_Events;

class CountedOperation final : public AsyncOperation
{
public:
    CountedOperation(MemLabelId label, bool* destroyed) : AsyncOperation(label), m_Destroyed(destroyed) {}
    ~CountedOperation() override { *m_Destroyed = true; }
    bool IsDone() const override { return done; }
    bool done = false;

private:
    bool* m_Destroyed;
};

void Resume(Object* owner, void* userData)
{
    g_Events.push_back(std::string("resume ") + static_cast<const char*>(userData) + (owner ? " owner" : " null"));
}
void CleanUp(void* userData) { g_Events.push_back(std::string("clean-up ") + static_cast<const char*>(userData)); }

class AsyncOperationTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Events.clear(); }
};
} // namespace

TEST_F(AsyncOperationTest, LastReleaseDestroysWithTheOperationsOwnLabel)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemSceneLoad, &destroyed);
    EXPECT_EQ(operation->GetMemoryLabel().identifier, MemLabelId(kMemSceneLoad).identifier);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Retain();
    operation->Release();
    EXPECT_FALSE(destroyed);
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, ManagedReleaseForgetsTheManagedObjectAndDropsOneReference)
{
    ReleaseAsyncOperationFromManaged(nullptr);
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    operation->Retain(); // the managed wrapper's
    mrt::Object* wrapper = reinterpret_cast<mrt::Object*>(operation); // only compared, never used
    operation->SetManagedObject(wrapper);
    ReleaseAsyncOperationFromManaged(operation);
    EXPECT_EQ(operation->GetManagedObject(), nullptr);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_FALSE(destroyed);
    ReleaseAsyncOperationFromManaged(operation);
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, CoroutineCallbackRunsOnceAndItsCleanUpWhenLetGo)
{
    bool destroyed = false;
    CountedOperation* operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    static char done[] = "done";
    operation->SetCoroutineCallback(&Resume, nullptr, done, &CleanUp);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    operation->InvokeCoroutine();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"resume done null", "clean-up done"}));
    EXPECT_FALSE(operation->HasCoroutineCallback());

    // Cancelled, or still held at destruction: the clean-up only.
    static char cancelled[] = "cancelled";
    static char held[] = "held";
    g_Events.clear();
    operation->SetCoroutineCallback(&Resume, nullptr, cancelled, &CleanUp);
    operation->CancelCoroutine();
    operation->SetCoroutineCallback(&Resume, nullptr, held, &CleanUp);
    operation->Release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"clean-up cancelled", "clean-up held"}));

    // Cleared: neither runs.
    g_Events.clear();
    destroyed = false;
    operation = NewAsyncOperation<CountedOperation>(kMemTest, &destroyed);
    operation->SetCoroutineCallback(&Resume, nullptr, held, &CleanUp);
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
            for (int i = 0; i < 10000; ++i)
            {
                operation->Retain();
                operation->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(destroyed);
    operation->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(AsyncOperationTest, DestroyBindingIsRegistered)
{
    RegisterServiceBindings();
    auto destroy = mrt::ResolveInternalCall<void (*)(void*)>("VezozEngine.AsyncOperation::InternalDestroy");
    bool destroyed = false;
    destroy(nullptr);
    destroy(NewAsyncOperation<CountedOperation>(kMemTest, &destroyed));
    EXPECT_TRUE(destroyed);
}

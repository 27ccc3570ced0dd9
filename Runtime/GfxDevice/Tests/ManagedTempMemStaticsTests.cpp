/*
 * Checks how the temporary-memory scope key and the block pool are tied into the engine's start-up
 * and clean-up passes, and what a new texture property holds. The first test only reads the
 * registered nodes. The second runs real passes in a child process and follows the pool holder
 * from empty to filled, with a second thread watching its own current scope. The last test stands
 * apart from the memory code.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "Runtime/GfxDevice/ManagedTempMemStatics.h"
#include "Runtime/GfxDevice/SerializedTextureProperty.h"
#include "Runtime/Mono/ManagedTempMemScope.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedTempMemStaticsTestsFile
{

namespace
{
    TEST(ManagedTempMemStatics, TheKeyAndThePoolAreTiedIntoStartUpAndCleanUp)
    {
        const InitCleanupNode& keyNode = GetManagedTempMemScopeKey().GetNode();
        EXPECT_EQ(keyNode.order, -1000000);
        // The key needs no work at start-up, so its node carries a clean-up function alone.
        EXPECT_EQ(keyNode.initFunction, nullptr);
        EXPECT_EQ(keyNode.cleanupFunction, &ThreadLocalKey::Reset);
        const InitCleanupNode& poolNode = GetManagedTempMemPoolNode();
        EXPECT_EQ(poolNode.order, 0);
        EXPECT_EQ(poolNode.initFunction, &CreateManagedTempMemPool);
        EXPECT_EQ(poolNode.cleanupFunction, &DestroyManagedTempMemPool);
        // The pass hands this holder to both pool functions, which is why the next test can call
        // DestroyManagedTempMemPool with the holder itself.
        EXPECT_EQ(poolNode.userData, &GetManagedTempMemPoolHolder());
        EXPECT_EQ(GetManagedTempMemPoolHolder().label, kMemUtility);
        EXPECT_EQ(GetManagedTempMemPoolHolder().alignment, 16u);
    }

    // In a child process: this test program never starts the engine, so the
    // passes would otherwise run every module's nodes under the other tests.
    TEST(ManagedTempMemStatics, ThePoolLivesFromTheStartUpPassToTheCleanUpPass)
    {
        // This style runs the test program afresh for the child instead of continuing a fork,
        // which matters because the statement starts a thread. Each failed check leaves with its
        // own exit code, so the code tells which step broke.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                LazyStatic& holder = GetManagedTempMemPoolHolder();
                // Without a start-up pass neither clean-up function runs. A
                // scope takes its block (and makes the pool) when it first
                // hands out memory.
                ManagedTempMemScope* early = new ManagedTempMemScope();
                if (early->Allocate(8) == nullptr)
                    std::_Exit(6);
                RunCleanupCallbacks();
                if (ManagedTempMemScope::GetCurrent() != early || holder.Get() == nullptr)
                    std::_Exit(1);
                delete early;
                DestroyManagedTempMemPool(&holder);
                if (holder.Get() != nullptr || GetManagedTempMemPoolBlockCount() != 0)
                    std::_Exit(2);
                DestroyManagedTempMemPool(&holder);
                if (holder.Get() != nullptr)
                    std::_Exit(3);

                RunInitCallbacks();
                if (holder.Get() == nullptr)
                    std::_Exit(4);
                std::atomic<int> step{0};
                bool sawNull = false;
                std::thread worker([&] {
                    // This scope belongs to the worker thread and is open before the main thread
                    // runs the clean-up pass.
                    ManagedTempMemScope scope;
                    // The steps go in turn: 1 the worker's scope is open, 2 clean-up has run, 3
                    // the worker has looked, 4 the worker may close its scope.
                    step = 1;
                    while (step != 2)
                        std::this_thread::yield();
                    // A plain bool is enough, since the main thread reads it only after join.
                    sawNull = ManagedTempMemScope::GetCurrent() == nullptr;
                    step = 3;
                    while (step != 4)
                        std::this_thread::yield();
                });
                while (step != 1)
                    std::this_thread::yield();
                ManagedTempMemScope mine;
                RunCleanupCallbacks();
                const bool mainNull = ManagedTempMemScope::GetCurrent() == nullptr;
                step = 2;
                while (step != 3)
                    std::this_thread::yield();
                step = 4;
                worker.join();
                if (!mainNull || !sawNull)
                    std::_Exit(5);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    TEST(SerializedTextureProperty, ANewOneHasAnEmptyStringNameAndAcceptsAnyDimension)
    {
        SerializedTextureProperty property;
        EXPECT_TRUE(property.m_DefaultName.empty());
        EXPECT_EQ(property.m_DefaultName.size(), 0u);
        // An empty name must still give a readable, terminated C string.
        EXPECT_EQ(property.m_DefaultName.c_str()[0], '\0');
        EXPECT_EQ(property.m_DefaultName.get_memory_label(), kMemString);
        // The default is 1, so a property that was merely zero-filled would fail here.
        EXPECT_EQ(property.m_TexDim, 1);
    }
}

}  // namespace ManagedTempMemStaticsTestsFile

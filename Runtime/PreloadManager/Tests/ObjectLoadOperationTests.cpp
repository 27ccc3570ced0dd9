/*
 * Runs resource loads and unused-asset unloads through the real PreloadManager. Tests create
 * operations, inspect them while they are queued, then let the main thread wait until both queues
 * are empty and check state, progress and references. The loading thread is shared by the whole
 * program and may survive from an earlier test, so tests that read an operation's id list stop it
 * first. A log hook collects console lines, from which the unload test reads the order of the
 * steps.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/LoadResourceOperation.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/serialize/PersistentManager.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void NoOptions(EngineStartOptions&) {}
    // Built during static initialisation, before any test runs, with a callback that leaves the
    // start options unchanged.
    const EngineTestSetup s_Setup(&NoOptions);

    std::mutex s_ConsoleLock;
    std::vector<std::string> s_Console;
    // Console lines come from the loading thread and the main thread.
    bool CaptureConsole(int level, const char* format, va_list args)
    {
        if (level != kLogOutputConsole)
            return true;
        // A line longer than 511 characters is cut, which the unload test tolerates as long as the
        // words it searches for come earlier. Formatting happens before the lock is taken, so the
        // lock covers just the append.
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(s_ConsoleLock);
        s_Console.push_back(text);
        return false;
    }


    class ObjectLoadOperationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Created once and left in place by TearDown, so later tests find it and skip this
            // step.
            if (GetPersistentManagerPtr() == nullptr)
                CreatePersistentManager();
            s_Console.clear();
            SetLogOutputHook(&CaptureConsole);
        }
        void TearDown() override
        {
            // Comes first because pending operations may still log through the hook or need the
            // resource manager, both of which are taken away below.
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            SetLogOutputHook(nullptr);
            if (m_Resources)
            {
                // The slot is emptied before the object is destroyed, so it does not hold a
                // dangling pointer in between.
                SetManagerInSlot(kResourceManagerSlot, nullptr);
                DestroySingleObject(m_Resources);
            }
        }
        // Entries {path, object}; dependencies {object, what it needs}.
        void InstallResources(const std::vector<std::pair<const char*, InstanceID>>& entries,
                              const std::vector<std::pair<InstanceID, std::vector<InstanceID>>>& dependencies)
        {
            // Call this at most once per test: m_Resources remembers one manager, and TearDown
            // destroys just that one.
            m_Resources = CreateObjectOfType<ResourceManager>();
            for (const auto& [path, id] : entries)
                m_Resources->AddContainerEntry(path, id);
            dynamic_array<ResourceManagerDependency> list(kMemTempAlloc);
            for (const auto& [id, needed] : dependencies)
            {
                ResourceManagerDependency dependency;
                dependency.m_Object = PPtr<Object>(id);
                for (InstanceID n : needed)
                    dependency.m_Dependencies.push_back(PPtr<Object>(n));
                list.push_back(dependency);
            }
            m_Resources->SetDependentAssets(list);
            // Installed last, when entries and dependencies are complete, so a lookup through the
            // slot does not meet a half-filled manager.
            SetManagerInSlot(kResourceManagerSlot, m_Resources);
        }
        ResourceManager* m_Resources = nullptr;
        std::vector<std::string> Console()
        {
            std::lock_guard<std::mutex> lock(s_ConsoleLock);
            return s_Console;
        }
        // Copies the ids for comparison. The list must not be in use by the loading thread
        // meanwhile, so callers stop the thread before they create the operation.
        static std::vector<InstanceID> Ids(LoadOperation& operation)
        {
            return std::vector<InstanceID>(operation.GetObjectIDs().begin(), operation.GetObjectIDs().end());
        }
    };
}

TEST_F(ObjectLoadOperationTest, AResourcePathNoEntryHasCompletesWithFullProgress)
{
    // Without a container, and with one that lacks the path.
    for (bool withContainer : {false, true})
    {
        if (withContainer)
            InstallResources({{"other", 7001}}, {});
        // The loading thread of the first round would perform the second
        // operation while its lists are read.
        GetPreloadManager().Stop();
        LoadResourceOperation* operation = CreateLoadResourceOperation("Missing/Path");
        EXPECT_TRUE(Ids(*operation).empty());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        // The manager took a reference when the operation was queued and has dropped it on
        // finishing, so the count is back from 2 to 1.
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "only the caller's reference is left";
        operation->Release();
    }
}

TEST_F(ObjectLoadOperationTest, AResourceLoadTakesTheEntriesOfThePathWithTheirDependenciesEachOnce)
{
    InstallResources({{"icons/star", 7001}, {"icons/star", 7002}, {"other", 7009}},
                     {{7001, {7101, 7102}}, {7002, {7102, 7103}}, {7102, {7201}}});
    // The lists are read here before the loading thread takes them: a thread
    // left running by an earlier test would perform and empty them at once.
    GetPreloadManager().Stop();

    LoadResourceOperation* operation = CreateLoadResourceOperation("Icons/Star");
    // The mixed-case path finds the lower-case entries. 7001 brings 7101 and 7102, and 7102 brings
    // 7201; then 7002 adds 7103 but not 7102, which is already listed. That gives six ids, in
    // order of first appearance.
    EXPECT_EQ(Ids(*operation), (std::vector<InstanceID>{7001, 7101, 7102, 7201, 7002, 7103}));
    // This list also ends with 7009, the entry under "other". Duplicates are dropped within one
    // operation, not across operations, so the six ids of the first list appear here again.
    LoadResourceOperation* everything = CreateLoadResourceOperation("");
    EXPECT_EQ(Ids(*everything), (std::vector<InstanceID>{7001, 7101, 7102, 7201, 7002, 7103, 7009}));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(everything->GetProgress(), 1.0f);
    operation->Release();
    everything->Release();
}

TEST_F(ObjectLoadOperationTest, UnusedAssetUnloadsRunInQueueOrderEachPerformedAfterTheOneBeforeWasIntegrated)
{
    UnloadUnusedAssetsOperation* first = CreateUnloadUnusedAssetsOperation(true, false);
    UnloadUnusedAssetsOperation* second = CreateUnloadUnusedAssetsOperation(true, false);
    // This answer is what makes the thread hold back an unload while an earlier operation is still
    // to be integrated; the rest of the test depends on it.
    EXPECT_FALSE(first->CanPerformWhileIntegrating());

    PreloadManager& manager = GetPreloadManager();
    // Queued operations need a running thread, or the loop below would not end. A step without
    // kPreloadStepStopping is allowed to start it.
    if (!manager.IsThreadRunning())
        manager.UpdatePreloadingSingleStep(0, 0);
    while (first->GetState() == PreloadManagerOperation::kQueued)
        Thread::Sleep(0.001);
    // Integration happens on this thread, so the first operation cannot move on during the pause.
    // If the step above has already finished it, there is no waiting to observe and the check is
    // skipped.
    if (first->GetState() == PreloadManagerOperation::kPerformed)
    {
        // The thread now waits for the main thread to integrate the first.
        Thread::Sleep(0.05);
        EXPECT_EQ(second->GetState(), PreloadManagerOperation::kQueued);
    }

    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(second->GetProgress(), 1.0f);
    std::vector<char> order;
    for (const std::string& line : Console())
    {
        // rfind with position 0 tests for a prefix. The two messages differ in the leading line
        // break and in the capital of "Unused", so a line counts as F or C but not as both.
        if (line.rfind("Unloading ", 0) == 0 && line.find("Unused Serialized files") != std::string::npos)
            order.push_back('F');
        else if (line.rfind("\nUnloading ", 0) == 0 && line.find("unused Assets") != std::string::npos)
            order.push_back('C');
    }
    // Two separate runs give FC twice; overlapping ones could give an order such as FFCC.
    EXPECT_EQ(std::string(order.begin(), order.end()), "FCFC") << "files released, then collected, for each in turn";
    first->Release();
    second->Release();
}

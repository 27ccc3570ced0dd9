#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/PreloadManager/LoadResourceOperation.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/serialize/PersistentManager.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void NoOptions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoOptions);

    std::mutex s_ConsoleLock;
    std::vector<std::string> s_Console;
    // Console lines come from the loading thread and the main thread.
    bool CaptureConsole(int level, const char* format, va_list args)
    {
        if (level != kLogOutputConsole)
            return true;
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(s_ConsoleLock);
        s_Console.push_back(text);
        return false;
    }

    // A stand-in for the resource folders' container: keys to objects, and
    // what each object depends on.
    std::multimap<std::string, InstanceID> s_Container;
    std::map<InstanceID, std::vector<InstanceID>> s_Dependencies;

    void CollectEntryObjects(const core::string& path, dynamic_array<InstanceID>& out)
    {
        for (const auto& [key, id] : s_Container)
            if (path.empty() || key == path.c_str())
                out.push_back(id);
    }
    void CollectWithDependencies(InstanceID id, dynamic_array<InstanceID>& out)
    {
        out.push_back(id);
        for (InstanceID dependency : s_Dependencies[id])
            CollectWithDependencies(dependency, out);
    }

    class ObjectLoadOperationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (GetPersistentManagerPtr() == nullptr)
                CreatePersistentManager();
            s_Console.clear();
            SetLogOutputHook(&CaptureConsole);
        }
        void TearDown() override
        {
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            SetLogOutputHook(nullptr);
            SetResourceContainerAccess(ResourceContainerAccess());
            s_Container.clear();
            s_Dependencies.clear();
        }
        std::vector<std::string> Console()
        {
            std::lock_guard<std::mutex> lock(s_ConsoleLock);
            return s_Console;
        }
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
        {
            s_Container = {{"other", 7001}};
            SetResourceContainerAccess({&CollectEntryObjects, &CollectWithDependencies});
        }
        LoadResourceOperation* operation = CreateLoadResourceOperation("Missing/Path");
        EXPECT_TRUE(Ids(*operation).empty());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "only the caller's reference is left";
        operation->Release();
    }
}

TEST_F(ObjectLoadOperationTest, AResourceLoadTakesTheEntriesOfThePathWithTheirDependenciesEachOnce)
{
    s_Container = {{"icons/star", 7001}, {"icons/star", 7002}, {"other", 7009}};
    s_Dependencies = {{7001, {7101, 7102}}, {7002, {7102, 7103}}, {7102, {7201}}};
    SetResourceContainerAccess({&CollectEntryObjects, &CollectWithDependencies});

    LoadResourceOperation* operation = CreateLoadResourceOperation("Icons/Star");
    EXPECT_EQ(Ids(*operation), (std::vector<InstanceID>{7001, 7101, 7102, 7201, 7002, 7103}));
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
    EXPECT_FALSE(first->CanPerformWhileIntegrating());

    // Starts the thread; nothing is performed yet, so nothing finishes.
    PreloadManager& manager = GetPreloadManager();
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 0));
    while (first->GetState() == PreloadManagerOperation::kQueued)
        Thread::Sleep(0.001);
    // The thread now waits for the main thread to integrate the first.
    Thread::Sleep(0.05);
    EXPECT_EQ(second->GetState(), PreloadManagerOperation::kQueued);

    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(second->GetProgress(), 1.0f);
    std::vector<char> order;
    for (const std::string& line : Console())
    {
        if (line.rfind("Unloading ", 0) == 0 && line.find("Unused Serialized files") != std::string::npos)
            order.push_back('F');
        else if (line.rfind("\nUnloading ", 0) == 0 && line.find("unused Assets") != std::string::npos)
            order.push_back('C');
    }
    EXPECT_EQ(std::string(order.begin(), order.end()), "FCFC") << "files released, then collected, for each in turn";
    first->Release();
    second->Release();
}

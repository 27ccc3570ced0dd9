/*
 * Checks three start-up helpers: the ordered list of init and clean-up nodes, lazily created
 * static objects, and the record of module callbacks. Nodes are registered by address, the init
 * pass visits those not yet initialised, and the clean-up pass goes the opposite way. The module
 * record is itself released by the clean-up pass, which ties the last test to the first group.
 * Calls are recorded in global lists that each test clears before use.
 */
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Filled by the callbacks in call order, so comparing the whole vector checks both which nodes
    // were called and when.
    std::vector<std::string> g_Sequence;

    void RecordInit(void* userData)
    {
        g_Sequence.push_back(std::string("init ") + static_cast<const char*>(userData));
    }

    void RecordCleanup(void* userData)
    {
        g_Sequence.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
    }

    // The passes also reach every node the engine's modules registered; the
    // tests look only at their own nodes' calls.
    class RuntimeInitializeTests : public ::testing::Test
    {
    protected:
        void SetUp() override { g_Sequence.clear(); }
        void TearDown() override
        {
            // The list refers to the nodes by address and they live inside the fixture, so they
            // must leave it before the fixture is destroyed. Nodes a test has already removed may
            // be passed again.
            for (InitCleanupNode& n : nodes)
                UnregisterInitCleanupNode(&n);
        }
        // Zeroed, so no node starts out as initialised. Being one array, they have a known address
        // order, which decides between equal orders.
        InitCleanupNode nodes[3] = {};
        // Writable arrays because the user data is passed as a plain void pointer, which a string
        // literal does not convert to.
        char nameA[2] = "a";
        char nameB[2] = "b";
        char nameC[2] = "c";
    };
}

TEST_F(RuntimeInitializeTests, LowerOrdersInitialiseFirstAndCleanUpLast)
{
    for (int sequence = 0; sequence < 2; ++sequence)
    {
        g_Sequence.clear();
        // The second round swaps the two node addresses but registers in the same sequence. The
        // result stays the same, so the order values -1 and 0 alone decide.
        InitCleanupNode* first = &nodes[sequence];
        InitCleanupNode* second = &nodes[1 - sequence];
        RegisterInitCleanupNode(first, RecordInit, RecordCleanup, 0, nameA);
        RegisterInitCleanupNode(second, RecordInit, RecordCleanup, -1, nameB);
        RunInitCallbacks();
        RunCleanupCallbacks();
        EXPECT_EQ(g_Sequence, (std::vector<std::string>{"init b", "init a", "cleanup a", "cleanup b"}))
            << "registration sequence " << sequence;
        UnregisterInitCleanupNode(first);
        UnregisterInitCleanupNode(second);
    }
}

TEST_F(RuntimeInitializeTests, EqualOrdersGoByNodeAddress)
{
    // Registered highest address first; the list itself is newest first.
    RegisterInitCleanupNode(&nodes[2], RecordInit, nullptr, 5, nameC);
    RegisterInitCleanupNode(&nodes[0], RecordInit, nullptr, 5, nameA);
    RegisterInitCleanupNode(&nodes[1], RecordInit, nullptr, 5, nameB);
    RunInitCallbacks();
    RunCleanupCallbacks();
    // Registration order would give c, a, b and newest first b, a, c, so only sorting by address
    // gives this. The clean-up pass adds nothing, as these nodes have no clean-up function.
    EXPECT_EQ(g_Sequence, (std::vector<std::string>{"init a", "init b", "init c"}));
}

TEST_F(RuntimeInitializeTests, NodeWithoutInitFunctionIsStillCleanedUp)
{
    RegisterInitCleanupNode(&nodes[0], nullptr, RecordCleanup, 0, nameA);
    // The clean-up pass skips nodes whose initialized flag is not set, so a clean-up function
    // never runs ahead of its init pass.
    RunCleanupCallbacks();
    EXPECT_TRUE(g_Sequence.empty()) << "not initialised yet";
    RunInitCallbacks();
    // The init pass sets the flag even without a function to call. Otherwise the clean-up below
    // would be skipped.
    EXPECT_TRUE(nodes[0].initialized);
    RunCleanupCallbacks();
    EXPECT_FALSE(nodes[0].initialized);
    EXPECT_EQ(g_Sequence, (std::vector<std::string>{"cleanup a"}));
}

TEST_F(RuntimeInitializeTests, SecondInitPassOnlyReachesNewNodes)
{
    RegisterInitCleanupNode(&nodes[0], RecordInit, RecordCleanup, 0, nameA);
    RunInitCallbacks();
    RegisterInitCleanupNode(&nodes[1], RecordInit, RecordCleanup, -10, nameB);
    RunInitCallbacks();
    RunCleanupCallbacks();
    // Order counts only within a pass: b has the lower order but came too late for the first pass.
    // Clean-up follows the order values and not the actual init sequence, so a (0) goes before b
    // (-10).
    EXPECT_EQ(g_Sequence, (std::vector<std::string>{"init a", "init b", "cleanup a", "cleanup b"}));
}

TEST_F(RuntimeInitializeTests, UnregisteredNodeIsNoLongerReached)
{
    RegisterInitCleanupNode(&nodes[0], RecordInit, RecordCleanup, 0, nameA);
    RegisterInitCleanupNode(&nodes[1], RecordInit, RecordCleanup, 0, nameB);
    RegisterInitCleanupNode(&nodes[2], RecordInit, RecordCleanup, 0, nameC);
    UnregisterInitCleanupNode(&nodes[1]); // from the middle of the list
    UnregisterInitCleanupNode(&nodes[1]); // twice is harmless
    RunInitCallbacks();
    RunCleanupCallbacks();
    EXPECT_EQ(g_Sequence, (std::vector<std::string>{"init a", "init c", "cleanup c", "cleanup a"}));
}

TEST(LazyStaticTests, SetNamesTruncatesTo31Characters)
{
    static LazyStatic holder(kMemUtility, 16);
    const char* forty = "0123456789012345678901234567890123456789";
    // The 40 characters are cut to 31, and a null object name is stored as an empty string.
    LazyStatic::SetNames(holder, forty, nullptr);
    EXPECT_EQ(std::string(holder.areaName), std::string(forty, 31));
    EXPECT_STREQ(holder.objectName, "");
    LazyStatic::SetNames(holder, "Log System", "LogMessages");
    EXPECT_STREQ(holder.areaName, "Log System");
    EXPECT_STREQ(holder.objectName, "LogMessages");
}

namespace
{
    // Atomic because the constructing call may come from any of the racing threads, and a second
    // construction has to show up in the count.
    std::atomic<int> g_Constructions{0};
    struct Payload
    {
        int value = 42;
    };
    // Receives raw memory from the holder and builds the object in place, so this function
    // allocates nothing itself.
    void* ConstructPayload(void* memory, MemLabelId)
    {
        ++g_Constructions;
        return new (memory) Payload();
    }
}

TEST(LazyStaticTests, RacingThreadsCreateTheObjectOnce)
{
    // The second argument is the alignment, checked below through the address modulo 64.
    static LazyStatic holder(kMemUtility, 64);
    g_Constructions = 0;
    std::atomic<bool> go{false};
    std::vector<void*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Threads wait here until all eight have been started, which makes them likely to
            // reach creation together.
            while (!go)
                std::this_thread::yield();
            // Get returns null until the object exists. Several threads can see null at once, so
            // Create has to give the later ones the object already made.
            void* object = holder.Get();
            if (object == nullptr)
                object = LazyStatic::Create(holder, sizeof(Payload), ConstructPayload);
            seen[t] = object;
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_Constructions.load(), 1);
    for (void* p : seen)
        EXPECT_EQ(p, holder.Get());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(holder.Get()) % 64, 0u);
    EXPECT_EQ(static_cast<Payload*>(holder.Get())->value, 42);
    // The destructor has to run before Release, since the memory may not be touched afterwards.
    static_cast<Payload*>(holder.Get())->~Payload();
    LazyStatic::Release(holder);
    EXPECT_EQ(holder.Get(), nullptr);
}

namespace
{
    std::vector<std::string> g_ModuleCalls;
    void ModuleRegistered() { g_ModuleCalls.push_back("registered"); }
    void ModuleInitialize() { g_ModuleCalls.push_back("initialize"); }
    void ModuleCleanup() { g_ModuleCalls.push_back("cleanup"); }
}

TEST(ModuleLifecycleCallbacksTests, RegistrationFillsTheListsAndCleanUpReleasesTheRecord)
{
    g_ModuleCalls.clear();
    ModuleLifecycleCallbacks& record = GetModuleLifecycleCallbacks();
    EXPECT_EQ(&record, &GetModuleLifecycleCallbacks());
    // Modules of the engine may already be in the record, so the checks count from the present
    // size.
    const size_t descriptorsBefore = record.moduleDescriptors.size();
    // Static because the record keeps the address and not a copy. Here only the address matters.
    static const int descriptor = 0;
    RegisterModuleLifecycle(&descriptor, ModuleRegistered, ModuleInitialize, ModuleCleanup);
    ASSERT_EQ(record.moduleDescriptors.size(), descriptorsBefore + 1);
    EXPECT_EQ(record.moduleDescriptors[descriptorsBefore], &descriptor);
    // Runs only the initialize list. The registered callbacks are never invoked here, so
    // "registered" is missing from the expected calls.
    record.initialize.Invoke();
    record.cleanup.Invoke();
    EXPECT_EQ(g_ModuleCalls, (std::vector<std::string>{"initialize", "cleanup"}))
        << "registered by this test alone";
    EXPECT_EQ(record.registered.GetCount(), record.initialize.GetCount());

    // The record belongs to the init/clean-up list.
    RunInitCallbacks();
    RunCleanupCallbacks();
    // The clean-up pass has released the old record, so the earlier reference may no longer be
    // used. This call makes a new, empty one.
    ModuleLifecycleCallbacks& fresh = GetModuleLifecycleCallbacks();
    EXPECT_EQ(fresh.initialize.GetCount(), 0u);
    EXPECT_TRUE(fresh.moduleDescriptors.empty());
    EXPECT_FALSE(fresh.modulesInitialized);
}

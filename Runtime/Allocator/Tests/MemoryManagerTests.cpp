/*
 * Checks the memory manager through the label functions: which allocator a label reaches, how
 * blocks find their owner again, and what is reported when a request fails. The fixture's tests
 * share one process-wide manager that is set up once, so they compare allocation counts with a
 * value read beforehand instead of fixed numbers. The lifecycle tests need a process whose manager
 * is not yet set up, or set up with other arguments, and therefore run in child processes that
 * answer through their exit code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"

#if defined(__SANITIZE_ADDRESS__)
// The out-of-memory tests ask the system heap for blocks it cannot give.
extern "C" const char* __asan_default_options()
{
    // By default the sanitizer ends the process on such a request; with this option the heap
    // returns null, which is what the tests expect.
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace
{
class MemoryManagerTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, but only the first call in the process has an effect.
    void SetUp() override { InitializeMemory(); }

    // Bound when the fixture is constructed, thus before SetUp; the manager can already be reached
    // then and serves requests from its bootstrap allocator.
    MemoryManager& mm = GetMemoryManager();

    // Returns the first match in registration order, or null if no registered allocator has the
    // name.
    BaseAllocator* Named(const char* name)
    {
        for (int i = 0; i < mm.GetRegisteredAllocatorCount(); ++i)
            if (std::strcmp(mm.GetAllocatorByIndex(i)->GetName(), name) == 0)
                return mm.GetAllocatorByIndex(i);
        return nullptr;
    }
    TLSAllocator<StackAllocator>* Front()
    {
        // The cast is unchecked. It holds for the default set, where this label leads to the
        // per-thread front; with the debugging allocator every label leads to an object of another
        // type.
        return static_cast<TLSAllocator<StackAllocator>*>(mm.GetAllocator(kMemTempAlloc));
    }
};

// Far beyond what the system heap can give, but well clear of the overflow test.
constexpr size_t kImpossibleSize = size_t(1) << 60;

TEST_F(MemoryManagerTest, AlignmentIsRaisedToAMultipleOf16)
{
    // The alignment goes up to the next multiple of 16, so 20 becomes 32, while 16 and 64 stay as
    // they are.
    struct Case
    {
        size_t requested;
        size_t applied;
    } cases[] = {{1, 16}, {8, 16}, {16, 16}, {20, 32}, {64, 64}};
    for (const Case& c : cases)
    {
        // The out-of-memory report shows the alignment the allocator was asked for.
        LogCapture log;
        EXPECT_EQ(AllocateWithLabel(kImpossibleSize, kMemDefault, c.requested), nullptr);
        std::string expected = "with " + std::to_string(c.applied) + " alignment";
        // Exactly one, because each case has a capture of its own that starts empty.
        EXPECT_EQ(log.Count(expected), 1) << "requested " << c.requested;

        void* p = AllocateWithLabel(100, kMemDefault, c.requested);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.applied, 0u);
        FreeWithLabel(p, kMemDefault);
    }
}

TEST_F(MemoryManagerTest, SizeZeroGivesDistinctOneByteBlocks)
{
    void* a = AllocateWithLabel(0, kMemDefault);
    // Both blocks are live at the same time, so equal addresses would mean that one block was
    // handed out twice.
    void* b = AllocateWithLabel(0, kMemDefault);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The allocator sees a request for 1 byte: the zero is raised before it gets there.
    EXPECT_EQ(mm.GetAllocator(kMemDefault)->GetPtrSize(a), 1u);
    FreeWithLabel(a, kMemDefault);
    FreeWithLabel(b, kMemDefault);
}

TEST_F(MemoryManagerTest, OverflowingRequestsAreRefused)
{
    // Written as SIZE_MAX - n + 1 because 2^64 itself does not fit into size_t.
    const size_t tooLarge = SIZE_MAX - 65000 + 1;  // 2^64 - 65,000
    // This is 553 bytes less than the refused size above, enough to pass the test for overflow.
    const size_t largestAccepted = SIZE_MAX - 65553 + 1;
    {
        LogCapture log;
        EXPECT_EQ(AllocateWithLabel(tooLarge, kMemDefault, 16), nullptr);
        auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Overflow in memory allocator.");
        EXPECT_EQ(entries[0].mode, 0x11u);
    }
    {
        LogCapture log;
        EXPECT_EQ(AllocateWithOptions(tooLarge, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        // The option does not silence an overflow, unlike a plain out-of-memory failure; it only
        // changes the mode of the entry from 0x11 to 0x200.
        EXPECT_EQ(entries[0].mode, 0x200u);
    }
    {
        // Passes the overflow test; the heap then simply has no such block.
        LogCapture log;
        EXPECT_EQ(AllocateWithOptions(largestAccepted, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory),
                  nullptr);
        EXPECT_EQ(log.Count("Overflow"), 0);
    }
    {
        LogCapture log;
        void* p = AllocateWithLabel(16, kMemDefault);
        // A refused reallocation leaves the old block valid and still owned by the caller, who has
        // to free it.
        EXPECT_EQ(ReallocateWithLabel(p, tooLarge, 16, kMemDefault), nullptr);
        EXPECT_EQ(log.Count("Overflow in memory allocator."), 1);
        FreeWithLabel(p, kMemDefault);
    }
}

TEST_F(MemoryManagerTest, NullAndZeroSizeEdgesOfFreeAndReallocate)
{
    BaseAllocator* def = mm.GetAllocator(kMemDefault);
    const int before = def->GetAllocationCount();
    // Freeing null is a no-op for the heap label and for both temporary ones, whose allocators
    // differ.
    FreeWithLabel(nullptr, kMemDefault);
    FreeWithLabel(nullptr, kMemTempAlloc);
    FreeWithLabel(nullptr, kMemTempJobAlloc);

    // Reallocating null is a plain allocation, so the count goes up by one.
    void* p = ReallocateWithLabel(nullptr, 40, 16, kMemDefault);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(def->Contains(p));
    EXPECT_EQ(def->GetAllocationCount(), before + 1);
    // A new size of 0 frees the block and returns null; the null is no failure here, and p must
    // not be used again.
    EXPECT_EQ(ReallocateWithLabel(p, 0, 16, kMemDefault), nullptr);
    EXPECT_EQ(def->GetAllocationCount(), before);
}

TEST_F(MemoryManagerTest, DefaultSetRoutesLabelsAndRegistersInOrder)
{
    struct Route
    {
        MemLabelId label;
        const char* allocator;
    } routes[] = {
        {kMemTempLabels, "ALLOC_DEFAULT"},       {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},    {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemTempBackgroundJobAlloc, "ALLOC_TEMP_BACKGROUND_JOB"},
        {kMemDefault, "ALLOC_DEFAULT"},          {kMemNewDelete, "IOS new_delete"},
        {kMemString, "ALLOC_DEFAULT"},           {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},      {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},    {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},      {kMemTexture, "ALLOC_GFX"},
        {kMemShader, "ALLOC_DEFAULT"},           {kMemCachingManager, "ALLOC_DEFAULT"},
    };
    for (const Route& r : routes)
    {
        BaseAllocator* a = mm.GetAllocator(r.label);
        ASSERT_NE(a, nullptr) << GetMemLabelName(r.label);
        EXPECT_STREQ(a->GetName(), r.allocator) << GetMemLabelName(r.label);
    }
    // "Bootstrap" stays with the bootstrap allocator, not the second "IOS new_delete".
    EXPECT_EQ(mm.GetAllocator(kMemBootstrap), mm.GetBootstrapAllocator());
    // The two allocators have the same name, so only comparing the pointers tells them apart.
    EXPECT_NE(mm.GetAllocator(kMemNewDelete), mm.GetBootstrapAllocator());
    // No run-time allocators exist.
    EXPECT_EQ(mm.GetAllocator(MemLabelId(150)), nullptr);
    // Ids from 150 on lie behind the last named label, 149, and have no allocator.
    EXPECT_EQ(mm.GetAllocator(MemLabelId(661)), nullptr);

    // The order matters beyond this test: the out-of-memory report lists the allocators in it, and
    // the owner of a block depends on who is asked first.
    const char* order[] = {"ALLOC_DEFAULT",  "ALLOC_TEMP_JOB", "ALLOC_TEMP_BACKGROUND_JOB", "IOS new_delete",
                           "ALLOC_GAMEOBJECT", "ALLOC_GFX",    "ALLOC_TEMP_THREAD"};
    ASSERT_EQ(mm.GetRegisteredAllocatorCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(mm.GetAllocatorByIndex(i)->GetName(), order[i]);

    // Only the per-thread label is remapped here; the others come back unchanged, even an id such
    // as 170 that has no name.
    EXPECT_EQ(mm.GetRemappedLabel(kMemTempAlloc), kMemTempJobAlloc);
    EXPECT_EQ(mm.GetRemappedLabel(kMemDefault), kMemDefault);
    EXPECT_EQ(mm.GetRemappedLabel(MemLabelId(170)), MemLabelId(170));
}

TEST_F(MemoryManagerTest, LabelNamesFollowTheTable)
{
    EXPECT_STREQ(GetMemLabelName(kMemTempLabels), "TempLabels");
    EXPECT_STREQ(GetMemLabelName(kMemNewDelete), "NewDelete");
    EXPECT_STREQ(GetMemLabelName(kMemiOSReplayKit), "iOSReplayKit");
    EXPECT_STREQ(GetMemLabelName(kMemAssetReference), "AssetReference");
    EXPECT_STREQ(GetMemLabelName(kMemCachingManager), "CachingManager");
    // Pins the numbers themselves: a label added or removed earlier in the table would shift them
    // and fail here.
    EXPECT_EQ(kMemCachingManagerId, 149);
    EXPECT_EQ(kMemVezozConnectId, 126);
    // Ids outside the table share one fallback name.
    EXPECT_STREQ(GetMemLabelName(MemLabelId(150)), "Custom");
    EXPECT_STREQ(GetMemLabelName(MemLabelId(661)), "Custom");
}

TEST_F(MemoryManagerTest, TempAllocOnTheMainThreadUsesItsScratchStack)
{
    StackAllocator* stack = Front()->GetCurrentAllocator();
    ASSERT_NE(stack, nullptr);
    // The main thread's stack is 1 MiB; an engine thread's size can be set before it starts.
    EXPECT_EQ(stack->GetBlockSize(), 1024u * 1024u);
    EXPECT_EQ(stack->GetFallbackLabel(), kMemTempJobAlloc);

    void* p = AllocateWithLabel(256, kMemTempAlloc);
    EXPECT_TRUE(stack->InBlock(p));
    // The newest block is the top of the stack, and freeing it leaves the stack empty again.
    EXPECT_EQ(stack->GetTop(), p);
    FreeWithLabel(p, kMemTempAlloc);
    EXPECT_TRUE(stack->IsEmpty());

    // Too large for the stack: the main thread's fallback is "TempJobAlloc".
    void* big = AllocateWithLabel(2 * 1024 * 1024, kMemTempAlloc);
    ASSERT_NE(big, nullptr);
    // A request of 2 MiB cannot fit into the 1 MiB block.
    EXPECT_FALSE(stack->InBlock(big));
    EXPECT_TRUE(mm.GetAllocator(kMemTempJobAlloc)->Contains(big));
    // The block is freed under the label it was requested with, although another allocator holds
    // it.
    FreeWithLabel(big, kMemTempAlloc);
}

TEST_F(MemoryManagerTest, TempAllocWithoutAScratchStackGoesToTheOverflowLabel)
{
    BaseAllocator* def = mm.GetAllocator(kMemDefault);
    // A plain std::thread on purpose: the project's Thread class would bind a stack allocator to
    // it.
    std::thread foreign([&] {
        // Threads not started as engine threads have no stack allocator.
        EXPECT_FALSE(Front()->IsActive());
        const int before = def->GetAllocationCount();
        void* p = AllocateWithLabel(64, kMemTempAlloc);
        // A failing ASSERT returns from the lambda only; the test itself goes on to the join.
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(def->Contains(p));
        EXPECT_EQ(def->GetAllocationCount(), before + 1);
        // The reallocation takes the same detour as the allocation and stays in the default
        // allocator.
        p = ReallocateWithLabel(p, 128, 16, kMemTempAlloc);
        EXPECT_TRUE(def->Contains(p));
        FreeWithLabel(p, kMemTempAlloc);
        EXPECT_EQ(def->GetAllocationCount(), before);
    });
    foreign.join();
}

// Filled on the engine thread and read by the test after that thread has ended. By then the stack
// allocator is gone, so its pointer may only be compared, never followed.
struct EngineThreadProbe
{
    StackAllocator* stack = nullptr;
    MemLabelId fallback;
    size_t blockSize = 0;
    bool inOwnBlock = false;
    bool bigWentToDefault = false;
};

void* ProbeEngineThread(void* data)
{
    auto* probe = static_cast<EngineThreadProbe*>(data);
    auto* front = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
    probe->stack = front->GetCurrentAllocator();
    // The null stays in the probe, where the test's first assertion finds it.
    if (!probe->stack)
        return nullptr;
    probe->fallback = probe->stack->GetFallbackLabel();
    probe->blockSize = probe->stack->GetBlockSize();
    void* p = AllocateWithLabel(1000, kMemTempAlloc);
    probe->inOwnBlock = probe->stack->InBlock(p);
    // A request as large as the whole block cannot fit while p occupies 1000 bytes of it, so it
    // must go to the fallback.
    void* big = AllocateWithLabel(probe->blockSize, kMemTempAlloc);
    probe->bigWentToDefault = GetMemoryManager().GetAllocator(kMemDefault)->Contains(big);
    FreeWithLabel(big, kMemTempAlloc);
    FreeWithLabel(p, kMemTempAlloc);
    return nullptr;
}

TEST_F(MemoryManagerTest, EngineThreadsGetTheirOwnScratchStack)
{
    // Compared with a value read before the start, since other threads may have registered
    // allocators.
    const int registeredBefore = Front()->GetRegisteredCount();
    EngineThreadProbe probe;
    Thread thread;
    thread.SetName("alloc probe");
    thread.SetScratchBlockSize(128 * 1024);
    thread.Run(&ProbeEngineThread, &probe);
    thread.WaitForExit();

    ASSERT_NE(probe.stack, nullptr);
    EXPECT_NE(probe.stack, Front()->GetCurrentAllocator());
    EXPECT_EQ(probe.blockSize, 128u * 1024u);
    // Engine threads fall back to a different label than the main thread, whose fallback is
    // "TempJobAlloc".
    EXPECT_EQ(probe.fallback, kMemTempOverflow);
    EXPECT_TRUE(probe.inOwnBlock);
    // "TempOverflow" is routed to "ALLOC_DEFAULT", so that is where the large block ends up.
    EXPECT_TRUE(probe.bigWentToDefault);
    // Released when the entry function returned.
    EXPECT_EQ(Front()->GetRegisteredCount(), registeredBefore);
}

TEST_F(MemoryManagerTest, BlocksFreedUnderAnotherLabelReachTheirOwner)
{
    BaseAllocator* def = Named("ALLOC_DEFAULT");
    BaseAllocator* gfx = Named("ALLOC_GFX");
    BaseAllocator* newDelete = Named("IOS new_delete");
    ASSERT_TRUE(def && gfx && newDelete);

    const int defBefore = def->GetAllocationCount();
    void* p = AllocateWithLabel(48, kMemDefault);
    // This label belongs to "ALLOC_GAMEOBJECT". The count of "ALLOC_DEFAULT" must drop all the
    // same, because the owner is found from the address and the label is only a first guess.
    FreeWithLabel(p, kMemBaseObject);
    EXPECT_EQ(def->GetAllocationCount(), defBefore);

    // The owner search asks "IOS new_delete" before "ALLOC_GFX": it must not
    // claim a block it never handed out.
    const int gfxBefore = gfx->GetAllocationCount();
    void* g = AllocateWithLabel(48, kMemTexture);
    EXPECT_FALSE(newDelete->Contains(g));
    EXPECT_EQ(mm.FindOwner(g), gfx);
    FreeWithLabel(g, kMemDefault);
    EXPECT_EQ(gfx->GetAllocationCount(), gfxBefore);

    // A block of the plain system heap has no owner and goes back to it.
    void* raw = std::malloc(32);
    EXPECT_EQ(mm.FindOwner(raw), nullptr);
    FreeWithLabel(raw, kMemDefault);
}

TEST_F(MemoryManagerTest, ReallocateMovesABlockToTheLabelsAllocator)
{
    BaseAllocator* def = Named("ALLOC_DEFAULT");
    BaseAllocator* gameObject = Named("ALLOC_GAMEOBJECT");
    char* p = static_cast<char*>(AllocateWithLabel(64, kMemDefault));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<char>(i);
    // Old and new block belong to different allocators, so the content has to be copied and the
    // old block freed by its own allocator.
    char* q = static_cast<char*>(ReallocateWithLabel(p, 256, 16, kMemBaseObject));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(gameObject->Contains(q));
    // Only the address is looked up here; the freed memory is not read.
    EXPECT_FALSE(def->Contains(p));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(q[i], static_cast<char>(i));

    // Shrinking in the owning allocator keeps the prefix.
    char* r = static_cast<char*>(ReallocateWithLabel(q, 10, 16, kMemBaseObject));
    ASSERT_NE(r, nullptr);
    // The first byte is 0, so a string comparison would stop at once; memcmp compares all ten.
    EXPECT_EQ(std::memcmp(r, "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10), 0);
    FreeWithLabel(r, kMemBaseObject);
}

TEST_F(MemoryManagerTest, OutOfMemoryReportListsTheAllocatorsInOrder)
{
    LogCapture log;
    EXPECT_EQ(AllocateWithLabel(kImpossibleSize, kMemTexture, 16, "", 77), nullptr);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, 0x8011u);
    const std::string& text = entries[0].message;
    const std::string head = "Could not allocate memory: System out of memory!\nTrying to allocate: " +
                             std::to_string(kImpossibleSize) +
                             "B with 16 alignment. MemoryLabel: Texture\nAllocation happened at: Line:77 in \n"
                             "Memory overview\n\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;

    // Steps through the overview line by line. Only the start of each line is compared, since the
    // figures behind "used:" vary from run to run.
    size_t at = head.size();
    for (int i = 0; i < mm.GetRegisteredAllocatorCount(); ++i)
    {
        const std::string prefix = std::string("[ ") + mm.GetAllocatorByIndex(i)->GetName() + " ] used: ";
        ASSERT_EQ(text.compare(at, prefix.size(), prefix), 0) << "line " << i << " of\n" << text;
        at = text.find('\n', at);
        ASSERT_NE(at, std::string::npos);
        ++at;
    }
    // Nothing may follow the line of the last allocator.
    EXPECT_EQ(at, text.size());

    // The option bit silences the report.
    log.Clear();
    EXPECT_EQ(AllocateWithOptions(kImpossibleSize, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(MemoryManagerTest, StlAllocatorUsesItsFixedLabel)
{
    BaseAllocator* gameObject = Named("ALLOC_GAMEOBJECT");
    stl_allocator<int, kMemBaseObjectId> alloc;
    int* p = alloc.allocate(10);
    EXPECT_TRUE(gameObject->Contains(p));
    // 10 * 4 = 40 bytes with a 4-byte int: the exact size requested, without rounding.
    EXPECT_EQ(gameObject->GetPtrSize(p), 10 * sizeof(int));
    alloc.deallocate(p, 10);
    EXPECT_FALSE(gameObject->Contains(p));
}
}

// Checks inside a death-test child: a failure ends the child with its text.
#define CHILD_CHECK(condition)                                                   \
    do                                                                           \
    {                                                                            \
        if (!(condition))                                                        \
        {                                                                        \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__); \
            std::_Exit(1);                                                       \
        }                                                                        \
    } while (0)

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers put their own operator new in front of the program's.
constexpr bool kGlobalNewIsOurs = false;
#else
constexpr bool kGlobalNewIsOurs = true;
#endif

namespace
{
TEST_F(MemoryManagerTest, GlobalNewAndDeleteUseTheNewDeleteLabel)
{
    if (!kGlobalNewIsOurs)
        GTEST_SKIP() << "operator new belongs to the sanitizer";
    BaseAllocator* newDelete = Named("IOS new_delete");
    int* one = new int(7);
    int* many = new int[100];
    int* quiet = new (std::nothrow) int(9);
    EXPECT_TRUE(newDelete->Contains(one));
    EXPECT_TRUE(newDelete->Contains(many));
    EXPECT_TRUE(newDelete->Contains(quiet));
    // Plain operator new also returns addresses that are multiples of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 16, 0u);
    delete one;
    delete[] many;
    delete quiet;
    EXPECT_FALSE(newDelete->Contains(one));
    EXPECT_FALSE(newDelete->Contains(many));
}

// Walks through the manager's whole life in one process: before set-up, in use, after shut-down.
// It has to start in a process where set-up has not run, and uses CHILD_CHECK because the parent
// sees only the exit code and the output.
void RunLifecycle()
{
    MemoryManager& mm = GetMemoryManager();
    CHILD_CHECK(!mm.IsSetupDone() && !mm.IsRoutingActive());
    // Until routing is active each label leads to the bootstrap allocator.
    CHILD_CHECK(mm.GetAllocator(kMemDefault) == mm.GetBootstrapAllocator());

    // Before set-up: the bootstrap allocator, counting temporary blocks, no report.
    const int temps = mm.GetBootstrapTempAllocationCount();
    void* temp = AllocateWithLabel(10, kMemTempAlloc);
    CHILD_CHECK(mm.GetBootstrapTempAllocationCount() == temps + 1);
    FreeWithLabel(temp, kMemTempAlloc);
    CHILD_CHECK(mm.GetBootstrapTempAllocationCount() == temps);
    {
        // Worker threads use the bootstrap allocator too; no count is lost.
        std::thread workers[4];
        for (std::thread& w : workers)
            w = std::thread([] {
                // Four threads make 80,000 pairs of calls in total; a counter without atomic
                // updates would lose some of them and not return to its start.
                for (int i = 0; i < 20000; ++i)
                    FreeWithLabel(AllocateWithLabel(16, kMemTempAlloc), kMemTempAlloc);
            });
        for (std::thread& w : workers)
            w.join();
        CHILD_CHECK(mm.GetBootstrapTempAllocationCount() == temps);
    }
    {
        LogCapture log;
        CHILD_CHECK(AllocateWithLabel(size_t(1) << 60, kMemDefault) == nullptr);
        // No report before set-up: the caller gets just the null.
        CHILD_CHECK(log.Entries().empty());
    }
    void* early = AllocateWithLabel(32, kMemDefault);
    CHILD_CHECK(mm.GetBootstrapAllocator()->Contains(early));
    // Null under a sanitizer, which makes the delete further down a no-op.
    void* earlyNew = kGlobalNewIsOurs ? ::operator new(24) : nullptr;

    InitializeMemory();
    CHILD_CHECK(mm.IsSetupDone() && mm.IsRoutingActive());
    // Blocks from before set-up are found and freed by the bootstrap allocator.
    FreeWithLabel(early, kMemDefault);
    CHILD_CHECK(!mm.GetBootstrapAllocator()->Contains(early));
    ::operator delete(earlyNew);

    void* late = AllocateWithLabel(32, kMemDefault);
    CHILD_CHECK(mm.GetAllocator(kMemDefault)->Contains(late));

    mm.FrameMaintenance(false);
    mm.FrameMaintenance(true);
    // On this thread the call does more than release its scratch stack: it shuts the manager down,
    // so routing ends and the registry is emptied.
    mm.ThreadCleanup();
    CHILD_CHECK(!mm.IsRoutingActive());
    CHILD_CHECK(mm.GetRegisteredAllocatorCount() == 0);
    CHILD_CHECK(mm.GetAllocator(kMemDefault) == mm.GetBootstrapAllocator());

    // After shut-down everything keeps working through the bootstrap allocator.
    void* after = AllocateWithLabel(64, kMemTempAlloc);
    CHILD_CHECK(after && mm.GetBootstrapAllocator()->Contains(after));
    // Growing from 64 to 4096 bytes must not look for the allocators that are gone.
    after = ReallocateWithLabel(after, 4096, 16, kMemTempAlloc);
    CHILD_CHECK(after && mm.GetBootstrapAllocator()->Contains(after));
    FreeWithLabel(after, kMemTempAlloc);
    int* boxed = new int(5);
    delete boxed;
    // A block of an allocator that no longer exists is left alone.
    FreeWithLabel(late, kMemDefault);
    // Set-up happens once per process.
    InitializeMemory();
    // The second call does not bring the routing back.
    CHILD_CHECK(!mm.IsRoutingActive());
}

TEST(MemoryManagerLifecycleTest, BootstrapBeforeSetUpAndAfterShutDown)
{
    // In this style the child starts the test program afresh and runs only this test. A plain fork
    // would inherit a manager that earlier tests have already set up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RunLifecycle();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

void RunDebugAllocatorSetUp(const char* value, int expectedMode)
{
    const char* args[] = {"tests", "-debugallocator", value};
    // The arguments must be in place before set-up, which reads them. Without a value only two are
    // passed, so the null at the end is never seen.
    SetupArgv(value ? 3 : 2, args);
    InitializeMemory();
    MemoryManager& mm = GetMemoryManager();
    CHILD_CHECK(mm.IsSingleAllocatorMode());
    // The debugging allocator comes first in the registry, which is why index 0 can be cast below.
    CHILD_CHECK(mm.GetRegisteredAllocatorCount() == 2);
    auto* debug = static_cast<DebugAllocator*>(mm.GetAllocatorByIndex(0));
    CHILD_CHECK(std::strcmp(debug->GetName(), "ALLOC_DEBUG") == 0);
    CHILD_CHECK(debug->GetGuardMode() == expectedMode);
    for (int id = 0; id < kMemLabelCount; ++id)
        CHILD_CHECK(mm.GetAllocator(MemLabelId(id)) == debug);

    // No thread gets a scratch stack: label 1 lands in the debugging allocator too.
    void* temp = AllocateWithLabel(100, kMemTempAlloc);
    CHILD_CHECK(debug->Contains(temp) && debug->GetPtrSize(temp) == 100);
    FreeWithLabel(temp, kMemTempAlloc);
    if (kGlobalNewIsOurs)
    {
        void* empty = ::operator new(0);
        // Operator new turns 0 into 4 bytes, whereas a labelled request of size 0 gets 1.
        CHILD_CHECK(debug->Contains(empty) && debug->GetPtrSize(empty) == 4);
        ::operator delete(empty);
    }
}

TEST(MemoryManagerLifecycleTest, DebugAllocatorServesEveryLabel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "0" is a valid mode of its own; a value that is no number, or none at all, gives mode 2.
    struct Case
    {
        const char* value;
        int mode;
    } cases[] = {{"1", 1}, {"0", 0}, {"2", 2}, {"x", 2}, {nullptr, 2}};
    for (const Case& c : cases)
    {
        // Each case needs its own child because set-up can run only once in a process.
        EXPECT_EXIT(
            {
                RunDebugAllocatorSetUp(c.value, c.mode);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.value ? c.value : "no value");
    }
}
}

/*
 * Checks the uint32_t handles that refer to reference-counted objects: a strong handle keeps its
 * object alive, a weak one only watches it, and a freed number stops resolving. A handle is a bare
 * number with no destructor, so the tests pair what they create with an explicit Free. The leak
 * checks compare Count() with a value taken at the start, because other handles may be live in the
 * process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

// This file's own names: its test program compiles as one unit.
namespace GCHandleTestsFile
{

using namespace mrt;

TEST(GCHandleTests, StrongHandleKeepsItsObjectAlive)
{
    WeakRef<Object> watch;
    uint32_t h;
    {
        Ref<Object> o = New<Object>();
        watch = o;
        // Once this block ends, o is gone and the handle is the one strong holder left, which is
        // what the checks below rely on.
        h = GCHandle::NewStrong(o);
    }
    EXPECT_NE(h, GCHandle::kNone);
    EXPECT_TRUE(watch.IsAlive());
    // Lock() yields a temporary Ref that dies with this statement, so it does not hold the object
    // when Free runs next.
    EXPECT_EQ(GCHandle::GetTarget(h), watch.Lock());
    GCHandle::Free(h);
    EXPECT_FALSE(watch.IsAlive()) << "freeing the last holder ends the object";
    EXPECT_EQ(GCHandle::GetTarget(h), nullptr);
}

TEST(GCHandleTests, WeakHandleSeesItsObjectDie)
{
    Ref<Object> o = New<Object>();
    uint32_t h = GCHandle::NewWeak(o);
    EXPECT_TRUE(GCHandle::IsWeak(h));
    EXPECT_EQ(GCHandle::GetTarget(h), o);
    o = nullptr;
    EXPECT_EQ(GCHandle::GetTarget(h), nullptr);
    GCHandle::Free(h);
}

TEST(GCHandleTests, NullObjectsAndStaleHandles)
{
    EXPECT_EQ(GCHandle::NewStrong(nullptr), GCHandle::kNone);
    EXPECT_EQ(GCHandle::NewWeak(nullptr), GCHandle::kNone);
    EXPECT_EQ(GCHandle::GetTarget(GCHandle::kNone), nullptr);
    GCHandle::Free(GCHandle::kNone);

    uint32_t before = GCHandle::Count();
    Ref<Object> a = New<Object>();
    Ref<Object> b = New<Object>();
    uint32_t ha = GCHandle::NewStrong(a);
    GCHandle::Free(ha);
    uint32_t hb = GCHandle::NewStrong(b); // may reuse a's slot
    // Even if b lands in a's slot the number must differ, or a stale copy of ha would reach b.
    EXPECT_NE(ha, hb);
    EXPECT_EQ(GCHandle::GetTarget(ha), nullptr) << "a freed handle stays dead when its slot is reused";
    GCHandle::Free(ha);
    EXPECT_EQ(GCHandle::GetTarget(hb), b) << "freeing a stale handle frees nothing";
    GCHandle::Free(hb);
    EXPECT_EQ(GCHandle::Count(), before);
}

TEST(GCHandleTests, HandlesAndCountsAreSafeAcrossThreads)
{
    Ref<Object> shared = New<Object>();
    WeakRef<Object> weakShared = shared;
    uint32_t before = GCHandle::Count();
    std::vector<std::thread> threads;
    std::atomic<int> locked{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
            {
                Ref<Object> mine = New<Object>();
                uint32_t strong = GCHandle::NewStrong(mine);
                uint32_t weak = GCHandle::NewWeak(shared);
                Ref<Object> copy = shared;
                // This succeeds on each pass because the test's own shared outlives the threads,
                // hence 4 * 2000 = 8000 below.
                if (weakShared.Lock())
                    locked.fetch_add(1, std::memory_order_relaxed);
                EXPECT_EQ(GCHandle::GetTarget(strong), mine);
                GCHandle::Free(weak);
                GCHandle::Free(strong);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(locked.load(), 8000);
    // Back to one holder: the thread copies and locked temporaries are gone, and weak handles add
    // nothing to this count.
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(GCHandle::Count(), before);
}

}  // namespace GCHandleTestsFile

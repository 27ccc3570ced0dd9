/*
 * Tests the handle record that lets native code hold a managed object strongly, weakly, or
 * strongly with a cached pointer. The tests go through acquire, resolve and release, and watch the
 * object's lifetime and the runtime's count of open handles to see that nothing leaks.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ScriptingGCHandleTestsFile
{

using namespace ScriptingTest;

// The 4-byte weakness ends at 12, and the pointer is aligned to 16, so 4 bytes of padding lie
// between them. With an 8-byte pointer the record is 24 bytes.
TEST(ScriptingGCHandleTests, RecordLayout)
{
    EXPECT_EQ(offsetof(ScriptingGCHandle, m_Handle), 0u);
    EXPECT_EQ(sizeof(ScriptingGCHandle::m_Handle), 8u);
    EXPECT_EQ(offsetof(ScriptingGCHandle, m_Weakness), 8u);
    EXPECT_EQ(sizeof(ScriptingGCHandle::m_Weakness), 4u);
    EXPECT_EQ(offsetof(ScriptingGCHandle, m_Object), 16u);
    EXPECT_EQ(sizeof(ScriptingGCHandle), 24u);

    ScriptingGCHandle empty;
    // The empty handle has all bits set. Zero does not mean empty here, so a zero-filled record is
    // not an empty one.
    EXPECT_EQ(empty.m_Handle, ~uint64_t(0));
    EXPECT_EQ(empty.m_Weakness, GCHANDLE_STRONG);
    EXPECT_EQ(empty.m_Object, nullptr);
}

TEST(ScriptingGCHandleTests, StrongHandleKeepsTheObjectAlive)
{
    // Other handles may be open already, so the count is compared with this starting value and not
    // with zero.
    const uint32_t before = mrt::GCHandle::Count();
    ScriptingGCHandle handle;
    mrt::WeakRef<Probe> watch;
    {
        mrt::Ref<Probe> probe = mrt::New<Probe>();
        watch = probe;
        handle.AcquireStrong(probe.Get());
        EXPECT_EQ(handle.m_Weakness, GCHANDLE_STRONG_CACHED);
        EXPECT_EQ(handle.m_Object, probe.Get());
        EXPECT_LT(handle.m_Handle, uint64_t(1) << 32); // the runtime's 32-bit handle, zero-extended
    }
    // The local reference is gone, so the handle alone keeps the object alive.
    EXPECT_TRUE(watch.IsAlive());
    EXPECT_EQ(handle.Resolve().Get(), watch.Lock().Get());
    handle.Release();
    EXPECT_FALSE(watch.IsAlive());
    EXPECT_EQ(handle.m_Handle, ScriptingGCHandle::kNoHandle);
    EXPECT_EQ(handle.m_Weakness, GCHANDLE_STRONG);
    EXPECT_EQ(handle.m_Object, nullptr);
    EXPECT_EQ(mrt::GCHandle::Count(), before);
}

TEST(ScriptingGCHandleTests, WeakHandleSeesTheObjectDie)
{
    ScriptingGCHandle handle;
    mrt::Ref<Probe> probe = mrt::New<Probe>();
    handle.AcquireWeak(probe.Get());
    EXPECT_EQ(handle.m_Weakness, GCHANDLE_WEAK);
    EXPECT_EQ(handle.m_Object, nullptr);
    EXPECT_EQ(handle.Resolve().Get(), probe.Get());
    // This drops the last strong reference. The weak handle then resolves to null but is still
    // open, and has to be released like any other.
    probe = nullptr;
    EXPECT_FALSE(handle.Resolve());
    EXPECT_FALSE(ScriptingGCHandle::GetTarget(handle.m_Handle));
    handle.Release();

    // Weakness 0 holds strongly and answers through the runtime.
    mrt::Ref<Probe> other = mrt::New<Probe>();
    handle.Acquire(other.Get(), GCHANDLE_STRONG);
    EXPECT_EQ(handle.Resolve().Get(), other.Get());
    handle.Release();
}

TEST(ScriptingGCHandleTests, NullAndEmptyRecords)
{
    const uint32_t before = mrt::GCHandle::Count();
    for (ScriptingGCHandleWeakness w : {GCHANDLE_STRONG, GCHANDLE_WEAK, GCHANDLE_STRONG_CACHED})
    {
        ScriptingGCHandle handle;
        handle.Acquire(nullptr, w);
        EXPECT_EQ(handle.m_Handle, ScriptingGCHandle::kNoHandle);
        // Acquiring null opens no runtime handle, yet the requested weakness is recorded until
        // Release resets it.
        EXPECT_EQ(handle.m_Weakness, w);
        EXPECT_EQ(handle.m_Object, nullptr);
        EXPECT_FALSE(handle.Resolve());
        handle.Release();
        EXPECT_EQ(handle.m_Weakness, GCHANDLE_STRONG);
    }
    // Acquiring again releases the old handle instead of leaking its pin.
    ScriptingGCHandle handle;
    mrt::Ref<Probe> a = mrt::New<Probe>();
    mrt::Ref<Probe> b = mrt::New<Probe>();
    handle.AcquireStrong(a.Get());
    handle.AcquireStrong(b.Get());
    // Just the local reference to the first object is left, and one handle is open: the second
    // acquire closed the first handle.
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(mrt::GCHandle::Count(), before + 1);
    handle.Release();
    EXPECT_EQ(mrt::GCHandle::Count(), before);
}

}  // namespace ScriptingGCHandleTestsFile

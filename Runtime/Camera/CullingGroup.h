#pragma once

// The native record behind a managed CullingGroup. Groups are allocated with
// the "Culling" label and destroyed through Dispose (or, when the script
// forgot, by the managed finaliser, which says so).

#include <atomic>

class CullingGroup
{
public:
    CullingGroup();
    // Destroys the group's contents.
    ~CullingGroup();

    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Groups alive in the process; lets tests see that a release freed one.
    static int GetLiveCount() { return s_LiveCount.load(std::memory_order_relaxed); }

private:
    static std::atomic<int> s_LiveCount;
};

// A new group with the "Culling" memory label.
CullingGroup* CreateCullingGroup();

namespace CullingGroup_Bindings
{
    // Destroys and frees the group; null frees nothing.
    void Dispose(CullingGroup* group);
    // The finaliser's release of a group nobody disposed: logs, then Dispose.
    void FinalizerFailure(CullingGroup* group);
}

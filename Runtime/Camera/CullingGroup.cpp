#include "Runtime/Camera/CullingGroup.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

std::atomic<int> CullingGroup::s_LiveCount{0};

CullingGroup::CullingGroup() { s_LiveCount.fetch_add(1, std::memory_order_relaxed); }

CullingGroup::~CullingGroup() { s_LiveCount.fetch_sub(1, std::memory_order_relaxed); }

CullingGroup* CreateCullingGroup()
{
    void* memory = AllocateWithLabel(sizeof(CullingGroup), kMemCulling, alignof(CullingGroup));
    return new (memory) CullingGroup();
}

namespace CullingGroup_Bindings
{
    void Dispose(CullingGroup* group)
    {
        if (group != nullptr)
            group->~CullingGroup();
        FreeWithLabel(group, kMemCulling);
    }

    void FinalizerFailure(CullingGroup* group)
    {
        ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                    "likely result in a crash.");
        Dispose(group);
    }
}

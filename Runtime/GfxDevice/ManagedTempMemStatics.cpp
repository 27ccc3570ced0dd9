#include "Runtime/GfxDevice/ManagedTempMemStatics.h"

void CreateManagedTempMemPool(void* holder)
{
    LazyStatic::Create(*static_cast<LazyStatic*>(holder), sizeof(ManagedTempMemPool), &ConstructManagedTempMemPool);
}

void DestroyManagedTempMemPool(void* userData)
{
    LazyStatic& holder = *static_cast<LazyStatic*>(userData);
    ManagedTempMemPool* pool = static_cast<ManagedTempMemPool*>(holder.Get());
    if (pool == nullptr)
        return;
    TeardownManagedTempMemPool(*pool);
    LazyStatic::Release(holder);
}

namespace
{
    // Made in this order while the program loads; at exit the holder's node
    // is unlinked before the key's, the reverse of their registration.
    struct ManagedTempMemStatics
    {
        ThreadLocalKey key;
        LazyStatic pool{kMemUtility, 16};
        InitCleanupNode poolNode{};

        ManagedTempMemStatics()
        {
            RegisterInitCleanupNode(&poolNode, &CreateManagedTempMemPool, &DestroyManagedTempMemPool, kInitOrderDefault, &pool);
            LazyStatic::SetNames(pool, "", "");
        }
        ~ManagedTempMemStatics() { UnregisterInitCleanupNode(&poolNode); }
    };

    ManagedTempMemStatics& Statics()
    {
        static ManagedTempMemStatics s_Statics;
        return s_Statics;
    }

    // The statics exist from load, not from their first use.
    struct InitializeManagedTempMemStatics
    {
        InitializeManagedTempMemStatics() { Statics(); }
    } s_InitializeManagedTempMemStatics;
}

ThreadLocalKey& GetManagedTempMemScopeKey()
{
    return Statics().key;
}

LazyStatic& GetManagedTempMemPoolHolder()
{
    return Statics().pool;
}

const InitCleanupNode& GetManagedTempMemPoolNode()
{
    return Statics().poolNode;
}

/*
 * A static registrar hooks two pairs of init and cleanup callbacks into the engine's start-up
 * list. The init callbacks create the objects behind the file-level pointers, and the cleanup
 * callbacks destroy them and reset the pointers to null. The getters lend those pointers out
 * without giving up ownership, and one of them also completes the splat names on demand.
 */
#include "Runtime/Graphics/Wind/TerrainRegistrations.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

// A namespace-scope const has internal linkage by default; the extern declarations in the included
// header are what make these names visible to other files.
const char* const kQuadTreeNodeRendererPoolName = "QuadTreeNodeRenderer";
const char* const kQuadTreeBatchedNodeRendererPoolName = "QuadTreeBatchedNodeRenderer";
const char* const kTerrainModulePoolName = "MemPoolAlloc";

namespace
{
FixedSizePool* s_QuadTreeNodeRendererPool = nullptr;
FixedSizePool* s_QuadTreeBatchedNodeRendererPool = nullptr;
TerrainSplatNames* s_TerrainSplatNames = nullptr;
// True once the keywords and tags are stored in the current names object. Init and cleanup both
// clear it, so a second start-up looks them up again for its new object.
bool s_TerrainSplatTablesTaken = false;
TerrainModuleState* s_TerrainModuleState = nullptr;
VisualEffectNames* s_VisualEffectNames = nullptr;

template <class T> T* NewTerrainObject(MemLabelId label)
{
    return new (AllocateWithLabel(sizeof(T), label, alignof(T))) T();
}

// Undoes NewTerrainObject, so the label has to be the one used there. Taking the pointer by
// reference lets it be reset, which makes a repeated cleanup harmless.
template <class T> void DeleteTerrainObject(T*& object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, label);
    object = nullptr;
}

// The one label serves both the pool object and the blocks it hands out, so the pool must later be
// deleted with that same label.
FixedSizePool* NewTerrainPool(MemLabelId label, std::uint32_t blockSize, std::uint32_t pageSize)
{
    FixedSizePool* pool = NewTerrainObject<FixedSizePool>(label);
    pool->Init(label, blockSize, pageSize, 16);
    return pool;
}

void InitTerrainPools(void*)
{
    // A 32768-byte page has room for at most 341 blocks of 96 bytes, or 204 of 160 bytes.
    s_QuadTreeNodeRendererPool = NewTerrainPool(kMemTerrain, kQuadTreeNodeRendererBlockSize, 32 * 1024);
    s_QuadTreeBatchedNodeRendererPool = NewTerrainPool(kMemTerrain, kQuadTreeBatchedNodeRendererBlockSize, 32 * 1024);
}

void CleanupTerrainPools(void*)
{
    DeleteTerrainObject(s_QuadTreeBatchedNodeRendererPool, kMemTerrain);
    DeleteTerrainObject(s_QuadTreeNodeRendererPool, kMemTerrain);
}

// After the property-name table and the process-wide pool list exist.
void InitTerrainModule(void*)
{
    s_TerrainSplatNames = NewTerrainObject<TerrainSplatNames>(kMemTerrain);
    FastPropertyName::Init(s_TerrainSplatNames->controlProperty, "_Control");
    FastPropertyName::Init(s_TerrainSplatNames->dstBlendProperty, "_DstBlend");
    s_TerrainSplatTablesTaken = false;

    s_TerrainModuleState = NewTerrainObject<TerrainModuleState>(kMemTerrain);
    s_TerrainModuleState->pool = NewTerrainPool(kMemPoolAlloc, kTerrainModulePoolBlockSize, kTerrainModulePoolPageSize);
    // The pool joins the process-wide list only once it is initialised, and cleanup takes it off
    // before deleting it, so the list doesn't keep a pointer to a destroyed pool.
    RegisterFixedSizePool(s_TerrainModuleState->pool);
    s_TerrainModuleState->lock = NewTerrainObject<Mutex>(kMemTerrain);
    s_TerrainModuleState->completion = NewTerrainObject<JobFence>(kMemTerrain);

    s_VisualEffectNames = NewTerrainObject<VisualEffectNames>(kMemDefault);
    FastPropertyName::Init(s_VisualEffectNames->onPlayProperty, "OnPlay");
    FastPropertyName::Init(s_VisualEffectNames->onStopProperty, "OnStop");
}

void CleanupTerrainModule(void*)
{
    DeleteTerrainObject(s_VisualEffectNames, kMemDefault);
    // The check is needed because the members are reached through this pointer. They are raw
    // pointers that the state's destructor doesn't free, so they go first and the state itself
    // last.
    if (s_TerrainModuleState != nullptr)
    {
        UnregisterFixedSizePool(s_TerrainModuleState->pool);
        DeleteTerrainObject(s_TerrainModuleState->pool, kMemPoolAlloc);
        DeleteTerrainObject(s_TerrainModuleState->lock, kMemTerrain);
        DeleteTerrainObject(s_TerrainModuleState->completion, kMemTerrain);
        DeleteTerrainObject(s_TerrainModuleState, kMemTerrain);
    }
    DeleteTerrainObject(s_TerrainSplatNames, kMemTerrain);
    s_TerrainSplatTablesTaken = false;
}

InitCleanupNode s_TerrainPoolsNode;
InitCleanupNode s_TerrainModuleNode;

// Statics in one file are constructed in declaration order and destroyed in reverse, so the two
// nodes above outlive the registrar that links and unlinks them.
struct TerrainRegistrar
{
    TerrainRegistrar()
    {
        RegisterInitCleanupNode(&s_TerrainPoolsNode, InitTerrainPools, CleanupTerrainPools, -1, nullptr);
        RegisterInitCleanupNode(&s_TerrainModuleNode, InitTerrainModule, CleanupTerrainModule, kInitOrderDefault + 1, nullptr);
    }
    ~TerrainRegistrar()
    {
        UnregisterInitCleanupNode(&s_TerrainModuleNode);
        UnregisterInitCleanupNode(&s_TerrainPoolsNode);
    }
} s_TerrainRegistrar;
} // namespace

FixedSizePool* GetQuadTreeNodeRendererPool()
{
    return s_QuadTreeNodeRendererPool;
}

FixedSizePool* GetQuadTreeBatchedNodeRendererPool()
{
    return s_QuadTreeBatchedNodeRendererPool;
}

const TerrainSplatNames* GetTerrainSplatNames()
{
    TerrainSplatNames* names = s_TerrainSplatNames;
    if (names == nullptr)
        return nullptr;
    // Until the keyword table exists, callers get the object with its keywords still -1 and its
    // tags 0, and the next call tries again. A caller should therefore not keep copies of values
    // read too early.
    if (!s_TerrainSplatTablesTaken && ShaderKeywordsExist())
    {
        names->normalMapKeyword = GetShaderKeywordIndex("_NORMALMAP", kShaderKeywordTypeEngineModule);
        names->maskMapKeyword = GetShaderKeywordIndex("_MASKMAP", kShaderKeywordTypeEngineModule);
        names->splatCountTag = GetShaderTagID("SplatCount");
        names->nameTag = GetShaderTagID("Name");
        names->formatTag = GetShaderTagID("Format");
        names->sizeTag = GetShaderTagID("Size");
        s_TerrainSplatTablesTaken = true;
    }
    return names;
}

// Unlike the two name getters, this returns a mutable object, since users work with its pool, lock
// and fence; the pointer stays owned here.
TerrainModuleState* GetTerrainModuleState()
{
    return s_TerrainModuleState;
}

// Needs no lazy step: both property names are already resolved when InitTerrainModule returns.
const VisualEffectNames* GetVisualEffectNames()
{
    return s_VisualEffectNames;
}

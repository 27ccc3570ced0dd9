/*
 * Ties the GI kit to the engine at start-up and keeps the state of the debug view.
 * GIModuleStaticInit links two nodes into the init and clean-up list: starting the first one
 * redirects the kit and then creates EnlightenRuntimeManager, starting the second builds a
 * GIDebugViewState inside a LazyStatic. The accessors read that same holder, so callers have to be
 * ready for null.
 */
#include "Runtime/GI/Enlighten/GIModule.h"

#include <cstdlib>
#include <new>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
// Everything the kit allocates comes from the engine under the "GI" label.
class EngineGIMemory : public Geo::IGeoMemory
{
public:
    void* MallocAligned(size_t size, size_t alignment, const char* file, int line, const char*) override
    {
        // Small alignments are raised to 16: a request for 4 gets 16, one for 64 keeps 64. With
        // this option an exhausted heap comes back to the kit as null.
        return AllocateWithOptions(size, alignment < 16 ? 16 : alignment, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, file, line);
    }
    void FreeAligned(void* p, size_t, const char*, int, const char*) override { FreeWithLabel(p, kMemGI); }
};

EngineGIMemory s_EngineGIMemory;
bool s_KitInstalled = false;

void RouteKitMessage(int32_t type, const char* text, void*)
{
    if (type == Geo::kMessageError)
        ErrorString(text);
    else if (type == Geo::kMessageWarning)
        WarningString(text);
    else
        LogString(text);
}

// The module's start: the kit's allocator and message channel become the
// engine's before any GI data is read.
void StartGIModule(void*)
{
    // The hooks go in before Create, so whatever the manager allocates or reports through the kit
    // already reaches the engine.
    Geo::SetMemoryHooks(&s_EngineGIMemory);
    Geo::SetMessageHandler(&RouteKitMessage, nullptr);
    s_KitInstalled = true;
    EnlightenRuntimeManager::Create();
}

void StopGIModule(void*) { EnlightenRuntimeManager::Destroy(); }

InitCleanupNode s_ModuleNode;
InitCleanupNode s_DebugViewNode;
LazyStatic s_DebugViewHolder(kMemGI, 16);

void* ConstructDebugViewState(void* memory, MemLabelId) { return new (memory) GIDebugViewState(); }

void UnregisterModuleNode() { UnregisterInitCleanupNode(&s_ModuleNode); }
void UnregisterDebugViewNode() { UnregisterInitCleanupNode(&s_DebugViewNode); }
} // namespace

void GIModuleStaticInit()
{
    static bool s_Registered = false;
    // A second call returns here, since linking the same two nodes again would register them
    // twice.
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterInitCleanupNode(&s_ModuleNode, &StartGIModule, &StopGIModule, kInitOrderDefault, nullptr);
    std::atexit(&UnregisterModuleNode);
    s_DebugViewHolder.object.store(nullptr);
    s_DebugViewHolder.label = kMemGI;
    s_DebugViewHolder.alignment = 16;
    RegisterInitCleanupNode(&s_DebugViewNode, &CreateGIDebugViewState, &DestroyGIDebugViewState, kInitOrderDefault,
                            &s_DebugViewHolder);
    LazyStatic::SetNames(s_DebugViewHolder, "", "");
    std::atexit(&UnregisterDebugViewNode);
}

void CreateGIDebugViewState(void* holder)
{
    LazyStatic::Create(*static_cast<LazyStatic*>(holder), sizeof(GIDebugViewState), &ConstructDebugViewState);
}

void DestroyGIDebugViewState(void* holder)
{
    LazyStatic& lazy = *static_cast<LazyStatic*>(holder);
    // A state that was never built skips the teardown, but the holder is released either way.
    if (GIDebugViewState* state = static_cast<GIDebugViewState*>(lazy.Get()))
    {
        // The view owns its texture.
        if (state->m_Texture != nullptr)
            DestroySingleObject(state->m_Texture);
        // The state was made by placement new, so its destructor is called by hand and the storage
        // is left to LazyStatic::Release.
        state->~GIDebugViewState();
    }
    LazyStatic::Release(lazy);
}

bool HasGIDebugViewState() { return s_DebugViewHolder.Get() != nullptr; }

GIDebugViewState* GetGIDebugViewState() { return static_cast<GIDebugViewState*>(s_DebugViewHolder.Get()); }

bool IsGIKitInstalled() { return s_KitInstalled; }

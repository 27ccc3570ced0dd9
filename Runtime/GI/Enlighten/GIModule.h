#pragma once
// The realtime GI module's part in engine start-up: a node that starts the
// module (the kit's allocator and messages routed into the engine) and a node
// that owns the state of the GI output debug view.
#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

struct GIDebugViewState
{
    int32_t m_ShownObjectInstanceID = 0;
    Hash128 m_CachedKey;
    Hash128 m_CachedHash;
    void* m_Texture = nullptr;
    bool m_Cycling = false;
    bool m_CycleAllSystems = false;
    int32_t m_CycleIndex = 0;
    double m_NextCycleTime = 0.0;
    // Which GI texture the view shows.
    int32_t m_ShownTextureKind = 3;
    // Seconds between two systems when cycling.
    float m_CycleInterval = 2.0f;
};

// Links both nodes into the init and clean-up list, once per process; they
// are unlinked at process exit. A start-up step.
void GIModuleStaticInit();

// The init and clean-up functions of the debug-view node (user data: the holder).
void CreateGIDebugViewState(void* holder);
void DestroyGIDebugViewState(void* holder);
bool HasGIDebugViewState();
// Null before the init pass and after the clean-up pass.
GIDebugViewState* GetGIDebugViewState();

// Whether the module's start has routed the kit into the engine.
bool IsGIKitInstalled();

#pragma once
// The realtime GI module's part in engine start-up: a node that starts the
// module (the kit's allocator and messages routed into the engine) and a node
// that owns the state of the GI output debug view.
#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

class Texture2D;

// The GI output debug view: which system's GI texture of which type is drawn
// onto which renderer while a camera renders, and the cycling through the
// scene's systems.
struct GIDebugViewState
{
    // The renderer shown (0: none).
    int32_t m_ShownObjectInstanceID = 0;
    // The GI texture type shown.
    int32_t m_TextureType = 3;
    // The shown system's input system hash.
    Hash128 m_SystemId;
    // The request hash of the texture last built.
    Hash128 m_CachedRequestHash;
    // Owned; destroyed when another is built.
    Texture2D* m_Texture = nullptr;
    // The filter mode the texture is drawn with.
    int32_t m_FilterMode = 0;
    bool m_CyclingEnabled = false;
    bool m_CyclingHeld = false;
    int32_t m_CycleIndex = 0;
    // Seconds between two systems when cycling.
    float m_CycleInterval = 2.0f;
    // Seconds since start-up.
    double m_NextCycleTime = 0.0;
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

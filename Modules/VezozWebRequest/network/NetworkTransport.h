#pragma once

// What the engine keeps around its low-level network transport: the one
// process-wide instance (none is ever created in this build), the clean-up
// that shuts it down at engine exit, the notice at pause while it is active,
// and the generator its random words come from.

#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"

struct NetworkTransportLibraryState
{
    bool active = false;
};

struct NetworkTransportInstance
{
    NetworkTransportLibraryState library;
};

// Marsaglia's xorshift128.
struct TransportRandom
{
    uint32_t x, y, z, w;
    uint32_t Next();
};
static_assert(sizeof(TransportRandom) == 16, "four words");

// Null before the start-up node made it and after clean-up.
TransportRandom* GetTransportRandom();

NetworkTransportInstance* GetNetworkTransportInstance();
bool IsNetworkTransportRunning();
// The managed side's two handles.
ScriptingGCHandle& GetNetworkTransportHandle(int index);

// The transport's start (tests; nothing in the player starts one): makes the
// instance, installs "PreLateUpdate/RUroUpdate" and the pause callback.
NetworkTransportInstance* StartNetworkTransportInstance();
// The engine clean-up's shutdown; does nothing without an instance.
void ShutdownNetworkTransport();
// The pause-state callback.
void NetworkTransportPauseStateChanged(bool paused);

namespace NetworkTransportDetail
{
    // The start-up nodes' functions, exposed for tests.
    void CreateTransportRandom(void*);
    void DestroyTransportRandom(void*);
}

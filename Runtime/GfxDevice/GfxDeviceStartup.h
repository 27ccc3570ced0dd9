#pragma once

// The process-wide objects of the device code that its static start-up
// makes: the device mutex, the id of the thread that started the module and
// the block pools of the mesh, instanced and indirect intermediate renderers.

#include <cstdint>

#include "Runtime/Threads/CurrentThread.h"

class Mutex;
class FixedSizePool;

// The block size of an intermediate renderer.
inline constexpr uint32_t kIntermediateRendererBlockSize = 328;
inline constexpr uint32_t kIntermediateRendererPageSize = 20992;
// The "MeshIntermediateRenderer" pool's blocks: 204 to a page.
inline constexpr uint32_t kMeshIntermediateRendererBlockSize = 320;
inline constexpr uint32_t kMeshIntermediateRendererPageSize = 65536;

Mutex& GetGfxDeviceMutex();
ThreadId GetGfxDeviceModuleThread();
// Null outside the engine's init and clean-up passes.
FixedSizePool* GetInstancedMeshIntermediateRendererPool();
FixedSizePool* GetIndirectMeshIntermediateRendererPool();
FixedSizePool* GetMeshIntermediateRendererPool();

#pragma once

// What the Metal device asks of the shell, in one table: the shell's Metal
// device and queue, the main display's surfaces, the frame hand-offs and the
// facts the capabilities read. The defaults come from the platform's table
// (the player's shell and its Metal surface); a test may install entries of
// its own.

#include <cstdint>

namespace mtl
{
    class Bundle;
    class CommandBuffer;
    class CommandQueue;
    class Device;
    class Texture;
}
struct RenderSurfaceBase;

struct MetalShellServices
{
    void (*initMainDisplayRendering)() = nullptr;
    mtl::Device* (*metalDevice)() = nullptr;
    // Adds the heap descriptor's missing setters.
    void (*installMetalClassShims)() = nullptr;
    mtl::Bundle* (*metalFrameworkBundle)() = nullptr;
    mtl::CommandQueue* (*mainSurfaceCommandQueue)() = nullptr;
    // The texture of the display surface's next drawable, once per frame; null for none.
    mtl::Texture* (*nextDrawable)(void* displaySurface) = nullptr;
    // major * 10000 + minor * 100 + patch of the level the version-gated branches read.
    int32_t (*osVersion)() = nullptr;
    int32_t (*physicalMemoryMB)() = nullptr;
    bool (*screenHasP3Gamut)() = nullptr;
    // The main screen's refresh rate; 0 when there is no screen record.
    float (*mainScreenRefreshRate)() = nullptr;
    RenderSurfaceBase* (*mainColorSurface)() = nullptr;
    RenderSurfaceBase* (*mainDepthSurface)() = nullptr;
    // Hands the frame to the application controller, which presents the displays.
    void (*present)() = nullptr;
    void (*endFrameRendering)() = nullptr;
    void (*startFrameRendering)() = nullptr;
};

// The engine's frame command buffer; null once it was committed (or before
// the frame's first command).
mtl::CommandBuffer* VezozCurrentMTLCommandBuffer();

// The table in force: the platform's (PlatformServices::fillMetalShellServices,
// every entry set by the player's shell) with a test's entries over it.
const MetalShellServices& GetMetalShellServices();
// Entries left null take the shell's; null restores the shell's table.
void SetMetalShellServices(const MetalShellServices* services);

#pragma once

// The ids of the render command stream and the sizes shared by its writer
// (the device client) and its reader (the render thread). The ids of the
// device operations come from the operation list; the ones below belong to
// the stream itself.

#include <cstdint>

inline constexpr uint32_t kGfxCommandFirst = 10001;
inline constexpr uint32_t kGfxCommandLast = 10215;
inline constexpr uint32_t kGfxCommandCount = kGfxCommandLast - kGfxCommandFirst + 1;

enum GfxStreamCommand : uint32_t
{
    kGfxCmdPresentFrame = 10098,
    kGfxCmdInsertCPUFence = 10103,
    kGfxCmdStopAndAnswer = 10123,
    kGfxCmdDynamicChunkUpload = 10133,
    kGfxCmdDynamicChunkDraw = 10134,
    kGfxCmdDynamicRelease = 10135,
    kGfxCmdCallDisplayList = 10136,
    kGfxCmdEndOfStream = 10137,
    kGfxCmdAcquireOnRenderThread = 10150,
    kGfxCmdReleaseOnRenderThread = 10151,
    kGfxCmdNestedStream = 10203,
    kGfxCmdEndWithoutRelease = 10204,
    kGfxCmdCreateGpuProgramQueued = 10205,
};

// The ring between the main thread and the render thread; blocks up to half
// of it travel inline, bigger ones in chunks.
inline constexpr uint32_t kGfxClientRingSize = 0x800000;
inline constexpr uint32_t kGfxStreamChunkSize = 4096;

// Ids that no command uses; the render thread reports them.
bool IsUnassignedGfxCommand(uint32_t id);
// Whether the render thread has a case for the id.
bool GfxCommandHasCase(uint32_t id);

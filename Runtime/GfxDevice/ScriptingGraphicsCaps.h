#pragma once

// The graphics side of VezozEngine.SystemInfo: every answer read from the
// graphics capability record, formats mapped through the format table.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/SystemInfo.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include <cstdint>

namespace ScriptingGraphicsCaps
{
    // The render-texture format of a graphics format, 29 when it has none.
    inline constexpr int32_t kNoRenderTextureFormat = 29;
    int32_t GraphicsFormatToRenderTextureFormat(int32_t graphicsFormat);
    // The graphics format a render-texture format renders to (0 for none).
    int32_t RenderTextureFormatToGraphicsFormat(int32_t renderTextureFormat);

    bool HasRenderTexture(int32_t renderTextureFormat);
    bool SupportsTextureFormat(int32_t textureFormat);
    bool IsFormatSupported(int32_t graphicsFormat, int32_t usage);
}

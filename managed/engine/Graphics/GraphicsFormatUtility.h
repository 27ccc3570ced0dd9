#pragma once

// VezozEngine.Experimental.Rendering.GraphicsFormatUtility: how the older
// texture and render-texture formats map to graphics formats.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Device/SystemInfo.h"

namespace VezozEngine::Experimental::Rendering
{
    class GraphicsFormatUtility final : public mrt::Object
    {
        MRT_CLASS(GraphicsFormatUtility, mrt::Object)
    public:
        static GraphicsFormat GetGraphicsFormat(TextureFormat format, bool isSRGB);
        static bool IsSRGBFormat(GraphicsFormat format);
        static RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);
        static bool IsCompressedTextureFormat(TextureFormat format);
        // No crunch path is reachable from script.
        static bool IsCrunchFormat(TextureFormat) { return false; }

        static void Bind(mrt::ClassBuilder<GraphicsFormatUtility>& c);
    };

    void RegisterGraphicsFormatUtilityClasses(mrt::Assembly& coreModule);
}

/*
 * Answers format questions by passing enum values to the engine as int32_t and casting the integer
 * answers back to enums. No mapping table is kept here and nothing is cached, so each query except
 * IsCrunchFormat costs one internal call. CubemapArray uses the first conversion when script gives
 * it a TextureFormat.
 */
#include "managed/engine/Graphics/GraphicsFormatUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/GraphicsFormatUtility.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::Experimental::Rendering
{
    // isSRGB selects the colour-space variant of the same TextureFormat; callers holding a linear
    // flag must negate it first.
    GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(TextureFormat format, bool isSRGB)
    {
        return static_cast<GraphicsFormat>(
            icall::GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(static_cast<int32_t>(format), isSRGB));
    }

    bool GraphicsFormatUtility::IsSRGBFormat(GraphicsFormat format)
    {
        return icall::GraphicsFormatUtility::IsSRGBFormat(static_cast<int32_t>(format));
    }

    RenderTextureFormat GraphicsFormatUtility::GetRenderTextureFormat(GraphicsFormat format)
    {
        // The cast does not check the number: an engine value without a matching enumerator would
        // be carried on as it is.
        return static_cast<RenderTextureFormat>(icall::GraphicsFormatUtility::GetRenderTextureFormat(static_cast<int32_t>(format)));
    }

    bool GraphicsFormatUtility::IsCompressedTextureFormat(TextureFormat format)
    {
        return icall::GraphicsFormatUtility::IsCompressedTextureFormat(static_cast<int32_t>(format));
    }

    void GraphicsFormatUtility::Bind(mrt::ClassBuilder<GraphicsFormatUtility>& c)
    {
        c.Method("GetGraphicsFormat", &GraphicsFormatUtility::GetGraphicsFormat);
        c.Method("IsSRGBFormat", &GraphicsFormatUtility::IsSRGBFormat);
        c.Method("GetRenderTextureFormat", &GraphicsFormatUtility::GetRenderTextureFormat);
        c.Method("IsCompressedTextureFormat", &GraphicsFormatUtility::IsCompressedTextureFormat);
        // Bound like the others, but its inline body answers false without asking the engine.
        c.Method("IsCrunchFormat", &GraphicsFormatUtility::IsCrunchFormat);
    }

    void RegisterGraphicsFormatUtilityClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<GraphicsFormatUtility>("VezozEngine.Experimental.Rendering", "GraphicsFormatUtility");
    }
}

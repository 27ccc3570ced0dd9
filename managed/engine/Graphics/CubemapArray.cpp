/*
 * Makes cube texture arrays for script in two steps: a managed wrapper comes first, then the
 * engine is asked for the native texture behind it. Both New overloads test the format on the
 * wrapper before they reach Internal_CreateImpl, and the TextureFormat overload also converts its
 * format and mip flag into the graphics format and creation flags that call takes. The rest
 * forwards to internal calls and registers the class.
 */
#include "managed/engine/Graphics/CubemapArray.h"

#include "managed/engine/Graphics/GraphicsFormatUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/CubemapArray.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    using Experimental::Rendering::FormatUsage;
    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::GraphicsFormatUtility;
    using Experimental::Rendering::MipChainFlags;
    using Experimental::Rendering::TextureCreationFlags;

    mrt::Ref<CubemapArray> CubemapArray::New(int32_t width, int32_t cubemapCount, GraphicsFormat format, TextureCreationFlags flags)
    {
        mrt::Ref<CubemapArray> texture = mrt::New<CubemapArray>();
        // A refused format still yields a non-null wrapper, so testing the returned reference does
        // not reveal the refusal.
        if (!texture->ValidateFormat(format, FormatUsage::Sample))
            return texture;
        if (!Internal_CreateImpl(texture, width, cubemapCount, format, flags))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kCubemapArrayCreationFailed));
        return texture;
    }

    mrt::Ref<CubemapArray> CubemapArray::New(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear)
    {
        mrt::Ref<CubemapArray> texture = mrt::New<CubemapArray>();
        if (!texture->ValidateFormat(format))
            return texture;
        // The parameter says linear while the helper asks for sRGB, hence the negation: linear =
        // false passes isSRGB = true.
        const GraphicsFormat graphicsFormat = GraphicsFormatUtility::GetGraphicsFormat(format, !linear);
        if (!Internal_CreateImpl(texture, width, cubemapCount, graphicsFormat, MipChainFlags(mipChain)))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kCubemapArrayCreationFailed));
        return texture;
    }

    bool CubemapArray::get_isReadable() { return icall::CubemapArray::get_isReadable(this); }

    // New passes its width as ext and its cubemapCount as count; both enums cross to the engine as
    // int32_t.
    bool CubemapArray::Internal_CreateImpl(mrt::Ref<CubemapArray> mono, int32_t ext, int32_t count, GraphicsFormat format,
                                           TextureCreationFlags flags)
    {
        return icall::CubemapArray::Internal_CreateImpl(mono.Get(), ext, count, static_cast<int32_t>(format),
                                                        static_cast<int32_t>(flags));
    }

    void CubemapArray::Bind(mrt::ClassBuilder<CubemapArray>& c) { c.Method("get_isReadable", &CubemapArray::get_isReadable); }

    void RegisterCubemapArrayClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<CubemapArray>("VezozEngine", "CubemapArray");
    }
}

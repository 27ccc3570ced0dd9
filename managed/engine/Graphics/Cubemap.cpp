#include "managed/engine/Graphics/Cubemap.h"

#include "managed/engine/Graphics/GraphicsFormatUtility.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Cubemap.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    using Experimental::Rendering::FormatUsage;
    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::GraphicsFormatUtility;
    using Experimental::Rendering::MipChainFlags;
    using Experimental::Rendering::TextureCreationFlags;

    mrt::Ref<Cubemap> Cubemap::New(int32_t width, GraphicsFormat format, TextureCreationFlags flags)
    {
        mrt::Ref<Cubemap> texture = mrt::New<Cubemap>();
        if (!texture->ValidateFormat(format, FormatUsage::Sample))
            return texture;
        if (!Internal_CreateImpl(texture, width, format, flags, 0))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kCubemapCreationFailed));
        return texture;
    }

    mrt::Ref<Cubemap> Cubemap::New(int32_t width, TextureFormat format, bool mipChain, intptr_t nativeTex)
    {
        mrt::Ref<Cubemap> texture = mrt::New<Cubemap>();
        if (!texture->ValidateFormat(format))
            return texture;
        const GraphicsFormat graphicsFormat = GraphicsFormatUtility::GetGraphicsFormat(format, false);
        if (!Internal_CreateImpl(texture, width, graphicsFormat, MipChainFlags(mipChain), nativeTex))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kCubemapCreationFailed));
        return texture;
    }

    bool Cubemap::get_isReadable() { return icall::Cubemap::get_isReadable(this); }

    bool Cubemap::Internal_CreateImpl(mrt::Ref<Cubemap> mono, int32_t ext, GraphicsFormat format, TextureCreationFlags flags,
                                      intptr_t nativeTex)
    {
        return icall::Cubemap::Internal_CreateImpl(mono.Get(), ext, static_cast<int32_t>(format), static_cast<int32_t>(flags),
                                                   nativeTex);
    }

    void Cubemap::Bind(mrt::ClassBuilder<Cubemap>& c) { c.Method("get_isReadable", &Cubemap::get_isReadable); }

    void RegisterCubemapClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Cubemap>("VezozEngine", "Cubemap");
    }
}

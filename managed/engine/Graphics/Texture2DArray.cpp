/*
 * Creates texture arrays in two steps: a managed object is allocated first, then the engine is
 * asked to build the texture behind it. Both New overloads check the format between those steps
 * and meet in Internal_Create, which turns a refusal from the engine into an exception. A rejected
 * format and a refused creation thus end differently: the first returns an object, the second
 * throws.
 */
#include "managed/engine/Graphics/Texture2DArray.h"

#include "managed/engine/Graphics/GraphicsFormatUtility.h"

// InternalCallSlots.h works from this list, so the define has to stand before that include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture2DArray.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    using Experimental::Rendering::FormatUsage;
    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::GraphicsFormatUtility;
    using Experimental::Rendering::MipChainFlags;
    using Experimental::Rendering::TextureCreationFlags;

    mrt::Ref<Texture2DArray> Texture2DArray::New(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
    {
        mrt::Ref<Texture2DArray> texture = mrt::New<Texture2DArray>();
        // When the check returns false the caller still gets a non-null object, but
        // Internal_Create has not run for it.
        if (texture->ValidateFormat(format, FormatUsage::Sample))
            Internal_Create(texture, width, height, depth, format, flags);
        return texture;
    }

    mrt::Ref<Texture2DArray> Texture2DArray::New(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear)
    {
        mrt::Ref<Texture2DArray> texture = mrt::New<Texture2DArray>();
        if (!texture->ValidateFormat(format))
            return texture;
        // The helper takes an sRGB flag, the opposite of linear, hence the negation: linear =
        // false passes true and asks for the sRGB variant.
        Internal_Create(texture, width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, !linear), MipChainFlags(mipChain));
        return texture;
    }

    bool Texture2DArray::get_isReadable() { return icall::Texture2DArray::get_isReadable(this); }

    bool Texture2DArray::Internal_CreateImpl(mrt::Ref<Texture2DArray> mono, int32_t w, int32_t h, int32_t d, GraphicsFormat format, TextureCreationFlags flags)
    {
        // The engine call takes a raw pointer and plain integers. The mono parameter holds its
        // reference until the call returns.
        return icall::Texture2DArray::Internal_CreateImpl(mono.Get(), w, h, d, static_cast<int32_t>(format), static_cast<int32_t>(flags));
    }

    void Texture2DArray::Internal_Create(mrt::Ref<Texture2DArray> mono, int32_t w, int32_t h, int32_t d, GraphicsFormat format, TextureCreationFlags flags)
    {
        if (!Internal_CreateImpl(mono, w, h, d, format, flags))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kArrayCreationFailed));
    }

    void Texture2DArray::Bind(mrt::ClassBuilder<Texture2DArray>& c) { c.Method("get_isReadable", &Texture2DArray::get_isReadable); }

    void RegisterTexture2DArrayClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Texture2DArray>("VezozEngine", "Texture2DArray");
    }
}

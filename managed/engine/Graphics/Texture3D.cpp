/*
 * Creates volume textures by allocating the managed object, checking the format and only then
 * calling the engine. The two New overloads differ in how they reach a GraphicsFormat and flags,
 * and share Internal_Create from there on. That method passes the request through
 * Internal_CreateImpl and throws if the answer is false.
 */
#include "managed/engine/Graphics/Texture3D.h"

#include "managed/engine/Graphics/GraphicsFormatUtility.h"

// Has to be defined ahead of the include that follows, which uses it to find the calls for this
// class.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture3D.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    using Experimental::Rendering::FormatUsage;
    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::GraphicsFormatUtility;
    using Experimental::Rendering::MipChainFlags;
    using Experimental::Rendering::TextureCreationFlags;

    mrt::Ref<Texture3D> Texture3D::New(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
    {
        mrt::Ref<Texture3D> texture = mrt::New<Texture3D>();
        // The caller's format is checked for sampling and then passed on unchanged, so this
        // overload can also ask for an sRGB format.
        if (texture->ValidateFormat(format, FormatUsage::Sample))
            Internal_Create(texture, width, height, depth, format, flags);
        return texture;
    }

    mrt::Ref<Texture3D> Texture3D::New(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
    {
        mrt::Ref<Texture3D> texture = mrt::New<Texture3D>();
        // A failed check skips creation but does not return null: the caller receives the bare
        // managed object.
        if (!texture->ValidateFormat(format))
            return texture;
        // Volumes hold data, not colours: always the linear format.
        Internal_Create(texture, width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, false), MipChainFlags(mipChain));
        return texture;
    }

    bool Texture3D::get_isReadable() { return icall::Texture3D::get_isReadable(this); }

    bool Texture3D::Internal_CreateImpl(mrt::Ref<Texture3D> mono, int32_t w, int32_t h, int32_t d, GraphicsFormat format, TextureCreationFlags flags)
    {
        return icall::Texture3D::Internal_CreateImpl(mono.Get(), w, h, d, static_cast<int32_t>(format), static_cast<int32_t>(flags));
    }

    void Texture3D::Internal_Create(mrt::Ref<Texture3D> mono, int32_t w, int32_t h, int32_t d, GraphicsFormat format, TextureCreationFlags flags)
    {
        // Reached only after the format check has passed, so this exception means that the engine
        // itself turned the request down.
        if (!Internal_CreateImpl(mono, w, h, d, format, flags))
            mrt::Throw<VezozException>(mrt::Str(TextureMessages::kCreationFailed));
    }

    void Texture3D::Bind(mrt::ClassBuilder<Texture3D>& c) { c.Method("get_isReadable", &Texture3D::get_isReadable); }

    void RegisterTexture3DClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Texture3D>("VezozEngine", "Texture3D");
    }
}

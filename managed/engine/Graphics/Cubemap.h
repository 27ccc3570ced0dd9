#pragma once

// VezozEngine.Cubemap: cube textures made from script. A format the device
// refuses leaves the peer without a native texture; a creation the engine
// refuses throws.

#include <cstdint>

#include "managed/engine/Graphics/Texture.h"

namespace VezozEngine
{
    class Cubemap final : public Texture
    {
        MRT_CLASS(Cubemap, Texture)
    public:
        Cubemap() = default;

        static mrt::Ref<Cubemap> New(int32_t width, Experimental::Rendering::GraphicsFormat format,
                                     Experimental::Rendering::TextureCreationFlags flags);
        static mrt::Ref<Cubemap> New(int32_t width, TextureFormat format, bool mipChain, intptr_t nativeTex);
        static mrt::Ref<Cubemap> New(int32_t width, TextureFormat format, bool mipChain) { return New(width, format, mipChain, 0); }

        bool get_isReadable() override;

        static bool Internal_CreateImpl(mrt::Ref<Cubemap> mono, int32_t ext, Experimental::Rendering::GraphicsFormat format,
                                        Experimental::Rendering::TextureCreationFlags flags, intptr_t nativeTex);

        static void Bind(mrt::ClassBuilder<Cubemap>& c);
    };

    void RegisterCubemapClasses(mrt::Assembly& coreModule);
}

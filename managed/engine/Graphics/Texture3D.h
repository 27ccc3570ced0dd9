/*
 * Declares a volume texture with one New overload for an exact GraphicsFormat and one for the
 * simpler TextureFormat. Both return a managed reference, and both rely on the creation pair
 * further down.
 */
#pragma once

// VezozEngine.Texture3D: volume textures made from script; a texture format
// makes a linear (not sRGB) one.

#include <cstdint>

#include "managed/engine/Graphics/Texture.h"

namespace VezozEngine
{
    class Texture3D final : public Texture
    {
        MRT_CLASS(Texture3D, Texture)
    public:
        Texture3D() = default;

        static mrt::Ref<Texture3D> New(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags);
        // There is no linear switch as there is for texture arrays; a caller who needs another
        // colour space uses the GraphicsFormat overload.
        static mrt::Ref<Texture3D> New(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);

        bool get_isReadable() override;

        // The bool result is the only sign of failure here, so direct callers must test it.
        static bool Internal_CreateImpl(mrt::Ref<Texture3D> mono, int32_t w, int32_t h, int32_t d,
                                        Experimental::Rendering::GraphicsFormat format,
                                        Experimental::Rendering::TextureCreationFlags flags);
        // Throws VezozException when the engine refuses.
        static void Internal_Create(mrt::Ref<Texture3D> mono, int32_t w, int32_t h, int32_t d,
                                    Experimental::Rendering::GraphicsFormat format,
                                    Experimental::Rendering::TextureCreationFlags flags);

        static void Bind(mrt::ClassBuilder<Texture3D>& c);
    };

    void RegisterTexture3DClasses(mrt::Assembly& coreModule);
}

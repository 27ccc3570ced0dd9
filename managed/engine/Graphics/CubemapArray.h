/*
 * Declares the script type for cube texture arrays, where the static New functions, not the
 * constructor, carry out the format check and the native creation. The two full overloads differ
 * in how the format is given, and the short inline one forwards to the TextureFormat overload.
 */
#pragma once

// VezozEngine.CubemapArray: arrays of cube textures made from script, sRGB
// unless asked for linear.

#include <cstdint>

#include "managed/engine/Graphics/Texture.h"

namespace VezozEngine
{
    class CubemapArray final : public Texture
    {
        MRT_CLASS(CubemapArray, Texture)
    public:
        CubemapArray() = default;

        static mrt::Ref<CubemapArray> New(int32_t width, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format,
                                          Experimental::Rendering::TextureCreationFlags flags);
        static mrt::Ref<CubemapArray> New(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear);
        // Leaving out linear means false, which ends as a request for an sRGB format.
        static mrt::Ref<CubemapArray> New(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain)
        {
            return New(width, cubemapCount, format, mipChain, false);
        }

        bool get_isReadable() override;

        // Reports an engine refusal as false; New turns that into an exception, so a direct caller
        // has to test the result.
        static bool Internal_CreateImpl(mrt::Ref<CubemapArray> mono, int32_t ext, int32_t count,
                                        Experimental::Rendering::GraphicsFormat format,
                                        Experimental::Rendering::TextureCreationFlags flags);

        static void Bind(mrt::ClassBuilder<CubemapArray>& c);
    };

    void RegisterCubemapArrayClasses(mrt::Assembly& coreModule);
}

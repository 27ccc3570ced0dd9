/*
 * Declares a texture array that is created through the static New overloads and not by
 * constructing it directly. The overloads differ in how the format is given: a GraphicsFormat with
 * creation flags, or a TextureFormat with mip and colour space switches.
 */
#pragma once

// VezozEngine.Texture2DArray: arrays of 2D textures made from script, sRGB
// unless asked for linear.

#include <cstdint>

#include "managed/engine/Graphics/Texture.h"

namespace VezozEngine
{
    class Texture2DArray final : public Texture
    {
        MRT_CLASS(Texture2DArray, Texture)
    public:
        Texture2DArray() = default;

        // The format already fixes the colour space here, so there is no linear argument.
        static mrt::Ref<Texture2DArray> New(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags);
        static mrt::Ref<Texture2DArray> New(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear);
        static mrt::Ref<Texture2DArray> New(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
        {
            // Passing false for linear selects sRGB; data that must not be converted needs the
            // six-argument overload with true.
            return New(width, height, depth, format, mipChain, false);
        }

        bool get_isReadable() override;

        // Returns false on refusal and does not throw; Internal_Create wraps it for callers that
        // want the exception.
        static bool Internal_CreateImpl(mrt::Ref<Texture2DArray> mono, int32_t w, int32_t h, int32_t d,
                                        Experimental::Rendering::GraphicsFormat format,
                                        Experimental::Rendering::TextureCreationFlags flags);
        // Throws VezozException when the engine refuses.
        static void Internal_Create(mrt::Ref<Texture2DArray> mono, int32_t w, int32_t h, int32_t d,
                                    Experimental::Rendering::GraphicsFormat format,
                                    Experimental::Rendering::TextureCreationFlags flags);

        static void Bind(mrt::ClassBuilder<Texture2DArray>& c);
    };

    void RegisterTexture2DArrayClasses(mrt::Assembly& coreModule);
}

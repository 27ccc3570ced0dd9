/*
 * Declares a script-side 2D texture whose creation and pixel work are split in two layers. The
 * static New overloads hand out references, while Internal_CreateImpl reports success as a bool
 * and Internal_Create returns nothing and signals refusal by exception. The members ending in Impl
 * take every argument explicitly; the shorter public overloads below them fill in defaults by
 * forwarding to the fullest overload. A change to a fullest overload therefore reaches its short
 * forms as well.
 */
#pragma once

// VezozEngine.Texture2D: 2D textures made from script, their CPU pixel
// access and the built-in white texture. The pixel members that need a
// readable texture check it before the engine is asked.

#include <cstdint>

#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{
    class Texture2D : public Texture
    {
        // The second argument repeats the base class from the declaration above, so the two have
        // to change together.
        MRT_CLASS(Texture2D, Texture)
    public:
        // The wrapper the engine makes for an existing texture.
        Texture2D() = default;

        static mrt::Ref<Texture2D> New(int32_t width, int32_t height);
        static mrt::Ref<Texture2D> New(int32_t width, int32_t height, TextureFormat format, bool mipChain);
        static mrt::Ref<Texture2D> New(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear,
                                       intptr_t nativeTex);

        TextureFormat get_format();
        static mrt::Ref<Texture2D> get_whiteTexture();
        bool get_isReadable() override;

        // Takes the managed object as an argument because the object exists before its engine
        // texture does. The bool has to be checked by the caller; Internal_Create is the form that
        // throws instead.
        static bool Internal_CreateImpl(mrt::Ref<Texture2D> mono, int32_t width, int32_t height,
                                        Experimental::Rendering::GraphicsFormat format,
                                        Experimental::Rendering::TextureCreationFlags flags, intptr_t nativeTex);
        // Throws VezozException when the engine refuses.
        static void Internal_Create(mrt::Ref<Texture2D> mono, int32_t width, int32_t height,
                                    Experimental::Rendering::GraphicsFormat format,
                                    Experimental::Rendering::TextureCreationFlags flags, intptr_t nativeTex);

        void ApplyImpl(bool updateMipmaps, bool makeNoLongerReadable);
        void SetPixelImpl(int32_t image, int32_t x, int32_t y, Color color);
        Color GetPixelImpl(int32_t image, int32_t x, int32_t y);
        Color GetPixelBilinearImpl(int32_t image, float u, float v);
        void ReadPixelsImpl(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
        void SetPixelsImpl(int32_t x, int32_t y, int32_t w, int32_t h, mrt::Ref<mrt::Array<Color>> colors, int32_t miplevel,
                           int32_t frame);
        void SetAllPixels32(mrt::Ref<mrt::Array<Color32>> colors, int32_t miplevel);

        mrt::Ref<mrt::Array<uint8_t>> GetRawTextureData();
        mrt::Ref<mrt::Array<Color32>> GetPixels32(int32_t miplevel);
        // Reads mip level 0, the full-size image.
        mrt::Ref<mrt::Array<Color32>> GetPixels32() { return GetPixels32(0); }

        void SetPixel(int32_t x, int32_t y, Color color);
        void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, mrt::Ref<mrt::Array<Color>> colors,
                       int32_t miplevel);
        void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, mrt::Ref<mrt::Array<Color>> colors)
        {
            // The omitted mip level becomes 0, so the block coordinates refer to the full-size
            // image.
            SetPixels(x, y, blockWidth, blockHeight, colors, 0);
        }
        void SetPixels(mrt::Ref<mrt::Array<Color>> colors);
        Color GetPixel(int32_t x, int32_t y);
        Color GetPixelBilinear(float u, float v);
        void Apply(bool updateMipmaps, bool makeNoLongerReadable);
        // Keeps the texture readable: Apply(false) becomes Apply(false, false). Giving up
        // readability takes the two-argument form.
        void Apply(bool updateMipmaps) { Apply(updateMipmaps, false); }
        // Mipmaps are updated by default, so Apply() equals Apply(true, false).
        void Apply() { Apply(true, false); }
        void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
        // Mipmaps are recalculated unless the caller passes false through the four-argument form.
        void ReadPixels(Rect source, int32_t destX, int32_t destY) { ReadPixels(source, destX, destY, true); }
        void SetPixels32(mrt::Ref<mrt::Array<Color32>> colors, int32_t miplevel);
        // As with GetPixels32, leaving out the level means level 0.
        void SetPixels32(mrt::Ref<mrt::Array<Color32>> colors) { SetPixels32(colors, 0); }

        static void Bind(mrt::ClassBuilder<Texture2D>& c);

    private:
        void ThrowUnlessReadable();
    };

    void RegisterTexture2DClasses(mrt::Assembly& coreModule);
}

#pragma once

// VezozEngine.ImageConversion: textures into PNG bytes and PNG or JPEG bytes
// into textures. Its internal calls come with the image-conversion module.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Texture2D.h"

namespace VezozEngine
{
    class ImageConversion final : public mrt::Object
    {
        MRT_CLASS(ImageConversion, mrt::Object)
    public:
        // Null when encoding fails.
        static mrt::Ref<mrt::Array<uint8_t>> EncodeToPNG(mrt::Ref<Texture2D> tex);
        // False for bytes that decode to no image; a null texture throws.
        static bool LoadImage(mrt::Ref<Texture2D> tex, mrt::Ref<mrt::Array<uint8_t>> data, bool markNonReadable);
        static bool LoadImage(mrt::Ref<Texture2D> tex, mrt::Ref<mrt::Array<uint8_t>> data) { return LoadImage(tex, data, false); }
    };
}

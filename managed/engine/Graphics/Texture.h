#pragma once

// VezozEngine.Texture: the base of every texture peer. Size, readability and
// sampler settings come from the engine; the format checks that the texture
// constructors run before asking the engine for a native texture live here.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    enum class TextureWrapMode : int32_t
    {
        Repeat = 0,
        Clamp = 1,
        Mirror = 2,
        MirrorOnce = 3,
    };

    enum class FilterMode : int32_t
    {
        Point = 0,
        Bilinear = 1,
        Trilinear = 2,
    };

    namespace Experimental::Rendering
    {
        // Bit 1 builds a mip chain; nothing else is set from script.
        enum class TextureCreationFlags : int32_t
        {
            None = 0,
            MipChain = 1,
        };

        // The flags of a constructor's mip-chain argument.
        inline TextureCreationFlags MipChainFlags(bool mipChain)
        {
            return mipChain ? TextureCreationFlags::MipChain : TextureCreationFlags::None;
        }
    }

    class Texture : public Object
    {
        MRT_CLASS(Texture, Object)
    public:
        virtual int32_t get_width();
        virtual void set_width(int32_t value);
        virtual int32_t get_height();
        virtual void set_height(int32_t value);
        virtual bool get_isReadable();

        int32_t GetDataWidth();
        int32_t GetDataHeight();
        TextureWrapMode get_wrapMode();
        void set_wrapMode(TextureWrapMode value);
        void set_filterMode(FilterMode value);
        void set_anisoLevel(int32_t value);
        Vector2 get_texelSize();

        // Whether the device takes the format; an unsupported one is logged
        // with this texture as context.
        bool ValidateFormat(RenderTextureFormat format);
        bool ValidateFormat(TextureFormat format);
        bool ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
        mrt::Ref<VezozException> CreateNonReadableException(mrt::Ref<Texture> texture);

        static void Bind(mrt::ClassBuilder<Texture>& c);
    };

    // Fixed texts of the texture classes, for callers that compare.
    namespace TextureMessages
    {
        // {0}: the texture's name.
        inline constexpr const char16_t* kNotReadable =
            u"Texture '{0}' is not readable, the texture memory can not be accessed from scripts. You can make the "
            u"texture readable in the Texture Import Settings.";
        // {0}: the format's name.
        inline constexpr const char16_t* kCompressedFormatNotSupported =
            u"'{0}' is not supported on this platform. Decompressing texture. Use a texture compression format "
            u"supported by the device.";
        inline constexpr const char16_t* kTextureFormatNotSupported = u"Texture creation failed. '{0}' is not supported on this platform.";
        inline constexpr const char16_t* kRenderTextureFormatNotSupported =
            u"RenderTexture creation failed. '{0}' is not supported on this platform.";
        // {0}: the graphics format, {1}: the usage.
        inline constexpr const char16_t* kGraphicsFormatNotSupported =
            u"Texture creation failed. '{0}' is not supported for {1} usage on this platform.";
        inline constexpr const char16_t* kCreationFailed = u"Failed to create texture because of invalid parameters.";
        inline constexpr const char16_t* kArrayCreationFailed = u"Failed to create 2D array texture because of invalid parameters.";
        inline constexpr const char16_t* kCubemapCreationFailed = u"Failed to create cubemap because of invalid parameters.";
        inline constexpr const char16_t* kCubemapArrayCreationFailed = u"Failed to create cubemap array because of invalid parameters.";
    }

    void RegisterTextureClasses(mrt::Assembly& coreModule);
}

/*
 * Declares the description struct that crosses to the engine as raw memory, and the texture class
 * built from it. A caller fills a RenderTextureDescriptor through its setters, then hands it to
 * New for a texture of its own or to GetTemporary for a pooled one. The shorter New overloads only
 * fill in defaults and end in the longer ones. The descriptor's inline setters store what they are
 * given, so a wrong size is not noticed at the moment it is set.
 */
#pragma once

// VezozEngine.RenderTexture and RenderTextureDescriptor: render targets made
// from script, checked before the engine is asked, and the engine's pool of
// temporary ones.

#include <cstdint>

#include "managed/engine/Graphics/Texture.h"

namespace VezozEngine
{
    enum class RenderTextureReadWrite : int32_t
    {
        Default = 0,
        Linear = 1,
        sRGB = 2,
    };

    // Each value is a single bit, so flags combine by OR in the descriptor's _flags field: SRGB
    // with CreatedFromScript is 4 + 0x20 = 0x24. Bits 0x40 and 0x200 have no name here, so a value
    // read back from _flags need not be a sum of these names.
    enum class RenderTextureCreationFlags : int32_t
    {
        MipMap = 1,
        AutoGenerateMips = 2,
        SRGB = 4,
        EyeTexture = 8,
        EnableRandomWrite = 0x10,
        CreatedFromScript = 0x20,
        AllowVerticalFlip = 0x80,
        NoResolvedColorSurface = 0x100,
        DynamicallyScalable = 0x400,
        BindMS = 0x800,
    };

    // The description the engine copies by address: eleven 32-bit fields.
    struct RenderTextureDescriptor
    {
        // Order and width of these fields are the layout the engine reads, so a field can't be
        // moved, resized or inserted on this side alone. All start at zero, which means a
        // default-made descriptor still needs a width, height, volume depth and sample count to
        // meet the limits in the messages below.
        int32_t _width = 0;
        int32_t _height = 0;
        int32_t _msaaSamples = 0;
        int32_t _volumeDepth = 0;
        int32_t _colorFormat = 0;
        // Unlike the other fields, this one has accessors defined outside the struct body, next to
        // the depthFormatBits table. Go through them instead of reading or writing the field
        // directly.
        int32_t _depthBufferBits = 0;
        int32_t _dimension = 0;
        int32_t _shadowSamplingMode = 0;
        int32_t _vrUsage = 0;
        int32_t _flags = 0;
        int32_t _memoryless = 0;

        static const int32_t depthFormatBits[3];

        RenderTextureDescriptor() = default;
        RenderTextureDescriptor(int32_t width, int32_t height, RenderTextureFormat colorFormat, int32_t depthBufferBits);

        int32_t get_width() const { return _width; }
        void set_width(int32_t value) { _width = value; }
        int32_t get_height() const { return _height; }
        void set_height(int32_t value) { _height = value; }
        int32_t get_msaaSamples() const { return _msaaSamples; }
        void set_msaaSamples(int32_t value) { _msaaSamples = value; }
        int32_t get_volumeDepth() const { return _volumeDepth; }
        void set_volumeDepth(int32_t value) { _volumeDepth = value; }
        // The format is stored as a plain 32-bit integer and cast on the way in and out, which
        // keeps the struct's size independent of the enum's own type.
        RenderTextureFormat get_colorFormat() const { return static_cast<RenderTextureFormat>(_colorFormat); }
        void set_colorFormat(RenderTextureFormat value) { _colorFormat = static_cast<int32_t>(value); }
        int32_t get_depthBufferBits() const;
        void set_depthBufferBits(int32_t value);
        void set_dimension(int32_t value) { _dimension = value; }
        void set_shadowSamplingMode(int32_t value) { _shadowSamplingMode = value; }
        void set_vrUsage(int32_t value) { _vrUsage = value; }
        void set_memoryless(int32_t value) { _memoryless = value; }
        int32_t get_flags() const { return _flags; }
        // The three bool setters change one bit of _flags each and go through the same private
        // helper, so there is no separate bool field to keep in step.
        void set_sRGB(bool value) { SetOrClearRenderTextureCreationFlag(value, RenderTextureCreationFlags::SRGB); }
        void set_createdFromScript(bool value)
        {
            SetOrClearRenderTextureCreationFlag(value, RenderTextureCreationFlags::CreatedFromScript);
        }
        void set_useDynamicScale(bool value)
        {
            SetOrClearRenderTextureCreationFlag(value, RenderTextureCreationFlags::DynamicallyScalable);
        }

        static void Bind(mrt::ClassBuilder<RenderTextureDescriptor>& c);

    private:
        void SetOrClearRenderTextureCreationFlag(bool value, RenderTextureCreationFlags flag);
    };
    // Eleven fields of 4 bytes make 44. The build stops here if an added field or padding changes
    // the size the engine expects.
    static_assert(sizeof(RenderTextureDescriptor) == 44);

    class RenderTexture final : public Texture
    {
        MRT_CLASS(RenderTexture, Texture)
    public:
        // Only the peer, for the engine's own wrapping.
        RenderTexture() = default;

        static mrt::Ref<RenderTexture> New(const RenderTextureDescriptor& desc);
        static mrt::Ref<RenderTexture> New(mrt::Ref<RenderTexture> textureToCopy);
        // The type of the fourth argument picks between this overload and the RenderTextureFormat
        // one, so pass a typed enum value.
        static mrt::Ref<RenderTexture> New(int32_t width, int32_t height, int32_t depth,
                                           Experimental::Rendering::GraphicsFormat format);
        static mrt::Ref<RenderTexture> New(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format,
                                           RenderTextureReadWrite readWrite);
        static mrt::Ref<RenderTexture> New(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
        {
            return New(width, height, depth, format, RenderTextureReadWrite::Default);
        }
        static mrt::Ref<RenderTexture> New(int32_t width, int32_t height, int32_t depth)
        {
            return New(width, height, depth, RenderTextureFormat::Default, RenderTextureReadWrite::Default);
        }

        int32_t get_width() override;
        void set_width(int32_t value) override;
        int32_t get_height() override;
        void set_height(int32_t value) override;
        RenderTextureFormat get_format();
        void set_format(RenderTextureFormat value);
        void set_depth(int32_t value);
        void set_antiAliasing(int32_t value);
        void DiscardContents(bool discardColor, bool discardDepth);
        // Drops both color and depth; use the two-argument form to keep one of them.
        void DiscardContents() { DiscardContents(true, true); }
        bool Create();
        void Release();
        // The result is a copy, so changing its fields does not alter this texture.
        RenderTextureDescriptor get_descriptor() { return GetDescriptor(); }

        // The descriptor comes by value, so changes made to it inside the call never reach the
        // caller's own. Give the texture back with ReleaseTemporary, since it belongs to the pool.
        static mrt::Ref<RenderTexture> GetTemporary(RenderTextureDescriptor desc);
        static mrt::Ref<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format);
        static void ReleaseTemporary(mrt::Ref<RenderTexture> temp);

        // Fixed texts of the descriptor checks.
        static constexpr const char* kWidthMessage = "RenderTextureDesc width must be greater than zero.";
        static constexpr const char* kHeightMessage = "RenderTextureDesc height must be greater than zero.";
        static constexpr const char* kVolumeDepthMessage = "RenderTextureDesc volumeDepth must be greater than zero.";
        static constexpr const char* kMsaaMessage = "RenderTextureDesc msaaSamples must be 1, 2, 4, or 8.";
        static constexpr const char* kDepthMessage = "RenderTextureDesc depthBufferBits must be 0, 16, or 24.";

        static void Bind(mrt::ClassBuilder<RenderTexture>& c);

    private:
        static void ValidateRenderTextureDesc(const RenderTextureDescriptor& desc);
        static mrt::Ref<RenderTexture> GetTemporaryImpl(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                                        RenderTextureReadWrite readWrite, int32_t antiAliasing, int32_t memorylessMode,
                                                        int32_t vrUsage, bool useDynamicScale);
        static mrt::Ref<RenderTexture> GetTemporary_Internal(const RenderTextureDescriptor& desc);
        static void Internal_Create(mrt::Ref<RenderTexture> rt);
        void SetSRGBReadWrite(bool srgb);
        void SetRenderTextureDescriptor(const RenderTextureDescriptor& desc);
        RenderTextureDescriptor GetDescriptor();
    };

    void RegisterRenderTextureClasses(mrt::Assembly& coreModule);
}

#pragma once

// VezozEngine.SystemInfo: the device, its operating system and the graphics
// device's capabilities, each read from the engine on every call. The two
// format queries refuse a value their enumeration does not define before
// the engine is asked.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    enum class TextureFormat : int32_t
    {
        Alpha8 = 1,
        ARGB4444 = 2,
        RGB24 = 3,
        RGBA32 = 4,
        ARGB32 = 5,
        ARGBFloat = 6,
        RGB565 = 7,
        BGR24 = 8,
        R16 = 9,
        DXT1 = 10,
        DXT3 = 11,
        DXT5 = 12,
        RGBA4444 = 13,
        BGRA32 = 14,
        RHalf = 15,
        RGHalf = 16,
        RGBAHalf = 17,
        RFloat = 18,
        RGFloat = 19,
        RGBAFloat = 20,
        YUY2 = 21,
        RGB9e5Float = 22,
        RGBFloat = 23,
        BC6H = 24,
        BC7 = 25,
        BC4 = 26,
        BC5 = 27,
        DXT1Crunched = 28,
        DXT5Crunched = 29,
        PVRTC_RGB2 = 30,
        PVRTC_RGBA2 = 31,
        PVRTC_RGB4 = 32,
        PVRTC_RGBA4 = 33,
        ETC_RGB4 = 34,
        EAC_R = 41,
        EAC_R_SIGNED = 42,
        EAC_RG = 43,
        EAC_RG_SIGNED = 44,
        ETC2_RGB = 45,
        ETC2_RGBA1 = 46,
        ETC2_RGBA8 = 47,
        ASTC_RGB_4x4 = 48,
        ASTC_RGB_5x5 = 49,
        ASTC_RGB_6x6 = 50,
        ASTC_RGB_8x8 = 51,
        ASTC_RGB_10x10 = 52,
        ASTC_RGB_12x12 = 53,
        ASTC_RGBA_4x4 = 54,
        ASTC_RGBA_5x5 = 55,
        ASTC_RGBA_6x6 = 56,
        ASTC_RGBA_8x8 = 57,
        ASTC_RGBA_10x10 = 58,
        ASTC_RGBA_12x12 = 59,
        RG16 = 62,
        R8 = 63,
        ETC_RGB4Crunched = 64,
        ETC2_RGBA8Crunched = 65,
    };

    enum class RenderTextureFormat : int32_t
    {
        ARGB32 = 0,
        Depth = 1,
        ARGBHalf = 2,
        Shadowmap = 3,
        RGB565 = 4,
        ARGB4444 = 5,
        ARGB1555 = 6,
        Default = 7,
        ARGB2101010 = 8,
        DefaultHDR = 9,
        ARGB64 = 10,
        ARGBFloat = 11,
        RGFloat = 12,
        RGHalf = 13,
        RFloat = 14,
        RHalf = 15,
        R8 = 16,
        ARGBInt = 17,
        RGInt = 18,
        RInt = 19,
        BGRA32 = 20,
        VideoYUV = 21,
        RGB111110Float = 22,
        RG32 = 23,
        RGBAUShort = 24,
        RG16 = 25,
        BGRA10101010_XR = 26,
        BGR101010_XR = 27,
        R16 = 28,
    };

    namespace Experimental::Rendering
    {
        // Graphics formats and their usages, passed through as numbers.
        enum class GraphicsFormat : int32_t
        {
            None = 0,
        };
        enum class FormatUsage : int32_t
        {
            Sample = 0,
        };
    }

    class SystemInfo final : public mrt::Object
    {
        MRT_CLASS(SystemInfo, mrt::Object)
    public:
        static mrt::Ref<mrt::String> get_operatingSystem();
        static int32_t get_operatingSystemFamily();
        static mrt::Ref<mrt::String> get_processorType();
        static int32_t get_processorCount();
        static int32_t get_physicalMemoryMB();
        static mrt::Ref<mrt::String> get_deviceUniqueIdentifier();
        static mrt::Ref<mrt::String> get_deviceName();
        static mrt::Ref<mrt::String> get_deviceModel();
        static bool get_supportsAccelerometer();
        static bool get_isGyroAvailable();
        static bool get_supportsLocationService();
        static bool get_supportsVibration();
        static int32_t get_deviceType();
        static int32_t get_graphicsMemorySize();
        static mrt::Ref<mrt::String> get_graphicsDeviceName();
        static mrt::Ref<mrt::String> get_graphicsDeviceVendor();
        static int32_t get_graphicsDeviceID();
        static int32_t get_graphicsDeviceVendorID();
        static mrt::Ref<mrt::String> get_graphicsDeviceVersion();
        static int32_t get_graphicsShaderLevel();
        static bool get_supportsShadows();
        static bool get_legacyCapabilityFlagA() { return true; }
        static bool get_supportsRenderToCubemap();
        static bool get_supportsImageEffects();
        static bool get_supports3DTextures();
        static bool get_supportsComputeShaders();
        static bool get_supportsInstancing();
        static int32_t get_supportedRenderTargetCount();
        static int32_t get_legacyCapabilityCount() { return 1; }
        static bool SupportsRenderTextureFormat(RenderTextureFormat format);
        static bool SupportsTextureFormat(TextureFormat format);
        static int32_t get_npotSupport();
        static int32_t get_maxTextureSize();
        static int32_t get_legacyCapabilityValue() { return -1; }
        static bool get_legacyCapabilityFlagB() { return true; }
        static bool IsFormatSupported(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);

        static void Bind(mrt::ClassBuilder<SystemInfo>& c);
    };

    void RegisterSystemInfoClasses(mrt::Assembly& coreModule);
}

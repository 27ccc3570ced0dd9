#include "managed/engine/Device/SystemInfo.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/SystemInfo.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        template<class E>
        struct EnumName
        {
            const char* name;
            E value;
        };

        const EnumName<TextureFormat> kTextureFormatNames[] = {
            {"Alpha8", TextureFormat::Alpha8},
            {"ARGB4444", TextureFormat::ARGB4444},
            {"RGB24", TextureFormat::RGB24},
            {"RGBA32", TextureFormat::RGBA32},
            {"ARGB32", TextureFormat::ARGB32},
            {"ARGBFloat", TextureFormat::ARGBFloat},
            {"RGB565", TextureFormat::RGB565},
            {"BGR24", TextureFormat::BGR24},
            {"R16", TextureFormat::R16},
            {"DXT1", TextureFormat::DXT1},
            {"DXT3", TextureFormat::DXT3},
            {"DXT5", TextureFormat::DXT5},
            {"RGBA4444", TextureFormat::RGBA4444},
            {"BGRA32", TextureFormat::BGRA32},
            {"RHalf", TextureFormat::RHalf},
            {"RGHalf", TextureFormat::RGHalf},
            {"RGBAHalf", TextureFormat::RGBAHalf},
            {"RFloat", TextureFormat::RFloat},
            {"RGFloat", TextureFormat::RGFloat},
            {"RGBAFloat", TextureFormat::RGBAFloat},
            {"YUY2", TextureFormat::YUY2},
            {"RGB9e5Float", TextureFormat::RGB9e5Float},
            {"RGBFloat", TextureFormat::RGBFloat},
            {"BC6H", TextureFormat::BC6H},
            {"BC7", TextureFormat::BC7},
            {"BC4", TextureFormat::BC4},
            {"BC5", TextureFormat::BC5},
            {"DXT1Crunched", TextureFormat::DXT1Crunched},
            {"DXT5Crunched", TextureFormat::DXT5Crunched},
            {"PVRTC_RGB2", TextureFormat::PVRTC_RGB2},
            {"PVRTC_RGBA2", TextureFormat::PVRTC_RGBA2},
            {"PVRTC_RGB4", TextureFormat::PVRTC_RGB4},
            {"PVRTC_RGBA4", TextureFormat::PVRTC_RGBA4},
            {"ETC_RGB4", TextureFormat::ETC_RGB4},
            {"EAC_R", TextureFormat::EAC_R},
            {"EAC_R_SIGNED", TextureFormat::EAC_R_SIGNED},
            {"EAC_RG", TextureFormat::EAC_RG},
            {"EAC_RG_SIGNED", TextureFormat::EAC_RG_SIGNED},
            {"ETC2_RGB", TextureFormat::ETC2_RGB},
            {"ETC2_RGBA1", TextureFormat::ETC2_RGBA1},
            {"ETC2_RGBA8", TextureFormat::ETC2_RGBA8},
            {"ASTC_RGB_4x4", TextureFormat::ASTC_RGB_4x4},
            {"ASTC_RGB_5x5", TextureFormat::ASTC_RGB_5x5},
            {"ASTC_RGB_6x6", TextureFormat::ASTC_RGB_6x6},
            {"ASTC_RGB_8x8", TextureFormat::ASTC_RGB_8x8},
            {"ASTC_RGB_10x10", TextureFormat::ASTC_RGB_10x10},
            {"ASTC_RGB_12x12", TextureFormat::ASTC_RGB_12x12},
            {"ASTC_RGBA_4x4", TextureFormat::ASTC_RGBA_4x4},
            {"ASTC_RGBA_5x5", TextureFormat::ASTC_RGBA_5x5},
            {"ASTC_RGBA_6x6", TextureFormat::ASTC_RGBA_6x6},
            {"ASTC_RGBA_8x8", TextureFormat::ASTC_RGBA_8x8},
            {"ASTC_RGBA_10x10", TextureFormat::ASTC_RGBA_10x10},
            {"ASTC_RGBA_12x12", TextureFormat::ASTC_RGBA_12x12},
            {"RG16", TextureFormat::RG16},
            {"R8", TextureFormat::R8},
            {"ETC_RGB4Crunched", TextureFormat::ETC_RGB4Crunched},
            {"ETC2_RGBA8Crunched", TextureFormat::ETC2_RGBA8Crunched},
        };

        const EnumName<RenderTextureFormat> kRenderTextureFormatNames[] = {
            {"ARGB32", RenderTextureFormat::ARGB32},
            {"Depth", RenderTextureFormat::Depth},
            {"ARGBHalf", RenderTextureFormat::ARGBHalf},
            {"Shadowmap", RenderTextureFormat::Shadowmap},
            {"RGB565", RenderTextureFormat::RGB565},
            {"ARGB4444", RenderTextureFormat::ARGB4444},
            {"ARGB1555", RenderTextureFormat::ARGB1555},
            {"Default", RenderTextureFormat::Default},
            {"ARGB2101010", RenderTextureFormat::ARGB2101010},
            {"DefaultHDR", RenderTextureFormat::DefaultHDR},
            {"ARGB64", RenderTextureFormat::ARGB64},
            {"ARGBFloat", RenderTextureFormat::ARGBFloat},
            {"RGFloat", RenderTextureFormat::RGFloat},
            {"RGHalf", RenderTextureFormat::RGHalf},
            {"RFloat", RenderTextureFormat::RFloat},
            {"RHalf", RenderTextureFormat::RHalf},
            {"R8", RenderTextureFormat::R8},
            {"ARGBInt", RenderTextureFormat::ARGBInt},
            {"RGInt", RenderTextureFormat::RGInt},
            {"RInt", RenderTextureFormat::RInt},
            {"BGRA32", RenderTextureFormat::BGRA32},
            {"VideoYUV", RenderTextureFormat::VideoYUV},
            {"RGB111110Float", RenderTextureFormat::RGB111110Float},
            {"RG32", RenderTextureFormat::RG32},
            {"RGBAUShort", RenderTextureFormat::RGBAUShort},
            {"RG16", RenderTextureFormat::RG16},
            {"BGRA10101010_XR", RenderTextureFormat::BGRA10101010_XR},
            {"BGR101010_XR", RenderTextureFormat::BGR101010_XR},
            {"R16", RenderTextureFormat::R16},
        };

        // The class library's defined-value test: the value is one of the named
        // members of the enumeration's registered class.
        template<class E>
        bool IsDefinedValue(E value)
        {
            for (const auto& named : mrt::TypeOf<E>::Get()->EnumValues())
                if (named.second == (int64_t)value)
                    return true;
            return false;
    }
    }

    mrt::Ref<mrt::String> SystemInfo::get_operatingSystem() { return icall::SystemInfo::GetOperatingSystem(); }
    int32_t SystemInfo::get_operatingSystemFamily() { return icall::SystemInfo::GetOperatingSystemFamily(); }
    mrt::Ref<mrt::String> SystemInfo::get_processorType() { return icall::SystemInfo::GetProcessorType(); }
    int32_t SystemInfo::get_processorCount() { return icall::SystemInfo::GetProcessorCount(); }
    int32_t SystemInfo::get_physicalMemoryMB() { return icall::SystemInfo::GetPhysicalMemoryMB(); }
    mrt::Ref<mrt::String> SystemInfo::get_deviceUniqueIdentifier() { return icall::SystemInfo::GetDeviceUniqueIdentifier(); }
    mrt::Ref<mrt::String> SystemInfo::get_deviceName() { return icall::SystemInfo::GetDeviceName(); }
    mrt::Ref<mrt::String> SystemInfo::get_deviceModel() { return icall::SystemInfo::GetDeviceModel(); }
    bool SystemInfo::get_supportsAccelerometer() { return icall::SystemInfo::SupportsAccelerometer(); }
    bool SystemInfo::get_isGyroAvailable() { return icall::SystemInfo::IsGyroAvailable(); }
    bool SystemInfo::get_supportsLocationService() { return icall::SystemInfo::SupportsLocationService(); }
    bool SystemInfo::get_supportsVibration() { return icall::SystemInfo::SupportsVibration(); }
    int32_t SystemInfo::get_deviceType() { return icall::SystemInfo::GetDeviceType(); }
    int32_t SystemInfo::get_graphicsMemorySize() { return icall::SystemInfo::GetGraphicsMemorySize(); }
    mrt::Ref<mrt::String> SystemInfo::get_graphicsDeviceName() { return icall::SystemInfo::GetGraphicsDeviceName(); }
    mrt::Ref<mrt::String> SystemInfo::get_graphicsDeviceVendor() { return icall::SystemInfo::GetGraphicsDeviceVendor(); }
    int32_t SystemInfo::get_graphicsDeviceID() { return icall::SystemInfo::GetGraphicsDeviceID(); }
    int32_t SystemInfo::get_graphicsDeviceVendorID() { return icall::SystemInfo::GetGraphicsDeviceVendorID(); }
    mrt::Ref<mrt::String> SystemInfo::get_graphicsDeviceVersion() { return icall::SystemInfo::GetGraphicsDeviceVersion(); }
    int32_t SystemInfo::get_graphicsShaderLevel() { return icall::SystemInfo::GetGraphicsShaderLevel(); }
    bool SystemInfo::get_supportsShadows() { return icall::SystemInfo::SupportsShadows(); }
    bool SystemInfo::get_supportsRenderToCubemap() { return icall::SystemInfo::SupportsRenderToCubemap(); }
    bool SystemInfo::get_supportsImageEffects() { return icall::SystemInfo::SupportsImageEffects(); }
    bool SystemInfo::get_supports3DTextures() { return icall::SystemInfo::Supports3DTextures(); }
    bool SystemInfo::get_supportsComputeShaders() { return icall::SystemInfo::SupportsComputeShaders(); }
    bool SystemInfo::get_supportsInstancing() { return icall::SystemInfo::SupportsInstancing(); }
    int32_t SystemInfo::get_supportedRenderTargetCount() { return icall::SystemInfo::SupportedRenderTargetCount(); }
    int32_t SystemInfo::get_npotSupport() { return icall::SystemInfo::GetNPOTSupport(); }
    int32_t SystemInfo::get_maxTextureSize() { return icall::SystemInfo::GetMaxTextureSize(); }

    bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
    {
        if (!IsDefinedValue(format))
            mrt::Throw<mrt::ArgumentException>("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat", "format");
        return icall::SystemInfo::HasRenderTextureNative((int32_t)format);
    }

    bool SystemInfo::SupportsTextureFormat(TextureFormat format)
    {
        if (!IsDefinedValue(format))
            mrt::Throw<mrt::ArgumentException>("Failed SupportsTextureFormat; format is not a valid TextureFormat", "format");
        return icall::SystemInfo::SupportsTextureFormatNative((int32_t)format);
    }

    bool SystemInfo::IsFormatSupported(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage)
    {
        return icall::SystemInfo::IsFormatSupported((int32_t)format, (int32_t)usage);
    }

    void SystemInfo::Bind(mrt::ClassBuilder<SystemInfo>& c)
    {
        c.Method("get_operatingSystem", &SystemInfo::get_operatingSystem);
        c.Method("get_operatingSystemFamily", &SystemInfo::get_operatingSystemFamily);
        c.Method("get_processorType", &SystemInfo::get_processorType);
        c.Method("get_processorCount", &SystemInfo::get_processorCount);
        c.Method("get_physicalMemoryMB", &SystemInfo::get_physicalMemoryMB);
        c.Method("get_deviceUniqueIdentifier", &SystemInfo::get_deviceUniqueIdentifier);
        c.Method("get_deviceName", &SystemInfo::get_deviceName);
        c.Method("get_deviceModel", &SystemInfo::get_deviceModel);
        c.Method("get_supportsAccelerometer", &SystemInfo::get_supportsAccelerometer);
        c.Method("get_isGyroAvailable", &SystemInfo::get_isGyroAvailable);
        c.Method("get_supportsLocationService", &SystemInfo::get_supportsLocationService);
        c.Method("get_supportsVibration", &SystemInfo::get_supportsVibration);
        c.Method("get_deviceType", &SystemInfo::get_deviceType);
        c.Method("get_graphicsMemorySize", &SystemInfo::get_graphicsMemorySize);
        c.Method("get_graphicsDeviceName", &SystemInfo::get_graphicsDeviceName);
        c.Method("get_graphicsDeviceVendor", &SystemInfo::get_graphicsDeviceVendor);
        c.Method("get_graphicsDeviceID", &SystemInfo::get_graphicsDeviceID);
        c.Method("get_graphicsDeviceVendorID", &SystemInfo::get_graphicsDeviceVendorID);
        c.Method("get_graphicsDeviceVersion", &SystemInfo::get_graphicsDeviceVersion);
        c.Method("get_graphicsShaderLevel", &SystemInfo::get_graphicsShaderLevel);
        c.Method("get_supportsShadows", &SystemInfo::get_supportsShadows);
        c.Method("get_legacyCapabilityFlagA", &SystemInfo::get_legacyCapabilityFlagA);
        c.Method("get_supportsRenderToCubemap", &SystemInfo::get_supportsRenderToCubemap);
        c.Method("get_supportsImageEffects", &SystemInfo::get_supportsImageEffects);
        c.Method("get_supports3DTextures", &SystemInfo::get_supports3DTextures);
        c.Method("get_supportsComputeShaders", &SystemInfo::get_supportsComputeShaders);
        c.Method("get_supportsInstancing", &SystemInfo::get_supportsInstancing);
        c.Method("get_supportedRenderTargetCount", &SystemInfo::get_supportedRenderTargetCount);
        c.Method("get_legacyCapabilityCount", &SystemInfo::get_legacyCapabilityCount);
        c.Method("SupportsRenderTextureFormat", &SystemInfo::SupportsRenderTextureFormat);
        c.Method("SupportsTextureFormat", &SystemInfo::SupportsTextureFormat);
        c.Method("get_npotSupport", &SystemInfo::get_npotSupport);
        c.Method("get_maxTextureSize", &SystemInfo::get_maxTextureSize);
        c.Method("get_legacyCapabilityValue", &SystemInfo::get_legacyCapabilityValue);
        c.Method("get_legacyCapabilityFlagB", &SystemInfo::get_legacyCapabilityFlagB);
    }

    void RegisterSystemInfoClasses(mrt::Assembly& coreModule)
    {
        auto textureFormat = coreModule.Register<TextureFormat>("VezozEngine", "TextureFormat");
        for (const auto& named : kTextureFormatNames)
            textureFormat.Value(named.name, named.value);
        auto renderTextureFormat = coreModule.Register<RenderTextureFormat>("VezozEngine", "RenderTextureFormat");
        for (const auto& named : kRenderTextureFormatNames)
            renderTextureFormat.Value(named.name, named.value);
        coreModule.Register<SystemInfo>("VezozEngine", "SystemInfo");
    }
}

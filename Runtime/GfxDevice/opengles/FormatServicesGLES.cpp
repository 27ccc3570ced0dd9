/*
 * Forwards format queries to functions installed in one shared FormatServicesGLES, and returns
 * fixed defaults where a function is null.
 */
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"

FormatServicesGLES& GetFormatServicesGLES()
{
    // Built on first use and returned by reference, so whatever is installed is seen by later
    // queries.
    static FormatServicesGLES s_Services;
    return s_Services;
}

uint64_t FormatImageSizeGLES(int32_t graphicsFormat, int32_t width, int32_t height, int32_t depth)
{
    const FormatServicesGLES& s = GetFormatServicesGLES();
    if (s.imageSize != nullptr)
        return s.imageSize(graphicsFormat, width, height, depth);
    // Without either size function, 256 x 256 x 1 gives 4 * 256 * 256 = 262144; widening first
    // avoids 32-bit overflow.
    return (uint64_t)FormatBlockSizeGLES(graphicsFormat) * (uint64_t)width * (uint64_t)height * (uint64_t)depth;
}

int32_t FormatBlockSizeGLES(int32_t graphicsFormat)
{
    const FormatServicesGLES& s = GetFormatServicesGLES();
    return s.blockSize != nullptr ? s.blockSize(graphicsFormat) : 4;
}

uint32_t FormatFlagsGLES(int32_t graphicsFormat)
{
    const FormatServicesGLES& s = GetFormatServicesGLES();
    return s.formatFlags != nullptr ? s.formatFlags(graphicsFormat) : 0;
}

int32_t FormatColorBitsGLES(int32_t graphicsFormat)
{
    const FormatServicesGLES& s = GetFormatServicesGLES();
    return s.colorBits != nullptr ? s.colorBits(graphicsFormat) : 0;
}

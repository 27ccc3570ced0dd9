#include "Runtime/GfxDevice/InstancingFill.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"

namespace
{
// The common shapes copy with a size the compiler knows.
template<uint32_t N>
void CopyFloats(uint8_t* destination, uint32_t stride, const float* source, uint32_t sourceStride, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, destination += stride, source += sourceStride)
        std::memcpy(destination, source, N * sizeof(float));
}
}

bool IsInstancedShapeServed(uint8_t dataType, uint32_t components)
{
    switch (dataType)
    {
        case kInstancedFloat:
        case kInstancedHalf:
            switch (components)
            {
                case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: return true;
                case 32: return dataType == kInstancedFloat;
                default: return false;
            }
        case kInstancedInteger: return components >= 1 && components <= 4;
        default: return false;
    }
}

void WriteInstancedValues(const InstancedProperty& property, uint8_t* block, uint32_t firstElement, const float* source,
                          uint32_t sourceStride, uint32_t count)
{
    uint8_t* destination = block + property.offset + size_t(firstElement) * property.stride;
    const uint32_t components = property.components;
    switch (property.DataType())
    {
        case kInstancedFloat:
            switch (components)
            {
                case 1: CopyFloats<1>(destination, property.stride, source, sourceStride, count); break;
                case 2: CopyFloats<2>(destination, property.stride, source, sourceStride, count); break;
                case 3: CopyFloats<3>(destination, property.stride, source, sourceStride, count); break;
                case 4: CopyFloats<4>(destination, property.stride, source, sourceStride, count); break;
                case 16: CopyFloats<16>(destination, property.stride, source, sourceStride, count); break;
                default:
                    for (uint32_t i = 0; i < count; ++i, destination += property.stride, source += sourceStride)
                        std::memcpy(destination, source, components * sizeof(float));
                    break;
            }
            break;
        case kInstancedHalf:
        {
            BuildFloatToHalfTable();
            const uint32_t* table = GetFloatToHalfTable();
            for (uint32_t i = 0; i < count; ++i, destination += property.stride, source += sourceStride)
                for (uint32_t c = 0; c < components; ++c)
                {
                    const uint16_t half = FloatToHalf(table, source[c]);
                    std::memcpy(destination + 2 * c, &half, sizeof(half));
                }
            break;
        }
        case kInstancedInteger:
            for (uint32_t i = 0; i < count; ++i, destination += property.stride, source += sourceStride)
                for (uint32_t c = 0; c < components; ++c)
                {
                    // Out-of-range values have no integer; they saturate
                    // rather than being undefined.
                    const float value = source[c];
                    const int32_t integer = std::isnan(value)            ? 0
                                            : value >= 2147483647.0f    ? 2147483647
                                            : value <= -2147483648.0f   ? int32_t(-2147483647 - 1)
                                                                        : int32_t(value);
                    std::memcpy(destination + 4 * c, &integer, sizeof(integer));
                }
            break;
        default: break;
    }
}

void ComputeInstancedLODFade(float fade, float out[2])
{
    const float magnitude = std::fabs(fade);
    out[0] = magnitude;
    out[1] = std::fmin(std::floor(magnitude * 16.0f), 15.0f) / 16.0f;
}

namespace
{
void WarnAbout(const char* format, const char* name)
{
    char message[512];
    std::snprintf(message, sizeof(message), format, name != nullptr ? name : "");
    WarningString(static_cast<const char*>(message));
}
}

void WarnInstancedTypeNotSupported(const char* name)
{
    WarnAbout("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.", name);
}

void WarnInstancedPropertyUnhandled(const char* name)
{
    WarnAbout("Instancing: Unhandled property '%s'. Values are undefined.", name);
}

#pragma once

// The row machinery behind ImageReference::BlitImage: the converter table
// between pixel formats, one-row conversions and the scaled paths.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

struct ImageReference;

// One row of work for a converter or a scaler.
struct ImageRowJob
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;
    // The lower source row when scaling.
    const uint8_t* source2 = nullptr;
    uint8_t destinationBytesPerPixel = 0;
    uint8_t sourceBytesPerPixel = 0;
    int64_t count = 0;
    // Pixels in a source row (scaling only): neighbours past it read the last one.
    int64_t sourceCount = 0;
    // 16.16 fixed point.
    uint32_t xStart = 0;
    uint32_t xStep = 0;
    uint32_t yWeight = 0;
    float yWeightFloat = 0.0f;
};

using ImageRowFunction = void (*)(const ImageRowJob& job);

// Direct (one row function) or two-step through an intermediate format.
struct FormatConversion
{
    ImageRowFunction first = nullptr;
    ImageRowFunction second = nullptr;
    int32_t intermediateBytesPerPixel = 0;
    dynamic_array<uint8_t> buffer;

    FormatConversion();
    bool IsValid() const { return first != nullptr; }
};

// Half, float and shared-exponent formats.
bool IsFloatLikeFormat(int32_t format);
// False when the pair has no conversion.
bool GetFormatConversion(int32_t sourceFormat, int32_t destinationFormat, FormatConversion& conversion);
void ConvertRow(FormatConversion& conversion, const ImageRowJob& job);
void RemapImage(const ImageReference& source, const ImageReference& destination);

// The scaled paths.
void ScaleImage(const ImageReference& source, const ImageReference& destination, int32_t mode);
void ScaleImageFloatBilinear(const ImageReference& source, const ImageReference& destination);
void ResampleImageHighQuality(const ImageReference& source, const ImageReference& destination, bool sRGB);
void ResampleImage(const ImageReference& source, const ImageReference& destination, bool sRGB);

// The separable resampler. Component type 0 8-bit, 1 16-bit, 3 float; edge
// mode 1 clamp; filters 3 cubic B-spline, 5 Mitchell, 6 raised Mitchell.
bool ResampleImageBuffer(const void* input, int32_t inputWidth, int32_t inputHeight, int32_t inputRowBytes,
                         void* output, int32_t outputWidth, int32_t outputHeight, int32_t outputRowBytes,
                         int32_t componentType, int32_t channels, int32_t alphaChannel, uint32_t flags,
                         int32_t edgeModeX, int32_t edgeModeY, int32_t filterX, int32_t filterY, int32_t colorSpace);

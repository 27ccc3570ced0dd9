#pragma once

// The descriptor table of graphics formats: one row per graphics-format code
// 0 .. 146, which textures, render textures and the devices read to size,
// classify and fall back formats. The rows are constant data.

#include <cstdint>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/CoreString.h"

enum GraphicsFormatFlags : uint32_t
{
    kFormatFlagBlockCompressed = 0x1,
    kFormatFlagPacked = 0x2,
    kFormatFlagSRGB = 0x4,
    kFormatFlagNormalized = 0x8,
    kFormatFlagUnsigned = 0x10,
    kFormatFlagSigned = 0x20,
    kFormatFlagInteger = 0x40,
    kFormatFlagFloat = 0x80,
    kFormatFlagDepth = 0x100,
    kFormatFlagStencil = 0x200,
    // Every PVRTC, ETC, ETC2 and EAC row.
    kFormatFlagMobileCompressed = 0x400,
    // The formats every device is expected to offer in some form.
    kFormatFlagCommon = 0x1000,
};

enum
{
    // Swizzle sources past the four components.
    kFormatSwizzleZero = 4,
    kFormatSwizzleOne = 5,
    // The render-texture-format code of "no render-texture format".
    kRenderTextureFormatNone = 29,
};

struct GraphicsFormatDesc
{
    // Bytes per block (per pixel uncompressed); 0 for PVRTC, sized by its own rule.
    uint8_t blockSize;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    // Red, green, blue, alpha: source component 0-3, or constant 0 / 1.
    uint32_t swizzle[4];
    // The code to use when this one is unsupported; 0 = none.
    uint32_t fallbackFormat;
    // The same family with alpha: itself when it has it, 0 when there is none.
    uint32_t alphaFormat;
    uint32_t textureFormat;
    uint32_t renderTextureFormat;
    uint8_t colorComponents;
    uint8_t alphaComponents;
    // The family's display name; empty for the plain per-channel formats.
    const char* name;
    uint32_t flags;
    uint32_t reserved;
};

// The whole table, kGraphicsFormatCount rows.
const GraphicsFormatDesc* GetGraphicsFormatTable();
// Codes outside the table read row 0 ("None").
const GraphicsFormatDesc& GetGraphicsFormatDesc(int32_t graphicsFormat);
int32_t GraphicsFormatToRenderTextureFormat(int32_t graphicsFormat);
// One step of a format's fallback chain, as the capabilities walk it.
int32_t GetGraphicsFormatFallback(int32_t graphicsFormat);

// Start-up: hands the table's fallback column to the capabilities' walk.
void InitGraphicsFormatTable();
void CleanupGraphicsFormatTable();

// Queries over one descriptor; they trust the index.
int32_t GetColorComponentCount(int32_t graphicsFormat);
int32_t GetAlphaComponentCount(int32_t graphicsFormat);
bool IsCompressedFormat(int32_t graphicsFormat);
bool IsPacked16BitColorFormat(int32_t graphicsFormat);
int32_t GetBlockSize(int32_t graphicsFormat);
bool IsDepthFormat(int32_t graphicsFormat);
bool IsStencilFormat(int32_t graphicsFormat);
bool IsFloatFormat(int32_t graphicsFormat);
bool IsFloat32Format(int32_t graphicsFormat);
bool IsHalfFormat(int32_t graphicsFormat);
bool IsIntegerFormat(int32_t graphicsFormat);
bool IsSRGBFormat(int32_t graphicsFormat);
uint32_t GetRowSize(int32_t graphicsFormat, uint32_t width);
uint32_t GetMinimumSize(int32_t graphicsFormat);
uint64_t ComputeGraphicsFormatSize(int32_t graphicsFormat, int32_t width, int32_t height);
uint64_t ComputeGraphicsFormatSize3D(int32_t graphicsFormat, int32_t width, int32_t height, int32_t depth);
int32_t GetTextureFormatOfGraphicsFormat(int32_t graphicsFormat);

struct MSAAUsageEntry
{
    int32_t usage;
    int32_t samples;
};
MSAAUsageEntry GetMSAAUsageEntry(int32_t index);
int32_t GetMSAAUsageIndex(int32_t samples);

// Uncompressed formats only: each depth slice blitted between the texture
// formats of the two layouts. False when there is nothing to convert with.
bool ConvertGraphicsFormatPixels(int32_t sourceFormat, const void* source, int32_t destinationFormat, void* destination,
                                 uint32_t destinationRowBytes, int32_t width, int32_t height, int32_t depth);
// The text that names a format in messages ("RGBA8 UNorm", "None").
core::string GetGraphicsFormatString(int32_t graphicsFormat);
// Printed before a device decompresses a format it cannot sample.
void WarnFormatDecompressed(int32_t graphicsFormat);

#pragma once

// The descriptor table of graphics formats: one row per graphics-format code
// 0 .. 146, which textures, render textures and the devices read to size,
// classify and fall back formats. The rows are constant data.

#include <cstdint>

#include "Runtime/GfxDevice/GraphicsCaps.h"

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

#pragma once

// The descriptions from which a device makes its blend, depth, raster and
// stencil state objects. Equal descriptions give the same object (the
// device caches them), so a description holds nothing but its values. The
// layouts are fixed (devices read them as their own records and compare
// them byte for byte): padding is spelled out and starts at zero.

#include <cstdint>

enum { kGfxBlendRenderTargetCount = 8 };

struct GfxRenderTargetBlend
{
    uint8_t writeMask = 15;
    uint8_t srcBlend = 1;
    uint8_t dstBlend = 0;
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0;
    uint8_t blendOpAlpha = 0;
    uint8_t pad = 0;
};

struct GfxBlendState
{
    GfxRenderTargetBlend renderTargets[kGfxBlendRenderTargetCount];
    uint8_t separateMRTBlend = 0;
    uint8_t alphaToMask = 0;
    uint8_t pad[2] = {0, 0};
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 2;
};

struct GfxRasterState
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    uint8_t depthClip = 1;
    uint8_t pad[3] = {0, 0, 0};
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t stencilFuncFront = 8;
    uint8_t stencilPassOpFront = 0;
    uint8_t stencilFailOpFront = 0;
    uint8_t stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8;
    uint8_t stencilPassOpBack = 0;
    uint8_t stencilFailOpBack = 0;
    uint8_t stencilZFailOpBack = 0;
    uint8_t pad = 0;
};

static_assert(sizeof(GfxRenderTargetBlend) == 8 && sizeof(GfxBlendState) == 68 && sizeof(GfxDepthState) == 2 &&
                  sizeof(GfxRasterState) == 16 && sizeof(GfxStencilState) == 12,
              "the state descriptions have fixed layouts");

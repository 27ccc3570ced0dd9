#pragma once

// The render state of the OpenGL ES device: one state object per distinct
// engine description (kept until the device goes, so pointer comparison tells
// whether anything changed), and the record of what was applied last, so that
// applying an object issues only the GL calls of the fields that differ.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

// The engine's 2-byte depth and 16-byte raster descriptions.
struct GfxDepthDesc
{
    uint8_t write;
    uint8_t func;
};
struct GfxRasterDesc
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeDepthBias;
    uint8_t depthClip;
    uint8_t pad[3];
};
static_assert(sizeof(GfxBlendDesc) == 68 && sizeof(GfxStencilDesc) == 12 && sizeof(GfxRasterDesc) == 16,
              "state descriptions are compared byte for byte");

struct DepthStateGLES
{
    uint8_t write;
    uint8_t func;
    uint16_t glFunc;
};
struct RasterStateGLES
{
    GfxRasterDesc desc;
};

struct RectGLES
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

class StateCacheGLES
{
public:
    StateCacheGLES() = default;
    StateCacheGLES(const StateCacheGLES&) = delete;
    StateCacheGLES& operator=(const StateCacheGLES&) = delete;

    CallLayerGLES* layer = nullptr;
    // Set on program change and world-matrix change; cleared by the next draw.
    bool builtinMatricesDirty = true;

    // Find or create, by the description's bytes.
    const GLBlendState* GetBlendState(const GfxBlendDesc& desc);
    const DepthStateGLES* GetDepthState(const GfxDepthDesc& desc);
    const GLStencilState* GetStencilState(const GfxStencilDesc& desc);
    const RasterStateGLES* GetRasterState(const GfxRasterDesc& desc);
    // Variants of a cached object.
    const GLBlendState* WithWriteMask(const GLBlendState& state, uint8_t mask);
    const DepthStateGLES* WithDepthWrite(const DepthStateGLES& state, bool write);
    const GLStencilState* WithStencilWriteMask(const GLStencilState& state, uint8_t mask);

    // The defaults and the first GL reset (device initialisation).
    void Init();
    // Back to the defaults the GL reset established; the reset itself is the
    // call layer's.
    void ResetToDefaults();

    void ApplyBlend(const GLBlendState* state, int renderTargetCount);
    void ApplyDepth(const DepthStateGLES* state);
    void ApplyStencil(const GLStencilState* state, int reference);
    // Bias and forced cull are the device's and already folded in.
    void ApplyRaster(const RasterStateGLES* state);

    const GLBlendState* currentBlend = nullptr;
    const DepthStateGLES* currentDepth = nullptr;
    const GLStencilState* currentStencil = nullptr;
    const RasterStateGLES* currentRaster = nullptr;
    int stencilReference = -1;
    const DepthStateGLES* noDepth = nullptr;
    const GLBlendState* noColorWrite = nullptr;
    const GLBlendState* defaultBlend = nullptr;
    const GLStencilState* defaultStencil = nullptr;
    const RasterStateGLES* defaultRaster = nullptr;
    RectGLES viewport;
    RectGLES scissor;
    bool flipWinding = false;
    bool scissorEnabled = false;
    // -1: unknown, so the next application of the sRGB rule calls GL.
    int appliedSRGBWrite = -1;
    int renderTargetSRGB = -1;

    size_t GetBlendStateCount() const { return m_Blend.size(); }
    size_t GetRasterStateCount() const { return m_Raster.size(); }

private:
    std::map<std::array<uint8_t, sizeof(GfxBlendDesc)>, std::unique_ptr<GLBlendState>> m_Blend;
    std::map<uint32_t, std::unique_ptr<DepthStateGLES>> m_Depth;
    std::map<std::array<uint8_t, sizeof(GfxStencilDesc)>, std::unique_ptr<GLStencilState>> m_Stencil;
    std::map<std::array<uint8_t, sizeof(GfxRasterDesc)>, std::unique_ptr<RasterStateGLES>> m_Raster;
};

// The process-wide current state cache (set by the device's initialisation).
StateCacheGLES* GetCurrentStateCacheGLES();
void SetCurrentStateCacheGLES(StateCacheGLES* cache);

#pragma once

// The capabilities of the graphics context in use, filled by the device's
// set-up. The null device leaves every value as it starts: zero, false and
// no names.

#include <cstdint>
#include <string>
#include <vector>

// What the device can do with one graphics format.
struct GraphicsFormatCaps
{
    // Bit n: the format supports format usage n.
    uint32_t usages = 0;
    bool render = false;
    bool sample = false;
};

struct GraphicsCaps
{
    // The context offers the standard debug-output interface.
    bool hasDebugOutput = false;

    float videoMemoryMB = 0.0f;
    // Empty when the device gave no name; scripts then read null.
    std::string rendererString;
    std::string vendorString;
    std::string fullVersionString;
    int32_t rendererID = 0;
    int32_t vendorID = 0;
    int32_t shaderLevel = 0;
    bool hasRenderToCubemap = false;
    bool hasShadows = false;
    // Above 0 when the device renders to textures.
    int32_t hasRenderToTexture = 0;
    bool has3DTexture = false;
    bool hasComputeShader = false;
    bool hasInstancing = false;
    int32_t maxMRTs = 0;
    int32_t npotSupport = 0;
    int32_t maxTextureSize = 0;
    // Indexed by graphics format; formats past the end support nothing.
    std::vector<GraphicsFormatCaps> formats;
    // Indexed by texture format: whether the device samples it (or decodes it).
    std::vector<bool> textureFormats;

    const GraphicsFormatCaps& GetFormatCaps(int32_t graphicsFormat) const;
};

// The process-wide record.
GraphicsCaps& GetGraphicsCaps();

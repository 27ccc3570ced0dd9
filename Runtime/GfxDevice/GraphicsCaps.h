#pragma once

// The capabilities of the graphics context in use, filled by the device's
// set-up. The null device leaves every value as it starts: zero, false and
// no names.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

enum
{
    kGraphicsFormatCount = 147,
    // Bits of a format's usage mask.
    kFormatUsageSampleBit = 1u << 0,
    kFormatUsageRenderBit = 1u << 3,
    // What every format starts with.
    kFormatUsageDefault = 0x112,
};

// The OpenGL ES device's own capabilities.
struct GraphicsCapsGLES
{
    // 1 ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1 and later.
    int32_t glesLevel = 0;
    int32_t glesMajorVersion = 0;
    int32_t glesMinorVersion = 0;
};

// The Metal device's own capabilities.
struct GraphicsCapsMetal
{
    // The feature set the deferred shading path needs.
    bool hasDeferredShadingFeatureSet = false;
};

// Steps a format to the next of its fallback chain (the graphics format
// table's descriptor); the table's area installs it. Without one a format
// has no fallback.
using GraphicsFormatFallbackFunction = int32_t (*)(int32_t graphicsFormat);
void SetGraphicsFormatFallbackFunction(GraphicsFormatFallbackFunction function);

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
    // Index of the graphics tier whose settings apply.
    int32_t activeTier = 2;
    // Clip-space depth runs from -1 to 1; the device keeps projections as given.
    bool usesMinusOneToOneClipDepth = false;
    // Depth is stored reversed: 1 near, 0 far.
    bool usesReverseZ = false;
    int32_t maxRenderTextureSize = 128;
    // Shader capability bits: 7 gates the deferred paths.
    uint32_t shaderCaps = 1;
    // Linear rendering is possible.
    bool hasSRGBReadWrite = false;
    bool hasDeferredLighting = false;
    bool hasDeferredShading = false;
    // Device creation makes the asynchronous compute queue.
    bool hasAsyncCompute = false;
    // One usage mask per graphics format; the bit number is the usage.
    uint32_t formatUsage[kGraphicsFormatCount];
    // The second is the default render-texture format, the third the HDR one.
    int32_t defaultFormats[6] = {4, 8, 48, 92, 90, 141};
    // Per vertex channel format: bit d-1 says d components can be fetched.
    uint8_t vertexFormatDimensions[13] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};
    // Skinning may read positions, normals and tangents that are not floats.
    bool hasNonFloatSkinningInputs = true;
    // The device draws quads itself; else dynamic geometry turns them into triangles.
    bool hasNativeQuads = false;
    // OpenGL ES: dynamic buffers may be appended to within a frame.
    bool hasGLESBufferAppend = true;
    GraphicsCapsGLES gles;
    GraphicsCapsMetal metal;

    GraphicsCaps();

    // Mode 0: the format itself; mode 1: or a format of its fallback chain.
    bool IsFormatSupported(int32_t graphicsFormat, int32_t usage, int32_t fallbackMode) const;
    // The first format of the chain, from the format itself, with the usage;
    // 0 when the chain comes back round without one.
    int32_t FindSupportedFallbackFormat(int32_t graphicsFormat, int32_t usage) const;
    // Indexed by graphics format; formats past the end support nothing.
    std::vector<GraphicsFormatCaps> formats;
    // Indexed by texture format: whether the device samples it (or decodes it).
    std::vector<bool> textureFormats;

    const GraphicsFormatCaps& GetFormatCaps(int32_t graphicsFormat) const;
};

// The process-wide record.
GraphicsCaps& GetGraphicsCaps();

// Depth kind 0 none, 1 16-bit, 2 24-bit with stencil: the first candidate
// format that renders, else the last candidate.
int32_t GetDepthStencilFormatForBits(const GraphicsCaps& caps, int32_t depthKind);

// Empty when the GPU can run the player, else the reason; renderer is the
// current device's id.
core::string CheckGpuSupported(const GraphicsCaps& caps, int32_t renderer, bool linearColorSpace);

// Once the device exists: the deferred paths from the shader capabilities,
// the render support of format 144, the physical memory (0 = unreported)
// and the render target count.
void FinishGraphicsCapsInit(GraphicsCaps& caps, int32_t renderer, int32_t physicalMemoryMB);

// Device destruction empties the identity texts.
void ResetGraphicsCapsStrings(GraphicsCaps& caps);

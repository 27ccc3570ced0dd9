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

    // Filled by the OpenGL ES layer's capability detection.
    bool isClamped = false;
    // The number in "OpenGL ES 3.2 ...", 0 when the version text has no such form.
    int32_t glesVersion = 0;
    std::string driverVersionString = "n/a";
    std::string apiDescription;
    uint32_t rendererFeatureMask = 0;
    uint32_t featureMaskWords[2] = {0, 0};

    // Vendor flags from the renderer (and vendor) strings.
    bool isVideoCoreGpu = false, isPvrGpu = false, isMaliGpu = false, isAdrenoGpu = false, isTegraGpu = false,
         isIntelGpu = false, isNvidiaGpu = false, isAmdGpu = false, isVegaGpu = false, isVivanteGpu = false,
         isLegacyES2Gpu = false;
    bool isTileBasedGpu = false;       // Adreno, PowerVR, Vivante or Mali
    bool isAdrenoOrPvrGpu = false;
    bool hasES2DynamicIndexing = true;

    bool disableFramebufferDiscardQuirk = false;
    bool useFramebufferDiscardQuirkPath = false;
    bool hasRenderToMipLevel = false;
    int32_t graphicsMemoryMB = 0;
    bool hasStereoBackBuffer = false;
    bool hasDebugLabel = false;
    bool hasKhrDebugLabel = false;
    bool useNonLinearDepth = false;
    bool hasCoverageSampling = false;
    bool hasCompute = false;
    int32_t maxStorageBufferBindings = 0;
    int32_t maxAtomicCounterBindings = 0;
    int32_t maxRandomWriteTargets = 0;
    bool hasIndirectDraw = false;
    bool hasDrawBaseVertex = false;
    int32_t genericBufferTargetIndex = 1;
    bool hasMultisampledRenderToTexture = false;
    bool hasMSAA = false;
    int32_t maxMSAASamples = 1;
    bool hasSRGBDecode = false;
    bool hasSRGBTextures = false;
    bool hasTextureView = false;
    bool isDesktopGL = false;
    bool hasTextureMaxLevel = false;
    bool isNotES2 = false;
    int32_t npotSupport = 0;
    bool hasMirrorOnce = false;
    bool hasTextureStorage = false;
    bool hasSparseTextures = false;
    bool hasTextureBuffer = false;
    bool hasTextureStorageES2 = false;
    bool hasTextureSwizzle = false;
    bool isES = false;
    bool hasRGTextures = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    bool hasTextureArrays = false;
    bool hasCubeMapArrays = false;
    bool hasDirectStateAccess = false;
    uint32_t textureCopyMask = 0;
    bool forceDesktopContext = false;
    bool hasSamplerObjects = false;
    bool hasInternalFormatQuery = false;
    int32_t maxTextureUnits = 0;
    bool hasVertexTextures = false;
    int32_t maxTextureSize = 0;
    int32_t maxCubeMapSize = 0;
    int32_t maxArrayLayers = 1;
    int32_t maxAnisotropy = 1;
    bool hasAnisotropicFilter = false;
    bool has3DAndArrayTextures = false;
    bool isLegacyAdrenoES2 = false;
    bool hasDepthTextures = false;
    bool hasPackedDepthStencil = false;
    bool hasShadowMapDepthTextures = false;
    bool hasFramebufferDiscard = false;
    bool hasFramebufferBlit = false;
    bool hasSeparateReadDrawFramebuffers = false;
    bool hasScaledMultisampleBlit = false;
    bool isDesktopWithoutES2Compatibility = false;
    bool hasMultipleRenderTargets = false;
    bool has24BitDepth = false;
    int32_t maxColorAttachments = 1;
    bool isES2Context = false;
    bool hasES2CompatibilityNotIntel = false;
    uint32_t drawFramebufferTarget = 0x8D40;
    bool hasES2Compatibility = false;
    int32_t maxRenderbufferSize = 0;
    bool hasShadowSamplers = false;
    bool has32BitIndices = false;
    bool hasBufferMapping = false;
    bool hasMapBufferRange = false;
    bool hasCopyBuffer = false;
    // Some drivers sample a buffer copied into before the copy lands unless a
    // texture-fetch barrier follows the copy; no detection rule sets it yet.
    bool barrierAfterBufferCopy = false;
    // Drivers that stall or corrupt an upload into a texture the GPU still
    // reads want glFinish before the frame's first upload; no detection rule
    // sets it yet.
    bool waitsBeforeUploads = false;
    bool isES31OrAbove = false;
    bool hasES3CompatibilityDesktop = false;
    bool hasES31CompatibilityDesktop = false;
    bool hasHighPrecisionFragment = true;
    bool hasShaderTextureLod = false;
    bool isES30OrAbove = false;
    bool hasLayerFromVertexShader = false;
    bool hasMultiview = false;
    bool hasMultiviewMultisampledRenderToTexture = false;
    bool allowMultiviewRendering = false;
    bool keepShadersAttached = false;
    int32_t maxInstancesPerBatch = -1;
    int32_t instancingArraySize = 2;
    bool hasProgramBinaries = false;
    bool hasGeometryShaders = false;
    bool hasTessellation = false;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxVertexUniformComponents = 0;
    bool hasUniformBuffers = false;
    int32_t maxUniformBlockSize = 0;
    int32_t maxUniformBufferBindings = 0;
    bool hasInstancing = false;
    int32_t maxVertexAttributes = 0;
    bool bindBuffersToOwnTargets = false;
    bool hasPerTargetBlend = false;
    bool hasBlendMinMax = false;
    bool hasAdvancedBlend = false;
    bool hasCoherentAdvancedBlend = false;
    bool hasTimerQuery = false;
    bool hasDisjointTimerQuery = false;
    bool hasClipDistances = false;
    bool hasDepthClamp = false;
    bool isComputeLevel = false;
    bool hasFenceSync = false;
    bool hasVertexArrayObjects = false;
    bool hasFloatClearDepth = true;
    bool hasPolygonMode = false;
    bool hasSRGBWriteControl = false;
    bool hasSeamlessCubeMap = false;
    bool hasProgramPointSize = false;
    bool hasLevelsBelowBlockSize = false;
    bool canQueryImmutability = false;
    bool canSetBaseLevel = false;
    bool canSetMaxLevel = false;
    bool hasFlushMappedRange = false;
    bool bindBuffersToAnyTarget = true;
    bool unbindBuffersAfterUpdate = false;
    bool useDrawBuffersNoneWithoutColor = false;
    bool requireDrawBuffersForColorless = false;
    bool disableImmutableCompressedStorage = false;
    bool disableTextureStencilAttachment = false;
    bool rebindProgramWorkaround = false;
    // Driver workarounds of the framebuffer loads: clear instead of
    // discarding, or discard on load.
    bool clearInsteadOfInvalidate = false;
    bool invalidateOnLoad = false;
    bool bindBufferArrayRestoreWorkaround = false;
    bool hasTextureTargetQuery = false;
    int32_t minBufferSize = 4096;
    int32_t stereoRenderingMode = 0;
    int32_t defaultDepthFormatCode = 0;
    // Vertex-format usage masks, in vertex-format order.
    uint32_t vertexFormatUsage[14] = {};
    // Program patches and reflection choices that no detection sets; they
    // stay clear unless the graphics layer asks for them.
    bool useAdrenoES3Define = false;
    bool useStripTransposeDefine = false;
    bool keepTessControlShaderAttached = false;
    bool hasPvrTextureLodWorkaround = false;
    bool acceptArraysWithoutSuffix = false;
    // Supported GPU program types, in the order they were added.
    std::vector<int32_t> gpuProgramTypes;
    // Framebuffer sRGB may be switched; sRGB writing then also depends on
    // the bound targets. The back buffer's alpha is cleared to 1 before each
    // present. Detection leaves all three off.
    bool hasFramebufferSRGBEnable = false;
    bool srgbWriteFollowsTargets = false;
    bool clearsAlphaBeforePresent = false;
};

// The Metal device's own capabilities (GraphicsCaps::InitMetal).
struct GraphicsCapsMetal
{
    // The feature set the deferred shading path needs.
    bool hasDeferredShadingFeatureSet = false;
    bool vendorAMD = false;
    bool vendorApple = false;
    bool vendorIntel = false;
    bool vendorNVIDIA = false;
    // Without the Intel flag always set; with it, only past the system level
    // whose Intel drivers need no workaround.
    bool intelDriverLevelOK = false;
    bool hasMemorylessAndStoreAndResolve = false;
    bool hasDeferredStoreActions = false;
    bool hasDepthResolve = false;
    bool noHardwareResolve = false;
    bool hasIndirectDraws = false;
    bool hasPipelineDescriptors = false;
    bool hasFeatureSet7 = false;
    bool swapStencilFacesWithFlippedWinding = false;
    bool hasOS10 = false;
    bool hasHeaps = false;
    bool hasMemorylessRenderSurfaces = false;
    bool hasFeatureSet7OnOS10 = false;
    bool hasBufferOffsetRebinding = false;
    bool hasTextureViews = false;
    bool hasPipelineLabels = false;
    bool hasFeatureSet1 = false;
    bool commandBufferSplitting = false;
    // The multisample usage bits (0x200 for 2 samples, 0x400 for 4, 0x800 for 8).
    uint32_t multisampleBits = 0;
    // Indexed by render-texture format.
    std::vector<bool> renderTextureFormats;
};

namespace mtl
{
    class Device;
}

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

enum GPUSkinningCapsBits : uint32_t
{
    kGPUSkinningAvailable = 1u << 0,
    kGPUSkinningReadsMeshInfluences = 1u << 2,
    kGPUSkinningCompute = 1u << 4,
    kGPUSkinningBlendShapes = 1u << 6,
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
    // These three start true, as every device renders to textures, cube
    // faces and shadow maps unless it says otherwise.
    bool hasRenderToCubemap = true;
    bool hasShadows = true;
    // The GPU discards hidden fragments itself, so opaque draws need no
    // front-to-back order.
    bool hasHiddenSurfaceRemoval = false;
    // The depth of the objects drawn forward after a deferred path is drawn
    // with a global depth bias of 1. Neither device here sets it.
    bool needsForwardObjectsDepthBias = false;
    // Above 0 when the device renders to textures.
    int32_t hasRenderToTexture = 1;
    bool has3DTexture = false;
    bool has2DArrayTexture = false;
    bool hasCubeArrayTexture = false;
    int32_t maxTextureArraySlices = 0;
    bool hasComputeShader = false;
    bool hasInstancing = false;
    int32_t maxMRTs = 0;
    int32_t npotSupport = 0;
    int32_t maxTextureSize = 0;
    // Textures that change in part are written into their CPU image and
    // uploaded whole, not through the device's sub-rectangle upload.
    bool usesCPUImageTextureUpdates = false;
    // Texture wrap mode 3 exists on the device.
    bool hasMirrorOnce = false;
    // Compressed textures must have power-of-two sizes without full NPOT support.
    bool npotCompressedNeedsPowerOfTwo = false;
    // OpenGL-family devices that can limit the mip range take partial chains.
    bool hasMipLevelRange = false;
    // Index of the graphics tier whose settings apply.
    int32_t activeTier = 2;
    // Clip-space depth runs from -1 to 1; the device keeps projections as given.
    bool usesMinusOneToOneClipDepth = false;
    // Depth is stored reversed: 1 near, 0 far.
    bool usesReverseZ = false;
    int32_t maxRenderTextureSize = 128;
    // Shadow maps: the largest cube face, depth-compare sampling of depth
    // maps (2D and cube), depth kept in 8-bit colour where float targets are
    // missing, doubled bias for spot and point lights, hard shadows forced,
    // soft-shadow filtering, and compare sampling allowed on every map.
    int32_t maxCubeMapSize = 16384;
    bool hasNativeShadowMap = false;
    bool hasNativeCubeShadowMap = false;
    bool needsDepthEncodedInColor = false;
    bool hasDoubledShadowBias = false;
    bool forcesHardShadows = false;
    bool hasSoftShadowFiltering = true;
    bool alwaysAllowsShadowCompare = true;
    // Shader capability bits: 7 gates the deferred paths.
    uint32_t shaderCaps = 1;
    // Bytes of one constant buffer (0: unknown).
    int32_t maxConstantBufferSize = 0;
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
    // GPU skinning, by bit (kGPUSkinning*): 0 the device skins, 2 transform
    // feedback reads the influences from the mesh's own channels, 4 skinning
    // runs as compute, 6 blend shapes are applied on the device.
    uint32_t gpuSkinningCaps = 0;
    // Compute may write vertex buffers: such skinned buffers are made as
    // compute buffers with an id.
    bool hasComputeWritableVertexBuffers = false;
    // CPU-written skinned vertex buffers are streamed (usage 2) on the
    // OpenGL ES devices.
    bool usesStreamingSkinnedBuffers = false;
    // The device draws quads itself; else dynamic geometry turns them into triangles.
    bool hasNativeQuads = false;
    // OpenGL ES: dynamic buffers may be appended to within a frame.
    bool hasGLESBufferAppend = true;
    // Index buffers may hold 32-bit indices.
    bool has32BitIndexBuffers = true;
    // A vertex stream may have stride 0 (one vertex serves every vertex).
    bool hasZeroStrideVertexStreams = false;
    // Clears of part of a target: the device clear honours the scissor; some
    // devices must draw a quad instead; some clear colour even under a sky.
    bool hasScissoredClears = true;
    bool requiresQuadClears = false;
    bool requiresFullClearWithSkybox = false;
    GraphicsCapsGLES gles;
    GraphicsCapsMetal metal;

    // What the shader runtime checks of variants and passes.
    uint32_t supportedShaderRequirements = 0xFFFFFFFFu;
    int32_t maxTexturesPerProgram = 32;
    int32_t maxRandomWritesPerProgram = 8;
    bool hasSeparateMRTBlend = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasBlendAdvanced = false;
    // Above 0 when grab passes can run.
    int32_t grabPassCount = 0;

    GraphicsCaps();

    // Fills the record for the Metal device (metal/GraphicsCapsMetal.cpp).
    void InitMetal(mtl::Device* device);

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

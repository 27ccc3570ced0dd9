#pragma once

// The engine's enumerations as GL enumerants: fixed tables, and the tables
// that depend on the context's capabilities (filled once per device start).

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/opengles/GlesExtensions.h"
#include "Runtime/GfxDevice/opengles/GlesGL.h"

struct GraphicsCaps;

struct GLFormatEntry
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    // Bit 0: allocate with immutable storage.
    uint32_t flags;
};
inline constexpr uint32_t kGLFormatImmutableStorage = 1;

enum GLVertexAttributeKind
{
    kGLVertexAttributeFloat = 0,
    kGLVertexAttributeInteger = 1,
    kGLVertexAttributeNormalized = 2,
};

struct GLVertexFormatEntry
{
    uint32_t type;
    int32_t kind;
};

inline constexpr int kGLVertexFormatCount = 13;
inline constexpr int kGLGraphicsFormatCount = 147;

struct TranslationTablesGLES
{
    GLenum framebufferTargets[2] = {GL_FRAMEBUFFER, GL_FRAMEBUFFER};
    // (GL target, dimension), sorted by target.
    std::vector<std::pair<uint32_t, int32_t>> targetDimensions;
    // Further GL targets of dimensions 2..7 besides the primary one.
    std::vector<uint32_t> extraTargets[6];
    // (GL sampler type, dimension), sorted by type.
    std::vector<std::pair<uint32_t, int32_t>> samplerTypeDimensions;
    GLFormatEntry formats[kGLGraphicsFormatCount] = {};
    GLVertexFormatEntry vertexFormats[kGLVertexFormatCount] = {};
    GLenum objectNamespaces[10] = {};
};

void FillTranslationTables(TranslationTablesGLES& tables, const GraphicsCaps& caps, GLContextLevel level);
const GLFormatEntry* GetFormatEntry(const TranslationTablesGLES& tables, int graphicsFormat);
GLVertexFormatEntry GetVertexFormatEntry(const TranslationTablesGLES& tables, int vertexFormat);
int GetTextureDimension(const TranslationTablesGLES& tables, uint32_t target);
int GetSamplerTypeDimension(const TranslationTablesGLES& tables, uint32_t samplerType);
bool IsMultisampleSamplerType(uint32_t samplerType);
GLenum GetFramebufferTarget(const TranslationTablesGLES& tables, int index);
GLenum GetObjectNamespace(const TranslationTablesGLES& tables, int index);
// The engine's graphics format of a GL internal format; 8 for any value not known.
int GraphicsFormatFromGLInternalFormat(uint32_t internalFormat);

// Compressed formats have only an internal format in the table.
bool IsCompressedGLFormat(int graphicsFormat);
// The largest of a format's block width, height and depth; 1 when uncompressed.
int GetGLFormatBlockSize(int graphicsFormat);
bool GLFormatHasStencil(int graphicsFormat);

// Fixed tables, indexed by the engine's enumerations; out-of-range gives 0.
GLenum TranslateCompareFunction(int function);
GLenum TranslateBlendFactor(int factor);
GLenum TranslateBlendOperation(int operation);
GLenum TranslateStencilOperation(int operation);
GLenum TranslateTopology(int topology);
GLenum TranslateShaderStage(int stage);
GLenum TranslateWrapMode(int wrap);
// Filter 0 point, 1 bilinear, 2 trilinear.
GLenum TranslateMagFilter(int filter);
GLenum TranslateMinFilter(int filter, bool mipmapped);
GLenum TranslateExternalFilter(int filter);
GLenum TranslateSwizzle(int source);
GLenum TranslateSRGBDecode(int index);
GLenum TranslateBufferUsage(int usageKind);
// Dimension 2..7 (2D, 3D, cube, 2D array, cube array, buffer).
GLenum GetPrimaryTextureTarget(int dimension);

// The engine's blend description: eight render targets, then the flag byte.
struct GfxBlendTargetDesc
{
    uint8_t writeMask, srcColor, dstColor, srcAlpha, dstAlpha, colorOp, alphaOp, pad;
};
struct GfxBlendDesc
{
    GfxBlendTargetDesc targets[8];
    uint8_t separateMRTBlend;
    uint8_t alphaToMask;
    uint8_t pad[2];
};
struct GLBlendTargetState
{
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha, colorOp, alphaOp, mode;
};
struct GLBlendState
{
    GfxBlendDesc desc;
    GLBlendTargetState targets[8];
    bool blendUsed;
};
void ConvertBlendState(const GfxBlendDesc& desc, GLBlendState& out);

// The engine's 12-byte stencil description.
struct GfxStencilDesc
{
    uint8_t enabled, readMask, writeMask;
    uint8_t frontFunc, frontPass, frontFail, frontZFail;
    uint8_t backFunc, backPass, backFail, backZFail;
    uint8_t pad;
};
struct GLStencilState
{
    GfxStencilDesc desc;
    uint16_t frontFunc, frontPass, frontFail, frontZFail;
    uint16_t backFunc, backPass, backFail, backZFail;
};
void ConvertStencilState(const GfxStencilDesc& desc, GLStencilState& out);

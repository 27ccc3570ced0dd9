/*
 * Turns the engine's small integer enumerations into GL enumerants and back. Fixed arrays serve
 * values that are the same in every context, while FillTranslationTables writes the ones that
 * depend on capabilities and context level into a TranslationTablesGLES. That fill has to run
 * before any getter that takes the tables gives useful answers; the getters themselves only read.
 * ConvertBlendState and ConvertStencilState build on the fixed lookups to produce complete state
 * blocks. Bad indices give a zero, -1 or a default entry rather than an error, so callers have to
 * know which of these applies. Array order is the contract throughout: a row's position is the
 * engine's number for it.
 */
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // N is deduced from the array, so the bound follows the table when rows are added. The result
    // 0 is ambiguous for some tables, because GL_ZERO and GL_POINTS are themselves 0.
    template<size_t N>
    GLenum Lookup(const GLenum (&table)[N], int index)
    {
        // The sign test has to come before the cast: -1 converted to size_t would be a huge value,
        // and the comparison alone would hide the intent.
        return index >= 0 && (size_t)index < N ? table[index] : 0;
    }

    // Engine values 0 and 8 both mean GL_ALWAYS, so a zero-filled description passes every test.
    const GLenum s_Compare[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Index 0 is GL_ZERO and index 1 is GL_ONE, so the pass-through blend is source 1, destination
    // 0.
    const GLenum s_BlendFactor[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};
    // Logic operations carry their desktop values; advanced equations the KHR ones.
    const GLenum s_BlendOp[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
                                0x1500, 0x150F, 0x1503, 0x150C, 0x1505, 0x150A, 0x1501, 0x150E, 0x1507, 0x1508,
                                0x1506, 0x1509, 0x1502, 0x1504, 0x150B, 0x150D,
                                GL_MULTIPLY, GL_SCREEN, GL_OVERLAY, GL_DARKEN, GL_LIGHTEN, GL_COLORDODGE, GL_COLORBURN,
                                GL_HARDLIGHT, GL_SOFTLIGHT, GL_DIFFERENCE, GL_EXCLUSION, GL_HSL_HUE, GL_HSL_SATURATION,
                                GL_HSL_COLOR, GL_HSL_LUMINOSITY};
    // 5 basic operations, 16 logic operations and 15 advanced equations make 36. ConvertBlendState
    // tests the raw numbers 3, 4 and 21 to 35, so inserting a row in the middle would shift its
    // ranges without tripping this count.
    static_assert(sizeof(s_BlendOp) / sizeof(s_BlendOp[0]) == 36);
    // Index 0 is GL_KEEP, but the lookup's out-of-range 0 equals GL_ZERO, so a bad index reads as
    // a valid operation that clears the stencil value.
    const GLenum s_StencilOp[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    // Index 2 has no GL primitive. Its 0 has the same value as GL_POINTS at index 5, so the result
    // cannot tell the two apart.
    const GLenum s_Topology[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, 0, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    const GLenum s_ShaderStage[] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                    GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
    // The four rows fill the two bits that MakeSamplerKey gives each wrap axis; a fifth mode would
    // not fit in that key.
    const GLenum s_Wrap[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, kGL_MIRROR_CLAMP_TO_EDGE};
    // Magnification never reads mipmaps and GL accepts only these two values for it, so trilinear
    // becomes GL_LINEAR.
    const GLenum s_MagFilter[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    // For textures without mipmaps. A mipmapping minification filter on a texture that lacks its
    // levels would make it incomplete in GL.
    const GLenum s_MinFilter[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    // Bilinear filters within the nearest level, trilinear also blends between two levels.
    const GLenum s_MinFilterMip[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    const GLenum s_ExternalFilter[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    const GLenum s_Swizzle[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
    // Index 0 skips the sRGB decode and index 1 performs it, so a bool can serve as the index.
    const GLenum s_SRGBDecode[] = {kGL_SKIP_DECODE_EXT, kGL_DECODE_EXT};
    const GLenum s_BufferUsage[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY, GL_STATIC_DRAW,
                                    GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW,
                                    GL_DYNAMIC_DRAW};
    // Row 0 is dimension 2, so each user subtracts 2 first. The loops over d from 2 to 7 rely on
    // exactly six rows here.
    const GLenum s_PrimaryTarget[] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY,
                                      GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BUFFER};

    // Pairs a GL sampler type, as reported for a shader uniform, with the engine's texture
    // dimension.
    struct SamplerType
    {
        uint32_t type;
        int32_t dimension;
    };
    // Row order is free because InsertSorted orders the entries as they are added. A type that is
    // not listed makes GetSamplerTypeDimension return -1.
    const SamplerType s_SamplerTypes[] = {
        {GL_SAMPLER_2D, 2}, {GL_SAMPLER_2D_SHADOW, 2}, {GL_SAMPLER_2D_MULTISAMPLE, 2}, {GL_INT_SAMPLER_2D, 2},
        {GL_INT_SAMPLER_2D_MULTISAMPLE, 2}, {GL_UNSIGNED_INT_SAMPLER_2D, 2}, {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
        {GL_SAMPLER_3D, 3}, {GL_INT_SAMPLER_3D, 3}, {GL_UNSIGNED_INT_SAMPLER_3D, 3},
        {GL_SAMPLER_CUBE, 4}, {GL_SAMPLER_CUBE_SHADOW, 4}, {GL_INT_SAMPLER_CUBE, 4}, {GL_UNSIGNED_INT_SAMPLER_CUBE, 4},
        {GL_SAMPLER_2D_ARRAY, 5}, {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
        {GL_SAMPLER_BUFFER, 7}, {GL_INT_SAMPLER_BUFFER, 7}, {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
    };

    // Lower-bound insertion into a vector sorted by key.
    void InsertSorted(std::vector<std::pair<uint32_t, int32_t>>& v, uint32_t key, int32_t value)
    {
        // The comparator takes a pair on the left and a bare key on the right, which is the
        // argument order lower_bound uses. FindSorted must compare the same way or its search
        // breaks.
        auto it = std::lower_bound(v.begin(), v.end(), key, [](const std::pair<uint32_t, int32_t>& p, uint32_t k) { return p.first < k; });
        // A key already present is reused and its value overwritten below, so keys stay unique.
        // The end test comes first because the end iterator may not be dereferenced.
        if (it == v.end() || it->first != key)
            it = v.insert(it, std::make_pair(key, 0));
        it->second = value;
    }

    // Binary search that depends on the order InsertSorted keeps. It returns -1 for a missing key,
    // which cannot be mistaken for a stored dimension, as those run from 2 to 7.
    int FindSorted(const std::vector<std::pair<uint32_t, int32_t>>& v, uint32_t key)
    {
        auto it = std::lower_bound(v.begin(), v.end(), key, [](const std::pair<uint32_t, int32_t>& p, uint32_t k) { return p.first < k; });
        return it != v.end() && it->first == key ? it->second : -1;
    }

    // One row of the reverse mapping. Several GL formats may share an engine format, such as
    // GL_SRGB_ALPHA_EXT and GL_SRGB8_ALPHA8, which both give 4.
    struct ReverseFormat
    {
        uint32_t internalFormat;
        int32_t graphicsFormat;
    };
    // Searched from the top with the first match winning, so a second row for the same GL format
    // would have no effect.
    const ReverseFormat s_Reverse[] = {
        {GL_ALPHA, 54}, {kGL_ALPHA8, 54}, {kGL_ALPHA16, 55}, {GL_RGB8, 7}, {kGL_RGB16, 23}, {GL_RGBA4, 66},
        {GL_RGB5_A1, 70}, {GL_RGB10_A2, 75}, {kGL_RGBA16, 24}, {GL_R8, 5}, {kGL_R16, 21}, {GL_RG8, 6}, {kGL_RG16, 22},
        {GL_R16F, 45}, {GL_R32F, 49}, {GL_RG16F, 46}, {GL_RG32F, 50}, {GL_DEPTH_COMPONENT16, 90},
        {GL_DEPTH_COMPONENT24, 91}, {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 90}, {GL_DEPTH24_STENCIL8, 92},
        {GL_RGBA32F, 52}, {GL_RGB32F, 51}, {GL_RGBA16F, 48}, {GL_RGB16F, 47}, {GL_R11F_G11F_B10F, 74},
        {GL_RGB9_E5, 73}, {GL_SRGB8, 3}, {GL_SRGB_ALPHA_EXT, 4}, {GL_SRGB8_ALPHA8, 4}, {GL_RGB565, 68},
        {GL_BGRA8_EXT, 59},
        {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 97}, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 99},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 101}, {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 96},
        {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 98}, {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 100},
        {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 110}, {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 112},
        {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 114}, {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 116},
        {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 113}, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 111},
        {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 117}, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 115},
        {GL_COMPRESSED_RED_RGTC1_EXT, 102}, {GL_COMPRESSED_RED_GREEN_RGTC2_EXT, 104},
        {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, 109}, {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, 108},
        {GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT, 107}, {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, 106},
        {GL_ETC1_RGB8_OES, 120}, {GL_COMPRESSED_RGB8_ETC2, 120}, {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 124},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 123}, {GL_COMPRESSED_R11_EAC, 125}, {GL_COMPRESSED_SIGNED_R11_EAC, 126},
        {GL_COMPRESSED_RG11_EAC, 127}, {GL_COMPRESSED_SIGNED_RG11_EAC, 128},
        {GL_COMPRESSED_RGBA_ASTC_4x4, 130}, {GL_COMPRESSED_RGBA_ASTC_5x5, 132}, {GL_COMPRESSED_RGBA_ASTC_6x6, 134},
        {GL_COMPRESSED_RGBA_ASTC_8x8, 136}, {GL_COMPRESSED_RGBA_ASTC_10x10, 138}, {GL_COMPRESSED_RGBA_ASTC_12x12, 140},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4, 129}, {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5, 131},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6, 133}, {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8, 135},
        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10, 137}, {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12, 139},
    };

    // Writes one row per engine format: first it settles the values that vary by context, then it
    // fills the rows from them. Whether the context can really use a format is not recorded here.
    void FillFormats(TranslationTablesGLES& t, const GraphicsCaps& caps, GLContextLevel level)
    {
        const GraphicsCapsGLES& g = caps.gles;
        const bool storage = g.hasTextureStorage;
        // Level 1 uses unsized internal formats unless texture storage exists, since glTexStorage
        // accepts only sized ones.
        const bool sized = level != 1 || storage;
        const bool srgb = g.hasSRGBTextures;
        const bool swizzle = g.hasTextureSwizzle;
        const bool desktop = IsDesktopGLLevel(level);
        const uint32_t sRGB3 = sized ? GL_SRGB8 : GL_SRGB_EXT;
        // With a sized internal format the upload format is plain GL_RGB. Unsized sRGB needs both
        // to match: level 1 without storage but with sRGB gives GL_SRGB_EXT twice, while level 1
        // with storage gives GL_SRGB8 and GL_RGB.
        const uint32_t sRGBfmt3 = (sized || !srgb) ? GL_RGB : GL_SRGB_EXT;
        const uint32_t sRGB4 = sized ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT;
        const uint32_t sRGBfmt4 = (sized || !srgb) ? GL_RGBA : GL_SRGB_ALPHA_EXT;
        // Without red and red-green textures, single-channel data goes into luminance, which
        // samples as the same value in red, green and blue.
        const uint32_t R8orL = g.hasRGTextures ? GL_R8 : GL_LUMINANCE;
        const uint32_t REDorL = g.hasRGTextures ? GL_RED : GL_LUMINANCE;
        // With swizzling, alpha data is stored in the red channel. Sampling then yields alpha only
        // if the texture's swizzle routes red to alpha.
        const uint32_t R8orA = swizzle ? GL_R8 : GL_ALPHA;
        const uint32_t REDorA = swizzle ? GL_RED : GL_ALPHA;
        uint32_t BGRAint, BGRAfmt;
        // With swizzling, BGRA bytes are uploaded as if they were RGBA, so red and blue are
        // exchanged in storage and the texture's swizzle has to exchange them back.
        if (swizzle)
        {
            BGRAint = sized ? GL_RGBA8 : GL_RGBA;
            BGRAfmt = GL_RGBA;
        }
        else
        {
            BGRAfmt = GL_BGRA_EXT;
            // Desktop GL pairs a BGRA upload with an RGBA8 internal format. On ES the BGRA
            // extension wants BGRA on both sides, in its sized form for immutable storage.
            BGRAint = desktop ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
        }
        // The OES half float enumerant has a different value from the core one, so the two are not
        // interchangeable.
        const uint32_t HALF = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
        const uint32_t D16 = g.useNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
        // Falls back to the 16-bit choice, linear or not, when 24-bit depth is missing. The upload
        // type below must follow the same capability to stay compatible.
        const uint32_t D24 = g.has24BitDepth ? GL_DEPTH_COMPONENT24 : D16;
        const uint32_t DT = g.has24BitDepth ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // These three values switch together. Without packed depth-stencil they become the
        // depth-only set: if 24-bit depth is missing too, row 92 holds D16, GL_DEPTH_COMPONENT and
        // GL_UNSIGNED_SHORT.
        const uint32_t DS = g.hasPackedDepthStencil ? GL_DEPTH24_STENCIL8 : D24;
        const uint32_t DSF = g.hasPackedDepthStencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
        const uint32_t DST = g.hasPackedDepthStencil ? GL_UNSIGNED_INT_24_8 : DT;
        // ETC2 decoders also read ETC1 data, so the same blocks can be uploaded under the ETC2
        // name where ETC1 has none.
        const uint32_t ETC1or2 = level == 1 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2;
        const uint32_t UB = GL_UNSIGNED_BYTE, US = GL_UNSIGNED_SHORT, UI = GL_UNSIGNED_INT;

        // Rows carry this flag by default. Rows 53 and 54 drop it without swizzling, because they
        // then use unsized luminance and alpha formats that immutable storage does not accept.
        const uint32_t s = storage ? kGLFormatImmutableStorage : 0;
        auto set = [&](int n, uint32_t internal, uint32_t format, uint32_t type, uint32_t flags) {
            t.formats[n] = GLFormatEntry{internal, format, type, flags};
        };
        // Compressed rows leave format and type at 0, since a compressed upload passes only the
        // internal format and a byte count.
        auto c = [&](int n, uint32_t internal) { set(n, internal, 0, 0, s); };
        // Must precede the rows below. Numbers that get no row, namely 0, 77, 80 to 86, 141 and
        // 146, stay all zero, and a refill after a device restart keeps nothing from the previous
        // context.
        std::memset(t.formats, 0, sizeof(t.formats));
        set(1, GL_SR8_EXT, GL_RED, UB, s);
        set(2, GL_SRG8_EXT, GL_RG, UB, s);
        set(3, sRGB3, sRGBfmt3, UB, s);
        set(4, sRGB4, sRGBfmt4, UB, s);
        set(5, R8orL, REDorL, UB, s);
        set(6, GL_RG8, GL_RG, UB, s);
        set(7, GL_RGB8, GL_RGB, UB, s);
        set(8, GL_RGBA8, GL_RGBA, UB, s);
        set(9, GL_R8_SNORM, GL_RED, GL_BYTE, s);
        set(10, GL_RG8_SNORM, GL_RG, GL_BYTE, s);
        set(11, GL_RGB8_SNORM, GL_RGB, GL_BYTE, s);
        set(12, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, s);
        set(13, GL_R8UI, GL_RED_INTEGER, UB, s);
        set(14, GL_RG8UI, GL_RG_INTEGER, UB, s);
        set(15, GL_RGB8UI, GL_RGB_INTEGER, UB, s);
        set(16, GL_RGBA8UI, GL_RGBA_INTEGER, UB, s);
        set(17, GL_R8I, GL_RED_INTEGER, GL_BYTE, s);
        set(18, GL_RG8I, GL_RG_INTEGER, GL_BYTE, s);
        set(19, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, s);
        set(20, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, s);
        set(21, kGL_R16, GL_RED, US, s);
        set(22, kGL_RG16, GL_RG, US, s);
        set(23, kGL_RGB16, GL_RGB, US, s);
        set(24, kGL_RGBA16, GL_RGBA, US, s);
        set(25, kGL_R16_SNORM, GL_RED, GL_SHORT, s);
        set(26, kGL_RG16_SNORM, GL_RG, GL_SHORT, s);
        set(27, kGL_RGB16_SNORM, GL_RGB, GL_SHORT, s);
        set(28, kGL_RGBA16_SNORM, GL_RGBA, GL_SHORT, s);
        set(29, GL_R16UI, GL_RED_INTEGER, US, s);
        set(30, GL_RG16UI, GL_RG_INTEGER, US, s);
        set(31, GL_RGB16UI, GL_RGB_INTEGER, US, s);
        set(32, GL_RGBA16UI, GL_RGBA_INTEGER, US, s);
        set(33, GL_R16I, GL_RED_INTEGER, GL_SHORT, s);
        set(34, GL_RG16I, GL_RG_INTEGER, GL_SHORT, s);
        set(35, GL_RGB16I, GL_RGB_INTEGER, GL_SHORT, s);
        set(36, GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, s);
        set(37, GL_R32UI, GL_RED_INTEGER, UI, s);
        set(38, GL_RG32UI, GL_RG_INTEGER, UI, s);
        set(39, GL_RGB32UI, GL_RGB_INTEGER, UI, s);
        set(40, GL_RGBA32UI, GL_RGBA_INTEGER, UI, s);
        set(41, GL_R32I, GL_RED_INTEGER, GL_INT, s);
        set(42, GL_RG32I, GL_RG_INTEGER, GL_INT, s);
        set(43, GL_RGB32I, GL_RGB_INTEGER, GL_INT, s);
        set(44, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, s);
        set(45, GL_R16F, GL_RED, HALF, s);
        set(46, GL_RG16F, GL_RG, HALF, s);
        set(47, GL_RGB16F, GL_RGB, HALF, s);
        set(48, GL_RGBA16F, GL_RGBA, HALF, s);
        set(49, GL_R32F, GL_RED, GL_FLOAT, s);
        set(50, GL_RG32F, GL_RG, GL_FLOAT, s);
        set(51, GL_RGB32F, GL_RGB, GL_FLOAT, s);
        set(52, GL_RGBA32F, GL_RGBA, GL_FLOAT, s);
        set(53, GL_LUMINANCE, GL_LUMINANCE, UB, swizzle ? s : 0);
        set(54, R8orA, REDorA, UB, swizzle ? s : 0);
        set(55, kGL_R16, GL_RED, US, s);
        set(56, sRGB3, sRGBfmt3, UB, s);
        set(57, sRGB4, BGRAfmt, UB, s);
        set(58, GL_RGB8, GL_RGB, UB, s);
        set(59, BGRAint, BGRAfmt, UB, s);
        set(60, GL_RGB8_SNORM, GL_RGB, GL_BYTE, s);
        set(61, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, s);
        set(62, GL_RGB8UI, GL_RGB_INTEGER, UB, s);
        set(63, GL_RGBA8UI, GL_RGBA_INTEGER, UB, s);
        set(64, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, s);
        set(65, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, s);
        set(66, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, s);
        set(67, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, s);
        set(68, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, s);
        set(69, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, s);
        set(70, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, s);
        set(71, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, s);
        set(72, GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1, s);
        set(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, s);
        set(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, s);
        set(75, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, s);
        set(76, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, s);
        set(78, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, s);
        set(79, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, s);
        set(87, sRGB3, GL_RGBA, UB, s);
        set(88, GL_RGBA8, GL_RGBA, UB, s);
        set(89, GL_RGBA32F, GL_RGBA, GL_FLOAT, s);
        set(90, D16, GL_DEPTH_COMPONENT, US, s);
        set(91, D24, GL_DEPTH_COMPONENT, DT, s);
        set(92, DS, DSF, DST, s);
        set(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, s);
        set(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, s);
        set(95, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, UB, s);
        // Lets S3TC alone fall back to mutable storage; the other compressed families keep the
        // common flag.
        const uint32_t s3tcFlag = g.disableImmutableCompressedStorage ? 0 : s;
        // sRGB and linear variants alternate from 96: i = 3 puts linear DXT3 at 99.
        const uint32_t s3tc[] = {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                                 GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                                 GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
        for (int i = 0; i < 6; ++i)
            set(96 + i, s3tc[i], 0, 0, s3tcFlag);
        // Position decides the engine number, 102 plus the index. For example, index 16 is
        // ETC1or2, so it lands on format 118.
        const uint32_t compressed[] = {
            GL_COMPRESSED_RED_RGTC1_EXT, GL_COMPRESSED_SIGNED_RED_RGTC1_EXT, GL_COMPRESSED_RED_GREEN_RGTC2_EXT,
            GL_COMPRESSED_SIGNED_RED_GREEN_RGTC2_EXT, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT,
            GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT,
            GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
            GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
            GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
            GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, ETC1or2,
            GL_COMPRESSED_SRGB8_ETC2, GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
            GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
            GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC,
            GL_COMPRESSED_SIGNED_RG11_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4, GL_COMPRESSED_RGBA_ASTC_4x4,
            GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5, GL_COMPRESSED_RGBA_ASTC_5x5, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6,
            GL_COMPRESSED_RGBA_ASTC_6x6, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8, GL_COMPRESSED_RGBA_ASTC_8x8,
            GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10, GL_COMPRESSED_RGBA_ASTC_10x10,
            GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12, GL_COMPRESSED_RGBA_ASTC_12x12};
        // 39 rows end at 102 + 38 = 140, the upper bound in IsCompressedGLFormat. Changing the
        // count means changing that range and the arithmetic in GetGLFormatBlockSize.
        static_assert(sizeof(compressed) / sizeof(compressed[0]) == 39);
        for (int i = 0; i < 39; ++i)
            c(102 + i, compressed[i]);
        set(142, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, s);
        set(143, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, s);
        set(144, DS, DSF, DST, s);
        set(145, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, s);
    }
}

// Rebuilds the context-dependent tables and can be called again for a new context, as the sorted
// lists are cleared and the arrays overwritten. The capabilities must already be detected, because
// each choice is made once, here.
void FillTranslationTables(TranslationTablesGLES& t, const GraphicsCaps& caps, GLContextLevel level)
{
    FillFormats(t, caps, level);

    t.samplerTypeDimensions.clear();
    for (const SamplerType& s : s_SamplerTypes)
        InsertSorted(t.samplerTypeDimensions, s.type, s.dimension);
    t.targetDimensions.clear();
    // Stores the six primary targets only. The multisample targets are answered directly by
    // GetTextureDimension.
    for (int d = 2; d <= 7; ++d)
        InsertSorted(t.targetDimensions, s_PrimaryTarget[d - 2], d);

    const GLenum half = level == 1 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    // Normalized kinds reach the shader as floats, so an unsigned byte of 255 arrives as 1.0,
    // whereas integer kinds keep 255. Both kinds may share a GL type, which is why the kind is
    // stored beside it.
    const GLVertexFormatEntry vertex[kGLVertexFormatCount] = {
        {GL_FLOAT, kGLVertexAttributeFloat}, {half, kGLVertexAttributeFloat},
        {GL_UNSIGNED_BYTE, kGLVertexAttributeNormalized}, {GL_UNSIGNED_BYTE, kGLVertexAttributeNormalized},
        {GL_BYTE, kGLVertexAttributeNormalized}, {GL_UNSIGNED_SHORT, kGLVertexAttributeNormalized},
        {GL_SHORT, kGLVertexAttributeNormalized}, {GL_UNSIGNED_BYTE, kGLVertexAttributeInteger},
        {GL_BYTE, kGLVertexAttributeInteger}, {GL_UNSIGNED_SHORT, kGLVertexAttributeInteger},
        {GL_SHORT, kGLVertexAttributeInteger}, {GL_UNSIGNED_INT, kGLVertexAttributeInteger},
        {GL_INT, kGLVertexAttributeInteger}};
    // Source and destination are both sized by kGLVertexFormatCount, so the byte counts agree.
    std::memcpy(t.vertexFormats, vertex, sizeof(vertex));

    // The KHR and EXT debug label extensions name the first five object kinds with different
    // enumerants; the last five are the same for both.
    const bool khr = caps.gles.hasKhrDebugLabel;
    const GLenum namespaces[10] = {khr ? GL_BUFFER : kGL_BUFFER_OBJECT_EXT, khr ? GL_SHADER : kGL_SHADER_OBJECT_EXT,
                                   khr ? GL_PROGRAM : kGL_PROGRAM_OBJECT_EXT,
                                   khr ? GL_VERTEX_ARRAY : kGL_VERTEX_ARRAY_OBJECT_EXT,
                                   khr ? GL_QUERY : kGL_QUERY_OBJECT_EXT, GL_TRANSFORM_FEEDBACK, GL_SAMPLER,
                                   GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
    std::memcpy(t.objectNamespaces, namespaces, sizeof(namespaces));

    // Without separate targets both slots hold GL_FRAMEBUFFER, so binding for reading also
    // replaces the framebuffer bound for drawing.
    const bool separate = caps.gles.hasSeparateReadDrawFramebuffers;
    t.framebufferTargets[0] = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    t.framebufferTargets[1] = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

// Never returns null: a bad number gives row 0, which the fill leaves all zero, so test
// internalFormat for 0. The pointer aims into the tables, lasts only as long as they do and sees
// new values after a refill.
const GLFormatEntry* GetFormatEntry(const TranslationTablesGLES& tables, int graphicsFormat)
{
    if (graphicsFormat < 0 || graphicsFormat >= kGLGraphicsFormatCount)
        return &tables.formats[0];
    return &tables.formats[graphicsFormat];
}

GLVertexFormatEntry GetVertexFormatEntry(const TranslationTablesGLES& tables, int vertexFormat)
{
    // The zero kind in this result equals kGLVertexAttributeFloat, so only the zero type marks a
    // bad format.
    if (vertexFormat < 0 || vertexFormat >= kGLVertexFormatCount)
        return GLVertexFormatEntry{0, 0};
    return tables.vertexFormats[vertexFormat];
}

// Multisample targets share a dimension with their ordinary forms, so the reverse step through
// GetPrimaryTextureTarget gives the ordinary target. An unknown target gives -1.
int GetTextureDimension(const TranslationTablesGLES& tables, uint32_t target)
{
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
        return 2;
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return 5;
    for (int d = 2; d <= 7; ++d)
        if (s_PrimaryTarget[d - 2] == target)
            return d;
    // Reached only when no primary target matched, so it can find just what was added to the list
    // beyond those six.
    return FindSorted(tables.targetDimensions, target);
}

int GetSamplerTypeDimension(const TranslationTablesGLES& tables, uint32_t samplerType)
{
    return FindSorted(tables.samplerTypeDimensions, samplerType);
}

bool IsMultisampleSamplerType(uint32_t samplerType) { return samplerType == GL_SAMPLER_2D_MULTISAMPLE; }

GLenum GetFramebufferTarget(const TranslationTablesGLES& tables, int index)
{
    // Any index other than 1 selects the draw target, so a bad index still yields a usable value.
    return index == 1 ? tables.framebufferTargets[1] : tables.framebufferTargets[0];
}

GLenum GetObjectNamespace(const TranslationTablesGLES& tables, int index)
{
    return index >= 0 && index < 10 ? tables.objectNamespaces[index] : 0;
}

// Needs no filled tables, since the reverse list does not depend on the context.
int GraphicsFormatFromGLInternalFormat(uint32_t internalFormat)
{
    for (const ReverseFormat& r : s_Reverse)
        if (r.internalFormat == internalFormat)
            return r.graphicsFormat;
    // GL_RGBA8 has no row and reaches its own number, 8, through this fallback. An unknown format
    // therefore looks the same as GL_RGBA8.
    return 8;
}

bool IsCompressedGLFormat(int graphicsFormat) { return graphicsFormat >= 96 && graphicsFormat <= 140; }

int GetGLFormatBlockSize(int graphicsFormat)
{
    if (!IsCompressedGLFormat(graphicsFormat))
        return 1;
    // PVRTC at 2 bits per texel has 8x4 blocks.
    if (graphicsFormat == 110 || graphicsFormat == 111 || graphicsFormat == 114 || graphicsFormat == 115)
        return 8;
    // The guard at the top caps the number at 140, so the index below ends at (140 - 129) / 2 = 5,
    // the last entry.
    if (graphicsFormat >= 129)
    {
        static const int s_Astc[] = {4, 5, 6, 8, 10, 12};
        // sRGB and linear variants sit side by side, and the integer division folds each pair: 133
        // and 134 both give index 2, a block size of 6.
        return s_Astc[(graphicsFormat - 129) / 2];
    }
    // What remains uses 4x4 blocks: S3TC, RGTC, BPTC, 4-bit PVRTC, ETC2 and EAC.
    return 4;
}

// Decided by the format number alone, without the tables, so the answer is the same in every
// context.
bool GLFormatHasStencil(int graphicsFormat)
{
    return graphicsFormat == 92 || graphicsFormat == 94 || graphicsFormat == 95 || graphicsFormat == 144;
}

GLenum TranslateCompareFunction(int function) { return Lookup(s_Compare, function); }
GLenum TranslateBlendFactor(int factor) { return Lookup(s_BlendFactor, factor); }
GLenum TranslateBlendOperation(int operation) { return Lookup(s_BlendOp, operation); }
GLenum TranslateStencilOperation(int operation) { return Lookup(s_StencilOp, operation); }
GLenum TranslateTopology(int topology) { return Lookup(s_Topology, topology); }
GLenum TranslateShaderStage(int stage) { return Lookup(s_ShaderStage, stage); }
GLenum TranslateWrapMode(int wrap) { return Lookup(s_Wrap, wrap); }
GLenum TranslateMagFilter(int filter) { return Lookup(s_MagFilter, filter); }
// Pass true only if the texture really has mip levels; the filter number means the same in both
// tables.
GLenum TranslateMinFilter(int filter, bool mipmapped) { return mipmapped ? Lookup(s_MinFilterMip, filter) : Lookup(s_MinFilter, filter); }
GLenum TranslateExternalFilter(int filter) { return Lookup(s_ExternalFilter, filter); }
GLenum TranslateSwizzle(int source) { return Lookup(s_Swizzle, source); }
GLenum TranslateSRGBDecode(int index) { return Lookup(s_SRGBDecode, index); }
GLenum TranslateBufferUsage(int usageKind) { return Lookup(s_BufferUsage, usageKind); }
// A dimension below 2 turns into a negative index and gives 0, like one above 7.
GLenum GetPrimaryTextureTarget(int dimension) { return Lookup(s_PrimaryTarget, dimension - 2); }

// Translates all eight targets, whether or not they are in use, and works out if blending must be
// enabled at all. The engine description is copied along, so the write masks and alpha-to-mask
// stay available from the result.
void ConvertBlendState(const GfxBlendDesc& desc, GLBlendState& out)
{
    out.desc = desc;
    // Separate blending per target forces the flag on even when every target is a plain overwrite.
    out.blendUsed = desc.separateMRTBlend != 0;
    for (int i = 0; i < 8; ++i)
    {
        const GfxBlendTargetDesc& t = desc.targets[i];
        GLBlendTargetState& g = out.targets[i];
        // The narrowing is lossless because the enumerants in these tables all fit in 16 bits.
        g.srcColor = (uint16_t)TranslateBlendFactor(t.srcColor);
        g.dstColor = (uint16_t)TranslateBlendFactor(t.dstColor);
        g.srcAlpha = (uint16_t)TranslateBlendFactor(t.srcAlpha);
        g.dstAlpha = (uint16_t)TranslateBlendFactor(t.dstAlpha);
        g.colorOp = (uint16_t)TranslateBlendOperation(t.colorOp);
        g.alphaOp = (uint16_t)TranslateBlendOperation(t.alphaOp);
        // Tested on the engine's numbers, before translation: 3 and 4 are GL_MIN and GL_MAX in
        // s_BlendOp.
        const bool minMax = t.colorOp == 3 || t.colorOp == 4 || t.alphaOp == 3 || t.alphaOp == 4;
        const bool advanced = (t.colorOp >= 21 && t.colorOp <= 35) || (t.alphaOp >= 21 && t.alphaOp <= 35);
        // Bit 0 marks min or max, bit 1 an advanced equation. Both can be set: colour operation 3
        // with alpha operation 21 gives mode 3.
        g.mode = (uint16_t)((minMax ? 1 : 0) | (advanced ? 2 : 0));
        // One target that differs from source one, destination zero and add is enough. A
        // zero-filled target counts as different because its source factor is GL_ZERO, so idle
        // targets need source factors of 1 to keep blending off.
        if (g.srcColor != GL_ONE || g.dstColor != GL_ZERO || g.srcAlpha != GL_ONE || g.dstAlpha != GL_ZERO ||
            g.colorOp != GL_FUNC_ADD || g.alphaOp != GL_FUNC_ADD)
            out.blendUsed = true;
    }
}

// Only functions and operations are translated; the enable flag, masks and anything else stay in
// the copied description. A zero-filled description becomes GL_ALWAYS with GL_KEEP on both faces,
// which leaves the stencil buffer unchanged.
void ConvertStencilState(const GfxStencilDesc& desc, GLStencilState& out)
{
    out.desc = desc;
    out.frontFunc = (uint16_t)TranslateCompareFunction(desc.frontFunc);
    out.frontPass = (uint16_t)TranslateStencilOperation(desc.frontPass);
    out.frontFail = (uint16_t)TranslateStencilOperation(desc.frontFail);
    out.frontZFail = (uint16_t)TranslateStencilOperation(desc.frontZFail);
    out.backFunc = (uint16_t)TranslateCompareFunction(desc.backFunc);
    out.backPass = (uint16_t)TranslateStencilOperation(desc.backPass);
    out.backFail = (uint16_t)TranslateStencilOperation(desc.backFail);
    out.backZFail = (uint16_t)TranslateStencilOperation(desc.backZFail);
}

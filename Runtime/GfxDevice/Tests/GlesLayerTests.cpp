// The OpenGL ES layer against a recording entry-point table: parsing, levels,
// loading, capability rules, translation tables and the call layer's cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/GlesRecordingApi.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/GlesCapabilities.h"
#include "Runtime/GfxDevice/opengles/GlesEntryPointLoading.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

namespace
{
    // Replaces the global extension bits with those of the given names. The names are copied into
    // a static vector and the list is built again from that copy, so the strings the list was
    // built from outlive this call, until the next call replaces them.
    void ParseNames(std::vector<std::string> names)
    {
        GLExtensionList list;
        for (const std::string& n : names)
            list.emplace_back(n);
        static std::vector<std::string> s_Keep;
        s_Keep = names;
        list.clear();
        for (const std::string& n : s_Keep)
            list.emplace_back(n);
        ParseGLExtensionBits(list);
    }

    // Counts over the full id range, so that a test can also notice a bit that should not be set.
    int CountGLBits()
    {
        int n = 0;
        for (int i = 0; i < kGLExtensionCount; ++i)
            n += HasGLExtension((GLExtensionId)i);
        return n;
    }

    int CountWebGLBits()
    {
        int n = 0;
        for (int i = 0; i < kWebGLExtensionCount; ++i)
            n += HasWebGLExtension((WebGLExtensionId)i);
        return n;
    }

    // A call layer over a recording table with capabilities set by the test.
    struct RecordingLayer
    {
        // Declared before the layer, so it is constructed first and destroyed after the layer
        // whose entry-point table it fills.
        GlesRecorder recorder;
        CallLayerGLES layer;
        GraphicsCaps caps;

        // Levels are plain numbers here: 1 is ES 2.0, 2 is ES 3.0, 4 is the highest ES level used
        // and 12 is desktop 4.5. The order matters: the translation tables are filled last because
        // they are derived from the capabilities set above them.
        explicit RecordingLayer(GLContextLevel level = 4)
        {
            recorder.Install(layer.api);
            layer.SetCaps(&caps);
            caps.gles.glesLevel = level;
            caps.gles.isES = IsGLESLevel(level);
            caps.gles.maxTextureUnits = 16;
            caps.gles.maxUniformBufferBindings = 64;
            caps.gles.hasCopyBuffer = true;
            caps.gles.genericBufferTargetIndex = kGLBufferCopyWrite;
            // At level 1 this is false, so textures there take the mutable allocation path.
            caps.gles.hasTextureStorage = level >= 2;
            caps.gles.hasSeparateReadDrawFramebuffers = true;
            FillTranslationTables(layer.tables, caps, level);
        }
        // Must be called after a test changes a capability that the tables depend on, such as
        // texture storage or separate framebuffer targets; changing the field alone leaves the old
        // table entries in use.
        void Refill() { FillTranslationTables(layer.tables, caps, caps.gles.glesLevel); }
    };
}

TEST(GlesExtensions, ParsingMatchesWholeNamesIntoTheirOwnSet)
{
    struct Case
    {
        std::vector<std::string> names;
        std::vector<int> glBits;
        std::vector<int> webBits;
    };
    // A name lands in one set only: with the GL_ or GLX_ prefix in the first, and as a bare EXT_
    // or WEBGL_ name in the second. The last row holds near misses, namely a name cut short, a
    // lone prefix, an empty name, wrong case and one letter too many, and none of them may match.
    const Case cases[] = {
        {{"GL_OES_texture_float_linear"}, {kGL_OES_texture_float_linear}, {}},
        {{"GLX_MESA_query_renderer"}, {103}, {}},
        {{"EXT_sRGB"}, {}, {2}},
        {{"GL_EXT_sRGB", "WEBGL_depth_texture"}, {75}, {kWEBGL_depth_texture}},
        {{"GL_OES_texture_float_linea", "GL_", "", "gl_KHR_debug", "GL_KHR_debugX"}, {}, {}},
    };
    for (const Case& c : cases)
    {
        ParseNames(c.names);
        // The count and the per-bit checks work together: the bits listed are set, and the equal
        // count proves that no others are. It also shows that each parse starts from an empty set,
        // since bits left by an earlier row would raise the count.
        EXPECT_EQ(CountGLBits(), (int)c.glBits.size()) << c.names[0];
        EXPECT_EQ(CountWebGLBits(), (int)c.webBits.size()) << c.names[0];
        for (int bit : c.glBits)
            EXPECT_TRUE(HasGLExtension((GLExtensionId)bit)) << bit;
        for (int bit : c.webBits)
            EXPECT_TRUE(HasWebGLExtension((WebGLExtensionId)bit)) << bit;
    }
    EXPECT_FALSE(HasGLExtension(kGL_OES_texture_float));
    // The bits are global, so a test that parses names clears them before it ends; otherwise later
    // tests would see these extensions.
    ClearGLExtensionBits();
    EXPECT_EQ(CountGLBits() + CountWebGLBits(), 0);
}

TEST(GlesExtensions, SingleStringSplitsAtBlanksAndTheListJoinsWithLeadingBlanks)
{
    GLExtensionList list;
    // Leading, repeated and trailing blanks must not produce empty entries, hence exactly two
    // names.
    SplitGLExtensionString("  GL_OES_texture_float_linear   GL_KHR_debug ", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], "GL_OES_texture_float_linear");
    // The join puts a blank before each name and not between names, so the result starts with one,
    // while an empty list gives an empty string.
    EXPECT_EQ(JoinGLExtensionList(list), core::string(" GL_OES_texture_float_linear GL_KHR_debug"));
    EXPECT_TRUE(JoinGLExtensionList(GLExtensionList()).empty());

    // The ES 2.0 query compares whole names only.
    GlesRecorder recorder;
    GlesApi api;
    recorder.Install(api);
    recorder.strings[GL_EXTENSIONS] = "GL_OES_texture_float_linear GL_KHR_debug";
    // This name is a prefix of the listed GL_OES_texture_float_linear, so a plain substring search
    // would wrongly find it.
    EXPECT_FALSE(GlesHasExtension(api, 1, "GL_OES_texture_float"));
    EXPECT_TRUE(GlesHasExtension(api, 1, "GL_KHR_debug"));
    // Once the recorder holds no extension string, the name that was found a moment ago counts as
    // absent.
    recorder.strings.erase(GL_EXTENSIONS);
    EXPECT_FALSE(GlesHasExtension(api, 1, "GL_KHR_debug"));
}

TEST(GlesExtensions, LevelNamesAndVersions)
{
    // The display names carry their own leading blank, so they can be appended directly to other
    // text. Level 0 has a name but no version number.
    EXPECT_STREQ(GetGLLevelDisplayName(2), " <OpenGL ES 3.0>");
    EXPECT_STREQ(GetGLLevelDisplayName(12), " <OpenGL 4.5>");
    EXPECT_STREQ(GetGLLevelDisplayName(0), " <OpenGL>");
    {
        // The switch adds its remark to the name of an ES level but leaves the name of level 0
        // alone.
        ScopedGlesSwitches clamped({"force-clamped"});
        EXPECT_STREQ(GetGLLevelDisplayName(4), " <OpenGL ES 3.1 AEP (no extensions)>");
        EXPECT_STREQ(GetGLLevelDisplayName(0), " <OpenGL>");
    }
    const GLLevelVersion* v = GetGLLevelVersion(8);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 4);
    EXPECT_EQ(v->minor, 1);
    EXPECT_EQ(v->featureMask, 0x133FFFu);
    // Levels 0 and 13 have no version record, so a caller must be ready for a null pointer.
    EXPECT_EQ(GetGLLevelVersion(0), nullptr);
    EXPECT_EQ(GetGLLevelVersion(13), nullptr);
}

TEST(GlesCapabilities, VersionStringGivesGlesVersionDriverAndDescription)
{
    struct Case
    {
        const char* version;
        int gles;
        const char* driver;
        const char* description;
    };
    // For an ES string the number is the major version alone, so 3.2 gives 3, and the driver is
    // the single word after the version, so "Mesa 22.3.6" gives "Mesa". Desktop strings give 0 and
    // "n/a" even when they name a driver. The description gains the prefix "OpenGL " only when the
    // string does not already start with it, which leaves just the prefix for an empty string.
    const Case cases[] = {
        {"OpenGL ES 3.0 V@415.0", 3, "V@415.0", "OpenGL ES 3.0 V@415.0"},
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa", "OpenGL ES 3.2 Mesa 22.3.6"},
        {"OpenGL ES 2.0", 2, "n/a", "OpenGL ES 2.0"},
        {"4.5 (Core Profile) Mesa 22.3.6", 0, "n/a", "OpenGL 4.5 (Core Profile) Mesa 22.3.6"},
        {"", 0, "n/a", "OpenGL "},
        {"OpenGL 4.5", 0, "n/a", "OpenGL 4.5"},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that an expected 0 proves the parser wrote the result.
        int gles = -1;
        core::string driver, description;
        ParseGLVersionString(c.version, gles, driver, description);
        EXPECT_EQ(gles, c.gles) << c.version;
        EXPECT_STREQ(driver.c_str(), c.driver) << c.version;
        EXPECT_STREQ(description.c_str(), c.description) << c.version;
    }
}

TEST(GlesCapabilities, TheLevelUsedIsTheSmallerOfRequestAndContext)
{
    struct Case
    {
        int requested, major, minor, expected;
    };
    // The request also selects the family in which the context version is looked up. With request
    // 12, a 3.1 context is desktop level 5 and 3.3 is level 6; with request 4, a 3.0 context is ES
    // level 2. The smaller level wins, so request 6 on a 4.5 context stays at 6.
    const Case cases[] = {{4, 3, 0, 2}, {4, 3, 2, 4}, {3, 2, 0, 1}, {12, 4, 1, 8}, {12, 3, 1, 5}, {12, 3, 3, 6}, {6, 4, 5, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampGLContextLevel(c.requested, c.major, c.minor), c.expected) << c.requested << " " << c.major << "." << c.minor;

    // Through the detection: a driver that answers 3.0 runs a request of 4 at level 2.
    RecordingLayer r;
    r.recorder.integers[GL_MAJOR_VERSION] = 3;
    r.recorder.integers[GL_MINOR_VERSION] = 0;
    r.recorder.strings[GL_VERSION] = "OpenGL ES 3.0 test";
    ConsoleCapture console;
    // The level is both input and output: detection lowers it in place, and the same value must
    // end up in the capabilities.
    GLContextLevel level = 4;
    DetectGLESCapabilities(r.layer, r.caps, level, GLExtensionList());
    EXPECT_EQ(level, 2);
    EXPECT_EQ(r.caps.gles.glesLevel, 2);
    EXPECT_EQ(r.caps.gles.rendererFeatureMask & 0x100000u, 0u);
    // The list passed in is empty and the recorder was given no GL_EXTENSIONS string, so the
    // failed query is reported once and detection still completes.
    EXPECT_EQ(console.Count("glGetString(GL_EXTENSIONS) - failure\n"), 1u);
}

TEST(GlesCapabilities, ClampedES2UsesNoExtensionFeatures)
{
    // Both rows below run with these same bits set, so the switch is the only thing that can make
    // their results differ.
    ParseNames({"GL_ARB_compute_shader", "GL_ARB_shader_image_load_store", "GL_ARB_shader_storage_buffer_object",
                "GL_ARB_uniform_buffer_object", "GL_NV_draw_instanced", "GL_EXT_draw_instanced",
                "GL_APPLE_framebuffer_multisample", "GL_ARB_framebuffer_object", "GL_EXT_multisampled_render_to_texture"});
    struct Case
    {
        std::vector<std::string> switches;
        bool compute, instancing, msaa;
    };
    const Case cases[] = {{{}, true, true, true}, {{"force-clamped"}, false, false, false}};
    for (const Case& c : cases)
    {
        ScopedGlesSwitches switches(c.switches);
        RecordingLayer r(1);
        // Gives the driver a usable sample count, so that a false hasMSAA in the clamped row comes
        // from the switch and not from a missing limit.
        r.recorder.integers[GL_MAX_SAMPLES] = 4;
        ConsoleCapture console;
        GLContextLevel level = 1;
        DetectGLESCapabilities(r.layer, r.caps, level, GLExtensionList());
        EXPECT_EQ(level, 1);
        EXPECT_EQ(r.caps.gles.hasCompute, c.compute);
        // The feature mask has to agree with the capability flag; bit 0x4000 follows hasCompute in
        // both rows.
        EXPECT_EQ((r.caps.gles.rendererFeatureMask & 0x4000u) != 0, c.compute);
        EXPECT_EQ(r.caps.gles.hasInstancing, c.instancing);
        EXPECT_EQ(r.caps.gles.hasMSAA, c.msaa);
        EXPECT_EQ(r.caps.gles.hasMultisampledRenderToTexture, c.msaa);
    }
    ClearGLExtensionBits();
}

TEST(GlesCapabilities, VendorFlagsFromTheRendererString)
{
    struct Case
    {
        const char* renderer;
        int instancingArraySize;
        bool mali, amd;
    };
    // Only the Adreno row gets an array size of 128; the others get 2. The Mali row also turns on
    // binding buffers to their own targets, and "ATI" is enough to set the AMD flag.
    const Case cases[] = {{"Adreno (TM) 540", 128, false, false}, {"Mali-G76", 2, true, false}, {"ATI Radeon", 2, false, true},
                          {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, false, false}};
    for (const Case& c : cases)
    {
        // A new layer for each row keeps flags found for one renderer from carrying over to the
        // next.
        RecordingLayer r;
        r.recorder.strings[GL_RENDERER] = c.renderer;
        // Version 3.2 supports the requested level 4, so no clamping interferes with the vendor
        // checks.
        r.recorder.integers[GL_MAJOR_VERSION] = 3;
        r.recorder.integers[GL_MINOR_VERSION] = 2;
        ConsoleCapture console;
        GLContextLevel level = 4;
        DetectGLESCapabilities(r.layer, r.caps, level, GLExtensionList());
        EXPECT_EQ(r.caps.gles.instancingArraySize, c.instancingArraySize) << c.renderer;
        EXPECT_EQ(r.caps.gles.isMaliGpu, c.mali) << c.renderer;
        EXPECT_EQ(r.caps.gles.bindBuffersToOwnTargets, c.mali) << c.renderer;
        EXPECT_EQ(r.caps.gles.isAmdGpu, c.amd) << c.renderer;
        // Forced on every device, with the framebuffer-discard quirk it brings.
        EXPECT_TRUE(r.caps.gles.isPvrGpu) << c.renderer;
        EXPECT_TRUE(r.caps.gles.disableFramebufferDiscardQuirk) << c.renderer;
        EXPECT_FALSE(r.caps.gles.useFramebufferDiscardQuirkPath) << c.renderer;
    }
}

TEST(GlesEntryPoints, ExtensionSlotsLoadOnlyUnderTheirCondition)
{
    // Only the names listed here resolve. The loader takes no resolver argument, so this object
    // has to be constructed before the first load and stay alive through the last one.
    GlesRecordingResolver resolver({"glBindVertexArray", "glBindVertexArrayOES", "glRenderbufferStorageMultisample",
                                    "glRenderbufferStorageMultisampleEXT", "glCompressedTexImage3D", "glCompressedTexImage3DOES",
                                    "glDebugMessageInsertKHR", "glTexImage3DOES"});
    struct Case
    {
        GLContextLevel level;
        std::vector<std::string> extensions;
        const char* bindVertexArray;
        const char* renderbufferMultisample;
        const char* compressed3D;
        const char* debugInsert;
    };
    const Case cases[] = {
        // The core slot stays; the OES name is only a fallback.
        {2, {"GL_OES_vertex_array_object"}, "glBindVertexArray", "glRenderbufferStorageMultisample", "glCompressedTexImage3D", nullptr},
        // The EXT name replaces even a resolved core function.
        {2, {"GL_EXT_multisampled_render_to_texture", "GL_KHR_debug"}, "glBindVertexArray", "glRenderbufferStorageMultisampleEXT",
         "glCompressedTexImage3D", "glDebugMessageInsertKHR"},
        // ES 2.0: compressed 3D images only with the OES 3D-texture extension.
        {1, {}, "glBindVertexArray", "glRenderbufferStorageMultisample", nullptr, nullptr},
        {1, {"GL_OES_texture_3D"}, "glBindVertexArray", "glRenderbufferStorageMultisample", "glCompressedTexImage3DOES", nullptr},
    };
    for (const Case& c : cases)
    {
        ParseNames(c.extensions);
        // Each row loads into a new table, so a slot cannot keep an address from the row before.
        GlesApi api;
        LoadGLEntryPoints(api, c.level);
        // A null name in the table means that the slot must stay null. In the first row, for
        // instance, the debug entry resolves but its extension is not listed, so it is not loaded.
        auto expected = [&](const char* name) { return name != nullptr ? resolver.AddressOf(name) : nullptr; };
        EXPECT_EQ(reinterpret_cast<void*>(api.glBindVertexArray), expected(c.bindVertexArray)) << c.level;
        EXPECT_EQ(reinterpret_cast<void*>(api.glRenderbufferStorageMultisample), expected(c.renderbufferMultisample)) << c.level;
        EXPECT_EQ(reinterpret_cast<void*>(api.glCompressedTexImage3D), expected(c.compressed3D)) << c.level;
        EXPECT_EQ(reinterpret_cast<void*>(api.glDebugMessageInsert), expected(c.debugInsert)) << c.level;
        // This name is not in the resolver's list, so loading leaves the slot null; code that
        // calls through the table has to know which slots can be empty.
        EXPECT_EQ(api.glDrawArrays, nullptr);
    }
    ClearGLExtensionBits();
}

TEST(GlesTranslationTables, FormatsSamplersAndTheReverseMap)
{
    GraphicsCaps caps;
    TranslationTablesGLES t;
    caps.gles.hasTextureStorage = true;
    caps.gles.hasTextureSwizzle = true;
    caps.gles.hasPackedDepthStencil = true;
    caps.gles.has24BitDepth = true;
    FillTranslationTables(t, caps, 4);
    struct Case
    {
        int format;
        uint32_t internal, external, type;
    };
    // Different format numbers may share one GL format: 60 and 11 both give GL_RGB8_SNORM, and 62
    // and 15 both give GL_RGB8UI. Compressed format 130 has no external format or type, because GL
    // takes compressed data without them, so both are 0.
    const Case es3[] = {{60, GL_RGB8_SNORM, GL_RGB, GL_BYTE}, {11, GL_RGB8_SNORM, GL_RGB, GL_BYTE},
                        {62, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE}, {15, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
                        {92, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8}, {130, GL_COMPRESSED_RGBA_ASTC_4x4, 0, 0}};
    for (const Case& c : es3)
    {
        const GLFormatEntry* e = GetFormatEntry(t, c.format);
        EXPECT_EQ(e->internalFormat, c.internal) << c.format;
        EXPECT_EQ(e->format, c.external) << c.format;
        EXPECT_EQ(e->type, c.type) << c.format;
        EXPECT_EQ(e->flags, kGLFormatImmutableStorage) << c.format;
    }

    // ES 2.0 without immutable storage, with sRGB textures: both formats equal.
    GraphicsCaps es2;
    es2.gles.hasSRGBTextures = true;
    // Fills the same table object again, so the fill must overwrite whatever the level 4 run left
    // in it.
    FillTranslationTables(t, es2, 1);
    EXPECT_EQ(GetFormatEntry(t, 4)->internalFormat, (uint32_t)GL_SRGB_ALPHA_EXT);
    EXPECT_EQ(GetFormatEntry(t, 4)->format, (uint32_t)GL_SRGB_ALPHA_EXT);
    EXPECT_EQ(GetFormatEntry(t, 4)->flags, 0u);
    // ES 2.0 gets half floats from an extension whose type constant has another value than the
    // core GL_HALF_FLOAT, so the level decides which one is used.
    EXPECT_EQ(GetVertexFormatEntry(t, 1).type, (uint32_t)GL_HALF_FLOAT_OES);

    // Without texture swizzle: BGRA external format, RGBA8 at desktop levels.
    GraphicsCaps noSwizzle;
    FillTranslationTables(t, noSwizzle, 12);
    EXPECT_EQ(GetFormatEntry(t, 59)->format, (uint32_t)GL_BGRA_EXT);
    EXPECT_EQ(GetFormatEntry(t, 59)->internalFormat, (uint32_t)GL_RGBA8);
    FillTranslationTables(t, noSwizzle, 2);
    EXPECT_EQ(GetFormatEntry(t, 59)->internalFormat, (uint32_t)GL_BGRA_EXT);

    // -1 means that the GL type has no matching dimension. Callers must check for it before using
    // the result as an index.
    EXPECT_EQ(GetSamplerTypeDimension(t, GL_SAMPLER_2D_ARRAY_SHADOW), -1);
    EXPECT_EQ(GetSamplerTypeDimension(t, GL_SAMPLER_CUBE_SHADOW), 4);
    EXPECT_EQ(GetSamplerTypeDimension(t, GL_UNSIGNED_INT_SAMPLER_BUFFER), 7);
    EXPECT_EQ(GetTextureDimension(t, GL_TEXTURE_2D_MULTISAMPLE_ARRAY), 5);
    EXPECT_EQ(GetTextureDimension(t, GL_RENDERBUFFER), -1);
    EXPECT_EQ(GraphicsFormatFromGLInternalFormat(GL_RGBA8), 8);
    // 8 is the answer for GL_RGBA8 and also the fallback for unknown values, so a caller cannot
    // tell the two apart. The sRGB ETC2 format below gives 8 as well, although it is a real GL
    // format.
    EXPECT_EQ(GraphicsFormatFromGLInternalFormat(0x12345), 8);
    EXPECT_EQ(GraphicsFormatFromGLInternalFormat(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2), 124);
    EXPECT_EQ(GraphicsFormatFromGLInternalFormat(GL_COMPRESSED_SRGB8_ETC2), 8);
    EXPECT_EQ(TranslateTopology(2), 0u);
    EXPECT_EQ(TranslateCompareFunction(0), (GLenum)GL_ALWAYS);
    EXPECT_EQ(TranslateBlendOperation(35), (GLenum)GL_HSL_LUMINOSITY);
    // 35 is the last operation with a translation; the next number gives 0 and not a neighbouring
    // equation.
    EXPECT_EQ(TranslateBlendOperation(36), 0u);
}

TEST(GlesCallLayer, FramebufferZeroTwiceIssuesOneBindEvenWhileNotCaching)
{
    RecordingLayer r;
    r.layer.BindFramebuffer(0, GLContextObject{0, 7});
    r.layer.BindFramebuffer(0, GLContextObject{0, 7});
    // A new layer already counts framebuffer 0 as bound, so neither call reaches GL.
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glBindFramebuffer), 0u);
    // The handle must be that of the current context, or the name would not go out as 5.
    r.layer.BindFramebuffer(0, GLContextObject{5, r.layer.GetCurrentContextHandle()});
    r.layer.BindFramebuffer(0, GLContextObject{0, 7});
    r.layer.BindFramebuffer(0, GLContextObject{0, 7});
    // One bind is for framebuffer 5 and one for the return to 0; the repeated 0 is dropped.
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glBindFramebuffer), 2u);

    // A framebuffer of another context goes out as an invalid name.
    r.recorder.Clear();
    r.layer.BindFramebuffer(1, GLContextObject{9, 12345});
    ASSERT_EQ(r.recorder.Count(kGlesSlot_glBindFramebuffer), 1u);
    EXPECT_EQ(r.recorder.calls[0].args[0], (uint64_t)GL_READ_FRAMEBUFFER);
    EXPECT_EQ(r.recorder.calls[0].args[1], 0xFFFFFFFFu);

    // Without separate targets the draw bind is the read bind too.
    r.caps.gles.hasSeparateReadDrawFramebuffers = false;
    // The bind targets come from the translation tables, so the changed capability takes effect
    // only after this call.
    r.Refill();
    r.layer.BindFramebuffer(0, GLContextObject{3, r.layer.GetCurrentContextHandle()});
    // Index 1 is the read binding. It has to follow the draw bind here, or a later read bind would
    // be compared with a stale name.
    EXPECT_EQ(r.layer.GetFramebufferBinding(1).name, 3u);
}

TEST(GlesCallLayer, DeletingABufferReleasesEveryBindingHoldingIt)
{
    RecordingLayer r;
    uint32_t name = r.layer.CreateGLBuffer(kGLBufferUniform, 64, nullptr, GL_DYNAMIC_DRAW);
    // 63 is the last index under the limit of 64, so the deletion has to search the whole range of
    // bindings to find it.
    r.layer.BindUniformBuffer(63, name);
    r.recorder.Clear();
    const uint32_t deleted = name;
    r.layer.DeleteGLBuffer(name);
    // The name is passed by reference and becomes the invalid name, so the caller cannot go on
    // using the deleted buffer by accident.
    EXPECT_EQ(name, 0xFFFFFFFFu);
    // Find gives a call's position in the log, negative when there is none. It compares only the
    // leading arguments given, so the list may be shorter than the call's own. Positions can be
    // compared to check the order of calls, as done below.
    const int unbind = r.recorder.Find(kGlesSlot_glBindBufferBase, {GL_UNIFORM_BUFFER, 63, 0});
    const int remove = r.recorder.Find(kGlesSlot_glDeleteBuffers, {1});
    ASSERT_GE(unbind, 0);
    ASSERT_GE(remove, 0);
    EXPECT_LT(unbind, remove);
    EXPECT_EQ(r.layer.GetUniformBufferBinding(63), 0u);
    (void)deleted;

    // Bound nowhere (the buffer upload's copy-write binding released first).
    uint32_t other = r.layer.CreateGLBuffer(kGLBufferArray, 16, nullptr, GL_STATIC_DRAW);
    r.layer.UnbindBuffer(kGLBufferCopyWrite);
    r.recorder.Clear();
    r.layer.DeleteGLBuffer(other);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glBindBuffer) + r.recorder.Count(kGlesSlot_glBindBufferBase), 0u);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glDeleteBuffers), 1u);
    // Neither 0 nor the invalid name is a buffer, so the delete count stays at 1. Deleting the
    // same variable twice is therefore harmless.
    uint32_t none = 0, invalid = 0xFFFFFFFFu;
    r.layer.DeleteGLBuffer(none);
    r.layer.DeleteGLBuffer(invalid);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glDeleteBuffers), 1u);
}

TEST(GlesCallLayer, CullModesAndContextHandle)
{
    RecordingLayer r;
    // Mode 3 issues no GL call at all on a new layer.
    r.layer.ApplyCullMode(3);
    EXPECT_TRUE(r.recorder.calls.empty());
    r.layer.ApplyCullMode(1);
    r.layer.ApplyCullMode(0);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glCullFace), 1u);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glDisable), 1u);
    EXPECT_FALSE(r.layer.IsCapEnabled(kGLCapCullFace));
    // Culling is already off, so the repeated mode 0 must come from the cache and leave the count
    // at 1.
    r.layer.ApplyCullMode(0);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glDisable), 1u);

    EXPECT_TRUE(r.layer.SetCurrentContextHandle(42));
    // The invalid handle is refused and the handle set before stays current.
    EXPECT_FALSE(r.layer.SetCurrentContextHandle(kInvalidGLContextHandle));
    EXPECT_EQ(r.layer.GetCurrentContextHandle(), 42u);
}

TEST(GlesCallLayer, CheckGLErrorsReportsElevenAndLeavesTheRest)
{
    RecordingLayer r;
    // Queues 12 errors, one of the first kind and then eleven of the second, which is more than
    // one check will read.
    for (int i = 0; i < 12; ++i)
        r.recorder.errors.push_back(i == 0 ? GL_INVALID_ENUM : GL_OUT_OF_MEMORY);
    GfxLogCapture log;
    ConsoleCapture console;
    // The result is false when errors were found. The limit keeps a driver that reports errors
    // without end from locking up the loop.
    EXPECT_FALSE(CheckGLErrors(r.layer, "OPENGL NATIVE PLUG-IN ERROR", "file.cpp", 7));
    ASSERT_EQ(log.messages.size(), 11u);
    EXPECT_EQ(log.messages[0], "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range");
    EXPECT_EQ(log.messages[1], "OPENGL NATIVE PLUG-IN ERROR: GL_OUT_OF_MEMORY: Not enough memory left to execute command");
    EXPECT_EQ(console.Count("GLES: error count exceeds 10, stop reporting errors\n"), 1u);
    // Eleven of the 12 errors were read, so one is left for the next check.
    EXPECT_EQ(r.recorder.errors.size(), 1u);
    // A null prefix also drops the colon that would follow it. This call takes the last error, so
    // the check after it finds an empty queue and returns true.
    EXPECT_FALSE(CheckGLErrors(r.layer, nullptr, "", 0));
    EXPECT_EQ(log.messages.back(), "GL_OUT_OF_MEMORY: Not enough memory left to execute command");
    EXPECT_TRUE(CheckGLErrors(r.layer, nullptr, "", 0));
}

TEST(GlesTextures, StorageLevelsCubeFacesAndTheMissingCompressed3DEntry)
{
    RecordingLayer r;
    r.caps.gles.canSetMaxLevel = true;
    const uint32_t name = GenTexture(r.layer);
    // 4x4 blocks: the levels below one block are not allocated.
    EXPECT_EQ(AllocateTextureStorage(r.layer, name, GL_TEXTURE_2D, 124, 9, 1, 256, 256, 1), 7);
    // Halving 256 until one 4-texel block is left gives 256, 128, 64, 32, 16, 8 and 4, which is 7
    // levels and not the 9 asked for, so the highest index is 6. Without this limit the texture
    // would be incomplete when sampled with mipmaps.
    EXPECT_GE(r.recorder.Find(kGlesSlot_glTexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 6}), 0);
    EXPECT_GE(r.recorder.Find(kGlesSlot_glTexStorage2D, {GL_TEXTURE_2D, 7}), 0);
    // Format 8 has no blocks, so all nine levels from 256 down to 1 are kept.
    EXPECT_EQ(AllocateTextureStorage(r.layer, name, GL_TEXTURE_2D, 8, 9, 1, 256, 256, 1), 9);
    // Storage that exists already: nothing set, nothing allocated.
    r.recorder.Clear();
    r.caps.gles.canQueryImmutability = true;
    r.recorder.textureParameters[GL_TEXTURE_IMMUTABLE_FORMAT] = 1;
    EXPECT_EQ(AllocateTextureStorage(r.layer, name, GL_TEXTURE_2D, 8, 9, 1, 256, 256, 1), 9);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glTexParameteri) + r.recorder.Count(kGlesSlot_glTexStorage2D), 0u);
    // Removes the immutable answer, or the allocations below would be skipped as already done.
    r.recorder.textureParameters.clear();

    // Mutable cube: six faces in order.
    r.caps.gles.hasTextureStorage = false;
    // How a format is allocated is stored in its table entry, so the tables must be filled again
    // for the mutable path to be taken.
    r.Refill();
    r.recorder.Clear();
    AllocateTextureStorage(r.layer, name, GL_TEXTURE_CUBE_MAP, 8, 1, 1, 32, 32, 1);
    const std::vector<GlesCall> faces = r.recorder.Of(kGlesSlot_glTexImage2D);
    ASSERT_EQ(faces.size(), 6u);
    // The six face targets are consecutive values starting at positive X, so face i is the base
    // plus i.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(faces[(size_t)i].args[0], (uint64_t)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i));

    // A mutable compressed array without the compressed 3D entry is refused.
    r.layer.api.glCompressedTexImage3D = nullptr;
    GfxLogCapture log;
    EXPECT_EQ(CreateTexture(r.layer, GL_TEXTURE_2D_ARRAY, 124, 1, 1, 64, 64, 4), 0u);
    EXPECT_EQ(log.messages.size(), 1u);
    // Puts the recording function back in the slot, so the same request now succeeds. One level
    // with four layers takes a single upload, since the layers are the depth of the 3D call.
    r.layer.api.glCompressedTexImage3D = &GlesRecorder::Recorder<kGlesSlot_glCompressedTexImage3D, decltype(r.layer.api.glCompressedTexImage3D)>::Call;
    r.recorder.Clear();
    EXPECT_NE(CreateTexture(r.layer, GL_TEXTURE_2D_ARRAY, 124, 1, 1, 64, 64, 4), 0u);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glCompressedTexImage3D), 1u);
}

TEST(GlesTextures, UnitsSparseSizesAndSamplerKeys)
{
    RecordingLayer r;
    TextureUnitCacheGLES units;
    units.hasCompute = true;
    GfxLogCapture log;
    // The layer allows 16 units, so the valid range is 0 to 15. Unit 16 is refused with a message
    // and without touching GL.
    BindTextureForDraw(r.layer, units, 5, GL_TEXTURE_2D, 16, 0);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "OpenGL Error: Invalid texture unit!");
    EXPECT_TRUE(r.recorder.calls.empty());

    BindTextureForDraw(r.layer, units, 5, GL_TEXTURE_2D, 3, MakeSamplerKey(2, 1, 1, 0));
    BindTextureForDraw(r.layer, units, 5, GL_TEXTURE_2D, 3, MakeSamplerKey(2, 1, 1, 0));
    // This is one more than the highest unit used, so unit 3 gives 4 although units 0 to 2 are
    // empty.
    EXPECT_EQ(units.unitsInUse, 4);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glBindTexture), 1u);
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glGenSamplers), 1u);
    ForgetTextureInUnits(r.layer, units, 5);
    BindTextureForDraw(r.layer, units, 5, GL_TEXTURE_2D, 3, MakeSamplerKey(2, 1, 1, 0));
    // Forgetting a texture clears it from the units but keeps the samplers. They are found by key,
    // so the same key creates no second one.
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glGenSamplers), 1u);

    // The sparse tile must divide the size.
    r.recorder.internalFormatAnswers[kGL_VIRTUAL_PAGE_SIZE_X] = 128;
    r.recorder.internalFormatAnswers[kGL_VIRTUAL_PAGE_SIZE_Y] = 128;
    // Drops the message from the unit check, so the count below covers only the sparse texture.
    log.messages.clear();
    int tileW = 0, tileH = 0, levels = 0;
    EXPECT_FALSE(CreateSparseTexture(r.layer, GL_TEXTURE_2D, 8, 1, 250, 256, tileW, tileH, levels));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 128x128; trying to create texture of size 250x256");
    // 256 is 2 x 128 and passes, whereas 250 leaves a remainder of 122 and was refused above.
    EXPECT_TRUE(CreateSparseTexture(r.layer, GL_TEXTURE_2D, 8, 1, 256, 256, tileW, tileH, levels));
}

TEST(GlesBuffers, UniformWriteOfEqualBytesCausesNoUpload)
{
    RecordingLayer r;
    // The pool and the list are not handed a layer, so it has to be made current before they are
    // used. The inner block destroys both while the layer is still current; only then is it unset.
    SetCurrentCallLayer(&r.layer);
    {
        BufferPoolGLES pool;
        ConstantBufferListGLES list(pool);
        const float values[4] = {1, 2, 3, 4};
        const int index = list.FindOrCreate(7ull | (16ull << 32), values, 16);
        list.SetSlot(index, 2);
        list.Flush();
        EXPECT_FALSE(list.IsDirty(index));
        r.recorder.Clear();
        // Writes the value 2 at byte 4, where the buffer already holds 2. The bytes are compared
        // before the buffer is marked, so it stays clean and the flush has nothing to upload.
        list.Write(index, 4, &values[1], 4);
        EXPECT_FALSE(list.IsDirty(index));
        list.Flush();
        EXPECT_EQ(r.recorder.Count(kGlesSlot_glBufferData) + r.recorder.Count(kGlesSlot_glBufferSubData), 0u);
        const float other = 9;
        list.Write(index, 4, &other, 4);
        EXPECT_TRUE(list.IsDirty(index));
        // Four bytes at offset 14 would end at 18, beyond the 16-byte buffer. Together with the
        // valid write before it, the flush still makes exactly one upload.
        list.Write(index, 14, &other, 4);
        list.Flush();
        EXPECT_EQ(r.recorder.Count(kGlesSlot_glBufferData) + r.recorder.Count(kGlesSlot_glBufferSubData), 1u);
    }
    SetCurrentCallLayer(nullptr);
}

TEST(GlesDraws, LinkFailureAndProgramDeletion)
{
    RecordingLayer r;
    GfxLogCapture log;
    uint32_t program = CreateProgramWithShaders(r.layer, 1, 0, 0, 0, 2);
    // Shader names of 0 stand for unused stages and are skipped, so only shaders 1 and 2 are
    // attached.
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glAttachShader), 2u);
    // Makes the program current, so that its deletion after the failed link must also reset the
    // cached current program. Otherwise the cache would go on holding a dead name.
    r.layer.UseProgram(program);
    r.recorder.linkStatus = 0;
    r.recorder.infoLog = "bad varying";
    EXPECT_FALSE(CheckProgramLinked(r.layer, program));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "-------- GLSL link error: bad varying\n\n");
    EXPECT_EQ(program, 0xFFFFFFFFu);
    EXPECT_EQ(r.layer.GetProgram(), 0u);
    // With an empty log the message is a fixed text, so a failed link is never reported as a blank
    // line.
    r.recorder.infoLog.clear();
    uint32_t second = CreateProgramWithShaders(r.layer, 1, 0, 0, 0, 2);
    EXPECT_FALSE(CheckProgramLinked(r.layer, second));
    EXPECT_EQ(log.messages.back(), "-------- GLSL link failed, no info log provided.");

    // Unsupported features degrade the draw.
    r.caps.gles.has32BitIndices = false;
    DrawElements(r.layer, 0, 0, 3, 0, 1, 4);
    EXPECT_EQ(log.messages.back(), "OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
    DrawElements(r.layer, 0, 0, 3, 5, 2, 2);
    // The count of one covers both draws, so it also proves that the draw with 4-byte indices
    // never reached GL. The one with 2-byte indices goes out through the plain entry point.
    ASSERT_EQ(r.recorder.Count(kGlesSlot_glDrawElements), 1u);
    EXPECT_EQ(r.recorder.Of(kGlesSlot_glDrawElements)[0].args[2], (uint64_t)GL_UNSIGNED_SHORT);
}

TEST(GlesTranslationTables, BlendAndStencilDescriptionsInGLTerms)
{
    GfxBlendDesc blend = {};
    // Source factor 1 with destination 0 and operation 0 writes the source unchanged, so no target
    // needs blending and blendUsed stays false.
    for (GfxBlendTargetDesc& t : blend.targets)
        t = GfxBlendTargetDesc{15, 1, 0, 1, 0, 0, 0, 0};
    GLBlendState gl;
    ConvertBlendState(blend, gl);
    EXPECT_FALSE(gl.blendUsed);
    EXPECT_EQ(gl.targets[0].srcColor, GL_ONE);
    EXPECT_EQ(gl.targets[0].mode, 0);

    struct Case
    {
        uint8_t colorOp, alphaOp;
        uint16_t mode;
    };
    // The mode combines flags from both operations: 3 or 4 in either one gives 1, and 21 or 35
    // gives 2. The pair {4, 35} therefore gives 1 | 2 = 3, while {1, 2} adds no flag and gives 0.
    const Case cases[] = {{3, 0, 1}, {0, 4, 1}, {21, 0, 2}, {4, 35, 3}, {1, 2, 0}};
    for (const Case& c : cases)
    {
        blend.targets[5].colorOp = c.colorOp;
        blend.targets[5].alphaOp = c.alphaOp;
        ConvertBlendState(blend, gl);
        EXPECT_EQ(gl.targets[5].mode, c.mode) << (int)c.colorOp << " " << (int)c.alphaOp;
        // One target that blends is enough to set the flag. This holds even for the row whose mode
        // is 0, since its operations still differ from plain replacement.
        EXPECT_TRUE(gl.blendUsed);
    }

    // After the enable flag and the read and write masks come function, pass, fail and depth fail
    // for the front, then the same four for the back. So 3, 2, 1, 6 become GL_EQUAL, GL_REPLACE,
    // GL_ZERO and GL_INCR_WRAP. Pass stands before fail here, unlike in the GL call, so mixing up
    // the order would swap the operations.
    const GfxStencilDesc stencil = {1, 0xF0, 0x0F, 3, 2, 1, 6, 8, 7, 0, 5, 0};
    GLStencilState s;
    ConvertStencilState(stencil, s);
    EXPECT_EQ(s.frontFunc, GL_EQUAL);
    EXPECT_EQ(s.frontPass, GL_REPLACE);
    EXPECT_EQ(s.frontFail, GL_ZERO);
    EXPECT_EQ(s.frontZFail, GL_INCR_WRAP);
    EXPECT_EQ(s.backFunc, GL_ALWAYS);
    EXPECT_EQ(s.backPass, GL_DECR_WRAP);
    EXPECT_EQ(s.backZFail, GL_INVERT);

    // The call layer applies a state object once per reference.
    RecordingLayer r;
    r.layer.ApplyStencilState(&s, 3);
    r.layer.ApplyStencilState(&s, 3);
    // One application makes two calls, for front and back; the repeat with the same state and
    // reference makes none.
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glStencilFuncSeparate), 2u);
    // GL takes the operations in the order stencil fail, depth fail, pass.
    EXPECT_GE(r.recorder.Find(kGlesSlot_glStencilOpSeparate, {GL_FRONT, GL_ZERO, GL_INCR_WRAP, GL_REPLACE}), 0);
    EXPECT_GE(r.recorder.Find(kGlesSlot_glStencilMask, {0x0F}), 0);
    r.layer.ApplyStencilState(&s, 4);
    // The reference is an argument of the function call, so a new one sends both faces again even
    // with the same state object: 2 + 2 = 4.
    EXPECT_EQ(r.recorder.Count(kGlesSlot_glStencilFuncSeparate), 4u);
}

TEST(GlesTextures, RegionCopiesRunPerSliceAndMipOnlyWithImageCopies)
{
    RecordingLayer r;
    CopyTextureRegion(r.layer, 1, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 2, GL_TEXTURE_2D_ARRAY, 1, 0, 0, 3, 64, 32, 2, 3);
    EXPECT_TRUE(r.recorder.calls.empty());
    // Image copies are switched on from here. With the mask unset, the same kind of request above
    // made no call.
    r.caps.gles.textureCopyMask = 31;
    // Zero slices is a valid request that copies nothing.
    CopyTextureRegion(r.layer, 1, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 2, GL_TEXTURE_2D_ARRAY, 1, 0, 0, 3, 64, 32, 0, 3);
    EXPECT_TRUE(r.recorder.calls.empty());
    CopyTextureRegion(r.layer, 1, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 2, GL_TEXTURE_2D_ARRAY, 1, 0, 0, 3, 64, 32, 2, 3);
    const std::vector<GlesCall> copies = r.recorder.Of(kGlesSlot_glCopyImageSubData);
    // 2 slices with 3 mips each make 6 separate copies.
    ASSERT_EQ(copies.size(), 6u);
    // The last: slice 1, mip 2 (16 x 8), from slice 3 into slice 4.
    const std::vector<uint64_t>& last = copies.back().args;
    // Mips and slices advance on both sides from their own start. The source goes from mip 0 and
    // slice 2 to mip 2 and slice 3, the destination from mip 1 and slice 3 to mip 3 and slice 4.
    // The size shrinks with the mip step: 64 >> 2 = 16 and 32 >> 2 = 8.
    EXPECT_EQ(last[2], 2u);
    EXPECT_EQ(last[5], 3u);
    EXPECT_EQ(last[8], 3u);
    EXPECT_EQ(last[11], 4u);
    EXPECT_EQ(last[12], 16u);
    EXPECT_EQ(last[13], 8u);

    r.recorder.Clear();
    ApplyTextureSwizzle(r.layer, GL_TEXTURE_2D, 2, 1, 0, 5);
    // Code 2 selects blue, so red reads from blue here, and code 5 is the constant one, which
    // makes alpha opaque.
    EXPECT_GE(r.recorder.Find(kGlesSlot_glTexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE}), 0);
    EXPECT_GE(r.recorder.Find(kGlesSlot_glTexParameteri, {GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE}), 0);
}

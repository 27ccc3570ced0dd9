// The OpenGL ES layer on a real context: Mesa's software rasteriser through
// EGL surfaceless. These tests never skip: a context that cannot be made
// fails them with EGL's error.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlesCapabilities.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Math/ColorUtility.h"

namespace
{
    // A context, a call layer set up for it at a level, and the console
    // output of the set-up.
    struct MesaLayer
    {
        // Declared first so that it is destroyed last: the members below are torn down in reverse
        // order while the GL context still exists.
        GlesTestContext context;
        CallLayerGLES layer;
        GraphicsCaps caps;
        // Members are constructed before the constructor body runs, so the capture is already in
        // place when InitCallLayerGLES prints its renderer and version lines.
        ConsoleCapture console;
        ContextTableGLES contexts;

        // When the context could not be made this returns early and leaves the layer without entry
        // points, so a test has to pass ASSERT_CONTEXT before it touches layer, caps or Query.
        explicit MesaLayer(GLContextLevel level = 4)
        {
            if (!context.Ok())
                return;
            // The set-up fills the entry points and the capability record. Making the context
            // current comes second because it works through that layer; afterwards
            // GetCurrentFramebufferCache has a cache to hand out.
            InitCallLayerGLES(layer, caps, level);
            contexts.MakeContextCurrent(layer, 1);
        }
        ~MesaLayer()
        {
            // The table's objects go while the context and the layer are still alive. The
            // current-layer pointer is then cleared because it would otherwise point at a member
            // that is about to be destroyed.
            contexts.DestroyAll();
            SetCurrentCallLayer(nullptr);
        }
        // The first value of a state; room for the four a rectangle has
        // (GL_VIEWPORT, GL_SCISSOR_BOX).
        int Query(GLenum name)
        {
            // The zeros are also the answer for a name the context rejects: GL then writes nothing
            // and records an error, which a later CheckGLErrors can find.
            GLint values[4] = {};
            layer.api.glGetIntegerv(name, values);
            return values[0];
        }
        // Asks the layer and not the driver, so the result follows the switches that were active
        // during set-up; under "no-extensions" it is false even for an extension Mesa offers.
        bool Has(const char* name) { return GlesHasExtension(layer, name); }
    };
}

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in; inside a
// helper it would leave the helper and the test would carry on without a context.
#define ASSERT_CONTEXT(m) ASSERT_TRUE((m).context.Ok()) << (m).context.Error()

// Checks the set-up at level 4 against its own record: the expected console lines are built from
// the strings in caps, so the test does not depend on a particular Mesa version or renderer name.
TEST(GlesOnMesa, SetUpKeepsTheRequestedLevelAndReportsTheDriver)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    const GraphicsCaps& caps = m.caps;
    EXPECT_EQ(caps.gles.glesLevel, 4);
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_EQ(m.console.Count("Renderer: " + caps.rendererString + "\n"), 1u);
    EXPECT_EQ(m.console.Count("Vendor:   " + caps.vendorString + "\n"), 1u);
    EXPECT_EQ(m.console.Count("Version:  " + caps.fullVersionString + "\n"), 1u);
    // The printed number is the major ES version, not the level: level 4 still reports 3.
    EXPECT_EQ(m.console.Count("GLES:     3\n"), 1u);
    EXPECT_EQ(caps.gles.glesVersion, 3);
    EXPECT_TRUE(caps.gles.isPvrGpu);
    EXPECT_TRUE(caps.gles.disableFramebufferDiscardQuirk);
    EXPECT_EQ(caps.gles.instancingArraySize, 2);
    EXPECT_TRUE(caps.hasDebugOutput);
    // One entry point that has to resolve and one that has to stay null on this driver.
    EXPECT_NE(m.layer.api.glDebugMessageInsert, nullptr);
    EXPECT_EQ(m.layer.api.glResolveMultisampleFramebufferAPPLE, nullptr);
    // The same extension through both lookups: by name through the layer, and by id through the
    // global set that HasGLExtension reads without a layer argument.
    EXPECT_TRUE(m.Has("GL_KHR_debug"));
    EXPECT_TRUE(HasGLExtension(kGL_KHR_debug));
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

// Mesa answers an ES 2.0 or 3.0 request with an ES 3.2 context; the lower
// levels are the device's own choice and run on it as such.
TEST(GlesOnMesa, LowerLevelsRunOnTheSameContext)
{
    struct Case
    {
        int major, minor;
        GLContextLevel level;
        int programType;
    };
    // An ES 2.0 request runs at level 1 with program type 5, an ES 3.0 request at level 2 with
    // program type 4.
    const Case cases[] = {{2, 0, 1, 5}, {3, 0, 2, 4}};
    for (const Case& c : cases)
    {
        // Built by hand instead of through MesaLayer, which takes a level but no context version.
        // The context is again declared before the layer so that it outlives it.
        GlesTestContext context(c.major, c.minor);
        ASSERT_TRUE(context.Ok()) << context.Error();
        CallLayerGLES layer;
        GraphicsCaps caps;
        ConsoleCapture console;
        InitCallLayerGLES(layer, caps, c.level);
        EXPECT_EQ(caps.gles.glesLevel, c.level);
        // An assertion and not an expectation, since the next line reads element 0.
        ASSERT_EQ(caps.gles.gpuProgramTypes.size(), 1u);
        EXPECT_EQ(caps.gles.gpuProgramTypes[0], c.programType);
        // These capabilities follow the chosen level and not what the driver could do: level 1
        // counts as ES 2 and neither level has compute, although the context underneath is ES 3.2.
        EXPECT_EQ(caps.gles.isES2Context, c.level == 1);
        EXPECT_FALSE(caps.gles.hasCompute);
        EXPECT_TRUE(HasGLExtension(kGL_KHR_debug));
        // Resetting the state cache issues its calls at the lowered level; the check after it
        // fails if the set-up or the reset left a GL error behind.
        layer.ResetGLStateCache(nullptr);
        EXPECT_TRUE(CheckGLErrors(layer, nullptr, __FILE__, __LINE__)) << c.level;
        // The layer is local to this iteration, so the global pointer must be cleared before it
        // goes out of scope.
        SetCurrentCallLayer(nullptr);
    }
}

TEST(GlesOnMesa, CapabilitiesFollowTheirRulesWithAndWithoutSwitches)
{
    for (const char* sw : {"", "force-clamped", "no-extensions"})
    {
        std::vector<std::string> switches;
        if (*sw)
            switches.push_back(sw);
        // Has to exist before MesaLayer, whose constructor runs the set-up that the switches
        // influence, and it is destroyed after it.
        ScopedGlesSwitches scoped(switches);
        MesaLayer m(4);
        ASSERT_CONTEXT(m);
        const GraphicsCapsGLES& g = m.caps.gles;
        const bool clamped = std::string(sw) == "force-clamped";
        // A row that uses has() alone follows the lookup, so under "no-extensions" its expected
        // value drops to 0 by itself. A row with !clamped in front must also be off under
        // "force-clamped", whatever the lookup says.
        auto has = [&](const char* name) { return m.Has(name); };
        // Both values are widened to long long so that flags, limits and enum values fit in one
        // table.
        struct Row
        {
            const char* name;
            long long actual, expected;
        };
        // Limits with a ceiling expect the smaller of the driver's value and the ceiling: 96
        // storage bindings would give 24, 16 would stay 16. Tessellation compares with the whole
        // of 0x30000 because both bits must be set; one alone would be non-zero and still wrong.
        // Program types packs count and last entry into one number: 302 is three types ending in
        // type 2, and the empty() test keeps back() off an empty list. Anisotropy is queried just
        // when its extension counts, otherwise 1 is expected.
        const Row rows[] = {
            {"level", g.glesLevel, 4},
            {"discard quirk", g.disableFramebufferDiscardQuirk, 1},
            {"discard quirk path", g.useFramebufferDiscardQuirkPath, 0},
            {"render to mip", g.hasRenderToMipLevel, 1},
            {"stereo back buffer", g.hasStereoBackBuffer, 0},
            {"debug labels", g.hasDebugLabel, has("GL_EXT_debug_label")},
            {"non-linear depth", g.useNonLinearDepth, !clamped && has("GL_NV_depth_nonlinear")},
            {"compute", g.hasCompute, 1},
            {"storage bindings", g.maxStorageBufferBindings, std::min(m.Query(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24)},
            {"atomic bindings", g.maxAtomicCounterBindings, std::min(m.Query(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8)},
            {"random-write mask", (g.rendererFeatureMask & 0x8000) != 0, g.maxRandomWriteTargets >= 1},
            {"indirect draws", g.hasIndirectDraw, 1},
            {"base vertex", g.hasDrawBaseVertex, has("GL_EXT_draw_elements_base_vertex") || has("GL_OES_draw_elements_base_vertex")},
            {"generic buffer target", g.genericBufferTargetIndex, 2},
            {"msaa render to texture", g.hasMultisampledRenderToTexture, !clamped && has("GL_EXT_multisampled_render_to_texture")},
            {"msaa", g.hasMSAA, 1},
            {"msaa samples", g.maxMSAASamples, m.Query(GL_MAX_SAMPLES)},
            {"srgb decode", g.hasSRGBDecode, 1},
            {"srgb textures", g.hasSRGBTextures, 1},
            {"texture views", g.hasTextureView, has("GL_OES_texture_view") || has("GL_EXT_texture_view")},
            {"desktop", g.isDesktopGL, 0},
            {"texture max level", g.hasTextureMaxLevel, 1},
            {"npot", g.npotSupport, 2},
            {"mirror once", g.hasMirrorOnce, has("GL_EXT_texture_mirror_clamp_to_edge")},
            {"texture storage", g.hasTextureStorage, 1},
            {"sparse textures", g.hasSparseTextures, !clamped && has("GL_EXT_sparse_texture")},
            {"texture buffers", g.hasTextureBuffer, 1},
            {"texture storage es2", g.hasTextureStorageES2, 0},
            {"swizzle", g.hasTextureSwizzle, 1},
            {"es", g.isES, 1},
            {"rg", g.hasRGTextures, 1},
            {"3d", g.has3DTextures, 1},
            {"texture arrays mask", (g.rendererFeatureMask & 0x400) != 0, 1},
            {"cube arrays", (g.rendererFeatureMask & 0x2000) != 0, 1},
            {"direct state access", g.hasDirectStateAccess, has("GL_EXT_direct_state_access")},
            {"copy kinds", g.textureCopyMask, 31},
            {"sampler objects", g.hasSamplerObjects, 1},
            {"texture units", g.maxTextureUnits, std::min(m.Query(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32)},
            {"vertex textures", g.hasVertexTextures, m.Query(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0},
            {"max texture", g.maxTextureSize, m.Query(GL_MAX_TEXTURE_SIZE)},
            {"array layers", g.maxArrayLayers, m.Query(GL_MAX_ARRAY_TEXTURE_LAYERS)},
            {"anisotropy", g.maxAnisotropy,
             !clamped && has("GL_EXT_texture_filter_anisotropic") ? m.Query(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1},
            {"depth textures", g.hasDepthTextures, 1},
            {"packed depth-stencil", g.hasPackedDepthStencil, 1},
            {"shadow-map depth", g.hasShadowMapDepthTextures, 1},
            {"discard", g.hasFramebufferDiscard, 1},
            {"blit", g.hasFramebufferBlit, 1},
            {"separate read draw", g.hasSeparateReadDrawFramebuffers, 1},
            {"scaled blit", g.hasScaledMultisampleBlit, !clamped && has("GL_EXT_framebuffer_multisample_blit_scaled")},
            {"mrt", g.hasMultipleRenderTargets, 1},
            {"colour attachments", g.maxColorAttachments, std::min(m.Query(GL_MAX_COLOR_ATTACHMENTS), 8)},
            {"24-bit depth", g.has24BitDepth, 1},
            {"draw framebuffer target", g.drawFramebufferTarget, GL_FRAMEBUFFER},
            {"shadow samplers", g.hasShadowSamplers, 1},
            {"32-bit indices", g.has32BitIndices, 1},
            {"map buffer range", g.hasMapBufferRange, 1},
            {"copy buffers", g.hasCopyBuffer, 1},
            {"es 3.1", g.isES31OrAbove, 1},
            {"layer from vertex shader", g.hasLayerFromVertexShader, has("GL_NV_viewport_array2") || has("GL_AMD_vertex_shader_layer")},
            {"multiview", g.hasMultiview, !clamped && has("GL_OVR_multiview")},
            {"multiview allowed", g.allowMultiviewRendering, 1},
            {"instances per batch", g.maxInstancesPerBatch, -1},
            {"instancing array size", g.instancingArraySize, 2},
            {"geometry shaders", (g.rendererFeatureMask & 0x1000) != 0, 1},
            {"tessellation", (g.rendererFeatureMask & 0x30000) == 0x30000, 1},
            {"transform feedback buffers", g.maxTransformFeedbackBuffers, 1},
            {"uniform buffers", g.hasUniformBuffers, 1},
            {"uniform bindings", g.maxUniformBufferBindings, std::min(m.Query(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64)},
            {"instancing", (g.rendererFeatureMask & 0x800) != 0, 1},
            {"vertex attributes", g.maxVertexAttributes, std::min(m.Query(GL_MAX_VERTEX_ATTRIBS), 15)},
            {"own buffer targets", g.bindBuffersToOwnTargets, 0},
            {"per-target blend", g.hasPerTargetBlend, 0},
            {"advanced blend", g.hasAdvancedBlend, 1},
            {"coherent advanced blend", g.hasCoherentAdvancedBlend, !clamped && has("GL_KHR_blend_equation_advanced_coherent")},
            {"disjoint timer", g.hasDisjointTimerQuery, !clamped && has("GL_EXT_disjoint_timer_query")},
            {"clip distances", g.hasClipDistances, has("GL_EXT_clip_cull_distance")},
            {"es 3.1 mask", (g.rendererFeatureMask & 0x100000) != 0, 1},
            {"compute level", g.isComputeLevel, 1},
            {"program types", (long long)g.gpuProgramTypes.size() * 100 + (g.gpuProgramTypes.empty() ? 0 : g.gpuProgramTypes.back()), 302},
            {"debug output", m.caps.hasDebugOutput, has("GL_KHR_debug")},
            {"program textures", m.caps.maxTexturesPerProgram, std::min(m.Query(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32)},
            {"program random writes", m.caps.maxRandomWritesPerProgram, g.maxRandomWriteTargets},
            {"separate target blend", m.caps.hasSeparateMRTBlend, 0},
            {"min max blend", m.caps.hasBlendMinMax, 1},
            {"logic blend", m.caps.hasBlendLogicOps, 0},
            {"advanced blend ops", m.caps.hasBlendAdvanced, 1},
            {"grab passes", m.caps.grabPassCount > 0, 1},
        };
        // Expectations rather than assertions, so one run lists every row that differs, with its
        // name and the switch in force.
        for (const Row& row : rows)
            EXPECT_EQ(row.actual, row.expected) << row.name << " with \"" << sw << "\"";
    }
}

// The switch must empty the sets indexed by id as well as the lookup by name, and the set-up must
// log its extension-string failure exactly once.
TEST(GlesOnMesa, NoExtensionsLeavesBothSetsEmpty)
{
    ScopedGlesSwitches scoped({"no-extensions"});
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    // Walks the ids by number, so an extension added to the enum below the count is covered
    // without a change here.
    for (int i = 0; i < kGLExtensionCount; ++i)
        EXPECT_FALSE(HasGLExtension((GLExtensionId)i)) << GetGLExtensionName((GLExtensionId)i);
    for (int i = 0; i < kWebGLExtensionCount; ++i)
        EXPECT_FALSE(HasWebGLExtension((WebGLExtensionId)i));
    EXPECT_FALSE(GlesHasExtension(m.layer, "GL_KHR_debug"));
    EXPECT_EQ(m.console.Count("glGetString(GL_EXTENSIONS) - failure\n"), 1u);
}

TEST(GlesOnMesa, FramebufferBitsOfTheBoundTarget)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    GlesApi& gl = m.layer.api;
    struct Case
    {
        GLenum color;
        int samples;
        int expected[8];
    };
    // The expected values are red, green, blue, alpha, depth, stencil, samples and sample buffers.
    // RGB565 has no alpha, hence 5, 6, 5, 0; the four-sample case ends in 4, 1.
    const Case cases[] = {
        {GL_RGB565, 0, {5, 6, 5, 0, 24, 8, 0, 0}},
        {GL_RGBA8, 0, {8, 8, 8, 8, 24, 8, 0, 0}},
        {GL_RGBA8, 4, {8, 8, 8, 8, 24, 8, 4, 1}},
    };
    for (const Case& c : cases)
    {
        GLuint renderbuffers[2] = {}, framebuffer = 0;
        gl.glGenRenderbuffers(2, renderbuffers);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        // A sample count of 0 gives ordinary single-sampled storage, so one call serves all the
        // cases. Colour and depth must use the same count, or the framebuffer would be incomplete.
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, c.samples, c.color, 4, 4);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, c.samples, GL_DEPTH24_STENCIL8, 4, 4);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        // The combined attachment point connects the one renderbuffer as depth and as stencil,
        // which is where both 24 and 8 come from.
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        // Left uninitialised on purpose of the check: QueryFramebufferBits has to write all ten
        // values, eight compared with the table and two for coverage.
        int bits[10];
        QueryFramebufferBits(m.layer, bits);
        EXPECT_EQ(std::vector<int>(bits, bits + 8), std::vector<int>(c.expected, c.expected + 8)) << c.color << " " << c.samples;
        EXPECT_EQ(bits[8] + bits[9], 0) << "no coverage sampling";
        // Without multisampling in the record its two values stay 0.
        m.caps.gles.hasMSAA = false;
        // The flag is switched off for this one query and put back at once, as the next case needs
        // it on. The four-sample case is the telling one: with the flag on, the two values add up
        // to 5.
        QueryFramebufferBits(m.layer, bits);
        m.caps.gles.hasMSAA = true;
        EXPECT_EQ(bits[6] + bits[7], 0);
        // These objects were bound through the raw entry points and not through the layer, so the
        // default binding is put back before they are deleted.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(2, renderbuffers);
    }
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(GlesOnMesa, RenderTargetFormatsOfUnsignedComponentsTakeUsageSeven)
{
    // Must come before the set-up, which fills caps.formatUsage from the format table; MesaLayer
    // does not install these services itself.
    GlesPictureSupport::InstallFormatServices();
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    struct Case
    {
        int format;
        bool renders, usage7;
    };
    // RGBA8 unorm, RG8 uint, RGBA16 float, RGBA8 snorm (Mesa renders it),
    // an ETC2 format (sampled only).
    const Case cases[] = {{8, true, true}, {14, true, true}, {48, true, false}, {12, true, false}, {119, false, false}};
    for (const Case& c : cases)
    {
        // The usage word has one bit per usage: 8 is bit 3, rendering, and 0x80 is bit 7. Format
        // 48 must have the first without the second, so being renderable is not enough for usage
        // 7.
        const uint32_t usage = m.caps.formatUsage[c.format];
        EXPECT_EQ((usage & 8) != 0, c.renders) << c.format;
        EXPECT_EQ((usage & 0x80) != 0, c.usage7) << c.format;
    }
}

// At file scope because the colour space query is a plain function pointer: the lambda handed over
// cannot capture the case, so it reads the value from here.
int s_GlesOnMesaColorSpace = -1;

TEST(GlesOnMesa, TheDefaultRenderFormatFollowsTheActiveColorSpace)
{
    struct Case
    {
        int colorSpace;  // -1: no player settings loaded
        int renderFormat;
    };
    // Colour space 1 selects format 4; colour space 0 and the case with no query installed both
    // select format 8.
    const Case cases[] = {{1, 4}, {0, 8}, {-1, 8}};
    for (const Case& c : cases)
    {
        s_GlesOnMesaColorSpace = c.colorSpace;
        // The unary plus turns the lambda into a function pointer, which gives the conditional a
        // type that nullptr can convert to.
        SetActiveColorSpaceQuery(c.colorSpace < 0 ? nullptr : +[](int* colorSpace) {
            *colorSpace = s_GlesOnMesaColorSpace;
            return true;
        });
        // The set-up inside this constructor reads the colour space. The query is removed right
        // after it, ahead of the assertion, because an early return would otherwise leave it
        // installed for later tests.
        MesaLayer m(4);
        SetActiveColorSpaceQuery(nullptr);
        ASSERT_CONTEXT(m);
        EXPECT_EQ(m.caps.defaultFormats[1], c.renderFormat) << c.colorSpace;
        // Expects 48 where the driver supports it for usage 3 (rendering) and 8 otherwise, the
        // same for each of the three cases.
        EXPECT_EQ(m.caps.defaultFormats[2], m.caps.IsFormatSupported(48, 3, 0) ? 48 : 8) << "the HDR format ignores it";
    }
}

TEST(GlesOnMesa, BufferPoolReusesBySizeRuleAndAfterTheFrameFence)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    // Changed after the set-up and before the first request, so that the rounding below does not
    // depend on the driver's default.
    m.caps.gles.minBufferSize = 4096;
    // Declared after the layer, so the pool and its GL buffers go before the context does.
    BufferPoolGLES pool;
    // A static request is raised to the minimum, 100 to 4096. The free buffer then serves 3000 and
    // even 2000, which is less than half its size. It was never marked as used, so each release
    // makes it available at once.
    DataBufferGLES* a = pool.AcquireDataBuffer(100, kDataBufferVertexStatic, false);
    EXPECT_EQ(a->GetSize(), 4096);
    a->Upload(0, 4096, nullptr);
    pool.ReleaseDataBuffer(a);
    EXPECT_EQ(pool.AcquireDataBuffer(3000, kDataBufferVertexStatic, false), a);
    pool.ReleaseDataBuffer(a);
    EXPECT_EQ(pool.AcquireDataBuffer(2000, kDataBufferVertexStatic, false), a);
    pool.ReleaseDataBuffer(a);

    // Dynamic buffers keep the requested size: 1000 stays 1000 in spite of the 4096 minimum. A
    // request for 900 does not take the free buffer of 1000, while a request for exactly 1000
    // does.
    DataBufferGLES* exact = pool.AcquireDataBuffer(1000, kDataBufferVertexDynamic, false);
    EXPECT_EQ(exact->GetSize(), 1000);
    pool.ReleaseDataBuffer(exact);
    DataBufferGLES* other = pool.AcquireDataBuffer(900, kDataBufferVertexDynamic, false);
    EXPECT_NE(other, exact);
    EXPECT_EQ(pool.AcquireDataBuffer(1000, kDataBufferVertexDynamic, false), exact);
    pool.ReleaseDataBuffer(other);
    pool.ReleaseDataBuffer(exact);

    // Used in this frame: held back until that frame's fence has signalled.
    DataBufferGLES* used = pool.AcquireDataBuffer(5000, kDataBufferVertexStream, false);
    used->Upload(0, 5000, nullptr);
    // The mark is what ties the buffer to the current frame; without it the release would put it
    // straight among the free ones, as happened to the buffers above.
    used->MarkUsed();
    pool.ReleaseDataBuffer(used);
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    DataBufferGLES* fresh = pool.AcquireDataBuffer(5000, kDataBufferVertexStream, false);
    EXPECT_NE(fresh, used);
    // The first advance closes the frame in which the buffer was used, glFinish makes sure that
    // frame's fence has signalled, and the second advance finds it signalled and frees the buffer.
    // Without glFinish the pending count would depend on timing.
    pool.AdvanceFrame();
    m.layer.api.glFinish();
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.AcquireDataBuffer(5000, kDataBufferVertexStream, false), used);
    pool.ReleaseDataBuffer(used);
    pool.ReleaseDataBuffer(fresh);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(GlesOnMesa, BufferPoolTrimsIdleBuffersEveryTenthFrameLargeOnesSooner)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    BufferPoolGLES pool;
    // Finishing before each advance means fences never delay a buffer, so the ages measured below
    // depend on the frame counter alone.
    auto advance = [&] {
        m.layer.api.glFinish();
        pool.AdvanceFrame();
    };
    // Last used one frame after a trim frame, so trims see ages 9, 19, ...
    while (pool.GetCurrentFrame() % 10 != 1)
        advance();
    // Worked through at the trims: 300000 / 6000 is 50, and 9 + 50 reaches 59 at the first one.
    // 294000 gives 49, so 9 + 49 = 58 just misses and it goes at 19. 60000 gives 10 and needs age
    // 49. 1000 gives 0 and needs the full 59.
    struct Case
    {
        int64_t size;
        int trimmedAtAge;
    };
    // Idle age plus size / 6000 (at most 50) must reach 59.
    const Case cases[] = {{300000, 9}, {294000, 19}, {60000, 49}, {1000, 59}};
    std::vector<DataBufferGLES*> buffers;
    for (const Case& c : cases)
    {
        // Dynamic, because that kind keeps the requested size; a rounded size would shift the age
        // at which the buffer is trimmed, hence the assertion below.
        DataBufferGLES* buffer = pool.AcquireDataBuffer(c.size, kDataBufferVertexDynamic, false);
        ASSERT_EQ(buffer->GetSize(), c.size);
        buffer->Upload(0, (uint32_t)c.size, nullptr);
        buffer->MarkUsed();
        buffers.push_back(buffer);
    }
    // Released in a loop of its own, after all have been acquired, so that no request can be
    // served by an earlier case's buffer.
    for (DataBufferGLES* buffer : buffers)
        pool.ReleaseDataBuffer(buffer);
    // No frame has been advanced since MarkUsed, so this is also the frame of last use from which
    // the ages count.
    const uint32_t used = pool.GetCurrentFrame();
    std::vector<int> trimmedAt;
    size_t held = buffers.size();
    // The limit of 100 frames ends the loop if a buffer is never trimmed; the oldest expected age,
    // 59, lies well inside it.
    while (held > 0 && pool.GetCurrentFrame() < used + 100)
    {
        advance();
        // Pending buffers are counted too, since the marked buffers start out there; a move from
        // pending to free leaves the sum unchanged and is not mistaken for a trim.
        const size_t now = pool.GetFreeCount(kDataBufferVertexDynamic) + pool.GetPendingCount();
        if (now < held && pool.GetCurrentFrame() % 10 != 0)
            ADD_FAILURE() << "trimmed outside a tenth frame: " << pool.GetCurrentFrame();
        // Adds one entry per buffer that has gone, so two trimmed in the same frame would record
        // the same age twice.
        for (; held > now; --held)
            trimmedAt.push_back((int)(pool.GetCurrentFrame() - used));
    }
    // The cases are listed by rising age, so their order matches the order in which the trims are
    // recorded.
    std::vector<int> expected;
    for (const Case& c : cases)
        expected.push_back(c.trimmedAtAge);
    EXPECT_EQ(trimmedAt, expected);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(GlesOnMesa, TextureStorageLevelsAndDeletionAcrossUnits)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    GlesApi& api = m.layer.api;
    // Nine levels are the full chain of a 256 texture, 256 down to 1. For this format the storage
    // stops at seven, the last being 256 >> 6 = 4 texels wide, so the highest level is 6.
    uint32_t texture = CreateTexture(m.layer, GL_TEXTURE_2D, 124, 9, 1, 256, 256, 1);
    ASSERT_NE(texture, 0u);
    m.layer.BindTextureToUnit(0, texture, GL_TEXTURE_2D);
    GLint maxLevel = -1, immutableLevels = -1;
    api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    api.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &immutableLevels);
    EXPECT_EQ(maxLevel, 6);
    EXPECT_EQ(immutableLevels, 7);

    // The texture is now bound on units 0 and 3 while unit 5 is active, so the deletion has to
    // deal with units other than the active one and leave 5 active.
    m.layer.BindTextureToUnit(3, texture, GL_TEXTURE_2D);
    m.layer.ActiveTexture(5);
    DeleteTexture(m.layer, texture);
    // DeleteTexture takes the name by reference and overwrites it with the invalid value, so it
    // cannot be used again by accident.
    EXPECT_EQ(texture, 0xFFFFFFFFu);
    EXPECT_EQ(m.Query(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 5);
    // Compares the layer's record with GL's own state. GL drops a deleted texture from the units
    // of the current context; a record that kept the name could take a later texture with the same
    // name for already bound.
    for (int unit : {0, 3})
    {
        EXPECT_EQ(m.layer.GetBoundTexture(unit), 0u);
        api.glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
        EXPECT_EQ(m.Query(GL_TEXTURE_BINDING_2D), 0) << unit;
    }
    // The loop changed the active unit behind the layer's back; this restores the unit the layer
    // believes to be active.
    api.glActiveTexture(GL_TEXTURE0 + 5);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(GlesOnMesa, FramebuffersPerAttachmentSetAndAClearReadBack)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    GlesApi& api = m.layer.api;
    // The cache belongs to the context table, so the reference is good until the table is
    // destroyed.
    FramebufferCacheGLES& cache = *m.contexts.GetCurrentFramebufferCache();

    TextureRecordGLES color{CreateTexture(m.layer, GL_TEXTURE_2D, 8, 1, 1, 64, 64, 1), GL_TEXTURE_2D, 1};
    TextureRecordGLES cube{CreateTexture(m.layer, GL_TEXTURE_CUBE_MAP, 8, 3, 1, 16, 16, 1), GL_TEXTURE_CUBE_MAP, 3};
    // The map is given the addresses of local records, which is why the ids are set back to null
    // before the test ends.
    GetResourceIDMap().UpdateResource(301, &color);
    GetResourceIDMap().UpdateResource(302, &cube);
    RenderSurfaceGLES colorSurface;
    colorSurface.textureID = 301;
    colorSurface.width = colorSurface.height = 64;
    colorSurface.graphicsFormat = 8;
    RenderSurfaceGLES cubeSurface = colorSurface;
    cubeSurface.textureID = 302;
    cubeSurface.width = cubeSurface.height = 16;
    cubeSurface.dimension = 4;

    AttachmentSetGLES set = FramebufferCacheGLES::MakeAttachmentSet(&colorSurface, nullptr);
    const GLContextObject fbo = cache.GetFramebuffer(set);
    // An equal attachment set must return the same framebuffer, while sets that differ in the cube
    // face get one each; colour, face 0 and face 1 make the three counted below.
    EXPECT_EQ(cache.GetFramebuffer(set), fbo);
    AttachmentSetGLES face0 = FramebufferCacheGLES::MakeAttachmentSet(&cubeSurface, nullptr);
    face0.cubeFace = 0;
    AttachmentSetGLES face1 = face0;
    face1.cubeFace = 1;
    EXPECT_NE(cache.GetFramebuffer(face0), cache.GetFramebuffer(face1));
    EXPECT_EQ(cache.GetFramebufferCount(), 3u);

    // Mip levels other than 0 fall back to level 0 with a warning per framebuffer.
    m.caps.gles.hasRenderToMipLevel = false;
    GfxLogCapture log;
    // Requested twice on purpose: the second request finds the cached framebuffer, so the warning
    // must appear once and not twice.
    AttachmentSetGLES mip2 = face0;
    mip2.mipLevel = 2;
    cache.GetFramebuffer(mip2);
    cache.GetFramebuffer(mip2);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(),
                         "Warning: Rendering to mipmap levels other than zero is not supported on this device"), 1);
    m.caps.gles.hasRenderToMipLevel = true;

    // Target 0 is the draw binding and target 1 the read binding; both are needed, as the clear
    // writes through one and glReadPixels reads through the other.
    m.layer.BindFramebuffer(0, fbo);
    m.layer.BindFramebuffer(1, fbo);
    api.glViewport(0, 0, 64, 64);
    EXPECT_EQ(api.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    const float clearColor[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ClearTargets(m.layer, GL_COLOR_BUFFER_BIT, clearColor, false, 0, 1.0f);
    // Prefilled with 7, which is none of the expected channel values, so a read that wrote nothing
    // would show as wrong in every byte.
    std::vector<unsigned char> pixels(64 * 64 * 4, 7);
    api.glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The half channel is rounded to nearest: 0.5 * 255 + 0.5 = 128.
    const unsigned char expected[4] = {255, (unsigned char)(0.5f * 255.0f + 0.5f), 0, 255};
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        wrong += pixels[i] != expected[i % 4];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pixels[1], 128);

    // A region upload lands where it was put; the rest keeps the clear colour.
    const unsigned char region[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Writes straight into the texture attached to the bound framebuffer, so reading the
    // framebuffer shows it. The region covers x 10 and 11, which makes (12, 20) the first pixel to
    // its right.
    UploadTextureRegion(m.layer, color.name, GL_TEXTURE_2D, 8, 0, 10, 20, 2, 2, sizeof(region), region);
    unsigned char readBack[2 * 2 * 4] = {};
    api.glReadPixels(10, 20, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, readBack);
    EXPECT_EQ(std::vector<unsigned char>(readBack, readBack + 16), std::vector<unsigned char>(region, region + 16));
    api.glReadPixels(12, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, readBack);
    EXPECT_EQ(std::vector<unsigned char>(readBack, readBack + 4), std::vector<unsigned char>(expected, expected + 4));

    // A whole-target blit into a second framebuffer copies the pixels exactly.
    TextureRecordGLES copy{CreateTexture(m.layer, GL_TEXTURE_2D, 8, 1, 1, 64, 64, 1), GL_TEXTURE_2D, 1};
    GetResourceIDMap().UpdateResource(303, &copy);
    RenderSurfaceGLES copySurface = colorSurface;
    copySurface.textureID = 303;
    const GLContextObject copyFbo = cache.GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&copySurface, nullptr));
    BlitFramebuffer(m.layer, fbo, 3, copyFbo, GLContextObject{0, m.layer.GetCurrentContextHandle()}, GLRect{0, 0, 64, 64},
                    GLRect{0, 0, 64, 64}, 0);
    // The blit has to draw into the other framebuffer, yet the draw binding must be back on the
    // first one afterwards.
    EXPECT_EQ(m.layer.GetFramebufferBinding(0), fbo);
    m.layer.BindFramebuffer(1, copyFbo);
    std::vector<unsigned char> copied(64 * 64 * 4, 0);
    api.glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, copied.data());
    m.layer.BindFramebuffer(1, fbo);
    // Read again because the region upload changed the image since the first read.
    api.glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_TRUE(copied == pixels);
    InvalidateAttachments(m.layer, 1, 0u);
    // The order of the clean-up matters: the cache finds its framebuffers by surface and drops
    // them first, then the id is cleared, and the texture goes last.
    cache.OnSurfaceDestroyed(copySurface);
    GetResourceIDMap().UpdateResource(303, nullptr);
    DeleteTexture(m.layer, copy.name);

    // Drops every framebuffer made for the cube, the two faces and the mip request, so the one
    // left is the colour target's.
    cache.OnSurfaceDestroyed(cubeSurface);
    EXPECT_EQ(cache.GetFramebufferCount(), 1u);
    GetResourceIDMap().UpdateResource(301, nullptr);
    GetResourceIDMap().UpdateResource(302, nullptr);
    DeleteTexture(m.layer, color.name);
    DeleteTexture(m.layer, cube.name);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(GlesOnMesa, FailedLinkReportsTheLogAndInvalidatesTheName)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    // Each shader is valid alone, but the fragment shader reads an input w that the vertex shader,
    // which writes v, never provides. That mismatch shows up at link time and not at compile time.
    uint32_t vertex = CreateShaderWithSource(m.layer, 0, "#version 300 es\nout vec4 v;\nvoid main() { v = vec4(1.0); gl_Position = vec4(0.0); }\n");
    ASSERT_TRUE(CheckShaderCompiled(m.layer, vertex));
    uint32_t fragment = CreateShaderWithSource(m.layer, 4, "#version 300 es\nprecision mediump float;\nin vec3 w;\nout vec4 c;\nvoid main() { c = vec4(w, 1.0); }\n");
    ASSERT_TRUE(CheckShaderCompiled(m.layer, fragment));
    uint32_t program = CreateProgramWithShaders(m.layer, vertex, 0, 0, 0, fragment);
    LinkProgram(m.layer, program);
    // Starts after both shaders have compiled, so the single message expected below is the one
    // from the link.
    GfxLogCapture log;
    EXPECT_FALSE(CheckProgramLinked(m.layer, program));
    EXPECT_EQ(program, 0xFFFFFFFFu);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].rfind("-------- GLSL link error: ", 0), 0u) << log.messages[0];
    // Longer than the heading and line breaks alone, which shows that the driver's own log text
    // was included.
    EXPECT_GT(log.messages[0].size(), std::string("-------- GLSL link error: \n\n").size());

    uint32_t broken = CreateShaderWithSource(m.layer, 0, "#version 300 es\nvoid main() { undefined(); }\n");
    EXPECT_FALSE(CheckShaderCompiled(m.layer, broken));
    EXPECT_EQ(broken, 0xFFFFFFFFu);
    // Just the two good shaders are deleted here; the failed checks already replaced the names of
    // the program and the broken shader with the invalid value.
    DeleteShader(m.layer, vertex);
    DeleteShader(m.layer, fragment);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(GlesOnMesa, PendingLoadsOfADontCareTargetClearToOpaqueBlackUnderTheWorkaround)
{
    MesaLayer m(4);
    ASSERT_CONTEXT(m);
    GlesApi& api = m.layer.api;
    FramebufferCacheGLES& cache = *m.contexts.GetCurrentFramebufferCache();
    TextureRecordGLES color{CreateTexture(m.layer, GL_TEXTURE_2D, 8, 1, 1, 32, 32, 1), GL_TEXTURE_2D, 1};
    GetResourceIDMap().UpdateResource(311, &color);
    RenderSurfaceGLES surface;
    surface.textureID = 311;
    surface.width = surface.height = 32;
    surface.graphicsFormat = 8;
    const AttachmentSetGLES set = FramebufferCacheGLES::MakeAttachmentSet(&surface, nullptr);

    struct Case
    {
        bool workaround;
        uint8_t load;
        unsigned char expected[4];
    };
    // Load 2 is "don't care" and load 0 keeps the contents. The workaround turns just the first
    // into a clear to opaque black. Without it a don't-care load allows any contents, so the
    // second row relies on Mesa leaving the magenta in place.
    const Case cases[] = {{true, 2, {0, 0, 0, 255}}, {false, 2, {255, 0, 255, 255}}, {true, 0, {255, 0, 255, 255}}};
    for (const Case& c : cases)
    {
        m.caps.gles.clearInsteadOfInvalidate = c.workaround;
        // Fill with magenta first, through the same cache.
        RenderTargetActionsGLES keep;
        // Sets the same target with default actions and clears it, so each case starts from
        // magenta and with no load left pending.
        cache.SetRenderTarget(set, keep);
        const float magenta[4] = {1, 0, 1, 1};
        cache.Clear(1, magenta, 1.0f, 0);
        EXPECT_FALSE(cache.HasPendingLoads());

        RenderTargetActionsGLES actions;
        actions.colorLoad[0] = c.load;
        cache.SetRenderTarget(set, actions);
        // Setting the target only records the load; the work is done by ApplyPendingLoads, which
        // is why it is still pending here.
        EXPECT_TRUE(cache.HasPendingLoads());
        cache.ApplyPendingLoads(false);
        // The read binding is set explicitly, so that glReadPixels looks at the cache's active
        // framebuffer.
        m.layer.BindFramebuffer(1, cache.GetActiveFramebuffer());
        unsigned char pixel[4] = {};
        api.glReadPixels(5, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(std::vector<unsigned char>(pixel, pixel + 4), std::vector<unsigned char>(c.expected, c.expected + 4))
            << c.workaround << " " << (int)c.load;
        // Query returns the first of the four viewport values, so this checks the left edge.
        EXPECT_EQ(m.Query(GL_VIEWPORT), 0);
    }
    cache.OnSurfaceDestroyed(surface);
    GetResourceIDMap().UpdateResource(311, nullptr);
    DeleteTexture(m.layer, color.name);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

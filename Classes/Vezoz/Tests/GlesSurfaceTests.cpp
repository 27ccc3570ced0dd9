/*
 * Checks the OpenGL ES surfaces on a real context: which framebuffers exist for a given sample
 * count and target size, what a present does with them, who owns the depth buffer and how contexts
 * are switched and restored. The calls of a present are observed by swapping two entries of the
 * surface function table for wrappers that record and forward, and its result is read back and
 * compared with stored pictures. Tests that loop over cases initialize and shut down the display
 * manager in every round, so that no surface carries over.
 */
#include <GLES3/gl32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Classes/Vezoz/Tests/DisplayTestSupport.h"
#include "Platform/AppShell/PngImage.h"
#include "Runtime/Misc/ProcessExit.h"

// This file's own names: its test program compiles as one unit.
namespace GlesSurfaceTestsFile
{

namespace
{
    // The GL calls of resolve and discard, recorded and passed on.
    struct FollowedCall
    {
        std::string name;
        // For an invalidate this is the framebuffer target. For a blit it holds the buffer mask,
        // and attachments holds the far corners of source and destination followed by the filter.
        uint32_t target = 0;
        std::vector<uint32_t> attachments;
        // Lets whole lists of calls be compared at once, so a wrong order fails just like a
        // missing call.
        bool operator==(const FollowedCall&) const = default;
    };
    // The wrappers stand in for plain GL functions and receive no context of their own, so the
    // record and the real functions live at file scope.
    std::vector<FollowedCall> s_Followed;
    SurfaceFunctionsGLES s_Real;

    void FollowInvalidate(uint32_t target, int32_t count, const uint32_t* attachments)
    {
        // The list is copied because the caller's array need not outlive the call.
        s_Followed.push_back({"invalidate", target, std::vector<uint32_t>(attachments, attachments + count)});
        s_Real.invalidateFramebuffer(target, count, attachments);
    }

    void FollowBlit(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, uint32_t mask,
                    uint32_t filter)
    {
        // The near corners a, b, e and f are left out of the record; a full 64 x 64 resolve reads
        // {64, 64, 64, 64, GL_NEAREST}.
        s_Followed.push_back({"blit", mask, {(uint32_t)c, (uint32_t)d, (uint32_t)g, (uint32_t)h, filter}});
        s_Real.blitFramebuffer(a, b, c, d, e, f, g, h, mask, filter);
    }

    // Follows the calls for as long as it lives; the record stays readable afterwards, until the
    // next one clears it. Only one may exist at a time: a second would save the wrappers as the
    // real functions, and they would then call themselves without end.
    class FollowSurfaceCalls
    {
    public:
        FollowSurfaceCalls()
        {
            // The table is saved before the wrappers go in, since they forward through this copy.
            s_Real = GetSurfaceFunctionsGLES();
            s_Followed.clear();
            GetSurfaceFunctionsGLES().invalidateFramebuffer = &FollowInvalidate;
            GetSurfaceFunctionsGLES().blitFramebuffer = &FollowBlit;
        }
        ~FollowSurfaceCalls() { GetSurfaceFunctionsGLES() = s_Real; }
    };

    // Without a version line the shaders are GLSL ES 1.00, which OpenGL ES 2 and 3 contexts both
    // accept.
    const char kVertex[] = "attribute vec2 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
    const char kFragment[] = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }\n";

    // The test picture: a clear, and a triangle over the lower left half.
    void DrawTestPicture(uint32_t framebuffer, int width, int height)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        // These values are exact in 8 bits: 0.2, 0.4 and 0.8 times 255 are 51, 102 and 204, which
        // the pixel check relies on.
        glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        const char* texts[2] = {kVertex, kFragment};
        GLuint program = glCreateProgram();
        for (int i = 0; i < 2; ++i)
        {
            glShaderSource(shaders[i], 1, &texts[i], nullptr);
            glCompileShader(shaders[i]);
            glAttachShader(program, shaders[i]);
        }
        // A location binding only takes effect at the next link, so it has to come before
        // glLinkProgram.
        glBindAttribLocation(program, 0, "aPosition");
        glLinkProgram(program);
        glUseProgram(program);
        // The corners (-1, -1), (1, -1) and (-1, 1) put the slanted edge on the diagonal from
        // upper left to lower right.
        const float corners[] = {-1, -1, 1, -1, -1, 1};
        // With no buffer bound, the attribute pointer below is read as an address in client
        // memory, here the local array.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        glDeleteProgram(program);
        glDeleteShader(shaders[0]);
        glDeleteShader(shaders[1]);
    }

    // Rows top down, as the PNG keeps them.
    appshell::Image ToImage(const std::vector<uint8_t>& bottomUp, int width, int height)
    {
        appshell::Image image;
        image.width = width;
        image.height = height;
        image.rgba.resize(bottomUp.size());
        // Row y is taken from row height - 1 - y, so with 64 rows the top row of the picture is
        // row 63 of the input.
        for (int y = 0; y < height; ++y)
            std::copy_n(&bottomUp[(size_t)(height - 1 - y) * width * 4], (size_t)width * 4, &image.rgba[(size_t)y * width * 4]);
        return image;
    }

    void WritePng(const appshell::Image& image, const std::string& path)
    {
        std::vector<uint8_t> bytes;
        if (appshell::EncodePngImage(image, bytes))
            std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }

    // Compares with the reference PNG within the tolerance; a difference
    // writes the picture and a difference image beside the test's output.
    // VZ_WRITE_REFERENCE_IMAGES=1 writes the references instead.
    void ExpectMatchesReference(const appshell::Image& image, const std::string& name, int tolerance)
    {
        const std::string reference = std::string(VZ_TEST_DATA_DIR) + "/" + name + ".png";
        const std::string shown = std::string(::testing::TempDir()) + name + ".png";
        // Written before anything can fail, so that the picture named in the failure message is
        // there.
        WritePng(image, shown);
        // Only the presence of the variable counts, not its value. Nothing is compared in this
        // mode, so the test cannot fail on the picture.
        if (std::getenv("VZ_WRITE_REFERENCE_IMAGES") != nullptr)
        {
            WritePng(image, reference);
            return;
        }
        std::ifstream in(reference, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        appshell::Image expected;
        std::string error;
        ASSERT_TRUE(appshell::DecodePngImage(bytes.data(), bytes.size(), expected, error)) << reference << ": " << error;
        // The sizes must agree before the loop, which indexes both pictures with the same i.
        ASSERT_EQ(expected.width, image.width);
        ASSERT_EQ(expected.height, image.height);
        appshell::Image difference = image;
        int worst = 0;
        for (size_t i = 0; i < image.rgba.size(); ++i)
        {
            const int d = std::abs((int)image.rgba[i] - (int)expected.rgba[i]);
            worst = std::max(worst, d);
            // Differences are magnified 32 times to be visible: 2 shows as 64, and from 8 on the
            // channel is full. Alpha is fixed at 255 to keep the image opaque, though a difference
            // in alpha still counts towards the worst one.
            difference.rgba[i] = (i % 4 == 3) ? 255 : (uint8_t)std::min(255, d * 32);
        }
        if (worst > tolerance)
            WritePng(difference, std::string(::testing::TempDir()) + name + "-difference.png");
        EXPECT_LE(worst, tolerance) << name << " against " << reference << " (picture " << shown << ")";
    }

    std::vector<int> s_Exits;
    void RecordExit(int status) { s_Exits.push_back(status); }
}

using GlesSurfaceTest = DisplayTest;

TEST_F(GlesSurfaceTest, PresentResolvesCopiesAndDiscardsAsTheSurfaceNeeds)
{
    Choose(apiOpenGLES3);
    InitRenderingGLES();
    // SetUp turned multisampling off, so this shows that InitRenderingGLES turned it on; the cases
    // with 4 samples depend on it.
    ASSERT_TRUE(IsMultisamplingAllowed());
    const GLenum kDepthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const GLenum kAll[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const FollowedCall discardSystem{"invalidate", GL_FRAMEBUFFER, {kDepthStencil[0], kDepthStencil[1]}};
    const FollowedCall discardReadDepth{"invalidate", GL_READ_FRAMEBUFFER, {kDepthStencil[0], kDepthStencil[1]}};
    const FollowedCall discardReadAll{"invalidate", GL_READ_FRAMEBUFFER, {kAll[0], kAll[1], kAll[2]}};
    const FollowedCall discardTarget{"invalidate", GL_FRAMEBUFFER, {kAll[0], kAll[1], kAll[2]}};
    const struct
    {
        // Also the file name of the reference picture, so renaming a case means renaming its PNG.
        const char* name;
        RenderingSurfaceParams params;
        // Which extra framebuffers must exist. A target of its own appears only where the
        // requested size, here 32 x 32, differs from the layer's 64 x 64.
        bool msaa, target;
        // The order is part of the expectation. Depth and stencil are not resolved and can be
        // dropped before the blit, but the multisampled color may go only after the blit has read
        // it, and the target only after it was copied to the system framebuffer.
        std::vector<FollowedCall> calls;
    } cases[] = {
        {"display-plain", Params(1), false, false, {discardSystem}},
        {"display-msaa", Params(4), true, false,
         {discardReadDepth, {"blit", GL_COLOR_BUFFER_BIT, {64, 64, 64, 64, GL_NEAREST}}, discardReadAll, discardSystem}},
        {"display-msaa-small-target", Params(4, 32, 32), true, true,
         {discardReadDepth, {"blit", GL_COLOR_BUFFER_BIT, {32, 32, 32, 32, GL_NEAREST}}, discardReadAll, discardTarget,
          discardSystem}},
        {"display-small-target", Params(1, 32, 32), false, true, {discardTarget, discardSystem}},
    };
    for (const auto& c : cases)
    {
        DisplayManager::Initialize();
        DisplayConnection& main = MainDisplay();
        main.recreateSurface(c.params);
        VezozDisplaySurfaceGLES* s = main.surfaceGLES();
        ASSERT_NE(s->systemFB, 0u) << c.name;
        EXPECT_EQ(s->msaaFB != 0, c.msaa) << c.name;
        EXPECT_EQ(s->targetFB != 0, c.target) << c.name;
        EXPECT_EQ(s->targetColorTexture != 0, c.target) << c.name;
        // With samples alone the resolve goes straight to the system framebuffer. Only with a
        // target as well is there a resolved picture in between, which the engine needs its own
        // handle for.
        EXPECT_EQ(s->resolvedColorBuffer != nullptr, c.msaa && c.target) << c.name;
        const TestRenderSurface* engine = GetTestRenderSurface(s->engineColorBuffer);
        ASSERT_NE(engine, nullptr) << c.name;
        // The engine draws into the first framebuffer of the chain: the samples if there are, else
        // the target, else the system one.
        const uint32_t renderedInto = c.msaa ? s->msaaFB : c.target ? s->targetFB : s->systemFB;
        EXPECT_EQ(engine->framebuffer, renderedInto) << c.name;
        EXPECT_EQ(engine->desc.width, (int32_t)s->targetWidth) << c.name;
        if (c.target)
        {
            // The engine takes the target for the RGBA8 it is told: its
            // texels copy to and from the engine's RGBA8 textures.
            appshell::GLContextGuard current(s->context);
            GLuint picture = 0;
            glGenTextures(1, &picture);
            glBindTexture(GL_TEXTURE_2D, picture);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 32, 32);
            // Drains errors left from earlier calls, so that the check below speaks of the copy
            // alone.
            while (glGetError() != GL_NO_ERROR)
            {
            }
            // GL raises an error here if the two formats are not compatible, so no pixels need to
            // be compared. The 32 x 32 region is the full target in both cases that have one.
            glCopyImageSubData(s->targetColorTexture, GL_TEXTURE_2D, 0, 0, 0, 0, picture, GL_TEXTURE_2D, 0, 0, 0, 0, 32, 32, 1);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.name << ": the target's texels do not copy";
            glDeleteTextures(1, &picture);
        }

        {
            appshell::GLContextGuard current(s->context);
            DrawTestPicture(renderedInto, (int)s->targetWidth, (int)s->targetHeight);
        }
        // Forgets earlier copies, so the count below belongs to this present alone.
        GetRecordingEngineCalls().displayCopies.clear();
        // The view and its layer outlive each round's displays, so presents are counted from here
        // and not from zero.
        const int presents = m_View->GetDrawableLayer().GetPresentCount();
        {
            FollowSurfaceCalls follow;
            main.present();
            EXPECT_EQ(s_Followed, c.calls) << c.name;
        }
        // The scaled copy from target to system framebuffer is the engine's work, so it shows up
        // in this list and not among the followed blits.
        EXPECT_EQ(GetRecordingEngineCalls().displayCopies.size(), c.target ? 1u : 0u) << c.name;
        if (c.target)
        {
            // The resolved picture, or the target itself without samples.
            EXPECT_EQ(GetRecordingEngineCalls().displayCopies[0].first, c.msaa ? s->resolvedColorBuffer : s->engineColorBuffer) << c.name;
        }
        EXPECT_EQ(m_View->GetDrawableLayer().GetPresentCount(), presents + 1) << c.name;

        std::vector<uint8_t> pixels;
        {
            appshell::GLContextGuard current(s->context);
            pixels = m_View->GetDrawableLayer().ReadPixels();
        }
        // Fatal, because the loops below index the buffer on the strength of this size.
        ASSERT_EQ(pixels.size(), 64u * 64u * 4u) << c.name;
        // The cleared corner is exact, away from the edge the resolve or the
        // scaled copy filters.
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (x + y >= 70)
                {
                    // Rows run bottom up here, which puts the slanted edge near x + y = 64.
                    // Starting at 70 leaves a margin of some pixels for the filtering, even where
                    // a 32 x 32 target is scaled up by 2.
                    const uint8_t* p = &pixels[((size_t)y * 64 + x) * 4];
                    // Wrong pixels are counted and checked once, so a bad picture gives one
                    // message and not thousands.
                    wrong += (p[0] != 51 || p[1] != 102 || p[2] != 204 || p[3] != 255) ? 1 : 0;
                }
        EXPECT_EQ(wrong, 0) << c.name;
        // The pixel at (4, 4) lies well inside the triangle and must have its plain yellow.
        const uint8_t* inside = &pixels[((size_t)4 * 64 + 4) * 4];
        EXPECT_EQ((std::vector<uint8_t>(inside, inside + 4)), (std::vector<uint8_t>{255, 255, 0, 255})) << c.name;
        // The reference also covers the edge left out above; a tolerance of 2 per channel allows
        // for small differences in filtering.
        ExpectMatchesReference(ToImage(pixels, 64, 64), c.name, 2);
        DisplayManager::Shutdown();
    }
    EXPECT_EQ(CountTestRenderSurfaces(), 0) << "every engine surface went with its display";
}

TEST_F(GlesSurfaceTest, DepthFollowsThePackedDepthStencilSupport)
{
    // OpenGL ES 3 has packed depth and stencil in its core, so it is expected there with an empty
    // extension list. An ES 2 context must name the extension, and the last case offers only an
    // unrelated one.
    const struct { int api; std::vector<std::string> extensions; uint32_t format; bool stencil; } cases[] = {
        {apiOpenGLES3, {}, 0x88F0, true},
        {apiOpenGLES2, {"GL_OES_packed_depth_stencil"}, 0x88F0, true},
        {apiOpenGLES2, {"GL_EXT_discard_framebuffer"}, 0x81A6, false},
    };
    for (const auto& c : cases)
    {
        Choose(c.api);
        // Makes the engine answer with the case's list and not with what the real context
        // supports. Both lines must precede InitRenderingGLES, which decides by that answer.
        GetRecordingEngineCalls().extensionsFromContext = false;
        GetRecordingEngineCalls().extensions = c.extensions;
        InitRenderingGLES();
        EXPECT_EQ(IsPackedDepthStencilSupportedGLES(), c.stencil);
        EXPECT_EQ(IsMultisamplingAllowed(), c.api == apiOpenGLES3) << "no multisample extension was offered";
        DisplayManager::Initialize();
        DisplayConnection& main = MainDisplay();
        main.recreateSurface(Params(1));
        VezozDisplaySurfaceGLES* s = main.surfaceGLES();
        EXPECT_EQ(s->depthFormat, c.format);
        appshell::GLContextGuard current(s->context);
        GLint depth = 0, stencilType = 0, internal = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, s->systemFB);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
        // The object type is asked for because GL answers GL_NONE for an attachment point with
        // nothing on it.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &stencilType);
        glBindRenderbuffer(GL_RENDERBUFFER, s->depthRB);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &internal);
        EXPECT_EQ((uint32_t)depth, s->depthRB);
        EXPECT_EQ(stencilType, c.stencil ? GL_RENDERBUFFER : GL_NONE);
        EXPECT_EQ((uint32_t)internal, c.stencil ? (uint32_t)GL_DEPTH24_STENCIL8 : (uint32_t)GL_DEPTH_COMPONENT24);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        DisplayManager::Shutdown();
    }
}

TEST_F(GlesSurfaceTest, DestroyingTheSystemSurfaceTakesTheDepthOnlyWhereItHangsThere)
{
    Choose(apiOpenGLES3);
    InitRenderingGLES();
    // At the layer's size the depth buffer is attached to the system framebuffer and goes with it.
    // With a 32 x 32 target it belongs to the target's framebuffer, which is still in use, so it
    // must survive.
    const struct { RenderingSurfaceParams params; bool depthGoes; } cases[] = {{Params(1), true}, {Params(1, 32, 32), false}};
    for (const auto& c : cases)
    {
        DisplayManager::Initialize();
        DisplayConnection& main = MainDisplay();
        main.recreateSurface(c.params);
        VezozDisplaySurfaceGLES* s = main.surfaceGLES();
        // The name is kept aside because the surface's field may be 0 after the call, while GL is
        // still to be asked about it.
        const uint32_t depth = s->depthRB;
        ASSERT_NE(depth, 0u);
        DestroySystemSurfaceGLES(s);
        EXPECT_EQ(s->systemFB, 0u);
        EXPECT_EQ(s->systemColorRB, 0u);
        EXPECT_EQ(s->depthRB == 0, c.depthGoes);
        appshell::GLContextGuard current(s->context);
        // Asks GL itself, so a field set to 0 without deleting the renderbuffer would be noticed.
        EXPECT_EQ(glIsRenderbuffer(depth) == GL_TRUE, !c.depthGoes);
        EXPECT_EQ(m_View->GetDrawableLayer().GetRenderbuffer(), 0u) << "the layer's storage went with it";
        DisplayManager::Shutdown();
    }
}

TEST_F(GlesSurfaceTest, ContextGuardsSwitchAndRestoreExceptForMetal)
{
    Choose(apiOpenGLES3);
    std::unique_ptr<appshell::GLContext> other(appshell::GLContext::Create(3));
    ASSERT_NE(other, nullptr);
    // Gives the guards a known context to return to.
    ASSERT_TRUE(m_Main->MakeCurrent());
    RecordingEngineCalls& calls = GetRecordingEngineCalls();
    VezozDisplaySurfaceMTL metal;
    metal.api = apiMetal;
    {
        GlContextGuard guard(&metal);
        EXPECT_EQ(appshell::GLContext::GetCurrent(), m_Main.get());
    }
    EXPECT_EQ(calls.glContextChanges, 0) << "a Metal surface switches nothing";
    VezozDisplaySurfaceGLES gles;
    gles.api = apiOpenGLES3;
    // The surface only borrows the context here; other still owns it.
    gles.context = other.get();
    {
        GlContextGuard guard(&gles);
        EXPECT_EQ(appshell::GLContext::GetCurrent(), other.get());
        EXPECT_EQ(calls.glStateContext, other.get());
        // Nested on purpose: it ends before the outer guard and must neither switch nor count, at
        // its start or at its end.
        GlContextGuard same(other.get());
        EXPECT_EQ(calls.glContextChanges, 1) << "the current one again: no switch";
    }
    EXPECT_EQ(appshell::GLContext::GetCurrent(), m_Main.get());
    EXPECT_EQ(calls.glStateContext, m_Main.get());
    // One change on the way to the other context and one on the way back.
    EXPECT_EQ(calls.glContextChanges, 2);
    IosShellSetCurrentGLContext(other.get());
    EXPECT_EQ(IosShellCurrentGLContext(), other.get());
    EXPECT_EQ(calls.glContextChanges, 2) << "the engine's plain switch tells no one";
    // The plain switch above left the other context current, so it is released before being
    // deleted.
    appshell::GLContext::ClearCurrent();
    other.reset();

    std::unique_ptr<appshell::GLContext> shared(CreateSharedContextGLES(m_Main.get(), apiOpenGLES2));
    ASSERT_NE(shared, nullptr);
    // Version 2 was asked for, but the main context is version 3, and the new one follows it.
    EXPECT_EQ(shared->GetAPI(), apiOpenGLES3) << "a given context's API wins";
}

TEST_F(GlesSurfaceTest, InitRenderingWithoutAnOpenGLESApiEndsTheProcess)
{
    Choose(apiMetal);
    // The replaced exit returns, so InitRenderingGLES comes back to the test after its failed
    // check.
    const ProcessExitFunction previous = SetProcessExitFunction(&RecordExit);
    s_Exits.clear();
    {
        LoggedErrors errors;
        InitRenderingGLES();
        EXPECT_TRUE(errors.Has("api == apiOpenGLES2 || api == apiOpenGLES3"));
    }
    // Put back ahead of the last check, so that later tests get the real exit again whatever the
    // outcome.
    SetProcessExitFunction(previous);
    EXPECT_EQ(s_Exits, std::vector<int>{1});
}

}  // namespace GlesSurfaceTestsFile

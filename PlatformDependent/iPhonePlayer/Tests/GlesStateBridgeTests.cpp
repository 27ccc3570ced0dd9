/*
 * Checks that the shell's GL bindings and the device's cached GL state stay in step, on a real
 * OpenGL ES context. A fixture makes the context current, sets up the call layer and puts a
 * counting function in its table, so a test can tell a cached binding from one that reached GL.
 * The bridge functions take no layer argument, so they depend on the one the fixture has set up.
 * Further tests cover extension queries, which follow the program arguments, and the sRGB choice
 * for the default framebuffer.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>

#include "Platform/AppShell/GLContext.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/Utilities/Argv.h"

// This file's own names: its test program compiles as one unit.
namespace GlesStateBridgeTestsFile
{

namespace
{
    // Counts calls made through the layer's function table; a direct glBindFramebuffer is not
    // counted.
    int s_FramebufferBinds = 0;
    void (*s_RealBindFramebuffer)(GLenum, GLuint) = nullptr;
    void CountingBindFramebuffer(GLenum target, GLuint framebuffer)
    {
        ++s_FramebufferBinds;
        s_RealBindFramebuffer(target, framebuffer);
    }

    // A shell context, current, with the device's call layer set up on it.
    struct ShellContextLayer
    {
        std::unique_ptr<appshell::GLContext> context{appshell::GLContext::Create(3)};
        CallLayerGLES layer;
        GraphicsCaps caps;

        // The context has to be current before the layer is initialised, because GL calls need a
        // current context. The cache is reset before the counting function goes in, so the reset
        // itself adds nothing to the count.
        ShellContextLayer()
        {
            if (context == nullptr || !context->MakeCurrent())
                return;
            InitCallLayerGLES(layer, caps, 4);
            layer.ResetGLStateCache(nullptr);
            // The real entry is saved before it is replaced; the counting function forwards to it,
            // so bindings still happen in GL.
            s_RealBindFramebuffer = layer.api.glBindFramebuffer;
            layer.api.glBindFramebuffer = &CountingBindFramebuffer;
        }
        ~ShellContextLayer()
        {
            // Members are destroyed after this body runs, so the current layer is cleared while
            // the layer object still exists.
            SetCurrentCallLayer(nullptr);
            appshell::GLContext::ClearCurrent();
        }
        GLint Binding(GLenum query)
        {
            // A failed query leaves the variable untouched, and -1 matches no framebuffer or
            // texture name.
            GLint value = -1;
            glGetIntegerv(query, &value);
            return value;
        }
    };
}

TEST(GlesStateBridge, TheShellsBindingsAndContextsKeepTheCacheExact)
{
    ShellContextLayer s;
    ASSERT_NE(s.context, nullptr) << "no OpenGL ES context";
    GLuint framebuffers[2] = {0, 0};
    glGenFramebuffers(2, framebuffers);

    // The counter is shared by the whole program, so each count starts from zero here.
    s_FramebufferBinds = 0;
    IosPlayerGlesBindFramebufferTarget(0, framebuffers[0]);
    EXPECT_EQ(s_FramebufferBinds, 1);
    EXPECT_EQ(s.Binding(GL_DRAW_FRAMEBUFFER_BINDING), (GLint)framebuffers[0]);
    EXPECT_EQ(s.Binding(GL_READ_FRAMEBUFFER_BINDING), (GLint)framebuffers[0]) << "target 0 binds both";
    IosPlayerGlesBindFramebufferTarget(0, framebuffers[0]);
    // Target 1 is the read binding. Target 0 has already set it to the same name, so this call
    // finds it in the cache and the count stays at 1.
    IosPlayerGlesBindFramebufferTarget(1, framebuffers[0]);
    EXPECT_EQ(s_FramebufferBinds, 1) << "a binding the cache holds issues no GL call";
    // Only the read binding moves to the second framebuffer; the draw binding must still be the
    // first one afterwards.
    IosPlayerGlesBindFramebufferTarget(1, framebuffers[1]);
    EXPECT_EQ(s_FramebufferBinds, 2);
    EXPECT_EQ(s.Binding(GL_READ_FRAMEBUFFER_BINDING), (GLint)framebuffers[1]);
    EXPECT_EQ(s.Binding(GL_DRAW_FRAMEBUFFER_BINDING), (GLint)framebuffers[0]);

    // Another context becomes the cache's current one: the same name there
    // is another object and is bound again.
    std::unique_ptr<appshell::GLContext> other(appshell::GLContext::Create(3, s.context.get()));
    ASSERT_NE(other, nullptr);
    // The layer is told of the switch through the bridge, and its handle is compared with the
    // native context to show that it followed.
    IosPlayerGlesSetCurrentContext(other.get());
    EXPECT_EQ(s.layer.GetCurrentContextHandle(), (GLContextHandle)(uintptr_t)other->GetNativeContext());
    IosPlayerGlesSetCurrentContext(s.context.get());
    EXPECT_EQ(s.layer.GetCurrentContextHandle(), (GLContextHandle)(uintptr_t)s.context->GetNativeContext());
    // Binding 0 through the bridge before deleting keeps the cache from holding a name that GL is
    // free to hand out again.
    IosPlayerGlesBindFramebufferTarget(0, 0);
    glDeleteFramebuffers(2, framebuffers);
}

TEST(GlesStateBridge, UnbindingADeletedTextureClearsEveryUnitHoldingIt)
{
    ShellContextLayer s;
    ASSERT_NE(s.context, nullptr) << "no OpenGL ES context";
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    s.layer.BindTextureToUnit(0, textures[0], GL_TEXTURE_2D);
    s.layer.BindTextureToUnit(1, textures[1], GL_TEXTURE_2D);
    s.layer.BindTextureToUnit(3, textures[0], GL_TEXTURE_2D);
    // This goes straight to GL, so the cache still lists the name on units 0 and 3 until the
    // bridge call below clears both. Unit 1 holds another texture and must keep it.
    glDeleteTextures(1, &textures[0]);
    IosPlayerGlesUnbindTexture(textures[0]);
    EXPECT_EQ(s.layer.GetBoundTexture(0), 0u);
    EXPECT_EQ(s.layer.GetBoundTexture(3), 0u);
    EXPECT_EQ(s.layer.GetBoundTexture(1), textures[1]);
    // GL_TEXTURE_BINDING_2D answers for the active unit only, so unit 3 is selected before the
    // query.
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(s.Binding(GL_TEXTURE_BINDING_2D), 0);
    glDeleteTextures(1, &textures[1]);
}

TEST(GlesStateBridge, NoExtensionsAnswersFalseForEveryName)
{
    ShellContextLayer s;
    ASSERT_NE(s.context, nullptr) << "no OpenGL ES context";
    const char* const names[] = {"GL_KHR_debug", "GL_EXT_color_buffer_float", "GL_OES_depth24"};
    // The context must really offer this extension; otherwise a false answer under the argument
    // would prove nothing.
    ASSERT_TRUE(GlesHasExtension(s.layer, names[0])) << "the context has it";
    static const char* const kArguments[] = {"player", "-no-extensions"};
    SetupArgv(2, kArguments);
    for (const char* name : names)
    {
        EXPECT_FALSE(GlesHasExtension(s.layer, name)) << name;
        EXPECT_FALSE(IosPlayerGlesHasExtension(name)) << name;
    }
    // The arguments are program-wide. Setting them back also shows that the earlier false answer
    // was not remembered.
    static const char* const kPlain[] = {"player"};
    SetupArgv(1, kPlain);
    EXPECT_TRUE(IosPlayerGlesHasExtension(names[0]));
}

TEST(GlesStateBridge, TheDefaultFramebufferIsSRGBOnlyForLinearOnADeviceThatReadsAndWritesIt)
{
    const struct
    {
        // Only colour space 1 together with read and write support gives sRGB; 0 and -1 stay false
        // even with the support.
        int colorSpace;
        bool readWrite;
        bool sRGB;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {-1, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IosGLESDefaultFramebufferIsSRGB(c.colorSpace, c.readWrite), c.sRGB) << c.colorSpace << c.readWrite;
    // No player settings: not linear.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so the old value is put back below. With support forced on, only the
    // colour space can make the result false.
    const bool saved = caps.hasSRGBReadWrite;
    caps.hasSRGBReadWrite = true;
    EXPECT_FALSE(IosGLESGetDefaultFramebuffer().sRGB);
    caps.hasSRGBReadWrite = saved;
    IosGLESReleaseDefaultFramebuffer();
}

}  // namespace GlesStateBridgeTestsFile

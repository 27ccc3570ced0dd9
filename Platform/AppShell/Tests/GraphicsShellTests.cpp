/*
 * Checks the app shell's bundle info, views, PNG coding, GL contexts, compositor and drawable
 * layers against values written out by hand or taken from a generated gradient. The GL tests make
 * a surfaceless context current with a GLContextGuard, and the compositor tests draw into layer
 * framebuffers and compare the pixels read back, so no window is needed. Some tests touch state
 * that outlives them, such as the default notification center, the present hook and the list of
 * screens, and put it back on their way out.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/Compositor.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/Views.h"

// This file's own names: its test program compiles as one unit.
namespace GraphicsShellTestsFile
{

using namespace appshell;

namespace
{
    // Red grows with x and green with y, so a shifted or flipped picture differs from the right
    // one. Both sides must be at least 2, since a side of 1 would divide by zero. With w = 17,
    // column 8 gets a red of 8 * 255 / 16 = 127.
    Image Gradient(int w, int h)
    {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba.resize((size_t)w * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t* p = &image.rgba[((size_t)y * w + x) * 4];
                p[0] = (uint8_t)(x * 255 / (w - 1));
                p[1] = (uint8_t)(y * 255 / (h - 1));
                p[2] = 0x40;
                // Full alpha keeps the colours the same whether the image is copied or blended
                // over something.
                p[3] = 0xFF;
            }
        return image;
    }
}

TEST(BundleInfo, VersionsCompareNumberByNumber)
{
    // Parts are compared as numbers: 8.10 is above 8.2 although it sorts below it as text. A
    // missing part counts as zero, so 13 equals 13.0, and an empty version is below 8.1.
    const struct { const char* a; const char* b; int sign; } cases[] = {
        {"13.0", "13.0", 0}, {"13.0", "11.2", 1}, {"10.3", "11.0", -1}, {"8.10", "8.2", 1},
        {"13", "13.0", 0},   {"13.0.1", "13.0", 1}, {"", "8.1", -1},     {"9.1", "9.0", 1},
    };
    for (const auto& c : cases)
    {
        const int r = CompareVersions(c.a, c.b);
        // The test relies on the sign alone, so the result is folded to -1, 0 or 1: a result of 5
        // gives 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(GetPlayerBundleInfo().platformLevel, "13.0");
    EXPECT_TRUE(GetPlayerBundleInfo().launchStoryboardName.empty());
}

TEST(Views, InterfaceRotationSwapsTheWindowAndCarriesTheTurn)
{
    Screen screen;
    screen.SetBoundsSize({1280, 720});
    // The starting orientation is set by hand because the transform given to the controller is the
    // turn from the applied orientation to the new one.
    screen.SetAppliedOrientation(3);
    struct Recorder : ViewController
    {
        // Starts at zero, so a callback that never ran would fail the check for -1 below.
        AffineTransform target = AffineTransform::Zero();
        Size size;
        void ViewWillTransitionToSize(Size s, TransitionCoordinator* c) override
        {
            size = s;
            target = c->GetTargetTransform();
        }
    } root;
    View content;
    root.SetView(&content);
    // The window goes first: it lets go of its root controller when it ends.
    Window window(screen);
    window.SetRootViewController(&root);
    window.ApplyInterfaceOrientation(1);
    EXPECT_EQ(window.GetBounds().size.width, 720);
    EXPECT_EQ(window.GetBounds().size.height, 1280);
    EXPECT_EQ(screen.GetBoundsSize().width, 720);
    EXPECT_EQ(content.GetBounds().size.height, 1280) << "the root view follows the window";
    EXPECT_EQ(root.size.width, 720);
    // In a rotation the b entry is the sine of the angle, which is -1 for a quarter turn back. The
    // tolerance allows for rounding in the sine and cosine.
    EXPECT_NEAR(root.target.b, -1.0, 1e-9) << "from landscape right to portrait is a quarter turn back";
    EXPECT_EQ(screen.ConvertOriginToFixedSpace().x, 0);
    EXPECT_EQ(screen.ConvertOriginToFixedSpace().y, 0);
    window.ApplyInterfaceOrientation(4);
    EXPECT_EQ(window.GetBounds().size.width, 1280);
    // Both landscape orientations give the same bounds, so the origin in the fixed space is what
    // shows that the turn itself was carried over.
    EXPECT_EQ(screen.ConvertOriginToFixedSpace().x, 0);
    EXPECT_NE(screen.ConvertOriginToFixedSpace().y, 0);
}

TEST(Views, NotificationsReachObserversOfTheirName)
{
    NotificationCenter& center = NotificationCenter::Default();
    std::vector<std::string> heard;
    const int a = center.AddObserver("kA", [&](const Notification& n) { heard.push_back(n.name); });
    // An empty name hears every notification. The star tells its entries from those of the named
    // observer.
    const int all = center.AddObserver("", [&](const Notification& n) { heard.push_back("*" + n.name); });
    center.Post("kA", nullptr);
    center.Post("kB", nullptr);
    // The handlers hold heard by reference and the center outlives this test, so they must be
    // removed before the test returns.
    center.RemoveObserver(a);
    center.RemoveObserver(all);
    center.Post("kA", nullptr);
    // The order counts too: for kA the observer added first is heard first. The last post adds
    // nothing, as both observers were gone by then.
    EXPECT_EQ(heard, (std::vector<std::string>{"kA", "*kA", "*kB"}));
}

TEST(PngImage, RoundTripsAndRefusesDamagedFiles)
{
    // Unequal, odd sides bring out a mix-up of width and height or a wrong row length.
    const Image image = Gradient(17, 9);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePngImage(image, bytes));
    std::vector<uint8_t> again;
    ASSERT_TRUE(EncodePngImage(image, again));
    EXPECT_EQ(bytes, again) << "the same image gives the same bytes";
    Image read;
    std::string error;
    ASSERT_TRUE(DecodePngImage(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.width, 17);
    EXPECT_EQ(read.rgba, image.rgba);

    // The signature and the length stay right, so the decoder has to notice the damage in the
    // contents. An exclusive or with a non-zero value is certain to change the byte.
    std::vector<uint8_t> corrupt = bytes;
    corrupt[bytes.size() / 2] ^= 0x5A;
    // The width of a PNG sits in bytes 16 to 19, high byte first, after the 8-byte signature and
    // the 4-byte length and 4-byte type of the header chunk: 0x000186A0 is 100000.
    std::vector<uint8_t> bigHeader = bytes;
    // Width 100000 in the header (its CRC no longer matches either).
    bigHeader[16] = 0x00; bigHeader[17] = 0x01; bigHeader[18] = 0x86; bigHeader[19] = 0xA0;
    const struct { const char* name; std::vector<uint8_t> data; } cases[] = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}},
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)bytes.size() / 3)},
        {"corrupt", corrupt},
        {"oversized", bigHeader},
    };
    for (const auto& c : cases)
    {
        // Cleared on each turn, so that a message left by the case before cannot pass for this
        // one's.
        error.clear();
        Image out;
        EXPECT_FALSE(DecodePngImage(c.data.data(), c.data.size(), out, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // A failed decode must hand out no partial image, so a caller never sees a size without
        // its pixels.
        EXPECT_EQ(out.width, 0) << c.name;
        EXPECT_TRUE(out.rgba.empty()) << c.name;
    }
}

TEST(GLContext, SurfacelessContextsOfBothVersionsShareObjects)
{
    GLContext* es3 = GLContext::Create(3);
    ASSERT_NE(es3, nullptr);
    EXPECT_EQ(es3->GetAPI(), 3);
    EXPECT_EQ(es3->GetMajorVersion(), 3);
    GLContext* es2 = GLContext::Create(2);
    ASSERT_NE(es2, nullptr);
    // An unknown version gives null and not a context of some other version.
    EXPECT_EQ(GLContext::Create(5), nullptr);

    GLuint texture = 0;
    {
        GLContextGuard guard(es3);
        glGenTextures(1, &texture);
        // glGenTextures only reserves a name, and glIsTexture answers true once the name has been
        // bound. Without this bind the check in the second context would fail even with sharing.
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    EXPECT_EQ(GLContext::GetCurrent(), nullptr) << "the guard restores no context";
    {
        GLContextGuard guard(es2);
        EXPECT_TRUE(glIsTexture(texture)) << "the second context shares the first one's objects";
        glDeleteTextures(1, &texture);
    }
    // Both guards have ended, so neither context is current when it is deleted.
    delete es2;
    delete es3;
}

TEST(Compositor, ImageViewsAndLayersLandOnTheirPixels)
{
    const std::unique_ptr<GLContext> context(GLContext::Create(3));
    ASSERT_NE(context, nullptr);
    // Declared after the context, so it is destroyed first and lets go of the context before that
    // is deleted.
    GLContextGuard guard(context.get());

    Screen screen;
    screen.SetBoundsSize({64, 48});
    Window window(screen);
    // A layer filled red on the left half, an image on the right half.
    View game({{0, 0}, {32, 48}});
    // A view gets its picture from a DrawableLayer by handing the layer out in GetLayer. The layer
    // is a member, so it lives exactly as long as the view.
    struct LayerView : View
    {
        using View::View;
        DrawableLayer layer;
        DrawableLayer* GetLayer() override { return &layer; }
    } layerView({{0, 0}, {32, 48}});
    ASSERT_TRUE(layerView.layer.Resize(32, 48));
    glBindFramebuffer(GL_FRAMEBUFFER, layerView.layer.GetFramebuffer());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImageView imageView({{32, 0}, {32, 48}});
    auto image = std::make_shared<Image>(Gradient(32, 48));
    imageView.SetImage(image);
    // This view is added last and its child covers the whole window, so a compositor that looked
    // only at the child's own flag would paint over both halves.
    View hidden({{0, 0}, {64, 48}});
    hidden.hidden = true;
    // Two by two is the smallest picture Gradient can make.
    auto white = std::make_shared<Image>(Gradient(2, 2));
    ImageView hiddenChild({{0, 0}, {64, 48}});
    hiddenChild.SetImage(white);
    hidden.AddSubview(&hiddenChild);
    window.AddSubview(&layerView);
    window.AddSubview(&imageView);
    window.AddSubview(&hidden);

    DrawableLayer target;
    ASSERT_TRUE(target.Resize(64, 48));
    Compositor compositor;
    ASSERT_TRUE(compositor.Compose(window, target.GetFramebuffer(), 64, 48));
    const std::vector<uint8_t> pixels = target.ReadPixels();
    // The pixels read back start at the bottom row while views count from the top, so row yTop of
    // the 48 rows is row 47 - yTop in the buffer: at(5, 5) reads row 42.
    auto at = [&](int x, int yTop) { return &pixels[((size_t)(47 - yTop) * 64 + x) * 4]; };
    EXPECT_EQ(at(5, 5)[0], 255);
    EXPECT_EQ(at(5, 5)[1], 0);
    // The first, the last and one inner row and column catch flips and edges that are one pixel
    // off. A difference of 1 is let through for rounding while sampling.
    for (int y : {0, 20, 47})
        for (int x : {0, 13, 31})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(at(32 + x, y)[c], image->rgba[((size_t)y * 32 + x) * 4 + c], 1) << x << "," << y;
    // Comes while the guard still keeps the context current, which deleting GL objects needs.
    compositor.Release();
}

// A layer copied over the whole target replaces every pixel there (the clear
// it makes needless is left out); one over a part leaves the clear around it.
TEST(Compositor, ALayerReplacesWhatItCoversAndTheClearShowsElsewhere)
{
    const std::unique_ptr<GLContext> context(GLContext::Create(3));
    ASSERT_NE(context, nullptr);
    GLContextGuard guard(context.get());
    // The first layer covers the 40-column target completely. The second covers columns 0 to 19,
    // so columns 20 to 39 have to show the clear.
    const struct
    {
        double width;
        // Serves as the row length of the pattern as well: for the 20-wide layer, pixel 19,1 is
        // read at (1 * 20 + 19) * 4 = 156.
        int copiedColumns;
    } cases[] = {{40, 40}, {20, 20}};
    for (const auto& c : cases)
    {
        Screen screen;
        screen.SetBoundsSize({40, 30});
        Window window(screen);
        struct LayerView : View
        {
            using View::View;
            DrawableLayer layer;
            DrawableLayer* GetLayer() override { return &layer; }
        } layerView({{0, 0}, {c.width, 30}});
        const Image pattern = Gradient((int)c.width, 30);
        ASSERT_TRUE(layerView.layer.Resize((int)c.width, 30));
        // The pattern reaches the layer through a throwaway texture, attached to a read
        // framebuffer and blitted at the same size with GL_NEAREST, so its bytes arrive unchanged
        // and unflipped.
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (int)c.width, 30, 0, GL_RGBA, GL_UNSIGNED_BYTE, pattern.rgba.data());
        GLuint upload = 0;
        glGenFramebuffers(1, &upload);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, upload);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layerView.layer.GetFramebuffer());
        glBlitFramebuffer(0, 0, (int)c.width, 30, 0, 0, (int)c.width, 30, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Deleting a bound framebuffer turns its binding back to 0, so the read binding does not
        // keep a dead name.
        glDeleteFramebuffers(1, &upload);
        glDeleteTextures(1, &texture);
        window.AddSubview(&layerView);

        // The target holds an older picture, green all over.
        DrawableLayer target;
        ASSERT_TRUE(target.Resize(40, 30));
        glBindFramebuffer(GL_FRAMEBUFFER, target.GetFramebuffer());
        // Black is expected outside the layer, so green left there would show that Compose neither
        // copied nor cleared those pixels.
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Compositor compositor;
        ASSERT_TRUE(compositor.Compose(window, target.GetFramebuffer(), 40, 30));
        const std::vector<uint8_t> pixels = target.ReadPixels();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const uint8_t* got = &pixels[((size_t)y * 40 + x) * 4];
                // The layer's rows go bottom up as GL's do: its row y is the pattern's row y.
                const uint8_t* want = x < c.copiedColumns ? &pattern.rgba[((size_t)y * c.copiedColumns + x) * 4] : nullptr;
                // A null want stands for the clear, with 0 in red, green and blue; alpha is not
                // compared. The assertion stops at the first wrong value, where an expectation
                // could report up to 40 * 30 * 3 = 3600 of them.
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(got[ch], want != nullptr ? want[ch] : 0) << "layer " << c.width << " wide, pixel " << x << "," << y << " channel " << ch;
            }
        compositor.Release();
    }
}

namespace
{
    int s_HookPresents = 0;
    // The hook is a plain function without captures, so the counter reaches it through the pointer
    // given to SetPresentHook.
    void CountPresent(DrawableLayer&, void* count) { ++*static_cast<int*>(count); }
}

TEST(DrawableLayer, StorageFromAContextIsTheCallersAndPresentsThroughTheHook)
{
    GLContext* context = GLContext::Create(3);
    ASSERT_NE(context, nullptr);
    GLuint renderbuffer = 0;
    {
        // The layer has a scope of its own inside the renderbuffer's life, so that the effect of
        // its destructor on the renderbuffer can be checked afterwards.
        DrawableLayer layer;
        layer.SetDrawableSize(24, 16);
        {
            GLContextGuard guard(context);
            glGenRenderbuffers(1, &renderbuffer);
            // The context calls below take no renderbuffer name: they work on the one bound here.
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            ASSERT_TRUE(context->RenderbufferStorageFromDrawable(&layer));
            GLint w = 0, h = 0;
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
            EXPECT_EQ(w, 24);
            EXPECT_EQ(h, 16);
            EXPECT_EQ(layer.GetRenderbuffer(), renderbuffer);
            EXPECT_EQ(layer.GetWidth(), 24);
            EXPECT_EQ(DrawableLayer::FindByRenderbuffer(renderbuffer), &layer);
            EXPECT_EQ(layer.ReadPixels().size(), 24u * 16u * 4u) << "read back without a framebuffer of the layer's";

            // Without a hook the renderbuffer stays for read-back.
            EXPECT_TRUE(context->PresentRenderbuffer());
            EXPECT_EQ(layer.GetPresentCount(), 1);
            // A global keeps its count when the test is repeated in the same process, so it is set
            // to zero first.
            s_HookPresents = 0;
            DrawableLayer::SetPresentHook(&CountPresent, &s_HookPresents);
            EXPECT_TRUE(context->PresentRenderbuffer());
            // The hook belongs to the class and not to one layer. Left in place, it would go on
            // counting the presents of later steps and tests.
            DrawableLayer::SetPresentHook(nullptr, nullptr);
            EXPECT_EQ(s_HookPresents, 1);

            // A null layer takes the storage away; the renderbuffer is left.
            ASSERT_TRUE(context->RenderbufferStorageFromDrawable(nullptr));
            EXPECT_EQ(layer.GetRenderbuffer(), 0u);
            EXPECT_FALSE(context->PresentRenderbuffer()) << "no layer shows the renderbuffer any more";
            ASSERT_TRUE(context->RenderbufferStorageFromDrawable(&layer));

            // An error an earlier call left in the context (the engine's, on
            // a shared context) is not the storage's: the storage is given
            // and shown, at the new size.
            glBindTexture(GL_TEXTURE_2D, 0);
            // The default texture has been given no image, so making its mipmaps is an error, and
            // GL keeps that error until glGetError is called.
            glGenerateMipmap(GL_TEXTURE_2D);
            layer.SetDrawableSize(20, 12);
            ASSERT_TRUE(context->RenderbufferStorageFromDrawable(nullptr));
            EXPECT_TRUE(context->RenderbufferStorageFromDrawable(&layer)) << "a pending error taken as the storage's own";
            EXPECT_EQ(layer.GetRenderbuffer(), renderbuffer);
            EXPECT_EQ(layer.GetWidth(), 20);
            EXPECT_TRUE(context->PresentRenderbuffer());
        }
        // The inner guard has ended, so the context is no longer current here.
        EXPECT_FALSE(context->RenderbufferStorageFromDrawable(&layer)) << "only the current context gives storage";
        // Resize allocates through GL, so the context is made current again.
        GLContextGuard guard(context);
        // The layer's own storage later does not take the caller's renderbuffer.
        ASSERT_TRUE(layer.Resize(8, 8));
        EXPECT_NE(layer.GetRenderbuffer(), renderbuffer);
        EXPECT_TRUE(glIsRenderbuffer(renderbuffer));
    }
    {
        GLContextGuard guard(context);
        EXPECT_TRUE(glIsRenderbuffer(renderbuffer)) << "the layer's end leaves the caller's renderbuffer";
        // The test generated this name, so the test deletes it, while the context still exists.
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    delete context;
}

TEST(Views, ScreensPostTheirConnectionAndDisconnection)
{
    std::vector<std::string> heard;
    // The empty name hears everything, so the handler keeps the names that begin with UIScreenDid:
    // rfind from position 0 can match only at the start. A notification without its screen gets a
    // different text and fails the comparison.
    const int token = NotificationCenter::Default().AddObserver("", [&](const Notification& n) {
        if (n.name.rfind("UIScreenDid", 0) == 0)
            heard.push_back(n.name + (n.object != nullptr ? "" : " without screen"));
    });
    Screen a, b;
    AddScreenForTests(&a);
    AddScreenForTests(&b);
    // The main screen, a and b.
    EXPECT_EQ(GetScreens().size(), 3u);
    RemoveScreenForTests(&a);
    // The second removal of a finds it gone, and the main screen cannot be removed, so neither
    // posts anything. RemoveScreensForTests then takes out b, which makes two disconnections in
    // all.
    RemoveScreenForTests(&a);
    RemoveScreenForTests(&GetMainScreen());
    RemoveScreensForTests();
    NotificationCenter::Default().RemoveObserver(token);
    EXPECT_EQ(heard, (std::vector<std::string>{"UIScreenDidConnectNotification", "UIScreenDidConnectNotification",
                                               "UIScreenDidDisconnectNotification", "UIScreenDidDisconnectNotification"}));
    EXPECT_EQ(GetScreens().size(), 1u) << "the main screen stays";
    // Removal takes b off the list but does not end it: the object is the test's own and can still
    // be used.
    EXPECT_EQ(b.GetNativeScale(), 1.0) << "the scale unless set apart";
    b.SetNativeScale(3);
    EXPECT_EQ(b.GetNativeScale(), 3.0);
}

}  // namespace GraphicsShellTestsFile

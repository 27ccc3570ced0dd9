/*
 * Draws a window's tree of views into a framebuffer with OpenGL ES. Compose prepares the shared GL
 * objects, clears when no single layer fills the target, then walks the tree through DrawView,
 * which copies layers and blends images. Image textures are cached by image address and stamped
 * with the frame number, and those not stamped in the current pass are deleted at its end. All GL
 * work needs the context that owns these objects to be current.
 */
#include "Platform/AppShell/Compositor.h"

#include "Platform/AppShell/GLLibrary.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/AppShell/GLContext.h"

namespace appshell
{
    namespace
    {
        // GLSL ES 1.00 runs on both context versions.
        const char kVertexShader[] =
            "attribute vec2 aPosition;\n"
            "attribute vec2 aUV;\n"
            "varying vec2 vUV;\n"
            "void main() { vUV = aUV; gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
        const char kFragmentShader[] =
            "precision mediump float;\n"
            "varying vec2 vUV;\n"
            "uniform sampler2D uImage;\n"
            "void main() { gl_FragColor = texture2D(uImage, vUV); }\n";

        // Returns 0 after printing the log when compilation fails; the failed shader is already
        // deleted, so the caller has nothing to free for it.
        GLuint CompileShader(GLenum kind, const char* text)
        {
            GLuint shader = Gl().CreateShader(kind);
            Gl().ShaderSource(shader, 1, &text, nullptr);
            Gl().CompileShader(shader);
            GLint ok = 0;
            Gl().GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (!ok)
            {
                char log[512] = {};
                Gl().GetShaderInfoLog(shader, sizeof(log), nullptr, log);
                std::fprintf(stderr, "composition shader: %s\n", log);
                Gl().DeleteShader(shader);
                return 0;
            }
            return shader;
        }
    }

    Compositor::~Compositor()
    {
        // GL deletions act on the current context, so without one no GL call is made.
        if (GLContext::GetCurrent() != nullptr)
            Release();
    }

    void Compositor::Release()
    {
        for (auto& entry : m_Textures)
            Gl().DeleteTextures(1, &entry.second.name);
        m_Textures.clear();
        if (m_Program != 0)
            Gl().DeleteProgram(m_Program);
        if (m_ReadFramebuffer != 0)
            Gl().DeleteFramebuffers(1, &m_ReadFramebuffer);
        if (m_CopyTexture != 0)
            Gl().DeleteTextures(1, &m_CopyTexture);
        // A zero program is the mark that Prepare looks for, so the next Compose builds everything
        // anew.
        m_Program = m_ReadFramebuffer = m_CopyTexture = 0;
    }

    bool Compositor::Prepare()
    {
        if (m_Program != 0)
            return true;
        GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        if (vs == 0 || fs == 0)
            return false;
        m_Program = Gl().CreateProgram();
        Gl().AttachShader(m_Program, vs);
        Gl().AttachShader(m_Program, fs);
        Gl().LinkProgram(m_Program);
        // Deleting an attached shader only flags it; it lives on until the program itself is
        // deleted.
        Gl().DeleteShader(vs);
        Gl().DeleteShader(fs);
        GLint ok = 0;
        Gl().GetProgramiv(m_Program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            Gl().DeleteProgram(m_Program);
            m_Program = 0;
            return false;
        }
        m_PositionSlot = Gl().GetAttribLocation(m_Program, "aPosition");
        m_UVSlot = Gl().GetAttribLocation(m_Program, "aUV");
        Gl().GenFramebuffers(1, &m_ReadFramebuffer);
        const char* version = (const char*)Gl().GetString(GL_VERSION);
        // Blitting between framebuffers came with ES 3.0. The text also matches 3.1 and 3.2.
        m_Blit = version != nullptr && std::strstr(version, "OpenGL ES 3") != nullptr;
        return true;
    }

    bool Compositor::Compose(Window& window, uint32_t framebuffer, int pixelWidth, int pixelHeight)
    {
        if (GLContext::GetCurrent() == nullptr || pixelWidth <= 0 || pixelHeight <= 0 || !Prepare())
            return false;
        // The new number makes every cached texture stale until DrawImage stamps it again.
        ++m_Frame;
        Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        Gl().Viewport(0, 0, pixelWidth, pixelHeight);
        // A scissor left on by the game would cut both the clear and the blits, and a depth test
        // could reject the quads.
        Gl().Disable(GL_SCISSOR_TEST);
        Gl().Disable(GL_DEPTH_TEST);
        // Pixels per unit of the window's width, used for both axes: 2048 pixels over a width of
        // 1024 give 2. A window without width falls back to 1.
        const double scale = window.GetBounds().size.width > 0 ? pixelWidth / window.GetBounds().size.width : 1.0;
        // A layer's copy replaces every pixel under it: with the game's view
        // over the whole window a clear would only be drawn over again.
        bool covered = false;
        if (!window.hidden)
            for (View* child : window.GetSubviews())
                covered = covered || LayerCovers(*child, {0, 0}, scale, pixelWidth, pixelHeight);
        // A hidden window never counts as covered, so it comes out black.
        if (!covered)
        {
            Gl().ClearColor(0.f, 0.f, 0.f, 1.f);
            Gl().Clear(GL_COLOR_BUFFER_BIT);
        }
        if (!window.hidden)
            for (View* child : window.GetSubviews())
                DrawView(*child, {0, 0}, scale, pixelWidth, pixelHeight, framebuffer);
        // Textures of images no longer shown go.
        for (auto it = m_Textures.begin(); it != m_Textures.end();)
        {
            // An image in a hidden view is not stamped either; its texture goes here and is
            // uploaded again when the view returns.
            if (it->second.frame != m_Frame)
            {
                Gl().DeleteTextures(1, &it->second.name);
                it = m_Textures.erase(it);
            }
            else
                ++it;
        }
        return Gl().GetError() == GL_NO_ERROR;
    }

    namespace
    {
        struct PixelRect { int x0, y0, x1, y1; };

        // The view's frame in the target's pixels, rows counted from the bottom.
        PixelRect ToPixels(Rect frame, double scale, int pixelHeight)
        {
            // Edges are rounded, not sizes, so frames that share an edge meet without a gap. With
            // scale 2 and a target 200 high, a frame at y 10 with height 20 spans rows 140 to 180.
            return {(int)std::lround(frame.origin.x * scale), pixelHeight - (int)std::lround((frame.origin.y + frame.size.height) * scale),
                    (int)std::lround((frame.origin.x + frame.size.width) * scale), pixelHeight - (int)std::lround(frame.origin.y * scale)};
        }

        // Places the bounds' size around the centre and leaves the view's transform out: a centre
        // of (100, 50) and a size of 40 by 20 give an origin of (80, 40). The centre is passed
        // back because DrawImage turns the corners about it.
        Rect FrameIn(const View& view, Point parentOrigin, Point& center)
        {
            const Rect bounds = view.GetBounds();
            center = {parentOrigin.x + view.GetCenter().x, parentOrigin.y + view.GetCenter().y};
            return {{center.x - bounds.size.width * 0.5, center.y - bounds.size.height * 0.5}, bounds.size};
        }
    }

    // One layer must fill the target alone; two layers that each fill half do not count. Images
    // never count, since they are blended and may let the background through.
    bool Compositor::LayerCovers(View& view, Point parentOrigin, double scale, int pixelWidth, int pixelHeight)
    {
        if (view.hidden)
            return false;
        Point center;
        const Rect frame = FrameIn(view, parentOrigin, center);
        if (DrawableLayer* layer = view.GetLayer(); layer != nullptr && layer->GetRenderbuffer() != 0)
        {
            const PixelRect r = ToPixels(frame, scale, pixelHeight);
            if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= pixelWidth && r.y1 >= pixelHeight)
                return true;
        }
        const Rect bounds = view.GetBounds();
        // Children are placed relative to the bounds' origin: a frame at x 30 whose bounds start
        // at x 10 puts the children's zero at 20. DrawView must use the same rule, or this test
        // would judge other positions than those drawn.
        const Point origin{frame.origin.x - bounds.origin.x, frame.origin.y - bounds.origin.y};
        for (View* child : view.GetSubviews())
            if (LayerCovers(*child, origin, scale, pixelWidth, pixelHeight))
                return true;
        return false;
    }

    // The order is back to front: the view's layer, its image, then its children in list order, so
    // later siblings land on top. A hidden view hides its whole subtree.
    void Compositor::DrawView(View& view, Point parentOrigin, double scale, int pixelWidth, int pixelHeight, uint32_t framebuffer)
    {
        if (view.hidden)
            return;
        const Rect bounds = view.GetBounds();
        Point center;
        const Rect frame = FrameIn(view, parentOrigin, center);
        if (DrawableLayer* layer = view.GetLayer(); layer != nullptr && layer->GetRenderbuffer() != 0)
            CopyLayer(*layer, frame, scale, pixelWidth, pixelHeight, framebuffer);
        if (const Image* image = view.GetImage(); image != nullptr && image->width > 0 && image->height > 0)
            DrawImage(*image, view, center, scale, pixelWidth, pixelHeight);
        const Point origin{frame.origin.x - bounds.origin.x, frame.origin.y - bounds.origin.y};
        for (View* child : view.GetSubviews())
            DrawView(*child, origin, scale, pixelWidth, pixelHeight, framebuffer);
    }

    void Compositor::CopyLayer(DrawableLayer& layer, Rect frame, double scale, int pixelWidth, int pixelHeight, uint32_t framebuffer)
    {
        const PixelRect r = ToPixels(frame, scale, pixelHeight);
        const int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
        Gl().BindFramebuffer(GL_FRAMEBUFFER, m_ReadFramebuffer);
        // One framebuffer serves all layers, so the layer's renderbuffer is attached afresh for
        // each copy.
        Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layer.GetRenderbuffer());
        if (m_Blit)
        {
            Gl().BindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
            Gl().BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
            // Pixel for pixel the nearest texel is the same colour, and the
            // rasteriser copies it without filtering.
            const bool unscaled = x1 - x0 == layer.GetWidth() && y1 - y0 == layer.GetHeight();
            Gl().BlitFramebuffer(0, 0, layer.GetWidth(), layer.GetHeight(), x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                                 unscaled ? GL_NEAREST : GL_LINEAR);
        }
        else
        {
            // No blit before version 3: the layer goes through a texture.
            if (m_CopyTexture == 0)
                Gl().GenTextures(1, &m_CopyTexture);
            Gl().BindTexture(GL_TEXTURE_2D, m_CopyTexture);
            // This reads from the framebuffer bound above, so it must run before the target is
            // bound again.
            Gl().CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, layer.GetWidth(), layer.GetHeight(), 0);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // Pixel edges become clip coordinates from -1 to 1: in a target 1024 wide, x 0 gives
            // -1 and x 512 gives 0.
            const float l = 2.f * x0 / pixelWidth - 1.f, r = 2.f * x1 / pixelWidth - 1.f;
            const float b = 2.f * y0 / pixelHeight - 1.f, t = 2.f * y1 / pixelHeight - 1.f;
            // Texture row 0 goes to the bottom edge, because the copied rows already count
            // upwards.
            const float vertices[] = {l, b, 0, 0, r, b, 1, 0, l, t, 0, 1, r, t, 1, 1};
            Gl().UseProgram(m_Program);
            // With no buffer bound, the attribute pointers refer to the local array, which must
            // live until DrawArrays. Each vertex is four floats, 16 bytes, with the texture
            // coordinates two floats in.
            Gl().BindBuffer(GL_ARRAY_BUFFER, 0);
            // The copy must replace the pixels outright, as the skipped clear in Compose relies
            // on.
            Gl().Disable(GL_BLEND);
            Gl().VertexAttribPointer(m_PositionSlot, 2, GL_FLOAT, GL_FALSE, 16, vertices);
            Gl().VertexAttribPointer(m_UVSlot, 2, GL_FLOAT, GL_FALSE, 16, vertices + 2);
            Gl().EnableVertexAttribArray(m_PositionSlot);
            Gl().EnableVertexAttribArray(m_UVSlot);
            Gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // Puts both the read and the draw binding back on the target, so an image drawn next lands
        // there.
        Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }

    void Compositor::DrawImage(const Image& image, View& view, Point center, double scale, int pixelWidth, int pixelHeight)
    {
        Texture& texture = m_Textures[&image];
        // Pixels are uploaded at first sight and again when the size changes, not on every frame.
        if (texture.name == 0 || texture.width != image.width || texture.height != image.height)
        {
            if (texture.name == 0)
                Gl().GenTextures(1, &texture.name);
            Gl().BindTexture(GL_TEXTURE_2D, texture.name);
            // Rows are tightly packed. Under an alignment of 8 left by other code, a row of 3
            // pixels, 12 bytes, would be read as 16.
            Gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            Gl().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
            // The default minification filter expects mipmaps; without this the texture would be
            // incomplete. ES 2 also demands clamping for sizes that are not powers of two.
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            texture.width = image.width;
            texture.height = image.height;
        }
        texture.frame = m_Frame;
        // The corners, turned by the view's transform about its centre, in
        // clip space (y up).
        const AffineTransform& t = view.GetTransform();
        const double hw = view.GetBounds().size.width * 0.5, hh = view.GetBounds().size.height * 0.5;
        // Offsets from the centre with y down, so the lower corners take v 1, the image's last
        // row.
        const double corners[4][4] = {{-hw, hh, 0, 1}, {hw, hh, 1, 1}, {-hw, -hh, 0, 0}, {hw, -hh, 1, 0}};
        float vertices[16];
        for (int i = 0; i < 4; ++i)
        {
            const double x = corners[i][0], y = corners[i][1];
            // For a quarter turn (a 0, b 1, c -1, d 0) the offset (10, 5) becomes (-5, 10).
            const double px = (center.x + t.a * x + t.c * y) * scale;
            const double py = (center.y + t.b * x + t.d * y) * scale;
            vertices[i * 4 + 0] = (float)(2.0 * px / pixelWidth - 1.0);
            // The sign flips y: the top row, 0, maps to 1 and the bottom edge to -1.
            vertices[i * 4 + 1] = (float)(1.0 - 2.0 * py / pixelHeight);
            vertices[i * 4 + 2] = (float)corners[i][2];
            vertices[i * 4 + 3] = (float)corners[i][3];
        }
        Gl().UseProgram(m_Program);
        Gl().BindBuffer(GL_ARRAY_BUFFER, 0);
        Gl().Enable(GL_BLEND);
        // Weights the colour by its alpha here, so the image's colours are expected not to be
        // multiplied by alpha beforehand.
        Gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Gl().ActiveTexture(GL_TEXTURE0);
        Gl().BindTexture(GL_TEXTURE_2D, texture.name);
        Gl().VertexAttribPointer(m_PositionSlot, 2, GL_FLOAT, GL_FALSE, 16, vertices);
        Gl().VertexAttribPointer(m_UVSlot, 2, GL_FLOAT, GL_FALSE, 16, vertices + 2);
        Gl().EnableVertexAttribArray(m_PositionSlot);
        Gl().EnableVertexAttribArray(m_UVSlot);
        Gl().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        Gl().Disable(GL_BLEND);
    }
}

#pragma once

// The window's composition: the views of a window, back to front, into a
// target framebuffer of the current context. A view with a drawable layer is
// copied from its renderbuffer, a view with an image is drawn as a textured
// quad (with the view's rotation); hidden views and their subviews are left
// out.

#include <cstdint>
#include <unordered_map>

#include "Platform/AppShell/Views.h"

namespace appshell
{
    class Compositor
    {
    public:
        Compositor() = default;
        ~Compositor();
        Compositor(const Compositor&) = delete;
        Compositor& operator=(const Compositor&) = delete;

        // Draws the window into the framebuffer (0: the current surface) of
        // the given pixel size; false when the pass cannot be set up.
        bool Compose(Window& window, uint32_t framebuffer, int pixelWidth, int pixelHeight);
        // The GL objects belong to the context that was current at the
        // first composition; release them in that context.
        void Release();

    private:
        struct Texture { uint32_t name = 0; int width = 0; int height = 0; uint64_t frame = 0; };
        bool Prepare();
        // Whether a layer of the view or its subviews is copied over the whole target.
        bool LayerCovers(View& view, Point parentOrigin, double scale, int pixelWidth, int pixelHeight);
        void DrawView(View& view, Point parentOrigin, double scale, int pixelWidth, int pixelHeight, uint32_t framebuffer);
        void DrawImage(const Image& image, View& view, Point center, double scale, int pixelWidth, int pixelHeight);
        void CopyLayer(DrawableLayer& layer, Rect frame, double scale, int pixelWidth, int pixelHeight, uint32_t framebuffer);

        uint32_t m_Program = 0;
        uint32_t m_ReadFramebuffer = 0;
        int m_PositionSlot = -1;
        int m_UVSlot = -1;
        bool m_Blit = false;
        uint32_t m_CopyTexture = 0;
        uint64_t m_Frame = 0;
        std::unordered_map<const Image*, Texture> m_Textures;
    };
}

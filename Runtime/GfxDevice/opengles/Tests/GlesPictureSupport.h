#pragma once

// Helpers of the device tests that render on Mesa: a context with its call
// layer, the format services the engine installs, reading a framebuffer back,
// and comparing against a reference with the rendered and difference images
// written as PNG on a mismatch.

#include <EGL/egl.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestContext.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/GraphicsFormat.h"

namespace GlesPictureSupport
{
    inline void InstallFormatServices()
    {
        InstallGLESFormatServices();
        InitGraphicsFormatTable();
    }

    // A context, a call layer set up for it and the console of the set-up.
    struct MesaDevice
    {
        GlesTestContext context;
        CallLayerGLES layer;
        GraphicsCaps caps;
        ConsoleCapture console;
        ContextTableGLES contexts;
        TextureUnitCacheGLES units;

        explicit MesaDevice(GLContextLevel level = 4)
        {
            InstallFormatServices();
            if (!context.Ok())
                return;
            InitCallLayerGLES(layer, caps, level);
            contexts.MakeContextCurrent(layer, 1);
            units.hasCompute = caps.gles.hasCompute;
        }
        ~MesaDevice()
        {
            contexts.DestroyAll();
            SetCurrentCallLayer(nullptr);
        }
        FramebufferCacheGLES& Framebuffers() { return *contexts.GetCurrentFramebufferCache(); }
        std::vector<unsigned char> Read(int x, int y, int width, int height)
        {
            std::vector<unsigned char> pixels((size_t)width * height * 4, 0);
            layer.api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            layer.api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        }
    };

    // A colour texture of a size in the id map, with its framebuffer bound
    // for drawing and reading and the viewport over it.
    struct ColorTarget
    {
        MesaDevice& m;
        TextureRecordGLES texture;
        RenderSurfaceGLES surface;

        ColorTarget(MesaDevice& device, uint32_t id, int size) : m(device)
        {
            texture.name = CreateTexture(m.layer, GL_TEXTURE_2D, 8, 1, 1, size, size, 1);
            GetResourceIDMap().UpdateResource(id, &texture);
            surface.textureID = id;
            surface.width = surface.height = (uint16_t)size;
            surface.graphicsFormat = 8;
            const GLContextObject fbo = m.Framebuffers().GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&surface, nullptr));
            m.layer.BindFramebuffer(0, fbo);
            m.layer.BindFramebuffer(1, fbo);
            m.layer.api.glViewport(0, 0, size, size);
        }
        ~ColorTarget()
        {
            m.Framebuffers().OnSurfaceDestroyed(surface);
            GetResourceIDMap().UpdateResource(surface.textureID, nullptr);
            DeleteTexture(m.layer, texture.name);
        }
        ColorTarget(const ColorTarget&) = delete;
        ColorTarget& operator=(const ColorTarget&) = delete;
    };

    // Entry points the device never calls, for the tests' own checks.
    inline GLboolean IsTexture(GLuint name)
    {
        auto f = reinterpret_cast<GLboolean (*)(GLuint)>(eglGetProcAddress("glIsTexture"));
        return f(name);
    }
    inline GLint TextureLevelWidth(GLenum target, int level)
    {
        auto f = reinterpret_cast<void (*)(GLenum, GLint, GLenum, GLint*)>(eglGetProcAddress("glGetTexLevelParameteriv"));
        GLint value = -1;
        f(target, level, GL_TEXTURE_WIDTH, &value);
        return value;
    }

    inline void WritePNG(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) == 0)
        {
            png_init_io(png, file);
            png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            // GL rows run bottom-up.
            for (int row = height - 1; row >= 0; --row)
                png_write_row(png, rgba.data() + (size_t)row * width * 4);
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }

    // A PNG as RGBA, its rows top-down or bottom-up (as GL reads back).
    inline bool ReadPNG(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba, bool bottomUp)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        image.format = PNG_FORMAT_RGBA;
        width = int(image.width);
        height = int(image.height);
        rgba.assign(PNG_IMAGE_SIZE(image), 0);
        // A negative row stride stores the first (top) row last.
        const int stride = int(image.width) * 4;
        return png_image_finish_read(&image, nullptr, rgba.data(), bottomUp ? -stride : stride, nullptr) != 0;
    }

    // The largest channel difference; above the tolerance the image and the
    // difference (scaled up) go to <name>.png and <name>-diff.png.
    inline int CompareImages(const std::string& name, const std::vector<unsigned char>& actual,
                             const std::vector<unsigned char>& expected, int width, int height, int tolerance)
    {
        int worst = 0;
        std::vector<unsigned char> diff(actual.size(), 255);
        for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        {
            const int d = std::abs((int)actual[i] - (int)expected[i]);
            worst = std::max(worst, d);
            if (i % 4 != 3)
                diff[i] = (unsigned char)std::min(255, d * 16);
        }
        if (worst > tolerance || actual.size() != expected.size())
        {
            WritePNG(name + ".png", actual, width, height);
            WritePNG(name + "-diff.png", diff, width, height);
        }
        return actual.size() == expected.size() ? worst : 256;
    }
}

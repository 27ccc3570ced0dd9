#pragma once

// What the device tests that draw through the OpenGL ES device share: a
// program of position and colour, a 64 x 64 colour target standing in for
// the back buffer (the surfaceless context has none), and the frame set-up
// that maps the unit square onto the target; the rendering API the creation
// function sees, for one scope; square pictures written as PNG.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AppShell/PngImage.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

// The fragment stage of the colour programs: the interpolated colour.
#define VZ_GLES_TEST_COLOR_FRAGMENT_300 \
    "#ifdef FRAGMENT\n" \
    "#version 300 es\n" \
    "precision mediump float;\n" \
    "in mediump vec4 vs_COLOR0;\n" \
    "layout(location = 0) out mediump vec4 SV_Target0;\n" \
    "void main() { SV_Target0 = vs_COLOR0; }\n" \
    "#endif\n"

namespace GlesDeviceDrawSupport
{
// The program's vertex inputs and outputs, and its whole fragment stage.
#define VZ_GLES_COLOR_PROGRAM_300_HEAD                                                                                 \
    "#ifdef VERTEX\n"                                                                                                  \
    "#version 300 es\n"                                                                                                \
    "uniform highp mat4 vezoz_ObjectToWorld;\n"                                                                        \
    "uniform highp mat4 vezoz_MatrixVP;\n"                                                                             \
    "in highp vec4 in_POSITION0;\n"                                                                                    \
    "in mediump vec4 in_COLOR0;\n"                                                                                     \
    "out mediump vec4 vs_COLOR0;\n"
#define VZ_GLES_COLOR_PROGRAM_300_TAIL                                                                                 \
    "#endif\n"                                                                                                         \
    "#ifdef FRAGMENT\n"                                                                                                \
    "#version 300 es\n"                                                                                                \
    "precision mediump float;\n"                                                                                       \
    "in mediump vec4 vs_COLOR0;\n"                                                                                     \
    "layout(location = 0) out mediump vec4 SV_Target0;\n"                                                              \
    "void main() { SV_Target0 = vs_COLOR0; }\n"                                                                        \
    "#endif\n"
    inline int32_t s_RenderingApi = 3;
    struct ScopedRenderingApi
    {
        int32_t (*saved)();
        explicit ScopedRenderingApi(int32_t api = 3) : saved(GetGfxDeviceModuleSlots().renderingApi)
        {
            s_RenderingApi = api;
            GetGfxDeviceModuleSlots().renderingApi = [] { return s_RenderingApi; };
        }
        ~ScopedRenderingApi() { GetGfxDeviceModuleSlots().renderingApi = saved; }
        ScopedRenderingApi(const ScopedRenderingApi&) = delete;
        ScopedRenderingApi& operator=(const ScopedRenderingApi&) = delete;
    };

    // An ES 3 device on the EGL shell, deleted with the scope.
    struct ShellDevice
    {
        ScopedRenderingApi api;
        GlesEglShell shell;
        GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ShellDevice() = default;
        ~ShellDevice()
        {
            if (device != nullptr)
                DeleteGfxDevice(device);
        }
        ShellDevice(const ShellDevice&) = delete;
        ShellDevice& operator=(const ShellDevice&) = delete;
    };


    inline const char* const kColorProgram300 =
        VZ_GLES_COLOR_PROGRAM_300_HEAD
        "void main() { vs_COLOR0 = in_COLOR0; gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0); }\n"
        VZ_GLES_COLOR_PROGRAM_300_TAIL;

    // The same with instance i drawn 0.5 to the right of instance 0.
    inline const char* const kInstancedColorProgram300 =
        VZ_GLES_COLOR_PROGRAM_300_HEAD
        "void main() {\n"
        "    vs_COLOR0 = in_COLOR0;\n"
        "    highp vec4 p = in_POSITION0 + vec4(0.5 * float(gl_InstanceID), 0.0, 0.0, 0.0);\n"
        "    gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * p);\n"
        "}\n"
        VZ_GLES_COLOR_PROGRAM_300_TAIL;

    // A program of the device's first program type, made from the source
    // and destroyed with its parameters at the end of the scope.
    struct DeviceProgram
    {
        GfxDevice& device;
        GpuProgramCreationData record;
        GpuProgram* program = nullptr;

        DeviceProgram(GfxDevice& d, const char* source = kColorProgram300) : device(d)
        {
            program = d.CreateGpuProgram(GetGraphicsCaps().gles.gpuProgramTypes.at(0), source, &record);
        }
        ~DeviceProgram()
        {
            if (program != nullptr)
                device.DestroyGpuProgram(program);
            DestroyGpuProgramParametersHolder(record);
        }
        DeviceProgram(const DeviceProgram&) = delete;
        DeviceProgram& operator=(const DeviceProgram&) = delete;

        bool Usable() const { return program != nullptr && program->IsSupported(); }
    };

    // Owns a device made by the creation function.
    struct DeviceHolder
    {
        GfxDevice* device = nullptr;
        ~DeviceHolder()
        {
            if (device != nullptr)
                DeleteGfxDevice(device);
        }
        GfxDeviceGLES* operator->() { return static_cast<GfxDeviceGLES*>(device); }
    };

    // A quad of positions from (x0, y0) to (x1, y1) in pixels of a square
    // target of the given size, as two indexed triangles in device buffers.
    struct PixelQuad
    {
        GfxDeviceGLES& device;
        GfxBuffer* vertices = nullptr;
        GfxBuffer* indices = nullptr;
        VertexChannelsInfo channels{};

        PixelQuad(GfxDeviceGLES& d, float x0, float y0, float x1, float y1, int size) : device(d)
        {
            const float p = 1.0f / float(size);
            const float corners[4][3] = {{x0 * p, y0 * p, 0}, {x1 * p, y0 * p, 0}, {x1 * p, y1 * p, 0}, {x0 * p, y1 * p, 0}};
            const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
            GfxBufferDesc vertexDesc;
            vertexDesc.size = sizeof(corners);
            vertices = d.CreateBuffer(&vertexDesc);
            d.UpdateBuffer(vertices, corners, 0);
            GfxBufferDesc indexDesc;
            indexDesc.size = sizeof(triangles);
            indexDesc.target = kGfxBufferTargetIndex;
            indices = d.CreateBuffer(&indexDesc);
            d.UpdateBuffer(indices, triangles, 0);
            channels.channels[kVertexChannelPosition].dimension = 3;
        }
        ~PixelQuad()
        {
            device.DeleteBuffer(vertices);
            device.DeleteBuffer(indices);
        }
        PixelQuad(const PixelQuad&) = delete;
        PixelQuad& operator=(const PixelQuad&) = delete;

        void Draw(uint32_t instances)
        {
            const GfxVertexStream stream{vertices, 12};
            GfxDrawRange range;
            range.indexCount = 6;
            range.vertexCount = 4;
            range.instanceCount = instances;
            device.DrawBuffers(indices, 2, &stream, 1, &range, 1, device.GetVertexDeclaration(&channels, 0));
        }
    };

    // A square RGBA picture as a PNG file (for a test that failed).
    inline void WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int size)
    {
        appshell::Image image;
        image.width = image.height = size;
        image.rgba = rgba;
        std::vector<uint8_t> bytes;
        if (appshell::EncodePngImage(image, bytes))
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }

    // A renderbuffer target made the device's back buffer while it lives.
    struct BackBufferTarget
    {
        GlesApi& gl;
        int size;
        GLuint color = 0;
        GLuint framebuffer = 0;

        BackBufferTarget(GfxDeviceGLES& device, int targetSize) : gl(device.GetCallLayer().api), size(targetSize)
        {
            gl.glGenRenderbuffers(1, &color);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, color);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
            device.GetFramebufferCache()->SetBackBuffer(GLContextObject{framebuffer, device.GetCallLayer().GetCurrentContextHandle()});
            device.InvalidateState();
        }
        ~BackBufferTarget()
        {
            gl.glDeleteFramebuffers(1, &framebuffer);
            gl.glDeleteRenderbuffers(1, &color);
        }
        bool Complete()
        {
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        std::vector<uint8_t> Read()
        {
            std::vector<uint8_t> pixels((size_t)size * size * 4);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        }
    };

    // Begins a frame cleared to black with the program bound, no culling
    // (test geometry winds either way) and the unit square over the target.
    inline void BeginUnitSquareFrame(GfxDeviceGLES& d, GpuProgram* program, const GpuProgramParameters* parameters, int size)
    {
        d.BeginFrame();
        d.SetViewport(RectInt(0, 0, size, size));
        d.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // By pass stage: the vertex stage is slot 1.
        GpuProgram* programs[6] = {nullptr, program};
        const GpuProgramParameters* sets[6] = {nullptr, parameters};
        d.SetShadersThreadable(programs, sets, nullptr);
        GfxRasterDesc noCull{};
        noCull.depthClip = 1;
        d.SetRasterState(d.CreateRasterState(reinterpret_cast<const GfxRasterState*>(&noCull)));
        Matrix4x4f viewProjection;
        viewProjection.SetIdentity();
        viewProjection.Get(0, 0) = viewProjection.Get(1, 1) = 2.0f;
        viewProjection.Get(0, 3) = viewProjection.Get(1, 3) = -1.0f;
        d.SetWorldMatrix(Matrix4x4f::identity);
        d.SetViewMatrix(Matrix4x4f::identity);
        d.SetProjectionMatrix(viewProjection);
        d.UpdateViewProjectionMatrix();
    }
}

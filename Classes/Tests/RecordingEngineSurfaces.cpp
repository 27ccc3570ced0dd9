/*
 * Answers the shell's surface calls during tests through a table of plain functions, installed
 * while the program's statics are built and again at a reset. The functions note what was asked in
 * one shared record, which tests read and also write to choose answers. Render surfaces live in a
 * separate map behind a mutex: creating one returns an id, and the later calls look their data up
 * by that id. Presenting is the call that does real drawing, so it needs a current GL context.
 */
#include "Classes/Tests/RecordingEngineCalls.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Platform/AppShell/GLContext.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    RecordingEngineCalls s_Calls;

    // The test engine's render surfaces, by the pointer the shell holds.
    std::mutex s_SurfaceMutex;
    // The key is the address of the record it maps to. The unique_ptr owns the record, so a rehash
    // of the map moves the pointer and not the record, and ids already handed out stay valid.
    std::unordered_map<const RenderSurfaceBase*, std::unique_ptr<TestRenderSurface>> s_Surfaces;

    // The caller holds s_SurfaceMutex. Find does not lock it, since its callers already do and the
    // mutex is not recursive. A null or unknown id gives null.
    TestRenderSurface* Find(const RenderSurfaceBase* surface)
    {
        auto it = s_Surfaces.find(surface);
        return it != s_Surfaces.end() ? it->second.get() : nullptr;
    }

    // A known id is refilled in place and returned, so the shell's pointer survives a resize or a
    // new GL object. The whole record is overwritten, which also sets its framebuffer back to 0
    // until it is registered again. Null or an unknown id gets a new record.
    RenderSurfaceBase* Make(RenderSurfaceBase* existing, TestRenderSurface fields)
    {
        std::lock_guard<std::mutex> lock(s_SurfaceMutex);
        if (TestRenderSurface* known = Find(existing))
        {
            *known = fields;
            return existing;
        }
        auto record = std::make_unique<TestRenderSurface>(fields);
        // The record stands for the engine's surface: its address is the id.
        RenderSurfaceBase* id = reinterpret_cast<RenderSurfaceBase*>(record.get());
        // The id was taken before this move, which empties the local pointer but leaves the record
        // at the same address.
        s_Surfaces[id] = std::move(record);
        return id;
    }

    void Record(const char* name)
    {
        s_Calls.calls.push_back(name);
    }

    // Attaches a surface's GL object to the framebuffer bound for the target.
    void AttachColor(GLenum target, const TestRenderSurface& s)
    {
        // The texture wins when a surface has both names. With neither, renderbuffer 0 is
        // attached, which in GL detaches the colour buffer.
        if (s.texture != 0)
            glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
        else
            glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.renderbuffer);
    }

    RenderSurfaceBase* CreateColorSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                                   uint32_t renderbuffer, uint32_t format, const DisplaySurfaceDesc& desc)
    {
        Record("IosPlayerCreateColorSurface");
        TestRenderSurface fields;
        fields.color = isColor;
        fields.texture = texture;
        fields.renderbuffer = renderbuffer;
        fields.format = format;
        fields.desc = desc;
        return Make(existing, fields);
    }

    // Keeps the record and its id: the fields are replaced by ones without GL names, holding just
    // the kind and the description. Removing the id is left to DestroyRenderSurfaceId.
    RenderSurfaceBase* DestroyRenderSurface(RenderSurfaceBase* existing, bool isColor, const DisplaySurfaceDesc& desc)
    {
        Record("IosPlayerDestroyRenderSurface");
        TestRenderSurface fields;
        fields.color = isColor;
        fields.desc = desc;
        return Make(existing, fields);
    }

    void DestroyRenderSurfaceId(RenderSurfaceBase* surface)
    {
        std::lock_guard<std::mutex> lock(s_SurfaceMutex);
        // Frees the record as well, since the map owns it. An id that is not in the map changes
        // nothing, and no GL object is deleted here.
        s_Surfaces.erase(surface);
    }

    void RegisterFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
    {
        std::lock_guard<std::mutex> lock(s_SurfaceMutex);
        // A surface pair may lack one half: Find gives null for it and the other half is still
        // registered.
        for (RenderSurfaceBase* s : {color, depth})
            if (TestRenderSurface* record = Find(s))
                record->framebuffer = framebuffer;
    }

    void SetDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        s_Calls.defaultFramebuffer[0] = color;
        s_Calls.defaultFramebuffer[1] = depth;
    }

    void BindFramebufferTarget(int kind, uint32_t framebuffer)
    {
        // As the engine's: target 0 is the combined target and sets both
        // bindings, 1 the read binding.
        RecordingEngineCalls& calls = s_Calls;
        calls.boundFramebuffer[1] = framebuffer;
        if (kind != 1)
            calls.boundFramebuffer[0] = framebuffer;
        glBindFramebuffer(kind == 1 ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER, framebuffer);
    }

    void SetCurrentContext(appshell::GLContext* context)
    {
        RecordingEngineCalls& calls = s_Calls;
        calls.glStateContext = context;
        ++calls.glContextChanges;
    }

    bool HasExtension(const char* name)
    {
        // The command line switch goes before both sources, so it also hides extensions a test has
        // listed itself.
        if (name == nullptr || HasCommandLineArgument("no-extensions"))
            return false;
        const RecordingEngineCalls& calls = s_Calls;
        if (!calls.extensionsFromContext)
            return std::find(calls.extensions.begin(), calls.extensions.end(), name) != calls.extensions.end();
        return IosPlayerCurrentContextHasExtension(name);
    }

    bool BeforePresent()
    {
        return s_Calls.capturePending;
    }

    void AfterPresent()
    {
        RecordingEngineCalls& calls = s_Calls;
        calls.capturePending = false;
        // Counts one capture a call, without looking at whether one was pending.
        ++calls.captures;
    }

    void PresentDisplay(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        Record("IosPlayerPresentDisplay");
        // Noted before the lookup, so a copy between unknown surfaces shows in the record even
        // though it draws nothing.
        s_Calls.displayCopies.emplace_back(source, color);
        (void)depth;
        TestRenderSurface from, to;
        {
            std::lock_guard<std::mutex> lock(s_SurfaceMutex);
            const TestRenderSurface* s = Find(source);
            const TestRenderSurface* d = Find(color);
            if (s == nullptr || d == nullptr)
                return;
            // The records are copied out so that the GL work below runs without the lock.
            from = *s;
            to = *d;
        }
        // Framebuffers are the context's own: the copy makes two in the current
        // one over the shared colour objects, and blits between them.
        GLint drawBefore = 0, readBefore = 0;
        // The copy binds through GL directly and not through BindFramebufferTarget, so
        // boundFramebuffer does not see it. Putting both bindings back keeps that cache true.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
        GLuint framebuffers[2] = {0, 0};
        glGenFramebuffers(2, framebuffers);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
        AttachColor(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
        AttachColor(GL_DRAW_FRAMEBUFFER, to);
        // A copy from 64x48 to 64x48 uses nearest and keeps the pixels exact; 64x48 to 128x96 is
        // scaled and uses linear.
        const bool scaled = from.desc.width != to.desc.width || from.desc.height != to.desc.height;
        glBlitFramebuffer(0, 0, from.desc.width, from.desc.height, 0, 0, to.desc.width, to.desc.height, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)readBefore);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)drawBefore);
        // Deleted once the earlier bindings are back, because deleting a bound framebuffer sets
        // its binding to 0.
        glDeleteFramebuffers(2, framebuffers);
    }

    void RenderSurfaceSize(const RenderSurfaceBase* surface, int32_t* width, int32_t* height)
    {
        std::lock_guard<std::mutex> lock(s_SurfaceMutex);
        // For an unknown surface the outputs keep what the caller put in them.
        if (const TestRenderSurface* record = Find(surface))
        {
            *width = record->desc.width;
            *height = record->desc.height;
        }
    }

    void SetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        Record("IosPlayerSetRenderTarget");
        RecordingEngineCalls& calls = s_Calls;
        calls.renderTarget[0] = color;
        calls.renderTarget[1] = depth;
    }

    void ScreenDisconnected(RenderSurfaceBase*, RenderSurfaceBase*)
    {
        Record("IosPlayerScreenDisconnected");
        ++s_Calls.screenDisconnects;
        // Pending GL work of the display ends before its objects go.
        if (appshell::GLContext::GetCurrent() != nullptr)
            glFinish();
    }

    int32_t GetAntiAliasing(int32_t defaultValue)
    {
        // Zero or less means the default, and the result is then held to 1 to 4: a setting of 8
        // gives 4, a setting of 0 with default 2 gives 2, and 0 with default 0 gives 1.
        const int32_t v = s_Calls.antiAliasing > 0 ? s_Calls.antiAliasing : defaultValue;
        return std::clamp(v, 1, 4);
    }

    IosPlayerSurfaceCalls MakeTable()
    {
        IosPlayerSurfaceCalls t;
        t.createColorSurface = &CreateColorSurface;
        t.destroyRenderSurface = &DestroyRenderSurface;
        t.destroyRenderSurfaceId = &DestroyRenderSurfaceId;
        t.registerFramebuffer = &RegisterFramebuffer;
        t.setDefaultFramebuffer = &SetDefaultFramebuffer;
        t.bindFramebufferTarget = &BindFramebufferTarget;
        t.setCurrentContext = &SetCurrentContext;
        t.hasExtension = &HasExtension;
        t.renderSurfaceSize = &RenderSurfaceSize;
        t.setRenderTarget = &SetRenderTarget;
        t.presentDisplay = &PresentDisplay;
        t.beforePresent = &BeforePresent;
        t.afterPresent = &AfterPresent;
        t.screenDisconnected = &ScreenDisconnected;
        t.getAntiAliasing = &GetAntiAliasing;
        return t;
    }
    // Statics of one source file are built in order, so the table is filled before s_Installed
    // below hands out its address. It must live as long as the program, since its address is what
    // gets installed.
    const IosPlayerSurfaceCalls s_Table = MakeTable();

    // Installed before any test runs, as the shell's tests have always
    // answered these calls themselves.
    [[maybe_unused]] const bool s_Installed = (SetIosPlayerSurfaceCalls(&s_Table), true);
}

RecordingEngineCalls& GetRecordingEngineCalls()
{
    return s_Calls;
}

void ResetRecordingEngineCalls()
{
    // Assigned in place, so references from GetRecordingEngineCalls stay valid and see the emptied
    // values. The surface map is left alone: ids the shell still holds remain known, and
    // CountTestRenderSurfaces goes on counting them.
    s_Calls = RecordingEngineCalls();
    SetIosPlayerSurfaceCalls(&s_Table);
    IosShellSetMetalDeviceFactory(nullptr);
    IosShellSetMainGLContext(nullptr);
}

// The pointer is good until the surface's id is destroyed, and a later update of the surface shows
// through it.
const TestRenderSurface* GetTestRenderSurface(const RenderSurfaceBase* surface)
{
    std::lock_guard<std::mutex> lock(s_SurfaceMutex);
    return Find(surface);
}

int CountTestRenderSurfaces()
{
    std::lock_guard<std::mutex> lock(s_SurfaceMutex);
    return (int)s_Surfaces.size();
}


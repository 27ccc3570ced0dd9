#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    GlesShellContextOps s_ShellOps;

    GfxDeviceRenderer RendererForLevel(GLContextLevel level, GfxDeviceRenderer fallback)
    {
        if (level == 1)
            return kGfxRendererOpenGLES20;
        if (level >= 2 && level <= 4)
            return kGfxRendererOpenGLES3x;
        if (level >= 5 && level <= 12)
            return (GfxDeviceRenderer)17;
        return fallback;
    }
}

GlesShellContextOps& GetGlesShellContextOps() { return s_ShellOps; }

GLContextLevel GLContextLevelForRenderer(int32_t renderer, int32_t renderingApi)
{
    GLContextLevel level = renderer == 8 ? 1 : renderer == 11 ? 4 : renderer == 17 ? 12 : 0;
    if (level == 4 && renderingApi >= 2 && renderingApi <= 5)
        level = renderingApi - 1;
    return level;
}

core::string GLContextLevelName(GLContextLevel level)
{
    static const char* const kNames[] = {"OpenGL", "OpenGL ES 2.0", "OpenGL ES 3.0", "OpenGL ES 3.1", "OpenGL ES 3.1 AEP",
                                         "OpenGL 3.2", "OpenGL 3.3", "OpenGL 4.0", "OpenGL 4.1", "OpenGL 4.2",
                                         "OpenGL 4.3", "OpenGL 4.4", "OpenGL 4.5"};
    core::string name = " <";
    name += level >= 0 && level <= 12 ? kNames[level] : kNames[0];
    if (level != 0 && HasCommandLineArgument("force-clamped"))
        name += " (no extensions)";
    name += ">";
    return name;
}

GfxDevice* CreateGfxDeviceGLES(GfxDeviceRenderer renderer)
{
    const auto renderingApi = GetGfxDeviceModuleSlots().renderingApi;
    const GLContextLevel level = GLContextLevelForRenderer(renderer, renderingApi != nullptr ? renderingApi() : 0);
    GfxDeviceGLES* device = NewGfxDevice<GfxDeviceGLES>(RendererForLevel(level, renderer));
    if (!device->Init(level))
    {
        DeleteGfxDevice(device);
        return nullptr;
    }
    return device;
}

GfxDeviceGLES::GfxDeviceGLES(GfxDeviceRenderer renderer)
    : GfxThreadableDevice(renderer)
{
    SetComputeUniformTarget(&m_ComputeUniformBridge);
    SetTargetWriteCounter(&m_Layer.targetWrites);
}

bool GfxDeviceGLES::Init(GLContextLevel level)
{
    m_Level = level;
    GlesShellContextOps& shell = GetGlesShellContextOps();
    // Without a master context every later GL call would run on none.
    if (shell.createMasterContext == nullptr || !shell.createMasterContext(level == 1 ? 2 : 3))
        return false;
    m_ShellContextMade = true;
    SetCurrentStateCacheGLES(&m_State);
    m_Contexts = NewGLESObject<ContextTableGLES>();
    GraphicsCaps& caps = GetGraphicsCaps();
    InitCallLayerGLES(m_Layer, caps, level);
    m_Level = caps.gles.glesLevel;
    FinishInit();
    return true;
}

void GfxDeviceGLES::InitOnPreparedLayer(GLContextLevel level)
{
    m_Level = level;
    SetCurrentStateCacheGLES(&m_State);
    m_Contexts = NewGLESObject<ContextTableGLES>();
    SetCurrentCallLayer(&m_Layer);
    FinishInit();
}

namespace
{
    std::atomic<GfxDeviceGLES*> s_CurrentDeviceGLES{nullptr};
}

GfxDeviceGLES* GetCurrentGfxDeviceGLES()
{
    return s_CurrentDeviceGLES.load();
}

void GfxDeviceGLES::FinishInit()
{
    m_State.layer = &m_Layer;
    m_Pool = &GetBufferPoolGLES();
    m_ConstantBuffers = NewGLESObject<ConstantBufferListGLES>(*m_Pool);
    const GraphicsCaps& caps = m_Layer.Caps();
    SetActiveContext(1);
    GlesDebugMarker(m_Layer.api, "OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    const bool es = m_Level >= 1 && m_Level <= 4;
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                 es ? " ES " : " ", caps.gles.glesMajorVersion, caps.gles.glesMinorVersion, GLContextLevelName(m_Level).c_str(),
                 (int)m_Layer.GetCurrentContextHandle());
    m_State.Init();
    InvalidateState();
    SetGlobalDepthBias(0.0f, 0.0f);
    RenderState().userBackfaceMode = false;
    MarkStateDirty();
    GetStereo().InitializeStereo(this, *this);
    m_PreviousProgramClass = InstallGlslGpuProgramClass();
    CreateDefaultVertexBuffers();
    m_Initialized = true;
    s_CurrentDeviceGLES.store(this);
    SendGraphicsDeviceEvent(nullptr, GetRenderer(), kGfxDeviceEventInitialize);
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    GlesShellContextOps& shell = GetGlesShellContextOps();
    if (m_ShellContextMade && shell.makeMasterContextCurrent != nullptr)
        shell.makeMasterContextCurrent();
    // What the layers above made for the device goes while the device is whole.
    EndRenderContextOf(*this);
    if (m_Initialized)
        SendGraphicsDeviceEvent(nullptr, GetRenderer(), kGfxDeviceEventShutdown);
    GfxDeviceGLES* self = this;
    s_CurrentDeviceGLES.compare_exchange_strong(self, nullptr);
    if (m_Initialized && m_TextureState.state != nullptr)
        ReleaseBlitProgram(m_Layer, m_TextureState.state->blit);
    if (m_Initialized)
    {
        ReleaseSkinningPrograms(m_Layer);
        ReleaseSkinningFramebuffer();
    }
    if (m_Initialized)
    {
        SetGpuProgramClass(kGpuProgramFamilyGLES, m_PreviousProgramClass);
        // The per-thread dynamic buffers live in the pool destroyed below.
        ReleaseAllDynamicGeometry(*this);
        ReleaseSharedBuffers();
        DeleteGLESObject(m_ConstantBuffers);
        DestroyBufferPoolGLES();
        m_Pool = nullptr;
    }
    for (VertexDeclarationGLES*& declaration : m_Declarations)
        DeleteGLESObject(declaration);
    DeleteGLESObject(m_Contexts);
    if (m_ShellContextMade && shell.destroyMasterContext != nullptr)
        shell.destroyMasterContext();
    if (GetCurrentStateCacheGLES() == &m_State)
        SetCurrentStateCacheGLES(nullptr);
    if (GetCurrentCallLayer() == &m_Layer)
        SetCurrentCallLayer(nullptr);
}

void GfxDeviceGLES::SetActiveContext(GLContextHandle handle)
{
    m_Contexts->MakeContextCurrent(m_Layer, handle);
    // Surfaces destroyed while another context was current leave their
    // framebuffers here; they can be deleted now.
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
    {
        cache->PurgeDestroyedObjects();
        cache->GeneratePendingMipmaps();
    }
    m_State.ResetToDefaults();
    ApplySRGBRule();
    // The chosen target's framebuffer belongs to the previous context.
    GetTextureState().hasTarget = false;
}

// Frame and context.

void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_State.builtinMatricesDirty = true;
    ResetDeviceState();
    m_State.stencilReference = -1;
    m_State.flipWinding = false;
    m_State.appliedSRGBWrite = -1;
    m_State.renderTargetSRGB = -1;
    ResetProgram();
    m_StreamsBaseVertex = -1;
    ApplyFrontFace();
    ApplySRGBRule();
}

void GfxDeviceGLES::ResetDeviceState()
{
    // The device's own binding caches first: the texture units, and the
    // render-target choice, whose framebuffer the reset below unbinds.
    DeviceTexturesGLES& t = GetTextureState();
    t.units.Reset();
    t.hasTarget = false;
    m_Layer.ResetGLStateCache(m_Contexts);
    m_State.ResetToDefaults();
}

void GfxDeviceGLES::BeforePluginEvent()
{
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->ApplyPendingLoads(false);
    CheckGLErrors(m_Layer, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::AfterPluginEvent()
{
    CheckGLErrors(m_Layer, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    // A plug-in may have changed any GL state.
    InvalidateState();
}

int32_t GfxDeviceGLES::GetApiContextLevel() { return m_Layer.Caps().gles.glesLevel; }

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

bool GfxDeviceGLES::IsReadyToBeginFrame() { return true; }
void GfxDeviceGLES::FinishPendingRendering() {}

void GfxDeviceGLES::BeginFrame()
{
    SetInsideFrameFlag(true);
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->BeginFrameTargets();
}

void GfxDeviceGLES::EndFrame()
{
    if (m_Pool != nullptr)
        m_Pool->AdvanceFrame();
    m_WaitedBeforeUpload = false;
    SetInsideFrameFlag(false);
}

void GfxDeviceGLES::PresentFrame()
{
    // Compositors that blend the surface need an opaque back buffer; the
    // capability detection never asks for it here.
    if (m_Layer.Caps().gles.clearsAlphaBeforePresent)
        if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        {
            // Through the caches, so that afterwards they still know what is
            // bound and which channels are written.
            const GLBlendState* blend = m_State.currentBlend;
            m_Layer.BindFramebuffer(0, framebuffers->GetBackBuffer());
            if (blend != nullptr)
                m_State.ApplyBlend(m_State.WithWriteMask(*blend, 1), 1);
            static const float kOpaque[4] = {0, 0, 0, 1};
            ClearTargets(m_Layer, GL_COLOR_BUFFER_BIT, kOpaque, blend == nullptr, 0, 1.0f);
            if (blend != nullptr)
                m_State.ApplyBlend(blend, GetActiveRenderTargetCount());
            framebuffers->MakeActiveCurrent();
        }
    if (s_ShellOps.presentFrame != nullptr)
        s_ShellOps.presentFrame();
}

bool GfxDeviceGLES::IsValidState() { return true; }

bool GfxDeviceGLES::HandleInvalidState()
{
    bool recreate = false;
    if (s_ShellOps.contextNeedsRecreate == nullptr || !s_ShellOps.contextNeedsRecreate(&recreate))
        return false;
    if (recreate)
    {
        m_Pool->DropAll();
        ReleaseSkinningPrograms(m_Layer);
        ReleaseSkinningFramebuffer();
        ForgetSkinPoseObjects();
        ReloadResources(7);
        m_Contexts->DestroyAll();
    }
    InvalidateState();
    return true;
}

void GfxDeviceGLES::Flush() { m_Layer.api.glFlush(); }
void GfxDeviceGLES::Finish() { m_Layer.api.glFinish(); }

void GfxDeviceGLES::AcquireThreadOwnership()
{
    if (s_ShellOps.makeMasterContextCurrent != nullptr)
        s_ShellOps.makeMasterContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (IsValidState())
        m_Layer.api.glFlush();
    if (s_ShellOps.clearCurrentContext != nullptr)
        s_ShellOps.clearCurrentContext();
}

void GfxDeviceGLES::FinishCreation(bool) {}

// Matrices.

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    m_State.builtinMatricesDirty = true;
    m_WorldViewChanged = true;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    m_WorldViewChanged = true;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix) { GfxDevice::SetProjectionMatrix(matrix); }

void GfxDeviceGLES::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
}

// Render state.

// The engine's descriptions are read as this device's own records.
static_assert(sizeof(GfxBlendState) == sizeof(GfxBlendDesc) && sizeof(GfxDepthState) == sizeof(GfxDepthDesc) &&
                  sizeof(GfxStencilState) == sizeof(GfxStencilDesc) && sizeof(GfxRasterState) == sizeof(GfxRasterDesc),
              "engine and device state descriptions share their layout");

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState* state)
{
    if (state == nullptr)
        return nullptr;
    return reinterpret_cast<DeviceBlendState*>(const_cast<GLBlendState*>(m_State.GetBlendState(*reinterpret_cast<const GfxBlendDesc*>(state))));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState* state)
{
    if (state == nullptr)
        return nullptr;
    return reinterpret_cast<DeviceDepthState*>(const_cast<DepthStateGLES*>(m_State.GetDepthState(*reinterpret_cast<const GfxDepthDesc*>(state))));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState* state)
{
    if (state == nullptr)
        return nullptr;
    return reinterpret_cast<DeviceStencilState*>(
        const_cast<GLStencilState*>(m_State.GetStencilState(*reinterpret_cast<const GfxStencilDesc*>(state))));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState* state)
{
    if (state == nullptr)
        return nullptr;
    return reinterpret_cast<DeviceRasterState*>(
        const_cast<RasterStateGLES*>(m_State.GetRasterState(*reinterpret_cast<const GfxRasterDesc*>(state))));
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const GLBlendState* blend = reinterpret_cast<const GLBlendState*>(state);
    if (blend == nullptr)
        return;
    // A placeholder colour target has no storage to write to.
    const DeviceTexturesGLES& t = GetTextureState();
    const RenderSurfaceGLES* color = t.activeColorCount > 0 ? GetRenderSurfaceGLES(t.activeColors[0]) : nullptr;
    if (color != nullptr && (color->flags & kSurfaceGLESNoTexture) != 0)
    {
        GfxBlendDesc masked = blend->desc;
        bool writes = false;
        for (GfxBlendTargetDesc& target : masked.targets)
        {
            writes = writes || target.writeMask != 0;
            target.writeMask = 0;
        }
        if (writes)
            blend = m_State.GetBlendState(masked);
    }
    else if (blend->desc.targets[0].writeMask == 0)
        blend = m_State.noColorWrite;
    m_State.ApplyBlend(blend, GetActiveRenderTargetCount());
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const DepthStateGLES* depth = reinterpret_cast<const DepthStateGLES*>(state);
    // Nor has a placeholder depth target.
    const RenderSurfaceGLES* target = GetRenderSurfaceGLES(GetTextureState().activeDepth);
    if (target != nullptr && (target->flags & kSurfaceGLESNoTexture) != 0)
        depth = m_State.noDepth;
    m_State.ApplyDepth(depth);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_State.ApplyStencil(reinterpret_cast<const GLStencilState*>(state), stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    ApplyRasterWithOverrides(state != nullptr ? reinterpret_cast<const RasterStateGLES*>(state) : m_State.currentRaster);
}

void GfxDeviceGLES::ApplyRasterWithOverrides(const RasterStateGLES* state)
{
    if (state == nullptr)
        return;
    const GfxRenderStateValues& values = GetRenderState();
    // The requested object stays what a later re-application starts from.
    m_RequestedRaster = state;
    if (values.globalDepthBias != 0.0f || values.globalSlopeDepthBias != 0.0f)
    {
        GfxRasterDesc desc = state->desc;
        desc.depthBias = (int32_t)(values.globalDepthBias + (float)desc.depthBias);
        desc.slopeDepthBias = values.globalSlopeDepthBias + desc.slopeDepthBias;
        state = m_State.GetRasterState(desc);
    }
    if (values.forceCullMode != -1)
    {
        GfxRasterDesc desc = state->desc;
        desc.cullMode = values.forceCullMode;
        state = m_State.GetRasterState(desc);
    }
    m_State.ApplyRaster(state);
}

void GfxDeviceGLES::SetForceCullMode(int32_t cullMode)
{
    if (GetRenderState().forceCullMode == cullMode)
        return;
    RenderState().forceCullMode = cullMode;
    MarkStateDirty();
    ApplyRasterWithOverrides(m_RequestedRaster != nullptr ? m_RequestedRaster : m_State.currentRaster);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (GetRenderState().userBackfaceMode == enable)
        return;
    RenderState().userBackfaceMode = enable;
    MarkStateDirty();
    ApplyFrontFace();
}

void GfxDeviceGLES::SetFlipWinding(bool flip)
{
    if (m_State.flipWinding == flip)
        return;
    m_State.flipWinding = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::ApplyFrontFace()
{
    m_Layer.api.glFrontFace(GetRenderState().userBackfaceMode == m_State.flipWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetWireframe(bool) {}
bool GfxDeviceGLES::GetWireframe() { return false; }

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_RequestedSRGBWrite = enable;
    ApplySRGBRule();
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    return g.hasSRGBWriteControl && g.hasFramebufferSRGBEnable && m_RequestedSRGBWrite;
}

void GfxDeviceGLES::ApplySRGBRule()
{
    // The capability detection leaves framebuffer sRGB enabling off, so
    // there the rule only keeps its record.
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    if (!g.hasSRGBWriteControl)
        return;
    // Targets decide: sRGB writes only into an sRGB target or the back buffer.
    const bool allowed = !g.srgbWriteFollowsTargets || m_State.renderTargetSRGB != 1;
    const int wanted = m_RequestedSRGBWrite && allowed ? 1 : 0;
    if (wanted == m_State.appliedSRGBWrite)
        return;
    if (g.hasFramebufferSRGBEnable)
    {
        if (wanted != 0)
            m_Layer.EnableCap(kGLCapFramebufferSRGB);
        else
            m_Layer.DisableCap(kGLCapFramebufferSRGB);
    }
    m_State.appliedSRGBWrite = wanted;
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_State.viewport = RectGLES{rect.x, rect.y, rect.width, rect.height};
    if (GetRenderState().singlePassStereo == kSinglePassStereoSideBySide)
        return;
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->RequestViewport(rect.x, rect.y, rect.width, rect.height);
}

RectInt GfxDeviceGLES::GetViewport()
{
    const RectGLES& r = m_State.viewport;
    return RectInt(r.x, r.y, r.width, r.height);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    if (!m_State.scissorEnabled)
    {
        m_Layer.EnableCap(kGLCapScissorTest);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = RectGLES{rect.x, rect.y, rect.width, rect.height};
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->RequestScissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    m_Layer.DisableCap(kGLCapScissorTest);
    m_State.scissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() { return m_State.scissorEnabled; }

RectInt GfxDeviceGLES::GetScissorRect()
{
    const RectGLES& r = m_State.scissor;
    return RectInt(r.x, r.y, r.width, r.height);
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    const float colorValue[4] = {color.r, color.g, color.b, color.a};
    ClearBuffersGLES((clearFlags & 1) != 0, (clearFlags & 2) != 0, (clearFlags & 4) != 0, colorValue, (int32_t)stencil,
                     GetActiveRenderTargetCount(), depth);
    if ((clearFlags & 1) != 0)
        NoteColorClear(color);
}

void GfxDeviceGLES::ClearBuffersGLES(bool color, bool depth, bool stencil, const float colorValue[4], int32_t stencilValue,
                                     int32_t targetCount, float depthValue)
{
    // Clears obey the write masks, so the masks are opened first and the
    // objects that open them stay current.
    if (color)
        m_State.ApplyBlend(m_State.WithWriteMask(*m_State.currentBlend, 15), targetCount);
    if (depth)
        m_State.ApplyDepth(m_State.WithDepthWrite(*m_State.currentDepth, true));
    if (stencil)
        SetStencilState(reinterpret_cast<const DeviceStencilState*>(m_State.WithStencilWriteMask(*m_State.currentStencil, 0xFF)),
                        m_State.stencilReference < 0 ? 0 : m_State.stencilReference);
    const int flags = (color ? 1 : 0) | (depth ? 2 : 0) | (stencil ? 4 : 0);
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->Clear(flags, colorValue, depthValue, stencilValue);
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCapsGLES& g = m_Layer.Caps().gles;
    if (g.hasAdvancedBlend && !g.hasCoherentAdvancedBlend && m_Layer.api.glBlendBarrier != nullptr)
        m_Layer.api.glBlendBarrier();
}

void GfxDeviceGLES::SetStereoTarget(bool right)
{
    // Desktop stereo back buffers.
    const GLenum buffer = right ? 0x0403u : 0x0402u;
    SetDrawBuffers(m_Layer, 1, &buffer);
}

void GfxDeviceGLES::InvalidateDepthStencil()
{
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->InvalidateActiveDepthStencil();
}

// Stereo: mode 0 only draws once; the per-eye buffers live in the list.

void GfxDeviceGLES::StereoSetViewport(const RectInt& rect)
{
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->RequestViewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::StereoSetScissorRects(const RectInt*) { m_State.scissorEnabled = true; }

void GfxDeviceGLES::StereoApplyScissorRect(const RectInt& rect)
{
    if (FramebufferCacheGLES* framebuffers = GetFramebufferCache())
        framebuffers->RequestScissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::StereoBeginEye(int32_t, bool) {}

uint32_t GfxDeviceGLES::StereoCreateConstantBuffer(const char*, uint32_t size, const void* data)
{
    // Ids of the device's own buffers count down from the top so they never
    // meet the engine's.
    const uint32_t id = 0xFFFFFF00u + (uint32_t)m_StereoSlots.size();
    const int index = m_ConstantBuffers->FindOrCreate(((uint64_t)size << 32) | id, data, size);
    m_StereoSlots.push_back(index);
    return (uint32_t)m_StereoSlots.size() - 1;
}

void GfxDeviceGLES::StereoUploadConstants(uint32_t buffer, const void* data, uint32_t size)
{
    if (buffer < m_StereoSlots.size())
        m_ConstantBuffers->Write(m_StereoSlots[buffer], 0, data, size);
}

void GfxDeviceGLES::StereoWriteMatrix(int32_t block, uint32_t offset, const Matrix4x4f& matrix)
{
    if (block >= 0 && (size_t)block < m_StereoSlots.size())
        m_ConstantBuffers->Write(m_StereoSlots[(size_t)block], offset, &matrix, sizeof(Matrix4x4f));
}

void GfxDeviceGLES::StereoWriteVector(int32_t block, uint32_t offset, const Vector4f& vector)
{
    if (block >= 0 && (size_t)block < m_StereoSlots.size())
        m_ConstantBuffers->Write(m_StereoSlots[(size_t)block], offset, &vector, sizeof(Vector4f));
}

void GfxDeviceGLES::DiscardSurfaceContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    surface->loadAction = kRenderBufferLoadDontCare;
    FramebufferCacheGLES* framebuffers = GetFramebufferCache();
    if (RenderSurfaceGLES* gles = GetRenderSurfaceGLES(surface); gles != nullptr && framebuffers != nullptr)
        framebuffers->DiscardAfterPass(*gles);
}

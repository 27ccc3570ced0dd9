/*
 * Overrides come in three kinds: setters that store a value for a later getter or for the base's
 * render state, factories and queries that return an empty value, and calls with an empty body. An
 * empty value here is null, false or zero, so no state, buffer or surface object is ever handed
 * out. The calls that would take such an object ignore their arguments, which lets a caller run
 * its usual create, use and delete sequence unchanged.
 */
#pragma once

// The device of a player without graphics ("-nographics"): it keeps every
// base body, answers each operation a device must supply by doing nothing
// and reporting valid state (frames, sRGB write, wireframe, viewport and
// scissor are kept so that reads give back what was set), and never draws.

#include "Runtime/GfxDevice/GfxDevice.h"

class NullGfxDevice final : public GfxDevice
{
public:
    NullGfxDevice() : GfxDevice(kGfxRendererNull) {}

    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
    // Returning {} from a pointer function gives null, here and in the three factories below. The
    // matching setters ignore their argument, so a null state can be passed straight back in.
    DeviceBlendState* CreateBlendState(const GfxBlendState*) override { return {}; }
    DeviceDepthState* CreateDepthState(const GfxDepthState*) override { return {}; }
    DeviceStencilState* CreateStencilState(const GfxStencilState*) override { return {}; }
    DeviceRasterState* CreateRasterState(const GfxRasterState*) override { return {}; }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    // This and the forced cull mode below have no member in this class: they are written to the
    // state from RenderState(), and the dirty mark has to follow each write.
    void SetUserBackfaceMode(bool enable) override { RenderState().userBackfaceMode = enable; MarkStateDirty(); }
    void SetForceCullMode(int32_t cullMode) override { RenderState().forceCullMode = cullMode; MarkStateDirty(); }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() override { return m_Wireframe; }
    void SetFlipWinding(bool) override {}
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() override { return m_Viewport; }
    // Setting a rectangle also switches the scissor on.
    void SetScissorRect(const RectInt& rect) override { m_Scissor = rect; m_ScissorEnabled = true; }
    // Only the flag drops. After SetScissorRect(r) and DisableScissor(), GetScissorRect() still
    // returns r.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }
    void SetTextures(int32_t, int32_t, const GfxTextureBinding*) override {}
    void SetTextureSamplerParams(TextureID, const GfxSamplerParams*) override {}
    void SetShaderPropertySheet(const ShaderPropertySheet*) override {}
    void SetShadersMainThread(GpuProgram* const*, const GpuProgramParameters* const*) override {}
    bool IsShaderActive(int32_t) override { return {}; }
    // The sub-program is a heap object owned by the caller's side until this call, so it must be
    // freed even though nothing is drawn. Deleting null does nothing.
    void DestroySubProgram(SubProgram* subProgram) override { delete subProgram; }
    GfxBuffer* CreateBuffer(const GfxBufferDesc*) override { return {}; }
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void UpdateBufferReallocate(GfxBuffer*, const void*, uint32_t) override {}
    // Null means there is no memory to fill, so a caller has to test the pointer before writing
    // through it.
    void* BeginBufferWrite(GfxBuffer*, uint32_t, uint32_t) override { return {}; }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void DeleteBuffer(GfxBuffer*) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardSurfaceContents(RenderSurfaceBase*) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t) override { return {}; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return {}; }
    // One target is reported although both surface getters return null, so the count does not
    // promise a surface that can be dereferenced.
    int32_t GetActiveRenderTargetCount() override { return 1; }
    uint32_t GetPlatformRenderSurfaceSize(bool) override { return {}; }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return {}; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return {}; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void UploadTexture2D(TextureID, const GfxTextureUpload*) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int32_t, const RectInt&, int32_t) override {}
    void UploadTextureCube(TextureID, const GfxTextureUpload*) override {}
    void UploadTexture3D(TextureID, const GfxTextureUpload*) override {}
    void DeleteTexture(TextureID) override {}
    bool IsReadyToBeginFrame() override { return true; }
    // Begin and end only flip the base's inside-frame flag; a pair left unbalanced leaves that
    // flag wrong.
    void BeginFrame() override { SetInsideFrameFlag(true); }
    void EndFrame() override { SetInsideFrameFlag(false); }
    void PresentFrame() override {}
    void Finish() override {}
    // False tells the caller that its pixel block was not written; ReadbackImage answers the same
    // way.
    bool CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*) override { return {}; }
    bool ReadbackImage(ImageReference*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return {}; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) override {}
    void BeforeDrawCall() override {}
    void SetRenderTargets(const RenderTargetSetup*) override {}

private:
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_ScissorEnabled = false;
    RectInt m_Viewport;
    RectInt m_Scissor;
};

// Creation sends the graphics-device event 0, destruction event 1.
NullGfxDevice* CreateNullGfxDevice();
void DestroyNullGfxDevice(GfxDevice* device);

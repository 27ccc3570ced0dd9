/*
 * Clears the active render targets within the current viewport. The device's own clear is used
 * where it can be confined to the viewport, with the scissor if needed; otherwise a quad is drawn
 * with the clear shader. The quad path borrows the device's matrices, its wireframe setting and
 * the caller's pass context, so the order of saving, drawing and restoring matters. Its material
 * is shared by the whole file and lasts until ReleaseViewportClearMaterial.
 */
#include "Runtime/GfxDevice/ViewportClears.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // The size of the active target: its first colour surface, else its depth.
    bool GetActiveTargetSize(GfxDevice& device, int32_t& width, int32_t& height)
    {
        const RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
        if (surface == nullptr)
            surface = device.GetActiveRenderDepthSurface();
        // Without any surface the outputs are left unwritten, so callers must check the result
        // before using them.
        if (surface == nullptr)
            return false;
        width = surface->width;
        height = surface->height;
        return true;
    }

    PPtr<Material> s_ClearMaterial;

    // The hidden material of the clear shader, made on first use and kept;
    // made again when the clear shader is another one (the old one ends).
    Material& GetClearMaterial(Shader& shader)
    {
        Material* material = s_ClearMaterial.ResolveChecked();
        // A kept ID that no longer resolves is handled like a first use: a new material is made.
        if (material == nullptr || material->GetShader() != &shader)
        {
            if (material != nullptr)
                DestroySingleObject(material);
            material = Material::CreateMaterial(&shader, 61);
            s_ClearMaterial = PPtr<Material>(material->GetInstanceID());
        }
        return *material;
    }

    // Stereo off counts as both eyes; otherwise both mask bits must be set (3). With one eye
    // masked out, the caller draws a quad instead of using the device's clear.
    bool BothStereoEyesActive(GfxDevice& device)
    {
        return device.GetRenderState().singlePassStereo == kSinglePassStereoOff || device.GetStereoActiveEyes() == 3;
    }
}

void ReleaseViewportClearMaterial()
{
    // Does nothing harmful when no material was made; a later quad clear simply makes a new one.
    if (Material* material = s_ClearMaterial.ResolveChecked())
        DestroySingleObject(material);
    s_ClearMaterial = PPtr<Material>();
}

bool ViewportCoversRenderTarget(GfxDevice& device)
{
    const RectInt viewport = device.GetViewport();
    int32_t width = 0, height = 0;
    if (!GetActiveTargetSize(device, width, height))
        return false;
    const int32_t mip = std::max(0, device.GetRenderState().renderTargetMip);
    // Each mip level halves the size but never goes below 1: 1024 x 512 at mip 3 is 128 x 64, and
    // a width of 4 there gives 1, not 0. A negative mip was raised to 0 above.
    width = std::max(1, width >> mip);
    height = std::max(1, height >> mip);
    return viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
}

void ClearRenderTargetsInViewport(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                                  GlobalShaderState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool covers = ViewportCoversRenderTarget(device);
    if ((covers || caps.hasScissoredClears) && BothStereoEyesActive(device) && !caps.requiresQuadClears)
    {
        if (covers)
        {
            device.Clear(clearFlags, color, depth, stencil);
            return;
        }
        // Both the switch and the rectangle are read before they are overwritten, so that the
        // caller's scissor state can be put back.
        const bool scissorWasOn = device.IsScissorEnabled();
        const RectInt previous = device.GetScissorRect();
        device.SetScissorRect(device.GetViewport());
        device.Clear(clearFlags, color, depth, stencil);
        if (scissorWasOn)
            device.SetScissorRect(previous);
        else
            device.DisableScissor();
        return;
    }
    ClearViewportWithQuad(clearFlags, color, passContext);
}

void ClearViewportWithQuad(uint32_t clearFlags, const ColorRGBAf& color, GlobalShaderState& passContext)
{
    Shader* shader = Shader::GetClearShader();
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    if (kit == nullptr || kit->GetSubShaderCount() == 0)
        return;
    const int32_t subShaderIndex = std::clamp(shader->GetFirstUsableSubShaderIndex(), 0, kit->GetSubShaderCount() - 1);
    const ShaderKitSubShader& subShader = kit->GetSubShader(subShaderIndex);
    // The pass is picked by the low three bits of the flags, so there must be one for each of the
    // values 0 to 7.
    if (subShader.GetPassCount() != 8)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    // SetProjectionMatrix gets this back at the end, so the source form is kept, not the one
    // GetProjectionMatrix returns.
    const Matrix4x4f savedProjection = device.GetSourceProjectionMatrix();
    Matrix4x4f ortho;
    // Maps the unit square onto the whole viewport, so the quad's corners are just 0 and 1.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (device.GetRenderState().singlePassStereo != kSinglePassStereoOff)
    {
        // Stereo draws take their matrices from the per-eye slots, so both eyes need the same ones
        // as the device.
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            device.SetStereoMatrix(eye, kStereoMatrixProjection, ortho);
            device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
            device.SetStereoMatrix(eye, kStereoMatrixInverseView, Matrix4x4f::identity);
        }
    }

    // The clear passes bind their own stencil state.
    const uint8_t savedFlag = passContext.bindsStencilState;
    passContext.bindsStencilState = 1;
    // Flags of 5, for example, select pass 5; higher bits are dropped. The material is applied
    // after the matrices are set and before the quad begins.
    const int32_t channels = GetClearMaterial(*shader).SetPass((int32_t)(clearFlags & 7), passContext, subShaderIndex, false);
    const bool wireframe = device.GetWireframe();
    // In wireframe only the quad's edges would be drawn, leaving its inside uncleared.
    device.SetWireframe(false);
    // A negative result means that there is no pass to draw with. The quad is skipped, but the
    // restoring below still runs.
    if (channels >= 0)
    {
        device.ImmediateBegin(kImmediateQuads, (uint32_t)channels);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        // A view depth of -100 lies on the far plane of the projection above, which ends at 100.
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
    passContext.bindsStencilState = savedFlag;

    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    // Runs last, so the combined matrix is rebuilt from the restored view and projection, not from
    // those of the quad.
    device.UpdateViewProjectionMatrix();
}

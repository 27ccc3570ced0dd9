/*
 * Draws listed shader variants once each so that their programs are made ready ahead of use.
 * WarmUp opens a frame if none is running, puts one small triangle in the dynamic vertex buffer,
 * then walks shaders, variants, subshaders and passes. For each pass that fits the variant,
 * WarmUpVariant applies it and draws that same triangle again. The keywords are changed in a
 * private copy of the global shader state, so the real one keeps its own.
 */
#include "Runtime/Graphics/ShaderVariantWarmUp.h"

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    enum
    {
        kWarmUpVertexCount = 3,
        kWarmUpVertexStride = 60,
    };

    // Three zero vertices in the device's dynamic geometry; false on the
    // null device or when no chunk can be had.
    bool PrepareWarmUpGeometry(GfxDevice& device)
    {
        if (device.GetRenderer() == kGfxRendererNull)
            return false;
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunk chunk;
        if (!vbo.GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, chunk) || chunk.vertexPointer == nullptr)
            return false;
        // Clears 60 * 3 = 180 bytes. All three corners then coincide, so the triangle has no area.
        std::memset(chunk.vertexPointer, 0, kWarmUpVertexStride * kWarmUpVertexCount);
        // Three vertices and no indices are declared as used. The chunk must be released before
        // the DrawChunk calls, which name no vertices themselves and rely on this one.
        vbo.ReleaseChunk(kWarmUpVertexCount, 0);
        return true;
    }
}

bool WarmUpVariant(Shader& shader, int32_t, ShaderKitPass& pass, const ShaderVariantEntry&, DynamicVBO& geometry,
                   GlobalShaderState& context)
{
    ShaderKitShader* kit = shader.GetShaderKitShader();
    const ShaderPropertySheet* defaults = kit != nullptr ? kit->GetDefaultProperties() : nullptr;
    // The result is the set of vertex channels the pass reads, or -1 when it has nothing to draw
    // with. The set picks the matching vertex declaration below.
    const int32_t channels = pass.ApplyPass(0, defaults, context, &shader, nullptr, nullptr, nullptr);
    if (channels == -1)
        return false;
    VertexLayout* layout = GetWarmUpVertexFormat().GetLayout();
    GfxDevice& device = GetGfxDevice();
    geometry.DrawChunk(layout != nullptr ? layout->GetVertexDeclaration(device, (uint32_t)channels) : nullptr);
    return true;
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks that follow, so a call that returns early also counts as the one
    // warm-up.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    GfxDevice* devicePointer = GetGfxDevicePtr();
    if (devicePointer == nullptr)
        return;
    GfxDevice& device = *devicePointer;
    // Only a frame that was opened here is closed here. A caller already inside a frame keeps it
    // open.
    const bool beganFrame = !device.GetInsideFrameFlag();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    if (PrepareWarmUpGeometry(device))
    {
        SavedDeviceMatrices saved(device);
        LoadOrthoProjection(device, -1.0f, 100.0f);
        // Starts from the current global values so that passes see realistic properties. If no
        // global state exists, the defaults serve.
        GlobalShaderState context;
        if (const GlobalShaderState* global = GlobalShaderState::Get())
            context.CopyFrom(*global);
        const int32_t maximumLOD = GetGlobalMaximumShaderLOD();
        for (const auto& entry : m_Shaders)
        {
            Shader* shader = static_cast<Shader*>(PPtrResolveChecked(entry.first, Shader::GetTypeStatic()));
            ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
            // A shader that no longer resolves, or has no parsed form, is passed over without
            // stopping the others.
            if (kit == nullptr)
                continue;
            for (const ShaderVariantEntry& variant : entry.second)
            {
                if (variant.passType < 0 || variant.passType >= kShaderPassLightModeCount)
                    continue;
                // Every subshader within the LOD limit is visited, not just the first that fits,
                // since the variant names a pass type and no subshader.
                for (int32_t s = 0; s < kit->GetSubShaderCount(); ++s)
                {
                    ShaderKitSubShader& sub = kit->GetSubShader(s);
                    if (sub.lod > maximumLOD)
                        continue;
                    for (int32_t p = 0; p < sub.GetPassCount(); ++p)
                    {
                        ShaderKitPass* pass = sub.GetPass(p);
                        if (pass->kind != kShaderKitPassNormal || pass->lightMode != variant.passType)
                            continue;
                        // Replaces the copied global keywords outright, so the pass is selected
                        // with exactly the variant's set.
                        context.keywords = variant.keywords;
                        WarmUpVariant(*shader, s, *pass, variant, device.GetDynamicVBO(), context);
                    }
                }
            }
        }
    }
    if (beganFrame)
        device.EndFrame();
}

/*
 * Takes a snapshot of ambient light and light-probe arrays that lighting code can read without
 * going back to the scene managers. FillLightmapRenderingData reads the managers and hands the
 * probe arrays to SetLightmapRenderingProbes, which decides what is published and sets the flags.
 * The snapshot borrows the probe pointers and owns none of them.
 */
#include "Runtime/Camera/RenderLoops/LightmapRenderingData.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"

void FillLightmapRenderingData(LightmapRenderingData& out, const LightmapSettings* lightmapSettings,
                               const RenderSettings* renderSettings)
{
    // The probe the render settings keep for rendering: the stored one with
    // the ambient mode and intensity applied.
    if (renderSettings != nullptr)
        out.ambientSH = renderSettings->GetRenderingAmbientProbe();
    else
        out.ambientSH.SetZero();
    out.ambientSH.GetShaderConstants(out.shConstants);
    out.indirectScale =
        lightmapSettings != nullptr ? lightmapSettings->GetSharedData().m_GISettings.m_IndirectOutputScale : 1.0f;
    Object* asset = lightmapSettings != nullptr ? lightmapSettings->GetLightProbes() : nullptr;
    // The type check comes before the cast, so an asset of another type counts as no probes.
    const LightProbes* probes = asset != nullptr && asset->Is<LightProbes>() ? static_cast<const LightProbes*>(asset) : nullptr;
    if (probes == nullptr)
    {
        SetLightmapRenderingProbes(out, nullptr);
        return;
    }
    const dynamic_array<SphericalHarmonicsL2>* realtime = probes->GetRealtimeCoefficients();
    LightProbeArrays arrays;
    arrays.tetrahedra = probes->m_Data.m_Tetrahedralization.m_Tetrahedra.data();
    arrays.tetrahedronCount = probes->GetTetrahedronCount();
    // Empty arrays become null, giving readers one test for missing data.
    arrays.bakedCoefficients = probes->m_BakedCoefficients.empty() ? nullptr : probes->m_BakedCoefficients.data();
    arrays.occlusion = probes->m_BakedLightOcclusion.empty() ? nullptr : probes->m_BakedLightOcclusion.data();
    arrays.probeCount = probes->GetProbeCount();
    arrays.realtimeCoefficients = realtime != nullptr && !realtime->empty() ? realtime->data() : nullptr;
    SetLightmapRenderingProbes(out, &arrays);
}

void SetLightmapRenderingProbes(LightmapRenderingData& out, const LightProbeArrays* probes)
{
    const bool tetrahedralized = probes != nullptr && probes->tetrahedra != nullptr && probes->tetrahedronCount > 0;
    // Each field is written on both paths, so a snapshot used again keeps no stale pointer.
    out.tetrahedra = tetrahedralized ? probes->tetrahedra : nullptr;
    out.bakedCoefficients = tetrahedralized ? probes->bakedCoefficients : nullptr;
    out.occlusion = tetrahedralized ? probes->occlusion : nullptr;
    out.realtimeCoefficients = tetrahedralized ? probes->realtimeCoefficients : nullptr;
    out.tetrahedronCount = tetrahedralized ? probes->tetrahedronCount : 0;
    out.probeCount = tetrahedralized ? probes->probeCount : 0;

    // Pointers and flags follow different tests: with 8 probes and no tetrahedra the pointers are
    // null and both counts 0, yet kLightmapDataHasProbes is still set.
    const bool hasProbes = probes != nullptr && probes->probeCount > 0;
    out.flags = 0;
    if (hasProbes)
        out.flags |= kLightmapDataHasProbes;
    if (hasProbes && probes->tetrahedronCount > 0)
        out.flags |= kLightmapDataHasTetrahedra;
}

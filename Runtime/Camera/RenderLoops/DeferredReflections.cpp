/*
 * Fills a temporary screen-sized buffer with reflected light and then adds it to the emission
 * target. RenderDeferredReflections copies the visible probes into small records, sorts pointers
 * to them, and turns each record into a box, a set of shader values and a choice of draw method.
 * The maker functions above it only compute; the helpers in the second namespace set device and
 * global shader state. Blend factors and the quad switch are global properties that stay as last
 * written, so each draw sets them before its pass is applied. ApplyDeferredReflections comes
 * second and samples the buffer that the first call returned.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingSupport.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
    // Compares boxes by the square of the half diagonal, which orders them as the length would
    // without a square root. A null probe gives 0, so it sorts behind any box that has extents and
    // importance 1.
    float SquaredExtents(const DeferredReflectionProbe* probe)
    {
        if (probe == nullptr)
            return 0.0f;
        const Vector3f& e = probe->extents;
        return e.x * e.x + e.y * e.y + e.z * e.z;
    }
}

// With equal importance, extents (5,5,5) give 75 and (1,1,1) give 3, so the big box is drawn first
// and the small one blends over it. Two equal probes return false both ways, which std::sort
// needs.
bool CompareReflectionProbes(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int32_t ia = a != nullptr ? a->importance : 1;
    const int32_t ib = b != nullptr ? b->importance : 1;
    if (ia != ib)
        return ia < ib;
    return SquaredExtents(a) > SquaredExtents(b);
}

void SortReflectionProbes(const DeferredReflectionProbe** first, const DeferredReflectionProbe** last)
{
    // std::sort does not keep the order of equal elements, so two probes of the same importance
    // and size may be drawn either way round.
    std::sort(first, last, &CompareReflectionProbes);
}

ReflectionView MakeReflectionView(const Matrix4x4f& cameraToWorld)
{
    ReflectionView view;
    // The third column points away from what the camera looks at. With the camera at (0,0,10) and
    // axis (0,0,1), planeDistance is -10, and a probe centre at (0,0,3) gets the view distance -3
    // + 10 = 7, positive in front of the camera.
    const Vector3f axis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Guards the division. With a shorter axis forward stays zero, planeDistance becomes 0 and
    // every probe then gets view distance 0.
    if (length > 1e-5f)
        view.forward = Vector3f(axis.x / length, axis.y / length, axis.z / length);
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    view.planeDistance = -(position.x * view.forward.x + position.y * view.forward.y + position.z * view.forward.z);
    return view;
}

// Extents (2,1,2) with a blend distance of 1 grow to (3,2,3), so the mesh is scaled by (6,4,6) and
// the radius is sqrt(22), about 4.69. There is no rotation: probe boxes stay aligned to the world
// axes.
ProbeBox MakeProbeBox(const DeferredReflectionProbe& probe, const ReflectionView& view)
{
    ProbeBox box;
    const float b = probe.blendDistance;
    const Vector3f grown(probe.extents.x + b, probe.extents.y + b, probe.extents.z + b);
    box.matrix.SetTranslate(probe.center);
    // Extents are half sizes and the cube mesh has edges of length 1, hence the factor of two.
    // Translation comes first so that the scale does not move the centre.
    box.matrix.Scale(Vector3f(2.0f * grown.x, 2.0f * grown.y, 2.0f * grown.z));
    box.radius = std::sqrt(grown.x * grown.x + grown.y * grown.y + grown.z * grown.z);
    const Vector3f& c = probe.center;
    box.viewDistance = -(c.x * view.forward.x + c.y * view.forward.y + c.z * view.forward.z) - view.planeDistance;
    return box;
}

ProbeShaderValues MakeProbeShaderValues(const DeferredReflectionProbe& probe)
{
    const Vector3f& c = probe.center;
    const Vector3f& e = probe.extents;
    ProbeShaderValues values;
    // The shader gets the box without the blend distance, while MakeProbeBox draws the grown one.
    // The two must differ by exactly that margin for the fade to have room.
    values.boxMin = Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f);
    values.boxMax = Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f);
    // The w component is a switch: 1 turns box projection on, 0 leaves it off.
    values.probePosition = Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection ? 1.0f : 0.0f);
    values.blend = Vector4f(0.0f, 0.0f, 0.0f, ProbeBlendValue(probe.blendDistance));
    return values;
}

// Tests the bounding sphere, not the box, so a box may count as crossing a plane it only comes
// near. With near 0.3003, far 1000 and radius 4: distance 10 is inside, distance 4 crosses near,
// and distance 996 crosses far because 1000 >= 999.
ProbeBoxDraw ClassifyProbeBox(float d, float radius, float nearPlane, float farPlane)
{
    const bool reachesNear = d - radius <= nearPlane;
    // The far plane is pulled in by a thousandth, so a box that only just fits is treated as
    // crossing it.
    const bool reachesFar = d + radius >= farPlane * 0.999f;
    if (reachesNear && reachesFar)
        return kProbeBoxQuad;
    if (reachesNear)
        return kProbeBoxNearCrossing;
    return reachesFar ? kProbeBoxFarCrossing : kProbeBoxInside;
}

float ProbeBlendValue(float blendDistance)
{
    // A blend distance of 0.5 passes through; 0 or a negative one becomes 0.001.
    return std::max(blendDistance, 0.001f);
}

GfxStencilState MakeProbeStencilState(bool prePass, int32_t& stencilRef)
{
    const uint8_t bits = prePass ? kStencilNonBackground | kStencilLightVolume : kStencilNonBackground;
    // The reference holds the same bits that the state tests, so the two must always be set
    // together.
    stencilRef = bits;
    return MakeVolumeTestStencilState(bits, prePass);
}

// The box comes from the visible entry, but position comes from the probe's own transform, so it
// need not be the box centre. The HDR decode values are not copied; the draw loop fetches them
// from the source array by index.
DeferredReflectionProbe MakeDeferredReflectionProbe(const VisibleReflectionProbe& visible)
{
    DeferredReflectionProbe probe;
    // Narrowed to 16 bits, so importance must fit that range to sort correctly.
    probe.importance = int16_t(visible.record.importance);
    probe.center = visible.box.center;
    probe.extents = visible.box.extents;
    probe.blendDistance = visible.record.blendDistance;
    probe.boxProjection = visible.record.boxProjection;
    probe.position = visible.record.localToWorld.GetPosition();
    probe.textureID = visible.record.textureID;
    return probe;
}

namespace
{
    constexpr int32_t kBuiltinReflections = 14;

    // The factors reach the draw through the global properties, so this must run before
    // ApplyBuiltinPass. They hold until the next call, which is why one call covers the whole
    // probe loop.
    void SetBlend(GlobalShaderState& global, int32_t source, int32_t destination)
    {
        static const int32_t s_SrcBlend = GetPropertyNameId("_SrcBlend");
        static const int32_t s_DstBlend = GetPropertyNameId("_DstBlend");
        global.properties.SetFloat(s_SrcBlend, 0, float(source));
        global.properties.SetFloat(s_DstBlend, 0, float(destination));
    }

    void SetLightAsQuad(GlobalShaderState& global, bool quad)
    {
        static const int32_t s_LightAsQuad = GetPropertyNameId("_LightAsQuad");
        global.properties.SetFloat(s_LightAsQuad, 0, quad ? 1.0f : 0.0f);
    }

    void SetProbeValues(GfxDevice& device, int32_t textureID, const Vector4f& decode, const ProbeShaderValues& values)
    {
        SetBuiltinTexture(device, "vezoz_SpecCube0", textureID, 4);
        SetBuiltinVector(device, "vezoz_SpecCube0_HDR", decode);
        SetBuiltinVector(device, "vezoz_SpecCube0_BoxMin", values.boxMin);
        SetBuiltinVector(device, "vezoz_SpecCube0_BoxMax", values.boxMax);
        SetBuiltinVector(device, "vezoz_SpecCube0_ProbePosition", values.probePosition);
        // The blend distance travels in the w of the second cube's position, as no second probe is
        // bound here.
        SetBuiltinVector(device, "vezoz_SpecCube1_ProbePosition", values.blend);
    }

    void SetDepthAndRaster(GfxDevice& device, uint8_t depthFunc, uint8_t cullMode)
    {
        GfxDepthState depth;
        // Depth is never written: the bound surface is the G-buffer's, and later probes still test
        // against it.
        depth.depthWrite = 0;
        depth.depthFunc = depthFunc;
        device.SetDepthState(device.CreateDepthState(&depth));
        GfxRasterState raster;
        raster.cullMode = cullMode;
        device.SetRasterState(device.CreateRasterState(&raster));
    }

    void SetProbeStencil(GfxDevice& device, bool prePass)
    {
        int32_t reference = 0;
        const GfxStencilState stencil = MakeProbeStencilState(prePass, reference);
        device.SetStencilState(device.CreateStencilState(&stencil), reference);
    }

    // Pass 0 as a screen quad, depth compare always.
    void DrawProbeQuad(Camera& camera, GlobalShaderState& global, Material& material)
    {
        GfxDevice& device = GetGfxDevice();
        SetLightAsQuad(global, true);
        LoadViewportProjection(device, camera);
        const int32_t channels = ApplyBuiltinPass(material, 0, global);
        // A negative channel mask means the pass was not applied, so there is nothing to draw
        // with.
        if (channels >= 0)
        {
            SetDepthAndRaster(device, 8, 0);
            SetProbeStencil(device, false);
            DrawFullScreenQuad(device, camera, uint32_t(channels), Rectf(0, 0, 1, 1), QuadDepth(camera));
        }
        // Outside the condition on purpose: the box draws that may follow need the camera's
        // matrices even when this pass did not apply.
        SetCameraMatrices(camera, true);
    }
}

RenderTexture* RenderDeferredReflections(Camera& camera, GlobalShaderState& global, Material& material,
                                         CameraStackRenderingState& stack,
                                         const VisibleReflectionProbe* probes, size_t probeCount, RenderSurfaceBase* depth,
                                         bool hdr)
{
    const Rectf size = camera.GetCameraTargetSize(false, true);
    RenderTexture* reflections = GetTemporaryBuiltinRenderTexture(stack, kBuiltinReflections, int32_t(size.width),
                                                                  int32_t(size.height), 0, hdr ? 2 : 0, 0, 0, 1);
    // Leaves before any target is bound or event fired, so a failed allocation runs neither
    // reflection event.
    if (reflections == nullptr)
        return nullptr;
    reflections->SetName("Deferred Reflections");
    reflections->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = reflections->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, depth, reflections, 0, -1,
                                StereoDepthSlice(GetGfxDevice().GetRenderState().singlePassStereo), kActivateKeepViewport);
    // Clears colour alone. The depth surface bound beside it holds the G-buffer's depth and
    // stencil, which the probe draws test.
    device.Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    const GfxStencilState disabled = MakeDisabledStencilState();
    device.SetStencilState(device.CreateStencilState(&disabled), 0);
    FireDeferredEvent(camera, global, kCameraEventBeforeReflections);

    // The default reflection over every object, unbounded.
    const ReflectionProbes* manager = GetReflectionProbes();
    const ReflectionProbeDefaultRecord* defaults = manager != nullptr ? &manager->GetProbeData().defaults[0] : nullptr;
    // One and zero: the default reflection replaces what the clear left.
    SetBlend(global, 1, 0);
    if (defaults != nullptr && defaults->textureID != 0)
    {
        // An infinite box holds every finite position, so the default reflection has no edge to
        // fade at. The zero w in the position keeps box projection off.
        const float infinity = std::numeric_limits<float>::infinity();
        ProbeShaderValues values;
        values.boxMin = Vector4f(-infinity, -infinity, -infinity, 1.0f);
        values.boxMax = Vector4f(infinity, infinity, infinity, 1.0f);
        values.probePosition = Vector4f(0, 0, 0, 0);
        values.blend = Vector4f(0, 0, 0, 1);
        SetProbeValues(device, defaults->textureID, defaults->hdrDecode, values);
        DrawProbeQuad(camera, global, material);
    }

    // The probes, each blended over what is there.
    dynamic_array<DeferredReflectionProbe> list(kMemTempAlloc);
    // The list must be complete before its addresses are taken below, since growing it would move
    // the elements and leave the pointers dangling.
    list.reserve(probeCount);
    for (size_t i = 0; i < probeCount; ++i)
        list.push_back(MakeDeferredReflectionProbe(probes[i]));
    dynamic_array<const DeferredReflectionProbe*> order(kMemTempAlloc);
    for (const DeferredReflectionProbe& probe : list)
        order.push_back(&probe);
    SortReflectionProbes(order.begin(), order.end());
    // From here on a probe's alpha weighs it against the buffer: at 0.25 three quarters of the
    // earlier colour remain.
    SetBlend(global, 5, 10);
    Mesh* cube = GetBuiltinResource<Mesh>("Cube.fbx");
    const ReflectionView view = MakeReflectionView(camera.GetCameraToWorldMatrix());
    // Widens the near test a little: a near plane at 0.3 counts as 0.3003, so a box that barely
    // clears it is still drawn by its back faces.
    const float nearPlane = camera.GetProjectionNear() * 1.001f;
    for (const DeferredReflectionProbe* probe : order)
    {
        const ProbeBox box = MakeProbeBox(*probe, view);
        // Sorting moved only the pointers, so the distance from the start of the list is still the
        // index in the source array; the third record reads probes[2].
        SetProbeValues(device, probe->textureID, probes[size_t(probe - list.begin())].record.hdrDecode,
                       MakeProbeShaderValues(*probe));
        const ProbeBoxDraw draw = ClassifyProbeBox(box.viewDistance, box.radius, nearPlane, camera.GetProjectionFar());
        // Without the box mesh a probe covers the screen.
        if (draw == kProbeBoxQuad || cube == nullptr)
        {
            DrawProbeQuad(camera, global, material);
            continue;
        }
        // An earlier probe drawn as a quad leaves this switch at 1.
        SetLightAsQuad(global, false);
        const bool prePass = draw == kProbeBoxInside;
        if (prePass)
            if (Material* stencilWrite = GetStencilWriteMaterial())
            {
                const int32_t channels = ApplyBuiltinPass(*stencilWrite, 0, global);
                if (channels >= 0)
                {
                    SetLightVolumeStencilStates(device, 0, kStencilNonBackground);
                    DrawMeshImmediate(uint32_t(channels), *cube, box.matrix, -1);
                }
                // Runs whether or not the pre-pass drew, so that the probe's own draw can write
                // colour.
                RestoreColorWriteMask(device);
            }
        // Applied after the pre-pass, which binds another material's pass.
        const int32_t channels = ApplyBuiltinPass(material, 0, global);
        if (channels < 0)
            continue;
        // The near plane can cut away the front faces of such a box, so its back faces have to
        // cover the pixels instead.
        if (draw == kProbeBoxNearCrossing)
            SetDepthAndRaster(device, 5, 1);
        else
            SetDepthAndRaster(device, 4, 2);
        SetProbeStencil(device, prePass);
        DrawMeshImmediate(uint32_t(channels), *cube, box.matrix, -1);
    }
    device.SetStencilState(device.CreateStencilState(&disabled), 0);
    FireDeferredEvent(camera, global, kCameraEventAfterReflections);
    return reflections;
}

void ApplyDeferredReflections(Camera& camera, GlobalShaderState& global, Material& material, RenderTexture* reflections,
                              RenderTexture* emission, RenderSurfaceBase* depth, bool hdr)
{
    // A null result of RenderDeferredReflections can be passed straight in: emission then keeps
    // what the G-buffer pass wrote.
    if (reflections == nullptr || emission == nullptr)
        return;
    int32_t source = 1, destination = 1;
    // In LDR the source is multiplied by the destination: 0.5 over 0.5 leaves 0.25.
    DeferredLightBlend(hdr, source, destination);
    SetBlend(global, source, destination);
    SetGlobalShaderTexture(global, "_CameraReflectionsTexture", reflections);
    SetLightAsQuad(global, true);
    // Set both ways, because the keyword may still be on or off from an earlier pass.
    if (hdr)
        global.keywords.Enable(kShaderKeywordHDROn);
    else
        global.keywords.Disable(kShaderKeywordHDROn);
    RenderSurfaceBase* color = emission->GetColorSurface();
    // The reflections buffer is still bound from the step before, and it must stop being the
    // target before this pass samples it.
    RenderTexture::SetActiveMRT(1, &color, depth, emission, 0, -1, 0, kActivateKeepViewport);
    GfxDevice& device = GetGfxDevice();
    LoadViewportProjection(device, camera);
    const int32_t channels = ApplyBuiltinPass(material, 1, global);
    if (channels >= 0)
        DrawFullScreenQuad(device, camera, uint32_t(channels), Rectf(0, 0, 1, 1), QuadDepth(camera));
    SetCameraMatrices(camera, true);
}

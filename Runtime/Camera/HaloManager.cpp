/*
 * Keeps a list of halo records addressed by handle and draws the visible ones as discs turned to
 * the viewer. A halo is added, then given its transform, colour and size by handle, while
 * transform-replacement callbacks swap the stored pointer. For a camera, RenderHalos lets
 * CollectBatches refresh the positions and copy visible records into batches, and FillHaloVertices
 * then writes each batch into a dynamic vertex buffer. One global manager owns the list; it exists
 * from InitializeHaloManager until CleanupHaloManager. The device's view and world matrices are
 * replaced for the draw and put back afterwards.
 */
#include "Runtime/Camera/HaloManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinFeatureDrawing.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
    HaloManager* s_HaloManager = nullptr;
    TransformReplacementSystems s_HaloTransformReplacementSystems;
    BuiltinFeatureMaterial s_HaloMaterial(kBuiltinShaderLightHalo);

    // The new Transform of each replaced item goes to the halo of its light.
    void OnHaloTransformReplaced(const TransformAccess* accesses, uint32_t count)
    {
        if (s_HaloManager == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Light* light = go != nullptr ? go->QueryComponent<Light>() : nullptr;
            // Handle 0 means that the light has no halo, since AddHalo numbers from 1.
            if (light != nullptr && light->GetHaloHandle() != 0)
                s_HaloManager->OnTransformReplaced(light->GetHaloHandle(), transform);
        }
    }

    // e is a weight in 256ths: 256 returns the channel unchanged, and 129 turns 200 into 25800 >>
    // 8 = 100.
    uint8_t ScaleChannel(uint8_t channel, int32_t e) { return (uint8_t)(((int32_t)channel * e) >> 8); }

    // Decodes one sRGB byte. Values up to 10 (10 / 255 = 0.0392) take the linear segment and
    // higher ones the power curve: 128 gives about 0.216, which rounds to 55. White bypasses pow
    // and stays 255.
    uint8_t GammaByteToLinearByte(uint8_t value)
    {
        const float x = value / 255.0f;
        float linear;
        if (x <= 0.04045f)
            linear = x / 12.92f;
        else if (x == 1.0f)
            linear = 1.0f;
        else
            linear = std::pow((x + 0.055f) / 1.055f, 2.4f);
        return (uint8_t)std::clamp((int32_t)std::lround(linear * 255.0f), 0, 255);
    }

    // The disc's basis facing the camera: a look rotation of n with up (0, 1, 0),
    // then (1, 0, 0); identity when both fail.
    void FacingBasis(const Vector3f& n, Vector3f& x, Vector3f& y)
    {
        x = Vector3f(1.0f, 0.0f, 0.0f);
        y = Vector3f(0.0f, 1.0f, 0.0f);
        if (Magnitude(n) < 1e-5f)
            return;
        for (const Vector3f& up : {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)})
        {
            const Vector3f side = Cross(up, n);
            // An n parallel to this up vector yields no side. For n = (0, 1, 0) the first
            // candidate fails here and (1, 0, 0) supplies the side.
            if (Magnitude(side) < 1e-5f)
                continue;
            const Vector3f sx = Normalize(side);
            const Vector3f sy = Cross(n, sx);
            // sx is perpendicular to n, so sy has unit length just when n has; anything further
            // off would distort the disc.
            if (std::fabs(SqrMagnitude(sy) - 1.0f) > 1e-6f)
                continue;
            x = sx;
            y = sy;
            return;
        }
    }
}

void FillHaloVertices(const HaloBatch& batch, bool linearColorSpace, HaloVertex* out)
{
    // Strip order of the rim: L, LD, D, RD, R, RU, U, LU, back to L, each after the centre.
    static const int8_t kRim[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (int32_t h = 0; h < batch.count; ++h)
    {
        const HaloRecord& halo = batch.halos[h];
        const float s = halo.size;
        ColorRGBA32 c = halo.color;
        const float z = halo.viewPosition.z;
        // Closer than twice its size a halo fades, down to almost nothing at one size, where
        // CollectBatches drops it, so it doesn't pop. A collected halo of size 0 has z <= 0 and
        // fails this test, which keeps the division below away from zero.
        if (z > -2.0f * s)
        {
            // e runs from 1 at z = -s to 256 at z = -2s. With s = 2 and z = -3 it is floor(382.5 -
            // 255 + 0.5) + 1 = 129, about half strength.
            const int32_t e = (int32_t)std::floor(z * -255.0f / s - 255.0f + 0.5f) + 1;
            c = ColorRGBA32(ScaleChannel(c.r, e), ScaleChannel(c.g, e), ScaleChannel(c.b, e), ScaleChannel(c.a, e));
        }
        // The fade has already been applied to the gamma bytes. Alpha is not gamma encoded and is
        // left out of the conversion.
        if (linearColorSpace)
            c = ColorRGBA32(GammaByteToLinearByte(c.r), GammaByteToLinearByte(c.g), GammaByteToLinearByte(c.b), c.a);

        Vector3f centre, axisX, axisY;
        if (batch.worldSpace)
        {
            // Here the disc turns towards the camera position, so its axes depend on where the
            // halo is. The view-space branch can use plain x and y because RenderHalos then draws
            // with an identity view matrix.
            const Vector3f n = Normalize(batch.cameraPosition - halo.worldPosition);
            FacingBasis(n, axisX, axisY);
            axisX = axisX * s;
            axisY = axisY * s;
            centre = halo.worldPosition - n * (0.333f * s);
        }
        else
        {
            axisX = Vector3f(s, 0.0f, 0.0f);
            axisY = Vector3f(0.0f, s, 0.0f);
            centre = Vector3f(halo.viewPosition.x, halo.viewPosition.y, z + 0.333f * s);
        }
        const Vector3f rimOrigin = batch.worldSpace ? halo.worldPosition : halo.viewPosition;
        // Halos sit at a fixed stride, so out needs room for batch.count * 21 vertices.
        HaloVertex* v = out + (size_t)h * kHaloVertexCount;
        const HaloVertex centreVertex = {centre, c, Vector2f(0.5f, 0.5f)};
        int32_t k = 0;
        // 1 + 9 * 2 + 2 = 21 vertices. The doubled centres at both ends give the triangles between
        // neighbouring halos two equal corners, so nothing is drawn there; the fan itself has 8
        // visible triangles.
        v[k++] = centreVertex;
        for (const int8_t* rim : kRim)
        {
            v[k++] = centreVertex;
            const Vector3f p = rimOrigin + axisX * (float)rim[0] + axisY * (float)rim[1];
            v[k++] = HaloVertex{p, c, Vector2f(0.5f + 0.5f * rim[0], 0.5f + 0.5f * rim[1])};
        }
        v[k++] = centreVertex;
        v[k++] = centreVertex;
    }
}

int32_t HaloManager::AddHalo(uint32_t systemIndex)
{
    // The dispatcher may come up after the list.
    InitializeHaloManager();
    HaloRecord record;
    // Records are appended and erased in order, so the last one has the highest handle. Removing
    // the last halo frees its number: after 1, 2, 3 lose 3, the next halo is 3 again, so owners
    // must forget a removed handle.
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    record.color = ColorRGBA32(0, 0, 0, 255);
    record.size = 1.0f;
    record.layerMask = 1;
    record.systemIndex = systemIndex;
    m_Halos.push_back(record);
    return record.handle;
}

// The pointer goes into the vector, so it is valid until the next AddHalo or RemoveHalo.
HaloRecord* HaloManager::Find(int32_t handle)
{
    for (HaloRecord& record : m_Halos)
        if (record.handle == handle)
            return &record;
    return nullptr;
}

void HaloManager::SetRecordTransform(HaloRecord& record, Transform* transform)
{
    if (record.transform == transform)
        return;
    // The old transform is released first, while the record still points to it.
    s_HaloTransformReplacementSystems.SetInterested(record.transform, record.systemIndex, false);
    s_HaloTransformReplacementSystems.SetInterested(transform, record.systemIndex, true);
    record.transform = transform;
}

void HaloManager::SetHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, float size)
{
    HaloRecord* record = Find(handle);
    if (record == nullptr)
        return;
    SetRecordTransform(*record, transform);
    record->color = color;
    record->size = size;
    record->layerMask = layerMask;
}

void HaloManager::RemoveHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle != handle)
            continue;
        // Interest is dropped before the erase, which destroys the record holding the transform
        // and system index.
        SetRecordTransform(m_Halos[i], nullptr);
        m_Halos.erase(m_Halos.begin() + (ptrdiff_t)i);
        return;
    }
}

void HaloManager::OnTransformReplaced(int32_t handle, Transform* transform)
{
    // Swaps the pointer without touching the interests. A later SetHalo with the same transform
    // then returns early in SetRecordTransform.
    if (HaloRecord* record = Find(handle))
        record->transform = transform;
}

void HaloManager::CollectBatches(const Matrix4x4f& worldToCamera, uint32_t cullingMask, const Vector3f& cameraPosition,
                                 bool worldSpace, std::vector<HaloBatch>& batches)
{
    batches.clear();
    for (HaloRecord& record : m_Halos)
    {
        // A record without a transform keeps its last world position.
        if (record.transform != nullptr)
            record.worldPosition = record.transform->GetPosition();
        record.viewPosition = worldToCamera.MultiplyPoint3(record.worldPosition);
        // View space looks down negative z. With size 2, z = -1 is skipped and z = -3 is kept.
        if (record.viewPosition.z > -record.size || (cullingMask & record.layerMask) == 0)
            continue;
        // A batch is opened just when a record is about to go in, so none is empty: 65 visible
        // halos give batches of 64 and 1.
        if (batches.empty() || batches.back().count == kHalosPerBatch)
        {
            batches.emplace_back();
            batches.back().cameraPosition = cameraPosition;
            batches.back().worldSpace = worldSpace;
        }
        HaloBatch& batch = batches.back();
        batch.halos[batch.count++] = record;
    }
}

void HaloManager::RenderHalos(bool suppressed, GlobalShaderState& state, const Matrix4x4f& worldToCamera,
                              uint32_t cullingMask, const Vector3f& cameraPosition, bool worldSpace)
{
    if (!HasHalosToDraw(suppressed))
        return;
    Material* material = GetHaloMaterial();
    if (material == nullptr)
        return;
    std::vector<HaloBatch> batches;
    CollectBatches(worldToCamera, cullingMask, cameraPosition, worldSpace, batches);
    if (batches.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // View-space vertices have the camera transform baked in, and applying the view matrix again
    // would move them twice.
    if (!worldSpace)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The shaders read the view-projection product.
    device.UpdateViewProjectionMatrix();
    // No renderer's own properties apply to halos.
    device.SetExtraShaderProperties(nullptr);
    // A negative result leaves the declaration null. The loop then stops at once, but the matrices
    // below are still restored.
    const int32_t channels = material->SetPass(0, state, 0, false);
    VertexLayout* layout = GetHaloVertexFormat().GetLayout();
    VertexDeclaration* declaration =
        channels >= 0 && layout != nullptr ? layout->GetVertexDeclaration(device, (uint32_t)channels) : nullptr;
    DynamicVBO& vbo = device.GetDynamicVBO();
    const bool linear = GetActiveColorSpace() == 1;
    for (const HaloBatch& batch : batches)
    {
        if (declaration == nullptr)
            break;
        // One draw range per batch. The strip goes down as indexed triangles
        // (the device draws lists); its degenerate joins stay empty triangles.
        const uint32_t batchVertices = (uint32_t)(batch.count * kHaloVertexCount);
        // A strip of n vertices holds n - 2 triangles: 57 indices for one halo, 4026 for 64. The
        // highest vertex index, 1343, fits the 16-bit indices.
        const uint32_t indexCount = (batchVertices - 2) * 3;
        DynamicVBOChunk chunk;
        if (!vbo.GetChunk(sizeof(HaloVertex), batchVertices, indexCount, kPrimitiveTriangles, chunk) ||
            chunk.vertexPointer == nullptr || chunk.indexPointer == nullptr)
            break;
        FillHaloVertices(batch, linear, reinterpret_cast<HaloVertex*>(chunk.vertexPointer));
        uint16_t* indices = static_cast<uint16_t*>(chunk.indexPointer);
        for (uint32_t i = 0; i + 2 < batchVertices; ++i)
        {
            // Odd strip triangles swap their last two indices to keep the strip's winding: 0, 1, 2
            // is followed by 1, 3, 2.
            const bool odd = (i & 1) != 0;
            *indices++ = (uint16_t)i;
            *indices++ = (uint16_t)(odd ? i + 2 : i + 1);
            *indices++ = (uint16_t)(odd ? i + 1 : i + 2);
        }
        vbo.ReleaseChunk(batchVertices, indexCount);
        vbo.DrawChunk(declaration);
    }
    if (!worldSpace)
        device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.UpdateViewProjectionMatrix();
}

HaloManager* GetHaloManager() { return s_HaloManager; }

void InitializeHaloManager()
{
    // Repeated calls keep the existing list; AddHalo relies on this.
    if (s_HaloManager == nullptr)
        s_HaloManager = new HaloManager();
    s_HaloTransformReplacementSystems.Register("s_HierarchySystemHaloTransformReplacement%d", &OnHaloTransformReplaced);
}

void CleanupHaloManager()
{
    // The callback is unregistered before the manager it writes to is deleted.
    s_HaloTransformReplacementSystems.Unregister();
    delete s_HaloManager;
    s_HaloManager = nullptr;
    s_HaloMaterial.Release();
}

Material* GetHaloMaterial() { return s_HaloMaterial.Get(); }

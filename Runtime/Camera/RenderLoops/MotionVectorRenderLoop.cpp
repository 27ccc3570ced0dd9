#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"

bool CameraRendersMotionVectors(uint32_t depthTextureMode)
{
    const uint32_t both = kDepthTextureModeDepth | kDepthTextureModeMotionVectors;
    return (depthTextureMode & both) == both;
}

uint32_t GetRendererMotionVectorMode(const RendererData& data)
{
    return (data.flags & kRendererMotionVectorsMask) >> kRendererMotionVectorsShift;
}

bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

bool ShouldDrawObjectMotion(const RendererData& data, uint32_t frameIndex, bool shaderHasOwnPass)
{
    const uint32_t mode = GetRendererMotionVectorMode(data);
    if (mode == kMotionVectorsCamera)
        return false;
    const bool hasLastPositions = (data.flags & kRendererSkinnedMotionVectors) != 0;
    const bool still = !hasLastPositions && (data.updateFrame != frameIndex ||
                                             MatricesNearlyEqual(data.localToWorld, data.previousLocalToWorld, 1e-5f));
    if (still)
        return shaderHasOwnPass || mode == kMotionVectorsForceNoMotion;
    return true;
}

int32_t CameraMotionPassIndex(bool textureHasOwnDepth)
{
    return textureHasOwnDepth ? 2 : 1;
}

int32_t FindMotionVectorPass(const Shader* shader, int32_t subShader, ShaderKitPass*& pass)
{
    pass = nullptr;
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    const int32_t index = subShader != -1 ? subShader : (shader != nullptr ? shader->GetFirstUsableSubShaderIndex() : -1);
    if (kit == nullptr || index < 0 || index >= kit->GetSubShaderCount())
        return -1;
    const ShaderKitSubShader& sub = kit->GetSubShader(index);
    for (int32_t p = 0; p < sub.GetPassCount(); ++p)
        if (sub.GetPass(p)->lightMode == kLightModeMotionVectors)
        {
            pass = sub.GetPass(p);
            return p;
        }
    return -1;
}

void CollectMotionVectorEntries(const RenderObjectData* objects, int32_t count, const RenderNode* nodes, uint32_t frameIndex,
                                const MotionVectorEntry& matrices, const MotionVectorMaterialPass& fallback,
                                dynamic_array<MotionVectorEntry>& entries)
{
    entries.reserve(entries.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderObjectData& object = objects[i];
        const RenderNode& node = nodes[object.nodeIndex];
        ShaderKitPass* ownPass = nullptr;
        const int32_t ownIndex = FindMotionVectorPass(object.shader, object.subshader, ownPass);
        if (!ShouldDrawObjectMotion(node.rendererData, frameIndex, ownIndex != -1))
            continue;
        MotionVectorEntry entry = matrices;
        entry.objectIndex = i;
        entry.previousModel = node.rendererData.previousLocalToWorld;
        if (ownIndex != -1)
        {
            entry.materialData = object.material;
            Object* owner = object.material != nullptr ? PPtrResolve(object.material->owner) : nullptr;
            entry.material = owner != nullptr && owner->Is<Material>() ? static_cast<const Material*>(owner) : nullptr;
            entry.pass = ownPass;
            entry.passIndex = ownIndex;
        }
        else
        {
            entry.materialData = fallback.materialData;
            entry.material = fallback.material;
            entry.pass = fallback.pass;
            entry.passIndex = fallback.passIndex;
        }
        entries.push_back(entry);
    }
}

bool CompareMotionVectorEntries(const RenderObjectData* objects, const RenderNode* nodes, const MotionVectorEntry& a,
                                const MotionVectorEntry& b)
{
    const RenderObjectData& oa = objects[a.objectIndex];
    const RenderObjectData& ob = objects[b.objectIndex];
    if (oa.sortingKey != ob.sortingKey)
        return oa.sortingKey < ob.sortingKey;
    if (oa.queue != ob.queue)
        return oa.queue < ob.queue;
    uint32_t da, db;
    std::memcpy(&da, &oa.sortDistance, sizeof(da));
    std::memcpy(&db, &ob.sortDistance, sizeof(db));
    if ((da >> 24) != (db >> 24))
        return (da >> 24) < (db >> 24);
    if (oa.meshKey != ob.meshKey)
        return oa.meshKey > ob.meshKey;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance > ob.sortDistance;
    // Kinds that order their batches keep it in the node's reserved half-word.
    const uint16_t ba = uint16_t(nodes[oa.nodeIndex].reserved1);
    const uint16_t bb = uint16_t(nodes[ob.nodeIndex].reserved1);
    if (ba != bb)
        return ba > bb;
    return a.objectIndex < b.objectIndex;
}

void CalculateMotionMatrices(const Camera& camera, MotionVectorEntry& entry)
{
    entry.previousViewProjection = camera.GetPreviousViewProjection();
    entry.nonJitteredViewProjection = camera.GetNonJitteredProjectionMatrix() * camera.GetWorldToCameraMatrix();
}

void StoreMotionMatrices(Camera& camera, const MotionVectorEntry& entry)
{
    camera.SetPreviousViewProjection(entry.nonJitteredViewProjection);
}

void SplitMotionVectorJobs(int32_t entryCount, int32_t workerCount, dynamic_array<int32_t>& starts)
{
    SplitForwardJobs(entryCount, workerCount, 128, false, starts);
}

MotionVectorDrawValues GetMotionVectorDrawValues(const RendererData& data, bool dynamicBatching)
{
    MotionVectorDrawValues values;
    values.hasLastPositionData = (data.flags & kRendererSkinnedMotionVectors) != 0 ? 1.0f : 0.0f;
    values.forceNoMotion = GetRendererMotionVectorMode(data) == kMotionVectorsForceNoMotion ? 1.0f : 0.0f;
    values.depthBias = dynamicBatching ? -0.001f : 0.0f;
    return values;
}

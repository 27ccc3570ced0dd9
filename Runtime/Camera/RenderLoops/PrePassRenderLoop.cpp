#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderNode.h"

ColorRGBAf LightBufferClearColor(bool hdr)
{
    return hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1);
}

const char* LightBufferFallbackTextureName(bool hdr)
{
    return hdr ? "VezozBlack" : "VezozWhite";
}

int32_t PrePassLightPassIndex(bool hdr)
{
    return hdr ? 1 : 0;
}

void CollectPrePassForwardObjects(const dynamic_array<RenderObjectData>& objects, const RenderNode* nodes,
                                  const Vector4f& viewAxis, float shadowDistance,
                                  dynamic_array<RenderObjectData>& forwardObjects, bool& forwardReceiverFlag,
                                  MinMaxAABB& receiverBounds)
{
    forwardObjects.reserve(objects.size() / 16);
    forwardReceiverFlag = false;
    for (const RenderObjectData& object : objects)
    {
        const RenderNode& node = nodes[object.nodeIndex];
        const bool receiver = IsDeferredShadowReceiver(node, object.viewDepth, viewAxis, shadowDistance);
        if (receiver)
            EncapsulateBounds(receiverBounds, node.rendererData.worldAABB);
        if (PrePassSubShaderIndex(object) != -1)
            continue;
        forwardObjects.push_back(object);
        forwardReceiverFlag = forwardReceiverFlag || receiver;
    }
}

bool PrePassRendersSeparateDepth(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20;
}

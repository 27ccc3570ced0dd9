/*
 * Looks up Metal descriptor classes by name and publishes the function table through which
 * plug-ins reach the engine's Metal objects. RegisterMetalClasses has to run once the shell has
 * its bundle; until then GetMetalClass returns null. The plug-in tables are registered by a
 * start-up node queued during static initialization. Their functions look up the device or its
 * state when called, so the tables can be registered before a device exists.
 */
#include "Runtime/GfxDevice/metal/MetalClasses.h"

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // The order must match MetalClassIndex, since the enum value is the index; a name inserted on
    // one side only would shift the classes after it.
    const char* const kClassNames[kMetalClassCount] = {
        "MTLDepthStencilDescriptor",
        "MTLStencilDescriptor",
        "MTLRenderPipelineDescriptor",
        "MTLComputePipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor",
        "MTLRenderPassDescriptor",
        "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor",
        "MTLRenderPassDepthAttachmentDescriptor",
        "MTLRenderPassStencilAttachmentDescriptor",
        "MTLSamplerDescriptor",
        "MTLVertexDescriptor",
        "MTLVertexAttributeDescriptor",
        "MTLVertexBufferLayoutDescriptor",
        "MTLTextureDescriptor",
        "MTLCompileOptions",
        "MTLStageInputOutputDescriptor",
        "MTLHeapDescriptor",
        "MTLBufferLayoutDescriptor",
        "MTLAttributeDescriptor",
    };
    const mtl::Class* s_Classes[kMetalClassCount] = {};

    // Null while there is no device; the callers pass that on as a null answer.
    MetalCommandState* Commands()
    {
        GfxDeviceMetal* device = GetMetalDevice();
        return device != nullptr ? &device->GetCommandState() : nullptr;
    }

    void* PluginBundle()
    {
        return GetMetalShellServices().metalFrameworkBundle();
    }

    void* PluginDevice()
    {
        return GetMetalDeviceObject();
    }

    void* PluginCommandBuffer()
    {
        return VezozCurrentMTLCommandBuffer();
    }

    void* PluginCommandEncoder()
    {
        MetalCommandState* c = Commands();
        return c != nullptr ? c->renderEncoder : nullptr;
    }

    void PluginEndCommandEncoder()
    {
        if (GfxDeviceMetal* device = GetMetalDevice())
            device->EndCurrentRenderPass(false);
    }

    void* PluginPassDescriptor()
    {
        // One copy per thread: a plug-in can change its descriptor without altering the engine's
        // pass, and threads do not overwrite each other's.
        thread_local mtl::RenderPassDescriptor s_Copy;
        MetalCommandState* c = Commands();
        if (c == nullptr || c->passDescriptor == nullptr)
            return nullptr;
        s_Copy = *c->passDescriptor;
        return &s_Copy;
    }

    // The handle must already be a RenderSurfaceBase pointer; it is cast, not looked up or
    // checked.
    RenderSurfaceBase* PluginSurfaceFromHandle(void* handle)
    {
        return static_cast<RenderSurfaceBase*>(handle);
    }

    void* PluginTexture(RenderSurfaceBase* surface)
    {
        if (surface == nullptr)
            return nullptr;
        RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
        TakeSurfaceDrawable(s);
        return SurfaceTexture(s);
    }

    // Answers for colour surfaces only; PluginStencilTexture is the counterpart for the others.
    void* PluginResolveTexture(RenderSurfaceBase* surface)
    {
        if (surface == nullptr || surface->colorSurface == 0)
            return nullptr;
        RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surface);
        TakeSurfaceDrawable(s);
        return SurfaceResolveTexture(s);
    }

    void* PluginStencilTexture(RenderSurfaceBase* surface)
    {
        if (surface == nullptr || surface->colorSurface != 0)
            return nullptr;
        return static_cast<RenderSurfaceMetal*>(surface)->stencilTexture;
    }

    MetalPluginInterface MakeTable()
    {
        // Filled by position, so the order must follow MetalPluginInterface. Several entries share
        // one signature, and swapping them would still compile.
        return MetalPluginInterface{&PluginBundle, &PluginDevice, &PluginCommandBuffer, &PluginCommandEncoder,
                                    &PluginEndCommandEncoder, &PluginPassDescriptor, &PluginSurfaceFromHandle,
                                    &PluginTexture, &PluginResolveTexture, &PluginStencilTexture};
    }
    // Registered by address, so they live at file scope rather than in the function that fills
    // them.
    MetalPluginInterface s_Table;
    MetalPluginInterface s_TableV2;

    InitCleanupNode s_MetalPluginNode;
    void InitMetalPlugin(void*) { RegisterMetalPluginInterface(); }
    struct RegisterNodes
    {
        // Runs during static initialization and only queues the node; the tables are registered
        // when the node's callback runs. The node is declared first so that it is constructed
        // before this uses it.
        RegisterNodes() { RegisterInitCleanupNode(&s_MetalPluginNode, InitMetalPlugin, nullptr, 0, nullptr); }
    } s_RegisterNodes;
}

void RegisterMetalClasses()
{
    const mtl::Bundle* bundle = GetMetalShellServices().metalFrameworkBundle();
    // Without a bundle the whole table is set to null, which also clears earlier results.
    for (int32_t i = 0; i < kMetalClassCount; ++i)
        s_Classes[i] = bundle != nullptr ? bundle->classNamed(kClassNames[i]) : nullptr;
}

const mtl::Class* GetMetalClass(MetalClassIndex index)
{
    // kMetalClassCount itself and negative values give null instead of reading outside the table.
    return index >= 0 && index < kMetalClassCount ? s_Classes[index] : nullptr;
}

void RegisterMetalPluginInterface()
{
    // Both tables are filled before the registry is given their addresses.
    s_Table = MakeTable();
    s_TableV2 = MakeTable();
    PluginInterfaces* registry = GetPluginInterfaces();
    if (registry == nullptr)
        return;
    registry->RegisterInterfaceSplit(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow, &s_Table);
    registry->RegisterInterfaceSplit(kMetalPluginInterfaceV2High, kMetalPluginInterfaceV2Low, &s_TableV2);
}

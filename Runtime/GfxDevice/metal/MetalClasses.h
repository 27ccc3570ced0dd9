#pragma once

// The Metal descriptor classes, looked up by name in the framework bundle the
// shell loaded (never linked by name), and the table through which native
// plug-ins reach the engine's Metal objects.

#include <cstdint>

namespace mtl
{
    struct Class;
}
struct RenderSurfaceBase;

enum MetalClassIndex : int32_t
{
    kMTLDepthStencilDescriptor,
    kMTLStencilDescriptor,
    kMTLRenderPipelineDescriptor,
    kMTLComputePipelineDescriptor,
    kMTLRenderPipelineColorAttachmentDescriptor,
    kMTLRenderPassDescriptor,
    kMTLRenderPassAttachmentDescriptor,
    kMTLRenderPassColorAttachmentDescriptor,
    kMTLRenderPassDepthAttachmentDescriptor,
    kMTLRenderPassStencilAttachmentDescriptor,
    kMTLSamplerDescriptor,
    kMTLVertexDescriptor,
    kMTLVertexAttributeDescriptor,
    kMTLVertexBufferLayoutDescriptor,
    kMTLTextureDescriptor,
    kMTLCompileOptions,
    kMTLStageInputOutputDescriptor,
    kMTLHeapDescriptor,
    kMTLBufferLayoutDescriptor,
    kMTLAttributeDescriptor,
    kMetalClassCount,
};

// Fills the class table; a class the bundle lacks stays null.
void RegisterMetalClasses();
const mtl::Class* GetMetalClass(MetalClassIndex index);

// What a plug-in reaches, in this order. Every answer is autoreleased or
// borrowed; none takes a lock.
struct MetalPluginInterface
{
    void* (*MetalBundle)();
    void* (*MetalDevice)();
    void* (*CurrentCommandBuffer)();
    void* (*CurrentCommandEncoder)();
    void (*EndCurrentCommandEncoder)();
    // A copy of the current pass's descriptor, valid until the next call on
    // the thread; null outside a pass.
    void* (*CurrentRenderPassDescriptor)();
    RenderSurfaceBase* (*RenderSurfaceFromHandle)(void* handle);
    void* (*TextureFromRenderSurface)(RenderSurfaceBase* surface);
    void* (*ResolveTextureFromRenderSurface)(RenderSurfaceBase* surface);
    void* (*StencilTextureFromRenderSurface)(RenderSurfaceBase* surface);
};

inline constexpr uint64_t kMetalPluginInterfaceHigh = 0x992c8eaea95811e5ull;
inline constexpr uint64_t kMetalPluginInterfaceLow = 0x9a62c4b5b9876117ull;
inline constexpr uint64_t kMetalPluginInterfaceV2High = 0x29f8f3d03833465eull;
inline constexpr uint64_t kMetalPluginInterfaceV2Low = 0x92138551c15d823dull;

// Stores both tables and registers them under their two identifiers (a
// start-up step; the registry must exist).
void RegisterMetalPluginInterface();

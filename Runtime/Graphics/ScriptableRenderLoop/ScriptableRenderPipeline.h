#pragma once

// The hand-over of camera rendering to a scriptable pipeline, when the
// graphics settings name a pipeline asset, and the default materials such an
// asset may supply for renderers, the UI and sprites.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
class Object;
class Material;
class RenderingCommandBuffer;

enum DefaultMaterialKind : int32_t
{
    kDefaultMaterial = 0,
    kDefaultParticleMaterial = 1,
    kDefaultLineMaterial = 2,
    kDefaultTerrainMaterial = 3,
    kDefaultUIMaterial = 4,
    kDefaultUIOverdrawMaterial = 5,
    kDefaultUIETC1SupportedMaterial = 6,
    kDefault2DMaterial = 7,
};

// The managed runtime is up and the settings' pipeline asset resolves to a
// behaviour with a managed object.
bool IsScriptableRenderPipelineActive();

// One hand-over's context: what the pipeline's command buffers and temporary
// targets leave behind is released with it.
class ScriptableRenderContext
{
public:
    typedef void (*RenderCallback)(void* userData);
    typedef void (*OwnedObjectDestroy)(void* object);

    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    CommandBufferTempRTList& GetTemporaryRenderTextures() { return m_TemporaryTextures; }
    // The context takes one reference.
    void HoldCommandBuffer(RenderingCommandBuffer* buffer);
    void AddOwnedObject(void* object, OwnedObjectDestroy destroy);

    RenderCallback m_RenderCallback = nullptr;
    void* m_UserData = nullptr;

private:
    struct OwnedObject
    {
        void* object;
        OwnedObjectDestroy destroy;
    };
    struct Record16
    {
        uint64_t words[2];
    };
    dynamic_array<Record16> m_Records;
    CommandBufferTempRTList m_TemporaryTextures;
    std::vector<RenderingCommandBuffer*> m_CommandBuffers;
    std::vector<OwnedObject> m_OwnedObjects;
    dynamic_array<int32_t> m_TemporaryLabels;
};

// The pipeline's managed "DoRenderLoop_Internal" with the cameras' peers in
// order, then their intermediate renderers cleared; nothing without the runtime.
void InvokeRenderPipeline(ScriptableRenderContext& context, Camera* const* cameras, int32_t count,
                          ScriptableRenderContext::RenderCallback callback, void* userData);
void ClearAllIntermediateRenderers();

// Null for kinds above 7 without asking the asset.
Material* GetDefaultMaterial(int32_t kind);
// The asset's parameterless method of that name, invoked; the native material
// behind its result. Null without an asset, without the method, or for a null result.
Material* GetPipelineDefaultMaterial(const char* methodName);
// The method asked for a kind; null outside 0..7.
const char* GetDefaultMaterialMethodName(int32_t kind);

// The shared blit material of pipelines ("Hidden/BlitCopyWithDepth"), made by
// the first context; null while the shader is missing.
Material* GetScriptablePipelineBlitMaterial();
void ReleaseScriptablePipelineBlitMaterial();

// What the script layer answers about the pipeline asset (it lives above
// this area): whether scripts can run, and an object's managed instance
// (null for anything but a script object with one).
struct ScriptablePipelineAssetAccess
{
    bool (*managedRuntimeUp)() = nullptr;
    ScriptingObjectPtr (*managedInstance)(Object& asset) = nullptr;
};
void SetScriptablePipelineAssetAccess(const ScriptablePipelineAssetAccess& access);

// The access, and the graphics settings' question for the 2D default.
void InstallPipelineDefaultMaterialHooks(const ScriptablePipelineAssetAccess& access);
void RemovePipelineDefaultMaterialHooks();

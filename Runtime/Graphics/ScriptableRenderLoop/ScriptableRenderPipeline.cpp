/*
 * Hands cameras to a managed render pipeline and fetches default materials from the pipeline
 * asset. Both paths go through ResolvePipelineAsset, which turns the graphics settings' asset ID
 * into a managed instance by way of the callbacks in s_Access. InvokeRenderPipeline passes the
 * context's address to managed code, and the context's destructor later releases what was gathered
 * in it. A shared blit material is made on first need and kept until it is released. Install the
 * access before expecting an asset to resolve.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderPipeline.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
    // Indexed by DefaultMaterialKind, so the order must match that enum: entry 7 serves
    // kDefault2DMaterial.
    const char* const kDefaultMaterialMethods[8] = {
        "GetDefaultMaterial",     "GetDefaultParticleMaterial",  "GetDefaultLineMaterial",
        "GetDefaultTerrainMaterial", "GetDefaultUIMaterial",     "GetDefaultUIOverdrawMaterial",
        "GetDefaultUIETC1SupportedMaterial", "GetDefault2DMaterial"};

    PPtr<Material> s_BlitMaterial;

    // Both callbacks are null until installed, which reads as no runtime and no asset.
    ScriptablePipelineAssetAccess s_Access;

    bool IsManagedRuntimeUp() { return s_Access.managedRuntimeUp != nullptr && s_Access.managedRuntimeUp(); }

    // The settings' asset when it resolves to a script object with a managed instance.
    Object* ResolvePipelineAsset(ScriptingObjectPtr* instance = nullptr)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsOrNull();
        // An ID of 0 means that no pipeline is configured, so nothing is resolved.
        const int32_t id = settings != nullptr ? settings->GetCustomRenderPipelineID() : 0;
        Object* object = id != 0 ? PPtr<Object>(id).Resolve() : nullptr;
        if (object == nullptr || s_Access.managedInstance == nullptr)
            return nullptr;
        const ScriptingObjectPtr managed = s_Access.managedInstance(*object);
        if (managed.Get() == nullptr)
            return nullptr;
        // The output is written on success alone; a failed lookup leaves the caller's pointer as
        // it was.
        if (instance != nullptr)
            *instance = managed;
        return object;
    }
}

bool IsScriptableRenderPipelineActive()
{
    if (!IsManagedRuntimeUp())
        return false;
    return ResolvePipelineAsset() != nullptr;
}

ScriptableRenderContext::ScriptableRenderContext()
    : m_Records(kMemRenderer), m_TemporaryTextures(kMemRenderer), m_TemporaryLabels(kMemRenderer)
{
    m_Records.reserve(128);
    // The result is ignored on purpose of construction: a missing shader logs an error, the
    // context is still built, and the next context tries again.
    GetScriptablePipelineBlitMaterial();
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    // Owned objects go first, in the order they were added, while the command buffers and
    // temporary textures are still held. An entry without a destroy function is left alone.
    for (const OwnedObject& owned : m_OwnedObjects)
        if (owned.destroy != nullptr)
            owned.destroy(owned.object);
    for (RenderingCommandBuffer* buffer : m_CommandBuffers)
        buffer->Release();
    // Returns to the shared manager the temporary textures that are still listed when the context
    // ends.
    for (const CommandBufferTempRT& temporary : m_TemporaryTextures)
        if (temporary.texture != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(temporary.texture);
    m_TemporaryTextures.clear();
}

void ScriptableRenderContext::HoldCommandBuffer(RenderingCommandBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // This reference keeps the buffer alive until the destructor's Release. Holding the same
    // buffer twice takes two references and gives both back.
    buffer->AddRef();
    m_CommandBuffers.push_back(buffer);
}

void ScriptableRenderContext::AddOwnedObject(void* object, OwnedObjectDestroy destroy)
{
    m_OwnedObjects.push_back(OwnedObject{object, destroy});
}

void InvokeRenderPipeline(ScriptableRenderContext& context, Camera* const* cameras, int32_t count,
                          ScriptableRenderContext::RenderCallback callback, void* userData)
{
    if (!IsManagedRuntimeUp())
        return;
    // Stored before the managed call, because the pipeline receives this context's address and may
    // need them while it runs.
    context.m_RenderCallback = callback;
    context.m_UserData = userData;
    ScriptingObjectPtr pipeline;
    Object* asset = ResolvePipelineAsset(&pipeline);
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    // Without an asset, the managed method or the camera class, the managed call is skipped but
    // the clearing below still happens.
    if (asset != nullptr && classes.renderPipelineManager_DoRenderLoop_Internal != nullptr && classes.camera != nullptr)
    {
        // The array keeps the order of cameras, so peer i belongs to cameras[i].
        ScriptingArrayPtr peers = ScriptingArrayNew(classes.camera, sizeof(void*), count);
        for (int32_t i = 0; peers && i < count; ++i)
            ScriptingArraySetReference(peers.Get(), i, ScriptingWrapperForObject(cameras[i]).Get());
        ScriptingInvocation invocation(classes.renderPipelineManager_DoRenderLoop_Internal);
        invocation.AddObject(pipeline);
        invocation.AddArray(peers);
        invocation.AddIntPtr(&context);
        invocation.Invoke(nullptr);
    }
    // Runs after the managed call, since the pipeline may still draw these renderers. Null cameras
    // are skipped.
    for (int32_t i = 0; i < count; ++i)
        if (cameras[i] != nullptr)
            GetPerCameraIntermediateRenderers().ClearCamera(cameras[i]->GetInstanceID(), 0);
}

void ClearAllIntermediateRenderers() { GetPerCameraIntermediateRenderers().ClearAll(); }

const char* GetDefaultMaterialMethodName(int32_t kind)
{
    return kind >= 0 && kind <= 7 ? kDefaultMaterialMethods[kind] : nullptr;
}

Material* GetDefaultMaterial(int32_t kind)
{
    const char* method = GetDefaultMaterialMethodName(kind);
    // Kind 4, for example, becomes "GetDefaultUIMaterial" and is then invoked on the asset; an
    // unknown kind stops here with null.
    return method != nullptr ? GetPipelineDefaultMaterial(method) : nullptr;
}

Material* GetPipelineDefaultMaterial(const char* methodName)
{
    ScriptingObjectPtr instance;
    if (methodName == nullptr || ResolvePipelineAsset(&instance) == nullptr)
        return nullptr;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance.Get());
    if (klass == nullptr)
        return nullptr;
    // The search covers base classes as well, so an asset class can inherit the method.
    ScriptingMethodPtr method = ScriptingFindMethodInHierarchy(methodName, klass, nullptr);
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(instance, method);
    const ScriptingObjectPtr result = invocation.Invoke(nullptr);
    if (result.Get() == nullptr)
        return nullptr;
    Object* native = ScriptingBindingArgument<Object>(result.Get());
    // The managed method could return some other kind of object, so the type is checked before the
    // cast and a mismatch gives null.
    return native != nullptr && native->Is<Material>() ? static_cast<Material*>(native) : nullptr;
}

Material* GetScriptablePipelineBlitMaterial()
{
    // The handle is resolved on each call, so a material that was destroyed elsewhere is made
    // again instead of being returned stale.
    if (Material* material = s_BlitMaterial.Resolve())
        return material;
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopyWithDepth") : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, 61);
    s_BlitMaterial = PPtr<Material>(material);
    return material;
}

void ReleaseScriptablePipelineBlitMaterial()
{
    if (Material* material = s_BlitMaterial.Resolve())
        DestroySingleObject(material);
    // Resetting the handle lets a later GetScriptablePipelineBlitMaterial create a new material.
    s_BlitMaterial = PPtr<Material>();
}

namespace
{
    int32_t PipelineDefault2DMaterialID(int32_t)
    {
        Material* material = GetDefaultMaterial(kDefault2DMaterial);
        // The settings hook deals in instance IDs, so 0 stands for no material from the pipeline.
        return material != nullptr ? material->GetInstanceID() : 0;
    }
    Material* PipelineDefaultMaterial() { return GetDefaultMaterial(kDefaultMaterial); }
}

void SetScriptablePipelineAssetAccess(const ScriptablePipelineAssetAccess& access) { s_Access = access; }

void InstallPipelineDefaultMaterialHooks(const ScriptablePipelineAssetAccess& access)
{
    s_Access = access;
    // The hooks are read, changed in one field and written back, so the other settings hooks
    // survive.
    GraphicsSettingsHooks settings = GetGraphicsSettingsHooks();
    settings.pipelineDefault2DMaterial = &PipelineDefault2DMaterialID;
    SetGraphicsSettingsHooks(settings);
    SetPipelineDefaultMaterialHook(&PipelineDefaultMaterial);
}

void RemovePipelineDefaultMaterialHooks()
{
    // Both hooks are detached before the access is cleared. From then on ResolvePipelineAsset
    // finds no managedInstance callback and returns null.
    SetPipelineDefaultMaterialHook(nullptr);
    GraphicsSettingsHooks settings = GetGraphicsSettingsHooks();
    settings.pipelineDefault2DMaterial = nullptr;
    SetGraphicsSettingsHooks(settings);
    ReleaseScriptablePipelineBlitMaterial();
    s_Access = ScriptablePipelineAssetAccess();
}

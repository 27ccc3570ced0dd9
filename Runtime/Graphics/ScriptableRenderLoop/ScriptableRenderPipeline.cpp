#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderPipeline.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/UI/CanvasBatchDrawing.h"

namespace
{
    const char* const kDefaultMaterialMethods[8] = {
        "GetDefaultMaterial",     "GetDefaultParticleMaterial",  "GetDefaultLineMaterial",
        "GetDefaultTerrainMaterial", "GetDefaultUIMaterial",     "GetDefaultUIOverdrawMaterial",
        "GetDefaultUIETC1SupportedMaterial", "GetDefault2DMaterial"};

    PPtr<Material> s_BlitMaterial;

    // Scripts can run: the script manager has its assemblies.
    bool IsManagedRuntimeUp()
    {
        const MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && manager->HasLoadedAssemblies();
    }

    MonoBehaviour* ResolvePipelineAsset()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsOrNull();
        const int32_t id = settings != nullptr ? settings->GetCustomRenderPipelineID() : 0;
        if (id == 0)
            return nullptr;
        Object* object = PPtr<Object>(id).Resolve();
        return object != nullptr && object->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(object) : nullptr;
    }
}

bool IsScriptableRenderPipelineActive()
{
    if (!IsManagedRuntimeUp())
        return false;
    MonoBehaviour* asset = ResolvePipelineAsset();
    return asset != nullptr && asset->GetInstance().Get() != nullptr;
}

ScriptableRenderContext::ScriptableRenderContext()
    : m_Records(kMemRenderer), m_TemporaryTextures(kMemRenderer), m_TemporaryLabels(kMemRenderer)
{
    m_Records.reserve(128);
    GetScriptablePipelineBlitMaterial();
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    for (const OwnedObject& owned : m_OwnedObjects)
        if (owned.destroy != nullptr)
            owned.destroy(owned.object);
    for (RenderingCommandBuffer* buffer : m_CommandBuffers)
        buffer->Release();
    for (const CommandBufferTempRT& temporary : m_TemporaryTextures)
        if (temporary.texture != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(temporary.texture);
    m_TemporaryTextures.clear();
}

void ScriptableRenderContext::HoldCommandBuffer(RenderingCommandBuffer* buffer)
{
    if (buffer == nullptr)
        return;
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
    context.m_RenderCallback = callback;
    context.m_UserData = userData;
    MonoBehaviour* asset = ResolvePipelineAsset();
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (asset != nullptr && classes.renderPipelineManager_DoRenderLoop_Internal != nullptr && classes.camera != nullptr)
    {
        ScriptingArrayPtr peers = ScriptingArrayNew(classes.camera, sizeof(void*), count);
        for (int32_t i = 0; peers && i < count; ++i)
            ScriptingArraySetReference(peers.Get(), i, ScriptingWrapperForObject(cameras[i]).Get());
        ScriptingInvocation invocation(classes.renderPipelineManager_DoRenderLoop_Internal);
        invocation.AddObject(asset->GetInstance());
        invocation.AddArray(peers);
        invocation.AddIntPtr(&context);
        invocation.Invoke(nullptr);
    }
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
    return method != nullptr ? GetPipelineDefaultMaterial(method) : nullptr;
}

Material* GetPipelineDefaultMaterial(const char* methodName)
{
    MonoBehaviour* asset = ResolvePipelineAsset();
    if (asset == nullptr || methodName == nullptr)
        return nullptr;
    const ScriptingObjectPtr instance = asset->GetInstance();
    ScriptingClassPtr klass = asset->GetClass();
    if (instance.Get() == nullptr || klass == nullptr)
        return nullptr;
    ScriptingMethodPtr method = ScriptingFindMethodInHierarchy(methodName, klass, nullptr);
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(instance, method);
    const ScriptingObjectPtr result = invocation.Invoke(nullptr);
    if (result.Get() == nullptr)
        return nullptr;
    Object* native = ScriptingBindingArgument<Object>(result.Get());
    return native != nullptr && native->Is<Material>() ? static_cast<Material*>(native) : nullptr;
}

Material* GetScriptablePipelineBlitMaterial()
{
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
    s_BlitMaterial = PPtr<Material>();
}

namespace
{
    int32_t PipelineDefault2DMaterialID(int32_t)
    {
        Material* material = GetDefaultMaterial(kDefault2DMaterial);
        return material != nullptr ? material->GetInstanceID() : 0;
    }
}

void InstallPipelineDefaultMaterialHooks()
{
    GraphicsSettingsHooks settings = GetGraphicsSettingsHooks();
    settings.pipelineDefault2DMaterial = &PipelineDefault2DMaterialID;
    SetGraphicsSettingsHooks(settings);
    CanvasDrawHooks canvas = GetCanvasDrawHooks();
    canvas.pipelineMaterial = &GetPipelineDefaultMaterial;
    SetCanvasDrawHooks(canvas);
}

void RemovePipelineDefaultMaterialHooks()
{
    GraphicsSettingsHooks settings = GetGraphicsSettingsHooks();
    settings.pipelineDefault2DMaterial = nullptr;
    SetGraphicsSettingsHooks(settings);
    CanvasDrawHooks canvas = GetCanvasDrawHooks();
    canvas.pipelineMaterial = nullptr;
    SetCanvasDrawHooks(canvas);
    ReleaseScriptablePipelineBlitMaterial();
}

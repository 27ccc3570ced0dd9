/*
 * Answers questions about materials through tables of plain functions, so a caller works with ids
 * and function pointers instead of calling Material itself. The renderer table is constant: its
 * entries turn an id into a material through FindMaterial and hand out that material's shared
 * data, which the caller gives back through Release. The settings hooks belong to the caller; one
 * function fills four of their entries and its counterpart clears the same four.
 */
#include "Runtime/Graphics/MaterialLending.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"

namespace
{
    // With load, the id is resolved as a reference is (loading the object
    // when it is not in memory); without, only a material already loaded counts.
    Material* FindMaterial(InstanceID id, bool load)
    {
        if (id == 0)
            return nullptr;
        if (load)
            return static_cast<Material*>(PPtrResolveChecked(id, Material::GetTypeStatic()));
        // The registry holds objects of other types too, so the type is checked before the cast.
        Object* object = FindObjectInRegistry(id);
        return object != nullptr && object->Is<Material>() ? static_cast<Material*>(object) : nullptr;
    }

    // The render queue is written only when a material is found, so the caller must give it a
    // value beforehand.
    SharedMaterialData* Acquire(InstanceID id, bool load, bool rebuild, int32_t& customRenderQueue)
    {
        Material* material = FindMaterial(id, load);
        if (material == nullptr)
            return nullptr;
        customRenderQueue = material->GetCustomRenderQueue();
        return rebuild ? material->AcquireSharedMaterialData() : material->TryAcquireSharedMaterialData();
    }

    SharedMaterialData* AcquireDefault()
    {
        Material* material = Material::GetDefaultMaterial();
        return material != nullptr ? material->AcquireSharedMaterialData() : nullptr;
    }

    void Release(SharedMaterialData* data)
    {
        if (data != nullptr)
            data->Release();
    }

    // Gives 0 when no loaded material has the id, 1 when its shared data is not ready and 2 when
    // it is. Asking never loads the material.
    int GetState(InstanceID id)
    {
        const Material* material = FindMaterial(id, false);
        if (material == nullptr)
            return 0;
        return material->IsSharedMaterialDataReady() ? 2 : 1;
    }

    const RendererMaterialAccess kRendererAccess = {&Acquire, &AcquireDefault, &Release, &GetState};

    // The cast is unchecked, so the object must be a Shader. A result of -1 means there is no
    // usable subshader, which keeps it apart from a subshader with 0 passes.
    int32_t ActiveSubShaderPassCount(Object& object)
    {
        const Shader& shader = static_cast<Shader&>(object);
        const ShaderKitShader* kit = shader.GetShaderKitShader();
        const int32_t index = shader.GetFirstUsableSubShaderIndex();
        if (kit == nullptr || index < 0 || index >= kit->GetSubShaderCount())
            return -1;
        return kit->GetSubShader(index).GetPassCount();
    }

    Object* CreateMaterial(Object& shader, uint32_t hideFlags) { return Material::CreateMaterial(&static_cast<Shader&>(shader), hideFlags); }
    Object* GetMaterialShader(Object& material) { return static_cast<Material&>(material).GetShader(); }
    void SetMaterialShader(Object& material, Object& shader) { static_cast<Material&>(material).SetShader(&static_cast<Shader&>(shader)); }
}

const RendererMaterialAccess* GetMaterialRendererAccess() { return &kRendererAccess; }

void AddMaterialOperations(GraphicsSettingsHooks& hooks)
{
    hooks.activeSubShaderPassCount = &ActiveSubShaderPassCount;
    hooks.createMaterial = &CreateMaterial;
    hooks.getMaterialShader = &GetMaterialShader;
    hooks.setMaterialShader = &SetMaterialShader;
}

void RemoveMaterialOperations(GraphicsSettingsHooks& hooks)
{
    // Keep this list in step with AddMaterialOperations: an entry set there but not cleared here
    // would stay callable after removal.
    hooks.activeSubShaderPassCount = nullptr;
    hooks.createMaterial = nullptr;
    hooks.getMaterialShader = nullptr;
    hooks.setMaterialShader = nullptr;
}

/*
 * Looks up the shared material and transform systems through instance IDs and handles that are
 * checked at each use. Get prepares the material from the current shader entry and returns it only
 * if it really carries that shader. Register has to come before SetInterested, which ignores a
 * system whose handle is still -1, and Unregister returns both handles to that state.
 */
#include "Runtime/Camera/BuiltinFeatureDrawing.h"

#include <cstdio>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

Material* BuiltinFeatureMaterial::Get()
{
    GraphicsSettings* settings = GetGraphicsSettingsOrNull();
    if (settings == nullptr)
        return nullptr;
    BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(m_Type);
    const int32_t shaderID = entry.m_Shader.GetInstanceID();
    if (shaderID == 0 || PPtrResolve(shaderID) == nullptr)
        return nullptr;
    Object* slot = m_MaterialID != 0 ? PPtrResolve(m_MaterialID) : nullptr;
    PrepareBuiltinShaderMaterial(entry, slot, 1);
    // The ID is taken after the preparation, so the object the slot holds then is the one looked
    // up next time.
    m_MaterialID = slot != nullptr ? slot->GetInstanceID() : 0;
    if (slot == nullptr || !slot->Is<Material>())
        return nullptr;
    Material* material = static_cast<Material*>(slot);
    // A shader with too few passes leaves the material on its old shader.
    return material->GetShader() != nullptr && material->GetShader()->GetInstanceID() == shaderID ? material : nullptr;
}

void BuiltinFeatureMaterial::Release()
{
    if (Object* material = m_MaterialID != 0 ? PPtrResolve(m_MaterialID) : nullptr)
        DestroySingleObject(material);
    m_MaterialID = 0;
}

void TransformReplacementSystems::Register(const char* nameFormat, TransformHierarchyChangeDispatch::Callback callback)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
    {
        // A second call fills only the gaps, so no handle is overwritten while still registered.
        if (m_Handles[i] != -1)
            continue;
        char name[96];
        // The index replaces %d, giving names that end in 0 and 1 for a format that ends in %d;
        // longer names are cut to 95 characters.
        std::snprintf(name, sizeof(name), nameFormat, i);
        m_Handles[i] = dispatch->RegisterSystem(name, kHierarchyTransformReplaced, callback);
    }
}

void TransformReplacementSystems::Unregister()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        for (TransformHierarchyChangeSystemHandle& handle : m_Handles)
            if (handle != -1)
                dispatch->UnregisterSystem(handle);
    m_Handles[0] = m_Handles[1] = -1;
}

void TransformReplacementSystems::SetInterested(Transform* transform, uint32_t system, bool on) const
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    // The range test stands before the handle test, so m_Handles is never indexed beyond 1.
    if (transform == nullptr || dispatch == nullptr || system > 1 || m_Handles[system] == -1)
        return;
    TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_Handles[system], on);
}

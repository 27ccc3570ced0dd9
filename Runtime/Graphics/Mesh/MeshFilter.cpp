/*
 * Keeps the mesh renderer on the same game object drawing the mesh held in m_Mesh. Loading, a
 * component being added and an explicit set push the mesh's instance ID to the renderer, and
 * removal clears it to 0. The renderer is updated before SendFilterChanged sends its message, so
 * receivers find the new mesh already in place.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(MeshFilter, &Vezoz::Component::s_TypeRecord, "MeshFilter", "", 33, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

namespace
{
    void OnDidAddComponent(void* receiver, int, MessageData&)
    {
        // The void pointer becomes an Object pointer first, because a direct cast to MeshFilter
        // would skip any base-class offset.
        static_cast<MeshFilter*>(static_cast<Object*>(receiver))->AssignMeshToRenderer();
    }

    void MeshFilterStaticInitialize()
    {
        GetMessageHandler().RegisterMessageCallback(MeshFilter::GetTypeStatic(), kMsgOnDidAddComponent, OnDidAddComponent,
                                                    nullptr);
    }

    MeshRenderer* RendererOf(GameObject* go) { return go != nullptr ? go->QueryComponent<MeshRenderer>() : nullptr; }
}

void MeshFilter::SendFilterChanged()
{
    if (m_GameObject == nullptr)
        return;
    MessageData data;
    m_GameObject->SendMessageAny(kMsgOnMeshFilterChanged, data);
}

void MeshFilter::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    MeshRenderer* renderer = RendererOf(m_GameObject);
    // ID 0 stands for no mesh; a renderer already cleared is not set again.
    if (renderer != nullptr && renderer->GetSharedMesh() != 0)
        renderer->SetSharedMesh(0);
    SendFilterChanged();
}

void MeshFilter::AssignMeshToRenderer()
{
    if (m_GameObject == nullptr)
        return;
    MeshRenderer* renderer = RendererOf(m_GameObject);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
    SendFilterChanged();
}

void MeshFilter::SetSharedMesh(InstanceID mesh)
{
    m_Mesh.SetInstanceID(mesh);
    // Unlike AssignMeshToRenderer this does not compare first, so setting the same mesh again
    // still reaches the renderer.
    if (MeshRenderer* renderer = RendererOf(m_GameObject))
        renderer->SetSharedMesh(mesh);
    SendFilterChanged();
}

void RegisterMeshFilterType()
{
    RegisterTypeWithModule(MeshFilter::s_TypeRecord, "Core", ProduceHelper<MeshFilter>, &MeshFilterStaticInitialize);
}

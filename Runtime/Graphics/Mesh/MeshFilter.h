#pragma once

// The component that names the mesh its game object's renderer draws.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

class MeshFilter : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(MeshFilter, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshFilter(MemLabelId label) : Vezoz::Component(label) {}

    void AwakeAfterLoad(int mode) override;
    // Runs while the filter is being removed: the renderer forgets the mesh.
    void WillDestroyComponent() override;

    Mesh* GetSharedMesh() const { return m_Mesh; }
    InstanceID GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    PPtr<Mesh>& GetSharedMeshReference() { return m_Mesh; }
    void SetSharedMesh(InstanceID mesh);
    void SetSharedMesh(Mesh* mesh) { SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0); }
    // Hands m_Mesh to the game object's mesh renderer when it differs.
    void AssignMeshToRenderer();

    // Serialized form: the component's fields, then "m_Mesh" (PPtr<Mesh>).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh");
    }

private:
    void SendFilterChanged();

    PPtr<Mesh> m_Mesh;
};

void RegisterMeshFilterType();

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

    Mesh* GetSharedMesh() const { return m_Mesh; }
    PPtr<Mesh>& GetSharedMeshReference() { return m_Mesh; }

    // Serialized form: the component's fields, then "m_Mesh" (PPtr<Mesh>).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh");
    }

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterMeshFilterType();

/*
 * Gives the mesh tests a probe object that records mesh messages, and helpers that make and
 * destroy meshes. A static setup object passes FillOptions to the engine's test environment; the
 * functions it adds register the probe's type and then its callbacks, which append to the probe's
 * message list.
 */
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(MeshUserProbe, &EditorExtension::s_TypeRecord, "MeshUserProbe", "", 932001, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace
{
// A callback is a plain function pointer without state, so the message is told apart by the
// template argument, an index from 0 to 2 into kNames.
template<int Kind>
void Record(void* receiver, int, MessageData& data)
{
    static const char* const kNames[] = {"OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshDelete"};
    MeshUserProbe* probe = static_cast<MeshUserProbe*>(receiver);
    probe->messages.push_back(kNames[Kind]);
    // The delete message carries the mesh, and reading its vertex count shows whether the geometry
    // still exists at that moment.
    if (Kind == 2)
        probe->geometryAtDelete = static_cast<Mesh*>(data.value.pointerValue)->GetVertexCount() != 0;
}

void RegisterTypes()
{
    RegisterTypeWithModule(MeshUserProbe::s_TypeRecord, "Core", ProduceHelper<MeshUserProbe>);
}

void RegisterMessages()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(MeshUserProbe::GetTypeStatic(), kMsgOnDidModifyMesh, &Record<0>, nullptr);
    handler.RegisterMessageCallback(MeshUserProbe::GetTypeStatic(), kMsgOnDidModifyMeshBounds, &Record<1>, nullptr);
    handler.RegisterMessageCallback(MeshUserProbe::GetTypeStatic(), kMsgOnDidModifyMeshDelete, &Record<2>,
                                    Mesh::GetTypeStatic());
}

void FillOptions(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterTypes);
    options.registerMessageCallbacks.push_back(&RegisterMessages);
}
const EngineTestSetup s_Setup(&FillOptions);
}

Mesh* NewMesh(const char* name)
{
    Mesh* mesh = CreateObjectOfType<Mesh>();
    mesh->SetName(name);
    return mesh;
}

void DestroyMesh(Mesh* mesh)
{
    DestroySingleObject(mesh);
}

Mesh* NewMeshWith(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
{
    Mesh* mesh = NewMesh();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    // Without indices the mesh keeps its vertices and gets no triangles.
    if (!indices.empty())
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
    return mesh;
}

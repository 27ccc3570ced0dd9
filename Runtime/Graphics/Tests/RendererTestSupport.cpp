/*
 * Gives the renderer tests their types, objects, materials and log capture. A static setup object
 * hands FillOptions to the engine test environment, which receives the registration functions for
 * the two component types and for the visibility messages. While a FakeMaterials lives, the
 * renderer's material calls land in the functions here, which look up and count references in that
 * instance's table through s_Materials. Game objects are built and destroyed through the helpers,
 * and RendererLogCapture collects log text for as long as it exists.
 */
#include "Runtime/Graphics/Tests/RendererTestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(TestRenderer, &Renderer::s_TypeRecord, "TestRenderer", "", 920001, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(VisibilityProbe, &Vezoz::Component::s_TypeRecord, "VisibilityProbe", "", 920002, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(TestRenderer)

namespace
{
    // The access functions carry no user data, so they reach the live FakeMaterials through this
    // pointer and use it unchecked. One instance at a time can be served.
    FakeMaterials* s_Materials = nullptr;

    void OnVisible(void* receiver, int, MessageData&)
    {
        // The void pointer goes back to Object first, because a direct cast to the probe would
        // skip any pointer adjustment between the two types.
        static_cast<VisibilityProbe*>(static_cast<Object*>(receiver))->messages.push_back("OnBecameVisible");
    }
    void OnInvisible(void* receiver, int, MessageData&)
    {
        static_cast<VisibilityProbe*>(static_cast<Object*>(receiver))->messages.push_back("OnBecameInvisible");
    }

    void RegisterTypes()
    {
        RegisterTypeWithModule(TestRenderer::s_TypeRecord, "Core", ProduceHelper<TestRenderer>);
        RegisterTypeWithModule(VisibilityProbe::s_TypeRecord, "Core", ProduceHelper<VisibilityProbe>);
    }
    void RegisterMessages()
    {
        GetMessageHandler().RegisterMessageCallback(VisibilityProbe::GetTypeStatic(), kMsgOnBecameVisible, OnVisible, nullptr);
        GetMessageHandler().RegisterMessageCallback(VisibilityProbe::GetTypeStatic(), kMsgOnBecameInvisible, OnInvisible, nullptr);
    }
    void FillOptions(EngineStartOptions& options)
    {
        options.registerNativeTypes.push_back(&RegisterTypes);
        options.registerMessageCallbacks.push_back(&RegisterMessages);
    }
    const EngineTestSetup s_Setup(&FillOptions);

    // Gives null for an unknown id, and for an entry that is not current unless rebuild is set;
    // queue is then left untouched. Each success adds a reference that Release takes back.
    SharedMaterialData* Acquire(InstanceID id, bool, bool rebuild, int32_t& queue)
    {
        auto found = s_Materials->materials.find(id);
        if (found == s_Materials->materials.end() || (!rebuild && !found->second.current))
            return nullptr;
        ++found->second.references;
        queue = found->second.queue;
        return FakeMaterials::DataOf(id);
    }
    SharedMaterialData* AcquireDefault()
    {
        ++s_Materials->defaultReferences;
        return FakeMaterials::DataOf(0);
    }
    void Release(SharedMaterialData* data)
    {
        // Undoes DataOf: for id 13 the tag is 14 << 4 = 224, and 224 >> 4 is 14, less 1 gives 13.
        // The default's tag, 16, comes back as 0.
        const InstanceID id = InstanceID(reinterpret_cast<intptr_t>(data) >> 4) - 1;
        if (id == 0)
            --s_Materials->defaultReferences;
        else
            --s_Materials->materials[id].references;
    }
    int State(InstanceID id)
    {
        // 0 for an unknown id, 1 for an entry that is not current, 2 for a current one.
        auto found = s_Materials->materials.find(id);
        return found == s_Materials->materials.end() ? 0 : found->second.current ? 2 : 1;
    }
    const RendererMaterialAccess kAccess = {&Acquire, &AcquireDefault, &Release, &State};

    void CaptureLog(void* userData, const LogEntry& entry, LogType, bool)
    {
        static_cast<RendererLogCapture*>(userData)->messages.push_back(entry.message != nullptr ? entry.message : "");
    }
}

FakeMaterials::FakeMaterials()
{
    // Set before the access table is installed, so no callback finds it null; the destructor goes
    // in reverse.
    s_Materials = this;
    SetRendererMaterialAccess(&kAccess);
}

FakeMaterials::~FakeMaterials()
{
    SetRendererMaterialAccess(nullptr);
    s_Materials = nullptr;
}

SharedMaterialData* FakeMaterials::DataOf(InstanceID id)
{
    // Never dereferenced: a tag that names the id.
    return reinterpret_cast<SharedMaterialData*>(intptr_t(id + 1) << 4);
}

GameObject* MakeRendererObject(const char* name, const std::vector<const RuntimeTypeRecord*>& components)
{
    GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
    for (const RuntimeTypeRecord* type : components)
        AddComponent(*go, type, nullptr, nullptr);
    return go;
}

void DestroyRendererObject(GameObject* go)
{
    DestroyObjectHighLevel(go, true);
}

void DestroyRendererObjects(const std::vector<GameObject*>& objects)
{
    // Ids are taken while every pointer is still valid. Destroying a parent may free a later
    // element, which the registry lookup then skips.
    std::vector<InstanceID> ids;
    for (GameObject* go : objects)
        ids.push_back(go->GetInstanceID());
    for (InstanceID id : ids)
        if (Object* go = FindObjectInRegistry(id))
            DestroyObjectHighLevel(go, true);
}

// The log system keeps this address, so the destructor must unregister the same pair of function
// and pointer.
RendererLogCapture::RendererLogCapture() { RegisterLogCallback(&CaptureLog, this); }
RendererLogCapture::~RendererLogCapture() { UnregisterLogCallback(&CaptureLog, this); }

int RendererLogCapture::Count(const std::string& message) const
{
    return int(std::count(messages.begin(), messages.end(), message));
}

#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

#include <mutex>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleModule.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(ParticleRigidbodyStandIn, &Vezoz::Component::s_TypeRecord, "Rigidbody", "", 54, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(ParticleColliderStandIn, &Vezoz::Component::s_TypeRecord, "Collider", "", 56, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(ParticleCollider2DStandIn, &Vezoz::Component::s_TypeRecord, "Collider2D", "", 53, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace
{
void RegisterTypes()
{
    RegisterTypeWithModule(ParticleRigidbodyStandIn::s_TypeRecord, "Core", ProduceHelper<ParticleRigidbodyStandIn>);
    RegisterTypeWithModule(ParticleColliderStandIn::s_TypeRecord, "Core", ProduceHelper<ParticleColliderStandIn>);
    RegisterTypeWithModule(ParticleCollider2DStandIn::s_TypeRecord, "Core", ProduceHelper<ParticleCollider2DStandIn>);
}

// Shared by the collision and trigger callbacks, which differ just in the name they pass. The
// entry is stored before the hook runs, so a hook already finds its own message at the end of the
// list. A null argument is stored as id 0.
void OnParticleMessage(void* receiver, int, MessageData& data, const char* name)
{
    Object& object = *static_cast<Object*>(receiver);
    const Object* argument = static_cast<const Object*>(data.value.pointerValue);
    ParticleSystemTest::ReceivedMessages().push_back({object.GetInstanceID(), name, argument != nullptr ? argument->GetInstanceID() : 0});
    if (ParticleSystemTest::MessageHook())
        ParticleSystemTest::MessageHook()(object, name);
}
void OnCollisionMessage(void* receiver, int id, MessageData& data)
{
    OnParticleMessage(receiver, id, data, "OnParticleCollision");
}
void OnTriggerMessage(void* receiver, int id, MessageData& data)
{
    OnParticleMessage(receiver, id, data, "OnParticleTrigger");
}

// The void pointer is turned back into an Object first and then into the system, the same route
// OnParticleMessage takes. The map's operator[] starts a missing id at 0, so the first message
// makes the count 1.
void OnStopped(void* receiver, int, MessageData&)
{
    ++ParticleSystemTest::StoppedMessages()[static_cast<ParticleSystem*>(static_cast<Object*>(receiver))->GetInstanceID()];
}
void RegisterMessages()
{
    GetMessageHandler().RegisterMessageCallback(ParticleSystem::GetTypeStatic(), kMsgOnParticleSystemStopped, OnStopped, nullptr);
    GetMessageHandler().RegisterMessageCallback(ParticleSystem::GetTypeStatic(), kMsgOnParticleCollision, OnCollisionMessage, nullptr);
    GetMessageHandler().RegisterMessageCallback(ParticleSystem::GetTypeStatic(), kMsgOnParticleTrigger, OnTriggerMessage, nullptr);
    GetMessageHandler().RegisterMessageCallback(ParticleColliderStandIn::GetTypeStatic(), kMsgOnParticleCollision, OnCollisionMessage,
                                                nullptr);
}
// Appends to the lists, so entries put there by other setups stay.
void FillOptions(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterTypes);
    options.registerMessageCallbacks.push_back(&RegisterMessages);
}
const EngineTestSetup s_Setup(&FillOptions);

// Jobs on the workers report too.
std::mutex s_CallsMutex;
// The lock covers the appends alone. Tests read Calls() without it, so they must do so when no
// update job is running, for instance after Frame or Immediate has returned.
void Record(const ParticleSystem&, ParticleModuleCall call)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    ParticleSystemTest::Calls().push_back(call);
}
}

std::map<InstanceID, int>& ParticleSystemTest::StoppedMessages()
{
    static std::map<InstanceID, int> messages;
    return messages;
}

std::vector<ReceivedParticleMessage>& ParticleSystemTest::ReceivedMessages()
{
    static std::vector<ReceivedParticleMessage> messages;
    return messages;
}

std::function<void(Object& receiver, const char* message)>& ParticleSystemTest::MessageHook()
{
    static std::function<void(Object& receiver, const char* message)> hook;
    return hook;
}

std::vector<ParticleModuleCall>& ParticleSystemTest::Calls()
{
    static std::vector<ParticleModuleCall> calls;
    return calls;
}

void ParticleSystemTest::SetUp()
{
    // Another test of the program may have shut the module down.
    ParticleModuleStartup();
    // Starts from a default clock, so a time or maximum timestep changed by one test does not
    // reach the next.
    time = ParticleSystemTime();
    SetParticleSystemTimeOverride(&time);
    Calls().clear();
    StoppedMessages().clear();
    ReceivedMessages().clear();
    MessageHook() = nullptr;
    // Installed after the lists are cleared, so a test starts with no recorded calls.
    SetParticleModuleCallHook(&Record);
}

void ParticleSystemTest::TearDown()
{
    // Goes first, so nothing done while the objects are destroyed is recorded.
    SetParticleModuleCallHook(nullptr);
    // By id: a test may have moved one root under another.
    std::vector<InstanceID> ids;
    for (GameObject* go : roots)
        ids.push_back(go->GetInstanceID());
    roots.clear();
    // With root A moved under root B, destroying B may take A along; A's id then finds nothing and
    // is skipped, where a kept pointer would dangle.
    for (InstanceID id : ids)
        if (Object* go = FindObjectInRegistry(id))
            DestroyObjectHighLevel(go, true);
    // The override points into this fixture, so it must be withdrawn before the fixture goes away.
    SetParticleSystemTimeOverride(nullptr);
}

// An object without a parent is listed in roots for TearDown. A child is not listed, because it
// goes with its parent.
GameObject* ParticleSystemTest::MakeObject(const char* name, GameObject* parent)
{
    GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
    if (parent != nullptr)
        go->QueryTransform()->SetParent(parent->QueryTransform());
    else
        roots.push_back(go);
    return go;
}

ParticleSystem& ParticleSystemTest::MakeSystem(const char* name, GameObject* parent)
{
    GameObject* go = MakeObject(name, parent);
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
    EXPECT_NE(nullptr, system);
    return *system;
}

// Sets the scaled and unscaled delta alike, so a system advances by dt whichever of the two it
// follows. Jobs may be running between the two calls; results are read after the second.
void ParticleSystemTest::Frame(float dt)
{
    time.deltaTime = time.unscaledDeltaTime = dt;
    time.gameTime += dt;
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

// Advances the one system given, while gameTime moves on for all. Calling it for two systems in
// turn therefore moves the clock twice.
void ParticleSystemTest::Immediate(ParticleSystem& system, float dt, std::uint32_t flags)
{
    time.deltaTime = time.unscaledDeltaTime = dt;
    time.gameTime += dt;
    ParticleSystem::UpdateImmediate(system, flags, 0, dt);
}

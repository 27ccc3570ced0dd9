/*
 * Builds and removes the world that the physics tests run in, and records the messages their
 * objects receive. A static setup object hooks the probe types and their callback into the
 * engine's start options, and each test then puts its own PhysicsManager in the manager slot. A
 * message to a probe arrives in OnProbeMessage, which turns it into a PhysicsMessageSeen and
 * appends it to one log that Messages later renders as text. The log is static, so it is cleared
 * on both sides of a test to keep tests apart.
 */
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(PhysicsProbe, &Vezoz::Component::s_TypeRecord, "PhysicsProbe", "", 939401, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(PhysicsJointProbe, &PhysicsProbe::s_TypeRecord, "PhysicsJointProbe", "", 939402, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace
{
// The messages that get the probe callback. One that is not listed here cannot reach the log, even
// if a probe claims its bit.
const MessageIdentifier* const kProbeMessages[] = {&kMsgOnCollisionEnter, &kMsgOnCollisionStay, &kMsgOnCollisionExit,
                                                   &kMsgOnTriggerEnter,   &kMsgOnTriggerStay,   &kMsgOnTriggerExit,
                                                   &kMsgOnJointBreak,     &kMsgOnDidVelocityChange,
                                                   &kMsgOnControllerColliderHit};

void OnProbeMessage(void* receiver, int index, MessageData& data)
{
    auto* probe = static_cast<PhysicsProbe*>(static_cast<Object*>(receiver));
    const MessageIdentifier* message = GetMessageIdentifier(index);
    PhysicsMessageSeen seen;
    seen.receiver = probe->GetGameObject().GetName();
    seen.message = message->messageName;
    // The payload is told apart by parameter type first and by message second. The final branch
    // reads the pointer as a Collider, so a message with another payload needs a branch of its own
    // ahead of it.
    if (data.type == &kMessageParameterCollision)
        ReadCollisionForReceiver(*static_cast<const CollisionRecord*>(data.value.pointerValue), seen.collision);
    else if (data.type == &kMessageParameterFloat)
        seen.force = data.value.floatValue;
    else if (message == &kMsgOnDidVelocityChange)
    {
        // A velocity change only runs its callback and returns before the log is written, so it
        // does not show up in Messages.
        if (probe->onVelocityChange)
            probe->onVelocityChange();
        return;
    }
    else
        seen.other = static_cast<Collider*>(data.value.pointerValue);
    // Logged before the callback, which therefore finds its own entry in the log. The callback
    // gets the local copy, so it may clear or grow the log without harm to its argument.
    PhysicsProbe::Log().push_back(seen);
    if (probe->onMessage)
        probe->onMessage(seen);
}

void RegisterProbeTypes()
{
    RegisterTypeWithModule(PhysicsProbe::s_TypeRecord, "Physics", ProduceHelper<PhysicsProbe>);
    RegisterTypeWithModule(PhysicsJointProbe::s_TypeRecord, "Physics", ProduceHelper<PhysicsJointProbe>);
}

// Both probe types lead to the same callback, whose cast to PhysicsProbe holds for the joint probe
// too because it derives from it.
void RegisterProbeMessages()
{
    for (const MessageIdentifier* message : kProbeMessages)
    {
        GetMessageHandler().RegisterMessageCallback(PhysicsProbe::GetTypeStatic(), *message, &OnProbeMessage, nullptr);
        GetMessageHandler().RegisterMessageCallback(PhysicsJointProbe::GetTypeStatic(), *message, &OnProbeMessage, nullptr);
    }
}

void AddProbeTypes(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterProbeTypes);
    options.registerMessageCallbacks.push_back(&RegisterProbeMessages);
}
// Constructed during static initialisation, so the hook is handed over before a test body runs.
const EngineTestSetup s_ProbeSetup(&AddProbeTypes);
}

// One list for all probes, which keeps the order of messages across different objects.
std::vector<PhysicsMessageSeen>& PhysicsProbe::Log()
{
    static std::vector<PhysicsMessageSeen> s_Log;
    return s_Log;
}

// ORs one bit per message: an ID of 3 adds 1 << 3 = 8. IDs outside 0 to 31 are skipped without
// notice, as a 32-bit shift by them is undefined. Repeats change nothing, and an empty list gives
// 0.
uint32_t PhysicsProbe::Bits(std::initializer_list<const MessageIdentifier*> messages)
{
    uint32_t bits = 0;
    // Only messages of the supported-message mask have a bit.
    for (const MessageIdentifier* message : messages)
        if (message->SupportedByMask() && message->messageID >= 0 && message->messageID < 32)
            bits |= 1u << message->messageID;
    return bits;
}

void PhysicsWorldTest::SetUp()
{
    PhysicsModuleTest::SetUp();
    Start();
    // Has to be read before the slot is overwritten below; TearDown puts it back, null included.
    m_PreviousManager = GetManagerFromSlotOrNull(kPhysicsManagerSlot);
    manager = CreateObjectOfType<PhysicsManager>(kMemManager);
    manager->Reset();
    SetManagerInSlot(kPhysicsManagerSlot, manager);
    scene = PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle());
    ASSERT_NE(scene, nullptr);
    PhysicsProbe::Log().clear();
}

void PhysicsWorldTest::TearDown()
{
    // The objects go, newest first, while the test's manager still holds the slot, so their bodies
    // and colliders can leave its scene. Only then is the slot restored and the manager destroyed.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectHighLevel(*it, true);
    objects.clear();
    SetManagerInSlot(kPhysicsManagerSlot, m_PreviousManager);
    DestroySingleObject(manager);
    manager = nullptr;
    PhysicsProbe::Log().clear();
    PhysicsModuleTest::TearDown();
}

// The position is set after the parent, so it is relative to that parent. Children are not stored
// in objects; TearDown destroys only the roots directly.
GameObject* PhysicsWorldTest::MakeObject(const char* name, GameObject* parent, Vector3f localPosition)
{
    GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
    if (parent != nullptr)
        TransformOf(go).SetParent(&TransformOf(parent), Transform::kLocalPositionStays);
    TransformOf(go).SetLocalPosition(localPosition);
    // Children go before their parents.
    if (parent == nullptr)
        objects.push_back(go);
    return go;
}

Vezoz::Component* PhysicsWorldTest::AddComponentTo(GameObject* go, const RuntimeTypeRecord* type)
{
    return AddComponent(*go, type, nullptr, nullptr);
}

PhysicsProbe* PhysicsWorldTest::AddProbe(GameObject* go, uint32_t handled)
{
    auto* probe = Add<PhysicsProbe>(go);
    probe->handled = handled;
    // The probe still answered 0 when it was added, so the object has to collect the supported
    // messages again now that handled is set.
    go->UpdateSupportedMessages();
    return probe;
}

// Both colliders need a shape that is attached to an actor. Actors and shapes use the same order,
// with a at index 0 and b at index 1.
kit3d::ScriptedReport PhysicsWorldTest::Contact(Collider& a, Collider& b, uint32_t events)
{
    kit3d::ScriptedReport report;
    report.header.actors[0] = a.GetShape()->getActor();
    report.header.actors[1] = b.GetShape()->getActor();
    report.contact.shapes[0] = a.GetShape();
    report.contact.shapes[1] = b.GetShape();
    report.contact.events = events;
    return report;
}

kit3d::ScriptedReport PhysicsWorldTest::Trigger(Collider& trigger, Collider& other, uint32_t status)
{
    kit3d::ScriptedReport report;
    // Marks the entry as a trigger pair; only the shapes and the status are filled in, not the
    // contact header.
    report.trigger = true;
    report.triggerPair.triggerShape = trigger.GetShape();
    report.triggerPair.otherShape = other.GetShape();
    report.triggerPair.status = status;
    return report;
}

// Gives "receiver message" lines in order of arrival, without the payload.
std::vector<std::string> PhysicsWorldTest::Messages() const
{
    std::vector<std::string> lines;
    for (const PhysicsMessageSeen& seen : PhysicsProbe::Log())
        lines.push_back(seen.receiver + " " + seen.message);
    return lines;
}

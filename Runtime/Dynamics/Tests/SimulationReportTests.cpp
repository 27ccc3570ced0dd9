/*
 * Feeds scripted contact, trigger and joint-break reports into the test scene and checks which
 * messages reach the probes, in what order and with what data. A test builds its objects, sets the
 * reports with Script, runs Step and compares the log that all probes share. No object is moved
 * into contact; a touch exists because a report says so. The log keeps growing from step to step
 * until a test clears it, so an expected list covers everything since the last clear.
 */
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace SimulationReportTestsFile
{
class SimulationReportTest : public PhysicsWorldTest
{
protected:
    uint32_t CollisionBits() { return PhysicsProbe::Bits({&kMsgOnCollisionEnter, &kMsgOnCollisionStay, &kMsgOnCollisionExit}); }
    // OnTriggerStay is left out, so probes with these bits don't ask for stays; the stay test adds
    // that bit itself.
    uint32_t TriggerBits() { return PhysicsProbe::Bits({&kMsgOnTriggerEnter, &kMsgOnTriggerExit}); }
    // Sets what the following Step calls report; an empty list makes them run without reports.
    void Script(std::vector<kit3d::ScriptedReport> reports) { kit.ScriptReports(*scene->m_KitScene, reports); }
};

TEST_F(SimulationReportTest, TouchStayAndSeparateReachBothSides)
{
    GameObject* ground = MakeObject("Ground");
    BoxCollider* floor = Add<BoxCollider>(ground);
    AddProbe(ground, CollisionBits());
    GameObject* crate = MakeObject("Crate");
    Add<Rigidbody>(crate);
    BoxCollider* box = Add<BoxCollider>(crate);
    AddProbe(crate, PhysicsProbe::Bits({&kMsgOnCollisionEnter, &kMsgOnCollisionExit}));
    // The ground handles stays, so the filter asks for persisting touches.
    EXPECT_EQ(floor->GetShape()->getSimulationFilterData().word0 & 0xFFFFFF00u, 0x21C00u);
    // The mask drops the low byte of the word. The two values differ only in bit 0x800, set for
    // the floor and clear for the crate, whose probe leaves OnCollisionStay out.
    EXPECT_EQ(box->GetShape()->getSimulationFilterData().word0 & 0xFFFFFF00u, 0x21400u);

    Script({Contact(*box, *floor, kit3d::kPairNotifyTouchFound)});
    Step();
    Script({Contact(*box, *floor, kit3d::kPairNotifyTouchPersists)});
    Step();
    // No new script is set before this step, yet a second pair of stay messages is expected from
    // it.
    Step();
    Script({Contact(*box, *floor, kit3d::kPairNotifyTouchLost)});
    Step();
    // In each pair the crate comes first, as its collider is the first one given to Contact. The
    // crate is listed for the stays too, although only the ground asked for them: one side's wish
    // is enough for the pair.
    const std::vector<std::string> expected = {
        "Crate OnCollisionEnter", "Ground OnCollisionEnter", "Crate OnCollisionStay", "Ground OnCollisionStay",
        "Crate OnCollisionStay",  "Ground OnCollisionStay",  "Crate OnCollisionExit", "Ground OnCollisionExit",
    };
    EXPECT_EQ(Messages(), expected);
}

TEST_F(SimulationReportTest, AStaticSideHearsOnItsColliderAndABodySideOnTheBodysObjectOnly)
{
    GameObject* ground = MakeObject("Ground");
    BoxCollider* floor = Add<BoxCollider>(ground);
    AddProbe(ground, CollisionBits());
    GameObject* body = MakeObject("Body");
    Add<Rigidbody>(body);
    AddProbe(body, CollisionBits());
    // Part has a collider but no body of its own, so the contact belongs to the Rigidbody on its
    // parent. Its probe is there to show that it hears nothing.
    GameObject* part = MakeObject("Part", body);
    BoxCollider* box = Add<BoxCollider>(part);
    AddProbe(part, CollisionBits());

    kit3d::ScriptedReport report = Contact(*box, *floor, kit3d::kPairNotifyTouchFound);
    report.points = {kit3d::ContactPointData{kit3d::Vec3{0, 0, 0}, -0.01f, kit3d::Vec3{0, 1, 0}, kit3d::Vec3{0, 2, 0}},
                     kit3d::ContactPointData{kit3d::Vec3{1, 0, 0}, -0.02f, kit3d::Vec3{0, 1, 0}, kit3d::Vec3{0, 3, 0}}};
    // Marks the pair as carrying impulses. The expected total is the sum over both points, 2 + 3 =
    // 5 along y.
    report.contact.flags = kit3d::kContactPairInternalHasImpulses;
    kit3d::RigidDynamic& kitBody = *body->QueryComponent<Rigidbody>()->GetKitBody();
    kitBody.setLinearVelocity(kit3d::Vec3{0.0f, -4.0f, 0.0f});
    Script({report});
    Step();
    // Asserted rather than expected, because the entries 0 and 1 are read right below.
    ASSERT_EQ(Messages(), (std::vector<std::string>{"Body OnCollisionEnter", "Ground OnCollisionEnter"}));

    const PhysicsMessageSeen& bodySide = PhysicsProbe::Log()[0];
    const PhysicsMessageSeen& groundSide = PhysicsProbe::Log()[1];
    // Relative velocity is the other side's minus one's own: the body sees 0 - (-4) = 4 and the
    // ground sees -4 - 0 = -4.
    ExpectVectorNear(bodySide.collision.relativeVelocity, Vector3f(0.0f, 4.0f, 0.0f));
    ExpectVectorNear(groundSide.collision.relativeVelocity, Vector3f(0.0f, -4.0f, 0.0f));
    ExpectVectorNear(bodySide.collision.impulse, Vector3f(0.0f, 5.0f, 0.0f));
    // The impulse keeps its sign for both sides, unlike the relative velocity above and the
    // contact normals below.
    ExpectVectorNear(groundSide.collision.impulse, Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_EQ(bodySide.collision.contacts.size(), 2u);
    ExpectVectorNear(bodySide.collision.contacts[0].normal, Vector3f(0.0f, 1.0f, 0.0f));
    ExpectVectorNear(groundSide.collision.contacts[0].normal, Vector3f(0.0f, -1.0f, 0.0f));
    // The message went to Body, but the contact still names the collider on Part.
    EXPECT_EQ(bodySide.collision.contacts[1].thisColliderID, box->GetInstanceID());
    EXPECT_EQ(bodySide.collision.contacts[1].otherColliderID, floor->GetInstanceID());
    EXPECT_EQ(groundSide.collision.contacts[1].thisColliderID, floor->GetInstanceID());
    EXPECT_EQ(groundSide.collision.contacts[1].otherColliderID, box->GetInstanceID());
    EXPECT_EQ(bodySide.collision.otherCollider, floor);
    EXPECT_EQ(groundSide.collision.otherBody, body->QueryComponent<Rigidbody>());
}

TEST_F(SimulationReportTest, ATriggerStaysOnlyOnceAStayHandlerAppears)
{
    GameObject* zone = MakeObject("Zone");
    BoxCollider* trigger = Add<BoxCollider>(zone);
    trigger->SetIsTrigger(true);
    PhysicsProbe* zoneProbe = AddProbe(zone, TriggerBits());
    GameObject* visitor = MakeObject("Visitor");
    Add<Rigidbody>(visitor);
    BoxCollider* box = Add<BoxCollider>(visitor);

    Script({Trigger(*trigger, *box, kit3d::kPairNotifyTouchFound)});
    Step();
    // Takes the found report away, so a stay in the next step could come only from the pair the
    // scene remembers.
    Script({});
    Step();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Zone OnTriggerEnter"}));
    // Neither side handles stays, so the touching pair is kept in the list that sends none.
    EXPECT_EQ(scene->m_Reports.noStay.entries.size(), 1u);

    zoneProbe->handled |= PhysicsProbe::Bits({&kMsgOnTriggerStay});
    // Changing the probe's bits is followed by this refresh, and the pair must have changed lists
    // before any further step runs.
    zone->UpdateSupportedMessages();
    EXPECT_EQ(scene->m_Reports.stay.entries.size(), 1u);
    PhysicsProbe::Log().clear();
    Step();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Zone OnTriggerStay"}));
}

TEST_F(SimulationReportTest, DisablingAColliderInsideATriggerSendsNoExit)
{
    GameObject* zone = MakeObject("Zone");
    BoxCollider* trigger = Add<BoxCollider>(zone);
    trigger->SetIsTrigger(true);
    AddProbe(zone, TriggerBits());
    GameObject* visitor = MakeObject("Visitor");
    Add<Rigidbody>(visitor);
    BoxCollider* box = Add<BoxCollider>(visitor);
    AddProbe(visitor, TriggerBits());
    Script({Trigger(*trigger, *box, kit3d::kPairNotifyTouchFound)});
    Step();
    kit3d::ScriptedReport lost = Trigger(*trigger, *box, kit3d::kPairNotifyTouchLost);
    // Says that the touch ended because the visitor's shape was removed, not because the two moved
    // apart.
    lost.triggerPair.flags = kit3d::kTriggerRemovedShapeOther;
    box->SetEnabled(false);
    // Drops the enter messages, so the check covers just what the step with the lost report sends.
    PhysicsProbe::Log().clear();
    Script({lost});
    Step();
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SimulationReportTest, ATriggerWithItsBodyOnTheParentHearsOnBothObjects)
{
    GameObject* carrier = MakeObject("Carrier");
    Add<Rigidbody>(carrier);
    AddProbe(carrier, TriggerBits());
    GameObject* sensor = MakeObject("Sensor", carrier);
    BoxCollider* trigger = Add<BoxCollider>(sensor);
    trigger->SetIsTrigger(true);
    AddProbe(sensor, TriggerBits());
    GameObject* wall = MakeObject("Wall");
    BoxCollider* other = Add<BoxCollider>(wall);
    AddProbe(wall, TriggerBits());

    Script({Trigger(*trigger, *other, kit3d::kPairNotifyTouchFound)});
    Step();
    Script({Trigger(*trigger, *other, kit3d::kPairNotifyTouchLost)});
    Step();
    // A trigger message goes to the collider's own object and also to the object of its body,
    // where a collision would reach the body's object alone. Both colliders' objects come first,
    // then the carrier.
    const std::vector<std::string> expected = {"Sensor OnTriggerEnter", "Wall OnTriggerEnter", "Carrier OnTriggerEnter",
                                               "Sensor OnTriggerExit",  "Wall OnTriggerExit",  "Carrier OnTriggerExit"};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(SimulationReportTest, ABrokenJointOnAnInactiveObjectIsDestroyedWithoutItsMessage)
{
    GameObject* anchor = MakeObject("Anchor");
    Add<BoxCollider>(anchor);
    GameObject* active = MakeObject("Active");
    auto* hinge = Add<PhysicsJointProbe>(active);
    hinge->handled = PhysicsProbe::Bits({&kMsgOnJointBreak});
    // The bits were set after the component was added, so the object has to collect its supported
    // messages again.
    active->UpdateSupportedMessages();
    GameObject* idle = MakeObject("Idle");
    auto* idleHinge = Add<PhysicsJointProbe>(idle);
    // The ids are taken before the step, since the joints are gone after it and their pointers
    // can't be used any more.
    const InstanceID activeID = hinge->GetInstanceID(), idleID = idleHinge->GetInstanceID();
    idle->SetActive(false);

    kit3d::ScriptedReport first, second;
    first.constraintBreak = second.constraintBreak = true;
    first.constraintOwner = static_cast<Object*>(hinge);
    second.constraintOwner = static_cast<Object*>(idleHinge);
    Script({first, second});
    Step();
    Script({});
    ASSERT_EQ(Messages(), (std::vector<std::string>{"Active OnJointBreak"}));
    EXPECT_FLOAT_EQ(PhysicsProbe::Log()[0].force, 12.5f);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(activeID, false), nullptr);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(idleID, false), nullptr);
}
}

/*
 * Checks which collision and trigger messages reach a behaviour, in what order and with which
 * contacts. A probe component is registered for six messages when the engine starts, and its
 * callback appends what it receives to one log that all probes share. Tests place circles or
 * polygons, step the scene and compare the log with the expected names. Because the log is static,
 * the fixture empties it before and after each test. Within a pair the collider with the lower id
 * is told first, and objects made later have lower ids, so creation order decides the expected
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "testing/EngineTestEnvironment.h"

namespace contact_tests
{
// What a behaviour saw of one collision or trigger message.
struct Seen
{
    std::string receiver;
    std::string message;
    // Set for both kinds of message; the fields below are filled in only for collisions.
    Collider2D* other = nullptr;
    // Collision messages: the pair as the receiver sees it.
    Collider2D* receiving = nullptr;
    // Sum over all contacts of the pair, so it is zero when the message carries none, as on an
    // exit.
    int points = 0;
    // Written only when the collision has at least one contact, so it should not be read for exits
    // or triggers.
    b2::b2Vec2 normal;
};

// Has no message methods of its own: OnContactMessage is registered for this type and does the
// recording.
class ContactProbe2D : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(ContactProbe2D, Vezoz::Component)
public:
    explicit ContactProbe2D(MemLabelId label) : Vezoz::Component(label) {}

    // One list for all probes keeps the order of messages across objects. As a function-local
    // static it is built on first use, whatever the order of static initialisation.
    static std::vector<Seen>& Log()
    {
        static std::vector<Seen> s_Log;
        return s_Log;
    }
    // Disabled from inside this object's first Enter.
    Collider2D* disableOnEnter = nullptr;
};

// Records one message. The parameter type decides how the pointer is read: a contact pair for
// collisions, otherwise the other collider itself.
void OnContactMessage(void* receiver, int index, MessageData& data)
{
    // The void pointer is turned back into an Object first and only then cast down to the probe,
    // so any offset between the two classes is applied correctly.
    auto* probe = static_cast<ContactProbe2D*>(static_cast<Object*>(receiver));
    const MessageIdentifier* message = GetMessageIdentifier(index);
    Seen seen;
    seen.receiver = probe->GetGameObject().GetName();
    seen.message = message->messageName;
    if (data.type == &kMessageParameterCollision2D)
    {
        const auto* pair = static_cast<const ContactPair2D*>(data.value.pointerValue);
        // The same pair is sent to both sides, and receiving tells whose turn it is. If that is
        // colliders[1], the other collider is colliders[0] and the normal below has to be negated.
        const bool asSecond = pair->receiving == pair->colliders[1];
        seen.receiving = pair->receiving;
        seen.other = pair->colliders[asSecond ? 0 : 1];
        for (int i = 0; i < pair->entryCount; ++i)
            seen.points += pair->entries[i].pointCount;
        // The stored normal is the first collider's view: (1, 0) for the first becomes (-1, 0) for
        // the second. With no entries there is no entries[0] to read.
        if (pair->entryCount > 0)
            seen.normal = asSecond ? -pair->entries[0].normal : pair->entries[0].normal;
    }
    else
        seen.other = static_cast<Collider2D*>(data.value.pointerValue);
    // Logged before the disabling below, so anything that call might send would follow this Enter
    // in the log.
    ContactProbe2D::Log().push_back(seen);
    if (probe->disableOnEnter != nullptr && seen.message == "OnCollisionEnter2D")
    {
        Collider2D* collider = probe->disableOnEnter;
        // Cleared before the call, so the collider is disabled once even if the call should lead
        // back into this function.
        probe->disableOnEnter = nullptr;
        collider->SetEnabled(false);
    }
}
}

RUNTIME_TYPE_RECORD(contact_tests::ContactProbe2D, &Vezoz::Component::s_TypeRecord, "ContactProbe2D", "", 939301,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace contact_tests
{
void RegisterTypes() { RegisterTypeWithModule(ContactProbe2D::s_TypeRecord, "Physics2D", ProduceHelper<ContactProbe2D>); }
void RegisterMessages()
{
    for (const MessageIdentifier* message : {&kMsgOnCollisionEnter2D, &kMsgOnCollisionStay2D, &kMsgOnCollisionExit2D,
                                             &kMsgOnTriggerEnter2D, &kMsgOnTriggerStay2D, &kMsgOnTriggerExit2D})
        GetMessageHandler().RegisterMessageCallback(ContactProbe2D::GetTypeStatic(), *message, &OnContactMessage, nullptr);
}
void AddTypes(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterTypes);
    options.registerMessageCallbacks.push_back(&RegisterMessages);
}
// A namespace-scope object: its constructor hands AddTypes over during static initialisation,
// ahead of the tests.
const EngineTestSetup s_Setup(&AddTypes);

class ContactMessagesTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // Without gravity a body leaves its place only when a test moves it or an overlap pushes
        // it. Both the settings and the manager get the value, and TearDown restores both.
        settings->m_Gravity = Vector2f(0, 0);
        manager->SetGravity(Vector2f(0, 0));
        ContactProbe2D::Log().clear();
    }
    void TearDown() override
    {
        // Newest first, so a body added on top of a collider is destroyed before that collider.
        for (auto it = components.rbegin(); it != components.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
        components.clear();
        settings->m_Gravity = Vector2f(0, -9.81f);
        manager->SetGravity(settings->m_Gravity);
        ContactProbe2D::Log().clear();
        Physics2DTest::TearDown();
    }

    // Adds a component and notes it for TearDown; components added any other way would not be
    // cleaned up here. The cast relies on the type record passed being T's own.
    template<class T>
    T* Add(GameObject* go)
    {
        T* component = static_cast<T*>(AddComponent(*go, T::GetTypeStatic(), nullptr, nullptr));
        components.push_back(component);
        return component;
    }
    // An object with a probe and a circle of radius 0.5.
    CircleCollider2D* Ball(const char* name, Vector3f position, GameObject* parent = nullptr)
    {
        // No body is added here. A ball made under a parent with a body joins that body, and
        // others get one through Body.
        GameObject* go = MakeObject(name, parent, position);
        Add<ContactProbe2D>(go);
        return Add<CircleCollider2D>(go);
    }
    Rigidbody2D* Body(Collider2D* collider)
    {
        Rigidbody2D* body = Add<Rigidbody2D>(collider->GetGameObjectPtr());
        // The collider was built before its object had this body, so its shapes are made again to
        // belong to it.
        collider->RecreateShapes(nullptr);
        return body;
    }
    // Goes through the manager, which also sends the messages. Tests that need to look between
    // solving and reporting call StepWorld and dispatch themselves.
    void Step() { ASSERT_TRUE(manager->Simulate(scene, 0.02f)); }
    // A teleported body meets new neighbours at the end of a step and
    // touches them at the next: steps until something was reported.
    void StepUntilReported()
    {
        // The limit of three steps makes a missing message fail the test's checks instead of
        // looping forever.
        for (int i = 0; i < 3 && Log().empty(); ++i)
            Step();
    }
    static std::vector<Seen>& Log() { return ContactProbe2D::Log(); }
    // "receiver:message" in order.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const Seen& s : Log())
            names.push_back(s.receiver + ":" + s.message);
        return names;
    }
    PhysicsContacts2D& Contacts() { return *scene->GetContacts(); }
    // The two objects' "name:message" entries, the lower collider id first
    // (objects made later have lower ids).
    static std::vector<std::string> Pair(const Collider2D* x, const Collider2D* y, const char* message)
    {
        // Makes the order of the arguments irrelevant: if b was made after a, Pair(a, b, ...) and
        // Pair(b, a, ...) both list b first.
        if (y->GetInstanceID() < x->GetInstanceID())
            std::swap(x, y);
        return {std::string(x->GetGameObjectPtr()->GetName()) + ":" + message,
                std::string(y->GetGameObjectPtr()->GetName()) + ":" + message};
    }
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // In order of creation, which TearDown and the clean-up in the job test rely on when they walk
    // it backwards.
    std::vector<Object*> components;
};

using Names_ = std::vector<std::string>;
}

using namespace contact_tests;

TEST_F(ContactMessagesTest, EnterStayAndExitReachBothObjectsInOrderFromTheReceiversSide)
{
    CircleCollider2D* a = Ball("a", Vector3f(0, 0, 0));
    // Two radii of 0.5 with centres 0.8 apart overlap by 0.2, so the balls touch from the first
    // step.
    CircleCollider2D* b = Ball("b", Vector3f(0.8f, 0, 0));
    Body(a);
    // b was made later: its id is the lower one, so it is the pair's first.
    ASSERT_LT(b->GetInstanceID(), a->GetInstanceID());

    Step();
    EXPECT_EQ(Names(), (Names_{"b:OnCollisionEnter2D", "a:OnCollisionEnter2D"}));
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].other, a);
    EXPECT_EQ(Log()[0].receiving, b);
    EXPECT_GT(Log()[0].points, 0);
    // Each receiver's normal points from the other collider toward it.
    EXPECT_GT(Log()[0].normal.x, 0.0f);
    EXPECT_LT(Log()[1].normal.x, 0.0f);
    EXPECT_EQ(Log()[1].other, b);

    Log().clear();
    Step();
    EXPECT_EQ(Names(), (Names_{"b:OnCollisionStay2D", "a:OnCollisionStay2D"}));

    // Rebuilding a touching collider keeps the pair in Stay.
    Log().clear();
    // The new offset replaces the shape and its contact, but the pair as a whole has not parted,
    // so neither an Exit nor a second Enter may appear.
    b->SetOffset(Vector2f(0.01f, 0));
    Step();
    EXPECT_EQ(Names(), (Names_{"b:OnCollisionStay2D", "a:OnCollisionStay2D"}));

    Log().clear();
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(-5, 0, 0));
    Step();
    EXPECT_EQ(Names(), (Names_{"b:OnCollisionExit2D", "a:OnCollisionExit2D"}));
    // An exit carries no contact points, and once it has been reported the pair is dropped.
    EXPECT_EQ(Log()[0].points, 0);
    EXPECT_EQ(Contacts().GetPairCount(), 0u);
}

TEST_F(ContactMessagesTest, ABodyOnTheParentGetsItsOwnCopyAndOneOnTheColliderNone)
{
    GameObject* cart = MakeObject("cart");
    Add<ContactProbe2D>(cart);
    Rigidbody2D* body = Add<Rigidbody2D>(cart);
    CircleCollider2D* wheel = Ball("wheel", Vector3f(0, 0, 0), cart);
    CircleCollider2D* post = Ball("post", Vector3f(0.8f, 0, 0));
    Body(post)->SetBodyType(kRigidbodyStatic);
    // Guards the set-up: the wheel has to belong to the cart's body, or there would be no reason
    // for the cart to get a message.
    ASSERT_EQ(wheel->GetAttachedRigidbody(false), static_cast<Rigidbody2DLink*>(body));

    Step();
    // Collider A (the lower id: the post) first, then collider B and its
    // body; the post's body sits on its own object and sends nothing more.
    ASSERT_LT(post->GetInstanceID(), wheel->GetInstanceID());
    EXPECT_EQ(Names(), (Names_{"post:OnCollisionEnter2D", "wheel:OnCollisionEnter2D", "cart:OnCollisionEnter2D"}));
}

TEST_F(ContactMessagesTest, TriggersComeFirstAndTheLayerMatrixKeepsPairsApart)
{
    CircleCollider2D* a = Ball("a", Vector3f(0, 0, 0));
    CircleCollider2D* b = Ball("b", Vector3f(0.8f, 0, 0));
    CircleCollider2D* zone = Ball("zone", Vector3f(0.4f, 0.3f, 0));
    zone->SetIsTrigger(true);
    // Makes the shapes again after the trigger change, before the first step looks at them.
    zone->RecreateShapes(nullptr);
    Body(a);
    Step();
    // The zone overlaps b as well, but neither has a body, so no messages arise between those two.
    EXPECT_EQ(Names(), Join(Pair(a, zone, "OnTriggerEnter2D"), Pair(a, b, "OnCollisionEnter2D")));
    EXPECT_EQ(Log()[0].other, a);
    EXPECT_EQ(Log()[1].other, zone);

    // The zone on layer 8, the ball on layer 9, the matrix bit cleared.
    Log().clear();
    // Parts the balls and drops the exits, so that the return below starts from no contact with
    // the new layers already in force.
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(-5, 0, 0));
    Step();
    Log().clear();
    zone->GetGameObjectPtr()->SetLayer(8);
    a->GetGameObjectPtr()->SetLayer(9);
    // The matrix holds each pair of layers twice, as bit 9 of row 8 and bit 8 of row 9, and both
    // are cleared to keep it symmetric.
    settings->m_LayerCollisionMatrix[8] &= ~(1u << 9);
    settings->m_LayerCollisionMatrix[9] &= ~(1u << 8);
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 0));
    Step();
    // b kept its layer, so its collision with a may still be reported; only trigger messages are
    // ruled out.
    for (const Seen& s : Log())
        EXPECT_NE(s.message.find("Collision"), std::string::npos) << s.receiver << " " << s.message;
}

TEST_F(ContactMessagesTest, SleepingBodiesGetNoStayUntilOneWakes)
{
    CircleCollider2D* a = Ball("a", Vector3f(0, 0, 0));
    // Exactly one diameter apart: the balls touch without an overlap that would push them away
    // from each other.
    CircleCollider2D* b = Ball("b", Vector3f(1.0f, 0, 0));
    Rigidbody2D* bodyA = Body(a);
    Rigidbody2D* bodyB = Body(b);
    Step();
    ASSERT_FALSE(Log().empty());
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);
    Log().clear();
    Step();
    // The text after the check is evaluated only on failure, when the log has entries, so front()
    // is not called on an empty list.
    EXPECT_TRUE(Log().empty()) << Names().front();
    bodyB->SetAwake(false);
    Step();
    EXPECT_EQ(Names(), Pair(a, b, "OnCollisionStay2D"));
}

TEST_F(ContactMessagesTest, EnterAndExitInOneStepAndDisablesDuringAndOutsideMessages)
{
    CircleCollider2D* a = Ball("a", Vector3f(0, 0, 0));
    CircleCollider2D* b = Ball("b", Vector3f(0.8f, 0, 0));
    Body(a);
    // Began and ended before one report: Enter with the points, then Exit without.
    scene->StepWorld(8, 3, 0.02f);
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(-5, 0, 0));
    // StepWorld is called directly here, so the moved transform has to be carried over to the
    // solver by hand first.
    manager->SyncTransformChanges();
    scene->StepWorld(8, 3, 0.02f);
    // The balls no longer touch, but the pair is kept because neither its beginning nor its end
    // has been reported.
    ASSERT_EQ(Contacts().GetPairCount(), 1u);
    EXPECT_EQ(Contacts().GetPair(0)->state, kContactEnterAndExit);
    Contacts().DispatchContacts(nullptr, true);
    // Both sides get their Enter before either gets an Exit, so entries 0 and 1 are the enters and
    // 2 and 3 the exits.
    EXPECT_EQ(Names(), Join(Pair(a, b, "OnCollisionEnter2D"), Pair(a, b, "OnCollisionExit2D")));
    EXPECT_GT(Log()[0].points, 0);
    EXPECT_EQ(Log()[2].points, 0);
    EXPECT_EQ(Contacts().GetPairCount(), 0u);

    // Disabling a touching collider sends its exits during the call.
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 0));
    Log().clear();
    StepUntilReported();
    // Only what the disabling itself sends should remain; no step runs between it and the check.
    Log().clear();
    b->SetEnabled(false);
    EXPECT_EQ(Names(), Pair(a, b, "OnCollisionExit2D"));
    b->SetEnabled(true);

    // From inside an Enter the pairs update but that nested report sends nothing.
    Log().clear();
    // Moved away and back, because with b enabled again a new Enter needs the two to be apart
    // first.
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(-5, 0, 0));
    Step();
    Log().clear();
    // The hook sits on a, the second receiver since b has the lower id, so both enters are already
    // logged when b is disabled.
    a->GetGameObjectPtr()->QueryComponent<ContactProbe2D>()->disableOnEnter = b;
    TransformOf(a->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 0));
    StepUntilReported();
    EXPECT_EQ(Names(), Pair(a, b, "OnCollisionEnter2D"));
    // The pair is gone although no exit was sent, and the step below confirms that the exit does
    // not arrive late either.
    EXPECT_EQ(Contacts().GetPairCount(), 0u);
    Log().clear();
    Step();
    EXPECT_TRUE(Log().empty());
    b->SetEnabled(true);
}

TEST_F(ContactMessagesTest, APairTracksAtMostThirtyTwoContacts)
{
    // 33 small squares in one polygon collider, all inside one large circle.
    GameObject* go = MakeObject("grid");
    Add<ContactProbe2D>(go);
    PolygonCollider2D* grid = Add<PolygonCollider2D>(go);
    grid->SetPathCount(33);
    for (int i = 0; i < 33; ++i)
    {
        // Six columns, so i = 32 lands in column 2 of row 5. Squares of 0.1 at a spacing of 0.3 do
        // not touch, and with coordinates between -0.75 and 0.85 all lie well within the disc's
        // radius of 3.
        const float x = static_cast<float>(i % 6) * 0.3f - 0.75f, y = static_cast<float>(i / 6) * 0.3f - 0.75f;
        const Vector2f square[4] = {{x, y}, {x + 0.1f, y}, {x + 0.1f, y + 0.1f}, {x, y + 0.1f}};
        grid->SetPath(i, square, 4);
    }
    // One fixture for each square gives 33 possible contacts with the disc, one more than a pair
    // can track.
    ASSERT_EQ(grid->GetFixtures().size(), 33u);
    CircleCollider2D* disc = Ball("disc", Vector3f(0, 0, 0));
    disc->SetRadius(3.0f);
    Body(disc);
    Step();
    const ContactPair2D* pair = Contacts().FindPair(grid, disc);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->entryCount, 32);
    EXPECT_EQ(pair->liveCount, 32);
    // However many contacts the pair holds, each side gets a single message.
    EXPECT_EQ(Names(), Pair(grid, disc, "OnCollisionEnter2D"));
    Log().clear();
    Step();
    EXPECT_EQ(Names(), Pair(grid, disc, "OnCollisionStay2D"));
}

TEST_F(ContactMessagesTest, TheJobFormSendsWhatTheSerialFormSends)
{
    // 200 pairs of balls far apart, one ball of each pair on a body; every
    // third pair is pulled apart after the first report.
    auto run = [&](bool jobs) {
        std::vector<CircleCollider2D*> moving;
        // Remembers where this run's objects begin, so its clean-up removes only those and the
        // second run starts from the same scene.
        const size_t firstObject = objects.size(), firstComponent = components.size();
        for (int i = 0; i < 200; ++i)
        {
            const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
            CircleCollider2D* ball = Ball(a.c_str(), Vector3f(10.0f * static_cast<float>(i), 0, 0));
            // Every fifth pair becomes a trigger pair, 40 of the 200, so both kinds of message are
            // compared.
            Ball(b.c_str(), Vector3f(10.0f * static_cast<float>(i) + 0.8f, 0, 0))->SetIsTrigger(i % 5 == 0);
            Body(ball);
            moving.push_back(ball);
        }
        std::vector<std::string> seen;
        // Steps the world without the manager so that the way of sending can be chosen, then turns
        // the log into text while the objects named in it still exist.
        auto report = [&] {
            scene->StepWorld(8, 3, 0.02f);
            if (jobs)
                Contacts().DispatchJobs(true, 10);
            else
                Contacts().DispatchSerial(nullptr, true);
            for (const Seen& s : Log())
                seen.push_back(s.receiver + ":" + s.message + ":" + s.other->GetGameObjectPtr()->GetName());
            Log().clear();
        };
        report();
        // Takes indices 0, 3 ... 198, which is 67 pairs, and lifts their moving ball 50 units,
        // clear of its partner.
        for (size_t i = 0; i < moving.size(); i += 3)
            TransformOf(moving[i]->GetGameObjectPtr()).SetPosition(Vector3f(10.0f * static_cast<float>(i), 50, 0));
        manager->SyncTransformChanges();
        report();
        report();
        // The test compares before it decrements, so the last index handled is firstComponent
        // itself and the unsigned counter does not wrap.
        for (size_t i = components.size(); i-- > firstComponent;)
            DestroyObjectHighLevel(components[i], true);
        // Removes the destroyed entries, or TearDown would destroy them a second time.
        components.resize(firstComponent);
        for (size_t i = objects.size(); i-- > firstObject;)
            DestroyObjectHighLevel(objects[i], true);
        objects.resize(firstObject);
        // Sorting leaves the order of sending out of the comparison: both forms must send the same
        // messages, equally often.
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    const std::vector<std::string> serial = run(false);
    const std::vector<std::string> jobs = run(true);
    // The first report has 400 enters, the second 134 exits and 266 stays, and the third 266
    // stays: 1066 if the other pairs stay in touch. The bound keeps two nearly empty lists from
    // passing as equal.
    EXPECT_GT(serial.size(), 1000u);
    EXPECT_EQ(serial, jobs);
    EXPECT_EQ(Contacts().GetPairCount(), 0u);
}

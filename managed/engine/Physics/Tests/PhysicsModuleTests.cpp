#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/Camera.h"
#include "testing/EngineTestEnvironment.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationReports.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "managed/engine/Physics/Physics.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Graphics/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// Has to stand before the next include, which reads the list name. The unknown-scene check further
// down calls one of these internal calls directly.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Physics.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace PhysicsModuleTestsFile
{
namespace VE = VezozEngine;

// Gives each test its own PhysicsManager, so a setting such as m_ReuseCollisionCallbacks can be
// changed without reaching the next test.
class PhysicsModuleApiTest : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // May be null when no manager was installed; TearDown writes the same value back, null
        // included.
        previous = GetManagerFromSlotOrNull(kPhysicsManagerSlot);
        manager = CreateObjectOfType<PhysicsManager>(kMemManager);
        manager->Reset();
        SetManagerInSlot(kPhysicsManagerSlot, manager);
        // Done at both ends of a test, so that a collision or contact array kept for reuse does
        // not pass from one test to another.
        ReleasePhysicsScriptingCaches();
    }
    // The order matters: the objects go while this test's manager is still in the slot, and the
    // slot gets its former value before the manager is destroyed, so it does not point at a dead
    // object. The base fixture goes last, as it was set up first.
    void TearDown() override
    {
        ReleasePhysicsScriptingCaches();
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        SetManagerInSlot(kPhysicsManagerSlot, previous);
        DestroySingleObject(manager);
        EngineFixture::TearDown();
    }
    BoxCollider* Box(const char* name, bool body)
    {
        GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
        objects.push_back(go);
        // The body is added before the collider, and Record later reads it through
        // GetAttachedRigidbody. Without a body the box counts as static.
        if (body)
            AddComponent(*go, Rigidbody::GetTypeStatic(), nullptr, nullptr);
        return static_cast<BoxCollider*>(AddComponent(*go, BoxCollider::GetTypeStatic(), nullptr, nullptr));
    }
    // Builds a touch-found record between two boxes without running a simulation. The contacts
    // differ only in point.x: three contacts give 0, 1 and 2. The flipped field is left alone, so
    // a test that depends on the side sets it itself.
    CollisionRecord Record(BoxCollider& a, BoxCollider& b, int contacts)
    {
        CollisionRecord record;
        record.events = kit3d::kPairNotifyTouchFound;
        record.colliders[0] = &a;
        record.colliders[1] = &b;
        // Only the first body is filled, so the second box always appears as the static side.
        record.bodies[0] = a.GetAttachedRigidbody();
        record.relativeVelocity = Vector3f(1.0f, 2.0f, 3.0f);
        record.impulse = Vector3f(0.0f, 4.0f, 0.0f);
        for (int i = 0; i < contacts; ++i)
        {
            ContactNode node;
            node.colliders[0] = &a;
            node.colliders[1] = &b;
            node.point = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
            node.normal = Vector3f(0.0f, 1.0f, 0.0f);
            node.separation = -0.01f;
            record.contacts.push_back(node);
        }
        return record;
    }
    // Goes through the engine's own conversion, so the tests see the object a script would
    // receive.
    static mrt::Ref<VE::Collision> Managed(const CollisionRecord& record)
    {
        return mrt::As<VE::Collision>(mrt::Ref<mrt::Object>(ConvertCollisionToManaged(record).Get()));
    }

    PhysicsManager* manager = nullptr;
    Object* previous = nullptr;
    // Holds the native objects made by Box; those from NewGameObject are not listed here.
    std::vector<GameObject*> objects;
};

TEST_F(PhysicsModuleApiTest, TheClassTableFillsWithoutAReport)
{
    // Dropping the classes first makes the next call fill the table anew instead of returning one
    // filled earlier.
    ReleasePhysicsScriptingClasses();
    // Discards messages logged so far, so the emptiness check speaks for the table fill alone.
    TakeLog();
    const PhysicsScriptingClasses& table = GetPhysicsScriptingClasses();
    EXPECT_TRUE(TakeLog().empty());
    for (ScriptingClassPtr entry : {table.boxCollider, table.capsuleCollider, table.collider, table.collision, table.contactPoint,
                                    table.controllerColliderHit, table.meshCollider, table.sphereCollider})
        EXPECT_NE(entry, nullptr);
}

TEST_F(PhysicsModuleApiTest, EachSideSeesTheOtherSideAndItsOwnContacts)
{
    BoxCollider* a = Box("A", true);
    BoxCollider* b = Box("B", false);
    CollisionRecord record = Record(*a, *b, 3);
    record.flipped = 0;
    mrt::Ref<VE::Collision> first = Managed(record);
    ASSERT_TRUE(first);
    // The record holds (1, 2, 3). The unflipped side gets it negated, so y is -2, while the
    // flipped side below gets +2. The contact normal goes the other way: +1 here, -1 when flipped.
    EXPECT_FLOAT_EQ(first->m_RelativeVelocity.y, -2.0f);
    EXPECT_FLOAT_EQ(first->m_Impulse.y, 4.0f);
    EXPECT_EQ(first->m_ContactCount, 3);
    ASSERT_TRUE(first->m_LegacyContacts);
    EXPECT_FALSE(first->m_ReusedContacts);
    EXPECT_EQ(first->m_LegacyContacts->Length(), 3);
    EXPECT_EQ((*first->m_LegacyContacts)[0].m_ThisColliderInstanceID, a->GetInstanceID());
    EXPECT_FLOAT_EQ((*first->m_LegacyContacts)[0].m_Normal.y, 1.0f);
    EXPECT_FALSE(first->m_Rigidbody) << "the other side is static";

    // The same record is now seen from B: the two collider IDs change places, and the other side
    // is A, which has a body.
    record.flipped = 1;
    mrt::Ref<VE::Collision> second = Managed(record);
    EXPECT_FLOAT_EQ(second->m_RelativeVelocity.y, 2.0f);
    EXPECT_EQ((*second->m_LegacyContacts)[0].m_ThisColliderInstanceID, b->GetInstanceID());
    EXPECT_EQ((*second->m_LegacyContacts)[0].m_OtherColliderInstanceID, a->GetInstanceID());
    EXPECT_FLOAT_EQ((*second->m_LegacyContacts)[0].m_Normal.y, -1.0f);
    EXPECT_TRUE(second->m_Rigidbody);
    // The first collision is still referenced here, so different addresses really mean two objects
    // and not one address used again.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(PhysicsModuleApiTest, WithReuseOneCollisionAndAGrowingKeptArrayServeEveryMessage)
{
    manager->m_ReuseCollisionCallbacks = true;
    BoxCollider* a = Box("A", true);
    BoxCollider* b = Box("B", false);
    mrt::Ref<VE::Collision> first = Managed(Record(*a, *b, 10));
    ASSERT_TRUE(first && first->m_ReusedContacts);
    EXPECT_FALSE(first->m_LegacyContacts);
    // The kept array is longer than the contact list: 64 entries for 10 contacts. Readers must
    // stop at m_ContactCount, because the length says nothing about how many entries are valid.
    EXPECT_EQ(first->m_ReusedContacts->Length(), 64);
    EXPECT_EQ(first->m_ContactCount, 10);
    mrt::Ref<VE::Collision> second = Managed(Record(*a, *b, 70));
    // Both references are the same object, so the second conversion has also overwritten what the
    // first one showed. A script that needs the data after its message must copy it.
    EXPECT_EQ(first.Get(), second.Get());
    // 70 contacts do not fit in 64 entries, so the array was replaced by one of exactly 70.
    EXPECT_EQ(second->m_ReusedContacts->Length(), 70);
    EXPECT_EQ(second->m_ContactCount, 70);
    manager->m_ReuseCollisionCallbacks = false;
}

// Ray queries and collider members -------------------------------------------

class PhysicsQueryApiTest : public PhysicsModuleApiTest
{
protected:
    // The transform is placed before the collider is added. No simulation step runs between this
    // and the queries, so they must find the box where it was created.
    mrt::Ref<VE::BoxCollider> ManagedBox(const char* name, VE::Vector3 position)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        go->get_transform()->set_position(position);
        return go->AddComponent<VE::BoxCollider>();
    }
    // Compares raw bytes, so a single field left over from before the query fails the check,
    // whichever field it is.
    static void ExpectZero(const VE::RaycastHit& hit)
    {
        const VE::RaycastHit zero;
        EXPECT_EQ(std::memcmp(&hit, &zero, sizeof(hit)), 0);
    }
};

// The engine writes these records straight into managed memory, so both sides must agree on every
// offset. The collider field takes the last four bytes, 40 to 43 of 44.
TEST_F(PhysicsQueryApiTest, TheHitRecordHasTheEnginesLayout)
{
    EXPECT_EQ(sizeof(VE::RaycastHit), 44u);
    EXPECT_EQ(offsetof(VE::RaycastHit, m_Distance), 28u);
    EXPECT_EQ(offsetof(VE::RaycastHit, m_Collider), 40u);
}

TEST_F(PhysicsQueryApiTest, AZeroDirectionAsksNothingAndALongOneIsNormalised)
{
    mrt::Ref<VE::BoxCollider> box = ManagedBox("Target", VE::Vector3(0, 0, 0));
    VE::RaycastHit hit;
    // A stale value on purpose: the all-zero check after the miss would otherwise pass even if the
    // query left the record untouched.
    hit.m_Distance = 3.0f;
    EXPECT_FALSE(VE::Physics::Raycast(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 0), hit));
    ExpectZero(hit);
    mrt::Ref<mrt::Array<VE::RaycastHit>> none = VE::Physics::RaycastAll(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 0));
    // No hits means an empty array, not null, so callers may read the length directly.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Length(), 0);

    ASSERT_TRUE(VE::Physics::Raycast(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 10), hit, 20.0f));
    // The box has half-size 0.5, so its near face is at z = -0.5, and from z = -10 that is 9.5.
    // Without normalising, the direction of length 10 would give 0.95.
    EXPECT_FLOAT_EQ(hit.get_distance(), 9.5f) << "the distance is along the unit direction";
    // 9.0 falls short of the face at 9.5. Were the maximum multiplied by the direction's length it
    // would be 90, and the ray would hit.
    EXPECT_FALSE(VE::Physics::Raycast(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 10), 9.0f)) << "the maximum is not scaled";
    EXPECT_TRUE(VE::Object::op_Equality(hit.get_collider(), box));
    EXPECT_FALSE(hit.get_rigidbody());
    EXPECT_TRUE(VE::Object::op_Equality(hit.get_transform(), box->get_transform()));
    EXPECT_TRUE(VE::Physics::Raycast(VE::Ray(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 1))));

    mrt::Ref<mrt::Array<VE::RaycastHit>> all = VE::Physics::RaycastAll(VE::Ray(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 1)));
    ASSERT_EQ(all->Length(), 1);
    // The record keeps the collider's instance ID rather than a reference.
    EXPECT_EQ((*all)[0].m_Collider, box->GetInstanceID());

    // The hit still holds the ID of the destroyed box. Each getter looks its object up when
    // called, so all three now answer null instead of a dead object.
    VE::Object::DestroyImmediate(box);
    EXPECT_FALSE(hit.get_collider());
    EXPECT_FALSE(hit.get_rigidbody());
    EXPECT_FALSE(hit.get_transform());
}

TEST_F(PhysicsQueryApiTest, CallerArraysTakeAtMostTheirLength)
{
    // Boxes at z = 0, 2, 4, 6 and 8, one behind the other, so the ray along z crosses all five.
    for (int i = 0; i < 5; ++i)
        ManagedBox("Row", VE::Vector3(0, 0, static_cast<float>(2 * i)));
    const VE::Ray ray(VE::Vector3(0, 0, -10), VE::Vector3(0, 0, 1));
    EXPECT_EQ(VE::Physics::RaycastNonAlloc(ray, mrt::Array<VE::RaycastHit>::New(2)), 2);
    EXPECT_EQ(VE::Physics::RaycastNonAlloc(ray, mrt::Array<VE::RaycastHit>::New(0)), 0);
    // With room to spare the result is the number of hits, 5, and only that many entries of the
    // array are meaningful.
    EXPECT_EQ(VE::Physics::RaycastNonAlloc(ray, mrt::Array<VE::RaycastHit>::New(8)), 5);
    EXPECT_EQ(VE::Physics::RaycastAll(ray)->Length(), 5);

    // A scene that does not exist answers an empty array.
    const VE::PhysicsScene unknown{4242};
    // Calls the engine directly because Physics::RaycastAll takes no scene. That also skips the
    // managed normalising, so the ray passed here must already have a unit direction. The mask -1
    // selects every layer and 0 is UseGlobal.
    mrt::Ref<mrt::ArrayBase> empty = icall::Physics::Internal_RaycastAll_Injected(&unknown, &ray, 100.0f, -1, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(ScriptingArrayLength(empty.Get()), 0);
    EXPECT_FALSE(unknown.Raycast(ray.m_Origin, ray.m_Direction, 100.0f, -1, VE::QueryTriggerInteraction::UseGlobal));
}

TEST_F(PhysicsQueryApiTest, ColliderMembersReachTheEngineAndRefuseDestroyedSelves)
{
    mrt::Ref<VE::BoxCollider> box = ManagedBox("Box", VE::Vector3(2, 0, 0));
    // The box spans x from 1.5 to 2.5: 2.2 lies inside and comes back unchanged, while 9 is pulled
    // to the face at 2.5.
    const VE::Vector3 inside = box->ClosestPoint(VE::Vector3(2.2f, 0, 0));
    EXPECT_FLOAT_EQ(inside.x, 2.2f);
    const VE::Vector3 outside = box->ClosestPoint(VE::Vector3(9, 0, 0));
    EXPECT_FLOAT_EQ(outside.x, 2.5f);
    EXPECT_FALSE(box->get_attachedRigidbody());

    mrt::Ref<VE::MeshCollider> mesh = NewGameObject("Mesh")->AddComponent<VE::MeshCollider>();
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->get_convex());

    // The managed references outlive the native components; calling through them must throw, not
    // reach freed memory.
    VE::Object::DestroyImmediate(box);
    VE::Object::DestroyImmediate(mesh);
    try
    {
        box->ClosestPoint(VE::Vector3(0, 0, 0));
        // Reached only if the call above returned, which would otherwise let the test pass without
        // any exception.
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::Thrown<mrt::NullReferenceException>& thrown)
    {
        EXPECT_EQ(thrown.Get()->GetMessage()->ToUtf8(), "");
    }
    EXPECT_THROW(mesh->get_convex(), mrt::Thrown<mrt::NullReferenceException>);
}
}

namespace SendMouseEventsTestsFile
{
namespace VE = VezozEngine;

// Logs each mouse message as object name, dot, message, for example "A.Down", so one list shows
// both the receiver and the order.
class MouseReceiver final : public VE::MonoBehaviour
{
    MRT_CLASS(MouseReceiver, VE::MonoBehaviour)
public:
    void Note(const char* what) { EngineTest::Calls().push_back(mrt::ToUtf8(get_name()) + "." + what); }
    void OnMouseDown() { Note("Down"); }
    void OnMouseUpAsButton() { Note("UpAsButton"); }
    void OnMouseUp() { Note("Up"); }
    void OnMouseDrag() { Note("Drag"); }
    void OnMouseEnter() { Note("Enter"); }
    void OnMouseOver() { Note("Over"); }
    void OnMouseExit() { Note("Exit"); }

    // The handlers are bound under the message names themselves, since the dispatch finds them by
    // name.
    static void Bind(mrt::ClassBuilder<MouseReceiver>& c)
    {
        c.Method("OnMouseDown", &MouseReceiver::OnMouseDown);
        c.Method("OnMouseUpAsButton", &MouseReceiver::OnMouseUpAsButton);
        c.Method("OnMouseUp", &MouseReceiver::OnMouseUp);
        c.Method("OnMouseDrag", &MouseReceiver::OnMouseDrag);
        c.Method("OnMouseEnter", &MouseReceiver::OnMouseEnter);
        c.Method("OnMouseOver", &MouseReceiver::OnMouseOver);
        c.Method("OnMouseExit", &MouseReceiver::OnMouseExit);
    }
};

// Adds what a mouse dispatch needs: a screen, a camera, input and the receiver script. The camera
// keeps its default transform at the origin and looks along +z, so the targets sit at z = 5.
class SendMouseEventsTest : public PhysicsModuleTestsFile::PhysicsQueryApiTest
{
protected:
    void SetUp() override
    {
        // SetUp runs for every test but the registry lives as long as the process; the static
        // initialiser makes the registration happen once.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly("Game.dll")->Register<MouseReceiver>("Game", "MouseReceiver");
            return true;
        }();
        (void)s_Registered;
        PhysicsQueryApiTest::SetUp();
        // The dispatch remembers the objects last hovered and pressed; a leftover from another
        // test would add an Exit or Up to the first frame.
        VE::SendMouseEvents::ResetState();
        // An input manager that already exists is used as it is. ownsInput records whether this
        // fixture made one, so TearDown destroys only its own.
        if (GetInputManagerPtr() == nullptr)
        {
            CreateInputManager();
            ownsInput = true;
        }
        // A screen for the camera's pixel rectangle.
        ScreenManager& screen = GetScreenManager();
        // Saved before the size is overridden, since the screen manager is shared and TearDown
        // must restore it.
        previousWidth = screen.GetWidth();
        previousHeight = screen.GetHeight();
        IosPlayerSetScreenSize(320, 240, 1);
        camera = NewGameObject("Camera")->AddComponent<VE::Camera>();
        // Drops calls logged during the set-up, so the first Frame returns its own messages only.
        EngineTest::TakeCalls();
    }
    void TearDown() override
    {
        VE::SendMouseEvents::ResetState();
        if (ownsInput)
            DestroyInputManager();
        IosPlayerSetScreenSize(previousWidth, previousHeight, 1);
        PhysicsQueryApiTest::TearDown();
    }
    mrt::Ref<VE::GameObject> Target(const char* name, VE::Vector3 position)
    {
        mrt::Ref<VE::BoxCollider> box = ManagedBox(name, position);
        box->get_gameObject()->AddComponent<MouseReceiver>();
        return box->get_gameObject();
    }
    // A unit square of the 2D physics at the position, facing the camera.
    mrt::Ref<VE::GameObject> Target2D(const char* name, VE::Vector3 position)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        go->get_transform()->set_position(position);
        mrt::Ref<VE::PolygonCollider2D> square = go->AddComponent<VE::PolygonCollider2D>();
        // Corners at plus and minus 0.5 give the square the same outline as the 3D box, which lets
        // one test run the same pointer positions over both kinds.
        mrt::Ref<mrt::Array<VE::Vector2>> corners = mrt::Array<VE::Vector2>::New(4);
        (*corners)[0] = VE::Vector2(-0.5f, -0.5f);
        (*corners)[1] = VE::Vector2(0.5f, -0.5f);
        (*corners)[2] = VE::Vector2(0.5f, 0.5f);
        (*corners)[3] = VE::Vector2(-0.5f, 0.5f);
        square->set_points(corners);
        go->AddComponent<MouseReceiver>();
        return go;
    }
    // The pointer over the world point, the button as given, one dispatch.
    std::vector<std::string> Frame(VE::Vector3 world, bool down, bool held)
    {
        const VE::Vector3 screen = camera->WorldToScreenPoint(world);
        InputManager& input = GetInputManager();
        input.SetMousePosition(Vector2f(screen.x, screen.y));
        // Closes the previous input frame before the button changes, so an earlier press or
        // release is no longer new when this dispatch looks at it.
        input.InputEndFrame();
        if (down || held)
            input.SetKeyState(kMouseButton0KeyCode, true);
        // The button goes up only when neither flag is set. A press counts as new only if the
        // button was up before: (false, true) after (true, true) sets it down again and yields
        // Drag, not Down.
        if (!held)
        {
            if (!down)
                input.SetKeyState(kMouseButton0KeyCode, false);
        }
        VE::SendMouseEvents::DoSendMouseEvents(0);
        if (down && !held)
        {
            input.InputEndFrame();
            input.SetKeyState(kMouseButton0KeyCode, false);
        }
        return EngineTest::TakeCalls();
    }

    mrt::Ref<VE::Camera> camera;
    bool ownsInput = false;
    int previousWidth = 0;
    int previousHeight = 0;
};

using Strings = std::vector<std::string>;

// The same pointer sequences over 3D boxes and over 2D squares.
class SendMouseEventsKindTest : public SendMouseEventsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SendMouseEventsKindTest, PressAndReleaseOverOneObjectAndMovesBetweenObjects)
{
    const bool flat = GetParam();
    // The targets are one unit wide and three apart, covering x from -0.5 to 0.5 and from 2.5 to
    // 3.5, so the pointer is never over both.
    for (const auto& [name, x] : {std::pair<const char*, float>{"A", 0.0f}, {"B", 3.0f}})
        flat ? Target2D(name, VE::Vector3(x, 0, 5)) : Target(name, VE::Vector3(x, 0, 5));
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.Enter", "A.Over"}));
    // The frame of the press sends Down without Drag; Drag starts with the next frame in which the
    // button is still held.
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), true, true), (Strings{"A.Down", "A.Over"}));
    // Released over the object it was pressed on, so UpAsButton comes too, and before Up.
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.UpAsButton", "A.Up", "A.Over"}));
    EXPECT_EQ(Frame(VE::Vector3(3, 0, 5), false, false), (Strings{"A.Exit", "B.Enter", "B.Over"}));

    // Pressed on B, released over A: only the up goes to B.
    EXPECT_EQ(Frame(VE::Vector3(3, 0, 5), true, true), (Strings{"B.Down", "B.Over"}));
    // Drag stays with the pressed object even though the pointer has left it, while Enter and Over
    // follow the pointer. A gets no Down, as the button was already held.
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, true), (Strings{"B.Drag", "B.Exit", "A.Enter", "A.Over"}));
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"B.Up", "A.Over"}));
}

// The generator names the two runs by kind, so a failure shows Box3D or Square2D instead of an
// index.
INSTANTIATE_TEST_SUITE_P(SendMouseEvents, SendMouseEventsKindTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Square2D" : "Box3D"); });

TEST_F(SendMouseEventsTest, AUsedMouseFindsNoHitsAndTheObjectUnderItIsLeft)
{
    Target("A", VE::Vector3(0, 0, 5));
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.Enter", "A.Over"}));
    VE::SendMouseEvents::SetMouseMoved();
    // The pointer has not moved. The flag makes this dispatch skip its search for hits, which
    // looks the same as the pointer leaving A.
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.Exit"}));
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.Enter", "A.Over"})) << "the flag lasts one dispatch";
}
}

namespace SendMouseEventsCameraTestsFile
{
namespace VE = VezozEngine;
using Strings = std::vector<std::string>;

class SendMouseEventsCameraTest : public SendMouseEventsTestsFile::SendMouseEventsTest
{
};

TEST_F(SendMouseEventsCameraTest, ALaterCameraThatClearsTheBackgroundHidesAnEarlierCamerasHit)
{
    Target("A", VE::Vector3(0, 0, 5));
    // Placed exactly where A is: 3D and 2D hits are kept apart, so neither hides the other and
    // both objects get messages.
    Target2D("Q", VE::Vector3(0, 0, 5));
    camera->set_depth(0.0f);
    camera->set_clearFlags(VE::CameraClearFlags::Depth);
    mrt::Ref<VE::GameObject> other = NewGameObject("Away");
    // Turned away from the targets, so its own rays hit nothing. Whatever changes below comes from
    // its clear flags alone.
    other->get_transform()->set_rotation(VE::Quaternion::Euler(0, 180, 0));
    mrt::Ref<VE::Camera> away = other->AddComponent<VE::Camera>();
    // The higher depth puts this camera after the first one, and only a later camera can discard
    // an earlier hit.
    away->set_depth(1.0f);
    away->set_clearFlags(VE::CameraClearFlags::Depth);
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.Enter", "A.Over", "Q.Enter", "Q.Over"}))
        << "a camera that keeps the background";
    away->set_clearFlags(VE::CameraClearFlags::Skybox);
    // Skybox repaints the background over what the first camera drew, so its hits are dropped, 3D
    // and 2D alike, and both objects are left.
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"A.Exit", "Q.Exit"})) << "a camera that clears it";
}
}

namespace SendMouseEventsGUITestsFile
{
namespace VE = VezozEngine;
using Strings = std::vector<std::string>;

// A legacy screen-space element covering the whole screen.
class FullScreenElement : public GUIElement
{
    DECLARE_RUNTIME_TYPE(FullScreenElement, GUIElement)
public:
    explicit FullScreenElement(MemLabelId label) : GUIElement(label) {}
    void RenderGUIElement(const Rectf&, GlobalShaderState&) override {}
    // Returns the camera's whole rectangle, so any pointer position within the view is over the
    // element.
    Rectf GetScreenRect(const Rectf& cameraRect) override { return cameraRect; }
};
RUNTIME_TYPE_RECORD(FullScreenElement, &GUIElement::s_TypeRecord, "FullScreenElement", "", 920311, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

void RegisterElementType() { RegisterTypeWithModule(FullScreenElement::s_TypeRecord, "Core", ProduceHelper<FullScreenElement>); }
void FillElementOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterElementType); }
// Built during static initialisation, so the option filler is in place before the engine starts
// and the type can be added by name in the test.
const EngineTestSetup s_ElementSetup(&FillElementOptions);

class SendMouseEventsGUITest : public SendMouseEventsTestsFile::SendMouseEventsTest
{
};

// A camera with event mask 0 casts no rays but still hit-tests its GUI layer.
TEST_F(SendMouseEventsGUITest, ACameraWithEventMaskZeroStillHitTestsItsGUILayer)
{
    // Stands under the pointer as well, to show that with mask 0 the rays are really not cast.
    Target("A", VE::Vector3(0, 0, 5));
    camera->get_gameObject()->AddComponent<VE::GUILayer>();
    mrt::Ref<VE::GameObject> panel = NewGameObject("Panel");
    panel->AddComponent<SendMouseEventsTestsFile::MouseReceiver>();
    ::GameObject& nativePanel = *static_cast<::GameObject*>(panel->GetCachedPtr());
    Vezoz::Component* element = AddComponentByName(nativePanel, "FullScreenElement", nullptr);
    ASSERT_NE(element, nullptr);
    // The element is entered in the registry by hand, by its instance ID, so that the GUI layer's
    // hit test can find it.
    GetGUIElementRegistry().QueueAdd(element->GetInstanceID());
    ::Camera& nativeCamera = *static_cast<::Camera*>(camera->GetCachedPtr());
    nativeCamera.SetEventMask(0);
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"Panel.Enter", "Panel.Over"})) << "the GUI layer alone";
    nativeCamera.SetEventMask(0xFFFFFFFFu);
    // With every layer back in the mask, the panel only continues with Over, since it was already
    // entered, while A is entered for the first time.
    EXPECT_EQ(Frame(VE::Vector3(0, 0, 5), false, false), (Strings{"Panel.Over", "A.Enter", "A.Over"}));
    // The registry is global, so the entry is removed before the element is destroyed with its
    // panel.
    GetGUIElementRegistry().Clear();
}
}

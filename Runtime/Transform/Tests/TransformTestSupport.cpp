/*
 * Builds, observes and tears down the objects used by the transform tests. Static objects collect
 * registration functions, and the start options carry two hooks that run them when types and
 * messages are registered. Tests then create objects through MakeObject and remove them through
 * DestroyTree, mostly by way of the fixture's teardown. Events and registrations live in
 * function-local statics, so they exist as soon as anything asks for them.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(TestComponent, &Vezoz::Component::s_TypeRecord, "TestComponent", "", 910001, 0, 0);
RUNTIME_TYPE_RECORD(TestOtherComponent, &Vezoz::Component::s_TypeRecord, "TestOtherComponent", "", 910002, 0, 0);
RUNTIME_TYPE_RECORD(TestTransformKind, &Transform::s_TypeRecord, "TestTransformKind", "", 910003, 0, 0);

MessageIdentifier kMsgTestPing("OnTestPing", 0, nullptr);

std::vector<std::string>& TestComponent::Events()
{
    static std::vector<std::string> events;
    return events;
}

void TestComponent::AwakeAfterLoad(int mode)
{
    // A component on an object named A that wakes with mode 3 adds "awake A 3". Tests compare
    // these strings, so the format has to stay as it is.
    Events().push_back(std::string("awake ") + GetName() + " " + std::to_string(mode));
}

void TestComponent::Deactivate(int mode)
{
    Events().push_back(std::string("deactivate ") + GetName() + " " + std::to_string(mode));
}

namespace
{
    struct Registration
    {
        void (*registerTypes)();
        void (*registerMessages)();
    };
    // Registrars in other units are static objects whose order of construction across units is not
    // defined. Creating the list on first use ensures that it exists when the first of them runs.
    std::vector<Registration>& Registrations()
    {
        static std::vector<Registration> registrations;
        return registrations;
    }
}

// Just stores the two functions; they are called later by the hooks below. Either may be null,
// which the loops there check.
SceneTestTypeRegistrar::SceneTestTypeRegistrar(void (*registerTypes)(), void (*registerMessages)())
{
    Registrations().push_back(Registration{registerTypes, registerMessages});
}

namespace
{
    void PingHandler(void* receiver, int, MessageData&)
    {
        TestComponent* c = static_cast<TestComponent*>(receiver);
        // The count is raised before the tree is destroyed, because DestroyTree deletes this
        // component as well. Nothing may touch c after that call.
        ++c->pings;
        if (c->destroyOnPing)
            DestroyTree(c->GetGameObjectPtr());
    }

    void RegisterSceneTestTypes()
    {
        RegisterTypeWithModule(TestComponent::s_TypeRecord, "Core", ProduceHelper<TestComponent>);
        RegisterTypeWithModule(TestOtherComponent::s_TypeRecord, "Core", ProduceHelper<TestOtherComponent>);
        RegisterTypeWithModule(TestTransformKind::s_TypeRecord, "Core", ProduceHelper<TestTransformKind>);
        for (const Registration& r : Registrations())
            if (r.registerTypes)
                r.registerTypes();
    }

    void RegisterSceneTestMessages()
    {
        GetMessageHandler().RegisterMessageCallback(TestComponent::GetTypeStatic(), kMsgTestPing, PingHandler, nullptr);
        for (const Registration& r : Registrations())
            if (r.registerMessages)
                r.registerMessages();
    }

    void FillOptions(EngineStartOptions& options)
    {
        options.registerNativeTypes.push_back(&RegisterSceneTestTypes);
        options.registerMessageCallbacks.push_back(&RegisterSceneTestMessages);
    }
    const EngineTestSetup s_Setup(&FillOptions);

    void CaptureLog(void* userData, const LogEntry& entry, LogType, bool)
    {
        // A null message becomes an empty string, since a std::string must not be built from a
        // null pointer.
        static_cast<LogCapture*>(userData)->entries.push_back(
            LogCapture::Entry{entry.message ? entry.message : "", entry.mode, entry.instanceID});
    }

    void DestroyRecursively(Transform* t)
    {
        // Children go first, from last to first. The loop ends because each call takes its
        // transform out of the parent, which lowers the count.
        while (t->GetChildrenCount() > 0)
            DestroyRecursively(t->GetChild((int)t->GetChildrenCount() - 1));
        // The game object is fetched before anything is taken apart, as t itself is deleted
        // further down.
        GameObject* go = t->GetGameObjectPtr();
        t->RemoveFromParentForDestroy();
        // A transform without a game object has no component list to go through, so it is
        // destroyed directly.
        if (!go)
        {
            t->CleanupBeforeDestroy();
            DestroySingleObject(t);
            return;
        }
        go->MarkBeingDestroyed();
        while (go->GetComponentCount() > 0)
        {
            // The entry leaves the container before its component is deleted, so the list holds no
            // dangling pointer in between. The transform is one of these components, so t is
            // invalid once the loop has passed it.
            Vezoz::Component* c = go->GetComponentAtIndex(go->GetComponentCount() - 1);
            go->GetComponentContainerInternal().pop_back();
            c->CleanupBeforeDestroy();
            DestroySingleObject(c);
        }
        DestroySingleObject(go);
    }
}

GameObject* MakeObject(const char* name, GameObject* parent)
{
    GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
    go->SetName(name);
    Transform* t = CreateObjectOfType<Transform>(kMemBaseObject);
    t->Reset();
    // The transform must be attached before TransformOf can find it, and the object is already
    // active when it is placed under its parent.
    go->AddComponentInternal(t);
    go->Activate();
    if (parent)
        t->SetParent(&TransformOf(parent), Transform::kLocalPositionStays);
    return go;
}

Transform& TransformOf(GameObject* go) { return *go->QueryTransform(); }

void DestroyTree(GameObject* go)
{
    if (go)
        DestroyRecursively(go->QueryTransform());
}

// The mask with all 64 bits set asks for the changes of every system. The results are thrown away;
// clearing them is the purpose.
void DrainChanges()
{
    TransformChangeDispatch* d = GetTransformChangeDispatch();
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    d->GetAndClearChangedTransformsPair(~0ull, out, masks);
}

// The callback writes through this pointer, and the destructor unregisters with the same pair. A
// capture must therefore stay at its address while it lives.
LogCapture::LogCapture() { RegisterLogCallback(CaptureLog, this); }
LogCapture::~LogCapture() { UnregisterLogCallback(CaptureLog, this); }

// Whole messages are compared, so a differing full stop is enough to miss one.
int LogCapture::Count(const std::string& message) const
{
    int count = 0;
    for (const Entry& e : entries)
        count += e.message == message ? 1 : 0;
    return count;
}

void SceneTest::TearDown()
{
    // Ids are collected while all roots are alive, because destroying one tree can delete another
    // listed object. With Mover placed under Parent, the first pass destroys both, and the later
    // lookup of Mover's id finds nothing. A test that destroys a listed root itself must first
    // take it out of roots.
    std::vector<InstanceID> ids;
    for (GameObject* go : roots)
        ids.push_back(go->GetInstanceID());
    roots.clear();
    // Roots first; whatever was moved under another tree goes with it.
    for (int pass = 0; pass < 2; ++pass)
        for (InstanceID id : ids)
            if (GameObject* go = static_cast<GameObject*>(FindObjectInRegistry(id)))
                if (pass == 1 || go->QueryTransform()->GetParent() == nullptr)
                    DestroyTree(go);
    TestComponent::Events().clear();
}

// The tolerance is inclusive, so an eps of 0 demands equal components.
void ExpectNear(const Vector3f& a, const Vector3f& b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Expects unit quaternions, for which the dot product of equal rotations is 1 or -1.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float eps)
{
    // q and -q are the same rotation.
    const float d = std::fabs(Dot(a, b));
    EXPECT_NEAR(d, 1.0f, eps);
}

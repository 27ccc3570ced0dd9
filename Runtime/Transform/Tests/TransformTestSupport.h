#pragma once

// Game objects with transforms for the tests of this folder, a log capture
// and a component type that records what it is told. The type registry, the
// message handler and the dispatches are set up once per program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/Transform.h"

extern MessageIdentifier kMsgTestPing;

// The program sets the registry up once (type indices are assigned once):
// other units of this folder add their classes through a static registrar.
// registerTypes runs before the types are numbered, registerMessages after
// the message handler is initialised and before the message matrix is built.
struct SceneTestTypeRegistrar
{
    SceneTestTypeRegistrar(void (*registerTypes)(), void (*registerMessages)() = nullptr);
};

class TestComponent : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(TestComponent, Vezoz::Component)
public:
    explicit TestComponent(MemLabelId label) : Vezoz::Component(label) {}
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    // Every component's events in order, across objects.
    static std::vector<std::string>& Events();
    // Set: the handler of kMsgTestPing destroys the game object's tree.
    bool destroyOnPing = false;
    int pings = 0;
};

class TestOtherComponent : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(TestOtherComponent, Vezoz::Component)
public:
    explicit TestOtherComponent(MemLabelId label) : Vezoz::Component(label) {}
};

// A derived transform type for the type-filtered systems.
class TestTransformKind : public Transform
{
    DECLARE_RUNTIME_TYPE(TestTransformKind, Transform)
public:
    explicit TestTransformKind(MemLabelId label) : Transform(label) {}
};

// An active game object with a reset transform, optionally under a parent
// (keeping local values).
GameObject* MakeObject(const char* name, GameObject* parent = nullptr);
Transform& TransformOf(GameObject* go);
template<class T>
T* AddTestComponent(GameObject* go)
{
    T* c = CreateObjectOfType<T>(kMemBaseObject);
    go->AddComponentInternal(c);
    // As the component rules do after attaching.
    MessageData data;
    data.type = Vezoz::Component::GetTypeStatic();
    data.value.pointerValue = static_cast<Vezoz::Component*>(c);
    go->SendMessageAny(kMsgOnDidAddComponent, data);
    return c;
}
// Destroys the object, its components and its whole subtree.
void DestroyTree(GameObject* go);
// Collects every change since the last call so that tests start clean.
void DrainChanges();

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    struct Entry
    {
        std::string message;
        uint32_t mode;
        int32_t instanceID;
    };
    std::vector<Entry> entries;
    int Count(const std::string& message) const;
};

// Each test leaves no objects behind.
class SceneTest : public ::testing::Test
{
protected:
    void TearDown() override;
    std::vector<GameObject*> roots;
    GameObject* Root(const char* name)
    {
        roots.push_back(MakeObject(name));
        return roots.back();
    }
};

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f);
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float eps = 1e-4f);

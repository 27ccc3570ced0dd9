#pragma once

// Game objects with rigid bodies and colliders in the module's default
// scene on the recording kit, and a probe component that records the
// physics messages its game object receives.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationReports.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/Transform/Transform.h"

struct PhysicsMessageSeen
{
    std::string receiver;
    std::string message;
    Collider* other = nullptr;
    CollisionView collision;
    float force = 0.0f;
};

class PhysicsProbe : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(PhysicsProbe, Vezoz::Component)
public:
    explicit PhysicsProbe(MemLabelId label) : Vezoz::Component(label) {}
    // The messages the probe says it handles (supported-message bits).
    uint32_t GetSupportedMessages() override { return handled; }
    static std::vector<PhysicsMessageSeen>& Log();
    // Bits of the named messages.
    static uint32_t Bits(std::initializer_list<const MessageIdentifier*> messages);

    uint32_t handled = 0;
    std::function<void()> onVelocityChange;
    std::function<void(const PhysicsMessageSeen&)> onMessage;
};

// A probe that owns a joint: its break reports name it.
class PhysicsJointProbe : public PhysicsProbe, public PhysicsJointOwner
{
    DECLARE_RUNTIME_TYPE(PhysicsJointProbe, PhysicsProbe)
public:
    explicit PhysicsJointProbe(MemLabelId label) : PhysicsProbe(label) {}
    float GetJointLinearForceMagnitude() const override { return 12.5f; }
};

class PhysicsWorldTest : public PhysicsModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* MakeObject(const char* name, GameObject* parent = nullptr, Vector3f localPosition = Vector3f(0, 0, 0));
    template<class T>
    T* Add(GameObject* go)
    {
        return static_cast<T*>(AddComponentTo(go, T::GetTypeStatic()));
    }
    Vezoz::Component* AddComponentTo(GameObject* go, const RuntimeTypeRecord* type);
    PhysicsProbe* AddProbe(GameObject* go, uint32_t handled);
    void Step(float length = 0.02f) { manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), length); }
    static Transform& TransformOf(GameObject* go) { return *go->QueryComponent<Transform>(); }
    // A report script entry for the two colliders' shapes.
    kit3d::ScriptedReport Contact(Collider& a, Collider& b, uint32_t events);
    kit3d::ScriptedReport Trigger(Collider& trigger, Collider& other, uint32_t status);
    std::vector<std::string> Messages() const;

    PhysicsManager* manager = nullptr;
    PhysicsSceneData* scene = nullptr;
    std::vector<GameObject*> objects;

private:
    Object* m_PreviousManager = nullptr;
};

inline void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

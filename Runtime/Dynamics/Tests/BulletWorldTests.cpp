/*
 * Steps a physics world for real and checks where boxes come to rest and which collision messages
 * they send. Each test gets a fresh PhysicsManager in the manager slot, fills its default scene
 * through Box and advances it with Steps. Message tests read PhysicsProbe's shared log, which is
 * cleared before and after each test. The previous manager goes back into the slot once the test's
 * objects are gone.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace BulletWorldTestsFile
{
// The engine's own start-up runs the module on Bullet: components there
// really fall, rest and collide.
class BulletWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetKitPhysics(), nullptr);
        m_Previous = GetManagerFromSlotOrNull(kPhysicsManagerSlot);
        manager = CreateObjectOfType<PhysicsManager>(kMemManager);
        manager->Reset();
        SetManagerInSlot(kPhysicsManagerSlot, manager);
        PhysicsProbe::Log().clear();
    }
    void TearDown() override
    {
        // The newest object goes first, and all of them go while the test's manager still holds
        // the slot.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
        SetManagerInSlot(kPhysicsManagerSlot, m_Previous);
        DestroySingleObject(manager);
        PhysicsProbe::Log().clear();
    }
    // The Rigidbody is added before the collider, so that the new box finds its body at once;
    // without a body it stays a fixed obstacle.
    GameObject* Box(const char* name, Vector3f position, Vector3f size, bool body)
    {
        GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
        go->QueryComponent<Transform>()->SetPosition(position);
        objects.push_back(go);
        if (body)
            AddComponent(*go, Rigidbody::GetTypeStatic(), nullptr, nullptr);
        auto* box = static_cast<BoxCollider*>(AddComponent(*go, BoxCollider::GetTypeStatic(), nullptr, nullptr));
        box->SetSize(size);
        return go;
    }
    void Steps(int count)
    {
        // Fixed steps of 0.02 s: 50 of them simulate one second and 500 simulate ten.
        for (int i = 0; i < count; ++i)
            manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    }

    PhysicsManager* manager = nullptr;
    std::vector<GameObject*> objects;

private:
    Object* m_Previous = nullptr;
};

TEST_F(BulletWorldTest, AStackOfFiveBoxesRestsForTenSeconds)
{
    Box("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f), false);
    std::vector<GameObject*> stack;
    // The ground's top is at -0.5 + 0.5 = 0, so crate 0 fills y 0 to 1, crate 1 fills 1 to 2, and
    // the faces touch from the start.
    for (int i = 0; i < 5; ++i)
        stack.push_back(Box("Crate", Vector3f(0.0f, 0.5f + static_cast<float>(i), 0.0f), Vector3f(1.0f, 1.0f, 1.0f), true));
    Steps(500);
    for (int i = 0; i < 5; ++i)
    {
        const Vector3f p = stack[i]->QueryComponent<Transform>()->GetPosition();
        EXPECT_NEAR(p.y, 0.5f + static_cast<float>(i), 0.05f) << "crate " << i;
        EXPECT_NEAR(p.x, 0.0f, 0.05f) << "crate " << i;
        EXPECT_NEAR(p.z, 0.0f, 0.05f) << "crate " << i;
    }
}

TEST_F(BulletWorldTest, ABoxThatBouncesOffSendsEnterStaysAndExitInOrder)
{
    // A lively default material and a low bounce threshold: a short drop
    // bounces slowly enough to stay in touch for a few steps before it leaves.
    GetKitPhysics()->getMaterial(0)->setRestitution(0.9f);
    GetKitPhysics()->getMaterial(0)->setRestitutionCombineMode(kit3d::CombineMode::kMax);
    Box("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f), false);
    // The half size is 0.25, so the box starts only 0.02 above the ground. It lands at roughly 0.6
    // units a second, below the usual threshold of 2 but above the 0.05 set next, so it does
    // bounce.
    GameObject* ball = Box("Ball", Vector3f(0.0f, 0.27f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), true);
    PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle())->m_KitScene->setBounceThresholdVelocity(0.05f);
    auto* probe = static_cast<PhysicsProbe*>(AddComponent(*ball, PhysicsProbe::GetTypeStatic(), nullptr, nullptr));
    probe->handled = PhysicsProbe::Bits({&kMsgOnCollisionEnter, &kMsgOnCollisionStay, &kMsgOnCollisionExit});
    ball->UpdateSupportedMessages();
    std::vector<std::string> seen;
    // The log grows over the whole test, so seen is rebuilt after each step. The loop ends at the
    // first exit, before a second landing could add another enter, or after 60 steps.
    for (int i = 0; i < 60 && std::find(seen.begin(), seen.end(), "OnCollisionExit") == seen.end(); ++i)
    {
        Steps(1);
        seen.clear();
        for (const PhysicsMessageSeen& message : PhysicsProbe::Log())
            seen.push_back(message.message);
    }
    // The settings go back before the first ASSERT, which would return from the test and leave the
    // shared material changed for later tests.
    PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle())->m_KitScene->setBounceThresholdVelocity(2.0f);
    manager->ApplyDefaultMaterial();
    GetKitPhysics()->getMaterial(0)->setRestitutionCombineMode(kit3d::CombineMode::kAverage);

    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "OnCollisionEnter");
    EXPECT_EQ(seen.back(), "OnCollisionExit") << "the box left the ground";
    for (size_t i = 1; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen[i], "OnCollisionStay") << i;
}

TEST_F(BulletWorldTest, ABoxThatLandsKeepsSendingStays)
{
    Box("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f), false);
    // The crate falls 0.5 before it touches, which takes about 0.32 s or 16 steps. Of the 50 steps
    // some 34 remain, one for the enter and the rest for stays, hence the limit of 30.
    GameObject* crate = Box("Crate", Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), true);
    auto* probe = static_cast<PhysicsProbe*>(AddComponent(*crate, PhysicsProbe::GetTypeStatic(), nullptr, nullptr));
    probe->handled = PhysicsProbe::Bits({&kMsgOnCollisionEnter, &kMsgOnCollisionStay, &kMsgOnCollisionExit});
    crate->UpdateSupportedMessages();
    Steps(50);
    size_t enters = 0, stays = 0, exits = 0;
    for (const PhysicsMessageSeen& message : PhysicsProbe::Log())
    {
        enters += message.message == "OnCollisionEnter" ? 1 : 0;
        stays += message.message == "OnCollisionStay" ? 1 : 0;
        exits += message.message == "OnCollisionExit" ? 1 : 0;
    }
    EXPECT_EQ(enters, 1u);
    EXPECT_EQ(exits, 0u);
    EXPECT_GT(stays, 30u);
    EXPECT_EQ(PhysicsProbe::Log().front().message, "OnCollisionEnter");
}
}

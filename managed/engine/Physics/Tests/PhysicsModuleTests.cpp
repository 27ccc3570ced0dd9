#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationReports.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "managed/engine/Physics/Physics.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace PhysicsModuleTestsFile
{
namespace VE = VezozEngine;

class PhysicsModuleApiTest : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        previous = GetManagerFromSlotOrNull(kPhysicsManagerSlot);
        manager = CreateObjectOfType<PhysicsManager>(kMemManager);
        manager->Reset();
        SetManagerInSlot(kPhysicsManagerSlot, manager);
        ReleasePhysicsScriptingCaches();
    }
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
        if (body)
            AddComponent(*go, Rigidbody::GetTypeStatic(), nullptr, nullptr);
        return static_cast<BoxCollider*>(AddComponent(*go, BoxCollider::GetTypeStatic(), nullptr, nullptr));
    }
    CollisionRecord Record(BoxCollider& a, BoxCollider& b, int contacts)
    {
        CollisionRecord record;
        record.events = kit3d::kPairNotifyTouchFound;
        record.colliders[0] = &a;
        record.colliders[1] = &b;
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
    static mrt::Ref<VE::Collision> Managed(const CollisionRecord& record)
    {
        return mrt::As<VE::Collision>(mrt::Ref<mrt::Object>(ConvertCollisionToManaged(record).Get()));
    }

    PhysicsManager* manager = nullptr;
    Object* previous = nullptr;
    std::vector<GameObject*> objects;
};

TEST_F(PhysicsModuleApiTest, TheClassTableFillsWithoutAReport)
{
    ReleasePhysicsScriptingClasses();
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
    EXPECT_FLOAT_EQ(first->m_RelativeVelocity.y, -2.0f);
    EXPECT_FLOAT_EQ(first->m_Impulse.y, 4.0f);
    EXPECT_EQ(first->m_ContactCount, 3);
    ASSERT_TRUE(first->m_LegacyContacts);
    EXPECT_FALSE(first->m_ReusedContacts);
    EXPECT_EQ(first->m_LegacyContacts->Length(), 3);
    EXPECT_EQ((*first->m_LegacyContacts)[0].m_ThisColliderInstanceID, a->GetInstanceID());
    EXPECT_FLOAT_EQ((*first->m_LegacyContacts)[0].m_Normal.y, 1.0f);
    EXPECT_FALSE(first->m_Rigidbody) << "the other side is static";

    record.flipped = 1;
    mrt::Ref<VE::Collision> second = Managed(record);
    EXPECT_FLOAT_EQ(second->m_RelativeVelocity.y, 2.0f);
    EXPECT_EQ((*second->m_LegacyContacts)[0].m_ThisColliderInstanceID, b->GetInstanceID());
    EXPECT_EQ((*second->m_LegacyContacts)[0].m_OtherColliderInstanceID, a->GetInstanceID());
    EXPECT_FLOAT_EQ((*second->m_LegacyContacts)[0].m_Normal.y, -1.0f);
    EXPECT_TRUE(second->m_Rigidbody);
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
    EXPECT_EQ(first->m_ReusedContacts->Length(), 64);
    EXPECT_EQ(first->m_ContactCount, 10);
    mrt::Ref<VE::Collision> second = Managed(Record(*a, *b, 70));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->m_ReusedContacts->Length(), 70);
    EXPECT_EQ(second->m_ContactCount, 70);
    manager->m_ReuseCollisionCallbacks = false;
}
}

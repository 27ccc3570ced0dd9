#pragma once

// The running engine's 2D physics manager with its default scene, game
// objects with transforms, and a rigid body standing in for the component:
// it owns a solver body in its scene and counts what the manager asks of it.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

struct Physics2DLog
{
    Physics2DLog() { RegisterLogCallback(&Physics2DLog::Record, this); }
    ~Physics2DLog() { UnregisterLogCallback(&Physics2DLog::Record, this); }
    Physics2DLog(const Physics2DLog&) = delete;
    Physics2DLog& operator=(const Physics2DLog&) = delete;

    static void Record(void* self, const LogEntry& entry, LogType type, bool)
    {
        auto* log = static_cast<Physics2DLog*>(self);
        std::lock_guard<std::mutex> lock(log->mutex);
        if (type != kLogTypeWarning && type != kLogTypeLog)
            log->errors.push_back(entry.message ? entry.message : "");
    }

    std::mutex mutex;
    std::vector<std::string> errors;
};

class TestRigidbody : public Rigidbody2DLink
{
public:
    TestRigidbody(PhysicsSceneData2D& scene, Transform& transform, RigidbodyType2D type, bool awake);
    ~TestRigidbody() override;

    void RefreshAfterTeleport() override { ++teleports; }
    void RefreshJoints() override { ++jointRefreshes; }
    void UpdateAncestorRigidbody() override { m_Ancestor = ancestorAfterParentChange; }

    int teleports = 0;
    int jointRefreshes = 0;
    Rigidbody2DLink* ancestorAfterParentChange = nullptr;
};

class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a transform, optionally under a parent
    // (keeping its local values).
    GameObject* MakeObject(const char* name, GameObject* parent = nullptr, Vector3f localPosition = Vector3f(0, 0, 0));
    TestRigidbody* AddBody(GameObject* go, RigidbodyType2D type = kRigidbodyDynamic, bool awake = true,
                      RigidbodyInterpolation2D interpolate = kInterpolateNone);
    static Transform& TransformOf(GameObject* go) { return *go->QueryComponent<Transform>(); }

    PhysicsManager2D* manager = nullptr;
    Physics2DSettings* settings = nullptr;
    PhysicsSceneData2D* scene = nullptr;
    std::vector<GameObject*> objects;
    std::vector<TestRigidbody*> bodies;

private:
    bool m_OwnsSettings = false;
};

inline void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

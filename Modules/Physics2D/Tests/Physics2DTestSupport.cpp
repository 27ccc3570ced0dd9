/*
 * Supplies the shared fixture and a light rigid body for the 2D physics tests, all working on the
 * manager's one default scene. Setup resets the settings and demands an empty scene; teardown
 * removes bodies, then game objects, then leftover interpolation state. Because tests share that
 * scene, anything left behind would make the next test's setup fail or change its result.
 */
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"

#include <algorithm>

#include "testing/EngineTestEnvironment.h"

namespace
{
void NoAdditions(EngineStartOptions&) {}
// A static object, so the engine environment is set up without any test asking for it, with no
// extra start options.
const EngineTestSetup s_Setup(&NoAdditions);
}

TestRigidbody::TestRigidbody(PhysicsSceneData2D& scene, Transform& transform, RigidbodyType2D type, bool awake)
    : Rigidbody2DLink(&transform)
{
    m_BodyType = type;
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    b2::b2BodyDef def;
    // Any type other than dynamic or kinematic becomes a static body.
    def.type = type == kRigidbodyDynamic ? b2::b2_dynamicBody
               : type == kRigidbodyKinematic ? b2::b2_kinematicBody
                                             : b2::b2_staticBody;
    def.position = b2::b2Vec2(position.x, position.y);
    def.angle = GetZAngle(rotation);
    def.awake = awake;
    // The manager's tests move bodies by their velocities alone.
    def.gravityScale = 0.0f;
    m_Body = scene.GetWorld()->CreateBody(&def);
    // All three poses start equal, so interpolation has no movement to show at first. The solver
    // body keeps only x, y and the z angle; the full position and rotation live here.
    m_Pose.current = m_Pose.previous = m_Pose.interpolated = Pose2D{position, rotation};
}

// This runs before the base destructor, while m_Scene still names the world that must destroy the
// solver body.
TestRigidbody::~TestRigidbody()
{
    // The base leaves the scene and the manager.
    if (m_Scene != nullptr && m_Scene->GetWorld() != nullptr && m_Body != nullptr)
        m_Scene->GetWorld()->DestroyBody(m_Body);
}

void Physics2DTest::SetUp()
{
    manager = GetPhysicsManager2D();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->CallbacksRegistered());
    settings = GetPhysics2DSettingsPtr();
    // Settings are created only when the project has none, and only then does teardown destroy
    // them.
    if (settings == nullptr)
    {
        settings = CreatePhysics2DSettings();
        m_OwnsSettings = true;
    }
    settings->Reset();
    scene = manager->GetDefaultPhysicsScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsEmpty());
    manager->ClearTransformChanges();
}

void Physics2DTest::TearDown()
{
    // Children first, so that no body outlives the transform it names.
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
        delete *it;
    bodies.clear();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectHighLevel(*it, true);
    objects.clear();
    // GoogleTest runs teardown even after a failed assertion in setup, so these pointers may still
    // be null.
    if (manager != nullptr)
        manager->ClearTransformChanges();
    if (scene != nullptr)
    {
        scene->m_InterpolationPoses.clear();
        scene->m_InterpolationDirty = true;
        scene->m_LastStepLength = 0.0f;
    }
    if (settings != nullptr)
        settings->Reset();
    if (m_OwnsSettings)
        DestroyPhysics2DSettings();
}

GameObject* Physics2DTest::MakeObject(const char* name, GameObject* parent, Vector3f localPosition)
{
    GameObject* go = CreateGameObject(name, true, 0, "Transform", nullptr);
    if (parent != nullptr)
        TransformOf(go).SetParent(&TransformOf(parent), Transform::kLocalPositionStays);
    // Set after parenting, so the position is relative to the parent.
    TransformOf(go).SetLocalPosition(localPosition);
    // Parents must exist before their children, so destroying this list backwards removes children
    // first.
    objects.push_back(go);
    return go;
}

TestRigidbody* Physics2DTest::AddBody(GameObject* go, RigidbodyType2D type, bool awake, RigidbodyInterpolation2D interpolate)
{
    TestRigidbody* body = new TestRigidbody(*scene, TransformOf(go), type, awake);
    body->m_Interpolate = interpolate;
    manager->RegisterRigidbody(*body, *scene, true);
    bodies.push_back(body);
    return body;
}

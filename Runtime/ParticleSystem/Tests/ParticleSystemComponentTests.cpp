/*
 * Drives whole particle system components through a fixture that supplies systems, objects,
 * simulated frames and a clock the tests move by hand. The tests cover playing, culling,
 * deactivation, stop actions, hierarchy changes, the settings that rule out the analytic mode, and
 * ties to a mesh or a renderer's reference. A system being updated sits in a global list and
 * reports index -1 once it has left, so many checks pair that index with the play state. Destroy
 * calls and log entries are caught by hooks that write to globals, which the test using them
 * clears first and unhooks at the end.
 */
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

#include <string>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleModule.h"

// This file's own names: its test program compiles as one unit.
TEST_F(ParticleSystemTest, ACulledSystemCatchesUpWhenSeenAgainOrStops)
{
    ParticleSystem& system = MakeSystem();
    system.GetModules().shape.enabled = false;
    system.GetSettings().cullingMode = 1;
    system.Play();
    Frames(2, 0.05f);
    const float cycleBefore = system.GetState().cycleTime;
    // Culling takes the system off the update list, so nothing advances it until Uncull works out
    // the missed time from the clock.
    system.Cull();
    EXPECT_EQ(-1, system.GetListIndex());
    EXPECT_TRUE(system.GetState().culled);
    // Seven seconds unseen in a loop of five: two of them are caught up.
    time.gameTime += 7.0;
    system.Uncull();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_NE(-1, system.GetListIndex());
    // Whole loops are dropped, as 7 modulo 5 leaves 2 seconds to simulate. A cycle time of 0.1
    // before culling would end near 2.1, and the fmod keeps the expectation right should the sum
    // pass 5.
    EXPECT_NEAR(std::fmod(cycleBefore + 2.0f, 5.0f), system.GetState().cycleTime, 0.05f);
    EXPECT_GT(system.GetScriptParticleCount(), 0);

    // A system that does not loop and whose life ran out while unseen stops.
    ParticleSystem& once = MakeSystem("Once");
    once.GetSettings().looping = false;
    once.GetSettings().cullingMode = 1;
    once.Play();
    once.Cull();
    // 20 seconds exceed the duration of 5 plus the particle lifetime of 5, so no particle could
    // still be alive and there is nothing to catch up.
    time.gameTime += 20.0;
    once.Uncull();
    EXPECT_TRUE(once.IsStopped());
    EXPECT_TRUE(once.GetState().needsRestart);
    EXPECT_EQ(0, once.GetScriptParticleCount());
}

namespace ParticleSystemComponentTestsFile
{

// The destroy hook is a plain function pointer without user data, so calls are recorded in a
// global. It outlives a test and must be cleared before use.
std::vector<std::pair<Object*, float>> s_Destroyed;
void RecordDestroy(Object* object, float delay)
{
    // The call is recorded but not carried out, so the object still exists when the test compares
    // its address.
    s_Destroyed.push_back({object, delay});
}

std::vector<std::string> s_Errors;
void CaptureLog(void*, const LogEntry& entry, LogType, bool)
{
    // A std::string must not be built from a null pointer, hence the empty text for an entry
    // without a message.
    s_Errors.push_back(entry.message != nullptr ? entry.message : "");
}

// A system that has nothing left to do once its single pass has run.
void MakeShortLived(ParticleSystem& system, std::int32_t stopAction)
{
    system.GetSettings().looping = false;
    // At 0.05 seconds the single pass ends inside one frame of 0.1, and with a rate of 0 no
    // particles are born that would keep the system going.
    system.GetSettings().lengthInSec = 0.05f;
    system.GetSettings().stopAction = stopAction;
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
}

TEST_F(ParticleSystemTest, StopActionsRunOnceTheLastParticleIsGone)
{
    // The hook is global, so the installed function is kept and put back at the end. Otherwise
    // later tests would go on recording instead of destroying.
    const ParticleSystemDestroyFunction installed = GetParticleSystemDestroyFunction();
    SetParticleSystemDestroyFunction(&RecordDestroy);
    RegisterLogCallback(&CaptureLog, nullptr);
    s_Destroyed.clear();
    s_Errors.clear();

    ParticleSystem& none = MakeSystem("None");
    ParticleSystem& deactivate = MakeSystem("Deactivate");
    ParticleSystem& destroy = MakeSystem("Destroy");
    ParticleSystem& message = MakeSystem("Message");
    ParticleSystem& unknown = MakeSystem("Unknown");
    ParticleSystem& child = MakeSystem("SubEmitter");
    none.GetModules().sub.enabled = true;
    none.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&child), kSubEmitterDeath});
    // Paired by index with the systems on the next line. 7 matches no known action and should only
    // log. The sub-emitter asks for destruction (2) just as Destroy does, yet a single destroy
    // call is expected, because a sub-emitter's own stop action must not run.
    const std::int32_t actions[] = {0, 1, 2, 3, 7, 2};
    ParticleSystem* systems[] = {&none, &deactivate, &destroy, &message, &unknown, &child};
    for (int i = 0; i < 6; ++i)
    {
        MakeShortLived(*systems[i], actions[i]);
        systems[i]->Play();
    }
    // A sub-emitter is updated by its parent, here by hand.
    ParticleSystem::UpdateImmediate(child, 0, 0, 0.1f);
    // Three finished systems side by side: each swapped one is examined too.
    Frame(0.1f);
    // Leaving the list does not depend on the action: systems with none, an unknown one or a
    // skipped one must be gone as well.
    for (ParticleSystem* s : systems)
        EXPECT_EQ(-1, s->GetListIndex()) << s->GetGameObject().GetName();
    EXPECT_TRUE(none.GetGameObject().IsActive());
    EXPECT_FALSE(deactivate.GetGameObject().IsActive());
    ASSERT_EQ(1u, s_Destroyed.size());
    EXPECT_EQ(&destroy.GetGameObject(), s_Destroyed[0].first);
    EXPECT_EQ(-100.0f, s_Destroyed[0].second);
    EXPECT_EQ(1, StoppedMessages()[message.GetInstanceID()]);
    EXPECT_EQ(0, StoppedMessages()[none.GetInstanceID()]);
    // CaptureLog stores entries of every log type, so only the exact text is counted. It should
    // appear once, for action 7.
    int unexpected = 0;
    for (const std::string& e : s_Errors)
        unexpected += e == "Unexpected ParticleSystemStopAction" ? 1 : 0;
    EXPECT_EQ(1, unexpected);

    UnregisterLogCallback(&CaptureLog, nullptr);
    SetParticleSystemDestroyFunction(installed);
}

TEST_F(ParticleSystemTest, AStopActionThatDestroysAnotherListedSystemLeavesTheWalkSound)
{
    // Deactivating the parent stops the child system the walk has not
    // reached yet.
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& child = MakeSystem("Child", &parent.GetGameObject());
    // Only the parent is made short-lived. The child would go on looping, so its leaving the list
    // and its empty particle count come from the parent's deactivation in the middle of the update
    // walk.
    MakeShortLived(parent, 1);
    child.Play();
    parent.Play();
    Frame(0.1f);
    EXPECT_FALSE(parent.GetGameObject().IsActive());
    EXPECT_EQ(-1, child.GetListIndex());
    EXPECT_EQ(-1, parent.GetListIndex());
    EXPECT_EQ(0u, child.GetParticleCount());
}

TEST_F(ParticleSystemTest, PlayOnAnInactiveObjectChangesNothing)
{
    ParticleSystem& system = MakeSystem();
    system.GetGameObject().Deactivate(0);
    // Play has to look at the object before it touches any state. If it set the play state or
    // joined the list first, an inactive system would be left half started.
    system.Play();
    EXPECT_EQ(-1, system.GetListIndex());
    EXPECT_EQ(0u, system.GetState().playState);
}

TEST_F(ParticleSystemTest, PlayingAgainRestartsTheCycleAndKeepsTheParticles)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    // 30 frames of 0.05 make about 1.5 seconds, past the 1 second asserted below but well inside
    // the 5 second cycle. The loop count would still be 0 here, so a 3 is planted to make its
    // reset visible.
    Frames(30, 0.05f);
    const size_t count = system.GetParticleCount();
    const std::int32_t seed = system.GetSettings().randomSeed;
    ASSERT_GT(count, 0u);
    ASSERT_GT(system.GetState().cycleTime, 1.0f);
    system.GetState().loopCount = 3;
    // Playing a system that already plays rewinds its cycle and changes its seed but leaves live
    // particles alone. It must not enter the list a second time, or it would be updated twice a
    // frame.
    system.Play();
    EXPECT_EQ(0.0f, system.GetState().cycleTime);
    EXPECT_EQ(0, system.GetState().loopCount);
    EXPECT_NE(seed, system.GetSettings().randomSeed);
    EXPECT_EQ(count, system.GetParticleCount());
    int listed = 0;
    const dynamic_array<ParticleSystem*>& systems = *ParticleSystem::GetSystemList();
    for (ParticleSystem* s : systems)
        listed += s == &system ? 1 : 0;
    EXPECT_EQ(1, listed);
}

TEST_F(ParticleSystemTest, ACulledSystemStopsPlayingWithItsLifeByTime)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.Play();
    // The flag and the start time are set directly, without Cull, so that the elapsed time is
    // known exactly and IsPlaying has only the clock to judge by.
    system.GetState().culled = true;
    system.GetState().startTime = time.gameTime;
    EXPECT_TRUE(system.IsPlaying());
    // Duration 5 plus lifetime 5 have passed.
    time.gameTime += 10.5;
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_TRUE(system.IsStopped());
    // The play state still reads 1: for a culled system both queries answer from the elapsed time
    // and write nothing back.
    EXPECT_EQ(1u, system.GetState().playState);
    system.GetState().culled = false;
}

TEST_F(ParticleSystemTest, DeactivatingStopsAndClears)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    Frames(10, 0.05f);
    ASSERT_GT(system.GetParticleCount(), 0u);
    // Particles must vanish within this call, as no frame follows in which they could age out.
    system.GetGameObject().Deactivate(0);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(0u, system.GetState().playState);
    EXPECT_EQ(-1, system.GetListIndex());
}

TEST_F(ParticleSystemTest, PlayHierarchyPlaysEverySystemBelowButTheSubEmitters)
{
    ParticleSystem& root = MakeSystem("Root");
    GameObject* plain = MakeObject("Plain", &root.GetGameObject());
    ParticleSystem& deep = MakeSystem("Deep", plain);
    ParticleSystem& sub = MakeSystem("Sub", &root.GetGameObject());
    root.GetModules().sub.enabled = true;
    root.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&sub)});
    // Switching each object off and on with playOnAwake false leaves its system stopped, so
    // whatever plays later was started by PlayHierarchy.
    for (ParticleSystem* s : {&root, &deep, &sub})
    {
        s->GetSettings().playOnAwake = false;
        s->GetGameObject().Deactivate(0);
        s->GetGameObject().Activate();
        ASSERT_EQ(0u, s->GetState().playState);
    }
    // With false, only the system on the given transform starts.
    ParticleSystem::PlayHierarchy(*root.GetGameObject().QueryTransform(), false);
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_FALSE(deep.IsPlaying());
    // With true, the walk passes through Plain, which has no system, and still reaches Deep. Sub
    // is left out because root lists it as a sub-emitter, and those are driven by their parent.
    ParticleSystem::PlayHierarchy(*root.GetGameObject().QueryTransform(), true);
    EXPECT_TRUE(deep.IsPlaying());
    EXPECT_FALSE(sub.IsPlaying());
}

TEST_F(ParticleSystemTest, HierarchyChangesCopyPlayOnAwakeToTheSystemsBelow)
{
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& child = MakeSystem("Child", &root.GetGameObject());
    GameObject* plain = MakeObject("Plain", &root.GetGameObject());
    ParticleSystem& belowPlain = MakeSystem("BelowPlain", plain);
    root.GetSettings().playOnAwake = false;
    child.GetSettings().playOnAwake = true;
    belowPlain.GetSettings().playOnAwake = true;
    // Below a transform without a system nothing changes.
    Transform* plainTransform = plain->QueryTransform();
    // The call takes an array of transforms and its length, so the address of one pointer serves
    // as an array of one.
    ParticleSystem::HierarchyChanged(&plainTransform, 1);
    EXPECT_TRUE(belowPlain.GetSettings().playOnAwake);
    Transform* rootTransform = root.GetGameObject().QueryTransform();
    // Root's false replaces the child's true. The copying ends at Plain, unlike PlayHierarchy,
    // which goes on through objects without a system.
    ParticleSystem::HierarchyChanged(&rootTransform, 1);
    EXPECT_FALSE(child.GetSettings().playOnAwake);
    // A child without a system is skipped with its subtree.
    EXPECT_TRUE(belowPlain.GetSettings().playOnAwake);
}

TEST_F(ParticleSystemTest, TheRenderersReferenceKeepsStorageAndModulesAlive)
{
    ParticleSystem& system = MakeSystem();
    system.Play();
    Frames(10, 0.05f);
    ParticleStorage* storage = &system.GetParticles();
    const size_t capacity = storage->GetCapacity();
    ASSERT_GT(capacity, 0u);
    // This plays the renderer's part. Destroying the system gives up only the system's own
    // reference, so one must remain afterwards.
    storage->AddReference();
    DestroyObjectHighLevel(&system, true);
    // Still the renderer's to read (the sanitizer build sees any early free).
    EXPECT_EQ(1, storage->GetReferenceCount());
    EXPECT_EQ(capacity, storage->GetCapacity());
    // Multiplying by 0 forces a real read of the array without depending on the position: any
    // finite value passes, while infinity or NaN would not.
    EXPECT_EQ(0.0f, storage->Get(ParticleStorage::kPositionX)[0] * 0.0f);
    // This is the last reference, so the storage is freed here and must not be used afterwards.
    ParticleStorage::Release(storage, kMemBaseObject);
}

TEST_F(ParticleSystemTest, TheAnalyticModeQualifiesByTheSettings)
{
    ParticleSystem& system = MakeSystem();
    EXPECT_TRUE(system.ProceduralCheck());
    struct Case
    {
        const char* what;
        void (*change)(ParticleSystemReadOnlyState&, ParticleSystemModules&);
    };
    // Each entry makes one kind of change to settings that otherwise qualify. The lambdas capture
    // nothing, which is what lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"world space", [](ParticleSystemReadOnlyState& s, ParticleSystemModules&) { s.moveWithTransform = 1; }},
        {"a stop action", [](ParticleSystemReadOnlyState& s, ParticleSystemModules&) { s.stopAction = 3; }},
        {"rate over distance",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.emission.data.rateOverDistance.Reset(MinMaxCurveMode::Constant, 1.0f); }},
        {"external forces", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.externalForces.enabled = true; }},
        {"clamp velocity", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.clampVelocity.enabled = true; }},
        {"rotation by speed", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.rotationBySpeed.enabled = true; }},
        {"collision", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.collision.enabled = true; }},
        {"trigger", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.trigger.enabled = true; }},
        {"sub-emitters", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.sub.enabled = true; }},
        {"noise", [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.noise.enabled = true; }},
        {"arc mode on type 4",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.shape.type = 4; m.shape.arc.mode = 1; }},
        {"arc mode on type 8",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.shape.type = 8; m.shape.arc.mode = 2; }},
        {"arc mode on type 10",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.shape.type = 10; m.shape.arc.mode = 3; }},
        {"arc mode on type 17",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.shape.type = 17; m.shape.arc.mode = 1; }},
        {"an orbital velocity",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.velocity.enabled = true; m.velocity.orbitalY.Reset(MinMaxCurveMode::Constant, 1.0f); }},
        {"a radial velocity",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.velocity.enabled = true; m.velocity.radial.Reset(MinMaxCurveMode::Constant, 2.0f); }},
        {"a force per frame",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.force.enabled = true; m.force.randomizePerFrame = true; }},
        {"a gravity modifier of two constants",
         [](ParticleSystemReadOnlyState&, ParticleSystemModules& m) { m.initial.gravityModifier.Reset(MinMaxCurveMode::TwoConstants, 1.0f); }},
    };
    // Settings and modules are made anew for each case and asserted to qualify first, so a refusal
    // can come only from the change just applied and not from an earlier case.
    for (const Case& c : cases)
    {
        ParticleSystemReadOnlyState settings;
        ParticleSystemModules modules;
        ASSERT_TRUE(ParticleSystem::ProceduralCheck(settings, modules));
        c.change(settings, modules);
        EXPECT_FALSE(ParticleSystem::ProceduralCheck(settings, modules)) << c.what;
    }
    // The arc mode only matters for the arc shapes.
    ParticleSystemReadOnlyState settings;
    ParticleSystemModules modules;
    // Type 5 still qualifies with arc mode 1, the same mode that rules out types 4 and 17 above.
    modules.shape.type = 5;
    modules.shape.arc.mode = 1;
    EXPECT_TRUE(ParticleSystem::ProceduralCheck(settings, modules));
}

} // namespace ParticleSystemComponentTestsFile

namespace ParticleSystemComponentTestsFile
{

TEST_F(ParticleSystemTest, APlayingSystemHearsOfChildrenJoiningItsTransform)
{
    EXPECT_NE(0u, ParticleSystem::GetTRSInterestMask());
    ParticleSystem& root = MakeSystem("Root");
    root.GetSettings().playOnAwake = false;
    ParticleSystem& child = MakeSystem("Child");
    child.GetSettings().playOnAwake = true;
    // A stopped system does not listen.
    root.GetGameObject().Deactivate(0);
    // Since playOnAwake is false, activating the object again leaves root stopped.
    root.GetGameObject().Activate();
    child.GetGameObject().QueryTransform()->SetParent(root.GetGameObject().QueryTransform());
    EXPECT_TRUE(child.GetSettings().playOnAwake);
    // The child is detached so that the next SetParent is a real change of parent and gives notice
    // again.
    child.GetGameObject().QueryTransform()->SetParent(nullptr);
    // Playing is what makes root listen. The same SetParent call that had no effect before now
    // copies root's false to the child.
    root.Play();
    child.GetGameObject().QueryTransform()->SetParent(root.GetGameObject().QueryTransform());
    EXPECT_FALSE(child.GetSettings().playOnAwake);
}

} // namespace ParticleSystemComponentTestsFile

namespace ParticleSystemComponentTestsFile
{

// A system emitting from a mesh hears the mesh through its users list: an
// edit rebuilds the triangle table, a destroyed mesh is forgotten before
// its memory goes.
TEST_F(ParticleSystemTest, TheMeshShapeFollowsEditsAndDeletionOfItsMesh)
{
    // The corners form a unit square. The first index list covers half of it and the second all of
    // it, so the total weight, being the triangle area, should go from 0.5 to 1.0.
    const Vector3f quad[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    const std::uint32_t one[] = {0, 1, 2};
    const std::uint32_t two[] = {0, 1, 2, 0, 2, 3};
    Mesh* mesh = CreateObjectOfType<Mesh>();
    mesh->SetVertices(quad, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(one, 3, 0, kMeshTopologyTriangles, 0, 0);
    mesh->SetIsReadable(true);

    ParticleSystem& system = MakeSystem();
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    // Waking turns the stored reference into cachedMesh and builds the triangle table. The checks
    // on edits and deletion below need that link in place.
    system.AwakeAfterLoad(kActivateAwakeFromLoad);
    ASSERT_EQ(mesh, shape.cachedMesh);
    EXPECT_EQ(1u, shape.primitiveTable.size());
    EXPECT_FLOAT_EQ(0.5f, shape.totalWeight);

    // Nothing is called on the system after this, so the edit itself has to reach the shape and
    // rebuild its table.
    mesh->SetIndices(two, 6, 0, kMeshTopologyTriangles, 0, 0);
    EXPECT_EQ(2u, shape.primitiveTable.size());
    EXPECT_FLOAT_EQ(1.0f, shape.totalWeight);
    // An edit of another mesh leaves the table alone.
    Mesh* other = CreateObjectOfType<Mesh>();
    other->SetVertices(quad, 3);
    EXPECT_EQ(2u, shape.primitiveTable.size());
    DestroySingleObject(other);

    // From here on the local pointer dangles. The shape must have dropped its own copy by the time
    // this call returns, since the next emission would otherwise follow it into freed memory.
    DestroySingleObject(mesh);
    EXPECT_EQ(nullptr, shape.cachedMesh);
    // The next emission finds no source: nothing read from the freed mesh.
    system.Play();
    Frames(2, 0.05f);
    EXPECT_TRUE(shape.primitiveTable.empty());
}

} // namespace ParticleSystemComponentTestsFile

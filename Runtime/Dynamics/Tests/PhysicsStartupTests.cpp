/*
 * Drives the physics module through start-up, stepping and shutdown, mostly on a recording kit
 * that notes each call as text and can be told to refuse objects. Start and Stop from the fixture
 * bracket the module's life, and tests clear the call record between phases so that each
 * comparison covers one phase only. The scene registry, the loop callbacks and the change handles
 * are global state that has to follow the same cycle. Further tests cover the task dispatcher, the
 * wait for a step and the error log. The last test steps a real simulation on the engine's own
 * kit.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/Argv.h"

// Both handles are -1 while the transform system is not registered, which is how the tests tell
// start-up from shutdown.
extern TransformChangeSystemHandle gColliderChangeHandle_S;
extern TransformChangeSystemHandle gBodyPhysisAnimationHandle;

namespace PhysicsStartupTestsFile
{
// The player loop entries that must have a callback after start-up and none after shutdown.
const char* const kLoopSystems[] = {"FixedUpdate/PhysicsFixedUpdate", "PreUpdate/PhysicsUpdate",
                                    "EarlyUpdate/PhysicsResetInterpolatedTransformPosition"};

bool LoopCallbackSet(const char* system)
{
    return GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(system)) != nullptr;
}

class PhysicsStartupTest : public PhysicsModuleTest
{
};

TEST_F(PhysicsStartupTest, StartUpBringsTheKitUpInOrderAndShutdownReleasesItInReverse)
{
    // As at the process's first start-up.
    GetPhysicsSceneRegistry().nextScene = 0;
    Start();
    // The whole list is compared, so an extra, missing or reordered call fails. The order carries
    // dependencies: the foundation comes before the physics object, and that one before the scene
    // and material made from it.
    const std::vector<std::string> expectedUp = {
        "createFoundation 0x01000000",
        "foundation.setErrorLevel 0xFFFFFF7D",
        "createPhysics 0x03040200 scale 1 1000 10 untracked nopvd",
        "initExtensions",
        "createCooking 0x03040200",
        "physics.registerHeightFields unified",
        "physics.createScene flags 0x00010204 broadphase 0",
        "scene.setFrictionType 0",
        "physics.createMaterial 1 1 0.01",
    };
    EXPECT_EQ(kit.Calls(), expectedUp);

    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    EXPECT_TRUE(registry.initialized);
    EXPECT_EQ(registry.defaultScene, 0);
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(registry.defaultScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->m_KitScene, nullptr);
    EXPECT_EQ(kit.GetPhysics()->getMaterial(0), scene->m_KitMaterial) << "the default scene's material is the first one";
    EXPECT_NE(GetIRaycast(), nullptr);
    EXPECT_NE(gColliderChangeHandle_S, -1);
    EXPECT_NE(gBodyPhysisAnimationHandle, -1);
    for (const char* system : kLoopSystems)
        EXPECT_TRUE(LoopCallbackSet(system)) << system;

    // Drops the start-up calls, so the next comparison sees those of the shutdown alone.
    kit.ClearCalls();
    Stop();
    // Objects go before what they were made from: the scene first, the physics object later and
    // the foundation last.
    const std::vector<std::string> expectedDown = {
        "scene.release", "cooking.release", "closeExtensions", "physics.release", "foundation.release",
    };
    EXPECT_EQ(kit.Calls(), expectedDown);
    EXPECT_FALSE(registry.initialized);
    EXPECT_EQ(registry.defaultScene, kInvalidPhysicsSceneHandle);
    EXPECT_EQ(registry.scenes, nullptr);
    EXPECT_EQ(GetKitPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(gColliderChangeHandle_S, -1);
    for (const char* system : kLoopSystems)
        EXPECT_FALSE(LoopCallbackSet(system)) << system;
}

TEST_F(PhysicsStartupTest, TheDefaultSceneIsFoundUntilItsRecordIsDestroyed)
{
    Start();
    PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
    const PhysicsSceneHandle handle = manager->GetDefaultPhysicsSceneHandle();
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(handle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->m_Handle, handle);
    manager->DestroyPhysicsScene(handle);
    EXPECT_EQ(PhysicsManager::GetPhysicsScene(handle), nullptr);
    // Only the record goes. The default handle can therefore name a scene that no longer exists,
    // and a lookup with it has to be checked for null.
    EXPECT_TRUE(manager->IsDefaultPhysicsSceneHandle(handle)) << "the handle stays the default one";
    DestroySingleObject(manager);
}

TEST_F(PhysicsStartupTest, SceneHandlesCountOnAndAreNeverGivenOutTwice)
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    // The counter runs on over the whole process, so it is set back here to make the handles 0, 1
    // and 2 predictable.
    registry.nextScene = 0;
    Start();
    PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
    EXPECT_EQ(manager->GetDefaultPhysicsSceneHandle(), 0);
    EXPECT_TRUE(manager->IsDefaultPhysicsSceneHandle(0));
    const PhysicsSceneHandle second = manager->CreatePhysicsScene();
    EXPECT_EQ(second, 1);
    ASSERT_NE(PhysicsManager::GetPhysicsScene(second), nullptr);
    manager->DestroyPhysicsScene(second);
    EXPECT_EQ(PhysicsManager::GetPhysicsScene(second), nullptr);
    manager->DestroyPhysicsScene(second);  // a second time: refused, nothing changes
    // 2 and not 1: a destroyed scene's number is not used again, so an old handle cannot come to
    // mean a newer scene.
    EXPECT_EQ(manager->CreatePhysicsScene(), 2);
    EXPECT_FALSE(manager->IsDefaultPhysicsSceneHandle(2));
    // The manager's own cooking object goes with it.
    ASSERT_NE(manager->GetFastCooker(), nullptr);
    EXPECT_NE(manager->GetFastCooker(), kit.GetCooking());
    kit.ClearCalls();
    DestroySingleObject(manager);
    // Exactly one release: the manager's own cooking object, and not the one made at start-up as
    // well.
    EXPECT_EQ(kit.CallsStartingWith("cooking.release").size(), 1u);
    EXPECT_NE(kit.GetCooking(), nullptr) << "the start-up's cooking object stays";
}

TEST_F(PhysicsStartupTest, AFailedPhysicsObjectLeavesTheModuleInertAndShutdownTouchesNoKitObject)
{
    kit.refusePhysics = true;
    PhysicsLog log;
    Start();
    EXPECT_EQ(log.Count("Couldn't load physics"), 1u);
    EXPECT_EQ(GetKitPhysics(), nullptr);
    // Initialized does not mean that a kit exists. Code that needs the physics object has to test
    // GetKitPhysics() as well.
    EXPECT_TRUE(GetPhysicsSceneRegistry().initialized);
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene);
    ASSERT_NE(scene, nullptr);
    // The default scene still gets its record, but with no kit scene behind it.
    EXPECT_EQ(scene->m_KitScene, nullptr);
    EXPECT_TRUE(kit.CallsStartingWith("initExtensions").empty());
    EXPECT_TRUE(kit.CallsStartingWith("createCooking").empty());

    // Any pointer other than null will do; the test only looks at whether shutdown clears it.
    GetPhysicsSceneRegistry().cachedCollision = &kit;
    kit.ClearCalls();
    PhysicsManager::CleanupClass();
    EXPECT_TRUE(kit.Calls().empty()) << "no kit object is released";
    EXPECT_FALSE(GetPhysicsSceneRegistry().initialized);
    EXPECT_EQ(GetPhysicsSceneRegistry().cachedCollision, nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    // This differs from a full shutdown, which sets the handle back to -1 and drops the scene
    // records.
    EXPECT_NE(gColliderChangeHandle_S, -1) << "transform systems stay as they were";
    EXPECT_NE(PhysicsManager::GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene), nullptr) << "scenes are not touched";
}

TEST_F(PhysicsStartupTest, RefusedStartUpObjectsLogAndStartUpGoesOn)
{
    struct Case
    {
        bool foundation, extensions;
        const char* message;
    };
    const Case cases[] = {{true, false, "Couldn't load physics"}, {false, true, "PxInitExtensions failed!"}};
    for (const Case& c : cases)
    {
        // Both switches are written in each round, so the refusal of the previous case does not
        // carry over.
        kit.refuseFoundation = c.foundation;
        kit.refuseExtensions = c.extensions;
        // Opened before Start, since the message is logged during start-up.
        PhysicsLog log;
        Start();
        EXPECT_EQ(log.Count(c.message), 1u) << c.message;
        EXPECT_TRUE(GetPhysicsSceneRegistry().initialized);
        Stop();
    }
}

TEST_F(PhysicsStartupTest, KitReportsReachTheLogByTheirCode)
{
    ErrorStream stream;
    struct Case
    {
        kit3d::ErrorCode code;
        int entries;
        uint32_t mode;
        bool withFile;
    };
    // Both warnings are dropped, the two errors keep the file and line of the report, and the info
    // entry is logged without them.
    const Case cases[] = {
        {kit3d::kDebugWarning, 0, 0, false},     {kit3d::kPerfWarning, 0, 0, false},
        {kit3d::kInvalidParameter, 1, kLogModeError, true}, {kit3d::kInvalidOperation, 1, kLogModeError, true},
        {kit3d::kDebugInfo, 1, kLogModeLog, false},
    };
    for (const Case& c : cases)
    {
        PhysicsLog log;
        stream.reportError(c.code, "shape is degenerate", "KitShape.cpp", 77);
        const std::vector<PhysicsLogLine> lines = log.Lines();
        ASSERT_EQ(static_cast<int>(lines.size()), c.entries) << c.code;
        // A dropped report has no line to look at, and lines[0] would read past the end.
        if (c.entries == 0)
            continue;
        EXPECT_EQ(lines[0].message, "[Physics.PhysX] shape is degenerate") << c.code;
        EXPECT_EQ(lines[0].mode, c.mode) << c.code;
        EXPECT_EQ(lines[0].file, c.withFile ? "KitShape.cpp" : "") << c.code;
        EXPECT_EQ(lines[0].line, c.withFile ? 77 : 0) << c.code;
    }

    PhysicsLog log;
    const std::string longMessage(20000, 'x');
    stream.reportError(kit3d::kInvalidOperation, longMessage.c_str(), "f.cpp", 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The text is cut, not refused: the prefix takes 16 characters, which leaves 10223 of the
    // 20000.
    EXPECT_EQ(log.Lines()[0].message.size(), 10239u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(log.Lines()[0].message.rfind("[Physics.PhysX] xxx", 0), 0u);
}

// Records where and how often it ran. The plain members are written before the atomic counters
// rise, so a thread that has seen releases change can read them without a lock.
class RecordingTask : public kit3d::LightCpuTask
{
public:
    void run() override
    {
        ranOn = std::this_thread::get_id();
        runs.fetch_add(1);
    }
    const char* getName() const override { return "Recording"; }
    // Counted last: a waiter that sees the count may let the task go.
    void release() override
    {
        // True only if the single run was over before the release began.
        releasedAfterRun = runs.load() == 1;
        LightCpuTask::release();
        releases.fetch_add(1);
    }
    std::atomic<int> runs{0};
    std::atomic<int> releases{0};
    bool releasedAfterRun = false;
    std::thread::id ranOn;
};

TEST_F(PhysicsStartupTest, TheDispatcherRunsEachTaskOnceOnAWorkerThenItsRelease)
{
    PhysxJobDispatcher dispatcher;
    EXPECT_EQ(dispatcher.getWorkerCount(), static_cast<uint32_t>(JobQueue::GetWorkerThreadCount() + 1));
    // Without a worker nothing would run the task, and the waiting loop below would never end.
    ASSERT_GT(JobQueue::GetWorkerThreadCount(), 0);
    RecordingTask task;
    dispatcher.submitTask(task);
    // Waits for the release, not the run: the task lives on this stack and the worker still uses
    // it in between.
    while (task.releases.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_EQ(task.releases.load(), 1);
    EXPECT_TRUE(task.releasedAfterRun);
    // This thread only yields while it waits, so the task must have run on a worker.
    EXPECT_NE(task.ranOn, std::this_thread::get_id());
    EXPECT_EQ(dispatcher.GetSubmittedCount(), 1u);

    // The scene's dispatcher is the module's, and the kit saw its count.
    Start();
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene);
    // The count includes one more than the queue's own threads, as the dispatcher reported above.
    EXPECT_EQ(kit3d::RecordingKit::DispatcherWorkersAtCreation(*scene->m_KitScene),
              static_cast<uint32_t>(JobQueue::GetWorkerThreadCount() + 1));
}

// Occupies a worker until released.
std::atomic<int> s_Blocked{0};
std::atomic<bool> s_Release{false};
// Counts itself in before it spins, so that the test can tell when every worker is held.
void BlockWorker(void*)
{
    s_Blocked.fetch_add(1);
    while (!s_Release.load())
        std::this_thread::yield();
}

// Sets the blocked workers free once it has run. If nobody runs it, they stay blocked.
class ReleasingTask : public RecordingTask
{
public:
    void run() override
    {
        RecordingTask::run();
        s_Release.store(true);
    }
};

TEST_F(PhysicsStartupTest, TheMainThreadRunsJobsWhileItWaitsForTheStep)
{
    Start();
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene);
    ASSERT_NE(scene, nullptr);
    // Every worker waits for the kit's task, which only the waiting main
    // thread can then run.
    const int workers = JobQueue::GetWorkerThreadCount();
    // Both are statics and keep their values between runs, so they are set back before any job can
    // read them.
    s_Blocked = 0;
    s_Release = false;
    std::vector<JobFence> fences(workers);
    for (int i = 0; i < workers; ++i)
        fences[i] = GetJobQueue()->ScheduleJob(&BlockWorker, nullptr, JobFence(), kJobScheduleImmediate);
    // The kit task must not start while a worker is still free, or that worker could take it and
    // the test would prove nothing.
    while (s_Blocked.load() < workers)
        std::this_thread::yield();

    CompletionTask completion;
    completion.Prepare(*scene->m_KitScene);
    ReleasingTask kitTask;
    kitTask.setContinuation(*scene->m_KitScene->getTaskManager(), &completion);
    // One reference is the completion's own from Prepare, the other was taken by kitTask when it
    // was made its predecessor.
    EXPECT_EQ(completion.getReference(), 2);
    // Drops the test's own reference, leaving the one held by kitTask. Dropping kitTask's next
    // makes it ready to run, and its release then lets the completion go.
    completion.removeReference();
    kitTask.removeReference();
    // With every worker spinning, this returns only if the waiting thread takes jobs itself; a
    // plain blocking wait would hang here.
    EXPECT_TRUE(completion.Wait());
    EXPECT_TRUE(completion.IsDone());
    EXPECT_EQ(kitTask.ranOn, std::this_thread::get_id());
    EXPECT_EQ(kitTask.releases.load(), 1) << "the wait ends after the last task";
    // The jobs have to be finished before the fences go out of scope and before another test needs
    // the workers.
    WaitForFences(fences.data(), workers);
}

// Notes whether the watched completion already counted as done when its
// release reached this continuation.
class DoneProbeTask : public kit3d::BaseTask
{
public:
    explicit DoneProbeTask(const CompletionTask& watched) : m_Watched(watched) {}
    void run() override {}
    const char* getName() const override { return "probe"; }
    void addReference() override {}
    // The completion's release calls this on its continuation, which makes it the moment to look
    // at the watched state.
    void removeReference() override { sawDone = m_Watched.IsDone(); }
    int32_t getReference() const override { return 1; }
    void release() override {}

    // Starts as true, so a probe that is never reached fails the test instead of passing
    // unnoticed.
    bool sawDone = true;

private:
    const CompletionTask& m_Watched;
};

TEST_F(PhysicsStartupTest, TheCompletionCountsAsDoneOnlyOnceItsReleaseHasReadTheTask)
{
    Start();
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene);
    ASSERT_NE(scene, nullptr);
    // A waiter that sees it done prepares it again (or frees it) while the
    // worker would still be reading it.
    CompletionTask completion;
    completion.Prepare(*scene->m_KitScene);
    DoneProbeTask probe(completion);
    completion.setContinuation(*scene->m_KitScene->getTaskManager(), &probe);
    // run and release are called by hand on this thread, so the state between them can be checked
    // without a race.
    completion.run();
    EXPECT_FALSE(completion.IsDone());
    completion.release();
    EXPECT_FALSE(probe.sawDone);
    EXPECT_TRUE(completion.IsDone());
}

TEST_F(PhysicsStartupTest, AStepRunsOnTheKitAndRefusesBadCalls)
{
    Start();
    PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle());
    // Made before the record is cleared, so its creation does not count as a call of the step.
    kit3d::RigidStatic* ground = kit.GetPhysics()->createRigidStatic(kit3d::Pose());
    kit.ClearCalls();

    const PhysicsSceneHandle handle = manager->GetDefaultPhysicsSceneHandle();
    PhysicsLog log;
    manager->Simulate(handle, 0.02f);
    EXPECT_TRUE(kit.Calls().empty()) << "an empty scene does not step";

    scene->m_KitScene->addActor(*ground);
    manager->Simulate(handle, 0.02f);
    // A step is three calls: start it, run its work, then fetch the results with a blocking wait.
    const std::vector<std::string> expected = {"scene.simulate 0.02", "step.run", "scene.fetchResults block"};
    EXPECT_EQ(kit.Calls(), expected);
    EXPECT_FALSE(scene->m_InSimulation);
    EXPECT_FLOAT_EQ(scene->m_LastStepLength, 0.02f);

    kit.ClearCalls();
    // No scene has this handle, so the step is refused with a message of its own.
    manager->Simulate(handle + 7, 0.02f);
    // Zero is refused like a negative time, with the same message, which is why that one is
    // counted twice below.
    manager->Simulate(handle, 0.0f);
    manager->Simulate(handle, -0.02f);
    // Set by hand to stand for a call from within a callback, and cleared again so that the scene
    // is not left marked as stepping.
    scene->m_InSimulation = true;
    manager->Simulate(handle, 0.02f);
    scene->m_InSimulation = false;
    EXPECT_TRUE(kit.Calls().empty());
    EXPECT_EQ(log.Count("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run."), 1u);
    EXPECT_EQ(log.Count("Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation "
                        "was not run."),
              2u);
    EXPECT_EQ(log.Count("Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many "
                        "side effects therefore the simulation was not run."),
              1u);
    // The test made this actor itself and releases it itself; the manager is destroyed after it.
    ground->release();
    DestroySingleObject(manager);
}

TEST_F(PhysicsStartupTest, ABatchModeRunMakesNoVisualDebuggerTransport)
{
    // The mode is global to the process, so it is put back on the skip path as well as at the end.
    const bool wasBatchMode = IsBatchMode();
    SetBatchMode(true);
    ASSERT_FALSE(IsInteractiveRun());
    // Listen where the visual debugger would connect: nothing may arrive.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    int yes = 1;
    // Lets the port be bound again soon after an earlier run, while old connections are still
    // timing out.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(5425);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Another process may hold the port. That says nothing about the module, so the test is
    // skipped and not failed.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 1) != 0)
    {
        close(listener);
        SetBatchMode(wasBatchMode);
        GTEST_SKIP() << "port 5425 is in use";
    }
    // With no connection waiting, a blocking accept would hang, and that is the expected case.
    // Non-blocking, it returns -1 at once.
    fcntl(listener, F_SETFL, O_NONBLOCK);
    Start();
    EXPECT_EQ(GetPhysicsSDKState().visualDebuggerTransport, nullptr);
    EXPECT_EQ(GetPhysicsSDKState().visualDebugger, nullptr);
    // The system queues a connection on a listening socket before anyone accepts it, so one made
    // during Start would still be found here.
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "no connection was made";
    close(listener);
    SetBatchMode(wasBatchMode);
}
}

namespace PhysicsStartupTestsFile
{
// The engine's own start-up runs the module on Bullet: a step through the
// manager really simulates, on the job queue.
TEST(PhysicsOnBullet, ABoxDroppedThroughTheManagersStepsComesToRest)
{
    ASSERT_NE(GetKitPhysics(), nullptr);
    PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
    manager->Reset();
    // A scene of its own, so the bodies dropped here do not end up in the engine's default scene.
    const PhysicsSceneHandle handle = manager->CreatePhysicsScene();
    kit3d::Scene& scene = *PhysicsManager::GetPhysicsScene(handle)->m_KitScene;
    kit3d::Physics& physics = *GetKitPhysics();
    kit3d::Pose groundPose;
    // With a half height of 0.5 the ground's top lies at y = 0, so the box at rest has its centre
    // at 0.5.
    groundPose.p = kit3d::Vec3{0.0f, -0.5f, 0.0f};
    kit3d::RigidStatic* ground = physics.createRigidStatic(groundPose);
    ground->attachShape(*physics.createShape(kit3d::BoxGeometry{kit3d::Vec3{10.0f, 0.5f, 10.0f}}, *physics.getMaterial(0), true,
                                             kit3d::kShapeSimulation));
    kit3d::Pose boxPose;
    // The box's underside starts at y = 5, which leaves it 5 units to fall.
    boxPose.p = kit3d::Vec3{0.0f, 5.5f, 0.0f};
    kit3d::RigidDynamic* box = physics.createRigidDynamic(boxPose);
    box->attachShape(*physics.createShape(kit3d::BoxGeometry{kit3d::Vec3{0.5f, 0.5f, 0.5f}}, *physics.getMaterial(0), true,
                                          kit3d::kShapeSimulation));
    scene.addActor(*ground);
    scene.addActor(*box);
    // The dispatcher is shared and may have counted tasks before, so only the difference is
    // compared.
    const uint64_t submittedBefore = GetPhysicsSDKState().dispatcher.GetSubmittedCount();
    // 150 steps of 0.02 make 3 seconds. At a gravity of 9.81 the fall takes about 1, and the rest
    // is left for settling.
    for (int i = 0; i < 150; ++i)
        manager->Simulate(handle, 0.02f);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_GE(GetPhysicsSDKState().dispatcher.GetSubmittedCount() - submittedBefore, 150u) << "each step ran as dispatched tasks";
    // The bodies go before the scene that holds them, and the manager goes last because it
    // destroys the scene.
    box->release();
    ground->release();
    manager->DestroyPhysicsScene(handle);
    DestroySingleObject(manager);
}
}

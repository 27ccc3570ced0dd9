/*
 * Runs the Kit3D.h interface against two backends, the scripted recorder and Bullet, partly with
 * the same test bodies. KitTest's set-up creates foundation, physics, extensions and cooking in
 * that order; its tear-down releases actors and scene first, then those four in reverse, and
 * finally demands that the counting allocator is back at zero. Stepping goes through a dispatcher
 * that gives each task a thread, so a test waits for its completion task, then fetches, and the
 * event sink fills during that fetch. Derived suites add mesh cooking, scene queries and character
 * controllers, and their instantiations choose the backends that run them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Physics3D/Kit3D.h"
#include "Platform/Physics3D/RecordingKit.h"

using namespace kit3d;

namespace
{
// Counts what the kit takes and gives back.
class CountingAllocator : public AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // Counts blocks, not bytes, so the balance is zero exactly when there were as many
        // deallocations as allocations.
        ++live;
        // std::aligned_alloc in its strict form wants a size that is a multiple of the alignment,
        // so the size is rounded up to 16: 20 gives 35, masked to 32, while 32 gives 47 and stays
        // 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* memory) override
    {
        --live;
        std::free(memory);
    }
    // Atomic because a task on one of the dispatcher's threads may allocate while the test's own
    // thread does.
    std::atomic<int> live{0};
};

// Keeps each report as its numeric code, a space and the message, so a test can compare a whole
// line ("8 kept") or only the code by its prefix ("8 "). The file and line of the report are
// dropped.
class CollectingErrors : public ErrorCallback
{
public:
    void reportError(ErrorCode code, const char* message, const char*, int) override
    {
        // A report may come from a task's thread. The tests read the list without the lock, which
        // holds only because no step is running when they do.
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(std::to_string(code) + " " + message);
    }
    std::mutex mutex;
    std::vector<std::string> reports;
};

// Runs each task on a thread of its own, as a worker would.
class ThreadDispatcher : public CpuDispatcher
{
public:
    // Destroying a std::thread that is still joinable ends the program, so nothing may be left in
    // the list.
    ~ThreadDispatcher() override { Join(); }
    void submitTask(BaseTask& task) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The task is captured by reference and must outlive its release. Run comes first, since
        // the release is what lets a continuation start, and that continuation may count on the
        // finished work.
        threads.emplace_back([&task] {
            task.run();
            task.release();
        });
    }
    // A fixed answer, not a limit: submitTask starts a thread for each task however many are
    // running. The replay test expects this 3 back from the scene.
    uint32_t getWorkerCount() const override { return 3; }
    // Works in rounds, because a task being joined may submit another from its release. If a first
    // task's release submits a second, round one joins the first thread, round two finds and joins
    // the second, and round three finds nothing and returns.
    void Join()
    {
        for (;;)
        {
            std::vector<std::thread> running;
            {
                // The lock covers the swap but not the joins. A thread being joined may need this
                // mutex in submitTask, and holding it here would leave both waiting for each
                // other.
                std::lock_guard<std::mutex> lock(mutex);
                running.swap(threads);
            }
            // Everything taken earlier has been joined by now, so an empty list means that no task
            // thread is left to add to it.
            if (running.empty())
                return;
            for (std::thread& thread : running)
                thread.join();
        }
    }
    std::mutex mutex;
    std::vector<std::thread> threads;
};

// Lives on the stack of the test that waits for it, so that test must see the flag set or join the
// dispatcher before it leaves the scope.
class DoneTask : public LightCpuTask
{
public:
    void run() override { ranOn = std::this_thread::get_id(); }
    // Done last, after the release has read the task: a waiter that sees it
    // may let the task go.
    void release() override
    {
        LightCpuTask::release();
        // The release store pairs with the acquire load in Step, so a waiter that sees true also
        // sees the ranOn written earlier by run.
        done.store(true, std::memory_order_release);
    }
    const char* getName() const override { return "Done"; }
    std::atomic<bool> done{false};
    std::thread::id ranOn;
};

// Turns each reported pair into one text line and notes the calling thread once per callback, so
// the two lists can differ in length. There is no lock, since the callbacks are expected on the
// thread that fetches.
class Events : public SimulationEventCallback
{
public:
    void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) override
    {
        // A contact line names the two actors of the header, so all pairs of one call share the
        // same addresses and differ only in their events. A trigger line names shapes instead.
        for (uint32_t i = 0; i < count; ++i)
            lines.push_back(Describe("contact", header.actors[0], header.actors[1], pairs[i].events));
        threads.push_back(std::this_thread::get_id());
    }
    void onTrigger(const TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            lines.push_back(Describe("trigger", pairs[i].triggerShape, pairs[i].otherShape, pairs[i].status));
        threads.push_back(std::this_thread::get_id());
    }
    // The event mask goes last and in decimal, so tests can look for " 4" (touch found), " 8"
    // (persists) or " 16" (lost) behind two addresses that change from run to run.
    static std::string Describe(const char* kind, const void* a, const void* b, uint32_t events)
    {
        // The longest line fits with room to spare: 7 letters, two 64-bit addresses of 18
        // characters, 10 digits of mask and 3 spaces make 56.
        char text[96];
        std::snprintf(text, sizeof(text), "%s %p %p %u", kind, a, b, events);
        return text;
    }
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

// Every pair is kept and reports found, persisting and lost touches.
uint32_t ReportingShader(uint32_t, FilterData, uint32_t, FilterData, uint32_t& pairFlags)
{
    // The first two flags make the pair collide. The three notify flags are the ones that come
    // back as the event numbers in the recorded lines.
    pairFlags = kPairSolveContact | kPairDetectDiscreteContact | kPairNotifyTouchFound | kPairNotifyTouchPersists |
                kPairNotifyTouchLost;
    return kFilterKeep;
}

// Shapes whose word 0 is 1 never meet each other.
uint32_t LayerShader(uint32_t, FilterData a, uint32_t, FilterData b, uint32_t& pairFlags)
{
    // Both words must be 1: a box with word 0 still lands on a floor with word 1. The early return
    // leaves pairFlags as it came, and kept pairs ask for no touch notifications.
    if (a.word0 == 1 && b.word0 == 1)
        return kFilterSuppress;
    pairFlags = kPairSolveContact | kPairDetectDiscreteContact;
    return kFilterKeep;
}

// Sets the position only. The rotation stays at Pose's default, and the ramp test writes its own
// quaternion afterwards.
Pose At(float x, float y, float z)
{
    Pose pose;
    pose.p = Vec3{x, y, z};
    return pose;
}

struct KitCase
{
    // Becomes the suffix of the test names, so googletest needs it to be made of letters, digits
    // or underscores and to be unique within one instantiation.
    const char* name;
    bool recording;
};

class KitTest : public ::testing::TestWithParam<KitCase>
{
protected:
    void SetUp() override
    {
        // The recorder is a member and so new for each test, while GetBulletKit() hands out a
        // shared kit. A foundation left open there would make the next test's set-up fail, as
        // Bullet allows one at a time.
        m_Kit = GetParam().recording ? static_cast<Kit*>(&m_Recording) : &GetBulletKit();
        foundation = m_Kit->createFoundation(kFoundationVersion, allocator, errors);
        // These asserts leave only SetUp. Googletest then skips the test body but still runs
        // TearDown, which is why the pointers there are checked for null.
        ASSERT_NE(foundation, nullptr);
        physics = m_Kit->createPhysics(kPhysicsVersion, *foundation, ToleranceScale(), false, nullptr);
        ASSERT_NE(physics, nullptr);
        ASSERT_TRUE(m_Kit->initExtensions(*physics, nullptr));
        CookingParams params;
        // Cooking takes over the scale that physics reports, so both work in the same units; the
        // start-up test reads the mass of 1000 back from each.
        params.scale = physics->getTolerancesScale();
        cooking = m_Kit->createCooking(kPhysicsVersion, *foundation, params);
        ASSERT_NE(cooking, nullptr);
    }
    void TearDown() override
    {
        // Actors are their owner's to release, before their scene goes.
        for (RigidActor* actor : actors)
            actor->release();
        if (scene != nullptr)
            scene->release();
        dispatcher.Join();
        if (cooking != nullptr)
            cooking->release();
        m_Kit->closeExtensions();
        if (physics != nullptr)
            physics->release();
        if (foundation != nullptr)
            foundation->release();
        // Has to come last, since blocks are still out while any kit object lives. Each test has
        // its own allocator, so a forgotten release of a mesh, for instance, shows up in the test
        // that caused it.
        EXPECT_EQ(allocator.live.load(), 0) << "every kit block goes back through the callback";
    }

    // Call it once per test: the scene is kept in the member, and TearDown releases only the one
    // it finds there.
    Scene* MakeScene(FilterShader shader, bool withDispatcher = true)
    {
        SceneDesc desc;
        desc.gravity = Vec3{0.0f, -9.81f, 0.0f};
        desc.filterShader = shader;
        // Without a dispatcher the tests pass no completion task either and simply call simulate,
        // then fetchResults. Step needs the dispatcher, because its completion task must be run by
        // someone.
        desc.cpuDispatcher = withDispatcher ? &dispatcher : nullptr;
        desc.flags = kSceneEnableCcd | kSceneEnablePcm | kSceneTriggerPairReports;
        scene = physics->createScene(desc);
        return scene;
    }

    RigidActor* AddBox(bool dynamic, const Pose& pose, Vec3 half, uint32_t word0 = 0)
    {
        // Dereferenced below without a check, so the test must have created a material first, and
        // a scene too.
        Material* material = physics->getMaterial(0);
        RigidActor* actor = dynamic ? static_cast<RigidActor*>(physics->createRigidDynamic(pose)) : physics->createRigidStatic(pose);
        Shape* shape = physics->createShape(BoxGeometry{half}, *material, true, kShapeSimulation | kShapeSceneQuery);
        FilterData filter;
        filter.word0 = word0;
        // Set before the actor enters the scene, so the filter shader already sees word0 the first
        // time it judges a pair with this shape.
        shape->setSimulationFilterData(filter);
        actor->attachShape(*shape);
        scene->addActor(*actor);
        // This list is what TearDown releases. An actor made by hand in a test has to be added to
        // it as well.
        actors.push_back(actor);
        return actor;
    }

    // One step as the engine runs it: the completion task ends the step, the
    // caller drops its own reference, waits, then fetches.
    void Step(float dt)
    {
        DoneTask completion;
        completion.setContinuation(*scene->getTaskManager(), nullptr);
        scene->simulate(dt, &completion, nullptr, 0, true);
        // Until this reference goes the task cannot be submitted, and the loop below would spin
        // forever. It is dropped after simulate, so the task cannot run before the step has been
        // started.
        completion.removeReference();
        // The completion task is on this stack frame. Its flag is the last thing its release
        // touches, so once it reads true the object may go out of scope.
        while (!completion.done.load(std::memory_order_acquire))
            std::this_thread::yield();
        // The events are delivered inside this call. A failure here returns from Step only, and
        // the calling test goes on.
        ASSERT_TRUE(scene->fetchResults(true));
        // The thread that set the flag may still be winding down. Joining now leaves no task
        // thread between steps and keeps the list short in tests of 150 steps.
        dispatcher.Join();
        lastCompletionThread = completion.ranOn;
    }

    // Present in the Bullet cases too, but left unused there.
    RecordingKit m_Recording;
    Kit* m_Kit = nullptr;
    CountingAllocator allocator;
    CollectingErrors errors;
    ThreadDispatcher dispatcher;
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Cooking* cooking = nullptr;
    Scene* scene = nullptr;
    std::vector<RigidActor*> actors;
    std::thread::id lastCompletionThread;
};

TEST_P(KitTest, StartUpObjectsCarryTheirScaleAndTheFirstMaterialIsTheDefault)
{
    const ToleranceScale& scale = physics->getTolerancesScale();
    EXPECT_EQ(scale.length, 1.0f);
    EXPECT_EQ(scale.mass, 1000.0f);
    EXPECT_EQ(scale.speed, 10.0f);
    EXPECT_EQ(cooking->getParams().scale.mass, 1000.0f);
    EXPECT_EQ(physics->getNbMaterials(), 0u);
    Material* first = physics->createMaterial(0.6f, 0.6f, 0.0f);
    Material* second = physics->createMaterial(1.0f, 1.0f, 0.01f);
    ASSERT_EQ(physics->getNbMaterials(), 2u);
    EXPECT_EQ(physics->getMaterial(0), first);
    // Releasing the first material shifts the others down, so index 0 now means the second one.
    // Helpers such as AddBox take index 0 and would follow that change.
    first->release();
    EXPECT_EQ(physics->getMaterial(0), second) << "a released material leaves the list";

    // The error level filters what reaches the callback.
    foundation->setErrorLevel(0xFFFFFF7Du);
    // The mask 0xFFFFFF7D has all bits set except 2 and 128. Both warnings must be dropped under
    // it, while the third report, with code 8, passes.
    foundation->reportError(kDebugWarning, "dropped", "f.cpp", 1);
    foundation->reportError(kPerfWarning, "dropped", "f.cpp", 2);
    foundation->reportError(kInvalidOperation, "kept", "f.cpp", 3);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0], "8 kept");
}

TEST_P(KitTest, AStepEndsInTheCompletionTaskAndReportsArriveDuringTheFetch)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    Events events;
    scene->setSimulationEventCallback(&events);
    AddBox(false, At(0, -0.5f, 0), Vec3{10, 0.5f, 10});
    // The floor's top is at -0.5 + 0.5 = 0 and the box's bottom at 0.5 - 0.5 = 0, so they touch
    // from the start and one step is enough for a touch-found event.
    RigidActor* box = AddBox(true, At(0, 0.5f, 0), Vec3{0.5f, 0.5f, 0.5f});
    if (GetParam().recording)
    {
        // The recorder simulates nothing, so the event that Bullet finds by itself has to be
        // scripted here for the shared checks below to hold.
        ScriptedReport report;
        report.header.actors[0] = box;
        report.contact.events = kPairNotifyTouchFound;
        m_Recording.ScriptReports(*scene, {report});
    }
    SimulationStatistics stats;
    scene->getSimulationStatistics(stats);
    EXPECT_EQ(stats.nbStaticBodies, 1u);
    EXPECT_EQ(stats.nbDynamicBodies, 1u);
    EXPECT_EQ(scene->getNbActors(static_cast<uint32_t>(ActorKind::kDynamic)), 1u);

    // Even a fetch that is told to wait must return false here rather than wait for a step that
    // was never started.
    EXPECT_FALSE(scene->fetchResults(true)) << "nothing to fetch before a step";
    Step(0.02f);
    EXPECT_NE(lastCompletionThread, std::this_thread::get_id()) << "the completion task runs on a worker";
    ASSERT_FALSE(events.lines.empty());
    EXPECT_NE(events.lines[0].find(" 4"), std::string::npos) << events.lines[0];
    for (std::thread::id thread : events.threads)
        EXPECT_EQ(thread, std::this_thread::get_id()) << "callbacks come on the fetching thread";

    // The actor leaves the scene but stays in the actors list, so TearDown still releases it.
    scene->removeActor(*box);
    scene->getSimulationStatistics(stats);
    EXPECT_EQ(stats.nbDynamicBodies, 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, KitTest, ::testing::Values(KitCase{"Recording", true}, KitCase{"Bullet", false}),
                         [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });

// An empty subclass gives these tests an instantiation of their own. They need bodies that really
// move, so only the Bullet case is listed for them.
class BulletKitTest : public KitTest
{
};

TEST_P(BulletKitTest, ADroppedBoxComesToRestOnTheGround)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    Events events;
    scene->setSimulationEventCallback(&events);
    AddBox(false, At(0, -0.5f, 0), Vec3{10, 0.5f, 10});
    auto* box = static_cast<RigidDynamic*>(AddBox(true, At(0, 5.5f, 0), Vec3{0.5f, 0.5f, 0.5f}));
    // The centre falls 5 metres, from 5.5 to 0.5, in about 1 second. The 150 steps cover 3
    // seconds, which leaves about 2 for the box to settle.
    for (int i = 0; i < 150; ++i)
        Step(0.02f);
    // The ground's top is y = 0; the box's centre rests half a metre above.
    const Pose pose = box->getGlobalPose();
    EXPECT_NEAR(pose.p.y, 0.5f, 0.05f);
    EXPECT_NEAR(pose.p.x, 0.0f, 0.05f);
    EXPECT_LT(std::fabs(box->getLinearVelocity().y), 0.1f);
    ASSERT_FALSE(events.lines.empty());
    EXPECT_NE(events.lines.front().find(" 4"), std::string::npos) << "the first touch is found";
    EXPECT_NE(events.lines.back().find(" 8"), std::string::npos) << "a resting box persists";

    // Lifted away, the touch is lost once.
    box->setGlobalPose(At(0, 20, 0));
    // Cleared after the move and before the next step, so that only events caused by the lifting
    // are counted.
    events.lines.clear();
    Step(0.02f);
    // The second step proves that the lost touch is not reported again. In these 0.04 seconds the
    // box falls only about a centimetre from y = 20, so no new touch can mix in.
    Step(0.02f);
    ASSERT_EQ(events.lines.size(), 1u);
    EXPECT_NE(events.lines[0].find(" 16"), std::string::npos) << events.lines[0];
}

TEST_P(BulletKitTest, TheFilterShaderKeepsSuppressedPairsApart)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&LayerShader, false);
    AddBox(false, At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    // Both this box and the floor carry word 1, so the shader suppresses the pair. The next box
    // carries 0 and is kept.
    auto* through = static_cast<RigidDynamic*>(AddBox(true, At(-3, 1, 0), Vec3{0.5f, 0.5f, 0.5f}, 1));
    auto* stopped = static_cast<RigidDynamic*>(AddBox(true, At(3, 1, 0), Vec3{0.5f, 0.5f, 0.5f}, 0));
    for (int i = 0; i < 50; ++i)
    {
        scene->simulate(0.02f, nullptr, nullptr, 0, true);
        ASSERT_TRUE(scene->fetchResults(true));
    }
    // Fifty steps are one second, a free fall of roughly 4.9 metres from y = 1, which is well
    // below the limit. The other box needs to drop only half a metre.
    EXPECT_LT(through->getGlobalPose().p.y, -1.0f) << "a suppressed pair falls through";
    EXPECT_NEAR(stopped->getGlobalPose().p.y, 0.5f, 0.05f);
}

TEST_P(BulletKitTest, ShapesOfOneBodyActAsOneCompound)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader, false);
    AddBox(false, At(0, -0.5f, 0), Vec3{10, 0.5f, 10});
    RigidActor* body = AddBox(true, At(0, 2, 0), Vec3{0.5f, 0.5f, 0.5f});
    // A second shape hangs one metre below the first.
    Shape* lower = physics->createShape(BoxGeometry{Vec3{0.5f, 0.5f, 0.5f}}, *physics->getMaterial(0), true, kShapeSimulation);
    lower->setLocalPose(At(0, -1, 0));
    ASSERT_TRUE(body->attachShape(*lower));
    // The refused call must change nothing either: the count below is still the two shapes
    // attached before it.
    EXPECT_FALSE(body->attachShape(*lower)) << "a shape belongs to one actor";
    EXPECT_EQ(body->getNbShapes(), 2u);
    for (int i = 0; i < 150; ++i)
    {
        scene->simulate(0.02f, nullptr, nullptr, 0, true);
        ASSERT_TRUE(scene->fetchResults(true));
    }
    // The lower box spans 1.5 to 0.5 metres below the body's origin, so with its bottom on y = 0
    // the body stands at 1.5. A body resting on its first shape alone would stand at 0.5.
    EXPECT_NEAR(body->getGlobalPose().p.y, 1.5f, 0.05f) << "the lower shape rests on the ground";
}

TEST_P(BulletKitTest, ABodyFallsThroughATriggerThatReportsItsEntryAndExitOnce)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    Events events;
    scene->setSimulationEventCallback(&events);
    RigidActor* trigger = physics->createRigidStatic(At(0, 2, 0));
    // The zone reaches from y = 1.5 to 2.5. With its half size of 0.25 the falling box enters at a
    // centre of 2.75 and leaves at 1.25.
    Shape* zone = physics->createShape(BoxGeometry{Vec3{2, 0.5f, 2}}, *physics->getMaterial(0), true, kShapeTrigger);
    trigger->attachShape(*zone);
    scene->addActor(*trigger);
    actors.push_back(trigger);
    auto* body = static_cast<RigidDynamic*>(AddBox(true, At(0, 4, 0), Vec3{0.25f, 0.25f, 0.25f}));
    // Sixty steps are 1.2 seconds and a fall of about 7 metres from y = 4, enough to pass the
    // whole zone and end below zero.
    for (int i = 0; i < 60; ++i)
        Step(0.02f);
    EXPECT_LT(body->getGlobalPose().p.y, 0.0f) << "a trigger does not hold a body up";
    std::vector<std::string> triggers;
    // Cuts out the addresses, keeping the text before the first space and from the last space on:
    // "trigger 0x1 0x2 16" becomes "trigger 16".
    for (const std::string& line : events.lines)
        triggers.push_back(line.substr(0, line.find(' ')) + line.substr(line.rfind(' ')));
    const std::vector<std::string> expected = {"trigger 4", "trigger 16"};
    // The whole list is compared, so a contact line or a persisting event from the steps spent
    // inside the zone would fail the test, although the shader asks for persisting touches.
    EXPECT_EQ(triggers, expected);
    ASSERT_FALSE(events.lines.empty());
    char zoneText[32];
    // The trailing space makes the complete address count, not just its beginning. The search
    // below returns 0 only if the line starts with this text.
    std::snprintf(zoneText, sizeof(zoneText), "trigger %p ", static_cast<void*>(zone));
    EXPECT_EQ(events.lines[0].rfind(zoneText, 0), 0u) << "the trigger shape comes first";
}

INSTANTIATE_TEST_SUITE_P(Bullet, BulletKitTest, ::testing::Values(KitCase{"Bullet", false}),
                         [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });

class RecordingKitTest : public KitTest
{
};

TEST_P(RecordingKitTest, AScriptedReportReplaysIdenticallyAtEachFetch)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    Events events;
    scene->setSimulationEventCallback(&events);
    RigidActor* a = AddBox(true, At(0, 1, 0), Vec3{0.5f, 0.5f, 0.5f});
    RigidActor* b = AddBox(false, At(0, 0, 0), Vec3{0.5f, 0.5f, 0.5f});
    // The trigger report stands between two contacts, so a replay that grouped reports by kind
    // would give a different order of lines.
    std::vector<ScriptedReport> script(3);
    script[0].header.actors[0] = a;
    script[0].header.actors[1] = b;
    script[0].contact.events = kPairNotifyTouchFound;
    script[1].trigger = true;
    script[1].triggerPair.triggerShape = b->getShape(0);
    script[1].triggerPair.otherShape = a->getShape(0);
    script[1].triggerPair.status = kPairNotifyTouchLost;
    // A full copy of the first report, of which only the events are then changed.
    script[2] = script[0];
    script[2].contact.events = kPairNotifyTouchPersists;
    m_Recording.ScriptReports(*scene, script);

    Step(0.02f);
    const std::vector<std::string> first = events.lines;
    events.lines.clear();
    Step(0.02f);
    ASSERT_EQ(first.size(), 3u);
    // Equal down to the addresses: a fetch does not use the script up, and the same three reports
    // come again.
    EXPECT_EQ(events.lines, first);
    // Although nothing is simulated, the step still runs as a task on the dispatcher, so it must
    // not be on the test's thread.
    EXPECT_NE(RecordingKit::LastStepThread(*scene), std::this_thread::get_id());
    EXPECT_EQ(RecordingKit::DispatcherWorkersAtCreation(*scene), 3u);
    EXPECT_EQ(m_Recording.CallsStartingWith("scene.simulate").size(), 2u);
    EXPECT_EQ(m_Recording.CallsStartingWith("step.run").size(), 2u);
}

TEST_P(RecordingKitTest, RecordsStartUpWithVersionsAndRefusesAsScripted)
{
    const std::vector<std::string> calls = m_Recording.Calls();
    // SetUp has made these four calls already, in this order. At least four is enough, since the
    // recorder may note more after them.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "createFoundation 0x01000000");
    // The three numbers are the default scale's length, mass and speed; "untracked" and "nopvd"
    // stand for the false and the null passed in SetUp.
    EXPECT_EQ(calls[1], "createPhysics 0x03040200 scale 1 1000 10 untracked nopvd");
    EXPECT_EQ(calls[2], "initExtensions");
    EXPECT_EQ(calls[3], "createCooking 0x03040200");

    // A second kit with its own allocator keeps the refusals away from the fixture's objects and
    // lets the count at the end cover this kit alone.
    RecordingKit refusing;
    refusing.refuseFoundation = true;
    CountingAllocator other;
    EXPECT_EQ(refusing.createFoundation(kFoundationVersion, other, errors), nullptr);
    // A refusal lasts until it is switched off. Clearing it leaves the wrong version as the only
    // reason for the next call to fail.
    refusing.refuseFoundation = false;
    EXPECT_EQ(refusing.createFoundation(0x02000000, other, errors), nullptr) << "a wrong version is refused";
    Foundation* made = refusing.createFoundation(kFoundationVersion, other, errors);
    ASSERT_NE(made, nullptr);
    refusing.refusePhysics = true;
    EXPECT_EQ(refusing.createPhysics(kPhysicsVersion, *made, ToleranceScale(), false, nullptr), nullptr);
    // TearDown does not know this foundation, so it is released here, while its kit and allocator
    // still exist.
    made->release();
    EXPECT_EQ(other.live.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Recording, RecordingKitTest, ::testing::Values(KitCase{"Recording", true}),
                         [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });

TEST(KitCombineModes, TheStrongerModeOfThePairDecides)
{
    // The values are always 0.2 and 0.8: the average is 0.5, the minimum 0.2, the product 0.16 and
    // the maximum 0.8. The rows let minimum and multiply beat average, and maximum beat both
    // minimum and multiply, with the stronger mode on either side.
    struct Case
    {
        CombineMode a, b;
        float expected;
    };
    const Case cases[] = {
        {CombineMode::kAverage, CombineMode::kAverage, 0.5f},
        {CombineMode::kMin, CombineMode::kAverage, 0.2f},
        {CombineMode::kAverage, CombineMode::kMultiply, 0.16f},
        {CombineMode::kMax, CombineMode::kMin, 0.8f},
        {CombineMode::kMultiply, CombineMode::kMax, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CombineValues(0.2f, c.a, 0.8f, c.b), c.expected) << int(c.a) << " " << int(c.b);
}

TEST(KitTasks, ATaskIsSubmittedOnceWhenItsLastReferenceGoes)
{
    ThreadDispatcher dispatcher;
    TaskManager manager(&dispatcher);
    DoneTask end;
    end.setContinuation(manager, nullptr);
    DoneTask middle;
    middle.setContinuation(manager, &end);
    // One reference is the task's own from setContinuation, the other is held by middle, which has
    // end as its continuation.
    EXPECT_EQ(end.getReference(), 2);
    end.removeReference();
    // Middle still holds a reference, so end must not have been submitted. Dropping middle's own
    // reference next runs middle, and its release then frees end.
    EXPECT_FALSE(end.done.load());
    middle.removeReference();
    while (!end.done.load())
        std::this_thread::yield();
    // Needed before the next check. Middle's release submits end first and sets its own flag
    // afterwards, so end can be done while middle's flag is still false.
    dispatcher.Join();
    EXPECT_TRUE(middle.done.load());
    EXPECT_EQ(end.getReference(), 0);
}

TEST(KitFoundation, BulletAllowsOneFoundationAtATime)
{
    CountingAllocator allocator;
    CollectingErrors errors;
    Foundation* first = GetBulletKit().createFoundation(kFoundationVersion, allocator, errors);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetBulletKit().createFoundation(kFoundationVersion, allocator, errors), nullptr);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].rfind("8 ", 0), 0u);
    // Made after the error count was checked, so a report from this refusal cannot upset it.
    EXPECT_EQ(GetBulletKit().createPhysics(0x03030000, *first, ToleranceScale(), false, nullptr), nullptr);
    // The Bullet kit is shared, so a foundation left behind here would block the set-up of later
    // Bullet tests.
    first->release();
    EXPECT_EQ(allocator.live.load(), 0);
}
}

namespace
{
TEST(KitBroadPhase, WorldBoundsAreCutIntoSquareRegionsAcrossTheUpAxis)
{
    const Bounds3 world{Vec3{-250, -10, -100}, Vec3{250, 10, 100}};
    // Room for the largest grid, because the counts below go up to the full 256 regions.
    std::vector<BroadPhaseRegion> regions(kMaxRegionSubdivisions * kMaxRegionSubdivisions);
    ASSERT_EQ(CreateRegionsFromWorldBounds(regions.data(), world, 2, 1), 4u);
    // Each row is minimum x, minimum z, maximum x, maximum z, with x advancing first. The bounds
    // are 500 by 200, so a cut into 2 by 2 gives cells of 250 by 100.
    const float expected[4][4] = {{-250, -100, 0, 0}, {0, -100, 250, 0}, {-250, 0, 0, 100}, {0, 0, 250, 100}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(regions[i].bounds.minimum.x, expected[i][0]) << i;
        EXPECT_EQ(regions[i].bounds.minimum.z, expected[i][1]) << i;
        EXPECT_EQ(regions[i].bounds.maximum.x, expected[i][2]) << i;
        EXPECT_EQ(regions[i].bounds.maximum.z, expected[i][3]) << i;
        EXPECT_EQ(regions[i].bounds.minimum.y, -10.0f) << "the up axis keeps the whole height";
        EXPECT_EQ(regions[i].bounds.maximum.y, 10.0f);
    }
    // Requests outside the range are clamped: 0 counts as 1, and 1000 as 16, which gives 16 * 16 =
    // 256 regions.
    const uint32_t counts[][2] = {{0, 1}, {1, 1}, {3, 9}, {16, 256}, {1000, 256}};
    for (const auto& c : counts)
        EXPECT_EQ(CreateRegionsFromWorldBounds(regions.data(), world, c[0], 1), c[1]) << c[0];
    // The last row and column end exactly on the bounds.
    CreateRegionsFromWorldBounds(regions.data(), world, 3, 1);
    // Index 8 is the last cell of the 3 by 3 grid. 500 / 3 has no exact float value, yet the outer
    // edge must equal the bound itself, without a rounding gap.
    EXPECT_EQ(regions[8].bounds.maximum.x, 250.0f);
    EXPECT_EQ(regions[8].bounds.maximum.z, 100.0f);
}
}

namespace
{
// Bytes in a growing buffer, read back from the start.
class ByteStream : public OutputStream, public InputStream
{
public:
    uint32_t write(const void* source, uint32_t count) override
    {
        const auto* bytes = static_cast<const unsigned char*>(source);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // Hands out what is left when more is asked for, so a reader sees the end of the data as a
        // short count: with 3 bytes left, a request for 4 returns 3, and the next returns 0.
        const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(data.size()) - position);
        // With nothing to copy the pointers are not passed on, as an empty vector's data may be
        // null and memcpy does not allow that.
        if (n > 0)
            std::memcpy(destination, data.data() + position, n);
        position += n;
        return n;
    }
    std::vector<unsigned char> data;
    // Moved by reads only, so what was written is read from its first byte. There is no rewind: to
    // read the same bytes again, the tests copy the data into a new stream.
    uint32_t position = 0;
};

const Vec3 kCube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};

class KitMeshTest : public KitTest
{
protected:
    // The caller owns the returned mesh and has to release it. When a shape has been made from it,
    // the shape holds a reference of its own.
    ConvexMesh* Cube(ConvexCookingResult* result = nullptr)
    {
        ConvexMeshDesc desc;
        desc.points = kCube;
        desc.pointCount = 8;
        desc.flags = kConvexComputeConvex;
        return cooking->createConvexMesh(desc, *physics, result);
    }
    // Two triangles facing -z (a quad at z = 0 from (0,0) to (1,1)), with a
    // degenerate triangle between them that cleaning drops.
    TriangleMesh* Quad(uint32_t flags = 0)
    {
        static const Vec3 points[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
        // The corner order of the first triangle gives the edges (0,1,0) and (1,1,0), whose cross
        // product is (0,0,-1). Once the middle entry is dropped, triangle 1 of the mesh is source
        // triangle 2.
        static const uint32_t triangles[9] = {0, 1, 2, 0, 0, 1, 0, 2, 3};
        TriangleMeshDesc desc;
        desc.points = points;
        desc.pointCount = 4;
        desc.triangles = triangles;
        desc.triangleCount = 3;
        desc.flags = flags;
        return cooking->createTriangleMesh(desc, *physics);
    }
    RigidActor* AddShape(const Geometry& geometry, const Pose& pose)
    {
        // Takes the first material or creates one, so a test may skip that step. The scene must
        // exist already.
        Material* material = physics->getMaterial(0) != nullptr ? physics->getMaterial(0) : physics->createMaterial(0.6f, 0.6f, 0);
        RigidStatic* actor = physics->createRigidStatic(pose);
        Shape* shape = physics->createShape(geometry, *material, true, kShapeSimulation | kShapeSceneQuery);
        actor->attachShape(*shape);
        scene->addActor(*actor);
        actors.push_back(actor);
        return actor;
    }
    bool Ray(const Vec3& origin, const Vec3& dir, RaycastHit& hit, uint32_t hitFlags = kHitPosition | kHitNormal | kHitDistance | kHitUv)
    {
        HitBuffer<RaycastHit> buffer;
        scene->raycast(origin, dir, 100.0f, buffer, hitFlags, QueryFilterData(), nullptr);
        // The caller's hit is written only when something blocks the ray. After a miss it still
        // holds the previous result, so the return value has to be checked first.
        if (buffer.hasBlock)
            hit = buffer.block;
        return buffer.hasBlock;
    }
};

TEST_P(KitMeshTest, AHullIsCookedWithItsFacesAndRefusesFlatOrTooFewPoints)
{
    // Starts as a failure, so the success expected below must really have been written by the
    // cooking.
    ConvexCookingResult result = ConvexCookingResult::kFailure;
    ConvexMesh* cube = Cube(&result);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(result, ConvexCookingResult::kSuccess);
    EXPECT_EQ(cube->getNbVertices(), 8u);
    // The sides count as six four-cornered polygons, not as the twelve triangles they could be
    // split into.
    EXPECT_EQ(cube->getNbPolygons(), 6u);
    cube->release();

    const Vec3 flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    ConvexMeshDesc desc;
    desc.points = flat;
    desc.pointCount = 4;
    EXPECT_EQ(cooking->createConvexMesh(desc, *physics, &result), nullptr);
    EXPECT_EQ(result, ConvexCookingResult::kZeroAreaTestFailed);
    // Uses the first three of the flat points, this time through the stream variant, which must
    // give the same reason as the flat set.
    desc.pointCount = 3;
    ByteStream stream;
    EXPECT_FALSE(cooking->cookConvexMesh(desc, stream, &result));
    EXPECT_EQ(result, ConvexCookingResult::kZeroAreaTestFailed);
    // A coordinate that is not a number is reported as a general failure, unlike points that are
    // merely flat.
    const Vec3 broken[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}};
    desc.points = broken;
    desc.pointCount = 4;
    EXPECT_EQ(cooking->createConvexMesh(desc, *physics, &result), nullptr);
    EXPECT_EQ(result, ConvexCookingResult::kFailure);
}

TEST_P(KitMeshTest, CookedBytesReadBackAsTheSameMesh)
{
    ByteStream convex;
    ConvexMeshDesc hull;
    hull.points = kCube;
    hull.pointCount = 8;
    ASSERT_TRUE(cooking->cookConvexMesh(hull, convex, nullptr));
    ConvexMesh* read = physics->createConvexMesh(convex);
    ASSERT_NE(read, nullptr);
    // Cube() asks for kConvexComputeConvex and the cooked description above does not. The vertices
    // must still match exactly and in the same order.
    ConvexMesh* direct = Cube();
    ASSERT_EQ(read->getNbVertices(), direct->getNbVertices());
    for (uint32_t i = 0; i < read->getNbVertices(); ++i)
    {
        EXPECT_EQ(read->getVertices()[i].x, direct->getVertices()[i].x);
        EXPECT_EQ(read->getVertices()[i].y, direct->getVertices()[i].y);
        EXPECT_EQ(read->getVertices()[i].z, direct->getVertices()[i].z);
    }
    read->release();
    direct->release();

    static const Vec3 points[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    static const uint32_t triangles[9] = {0, 1, 2, 0, 0, 1, 0, 2, 3};
    TriangleMeshDesc desc;
    desc.points = points;
    desc.pointCount = 4;
    desc.triangles = triangles;
    desc.triangleCount = 3;
    ByteStream bytes;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, bytes));
    TriangleMesh* mesh = physics->createTriangleMesh(bytes);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
    // Indices lie three to a triangle, so entries 3 to 5 are the second kept triangle, 0, 2, 3.
    EXPECT_EQ(mesh->getTriangles()[3], 0u);
    EXPECT_EQ(mesh->getTriangles()[5], 3u);
    mesh->release();

    // Cut, retagged or out-of-range bytes give no mesh.
    for (size_t cut : {size_t(0), size_t(3), size_t(11), bytes.data.size() - 1})
    {
        ByteStream shorter;
        // The cuts leave nothing, end twice inside the 12-byte header, and once take off just the
        // last byte.
        shorter.data.assign(bytes.data.begin(), bytes.data.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(physics->createTriangleMesh(shorter), nullptr) << cut;
    }
    ByteStream wrongKind;
    wrongKind.data = bytes.data;
    EXPECT_EQ(physics->createConvexMesh(wrongKind), nullptr);
    ByteStream badIndex;
    badIndex.data = bytes.data;
    // The first index of the first triangle, after the header, count and points.
    const size_t at = 12 + 4 + 4 * 12 + 4;
    // The offset is 12 + 4 + 48 + 4 = 68, and the index there was 0. With four points only 0 to 3
    // are valid, so the reader must check indices and not just the length.
    badIndex.data[at] = 9;
    EXPECT_EQ(physics->createTriangleMesh(badIndex), nullptr);
}

TEST_P(KitMeshTest, RaysHitMeshFrontFacesWithTheirTriangleAndHullsFromOutside)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    TriangleMesh* quad = Quad();
    ASSERT_NE(quad, nullptr);
    TriangleMeshGeometry triangles;
    triangles.triangleMesh = quad;
    AddShape(Geometry::Triangles(triangles), At(0, 0, 0));
    quad->release();  // the shape keeps it
    // The one reference left is the shape's. It keeps the pointer usable below until TearDown
    // releases the actor.
    EXPECT_EQ(quad->getReferenceCount(), 1u);

    RaycastHit hit;
    ASSERT_TRUE(Ray(Vec3{0.75f, 0.25f, -5}, Vec3{0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    // The point (0.75, 0.25) lies below the diagonal from (0,0) to (1,1), which is the side of the
    // triangle 0, 2, 3.
    EXPECT_EQ(hit.faceIndex, 1u);
    EXPECT_EQ(quad->getTrianglesRemap()[hit.faceIndex], 2u) << "the source triangle behind the dropped one";
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-6f);
    EXPECT_FALSE(Ray(Vec3{0.75f, 0.25f, 5}, Vec3{0, 0, -1}, hit)) << "back faces are not hit";
    EXPECT_TRUE(Ray(Vec3{0.75f, 0.25f, 5}, Vec3{0, 0, -1}, hit, kHitDistance | kHitMeshBothSides));

    ConvexMesh* cube = Cube();
    ConvexMeshGeometry hull;
    hull.convexMesh = cube;
    hull.scale.scale = Vec3{2, 1, 1};
    AddShape(Geometry::Convex(hull), At(10, 0, 0));
    cube->release();
    // The hull is two units wide to each side of x = 10, so it spans 8 to 12. At z = 0.5 the ray
    // runs parallel to the quad and misses it.
    ASSERT_TRUE(Ray(Vec3{0, 0, 0.5f}, Vec3{1, 0, 0}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 8.0f) << "the scaled hull reaches x = 8";
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-6f);
    ASSERT_TRUE(Ray(Vec3{10, 0, 0}, Vec3{1, 0, 0}, hit));
    EXPECT_EQ(hit.distance, 0.0f) << "a ray from inside hits at once";

    const Geometry geometry = Geometry::Convex(hull);
    Vec3 closest;
    // A point inside the hull has distance 0, and the closest point is the point itself.
    EXPECT_EQ(GeometryQuery::pointDistance(Vec3{10.5f, 0.2f, 0}, geometry, At(10, 0, 0), &closest), 0.0f);
    EXPECT_EQ(closest.x, 10.5f);
    // The result is the squared distance: from 15 to the hull's face at 12 is 3, and 3 * 3 = 9.
    EXPECT_NEAR(GeometryQuery::pointDistance(Vec3{15, 0, 0}, geometry, At(10, 0, 0), &closest), 9.0f, 1e-4f);
    EXPECT_NEAR(closest.x, 12.0f, 1e-5f);
    // Triangle meshes have no point distance, which is answered with -1 so that it cannot be taken
    // for a real distance.
    EXPECT_EQ(GeometryQuery::pointDistance(Vec3{0, 0, 0}, Geometry::Triangles(triangles), At(0, 0, 0), nullptr), -1.0f);
}

TEST_P(KitMeshTest, BoxesOverlapHullsAndMeshTriangles)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    TriangleMesh* quad = Quad();
    TriangleMeshGeometry triangles;
    triangles.triangleMesh = quad;
    AddShape(Geometry::Triangles(triangles), At(0, 0, 0));
    quad->release();
    ConvexMesh* cube = Cube();
    ConvexMeshGeometry hull;
    hull.convexMesh = cube;
    AddShape(Geometry::Convex(hull), At(10, 0, 0));
    cube->release();

    struct Case
    {
        Vec3 centre;
        uint32_t hits;
    };
    // With a half size of 0.3 a box at z = 0.2 reaches down to -0.1 and crosses the quad, while
    // one at 0.4 stops at 0.1. The hull begins at x = 9, so 8.8 reaches it with 9.1 and 8.6 falls
    // short with 8.9. The last box lies between the two shapes.
    const Case cases[] = {{{0.5f, 0.5f, 0.2f}, 1}, {{0.5f, 0.5f, 0.4f}, 0}, {{8.8f, 0, 0}, 1}, {{8.6f, 0, 0}, 0}, {{5, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        BoxGeometry box;
        box.halfExtents = Vec3{0.3f, 0.3f, 0.3f};
        HitBuffer<OverlapHit, 4> buffer;
        QueryFilterData data;
        // Overlaps are then gathered as touches instead of one blocking hit, and the touch count
        // is what the test reads. The default flags are kept.
        data.flags |= kQueryNoBlock;
        scene->overlap(Geometry::Box(box), At(c.centre.x, c.centre.y, c.centre.z), buffer, data, nullptr);
        // The first box lies across the quad's diagonal and meets both triangles, yet the count is
        // 1, because hits are per shape and not per triangle.
        EXPECT_EQ(buffer.nbTouches, c.hits) << c.centre.x << " " << c.centre.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KitMeshTest, ::testing::Values(KitCase{"Recording", true}, KitCase{"Bullet", false}),
                         [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });

TEST_P(BulletKitTest, ABoxRestsOnATriangleMeshFloor)
{
    physics->createMaterial(0.6f, 0.6f, 0.0f);
    MakeScene(&ReportingShader);
    static const Vec3 points[4] = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    // This corner order makes both triangles face +y, towards the falling box.
    static const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    TriangleMeshDesc desc;
    desc.points = points;
    desc.pointCount = 4;
    desc.triangles = indices;
    desc.triangleCount = 2;
    TriangleMesh* floor = cooking->createTriangleMesh(desc, *physics);
    ASSERT_NE(floor, nullptr);
    TriangleMeshGeometry geometry;
    geometry.triangleMesh = floor;
    RigidStatic* ground = physics->createRigidStatic(At(0, 0, 0));
    Shape* shape = physics->createShape(Geometry::Triangles(geometry), *physics->getMaterial(0), true, kShapeSimulation | kShapeSceneQuery);
    // The shape holds its own reference, so the test's can go at once.
    floor->release();
    ground->attachShape(*shape);
    scene->addActor(*ground);
    actors.push_back(ground);
    RigidActor* box = AddBox(true, At(0, 2, 0), Vec3{0.5f, 0.5f, 0.5f});
    for (int i = 0; i < 150; ++i)
        Step(0.02f);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.05f);
}
}

namespace
{
class Hits : public UserControllerHitReport
{
public:
    void onShapeHit(const ControllerShapeHit& hit) override { shapes.push_back(hit.shape); }
    void onControllerHit(const ControllersHit& hit) override { controllers.push_back(hit.other); }
    std::vector<Shape*> shapes;
    std::vector<Controller*> controllers;
};

class KitControllerTest : public KitTest
{
protected:
    // Creates the material, the scene and the manager on first use, in that order because the
    // manager needs the scene. Later calls add controllers to the same manager.
    Controller* MakeController(double x, double y, double z)
    {
        if (physics->getNbMaterials() == 0)
            physics->createMaterial(0.6f, 0.6f, 0.0f);
        if (scene == nullptr)
            MakeScene(&ReportingShader);
        if (manager == nullptr)
            manager = CreateControllerManager(*physics, *scene);
        CapsuleControllerDesc desc;
        desc.position[0] = x;
        desc.position[1] = y;
        desc.position[2] = z;
        desc.radius = 0.5f;
        // The height is the straight part between the two half spheres, so the whole capsule is
        // 1.0 + 2 * 0.5 = 2.0 tall.
        desc.height = 1.0f;
        desc.contactOffset = 0.05f;
        desc.stepOffset = 0.3f;
        // The limit is given as a cosine, about 0.707 for 45 degrees. Gentler slopes have a larger
        // one: the 30-degree ramp has about 0.866 and can be walked up.
        desc.slopeLimit = std::cos(45.0f / 180.0f * 3.14159265f);
        desc.material = physics->getMaterial(0);
        desc.reportCallback = &hits;
        return manager->createController(desc);
    }
    void TearDown() override
    {
        // The manager was built on the scene, so it goes before the base class releases that
        // scene.
        if (manager != nullptr)
            manager->release();
        KitTest::TearDown();
    }
    static double Y(const Controller& c)
    {
        double p[3];
        c.getPosition(p);
        return p[1];
    }
    static double X(const Controller& c)
    {
        double p[3];
        c.getPosition(p);
        return p[0];
    }

    ControllerManager* manager = nullptr;
    Hits hits;
};

TEST_P(KitControllerTest, ADescriptionOutsideTheRulesMakesNoController)
{
    // Called for the manager it creates, which the refused descriptions below are offered to. Its
    // controller is the one counted at the end.
    MakeController(0, 5, 0);
    CapsuleControllerDesc desc;
    desc.material = physics->getMaterial(0);
    desc.radius = 0.5f;
    desc.height = 1.0f;
    EXPECT_TRUE(desc.isValid());
    desc.contactOffset = 0.0f;
    EXPECT_FALSE(desc.isValid());
    EXPECT_EQ(manager->createController(desc), nullptr);
    // Each wrong value is put right before the next is tried, so every check fails for a single
    // reason.
    desc.contactOffset = 0.1f;
    desc.stepOffset = 2.5f;
    EXPECT_FALSE(desc.isValid()) << "the step is higher than the capsule";
    desc.stepOffset = 0.3f;
    desc.position[1] = std::nan("");
    EXPECT_FALSE(desc.isValid()) << "a capsule is placed at a finite point";
    EXPECT_EQ(manager->getNbControllers(), 1u);
}

TEST_P(KitControllerTest, AControllerLandsClimbsARampAndSlidesAlongAWall)
{
    Controller* controller = MakeController(0, 2, 0);
    ASSERT_NE(controller, nullptr);
    AddBox(false, At(0, -0.5f, 0), Vec3{50, 0.5f, 50});
    const uint32_t landed = controller->move(Vec3{0, -5, 0}, 0.001f, 0.0f, ControllerFilters());
    EXPECT_NE(landed & kControllerCollisionDown, 0u);
    // Centre height is half the straight part 0.5, plus the radius 0.5, plus the contact offset
    // 0.05.
    EXPECT_NEAR(Y(*controller), 1.05, 0.02) << "half the capsule and the contact offset above the floor";
    EXPECT_FALSE(hits.shapes.empty());

    // A 30-degree ramp rising towards +x from x = 2.
    Pose ramp = At(2.0f + 10.0f * std::cos(0.5235988f) - 0.25f * std::sin(0.5235988f), 10.0f * std::sin(0.5235988f) - 0.25f * std::cos(0.5235988f), 0);
    // A turn about z, for which a quaternion takes half the angle: 0.2617994 is half of 0.5235988,
    // or 30 degrees.
    ramp.q = Quat{0, 0, std::sin(0.2617994f), std::cos(0.2617994f)};
    AddBox(false, ramp, Vec3{10, 0.25f, 5});
    for (int i = 0; i < 40; ++i)
        controller->move(Vec3{0.1f, -0.1f, 0}, 0.001f, 0.02f, ControllerFilters());
    EXPECT_GT(X(*controller), 3.0) << "it walked on";
    EXPECT_GT(Y(*controller), 1.3) << "and up the ramp";

    // A wall across z: a move into it at an angle slides along it.
    Controller* walker = MakeController(0, 1.05, -10);
    ASSERT_NE(walker, nullptr);
    AddBox(false, At(-5, 2, -10), Vec3{0.5f, 2, 10});
    double before[3];
    walker->getPosition(before);
    const uint32_t sliding = walker->move(Vec3{-5, 0, 2}, 0.001f, 0.02f, ControllerFilters());
    double after[3];
    walker->getPosition(after);
    EXPECT_NE(sliding & kControllerCollisionSides, 0u);
    // The wall's face is at -5 + 0.5 = -4.5; adding the radius 0.5 and the offset 0.05 gives
    // -3.95. Unhindered, the move would have ended at -5.
    EXPECT_NEAR(after[0], -3.95, 0.03) << "stopped the contact offset short of the wall";
    // Of the 2 metres asked for along z, most must remain, so the blocked part of the move does
    // not cancel the rest.
    EXPECT_GT(after[2] - before[2], 1.5) << "slid along it";
}

INSTANTIATE_TEST_SUITE_P(Backends, KitControllerTest, ::testing::Values(KitCase{"Recording", true}, KitCase{"Bullet", false}),
                         [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });
}

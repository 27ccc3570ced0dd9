/*
 * Checks the legacy Animation component from its stored record up to whole player-loop frames.
 * Tests that use the fixture get one game object with an Animation and a clock at 100 seconds,
 * then move time by hand and update the component directly or through the manager. Clips move or
 * hold the root's x along straight lines, so a position read back shows a state's time and weight.
 * Fired events pass through one installed hook into s_Fired and on to the handler in s_OnEvent,
 * both shared by the whole program and reset in SetUp. The record tests work without the fixture
 * and build their bytes from a hand-written mirror of the stored form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Director/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/FuzzSeedFile.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// Named, not anonymous: the test program may be built as one unit.
namespace legacy_animation_tests
{
using animator_test_support::WarningCapture;

void AddNothing(EngineStartOptions&) {}
// Constructed during static initialization, so the engine setup is registered before the test
// bodies run. The start options are left unchanged.
const EngineTestSetup s_Setup(&AddNothing);

// A straight line through two keys (the slopes of the line at both ends).
AnimationCurveVector3 Line(float t0, Vector3f v0, float t1, Vector3f v1)
{
    // The rise per second: from x 0 at 0 to x 10 at 2 it is 5, so the curve reads 7.5 at 1.5. The
    // two times must differ, since their difference is the divisor.
    const Vector3f slope = (v1 - v0) * (1.0f / (t1 - t0));
    KeyframeVector3 a(t0, v0), b(t1, v1);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = slope;
    AnimationCurveVector3 curve;
    curve.GetArray().push_back(a);
    curve.GetArray().push_back(b);
    return curve;
}

// Both keys hold the same rotation, one second apart, so a sample between them gives q itself,
// sign included. The blending test relies on the sign being kept.
AnimationCurveQuaternion Hold(const Quaternionf& q)
{
    AnimationCurveQuaternion curve;
    curve.GetArray().push_back(KeyframeQuaternion(0, q));
    curve.GetArray().push_back(KeyframeQuaternion(1, q));
    return curve;
}

// Compares whole messages, so a warning with the expected text plus anything else does not count.
// Tests use the count to show that a warning came once, not merely that it came.
size_t CountOf(const std::vector<std::string>& messages, const std::string& text)
{
    size_t n = 0;
    for (const std::string& m : messages)
        n += m == text;
    return n;
}

// Events of the clips as the states fire them.
struct FiredEvent
{
    // A copy of the text, so a record stays readable after its clip or event is gone.
    std::string name;
    // The address of the state that fired the event. Tests compare it with a state's address and
    // do not follow it.
    const void* sender;
};
std::vector<FiredEvent> s_Fired;
// Handlers capture locals of the test body by reference. Those are gone once the body returns, so
// TearDown empties this before it destroys anything that might still fire an event.
std::function<void(AnimationEvent&, Animation&)> s_OnEvent;
bool RecordEvent(AnimationEvent& event, Animation& component, const void* sender)
{
    // Recorded before the handler runs, so the event counts even when the handler disables a
    // component, destroys an object or changes the state that fired.
    s_Fired.push_back({event.functionName.c_str(), sender});
    if (s_OnEvent)
        s_OnEvent(event, component);
    return true;
}

// Owns what a test creates and puts shared engine state back afterwards. A test that makes an
// object or clip without NewObject or Clip must add its id to the lists here or destroy it itself.
struct LegacyAnimationTest : ::testing::Test
{
    TimeManager* time = nullptr;
    // True when no time manager existed and SetUp made one. TearDown then destroys it, and leaves
    // one it merely found in place.
    bool ownsTime = false;
    double startTime = 0;
    // The fixture's idea of the current time, kept equal to the time manager's by SetNow. Since it
    // starts at 100, SetNow(101) means one second after a state started in SetUp's frame.
    double now = 100;
    LegacyAnimationHooks savedHooks;
    // Ids rather than pointers: an id of something already destroyed resolves to null, while a
    // pointer would dangle. Game objects and materials go here; clips have their own list because
    // they are destroyed by a different call.
    std::vector<InstanceID> objects;
    std::vector<InstanceID> clips;
    GameObject* go = nullptr;
    Animation* animation = nullptr;
    Transform* root = nullptr;

    void SetUp() override
    {
        time = GetTimeManagerPtr();
        ownsTime = time == nullptr;
        if (ownsTime)
            time = CreateTimeManager();
        startTime = time->GetCurTime();
        // Set before the component exists, so states started by a test begin their clock at 100
        // and not at whatever time an earlier test left.
        time->SetFrameTime(now);
        // Saved before it is replaced, since the next call overwrites the hooks for the whole
        // process.
        savedHooks = GetLegacyAnimationHooks();
        SetLegacyAnimationHooks(LegacyAnimationHooks{&RecordEvent});
        s_Fired.clear();
        s_OnEvent = nullptr;
        go = NewObject("Walker");
        animation = go->QueryComponent<Animation>();
        root = go->QueryTransform();
    }
    void TearDown() override
    {
        s_OnEvent = nullptr;
        // By id: a test may have destroyed some of them already.
        for (InstanceID id : objects)
            if (Object* object = PPtrResolve(id))
                DestroyObjectHighLevel(object, true);
        // Clips go after the game objects, so the components that refer to them are gone first.
        for (InstanceID id : clips)
            if (Object* clip = PPtrResolve(id))
                DestroySingleObject(clip);
        // Put back after the objects are destroyed, so the recording hook stays installed for as
        // long as the fixture's components live.
        SetLegacyAnimationHooks(savedHooks);
        time->SetFrameTime(startTime);
        if (ownsTime)
            DestroyTimeManager();
    }

    GameObject* NewObject(const char* name)
    {
        // The component names form a variable-length list that the null pointer ends. SetUp relies
        // on both a Transform and an Animation being there when it looks them up.
        GameObject* object = CreateGameObject(name, true, 0, "Transform", "Animation", nullptr);
        objects.push_back(object->GetInstanceID());
        return object;
    }
    // A legacy clip moving the root's x from x0 to x1 over its length.
    AnimationClip* Clip(const char* name, float length, int32_t wrapMode = 0, float x0 = 0, float x1 = 10,
                        const char* path = "")
    {
        AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        // The length must not be 0, as Line divides by it. With x0 equal to x1 the clip holds one
        // value at every time, which lets the blending tests ignore the states' times.
        clip->AddPositionCurve(Line(0, Vector3f(x0, 0, 0), length, Vector3f(x1, 0, 0)), path);
        clip->NotifyClipChanged(true);
        clips.push_back(clip->GetInstanceID());
        return clip;
    }
    // Uses the clip's own name, so the component takes the clip itself rather than a copy, and
    // State finds it under the name given to Clip.
    void Add(AnimationClip* clip, Animation* on = nullptr) { (on ? on : animation)->AddClip(clip, clip->GetName()); }
    // Moves the clock without updating any component. Tests use it to let time pass unnoticed or
    // to leave the update to the manager.
    void SetNow(double t)
    {
        now = t;
        time->SetFrameTime(t);
    }
    // One update of the component dt seconds later.
    void Step(double dt, Animation* on = nullptr)
    {
        // The clock moves before the update, so the component sees the same time from its argument
        // and from the time manager.
        SetNow(now + dt);
        (on ? on : animation)->UpdateAnimation(now);
    }
    AnimationState& State(const char* name)
    {
        // The name must belong to an existing state: a missing one fails the expectation, but the
        // test goes on to the dereference below.
        AnimationState* state = animation->GetState(name);
        EXPECT_NE(state, nullptr) << name;
        return *state;
    }
    float X() const { return root->GetLocalPosition().x; }
};

// ---------------------------------------------------------------- the stored record

struct StoredReference
{
    // In the seeds below 0 means the serialized file being written and 1 the first external one
    // added to the writer. pathID then picks the object inside it.
    int32_t fileID = 0;
    int64_t pathID = 0;
    const char* type = "PPtr<GameObject>";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};
// Adds nothing to the stored layout, which comes from the base. The type string is what differs,
// so the type tree can tell a game object reference from a clip reference.
struct StoredGameObject : StoredReference
{
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
};
struct StoredClip : StoredReference
{
    static const char* GetTypeString() { return "PPtr<AnimationClip>"; }
};

// The stored form of versions 2 and 3, field by field.
struct StoredAnimation
{
    // A member rather than a constant, so one type can write both versions. It decides whether the
    // visibility switch is part of the record.
    int version = 3;
    StoredGameObject m_GameObject;
    uint8_t m_Enabled = 1;
    bool m_AnimateOnlyIfVisible = false;
    StoredClip m_Animation;
    std::vector<StoredClip> m_Animations;
    // These values are checked again after loading. They come after the field that depends on the
    // version, so a reader that took the wrong number of bytes there would get them wrong.
    int32_t m_WrapMode = 2;
    bool m_PlayAutomatically = false;
    bool m_AnimatePhysics = true;
    // Not stored itself. It decides whether m_CullingType is written, independently of the
    // version, so a version 2 record can carry the switch, the culling type or both.
    bool withCullingType = true;
    int32_t m_CullingType = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        // The enabled flag takes one byte; the padding brings the next field back to an aligned
        // offset. A reader of the raw bytes must skip the same padding.
        transfer.Align();
        if (version == 2)
            TRANSFER(m_AnimateOnlyIfVisible);
        TRANSFER(m_Animation);
        TRANSFER(m_Animations);
        TRANSFER(m_WrapMode);
        TRANSFER(m_PlayAutomatically);
        TRANSFER(m_AnimatePhysics);
        transfer.Align();
        if (withCullingType)
            TRANSFER(m_CullingType);
    }
};

// Writes the mirror and builds a type tree from the same value, so the tree describes exactly the
// optional fields this record has. A new Animation is then read by matching that tree against its
// own fields. The caller destroys the result, which is returned even when the read fails its
// expectation.
Animation* LoadStored(StoredAnimation& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes);
    TypeTree tree;
    BuildTypeTreeForValue(stored, "Animation", tree);
    Animation* loaded = CreateObjectOfType<Animation>();
    EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "Animation", tree, bytes));
    return loaded;
}

TEST(AnimationRecord, CullingTypesOfEveryVersionLoadAsZeroOrOne)
{
    struct Case
    {
        const char* what;
        int version;
        bool onlyIfVisible;
        bool withCullingType;
        int32_t stored;
        int32_t expected;
    };
    // The rows cover the two sources of the culling type. In the last one the switch is on, which
    // alone would give 1, yet the stored 0 is the result, so the field takes precedence over the
    // switch.
    const Case cases[] = {
        {"v3 keeps 0", 3, false, true, 0, 0},
        {"v3 reads 2 as 1", 3, false, true, 2, 1},
        {"v3 reads 3 as 1", 3, false, true, 3, 1},
        {"v2 takes the switch", 2, true, false, 0, 1},
        {"v2 switch off", 2, false, false, 0, 0},
        {"v2 with both: the culling type wins", 2, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        StoredAnimation stored;
        stored.version = c.version;
        stored.m_AnimateOnlyIfVisible = c.onlyIfVisible;
        stored.withCullingType = c.withCullingType;
        stored.m_CullingType = c.stored;
        Animation* loaded = LoadStored(stored);
        EXPECT_EQ(loaded->m_CullingType, c.expected) << c.what;
        EXPECT_EQ(loaded->m_WrapMode, 2) << c.what;
        EXPECT_TRUE(loaded->m_AnimatePhysics) << c.what;
        EXPECT_FALSE(loaded->m_PlayAutomatically) << c.what;
        DestroySingleObject(loaded);
    }
    // The binary form of the current version maps 3 the same way.
    Animation* animation = CreateObjectOfType<Animation>();
    // This round trip uses no type tree: the component's own transfer writes the bytes and reads
    // them back. The 3 is put into the field directly, so it is serialization that must turn it
    // into 1.
    animation->m_CullingType = 3;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*animation, bytes);
    Animation* copy = CreateObjectOfType<Animation>();
    ReadObjectFromVector(*copy, bytes);
    EXPECT_EQ(copy->m_CullingType, 1);
    DestroySingleObject(animation);
    DestroySingleObject(copy);
}

// The scene-load fuzz target's seeds: an animation of record version 2 and
// 3 on a game object, with a legacy clip holding events in the shared
// assets, with VZ_WRITE_ANIMATION_SCENE_SEEDS=<dir>
// (fuzz/corpus/SceneLoadSync/level-animation-v* and shared-legacy-clip are
// made this way).
TEST(AnimationRecord, SceneLoadFuzzSeeds)
{
    const char* dir = std::getenv("VZ_WRITE_ANIMATION_SCENE_SEEDS");
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    for (int version = 2; version <= 3; ++version)
    {
        GameObject* go = CreateGameObjectWithComponents("Walker", "Transform", "Animation", nullptr);
        SerializedFileWriter writer;
        writer.AddExternal("sharedassets0.assets");
        // The three objects refer to one another, so each gets its path id before any of them is
        // written. Otherwise the writer could not turn those references into ids.
        writer.MapReference(go->GetInstanceID(), 0, 10);
        writer.MapReference(go->QueryTransform()->GetInstanceID(), 0, 11);
        writer.MapReference(go->QueryComponent<Animation>()->GetInstanceID(), 0, 12);
        writer.AddObject(10, *go);
        writer.AddObject(11, *go->QueryTransform());
        // The Animation is written through the mirror, not from the live component, because the
        // live one has a single current form and the seeds need both versions.
        StoredAnimation stored;
        stored.version = version;
        stored.m_AnimateOnlyIfVisible = version == 2;
        // Each seed holds one source of the culling type: the switch in version 2, the field in
        // version 3. The stored 3 below therefore reaches the version 3 bytes alone.
        stored.withCullingType = version == 3;
        stored.m_CullingType = 3;
        // Must match the path id mapped to the game object above; the clip's pair of 1 and 2 must
        // match the external added first and the id given to the shared clip further down.
        stored.m_GameObject.pathID = 10;
        stored.m_Animation.fileID = 1;
        stored.m_Animation.pathID = 2;
        stored.m_Animations.push_back(stored.m_Animation);
        TypeTree tree;
        BuildTypeTreeForValue(stored, "Animation", tree);
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteObjectToVector(stored, data);
        // The tree travels with the type, so a reader can interpret the bytes of either version
        // without knowing the mirror.
        writer.AddObject(12, writer.AddType(111, &tree), data.data(), data.size());
        const std::vector<uint8_t> bytes = writer.Write();
        // Destroyed after Write, as the writer was given references to the live objects.
        DestroyObjectHighLevel(go, true);
        const std::string name = "level-animation-v" + std::to_string(version);
        EXPECT_TRUE(WriteFuzzSeed(dir, name, 0, bytes.data(), bytes.size())) << name;
    }
    AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
    clip->SetName("Walk");
    clip->SetLegacy(true);
    clip->AddPositionCurve(Line(0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)), "");
    AnimationEvent events[2];
    // The two events share a name but carry different payloads, one text and one integer, so the
    // seed covers both fields.
    events[0].time = 0.25f, events[0].functionName = "Step", events[0].data = "left";
    events[1].time = 0.75f, events[1].functionName = "Step", events[1].intParameter = 2;
    clip->SetEvents(events, 2);
    SerializedFileWriter writer;
    writer.MapReference(clip->GetInstanceID(), 0, 2);
    writer.AddObject(2, *clip);
    const std::vector<uint8_t> bytes = writer.Write();
    DestroySingleObject(clip);
    EXPECT_TRUE(WriteFuzzSeed(dir, "shared-legacy-clip", 1, bytes.data(), bytes.size()));
}

// The record fuzz target's seeds: the current record in its binary form,
// read by the stream (mode 0) and by the class's type tree (mode 1), with
// VZ_WRITE_ANIMATION_RECORD_SEEDS=<dir> (fuzz/corpus/LegacyAnimationRead).
TEST(AnimationRecord, RecordFuzzSeeds)
{
    const char* dir = std::getenv("VZ_WRITE_ANIMATION_RECORD_SEEDS");
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    Animation* animation = CreateObjectOfType<Animation>();
    animation->m_WrapMode = 2;
    animation->m_CullingType = 1;
    animation->m_PlayAutomatically = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*animation, bytes);
    DestroySingleObject(animation);
    // The same bytes serve both modes; the number tells the target which reader to use.
    EXPECT_TRUE(WriteFuzzSeed(dir, "animation-binary", 0, bytes.data(), bytes.size()));
    EXPECT_TRUE(WriteFuzzSeed(dir, "animation-typetree", 1, bytes.data(), bytes.size()));
    // The first half of the record, rounded down for an odd size, so the stream reader meets the
    // end of its input in the middle of the fields.
    EXPECT_TRUE(WriteFuzzSeed(dir, "animation-truncated", 0, bytes.data(), bytes.size() / 2));
}

// ---------------------------------------------------------------- the manager

TEST_F(LegacyAnimationTest, TheManagerWalksTheFixedListInFixedStepsAndTheRegularListOtherwise)
{
    LegacyAnimationManager* manager = GetLegacyAnimationManager();
    ASSERT_NE(manager, nullptr);
    Add(Clip("Walk", 10));
    animation->Play("Walk", 0);
    GameObject* other = NewObject("Runner");
    Animation* physics = other->QueryComponent<Animation>();
    // Writing the field directly tells the manager nothing. AddToManager is called afterwards to
    // put the component on the list that fits the new setting.
    physics->m_AnimatePhysics = true;
    Add(Clip("Run", 10), physics);
    physics->Play("Run", 0);
    physics->AddToManager();
    ASSERT_TRUE(animation->IsInManagerList());
    ASSERT_TRUE(physics->IsInManagerList());

    // A frame step one second in: the regular component goes to 1 while the physics one stays at
    // 0.
    SetNow(101);
    time->SetInFixedPhase(false);
    manager->Update();
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 1.0f);
    EXPECT_FLOAT_EQ((float)physics->GetState("Run")->GetTime(), 0.0f) << "never in the frame step";

    time->SetInFixedPhase(true);
    // Fixed steps use their own time. The physics state started at 100, so a fixed time of 102
    // puts it at 2, although the frame time is still 101.
    time->SetFixedTime(102);
    manager->Update();
    // Left on, the fixed phase would carry over into later tests, since TearDown does not reset
    // it.
    time->SetInFixedPhase(false);
    EXPECT_FLOAT_EQ((float)physics->GetState("Run")->GetTime(), 2.0f);
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 1.0f) << "never in a fixed step";
}

TEST_F(LegacyAnimationTest, WithoutThePlayerLoopsUpdatesNeitherStepRuns)
{
    Add(Clip("Walk", 10));
    animation->Play("Walk", 0);
    ASSERT_FALSE(PlayerLoopUpdatesEnabled());
    for (const char* name : {"FixedUpdate/LegacyFixedAnimationUpdate", "PreLateUpdate/LegacyAnimationUpdate"})
    {
        PlayerLoopSystemCallback callback = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(name));
        ASSERT_NE(callback, nullptr) << name;
        // Time moves on before each call, so a step that did run would leave the state above 0.
        // The exact comparison with 0 shows that both callbacks return without updating.
        SetNow(now + 1);
        callback();
    }
    EXPECT_EQ(State("Walk").GetTime(), 0.0);
}

TEST_F(LegacyAnimationTest, AComponentThatDisablesItselfFromAnEventLeavesThePass)
{
    AnimationClip* clip = Clip("Walk", 10);
    AnimationEvent event;
    // The first pass takes the state from 0 to 1 and so crosses the event at 0.5. The handler then
    // disables the component while the manager is still walking its list.
    event.time = 0.5f;
    event.functionName = "Stop";
    clip->SetEvents(&event, 1);
    Add(clip);
    animation->Play("Walk", 0);
    int updates = 0;
    s_OnEvent = [&](AnimationEvent&, Animation& component) {
        ++updates;
        component.SetEnabled(false);
    };
    SetNow(101);
    GetLegacyAnimationManager()->Update();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(animation->IsInManagerList());
    // The update that fired the event still finished, at 1. Had the component stayed on the list,
    // this pass would bring the state to 2.
    SetNow(102);
    GetLegacyAnimationManager()->Update();
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 1.0f) << "not updated again";
}

TEST_F(LegacyAnimationTest, AComponentDestroyedByAnEarlierOneIsNotUpdated)
{
    AnimationClip* clip = Clip("Walk", 10);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Destroy";
    clip->SetEvents(&event, 1);
    Add(clip);
    animation->Play("Walk", 0);
    GameObject* other = NewObject("Victim");
    Animation* victim = other->QueryComponent<Animation>();
    Add(Clip("Idle", 10), victim);
    victim->Play("Idle", 0);
    // Taken while the object is alive. After the handler destroys it the pointer is useless, but
    // the id can still be looked up and gives null.
    const InstanceID otherID = other->GetInstanceID();
    // The first component destroys the second one during the pass, before the second has had its
    // turn. The manager has to drop the removed entry without touching it and still work on the
    // next pass, where Walk reaches 2.
    s_OnEvent = [&](AnimationEvent&, Animation& component) {
        if (&component == animation)
            if (Object* victimObject = PPtrResolve(otherID))
                DestroyObjectHighLevel(victimObject, true);
    };
    SetNow(101);
    GetLegacyAnimationManager()->Update();
    ASSERT_EQ(s_Fired.size(), 1u);
    EXPECT_EQ(PPtrResolve(otherID), nullptr);
    SetNow(102);
    GetLegacyAnimationManager()->Update();
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 2.0f);
}

// ---------------------------------------------------------------- the component

TEST_F(LegacyAnimationTest, ClipsThatAreNotLegacyGiveNoStatesAndOneWarningEach)
{
    AnimationClip* clip = Clip("Walk", 1);
    Add(clip);
    // The clip is added while it is legacy and loses the mark afterwards, so the refusal comes
    // from building the states and not from AddClip.
    clip->SetLegacy(false);
    WarningCapture log;
    EXPECT_EQ(animation->GetStateCount(), 0);
    EXPECT_EQ(animation->GetState("Walk"), nullptr);
    // Returns true although no state was found; the warning is the sign that nothing plays. The
    // calls around it all find the list empty, yet the clip is reported a single time.
    EXPECT_TRUE(animation->Play("Walk", 0));
    EXPECT_EQ(animation->GetStateCount(), 0);
    const std::string warning =
        "The AnimationClip 'Walk' used by the Animation component 'Walker' must be marked as Legacy.";
    EXPECT_EQ(CountOf(log.s_Messages, warning), 1u) << "once per component and clip";
    EXPECT_EQ(CountOf(log.s_Messages,
                      "The animation state Walk could not be played because it couldn't be found!\nPlease attach an "
                      "animation clip with the name 'Walk' or call this function only for existing animations."),
              1u);
    clip->SetLegacy(true);
    EXPECT_EQ(animation->GetStateCount(), 1) << "building is retried while empty";
}

TEST_F(LegacyAnimationTest, MisusedStatesAndIndicesAreReported)
{
    Add(Clip("Walk", 1));
    GameObject* other = NewObject("Other");
    Animation* foreign = other->QueryComponent<Animation>();
    Add(Clip("Run", 1), foreign);
    WarningCapture log;
    // The state exists but belongs to another component. Both calls refuse it with the same
    // message, hence the count of 2, and QueueState returns null in place of a clone.
    animation->CrossFade(*foreign->GetState("Run"), 0, true, 0);
    EXPECT_EQ(animation->QueueState(*foreign->GetState("Run"), false, 0, 0), nullptr);
    const std::string notAttached =
        "The animation state Run could not be played because it is not attached to the animation component!\nYou "
        "have to provide an animation state that is attached to the same animation component.";
    EXPECT_EQ(CountOf(log.s_Messages, notAttached), 2u);

    AnimationClip* stray = Clip("Stray", 1);
    // Makes the clip the default without adding it to the component's clips, so there is no state
    // to play. The state count stays 1, which makes index 1 the first one out of range below.
    animation->SetClip(stray);
    EXPECT_FALSE(animation->PlayDefaultAnimation(0));
    EXPECT_EQ(CountOf(log.s_Messages, kLegacyDefaultClipMissing), 1u);

    EXPECT_THROW(animation->GetStateAtIndex(1), mrt::Thrown<mrt::Exception>);
    EXPECT_THROW(animation->GetStateAtIndex(-1), mrt::Thrown<mrt::Exception>);
    EXPECT_EQ(animation->GetStateAtIndex(0)->GetName(), "Walk");
}

TEST_F(LegacyAnimationTest, PlayKeepsAPlayingStatesTimeAndStopsItsLayer)
{
    Add(Clip("A", 10));
    Add(Clip("B", 10));
    Add(Clip("C", 10));
    // A and B stay on layer 0, so starting one stops the other, while C on layer 1 is out of reach
    // of a plain Play.
    State("C").SetLayer(1);
    animation->Play("A", 0);
    animation->Play("C", 0);
    Step(1);
    animation->Play("A", 0);
    EXPECT_FLOAT_EQ((float)State("A").GetTime(), 1.0f) << "a playing state is not rewound";

    animation->Play("B", 0);
    EXPECT_FALSE(State("A").GetEnabled());
    EXPECT_EQ(State("A").GetWeight(), 0.0f);
    EXPECT_EQ(State("A").GetTime(), 0.0);
    EXPECT_TRUE(State("B").GetEnabled());
    EXPECT_EQ(State("B").GetWeight(), 1.0f);
    EXPECT_TRUE(State("C").GetEnabled()) << "another layer keeps playing";

    // With this mode the stop reaches other layers too, so C goes off. A was rewound when B
    // replaced it and therefore starts from 0.
    animation->Play("A", kPlayStopAll);
    EXPECT_FALSE(State("C").GetEnabled());
    EXPECT_EQ(State("A").GetTime(), 0.0) << "a stopped state plays from 0";
}

TEST_F(LegacyAnimationTest, AddClipAddsTheClipItselfOrANamedCopy)
{
    AnimationClip* walk = Clip("Walk", 1);
    animation->AddClip(walk, "Walk");
    EXPECT_EQ(animation->GetClips().back().GetInstanceID(), walk->GetInstanceID());
    EXPECT_TRUE(animation->GetClipCopies().empty());
    EXPECT_TRUE(animation->GetStates().empty()) << "no state before the states are built";

    ASSERT_EQ(animation->GetStateCount(), 1);
    // The clip already has another name, so the component makes a copy named Stroll and keeps it
    // in its list of copies. The original keeps its own name and its own state.
    animation->AddClip(walk, "Stroll");
    ASSERT_EQ(animation->GetClipCopies().size(), 1u);
    AnimationState* stroll = animation->GetState("Stroll");
    ASSERT_NE(stroll, nullptr);
    EXPECT_NE(stroll->GetClip(), walk);
    EXPECT_STREQ(stroll->GetClip()->GetName(), "Stroll");

    AnimationClip* run = Clip("Run", 2);
    // The name is taken, so the entry is replaced: still two clips and two states, but Stroll now
    // stops at 2 seconds, the length of Run, where it stopped at 1 before.
    animation->AddClip(run, "Stroll");
    EXPECT_EQ(animation->GetClips().size(), 2u) << "the entry of that name is replaced";
    EXPECT_EQ(animation->GetStateCount(), 2);
    EXPECT_FLOAT_EQ(animation->GetState("Stroll")->GetClipStop(), 2.0f);

    // A range of frames 0..30 at 60 per second is the first half second.
    walk->SetSampleRate(60);
    animation->AddClip(walk, "Start", 0, 30, false);
    EXPECT_FLOAT_EQ(animation->GetState("Start")->GetClipStop(), 0.5f);
    // With the loop frame the first key comes back one frame after the last.
    animation->AddClip(walk, "Cycle", 0, 30, true);
    AnimationClip* cycle = animation->GetState("Cycle")->GetClip();
    ASSERT_EQ(cycle->GetPositionCurves().size(), 1u);
    const auto& keys = cycle->GetPositionCurves()[0].curve.GetArray();
    // Frame 30 at 60 per second is 0.5, and the added key sits one frame later at about 0.517. It
    // repeats the first key's value, so the pose has returned to its start when the loop begins
    // again.
    EXPECT_FLOAT_EQ(keys.back().time, 0.5f + 1.0f / 60.0f);
    EXPECT_EQ(keys.back().value.x, keys[0].value.x);
}

TEST_F(LegacyAnimationTest, DeactivatedStatesAreStoppedButKept)
{
    Add(Clip("Walk", 10));
    animation->Play("Walk", 0);
    Step(1);
    // Stops and rewinds the state but leaves the state list built, so the count is still 1 and the
    // state can be played again.
    animation->Deactivate(0);
    ASSERT_EQ(animation->GetStateCount(), 1);
    EXPECT_FALSE(State("Walk").GetEnabled());
    EXPECT_EQ(State("Walk").GetTime(), 0.0);
}

TEST_F(LegacyAnimationTest, AnInvisibleComponentCatchesUpWhenItsRendererShows)
{
    GameObject* body = CreateGameObject("Body", true, 0, "Transform", "MeshRenderer", nullptr);
    objects.push_back(body->GetInstanceID());
    body->QueryTransform()->SetParent(root);
    // With this culling type the component depends on renderers below its own object, here the
    // child's. While none is visible it stays off the manager's list, so playing a clip does not
    // advance it.
    animation->m_CullingType = 1;
    Add(Clip("Walk", 10));
    animation->Play("Walk", 0);
    EXPECT_EQ(animation->GetVisibilityRendererCount(), 1u);
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsInManagerList());
    SetNow(103);
    // Index 1 is the MeshRenderer, which was created after the Transform. The call puts the
    // component back on the list and updates it immediately: three seconds have passed, and 10
    // units over 10 seconds give x 3.
    static_cast<Renderer*>(body->GetComponentAtIndex(1))->BecameVisible();
    EXPECT_TRUE(animation->IsInManagerList());
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 3.0f) << "updated at once with the current time";
    EXPECT_NEAR(X(), 3.0f, 1e-4f);
}

TEST_F(LegacyAnimationTest, MaterialCurvesWriteTheRenderersOwnInstanceOfTheSlotsMaterial)
{
    GameObject* body = CreateGameObject("Body", true, 0, "Transform", "MeshRenderer", nullptr);
    objects.push_back(body->GetInstanceID());
    body->QueryTransform()->SetParent(root);
    Renderer* renderer = body->QueryComponent<Renderer>();
    const int32_t gloss = GetPropertyNameId("_Glossiness");
    const int32_t tint = GetPropertyNameId("_Tint");
    Material* shared = CreateObjectOfType<Material>();
    objects.push_back(shared->GetInstanceID());
    shared->SetName("Skin");
    shared->SetFloat(gloss, 0.1f);
    shared->SetColor(tint, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(shared->GetInstanceID(), 0);

    AnimationClip* clip = Clip("Paint", 1);
    // Equal values at both keys, so the result does not depend on when the clip is sampled.
    auto flat = [](float v) {
        AnimationCurve curve;
        curve.AddKey(Keyframe(0, v));
        curve.AddKey(Keyframe(1, v));
        return curve;
    };
    // Each curve has its own value, so a write that landed in the wrong place shows. If the curve
    // for slot 3 fell back to slot 0, the gloss could read 0.75 instead of 0.5.
    const AnimationCurve half = flat(0.5f), quarter = flat(0.25f), other = flat(0.75f);
    clip->SetCurve("Body", Material::GetTypeStatic(), ScriptPPtr(), "_Glossiness", &half);
    clip->SetCurve("Body", Material::GetTypeStatic(), ScriptPPtr(), "_Tint.g", &quarter);
    // A slot the renderer does not have takes nothing.
    clip->SetCurve("Body", Material::GetTypeStatic(), ScriptPPtr(), "[3]._Glossiness", &other);
    Add(clip);
    animation->Play("Paint", 0);
    Step(0.25);

    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    Material* own = PPtr<Material>(renderer->GetMaterial(0)).ResolveChecked();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared) << "an instance of its own";
    EXPECT_EQ(std::string(own->GetName()), "Skin (Instance)");
    // The instance was made by the component during the update, not by the test, so its id is
    // recorded here for TearDown to destroy.
    objects.push_back(own->GetInstanceID());
    EXPECT_FLOAT_EQ(own->GetFloat(gloss), 0.5f);
    EXPECT_FLOAT_EQ(own->GetColor(tint).g, 0.25f);
    EXPECT_FLOAT_EQ(own->GetColor(tint).r, 0.2f) << "the other channels kept";
    EXPECT_FLOAT_EQ(shared->GetFloat(gloss), 0.1f) << "the shared material untouched";
    // A second update must write into the same instance; making a new one each time would change
    // the material in the slot.
    Step(0.25);
    EXPECT_EQ(PPtr<Material>(renderer->GetMaterial(0)).ResolveChecked(), own) << "made once";
}

TEST_F(LegacyAnimationTest, CurvesReachLightsAndRenderersThroughTheModulesBindings)
{
    GameObject* lamp = CreateGameObject("Lamp", true, 0, "Transform", "Light", "MeshRenderer", nullptr);
    objects.push_back(lamp->GetInstanceID());
    lamp->QueryTransform()->SetParent(root);
    Light* light = lamp->QueryComponent<Light>();
    Renderer* renderer = lamp->QueryComponent<Renderer>();
    AnimationClip* clip = Clip("Glow", 1);
    AnimationCurve intensity, gloss, order;
    intensity.AddKey(Keyframe(0, 0));
    intensity.AddKey(Keyframe(1, 4));
    gloss.AddKey(Keyframe(0, 0.5f));
    gloss.AddKey(Keyframe(1, 0.5f));
    order.AddKey(Keyframe(0, 7));
    order.AddKey(Keyframe(1, 7));
    clip->SetCurve("Lamp", Light::GetTypeStatic(), ScriptPPtr(), "m_Intensity", &intensity);
    // The material prefix on a renderer curve leads to the renderer's property block. The material
    // stays as it is, unlike curves on the Material type, which create an instance.
    clip->SetCurve("Lamp", MeshRenderer::GetTypeStatic(), ScriptPPtr(), "material._Glossiness", &gloss);
    clip->SetCurve("Lamp", MeshRenderer::GetTypeStatic(), ScriptPPtr(), "m_SortingOrder", &order);
    Add(clip);
    animation->Play("Glow", 0);
    Step(0.5);
    // Halfway between keys of 0 and 4 with equal slopes at both ends, the curve gives their mean,
    // 2, whatever that slope is.
    EXPECT_NEAR(light->GetIntensity(), 2.0f, 1e-4f);
    EXPECT_EQ(renderer->GetSortingOrder(), 7);
    ASSERT_NE(renderer->GetCustomProperties(), nullptr) << "the renderer's own block";
    const ShaderPropertySheet& block = *renderer->GetCustomProperties();
    const int32_t index = block.FindFloatIndex(GetPropertyNameId("_Glossiness"));
    ASSERT_GE(index, 0);
    EXPECT_FLOAT_EQ(block.GetFloat(index), 0.5f);
}

TEST_F(LegacyAnimationTest, NetworkStatesCarryEnabledWeightAndTime)
{
    Add(Clip("Walk", 10));
    Add(Clip("Run", 10));
    animation->Play("Walk", 0);
    Step(1.5);
    // Room for two records of 12 bytes: the enabled flag in byte 0, the weight at 4 and the time
    // at 8. The second state starts at byte 12, where the 0 says that Run is not enabled.
    uint8_t buffer[24] = {};
    AnimationStateNetworkProvider provider;
    ASSERT_EQ(provider.GetNetworkStateCount(*animation), 2);
    EXPECT_EQ(provider.WriteNetworkStates(*animation, buffer, sizeof(buffer), 2), 2);
    float weight, t;
    std::memcpy(&weight, buffer + 4, 4);
    std::memcpy(&t, buffer + 8, 4);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(weight, 1.0f);
    EXPECT_FLOAT_EQ(t, 1.5f);
    EXPECT_EQ(buffer[12], 0);
}

// ---------------------------------------------------------------- states

TEST_F(LegacyAnimationTest, AOnceClipStopsAtItsEndAndShowsItsLastPose)
{
    Add(Clip("Once", 2, kLegacyWrapOnce));
    animation->Play("Once", 0);
    Step(1.5);
    EXPECT_NEAR(X(), 7.5f, 1e-4f);
    // The clock reaches 2.5, past the end at 2. The state stops and its time goes back to 0, but
    // the pose at the end is still applied, so x is 10 and not 0.
    Step(1);
    EXPECT_FALSE(State("Once").GetEnabled());
    EXPECT_EQ(State("Once").GetTime(), 0.0);
    EXPECT_NEAR(X(), 10.0f, 1e-4f) << "the pose at 2 is applied once";
    // Moves the root by hand so that another sample would be seen. The value survives the next
    // step, so the stopped state no longer writes.
    root->SetLocalPosition(Vector3f(-1, 0, 0));
    Step(1);
    EXPECT_EQ(X(), -1.0f) << "and only once";
}

TEST_F(LegacyAnimationTest, CrossFadesHandOverAndKeepTheFasterFade)
{
    Add(Clip("A", 10, kLegacyWrapLoop));
    Add(Clip("B", 2, kLegacyWrapOnce));
    animation->Play("A", 0);
    // A fade of 0.5 seconds runs at 1 / 0.5 = 2 per second. After 0.25 seconds A has fallen from 1
    // to 0.5 and B has risen from 0 to 0.5.
    animation->CrossFade(State("B"), 0, true, 0.5f);
    EXPECT_TRUE(State("A").IsFading());
    EXPECT_FLOAT_EQ(State("B").GetFadeSpeed(), 2.0f);
    Step(0.25);
    EXPECT_NEAR(State("A").GetWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(State("B").GetWeight(), 0.5f, 1e-5f);
    Step(0.3);
    EXPECT_FALSE(State("A").GetEnabled()) << "stopped at weight 0";
    EXPECT_EQ(State("A").GetWeight(), 0.0f);
    EXPECT_EQ(State("B").GetWeight(), 1.0f);
    Step(0.9); // B at 1.45
    EXPECT_EQ(State("B").GetWeight(), 1.0f);
    // B's fade-out starts at 2 - 0.5 = 1.5. The 0.05 seconds past that point and the step of 0.1
    // both count at speed 2, so the weight is 1 - 2 * 0.15 = 0.7.
    Step(0.1); // 1.55: 0.05 s past the start of its fade-out, then the step
    EXPECT_NEAR(State("B").GetWeight(), 0.7f, 1e-4f) << "B fades out 0.5 s before its end";
    EXPECT_TRUE(State("B").GetEnabled());
    // Brings B to 1.95, still before its end. The weight would lose 0.8 from 0.7, so it reaches 0
    // and the fade stops the state.
    Step(0.4);
    EXPECT_FALSE(State("B").GetEnabled());

    // A slower fade toward the same target keeps the faster speed.
    Add(Clip("C", 10, kLegacyWrapLoop));
    // The first call sets 1 / 0.1 = 10 per second. The second asks for 1 per second toward the
    // same target and leaves the speed at 10.
    animation->CrossFade(State("C"), 0, true, 0.1f);
    animation->CrossFade(State("C"), 0, true, 1.0f);
    EXPECT_FLOAT_EQ(State("C").GetFadeSpeed(), 10.0f);
}

TEST_F(LegacyAnimationTest, AFadeToTheCurrentWeightCompletesOnTheNextStep)
{
    Add(Clip("A", 10, kLegacyWrapLoop));
    animation->Play("A", 0);
    // From weight 1 to target 1 there is no distance, so distance over duration would give a speed
    // of 0 and no progress. The very large speed ends the fade in the next update, even one of
    // 0.01 seconds.
    State("A").SetupFade(false, 1, 0.5f);
    EXPECT_EQ(State("A").GetFadeSpeed(), 100000.0f);
    Step(0.01);
    EXPECT_FALSE(State("A").IsFading());
    EXPECT_EQ(State("A").GetWeight(), 1.0f);
}

TEST_F(LegacyAnimationTest, ALoopFiresTheEventsToItsEndThenFromItsStart)
{
    AnimationClip* clip = Clip("Loop", 1, kLegacyWrapLoop);
    AnimationEvent events[3];
    events[0].time = 0.1f, events[0].functionName = "Early";
    events[1].time = 0.5f, events[1].functionName = "Middle";
    events[2].time = 0.9f, events[2].functionName = "Late";
    clip->SetEvents(events, 3);
    Add(clip);
    animation->Play("Loop", 0);
    Step(0.3);
    ASSERT_EQ(s_Fired.size(), 1u);
    EXPECT_EQ(s_Fired[0].name, "Early");
    EXPECT_EQ(s_Fired[0].sender, &State("Loop"));
    s_Fired.clear();
    // The update is split at the loop's end: Middle and Late fire on the way to 1, then Early
    // fires at 0.1 of the new pass. Late does not fire again, because the new pass stops at 0.2.
    Step(0.9); // 0.3 -> 1.2, wrapped 0.2
    ASSERT_EQ(s_Fired.size(), 3u);
    EXPECT_EQ(s_Fired[0].name, "Middle");
    EXPECT_EQ(s_Fired[1].name, "Late");
    EXPECT_EQ(s_Fired[2].name, "Early");
    EXPECT_NEAR(State("Loop").GetWrappedTime(), 0.2f, 1e-5f);
}

TEST_F(LegacyAnimationTest, SettingTheTimeFromAHandlerStopsTheUpdatesEvents)
{
    AnimationClip* clip = Clip("Walk", 10);
    AnimationEvent events[2];
    events[0].time = 1, events[0].functionName = "Rewind";
    events[1].time = 2, events[1].functionName = "Never";
    clip->SetEvents(events, 2);
    Add(clip);
    animation->Play("Walk", 0);
    // The step would run to 3 and cross both events. Setting the time at the first one ends event
    // firing for this update, and the 5 must not be overwritten by the 3 the update was heading
    // for.
    s_OnEvent = [&](AnimationEvent& event, Animation&) {
        if (event.functionName == "Rewind")
            State("Walk").SetTime(5);
    };
    Step(3);
    ASSERT_EQ(s_Fired.size(), 1u);
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 5.0f);
    EXPECT_FLOAT_EQ(State("Walk").GetWrappedTime(), 5.0f);
    Step(1);
    EXPECT_EQ(s_Fired.size(), 1u) << "the events behind the set time do not fire again";
}

// A handler that turns its state round where it stands keeps the state at
// the event: reversed, the event before it fires next (the turning one
// never twice); halted, the state is held on it. The running time is the
// event's in the pass being played.
TEST_F(LegacyAnimationTest, AHandlerThatReversesTheStateKeepsItAtTheEvent)
{
    struct Case
    {
        const char* name;
        int32_t wrapMode;
        double before;   // stepped first, then 0.4 reaches "Turn"
        float newSpeed;
        double timeAtTurn;
        const char* next; // the event the turned state reaches next
    };
    // In the ping-pong row 1.3 reads as 0.7 on the way back, and the step of 0.4 meets Turn at a
    // running time of 1.5. Reversed, it goes to 1.3 and then 1.1, which read as 0.7 and 0.9, so
    // Late at 0.8 is next. The loop goes from 0.5 back to 0.3 and 0.1 and meets Early at 0.2.
    const Case cases[] = {
        {"loop, reversed", kLegacyWrapLoop, 0.3, -1.0f, 0.5, "Early"},
        {"ping-pong on its way back, reversed", kLegacyWrapPingPong, 1.3, -1.0f, 1.5, "Late"},
        {"loop, halted", kLegacyWrapLoop, 0.3, 0.0f, 0.5, nullptr},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = Clip(c.name, 1, c.wrapMode);
        AnimationEvent events[3];
        events[0].time = 0.2f, events[0].functionName = "Early";
        events[1].time = 0.5f, events[1].functionName = "Turn";
        events[2].time = 0.8f, events[2].functionName = "Late";
        clip->SetEvents(events, 3);
        Add(clip);
        animation->Play(c.name, 0);
        AnimationState& state = State(c.name);
        // Runs before the handler is set, because the ping-pong case already passes Turn on its
        // way out. The events of this approach are cleared so that the counts below cover the
        // turning step alone.
        Step(c.before);
        s_Fired.clear();
        s_OnEvent = [&](AnimationEvent& event, Animation&) {
            if (event.functionName == "Turn")
                state.SetSpeed(c.newSpeed);
        };
        Step(0.4);
        // The handler refers to the state and the row of this iteration, so it is removed before
        // either goes out of use.
        s_OnEvent = nullptr;
        ASSERT_EQ(s_Fired.size(), 1u) << c.name;
        EXPECT_EQ(s_Fired[0].name, "Turn") << c.name;
        EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f) << c.name;
        EXPECT_NEAR(state.GetTime(), c.timeAtTurn, 1e-5) << c.name;
        s_Fired.clear();
        if (c.newSpeed == 0.0f)
        {
            // A halted state has no next event in either direction; its event index holds the
            // special held value, and further updates fire nothing.
            EXPECT_EQ(state.GetFlags() & AnimationState::kEventIndexMask, AnimationState::kEventHeld) << c.name;
            Step(0.2);
            EXPECT_TRUE(s_Fired.empty()) << c.name;
        }
        else
        {
            // On in the turned direction; "Turn" stays behind.
            Step(0.2);
            EXPECT_TRUE(s_Fired.empty()) << c.name;
            Step(0.2);
            ASSERT_EQ(s_Fired.size(), 1u) << c.name;
            EXPECT_EQ(s_Fired[0].name, c.next) << c.name;
        }
        // The cases share one component, so the state is stopped before the next one plays.
        // Otherwise its events would mix with those of the following row.
        animation->Stop();
        s_Fired.clear();
    }
}

TEST_F(LegacyAnimationTest, AQueuedCloneWaitsForItsLayer)
{
    Add(Clip("Once", 1, kLegacyWrapOnce));
    Add(Clip("Next", 1, kLegacyWrapOnce));
    animation->Play("Once", 0);
    // Queues a separate state instead of playing Next itself. It waits while Once is at 0.5 and
    // starts when Once has passed its end at 1.
    animation->Play("Next", kPlayQueue);
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    Step(0.5);
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    Step(0.6);
    EXPECT_EQ(animation->GetQueueLength(), 0u) << "started once nothing is left";
    AnimationState* clone = animation->GetState("Next - Queued Clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_EQ(clone->GetParentName(), "Next");
    Step(1.1);
    // Looked up by name again, since the clone was removed when it stopped and the earlier pointer
    // must not be used.
    EXPECT_EQ(animation->GetState("Next - Queued Clone"), nullptr) << "a stopped clone goes";

    Add(Clip("Loop", 1, kLegacyWrapLoop));
    animation->Play("Loop", 0);
    animation->Play("Next", kPlayQueue);
    for (int i = 0; i < 5; ++i)
        Step(1);
    EXPECT_EQ(animation->GetQueueLength(), 1u) << "a looping state keeps it waiting";
}

TEST_F(LegacyAnimationTest, EnablingADisabledStateStartsItsClockNow)
{
    Add(Clip("Walk", 10));
    animation->Play("Walk", 0);
    Step(1);
    // Disabling keeps the time at 1, where Stop would rewind it. The three seconds spent disabled
    // are not counted, so half a second after enabling the state is at 1.5 and not 4.5.
    State("Walk").SetEnabled(false);
    SetNow(now + 3);
    State("Walk").SetEnabled(true);
    Step(0.5);
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 1.5f);
}

TEST_F(LegacyAnimationTest, AStateWhoseClipWentKeepsItsTimeButIsNotSampled)
{
    AnimationClip* clip = Clip("Walk", 10);
    Add(clip);
    animation->Play("Walk", 0);
    Step(1);
    // The state outlives its clip: its time keeps running from 1 to 2, but there is nothing left
    // to sample, so the position set below stays. TearDown finds no object under the clip's id and
    // skips it.
    DestroySingleObject(clip);
    EXPECT_EQ(State("Walk").GetClip(), nullptr);
    root->SetLocalPosition(Vector3f(-1, 0, 0));
    Step(1);
    EXPECT_FLOAT_EQ((float)State("Walk").GetTime(), 2.0f);
    EXPECT_FALSE(State("Walk").Plays());
    EXPECT_EQ(X(), -1.0f);
}

TEST_F(LegacyAnimationTest, AnUnknownWrapModeIsReportedOncePerState)
{
    Add(Clip("Odd", 1, 3));
    animation->Play("Odd", 0);
    WarningCapture log;
    Step(0.5);
    Step(0.5);
    Step(0.5);
    EXPECT_EQ(CountOf(log.s_Messages, "Unknown wrapMode"), 1u);
    // Three steps of 0.5 reach 1.5 although the clip is 1 second long, so the time is neither
    // wrapped nor stopped at the end.
    EXPECT_FLOAT_EQ(State("Odd").GetWrappedTime(), 1.5f) << "advances like the default mode";
}

// ---------------------------------------------------------------- blending

struct BlendCase
{
    // Shown when a row fails. Each row gives the weight and layer of both states, with B left off
    // where playB is false.
    const char* what;
    float weightA;
    int32_t layerA;
    float weightB;
    int32_t layerB;
    bool playB;
    float expected; // A holds x at 10, B at 0
};

TEST_F(LegacyAnimationTest, LayersAndWeightsShareEachProperty)
{
    // Layers are served from the highest down, each leaving what its weight does not use: 0.25 *
    // 10 + 0.75 * 0 = 2.5. Within a layer the weights are normalized, so 1 and 1 give (10 + 0) / 2
    // = 5, and 0.3 alone still gives 10.
    const BlendCase cases[] = {
        {"one state alone at 0.3 gives its full value", 0.3f, 0, 0, 0, false, 10},
        {"a higher layer at weight 1 takes it all", 1, 1, 1, 0, true, 10},
        {"a higher layer at 0.25 leaves 0.75 below", 0.25f, 1, 1, 0, true, 2.5f},
        {"two states of one layer share it", 1, 0, 1, 0, true, 5},
    };
    Add(Clip("A", 1, kLegacyWrapLoop, 10, 10));
    Add(Clip("B", 1, kLegacyWrapLoop, 0, 0));
    for (const BlendCase& c : cases)
    {
        // Clears what the previous row enabled, so its layers and weights do not leak into this
        // one. Sample then poses the object without moving time.
        animation->StopAllStates();
        State("A").SetLayer(c.layerA);
        State("B").SetLayer(c.layerB);
        State("A").SetEnabled(true);
        State("A").SetWeight(c.weightA);
        State("B").SetEnabled(c.playB);
        State("B").SetWeight(c.weightB);
        animation->Sample();
        EXPECT_NEAR(X(), c.expected, 1e-4f) << c.what;
    }
}

TEST_F(LegacyAnimationTest, APropertyOnlyALowerStateAnimatesIsItsAlone)
{
    AnimationClip* a = Clip("A", 1, kLegacyWrapLoop, 10, 10, "Hand");
    Add(a);
    Add(Clip("B", 1, kLegacyWrapLoop, 4, 4));
    GameObject* hand = CreateGameObject("Hand", true, 0, "Transform", nullptr);
    objects.push_back(hand->GetInstanceID());
    hand->QueryTransform()->SetParent(root);
    // Keeps the two states from stopping each other when they are played. A has weight 1 on the
    // higher layer but no curve for the root, so it takes no share there and B's 4 arrives in
    // full.
    State("A").SetLayer(1);
    animation->Play("A", 0);
    animation->Play("B", 0);
    animation->Sample();
    EXPECT_NEAR(X(), 4.0f, 1e-4f);
    EXPECT_NEAR(hand->QueryTransform()->GetLocalPosition().x, 10.0f, 1e-4f);
}

TEST_F(LegacyAnimationTest, OppositeQuaternionsBlendToTheirOrientation)
{
    // A turn of 45 degrees about y. The second clip holds the negated quaternion, which is the
    // same orientation, so adding the two without first matching their signs would cancel them to
    // zero.
    const Quaternionf q = Normalize(Quaternionf(0, 0.3826834f, 0, 0.9238795f));
    for (int i = 0; i < 2; ++i)
    {
        AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
        clip->SetName(i == 0 ? "Plus" : "Minus");
        clip->SetLegacy(true);
        clip->AddRotationCurve(Hold(i == 0 ? q : -q), "");
        clip->NotifyClipChanged(true);
        clips.push_back(clip->GetInstanceID());
        Add(clip);
        State(clip->GetName()).SetEnabled(true);
        State(clip->GetName()).SetWeight(1);
    }
    animation->Sample();
    const Quaternionf r = root->GetLocalRotation();
    // The result may have either sign, so the absolute value of the dot product is compared: 1
    // means the same orientation.
    EXPECT_NEAR(std::fabs(Dot(r, q)), 1.0f, 1e-5f);
}

TEST_F(LegacyAnimationTest, ThirtyThreeStatesStillBlend)
{
    for (int i = 0; i < 33; ++i)
    {
        AnimationClip* clip = Clip(("S" + std::to_string(i)).c_str(), 1, kLegacyWrapLoop, (float)i, (float)i);
        Add(clip);
        State(clip->GetName()).SetEnabled(true);
        State(clip->GetName()).SetWeight(1);
    }
    animation->Sample();
    // The values add up to 528, and 528 / 33 is 16. A state left out would shift the mean unless
    // it was the one holding 16.
    EXPECT_NEAR(X(), 16.0f, 1e-3f) << "the mean of 0..32";
}

TEST_F(LegacyAnimationTest, ADestroyedTargetRebindsAndNothingIsSampledWhenAllAreOff)
{
    GameObject* hand = CreateGameObject("Hand", true, 0, "Transform", nullptr);
    hand->QueryTransform()->SetParent(root);
    Add(Clip("Reach", 1, kLegacyWrapLoop, 3, 3, "Hand"));
    animation->Play("Reach", 0);
    animation->Sample();
    ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation->GetBoundCurves()[0].kind, kBindTransformPosition);
    // Leaves the component with a binding to a dead target. The next Sample has to notice this
    // before writing, look for Hand again, find none and mark the curve as unbound.
    DestroyObjectHighLevel(hand, true);
    animation->Sample();
    EXPECT_EQ(animation->GetBoundCurves()[0].kind, kBindUnbound) << "bound again, not written";

    Add(Clip("Walk", 1, kLegacyWrapLoop, 5, 5));
    animation->StopAllStates();
    // With every state stopped, Sample must leave the root where it was put, although Walk would
    // hold it at 5.
    root->SetLocalPosition(Vector3f(-1, 0, 0));
    animation->Sample();
    EXPECT_EQ(X(), -1.0f);
}

// ---------------------------------------------------------------- as the game does it

TEST_F(LegacyAnimationTest, AClipBuiltAtRunTimePosesItsObject)
{
    AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
    clips.push_back(clip->GetInstanceID());
    clip->SetName("Slide");
    clip->SetLegacy(true);
    AnimationCurve curve;
    curve.GetArray().push_back(Keyframe(0, 0));
    curve.GetArray().push_back(Keyframe(1, 10));
    clip->SetCurve("", Transform::GetTypeStatic(), ScriptPPtr(), "m_LocalPosition.x", &curve);
    animation->AddClip(clip, "Slide");
    animation->Play("Slide", 0);
    // Ten updates of 0.05 seconds reach the middle of the clip, where x is halfway between 0 and
    // 10.
    for (int frame = 0; frame < 10; ++frame)
    {
        SetNow(now + 0.05);
        GetLegacyAnimationManager()->Update();
    }
    EXPECT_NEAR(X(), 5.0f, 1e-4f);

    // The same through player-loop frames on the stepped clock: the default
    // loop with only the clock and the two legacy steps left in it (the
    // other systems would run what earlier tests of this program left).
    if (GetDefaultPlayerLoop().empty())
        BuildDefaultPlayerLoop();
    PlayerLoopStepList frame(GetDefaultPlayerLoop());
    const int32_t kept[] = {FindPlayerLoopSystemIndex("Initialization/PlayerUpdateTime"),
                            FindPlayerLoopSystemIndex("FixedUpdate/LegacyFixedAnimationUpdate"),
                            FindPlayerLoopSystemIndex("PreLateUpdate/LegacyAnimationUpdate")};
    // Unwanted steps lose their function but keep their entry, so the order and nesting of the
    // list are unchanged. Entries are matched by callback slot against the three looked up above.
    for (PlayerLoopStep& step : frame)
        if (step.updateFunction != nullptr &&
            std::none_of(std::begin(kept), std::end(kept),
                         [&](int32_t i) { return step.updateFunction == GetPlayerLoopSystemCallbackSlot(i); }))
            step.updateFunction = nullptr;
    SetPendingPlayerLoop(&frame);
    animation->Stop();
    animation->Play("Slide", 0);
    // Two frames run before the start time is read, so the measured span holds nothing but the ten
    // steps below, whatever the change of clock does to the first frames.
    appshell::UseSteppedClock();
    PlayerLoop();
    PlayerLoop();
    const double start = GetTimeManager().GetCurTime();
    // Restarts the state from 0 at the start time just read, since the two frames above may have
    // advanced it. The root is moved away, so the final 5 has to come from these frames.
    animation->Stop();
    animation->Play("Slide", 0);
    root->SetLocalPosition(Vector3f(-1, 0, 0));
    for (int frame = 0; frame < 10; ++frame)
    {
        appshell::StepClock(0.05);
        PlayerLoop();
    }
    const double elapsed = GetTimeManager().GetCurTime() - start;
    // The clock and the player loop are shared by the program and TearDown does not restore them.
    // Both are put back before the results are checked.
    appshell::UseSystemClock();
    SetPendingPlayerLoop(&GetDefaultPlayerLoop());
    EXPECT_NEAR(elapsed, 0.5, 1e-6);
    EXPECT_NEAR(X(), 5.0f, 1e-4f);
}

TEST_F(LegacyAnimationTest, AComponentAddedAtRunTimePlaysItsDefaultClip)
{
    AnimationClip* clip = Clip("Idle", 10);
    Add(clip);
    animation->SetClip(clip);
    // m_PlayAutomatically has not been touched yet, so the test relies on a newly created
    // component having it on.
    animation->AwakeAfterLoad(0x8);
    EXPECT_TRUE(State("Idle").GetEnabled());
    animation->m_PlayAutomatically = false;
    // Needed for the second half: Idle is still enabled from the first call, and the check below
    // must show that this call does not start it.
    animation->Stop();
    animation->AwakeAfterLoad(0x8);
    EXPECT_FALSE(State("Idle").GetEnabled());
}
} // namespace legacy_animation_tests

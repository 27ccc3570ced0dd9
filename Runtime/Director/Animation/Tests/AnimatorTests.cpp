/*
 * Tests the Animator component from its stored record up to its effect on transforms, materials,
 * events and skinning. Most fixtures build on AnimatorTest, an active object with a two-state
 * controller, and on AnimatedArmTest, whose arm height (0 in Idle, 4 in Run) shows which state is
 * written. Frame runs the director's two animation stages, the first stepping the state machine
 * and the second writing the values. Tests set modes and the avatar before they assign the
 * controller, because the assignment builds the graph. Callbacks report through static members
 * that each test's scope object resets. Two tests also write fuzz seeds when an environment
 * variable asks for them.
 */
#include <functional>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/AnimatorPropertyBinding.h"
#include "Runtime/Director/Animation/AnimationClipPlayable.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/humanoid/Tests/AvatarFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Jobs/JobQueue.h"
#include <algorithm>
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Director/Animation/AnimationModule.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/AnimatorSkinning.h"
#include "Runtime/Director/Animation/AnimatorParameters.h"
#include "Runtime/Director/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/FuzzSeedFile.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animator_tests
{
using namespace animator_test_support;

void AddNothing(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&AddNothing);

// A reference as a serialized file stores it.
struct StoredGameObjectReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    // The type tree takes its type name from here, so the stored field looks like an ordinary
    // reference to a game object.
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Four bytes and then eight, the 12 bytes a stored reference takes.
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// The stored form of any version, field by field.
struct StoredAnimator
{
    // Written as the record's version. The modes and switches below are the opposite of a new
    // Animator's or at least differ from them, so a field the reader skipped would show up after
    // loading.
    int version = 3;
    StoredGameObjectReference m_GameObject;
    uint8_t m_Enabled = 1;
    AvatarPPtr m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = 2;
    int32_t m_UpdateMode = 2;
    bool m_ApplyRootMotion = true;
    bool m_LinearVelocityBlending = true;
    // Not stored itself: it decides whether m_AnimatePhysics appears in the tree and in the bytes.
    bool withAnimatePhysics = false;
    bool m_AnimatePhysics = false;
    bool m_HasTransformHierarchy = false;
    bool m_AllowConstantClipSamplingOptimization = false;
    bool m_KeepAnimatorControllerStateOnDisable = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Comes before the fields, since the reader chooses how to treat them by this version.
        transfer.SetVersion(version);
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        transfer.Align();
        TRANSFER(m_Avatar);
        TRANSFER(m_Controller);
        TRANSFER(m_CullingMode);
        TRANSFER(m_UpdateMode);
        TRANSFER(m_ApplyRootMotion);
        TRANSFER(m_LinearVelocityBlending);
        // Two or three switches are padded to four bytes alike, so both forms of the record have
        // the same size and the type tree alone tells them apart.
        if (withAnimatePhysics)
            TRANSFER(m_AnimatePhysics);
        transfer.Align();
        TRANSFER(m_HasTransformHierarchy);
        TRANSFER(m_AllowConstantClipSamplingOptimization);
        TRANSFER(m_KeepAnimatorControllerStateOnDisable);
        transfer.Align();
    }
};

// Writes the value and builds a type tree from the same Transfer, so tree and bytes agree, then
// lets a real Animator read them through the tree. The caller owns the result. EXPECT is used
// because a gtest ASSERT cannot return from a function with a result.
Animator* LoadStored(StoredAnimator& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(stored, bytes);
    TypeTree tree;
    BuildTypeTreeForValue(stored, "Animator", tree);
    Animator* loaded = CreateObjectOfType<Animator>();
    EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "Animator", tree, bytes));
    return loaded;
}

// An animator on an active game object of its own, over a two-state controller.
struct AnimatorTest : ::testing::Test
{
    // The controller points into this member. Tests may edit it up to the assignment of the
    // controller.
    TwoStateConstant built;
    CodeController* controller = nullptr;
    GameObject* go = nullptr;
    Animator* animator = nullptr;

    // Leaves the animator without a controller, so a test can set modes, clips and avatar first.
    // The object's name shows up in the graph's name, "Dancer.Animator".
    void SetUp() override
    {
        controller = CreateObjectOfType<CodeController>(kMemAnimation);
        controller->SetName("Locomotion");
        controller->constant = &built.constant;
        go = CreateGameObject("Dancer", true, 0, "Transform", "Animator", nullptr);
        animator = go->QueryComponent<Animator>();
    }
    void TearDown() override
    {
        // The animator goes before its controller, so it can let go of it while the controller
        // still exists.
        DestroyObjectHighLevel(go, true);
        DestroySingleObject(controller);
    }
    uint32_t CurrentState() const
    {
        AnimatorStateInfo info;
        // 0 stands for no answer and matches neither state's ID.
        return animator->GetAnimatorStateInfo(0, kAnimatorCurrentState, info) ? info.nameID : 0;
    }
    // Advances the state machine without evaluating or writing anything, so transforms stay as
    // they are. The ASSERT leaves just this helper; the calling test goes on.
    void Step(float deltaTime)
    {
        AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
        ASSERT_NE(playable, nullptr);
        playable->PrepareControllerFrame(deltaTime, playable, false);
    }
};

// Two equal keys a second apart: the value does not depend on the time, yet the curve has a length
// of 1 s.
AnimationCurve Level(float value)
{
    AnimationCurve curve;
    curve.GetArray().push_back(Keyframe(0, value));
    curve.GetArray().push_back(Keyframe(1, value));
    return curve;
}

AnimationCurveVector3 Still(Vector3f at)
{
    AnimationCurveVector3 curve;
    curve.GetArray().push_back(KeyframeVector3(0, at));
    curve.GetArray().push_back(KeyframeVector3(1, at));
    return curve;
}

// The animator's object holds an "Arm"; Idle keeps it at the origin, Run
// holds it 4 up.
struct AnimatedArmTest : AnimatorTest
{
    AnimationClip* clips[2] = {};
    Transform* arm = nullptr;

    void SetUp() override
    {
        AnimatorTest::SetUp();
        // The heights 0 and 4 make a blend easy to read: half way through the transition the arm
        // stands at 2.
        const Vector3f at[2] = {Vector3f(0, 0, 0), Vector3f(0, 4, 0)};
        for (int i = 0; i < 2; ++i)
        {
            clips[i] = CreateObjectOfType<AnimationClip>(kMemAnimation);
            clips[i]->AddPositionCurve(Still(at[i]), "Arm");
            // Idle plays entry 0 and Run entry 1, so the clips have to be added in this order.
            controller->clips.push_back(AnimationClipPPtr(clips[i]->GetInstanceID()));
        }
        GameObject* child = CreateGameObject("Arm", true, 0, "Transform", nullptr);
        arm = child->QueryComponent<Transform>();
        // Makes "Arm" the path from the animator to this transform, the path both clips name.
        arm->SetParent(go->QueryComponent<Transform>());
    }
    void TearDown() override
    {
        // Clips go last, after the animator that played them and the controller that listed them.
        AnimatorTest::TearDown();
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
    }
    // One player-loop frame of the director: the graph's step in stage 3,
    // then the two passes.
    float Frame(float deltaTime)
    {
        DirectorManager& director = GetDirectorManager();
        // Takes in what the test has done to graphs since the last frame before time is sampled
        // and the stages run.
        director.ProcessGraphCommands();
        director.SampleTime(deltaTime, deltaTime, 1);
        // Each stage is prepared and then processed. Stage 3 has to come first, because stage 4
        // writes what the step in stage 3 worked out.
        director.PrepareStage(3);
        director.ProcessStage(3);
        director.PrepareStage(4);
        director.ProcessStage(4);
        return arm->GetLocalPosition().y;
    }
};
} // namespace animator_tests

using namespace animator_tests;

// ---------------------------------------------------------------- the stored record

TEST(AnimatorRecord, DefaultsAndReset)
{
    // Created without a game object, which is enough to look at the stored fields.
    Animator* animator = CreateObjectOfType<Animator>();
    EXPECT_TRUE(animator->GetEnabled());
    EXPECT_EQ(animator->m_CullingMode, 0);
    EXPECT_EQ(animator->m_UpdateMode, 0);
    EXPECT_FALSE(animator->m_ApplyRootMotion);
    EXPECT_FALSE(animator->m_LinearVelocityBlending);
    EXPECT_TRUE(animator->m_HasTransformHierarchy);
    EXPECT_TRUE(animator->m_AllowConstantClipSamplingOptimization);
    EXPECT_FALSE(animator->m_KeepAnimatorControllerStateOnDisable);
    EXPECT_EQ(animator->GetSpeed(), 1.0f);

    // Moves the fields away from their starting values, so the checks below tell a field that
    // Reset restores from one it leaves.
    animator->m_CullingMode = 2;
    animator->m_UpdateMode = 1;
    animator->m_ApplyRootMotion = animator->m_LinearVelocityBlending = true;
    animator->m_HasTransformHierarchy = animator->m_AllowConstantClipSamplingOptimization = false;
    animator->m_KeepAnimatorControllerStateOnDisable = true;
    // Restores the two modes, root motion, the hierarchy switch and the keep switch. The velocity
    // blending and constant clip switches are not touched, and the test holds that difference
    // fixed.
    animator->Reset();
    EXPECT_EQ(animator->m_CullingMode, 0);
    EXPECT_EQ(animator->m_UpdateMode, 0);
    EXPECT_FALSE(animator->m_ApplyRootMotion);
    EXPECT_TRUE(animator->m_HasTransformHierarchy);
    EXPECT_FALSE(animator->m_KeepAnimatorControllerStateOnDisable);
    EXPECT_TRUE(animator->m_LinearVelocityBlending) << "left as it was";
    EXPECT_FALSE(animator->m_AllowConstantClipSamplingOptimization) << "left as it was";
    DestroySingleObject(animator);
}

TEST(AnimatorRecord, TheOldPhysicsSwitchChoosesTheUpdateMode)
{
    struct Case
    {
        const char* what;
        int version;
        bool withSwitch;
        bool on;
        int32_t updateMode;
    };
    // Every row stores update mode 2. A version 2 record ignores that and takes 1 or 0 from the
    // old switch, with 0 when the switch is missing; a version 3 record keeps the stored 2 even if
    // the switch is there.
    const Case cases[] = {
        {"version 2, switch on", 2, true, true, 1},
        {"version 2, switch off", 2, true, false, 0},
        {"version 2 without the switch", 2, false, false, 0},
        {"version 3 never reads it", 3, true, true, 2},
    };
    for (const Case& c : cases)
    {
        StoredAnimator stored;
        stored.version = c.version;
        stored.withAnimatePhysics = c.withSwitch;
        stored.m_AnimatePhysics = c.on;
        Animator* loaded = LoadStored(stored);
        EXPECT_EQ(loaded->m_UpdateMode, c.updateMode) << c.what;
        // The fields around the optional switch must still arrive, which shows the reader kept its
        // place in the stream.
        EXPECT_EQ(loaded->m_CullingMode, 2) << c.what;
        EXPECT_TRUE(loaded->m_KeepAnimatorControllerStateOnDisable) << c.what;
        EXPECT_FALSE(loaded->m_HasTransformHierarchy) << c.what;
        DestroySingleObject(loaded);
    }
}

TEST(AnimatorRecord, RoundTripsThroughBothReadersWithTheSwitchesAligned)
{
    Animator* source = CreateObjectOfType<Animator>();
    // Plain numbers to compare after reading. No objects exist under these IDs and none are looked
    // up.
    source->m_Avatar = AvatarPPtr(4242);
    source->m_Controller.SetInstanceID(4343);
    source->m_CullingMode = 1;
    source->m_UpdateMode = 2;
    source->m_ApplyRootMotion = true;
    source->m_HasTransformHierarchy = false;
    source->m_KeepAnimatorControllerStateOnDisable = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    // The behaviour's 16 bytes, two references of 12, two ints, two switches
    // padded to 4, three switches padded to 4.
    ASSERT_EQ(bytes.size(), 56u);
    // Behaviour and references end at byte 40 and the two ints at 48. The first two switches are
    // therefore bytes 48 and 49, and after two bytes of padding the other three start at 52.
    EXPECT_EQ(bytes[48], 1u) << "m_ApplyRootMotion";
    EXPECT_EQ(bytes[49], 0u) << "m_LinearVelocityBlending";
    EXPECT_EQ(bytes[52], 0u) << "m_HasTransformHierarchy after the padding";
    EXPECT_EQ(bytes[53], 1u) << "m_AllowConstantClipSamplingOptimization";
    EXPECT_EQ(bytes[54], 1u) << "m_KeepAnimatorControllerStateOnDisable";

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    int switches = 0;
    for (TypeTreeIterator field = tree.Root().FirstChild(); field; field = field.NextSibling())
    {
        const std::string name = field.Name();
        if (std::string(field.Type()) == "bool")
        {
            // The flag marks a field that animation bindings must not offer, so clips cannot drive
            // the animator's own switches.
            EXPECT_NE(field.GetNode().m_MetaFlag & kFieldMetaNotBindable, 0u) << name << " is kept out of bindings";
            ++switches;
        }
        if (name == "m_Avatar")
        {
            EXPECT_STREQ(field.Type(), "PPtr<Avatar>");
        }
        if (name == "m_Controller")
        {
            EXPECT_STREQ(field.Type(), "PPtr<RuntimeAnimatorController>");
        }
    }
    // Guards the loop itself: had no bool field been found, the flag check above would have passed
    // without testing anything. m_Enabled is not of type bool and does not count.
    EXPECT_EQ(switches, 5);

    // The same bytes go through the direct reader and through the one led by the type tree, and
    // both must give the same animator.
    for (bool typed : {false, true})
    {
        Animator* copy = CreateObjectOfType<Animator>();
        if (typed)
        {
            EXPECT_TRUE(ReadValueWithTypeTree(*copy, "Animator", tree, bytes));
        }
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->m_Avatar.GetInstanceID(), 4242) << typed;
        EXPECT_EQ(copy->m_Controller.GetInstanceID(), 4343) << typed;
        EXPECT_EQ(copy->m_CullingMode, 1) << typed;
        EXPECT_EQ(copy->m_UpdateMode, 2) << typed;
        EXPECT_TRUE(copy->m_ApplyRootMotion) << typed;
        EXPECT_FALSE(copy->m_LinearVelocityBlending) << typed;
        EXPECT_FALSE(copy->m_HasTransformHierarchy) << typed;
        EXPECT_TRUE(copy->m_AllowConstantClipSamplingOptimization) << typed;
        EXPECT_TRUE(copy->m_KeepAnimatorControllerStateOnDisable) << typed;
        DestroySingleObject(copy);
    }

    // The fuzz target's seeds: VZ_WRITE_ANIMATOR_SEEDS=<dir> writes them
    // (fuzz/corpus/AnimatorRead is made this way).
    if (const char* dir = std::getenv("VZ_WRITE_ANIMATOR_SEEDS"))
    {
        // Puts one mode byte in front of the data. The two seeds below hold the same record and
        // differ in that byte. The ASSERT works here because the lambda returns nothing.
        auto write = [&](const char* name, uint8_t mode, const dynamic_array<uint8_t>& data) {
            FILE* file = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
            ASSERT_NE(file, nullptr) << name;
            std::fputc(mode, file);
            std::fwrite(data.data(), 1, data.size(), file);
            std::fclose(file);
        };
        write("animator_binary", 0, bytes);
        write("animator_tree", 1, bytes);
    }
    DestroySingleObject(source);
}

// ---------------------------------------------------------------- graph and controller

TEST_F(AnimatorTest, TheControllerBuildsItsGraphAndOutput)
{
    // The graph is made by the first assignment of a controller, so parameter calls before it find
    // no output.
    EXPECT_FALSE(animator->HasBoundPlayables()) << "no controller, no graph";
    EXPECT_EQ(animator->SetTrigger(kGo), kAnimatorParameterNoBoundOutput);
    animator->SetRuntimeAnimatorController(controller);
    PlayableGraph* graph = animator->GetOwnGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetName(), "Dancer.Animator");
    EXPECT_EQ(graph->GetTimeUpdateMode(), kGraphTimeGameTime);
    EXPECT_EQ(graph->GetUpdateStage(), 3);
    AnimationPlayableOutput* output = animator->GetOwnOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetTarget(), static_cast<AnimationOutputTarget*>(animator));
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    // The output must lead straight to the controller's playable, as the frames reach the state
    // machine through it.
    EXPECT_EQ(output->GetResolvedSource(), playable);
    EXPECT_TRUE(animator->HasBoundPlayables());
    EXPECT_EQ(CurrentState(), kIdle);

    // The same controller again keeps everything.
    animator->SetTrigger(kGo);
    // Puts the machine inside a transition, so a rebuild by the second assignment would be
    // noticed.
    Step(0.05f);
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(animator->GetControllerPlayable(), playable);
    AnimatorStateInfo info;
    EXPECT_TRUE(animator->GetAnimatorStateInfo(0, kAnimatorNextState, info));
    EXPECT_EQ(info.nameID, kRun);

    // Taking the controller away removes its playable at once, and state queries then fail.
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, kAnimatorCurrentState, info));
}

TEST_F(AnimatorTest, ParameterMessagesNameTheParameterOrItsHash)
{
    animator->SetRuntimeAnimatorController(controller);
    WarningCapture capture;
    // Five calls, four messages: setting the trigger kGo as a trigger succeeds and stays silent.
    // Calls by name report the name and calls by ID report the number, signed as it was given.
    animator->SetBoolString("Missing", true);
    animator->SetTriggerID(-5);
    animator->SetBoolID(static_cast<int32_t>(kGo), true);
    animator->SetTriggerID(static_cast<int32_t>(kGo));
    animator->ResetTriggerString(nullptr);
    ASSERT_EQ(WarningCapture::s_Messages.size(), 4u);
    EXPECT_EQ(WarningCapture::s_Messages[0], "Parameter 'Missing' does not exist.");
    EXPECT_EQ(WarningCapture::s_Messages[1], "Parameter 'Hash -5' does not exist.");
    EXPECT_EQ(WarningCapture::s_Messages[2], std::string(FormatString("Parameter type 'Hash %d' does not match.", (int)kGo).c_str()));
    EXPECT_EQ(WarningCapture::s_Messages[3], "Parameter '' does not exist.") << "a null name hashes to 0";
    EXPECT_EQ(WarningCapture::s_Contexts[0], animator->GetInstanceID());

    // Without a controller nothing is bound: 64, and silence.
    animator->SetRuntimeAnimatorController(nullptr);
    // The output has to be detached as well, since the case under test is an animator with no
    // bound output at all.
    animator->DetachPlayableOutput(*animator->GetOwnOutput());
    // A new capture empties the shared lists, so the four messages from above do not count here.
    WarningCapture quiet;
    animator->SetBoolString("Missing", true);
    EXPECT_TRUE(WarningCapture::s_Messages.empty());
}

TEST_F(AnimatorTest, DisablingStopsTheGraphAndKeepsTheState)
{
    // Disabling stops the graph but leaves the playable. The test holds on to its address and to a
    // running transition to show that neither is rebuilt when the animator is enabled again.
    animator->SetRuntimeAnimatorController(controller);
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    animator->SetTrigger(kGo);
    Step(0.05f);
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->GetOwnGraph()->HasFlag(kGraphPlaying));
    EXPECT_EQ(animator->GetControllerPlayable(), playable);
    EXPECT_TRUE(playable->IsInTransition(0));
    animator->SetEnabled(true);
    EXPECT_EQ(animator->GetControllerPlayable(), playable);
}

TEST_F(AnimatorTest, DeactivationKeepsTheControllerStateOnlyWhenAsked)
{
    for (bool keep : {true, false})
    {
        animator->m_KeepAnimatorControllerStateOnDisable = keep;
        // Without this the second round would go on with the first round's playable, already in
        // Run, since assigning the same controller keeps it.
        animator->SetRuntimeAnimatorController(nullptr);
        animator->SetRuntimeAnimatorController(controller);
        AnimatorControllerPlayable* before = animator->GetControllerPlayable();
        ASSERT_NE(before, nullptr);
        animator->SetTrigger(kGo);
        // The first step starts the transition at progress 0 and the second, 0.2 s long, runs past
        // its 0.1 s, so Run is current before the object is deactivated.
        Step(0.05f);
        Step(0.2f);
        EXPECT_EQ(CurrentState(), kRun) << keep;
        go->Deactivate(0);
        // With keep on, the playable survives the deactivation. With it off, the playable goes at
        // once, and the activation builds a new one that begins in Idle.
        EXPECT_EQ(animator->GetControllerPlayable() != nullptr, keep) << keep;
        go->Activate();
        ASSERT_NE(animator->GetControllerPlayable(), nullptr) << keep;
        EXPECT_EQ(CurrentState(), keep ? kRun : kIdle) << "keep " << keep;
    }
}

TEST_F(AnimatorTest, TheUpdateModePicksTheStageAndTheClock)
{
    struct Case
    {
        int32_t updateMode;
        int32_t stage;
        int32_t timeMode;
    };
    // Unscaled time changes the clock and not the stage. Animating with the physics changes the
    // stage to 0 and keeps the game clock.
    const Case cases[] = {{kAnimatorUpdateNormal, 3, kGraphTimeGameTime},
                          {kAnimatorUpdateAnimatePhysics, 0, kGraphTimeGameTime},
                          {kAnimatorUpdateUnscaledTime, 3, kGraphTimeUnscaledGameTime}};
    for (const Case& c : cases)
    {
        GameObject* other = CreateGameObject("Other", true, 0, "Transform", "Animator", nullptr);
        Animator* second = other->QueryComponent<Animator>();
        // Set before the controller, because stage and clock are given to the graph when the
        // assignment builds it. For the same reason each case gets an animator of its own.
        second->m_UpdateMode = c.updateMode;
        second->SetRuntimeAnimatorController(controller);
        ASSERT_NE(second->GetOwnGraph(), nullptr);
        EXPECT_EQ(second->GetOwnGraph()->GetUpdateStage(), c.stage) << c.updateMode;
        EXPECT_EQ(second->GetOwnGraph()->GetTimeUpdateMode(), c.timeMode) << c.updateMode;
        DestroyObjectHighLevel(other, true);
    }
}

TEST_F(AnimatorTest, SpeedIsNeverNegativeOutsideRecording)
{
    animator->SetRuntimeAnimatorController(controller);
    // A negative speed becomes 0, while 1.5 is kept and handed on to the playable. StopPlayback
    // with no playback under way must not change it.
    animator->SetSpeed(-2);
    EXPECT_EQ(animator->GetSpeed(), 0.0f);
    animator->SetSpeed(1.5f);
    EXPECT_EQ(animator->GetControllerPlayable()->GetSpeed(), 1.5f);
    EXPECT_FALSE(animator->GetControllerPlayable()->IsPlayback());
    animator->StopPlayback();
    EXPECT_EQ(animator->GetSpeed(), 1.5f);
}

// ---------------------------------------------------------------- the passes

TEST_F(AnimatedArmTest, ATriggerMovesTheArmThroughItsTransition)
{
    animator->SetRuntimeAnimatorController(controller);
    // Moves the arm away from both clips' heights, so the 0 below must have been written by the
    // animator.
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(Frame(0.05f), 0.0f) << "Idle holds the arm at the origin";
    ASSERT_TRUE(animator->IsInitialized());
    // A null name hashes to 0, which no parameter has, so this call must leave the state machine
    // alone.
    animator->SetTriggerString(nullptr);
    animator->SetTrigger(kGo);
    EXPECT_EQ(Frame(0.05f), 0.0f) << "the transition starts at progress 0";
    AnimatorStateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, kAnimatorNextState, info));
    EXPECT_EQ(info.nameID, kRun);
    // 0.05 s of the 0.1 s transition gives half weights: 0 * 0.5 + 4 * 0.5 = 2. The next 0.06 s
    // passes the end, and Run holds the arm at 4.
    EXPECT_NEAR(Frame(0.05f), 2.0f, 1e-4f) << "half way";
    EXPECT_EQ(Frame(0.06f), 4.0f) << "Run alone";
    EXPECT_EQ(Frame(0.05f), 4.0f);
    EXPECT_FALSE(animator->GetControllerPlayable()->IsInTransition(0));
}

// An Euler curve turns its transform in the curve's own rotation order: the
// same angles in two orders are two different rotations.
TEST_F(AnimatedArmTest, EulerCurvesTurnInTheirCurvesRotationOrder)
{
    // Two right angles about different axes, so the order of turning matters. The ASSERT below
    // makes sure the first two orders really give different rotations.
    const Vector3f degrees(0, 90, 90);
    const auto expected = [&](RotationOrder order) {
        const float toRadians = 3.14159265f / 180.0f;
        return Normalize(EulerToQuaternion(degrees * toRadians, order));
    };
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    const auto matches = [](const Quaternionf& a, const Quaternionf& b) { return std::fabs(Dot(a, b)) > 0.9999f; };
    ASSERT_FALSE(matches(expected(kOrderXYZ), expected(kOrderZXY))) << "the two orders must differ for this check";
    for (RotationOrder order : {kOrderXYZ, kOrderZXY, kOrderZYX})
    {
        // Held for the first second, so it is animated (not a constant) yet
        // samples the same angles at every early time.
        AnimationCurveVector3 turn;
        turn.GetArray().push_back(KeyframeVector3(0, degrees));
        turn.GetArray().push_back(KeyframeVector3(1, degrees));
        turn.GetArray().push_back(KeyframeVector3(2, Vector3f(0, 0, 0)));
        turn.m_RotationOrder = order;
        clips[0]->RemoveAllCurves();
        clips[0]->AddEulerCurve(turn, "Arm");
        // The bindings come from the clip's former curves. Taking the controller away and
        // assigning it again makes the animator bind the changed clip.
        animator->SetRuntimeAnimatorController(nullptr);
        animator->SetRuntimeAnimatorController(controller);
        Frame(0.05f);
        // Stops the test here if nothing was bound, since the rotation read below would then not
        // be the animator's.
        ASSERT_TRUE(animator->IsInitialized());
        const Quaternionf q = arm->GetLocalRotation();
        EXPECT_TRUE(matches(q, expected(order)))
            << "order " << order << ": (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
    }
}

// Systems that listen for animated transforms (kinematic bodies) hear an
// animator's writes only when it animates with the physics.
TEST_F(AnimatedArmTest, AnimatingWithThePhysicsTellsTheSystemsOfAnimatedTransforms)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle system = dispatch.RegisterSystem("animated", kTransformChangeAnimated);
    ASSERT_NE(system, -1);
    const TransformAccess access = arm->GetTransformAccess();
    // Interest is recorded per transform and system. Without it the system would hear nothing of
    // the arm in either mode.
    dispatch.SetSystemInterested(*access.hierarchy, access.index, system, true);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    for (int32_t mode : {kAnimatorUpdateNormal, kAnimatorUpdateAnimatePhysics})
    {
        SCOPED_TRACE(mode);
        animator->SetRuntimeAnimatorController(nullptr);
        // The mode is changed while no controller is set, so the assignment that follows builds
        // the graph for the right stage.
        animator->m_UpdateMode = mode;
        animator->SetRuntimeAnimatorController(controller);
        arm->SetLocalPosition(Vector3f(0, 9, 0));
        // Throws away the change made by moving the arm just above, so what is collected later
        // comes from the animator.
        dispatch.GetAndClearChangedTransforms(system, changed);
        DirectorManager& director = GetDirectorManager();
        director.ProcessGraphCommands();
        director.SampleTime(0.05f, 0.05f, 1);
        // Runs all the stages, because the two modes work in different ones: 0 and 1 for physics,
        // 3 and 4 otherwise.
        for (int32_t stage = 0; stage <= 4; ++stage)
        {
            director.PrepareStage(stage);
            director.ProcessStage(stage);
        }
        // Confirms that both modes wrote the arm, so an empty list in normal mode means the write
        // was not flagged, not that it was missing.
        ASSERT_EQ(arm->GetLocalPosition().y, 0.0f) << "Idle put the arm back";
        changed.clear();
        dispatch.GetAndClearChangedTransforms(system, changed);
        EXPECT_EQ(changed.size(), mode == kAnimatorUpdateAnimatePhysics ? 1u : 0u);
    }
    dispatch.UnregisterSystem(system);
}

namespace animator_tests
{
// The clip events the animator delivers, as its dispatcher sees them.
struct DeliveredEvents
{
    struct Delivery
    {
        std::string function;
        // Compared by address with the animator, which is the target the events must reach.
        Object* target;
        uint32_t state;
        int32_t clip;
    };
    // The dispatcher is a plain function, so its results and the controller change it should make
    // go through statics that the constructor resets.
    static inline std::vector<Delivery> s_Delivered;
    static inline Animator* s_ChangeControllerOf = nullptr;
    static bool Record(AnimationEvent& event, Object* target, const AnimationEventRequest& request)
    {
        const AnimatorStateInfo* info = static_cast<const AnimatorStateInfo*>(request.stateInfo);
        const AnimatorClipInfo* clip = static_cast<const AnimatorClipInfo*>(request.clipInfo);
        // Copies names and IDs out of the request, so the checks still have them after a handler
        // has taken the controller away. Missing state or clip information is recorded as 0.
        s_Delivered.push_back(Delivery{event.functionName.c_str(), target, info != nullptr ? info->nameID : 0,
                                       clip != nullptr ? clip->clipInstanceID : 0});
        // Runs after the delivery has been recorded, and inside the animator's own event loop,
        // which must cope with losing its controller there.
        if (s_ChangeControllerOf != nullptr)
            s_ChangeControllerOf->SetRuntimeAnimatorController(nullptr);
        return true;
    }
    DeliveredEvents()
    {
        s_Delivered.clear();
        s_ChangeControllerOf = nullptr;
        SetAnimationEventDispatcher(&Record);
    }
    ~DeliveredEvents() { SetAnimationEventDispatcher(nullptr); }
};

void SetClipEvents(AnimationClip& clip, std::initializer_list<std::pair<float, const char*>> events)
{
    std::vector<AnimationEvent> records;
    for (const auto& [time, name] : events)
    {
        AnimationEvent& event = records.emplace_back();
        event.time = time;
        event.functionName = name;
    }
    clip.SetEvents(records.data(), records.size());
}
} // namespace animator_tests

TEST_F(AnimatedArmTest, TheControllersClipEventsReachTheAnimatorOncePerCrossingAndLayer)
{
    DeliveredEvents delivered;
    // With frames of 0.05 s, the event at 0.12 s falls between 0.10 and 0.15, in the third frame.
    // The one at 0.5 s stays out of the way until the long frame at the end.
    SetClipEvents(*clips[0], {{0.12f, "Step"}, {0.5f, "Late"}});
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_TRUE(DeliveredEvents::s_Delivered.empty()) << "0.1 s in, nothing crossed yet";
    Frame(0.05f);
    // Both layers play Idle (the second is synchronized to the first).
    ASSERT_EQ(DeliveredEvents::s_Delivered.size(), 2u);
    for (const DeliveredEvents::Delivery& step : DeliveredEvents::s_Delivered)
    {
        EXPECT_EQ(step.function, "Step");
        EXPECT_EQ(step.target, animator) << "delivered to the animator's object";
        EXPECT_EQ(step.state, kIdle) << "with the playing state's information";
        EXPECT_EQ(step.clip, static_cast<int32_t>(clips[0]->GetInstanceID())) << "and its clip's";
    }
    DeliveredEvents::s_Delivered.clear();
    Frame(0.05f);
    EXPECT_TRUE(DeliveredEvents::s_Delivered.empty()) << "once per crossing";

    // A handler that takes the controller away ends the frame's events.
    DeliveredEvents::s_ChangeControllerOf = animator;
    // Goes from 0.20 s to 0.55 s and crosses 0.5 s on both layers. The first delivery drops the
    // controller, so the second layer's event is not sent.
    Frame(0.35f);
    ASSERT_EQ(DeliveredEvents::s_Delivered.size(), 1u) << "the other layer's crossing is not delivered";
    EXPECT_EQ(DeliveredEvents::s_Delivered[0].function, "Late");
}

namespace animator_tests
{
// Idle also walks the animator's own object along x, one unit over its
// second, easing in and out (flat keys): 0.15625 at 0.25 s, 0.5 at 0.5 s,
// 0.84375 at 0.75 s.
struct WalkingTest : AnimatedArmTest
{
    Transform* body = nullptr;
    void SetUp() override
    {
        AnimatedArmTest::SetUp();
        AnimationCurveVector3 walk;
        walk.GetArray().push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
        walk.GetArray().push_back(KeyframeVector3(1, Vector3f(1, 0, 0)));
        // The empty path names the animator's own object, so this curve moves the root and not a
        // child.
        clips[0]->AddPositionCurve(walk, "");
        body = go->QueryComponent<Transform>();
        // Well away from the curve's range of 0 to 1, so being placed on the curve and being moved
        // by it give clearly different results.
        body->SetLocalPosition(Vector3f(10, 0, 0));
    }
};
} // namespace animator_tests

TEST_F(WalkingTest, WithoutRootMotionTheRootTakesItsAnimatedPlace)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.25f);
    Frame(0.25f);
    // After 0.5 s the curve stands at 0.5. Without root motion the object takes that value and its
    // 10 is lost.
    EXPECT_NEAR(body->GetLocalPosition().x, 0.5f, 1e-4f) << "the curve's value, where the object stood aside";
}

TEST_F(WalkingTest, RootMotionMovesTheRootByTheFramesMotion)
{
    // Set before the controller is assigned, so the setting is in place when the animator binds.
    animator->m_ApplyRootMotion = true;
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.25f);
    // The difference over the second frame is measured from here, so the test does not depend on
    // what the first frame moved. The curve goes from 0.15625 to 0.5, a step of 0.34375.
    const float first = body->GetLocalPosition().x;
    Frame(0.25f);
    EXPECT_NEAR(body->GetLocalPosition().x - first, 0.34375f, 1e-4f) << "the walk from 0.25 s to 0.5 s";
    EXPECT_GT(body->GetLocalPosition().x, 10.0f) << "from where it stood, not the curve's place";
    // Turned half round, the walk goes the other way.
    body->SetLocalRotation(Quaternionf(0, 1, 0, 0));
    const float turned = body->GetLocalPosition().x;
    Frame(0.25f);
    EXPECT_NEAR(body->GetLocalPosition().x - turned, -0.34375f, 1e-4f) << "from 0.5 s to 0.75 s";
}

// The motion's gravity weight: a generic animator without a motion bone
// keeps gravity whole, unless the clip carries its own "GravityWeight".
TEST_F(WalkingTest, AGenericAnimatorsMotionKeepsGravityWhole)
{
    // Reads the weight from the evaluation output and needs no movement for it. With no motion
    // bone and no curve of that name the weight must be 1.
    animator->m_ApplyRootMotion = true;
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.25f);
    ASSERT_NE(animator->GetEvaluationOutput(), nullptr);
    EXPECT_EQ(animator->GetEvaluationOutput()->motion.m_RootWeight, 1.0f);
}

// The float value sits before the transforms in the value set: the root is
// still found by its own values, so the walk moves it as without the curve.
TEST_F(WalkingTest, AClipsGravityWeightCurveIsItsMotionsGravityWeight)
{
    AnimationCurve weight;
    weight.AddKey(Keyframe(0, 0.25f));
    weight.AddKey(Keyframe(1, 0.25f));
    // A float curve on the animator's own object and type. Its name makes it the gravity weight of
    // the motion, not a value to be written to the component.
    clips[0]->AddFloatCurve(weight, "", Animator::GetTypeStatic(), "GravityWeight");
    animator->m_ApplyRootMotion = true;
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.25f);
    const float first = body->GetLocalPosition().x;
    Frame(0.25f);
    // The extra float must not shift the lookup of the root's position: the same step of 0.34375
    // is expected as without it.
    EXPECT_NEAR(body->GetLocalPosition().x - first, 0.34375f, 1e-4f) << "the walk from 0.25 s to 0.5 s";
    ASSERT_NE(animator->GetEvaluationOutput(), nullptr);
    EXPECT_NEAR(animator->GetEvaluationOutput()->motion.m_RootWeight, 0.25f, 1e-6f);
}

TEST_F(AnimatedArmTest, ADisabledAnimatorIsSkippedAndWithoutAHierarchyNothingBinds)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    animator->SetEnabled(false);
    // Moved while the animator is disabled. The frame leaves it at 9, and after enabling the next
    // frame puts it back to Idle's 0.
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(Frame(0.05f), 9.0f) << "not written while disabled";
    animator->SetEnabled(true);
    EXPECT_EQ(Frame(0.05f), 0.0f);

    // No avatar and no transform hierarchy: never initialized, never written.
    animator->m_HasTransformHierarchy = false;
    // The switch is read when the animator binds, so the controller is taken away and assigned
    // again to force a new binding.
    animator->SetRuntimeAnimatorController(nullptr);
    animator->SetRuntimeAnimatorController(controller);
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(Frame(0.05f), 9.0f);
    EXPECT_FALSE(animator->IsInitialized());
}

TEST(AnimatorPasses, JobBlocksHoldAtLeastTheSquareRootOfTheAnimators)
{
    // The size is the square root rounded up: 10 gives 4 because 3 * 3 is too small, and 101 gives
    // 11. No animators still gives 1, so the size is never zero in these cases.
    const uint32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {10, 4}, {100, 10}, {101, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(Animator::PassBlockSize(c[0]), c[1]) << c[0];
}

// ---------------------------------------------------------------- override controllers

TEST_F(AnimatedArmTest, OverridesOfOneBaseSwapClipsAndKeepTheState)
{
    AnimatorOverrideController* empty = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
    empty->SetName("Orphan");
    animator->SetRuntimeAnimatorController(controller);
    WarningCapture capture;
    // An override controller with nothing to override is refused with one warning, and the
    // controller in use stays.
    animator->SetRuntimeAnimatorController(empty);
    ASSERT_EQ(WarningCapture::s_Messages.size(), 1u);
    EXPECT_EQ(WarningCapture::s_Messages[0], "Could not set Runtime Animator Controller. The controller Orphan is an "
                                             "AnimatorOverrideController with no AnimatorController to override.");
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), controller) << "the old controller stays";

    // Two overrides of the controller: the second holds the arm at 7 in Idle.
    AnimationClip* high = CreateObjectOfType<AnimationClip>(kMemAnimation);
    high->AddPositionCurve(Still(Vector3f(0, 7, 0)), "Arm");
    AnimatorOverrideController* plain = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
    plain->SetBaseController(controller);
    AnimatorOverrideController* raised = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
    // Replaces Idle's clip by the one at height 7. The pair is in the list before the base is set,
    // so it is there when the base's clips are taken over.
    raised->GetClipOverrides().push_back(
        AnimationClipOverride{AnimationClipPPtr(clips[0]->GetInstanceID()), AnimationClipPPtr(high->GetInstanceID())});
    raised->SetBaseController(controller);

    animator->SetRuntimeAnimatorController(plain);
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(Frame(0.05f), 0.0f);
    // Both overrides rest on the same base, so just the clips change hands: the playable stays and
    // the next frame shows 7 in place of 0.
    animator->SetRuntimeAnimatorController(raised);
    EXPECT_EQ(animator->GetControllerPlayable(), playable) << "the same base keeps the playable";
    EXPECT_EQ(Frame(0.05f), 7.0f) << "Idle plays the override clip";
    animator->SetTrigger(kGo);
    Frame(0.05f);
    animator->SetRuntimeAnimatorController(plain);
    EXPECT_EQ(animator->GetControllerPlayable(), playable);
    EXPECT_TRUE(playable->IsInTransition(0)) << "and its state";

    // The animator lets go of the controllers first. After that the overrides are destroyed, and
    // the clip one of them names goes last.
    animator->SetRuntimeAnimatorController(nullptr);
    DestroySingleObject(raised);
    DestroySingleObject(plain);
    DestroySingleObject(empty);
    DestroySingleObject(high);
}

// Swapped for a controller that leaves the arm alone, the animator puts the
// arm back where it stood when it was bound; so does taking the controller
// away.
TEST_F(AnimatedArmTest, ASwappedControllerPutsBackWhatTheOldOneDrove)
{
    TwoStateConstant otherBuilt;
    CodeController* other = CreateObjectOfType<CodeController>(kMemAnimation);
    other->SetName("Elsewhere");
    other->constant = &otherBuilt.constant;
    AnimationClip* elsewhere = CreateObjectOfType<AnimationClip>(kMemAnimation);
    // No object under the animator is called "Leg", so this controller binds nothing that moves
    // the arm.
    elsewhere->AddPositionCurve(Still(Vector3f(1, 1, 1)), "Leg");
    // Listed twice, because the controller constant refers to clips 0 and 1.
    other->clips.push_back(AnimationClipPPtr(elsewhere->GetInstanceID()));
    other->clips.push_back(AnimationClipPPtr(elsewhere->GetInstanceID()));

    for (bool swap : {true, false})
    {
        SCOPED_TRACE(swap ? "swapped" : "taken away");
        // The height at the moment of binding is the default that must come back, and 9 is not a
        // value either clip can produce.
        arm->SetLocalPosition(Vector3f(0, 9, 0));
        animator->SetRuntimeAnimatorController(controller);
        Frame(0.05f);
        animator->SetTrigger(kGo);
        Frame(0.05f);
        EXPECT_NEAR(Frame(0.05f), 2.0f, 1e-4f) << "mid-transition";
        // The cast gives both branches of the conditional one type, as a derived pointer and
        // nullptr alone would yield the derived type.
        animator->SetRuntimeAnimatorController(swap ? static_cast<RuntimeAnimatorController*>(other) : nullptr);
        // Checked without a frame in between, since the values go back during the assignment
        // itself.
        EXPECT_EQ(arm->GetLocalPosition().y, 9.0f) << "the bound value, at once";
        if (swap)
        {
            EXPECT_EQ(Frame(0.05f), 9.0f) << "the new controller leaves it there";
        }
        animator->SetRuntimeAnimatorController(nullptr);
    }
    DestroySingleObject(other);
    DestroySingleObject(elsewhere);
}

// A float curve on the animator itself drives the controller parameter it
// names; the parameter is then no script's to set.
TEST_F(AnimatedArmTest, AClipCurveOnTheAnimatorDrivesTheParameterItNames)
{
    const uint32_t driven = StringToHash("Driven");
    // Clips name the parameter by the hash of its name, while the shared constant uses a made-up
    // ID. Entry 4 is the float kDriven, and it gets the real hash before the controller is
    // assigned.
    built.valueElements[4].m_ID = driven;
    // On both clips, so the parameter would keep its value in either state.
    for (AnimationClip* clip : clips)
        clip->AddFloatCurve(Level(0.75f), "", Animator::GetTypeStatic(), "Driven");
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(Frame(0.05f), 0.0f) << "the arm's curve as before";
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    float value = 0;
    EXPECT_EQ(playable->GetFloat(driven, value), 1);
    EXPECT_FLOAT_EQ(value, 0.75f) << "the curve's value";
    // A script may read a curve-driven parameter (1) but not write it (16). kSpeed has no curve
    // and can still be set.
    EXPECT_EQ(playable->SetFloat(driven, 2), 16);
    EXPECT_EQ(playable->SetFloat(kSpeed, 2), 1) << "a parameter no curve drives";
    animator->SetRuntimeAnimatorController(nullptr);
}

// Writes made in the physics step tell the systems that follow animated
// transforms (the rigid bodies on them); the normal step's writes do not.
TEST_F(AnimatedArmTest, AnAnimatorInThePhysicsStepFlagsItsWritesForTheBodiesThatFollowThem)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    ASSERT_NE(dispatch, nullptr);
    TransformChangeSystemHandle follower = dispatch->RegisterSystem("AnimatedFollower", kTransformChangeAnimated);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    for (bool physics : {false, true})
    {
        SCOPED_TRACE(physics ? "physics step" : "normal step");
        GameObject* body = CreateGameObject("Body", true, 0, "Transform", "Animator", nullptr);
        Animator* own = body->QueryComponent<Animator>();
        // Each round makes a new object whose mode is set before the controller, as the stage is
        // chosen at that point.
        own->m_UpdateMode = physics ? kAnimatorUpdateAnimatePhysics : kAnimatorUpdateNormal;
        Transform* limb = CreateGameObject("Arm", true, 0, "Transform", nullptr)->QueryComponent<Transform>();
        limb->SetParent(body->QueryComponent<Transform>());
        limb->SetLocalPosition(Vector3f(0, 9, 0));
        const TransformAccess access = limb->GetTransformAccess();
        // The system hears of transforms it has registered for, and the limb is new in each round.
        dispatch->SetSystemInterested(*access.hierarchy, access.index, follower, true);
        own->SetRuntimeAnimatorController(controller);
        // Empties the list after the setup, so moving and parenting the limb does not count as an
        // animated write.
        changed.clear();
        dispatch->GetAndClearChangedTransforms(follower, changed);
        DirectorManager& director = GetDirectorManager();
        director.ProcessGraphCommands();
        // The physics step has its own way of sampling time and uses stages 0 and 1. The normal
        // step uses 3 and 4.
        if (physics)
            director.FixedSampleTime(0.05f, 0.05f, 1);
        else
            director.SampleTime(0.05f, 0.05f, 1);
        const int first = physics ? 0 : 3;
        for (int stage : {first, first + 1})
        {
            director.PrepareStage(stage);
            director.ProcessStage(stage);
        }
        EXPECT_EQ(limb->GetLocalPosition().y, 0.0f) << "written";
        changed.clear();
        // Both rounds wrote the limb, as the line above shows. They differ in whether the write is
        // flagged for the system.
        EXPECT_EQ(dispatch->GetAndClearChangedTransforms(follower, changed) != 0, physics);

        // Putting the values back flags them alike.
        own->SetRuntimeAnimatorController(nullptr);
        EXPECT_EQ(limb->GetLocalPosition().y, 9.0f);
        changed.clear();
        EXPECT_EQ(dispatch->GetAndClearChangedTransforms(follower, changed) != 0, physics);
        DestroyObjectHighLevel(body, true);
    }
    dispatch->UnregisterSystem(follower);
}

// A clip played through a graph of its own (as a script builds one) is
// destroyed while the animator plays it: the animator lets go of its
// bindings and later frames play nothing from it, without touching it.
TEST_F(AnimatedArmTest, AClipDestroyedWhileAGraphPlaysItLeavesTheAnimator)
{
    AnimationClip* lifted = CreateObjectOfType<AnimationClip>(kMemAnimation);
    lifted->AddPositionCurve(Still(Vector3f(0, 6, 0)), "Arm");
    PlayableGraph* graph = PlayableGraph::Create("Script");
    AnimationClipPlayable* playing = CreateAnimationPlayable<AnimationClipPlayable>(graph);
    playing->SetClip(lifted);
    // The output is created with the director's memory label and then handed to the graph. The
    // test does not delete it, because it goes with the graph at the end.
    AnimationPlayableOutput* output =
        new (AllocateWithLabel(sizeof(AnimationPlayableOutput), kMemDirector, 16)) AnimationPlayableOutput(0, graph);
    graph->AddOutput(output);
    // Setting the target binds the output to the animator and setting the source tells it what to
    // play. The animator has no controller in this test.
    output->SetTarget(animator);
    output->SetSourcePlayable(playing);
    dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
    outputs.push_back(output);
    // Runs both halves of the animation pass directly for this one output, without the director or
    // a step in time.
    Animator::UpdateAnimators(outputs, {.stateMachine = true, .write = true});
    EXPECT_EQ(arm->GetLocalPosition().y, 6.0f);
    ASSERT_TRUE(animator->IsInitialized());

    // This way of destroying tells the clip's users about it, and the animator drops its bindings
    // in answer. The graph's playable stays and must then report no clip.
    DestroyObjectHighLevel(lifted, true);
    EXPECT_FALSE(animator->IsInitialized()) << "the bindings went with the clip";
    // Moved to a height the clip never gives, so an unchanged 9 shows that nothing is written any
    // more.
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    Animator::UpdateAnimators(outputs, {.stateMachine = true, .write = true});
    EXPECT_EQ(playing->GetClip(), nullptr);
    EXPECT_EQ(arm->GetLocalPosition().y, 9.0f) << "nothing left to play";
    PlayableGraph::DestroyNow(graph);
}

// A controller state kept across a deactivation keeps the defaults from
// before it: the rebuild finds the arm where the animation left it, but the
// values put back are the ones it had when first bound.
TEST_F(AnimatedArmTest, AKeptControllerStateKeepsTheDefaultsAcrossTheRebuild)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        animator->m_KeepAnimatorControllerStateOnDisable = keep;
        // 9 is the height found at the first binding, and Idle then writes 0. When the state is
        // kept, 9 remains the default. When it is not, the rebuild finds the arm at 0 and takes
        // that as its new default.
        arm->SetLocalPosition(Vector3f(0, 9, 0));
        animator->SetRuntimeAnimatorController(controller);
        EXPECT_EQ(Frame(0.05f), 0.0f);
        go->Deactivate(0);
        go->Activate();
        EXPECT_EQ(Frame(0.05f), 0.0f);
        // Taking the controller away writes the defaults back, which makes them visible in the
        // arm's height.
        animator->SetRuntimeAnimatorController(nullptr);
        EXPECT_EQ(arm->GetLocalPosition().y, keep ? 9.0f : 0.0f) << "the defaults of the last binding";
    }
}

TEST_F(AnimatedArmTest, AChangedControllerRebuildsItsPlayableAtTheNextFrame)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    // The playable goes as soon as the message arrives, but its replacement waits for the next
    // frame, so there is a time in between with no playable.
    controller->NotifyUsers(kMsgOnDidModifyAnimatorController);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    // This frame builds the new playable. The height is checked a frame later, when it is playing
    // again.
    Frame(0.05f);
    EXPECT_NE(animator->GetControllerPlayable(), nullptr);
    EXPECT_EQ(Frame(0.05f), 0.0f) << "playing again";
}

TEST_F(AnimatorTest, TheModuleHandsOutTheAnimatorsFenceAndNoSkeletonIndices)
{
    // Through the interface slots, as skinned meshes reach them.
    IAnimation* animation = GetIAnimation();
    // Makes sure the slot holds the animation module under test and not some other implementation.
    ASSERT_NE(dynamic_cast<RivoridAnimation*>(animation), nullptr);
    EXPECT_EQ(animation->GetAnimatorFence(animator), &animator->GetEvaluationFence());
    EXPECT_EQ(animation->GetAnimatorFence(controller), nullptr) << "not an animator";
    const uint32_t bones[1] = {StringToHash("Hips")};
    // A marker that is no valid index. Finding it unchanged at the end shows that the refused
    // calls wrote nothing.
    int32_t indices[1] = {-7};
    // With no bones to map, the answer is true before the animator's hierarchy is even looked at.
    EXPECT_TRUE(animation->GetSkeletonIndices(animator, bones, 0, indices)) << "no bones: true at once";
    EXPECT_FALSE(animation->GetSkeletonIndices(animator, bones, 1, indices)) << "it keeps its hierarchy";
    animator->m_HasTransformHierarchy = false;
    EXPECT_FALSE(animation->GetSkeletonIndices(animator, bones, 1, indices)) << "no avatar, no skeleton";
    EXPECT_EQ(indices[0], -7);
}

// ---------------------------------------------------------------- culling

TEST_F(AnimatedArmTest, CullingModesByVisibility)
{
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->GetWatchedRenderers().empty()) << "mode 0 watches nothing";
    EXPECT_TRUE(animator->IsVisible());

    GameObject* body = CreateGameObject("Body", true, 0, "Transform", "MeshRenderer", nullptr);
    // Parented below the arm so that the animator's search for renderers under its object finds
    // them.
    body->QueryComponent<Transform>()->SetParent(arm);
    GameObject* cape = CreateGameObject("Cape", true, 0, "Transform", "MeshRenderer", nullptr);
    cape->QueryComponent<Transform>()->SetParent(arm);
    // Component 0 is the transform and component 1 the renderer, in the order they were named at
    // creation.
    Object* bodyRenderer = body->GetComponentAtIndex(1);
    Object* capeRenderer = cape->GetComponentAtIndex(1);

    // Mode 1: the step runs while invisible, nothing is written.
    animator->SetCullingMode(kAnimatorCullUpdateTransforms);
    // Changing the mode makes the animator collect the renderers below it. Nothing has made them
    // visible yet, so the animator counts as invisible.
    ASSERT_EQ(animator->GetWatchedRenderers().size(), 2u);
    EXPECT_FALSE(animator->IsVisible());
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    animator->SetTrigger(kGo);
    EXPECT_EQ(Frame(0.05f), 9.0f) << "not written while invisible";
    EXPECT_TRUE(animator->GetControllerPlayable()->IsInTransition(0)) << "but stepped";

    // Mode 2: paused while invisible; becoming visible brings it up to date at once.
    animator->SetCullingMode(kAnimatorCullCompletely);
    // Tells the animator of its invisibility by hand, since no camera takes part in the test.
    animator->OnVisibilityChanged(false);
    // The pause is checked just in play mode; the checks around it hold in both.
    if (IsPlayMode())
    {
        EXPECT_EQ(animator->GetControllerPlayable()->GetPlayState(), kPlayStatePaused);
    }
    EXPECT_EQ(Frame(0.05f), 9.0f);
    // One visible renderer is enough. The change reaches the animator inside this call, which
    // updates and writes it before returning.
    static_cast<Renderer*>(bodyRenderer)->BecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    EXPECT_NE(arm->GetLocalPosition().y, 9.0f) << "written at once, without a frame";
    EXPECT_EQ(animator->GetControllerPlayable()->GetPlayState(), kPlayStatePlaying);

    // A destroyed renderer leaves the list without a gap.
    const InstanceID capeID = capeRenderer->GetInstanceID();
    DestroyObjectHighLevel(body, true);
    ASSERT_EQ(animator->GetWatchedRenderers().size(), 1u);
    EXPECT_EQ(animator->GetWatchedRenderers()[0], capeID);
    DestroyObjectHighLevel(cape, true);
    EXPECT_TRUE(animator->GetWatchedRenderers().empty());
    EXPECT_FALSE(animator->IsVisible());

    // A renderer added to the animator's own object is watched at once.
    core::string error;
    // Added to the animator's own object rather than to a child, and without setting the culling
    // mode again.
    Vezoz::Component* added = AddComponentByName(*go, "MeshRenderer", &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    ASSERT_EQ(animator->GetWatchedRenderers().size(), 1u);
    EXPECT_EQ(animator->GetWatchedRenderers()[0], added->GetInstanceID());
}

// What the clips wrote into a renderer's material properties goes when the
// animator's object is deactivated.
TEST_F(AnimatedArmTest, DeactivationClearsTheMaterialPropertiesTheClipsWrote)
{
    GameObject* body = CreateGameObject("Body", true, 0, "Transform", "MeshRenderer", nullptr);
    body->QueryComponent<Transform>()->SetParent(arm);
    Renderer* renderer = static_cast<Renderer*>(body->GetComponentAtIndex(1));
    // Both clips carry the curve, so the property is animated in either state. The path leads
    // through the arm, since the renderer's object is its child.
    for (AnimationClip* clip : clips)
        clip->AddFloatCurve(Level(0.25f), "Arm/Body", MeshRenderer::GetTypeStatic(), "material._Color.r");
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    // The animator remembers which renderers it gave properties to, and this list tells the
    // deactivation which ones to clear.
    ASSERT_EQ(animator->GetAnimatedRenderers().size(), 1u);
    EXPECT_EQ(animator->GetAnimatedRenderers()[0], renderer->GetInstanceID());
    EXPECT_NE(renderer->GetCustomProperties(), nullptr) << "written";

    go->Deactivate(0);
    EXPECT_TRUE(animator->GetAnimatedRenderers().empty());
    // The property block is gone altogether, not just set back to an earlier value.
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    go->Activate();
    animator->SetRuntimeAnimatorController(nullptr);
}

// An object-reference curve names its objects by their place in the clip's
// object table: the animator writes the object, not its place.
TEST_F(AnimatedArmTest, AnObjectCurveWritesTheObjectItNames)
{
    GameObject* body = CreateGameObject("Body", true, 0, "Transform", "MeshRenderer", nullptr);
    body->QueryComponent<Transform>()->SetParent(arm);
    Renderer* renderer = static_cast<Renderer*>(body->GetComponentAtIndex(1));
    Material* materials[3] = {CreateObjectOfType<Material>(), CreateObjectOfType<Material>(), CreateObjectOfType<Material>()};
    renderer->SetMaterialCount(1);
    // The starting material is neither of the two the curve names, so both checks below can
    // succeed only through a write.
    renderer->SetMaterial(materials[0]->GetInstanceID(), 0);
    // Idle shows the second material for its first half second, then the third.
    dynamic_array<PPtrKeyframe> keys(kMemAnimation);
    keys.resize_initialized(2, PPtrKeyframe());
    keys[0].value = PPtr<Object>(materials[1]->GetInstanceID());
    keys[1].time = 0.5f;
    keys[1].value = PPtr<Object>(materials[2]->GetInstanceID());
    // The property path names slot 0 of the material list. The keys hold references, and the clip
    // keeps the objects in a table of its own.
    clips[0]->AddPPtrCurve(keys, "Arm/Body", MeshRenderer::GetTypeStatic(), "m_Materials.Array.data[0]");
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    EXPECT_EQ(renderer->GetMaterial(0), materials[1]->GetInstanceID());
    // Ten more frames bring the time to 0.55 s, past the second key at 0.5 s.
    for (int i = 0; i < 10; ++i)
        Frame(0.05f);
    EXPECT_EQ(renderer->GetMaterial(0), materials[2]->GetInstanceID());
    // The animator lets go before the renderer and the materials it wrote are destroyed.
    animator->SetRuntimeAnimatorController(nullptr);
    DestroyObjectHighLevel(body, true);
    for (Material* material : materials)
        DestroySingleObject(material);
}

TEST_F(AnimatedArmTest, AnAnimatorCulledCompletelyRunsPassBeginUntilItsFirstEvaluationTookTime)
{
    GameObject* body = CreateGameObject("Body", true, 0, "Transform", "MeshRenderer", nullptr);
    body->QueryComponent<Transform>()->SetParent(arm);
    // With a renderer that nothing has made visible, this mode culls the animator from the start.
    animator->SetCullingMode(kAnimatorCullCompletely);
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_FALSE(animator->IsVisible());
    // The flag must outlast a frame of no time. The 0.05 s frame then clears it even though the
    // animator is culled, because the first pass still runs for it.
    Frame(0);
    EXPECT_TRUE(animator->GetMotionMemory().m_FirstEvaluation) << "a frame of no time";
    Frame(0.05f);
    EXPECT_FALSE(animator->GetMotionMemory().m_FirstEvaluation) << "pass begin took it while pass end skipped it";
    DestroyObjectHighLevel(body, true);
}

// The scene-load fuzz target's seeds: an animator of record version 2 (the
// physics switch) and 3 on a game object, and an override controller in the
// shared assets, with VZ_WRITE_ANIMATOR_SCENE_SEEDS=<dir>
// (fuzz/corpus/SceneLoadSync/level-animator-v* and shared-override are made
// this way).
TEST(AnimatorRecord, SceneLoadFuzzSeeds)
{
    const char* dir = std::getenv("VZ_WRITE_ANIMATOR_SCENE_SEEDS");
    // In a normal run the variable is not set and the test reports itself as skipped.
    if (dir == nullptr)
        GTEST_SKIP() << "seeds are written only on request";
    for (int version = 2; version <= 3; ++version)
    {
        GameObject* go = CreateGameObjectWithComponents("Dancer", "Transform", "Animator", nullptr);
        Animator* animator = go->QueryComponent<Animator>();
        SerializedFileWriter writer;
        writer.AddExternal("sharedassets0.assets");
        // Gives each object its place in this file: file 0 and the path IDs 10 to 12. The mappings
        // are made before the objects are added, so references between them can be written as
        // these numbers.
        writer.MapReference(go->GetInstanceID(), 0, 10);
        writer.MapReference(go->QueryTransform()->GetInstanceID(), 0, 11);
        writer.MapReference(animator->GetInstanceID(), 0, 12);
        writer.AddObject(10, *go);
        writer.AddObject(11, *go->QueryTransform());
        if (version == 3)
        {
            animator->m_CullingMode = 1;
            animator->m_KeepAnimatorControllerStateOnDisable = true;
            writer.AddObject(12, *animator);
        }
        else
        {
            StoredAnimator stored;
            stored.version = 2;
            stored.withAnimatePhysics = stored.m_AnimatePhysics = true;
            stored.m_GameObject.pathID = 10;
            TypeTree tree;
            // Built from the same stored value as the bytes, so the file describes the old layout
            // to whoever reads it.
            BuildTypeTreeForValue(stored, "Animator", tree);
            dynamic_array<uint8_t> data(kMemTempAlloc);
            WriteObjectToVector(stored, data);
            writer.AddObject(12, writer.AddType(95, &tree), data.data(), data.size());
        }
        const std::vector<uint8_t> bytes = writer.Write();
        DestroyObjectHighLevel(go, true);
        const std::string name = "level-animator-v" + std::to_string(version);
        EXPECT_TRUE(WriteFuzzSeed(dir, name, 0, bytes.data(), bytes.size())) << name;
    }
    {
        // An animator over a humanoid avatar stored in the same file.
        rivorid::memory::ChainedAllocator built{4096, kMemAnimation};
        Human* human = avatarfixture::BuildHuman(built);
        AvatarConstant* constant = CreateAvatarConstant(human->skeleton.Get(), human->referencePose.Get(),
                                                        human->referencePose.Get(), human, nullptr, -1, xform(), built);
        Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);
        avatar->SetName("Runner");
        ASSERT_TRUE(avatar->SetAvatarConstant(*constant, {{1, core::string("Hips")}}));
        GameObject* go = CreateGameObjectWithComponents("Runner", "Transform", "Animator", nullptr);
        Animator* animator = go->QueryComponent<Animator>();
        // Refers to an asset created above. Its ID is mapped to path ID 13 below, so the reference
        // stays within the file.
        animator->m_Avatar = AvatarPPtr(avatar->GetInstanceID());
        SerializedFileWriter writer;
        writer.MapReference(go->GetInstanceID(), 0, 10);
        writer.MapReference(go->QueryTransform()->GetInstanceID(), 0, 11);
        writer.MapReference(animator->GetInstanceID(), 0, 12);
        writer.MapReference(avatar->GetInstanceID(), 0, 13);
        writer.AddObject(10, *go);
        writer.AddObject(11, *go->QueryTransform());
        writer.AddObject(12, *animator);
        writer.AddObject(13, *avatar);
        // The bytes are complete before the objects are destroyed, and the seed is written from
        // them afterwards.
        const std::vector<uint8_t> bytes = writer.Write();
        DestroyObjectHighLevel(go, true);
        DestroySingleObject(avatar);
        EXPECT_TRUE(WriteFuzzSeed(dir, "level-animator-avatar", 0, bytes.data(), bytes.size()));
    }
    // An override controller without a base, stored by itself as the shared file's one object.
    AnimatorOverrideController* override = CreateObjectOfType<AnimatorOverrideController>(kMemAnimation);
    override->SetName("Knight");
    SerializedFileWriter writer;
    writer.MapReference(override->GetInstanceID(), 0, 2);
    writer.AddObject(2, *override);
    const std::vector<uint8_t> bytes = writer.Write();
    DestroySingleObject(override);
    EXPECT_TRUE(WriteFuzzSeed(dir, "shared-override", 1, bytes.data(), bytes.size()));
}

TEST_F(AnimatedArmTest, TwoAnimatorsInOneHierarchyAreBothWritten)
{
    // A second animator below the arm, with an "Arm" of its own.
    GameObject* hand = CreateGameObject("Hand", true, 0, "Transform", "Animator", nullptr);
    // The inner animator sits below a transform the outer one writes, so both belong to one
    // hierarchy and have to be written without getting in each other's way.
    hand->QueryComponent<Transform>()->SetParent(arm);
    GameObject* finger = CreateGameObject("Arm", true, 0, "Transform", nullptr);
    Transform* fingerTransform = finger->QueryComponent<Transform>();
    fingerTransform->SetParent(hand->QueryComponent<Transform>());
    Animator* inner = hand->QueryComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);
    inner->SetRuntimeAnimatorController(controller);
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    fingerTransform->SetLocalPosition(Vector3f(0, 9, 0));
    // Triggers the inner animator alone. Different heights at the end, 0 and 4, show that the two
    // "Arm" paths were not mixed up.
    inner->SetTrigger(kGo);
    Frame(0.05f);
    Frame(0.2f);
    EXPECT_EQ(arm->GetLocalPosition().y, 0.0f) << "the outer animator stays in Idle";
    EXPECT_EQ(fingerTransform->GetLocalPosition().y, 4.0f) << "the inner one moved on to Run";
}

TEST_F(AnimatedArmTest, LoadedAssembliesSetEveryLiveAnimatorUpAgainKeepingItsState)
{
    // Created inactive, to check that the callback leaves such an animator unbound.
    GameObject* idle = CreateGameObject("Sleeper", false, 0, "Transform", "Animator", nullptr);
    Animator* inactive = idle->QueryComponent<Animator>();
    inactive->SetRuntimeAnimatorController(controller);
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    // Leaves a transition half done, so that a playable rebuilt by the callback would be noticed.
    animator->SetTrigger(kGo);
    Frame(0.05f);
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_TRUE(playable != nullptr && playable->IsInTransition(0));

    // Renamed, the arm is no longer at the path its curve names: only new
    // bindings know it.
    arm->GetGameObject().SetName("Hand");
    // Stands for the moment new scripts have been loaded. The animators drop their bindings and
    // bind again, while their playables are kept.
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Invoke();
    EXPECT_TRUE(animator->IsInitialized());
    EXPECT_EQ(animator->GetControllerPlayable(), playable) << "an enabled animator keeps its playable";
    EXPECT_TRUE(playable->IsInTransition(0)) << "and its state";
    EXPECT_EQ(animator->GetStatus(), 0u);
    EXPECT_FALSE(inactive->IsInitialized()) << "an inactive object waits for its activation";
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    // Four frames are enough to finish the 0.1 s transition, so the state machine can be seen to
    // run although it has nothing left to write.
    for (int i = 0; i < 4; ++i)
        Frame(0.05f);
    EXPECT_EQ(arm->GetLocalPosition().y, 9.0f) << "bound again, below the animator nothing is called \"Arm\"";
    EXPECT_FALSE(playable->IsInTransition(0)) << "the transition ran on to its end";
    DestroyObjectHighLevel(idle, true);
}

TEST_F(AnimatedArmTest, AHundredAnimatorsRunTheirPassesOnTheWorkers)
{
    // 100 animators: ten job blocks of ten. Every fourth one shares the
    // hierarchy of the one before it (below its arm), so the group write
    // holds both. Under the thread sanitizer this is the case it watches.
    ASSERT_NE(GetJobQueue(), nullptr);
    // The test is about the worker threads, so it stops if there are none.
    ASSERT_GE(GetJobQueue()->GetThreadCount(), 1);
    std::vector<GameObject*> roots;
    std::vector<Animator*> animators{animator};
    std::vector<Transform*> arms{arm};
    for (int i = 1; i < 100; ++i)
    {
        GameObject* dancer = CreateGameObject(("Dancer " + std::to_string(i)).c_str(), true, 0, "Transform", "Animator",
                                              nullptr);
        // For i = 3, 7 and so on the dancer hangs below the previous dancer's arm. It is not
        // listed in roots, because it is destroyed together with its parent. Local heights are
        // compared, so the nesting does not change the expected numbers.
        if (i % 4 == 3)
            dancer->QueryComponent<Transform>()->SetParent(arms.back());
        else
            roots.push_back(dancer);
        GameObject* limb = CreateGameObject("Arm", true, 0, "Transform", nullptr);
        limb->QueryComponent<Transform>()->SetParent(dancer->QueryComponent<Transform>());
        animators.push_back(dancer->QueryComponent<Animator>());
        arms.push_back(limb->QueryComponent<Transform>());
    }
    for (Animator* each : animators)
        each->SetRuntimeAnimatorController(controller);
    for (Transform* each : arms)
        each->SetLocalPosition(Vector3f(0, 9, 0));
    // The first frame with all the animators bound must bring each arm from 9 to Idle's 0.
    Frame(0.05f);
    for (size_t i = 0; i < arms.size(); ++i)
        EXPECT_EQ(arms[i]->GetLocalPosition().y, 0.0f) << i;
    // Every other animator moves on to Run.
    for (size_t i = 0; i < animators.size(); i += 2)
        animators[i]->SetTrigger(kGo);
    // The first of the six frames starts the transition and two more cover its 0.1 s, so there is
    // time to spare.
    for (int frame = 0; frame < 6; ++frame)
        Frame(0.05f);
    for (size_t i = 0; i < arms.size(); ++i)
        EXPECT_NEAR(arms[i]->GetLocalPosition().y, i % 2 == 0 ? 4.0f : 0.0f, 1e-5f) << i;
    // The fixture's own dancer is not among the roots and is left to TearDown.
    for (GameObject* each : roots)
        DestroyObjectHighLevel(each, true);
}

// ---------------------------------------------------------------- behaviour messages

namespace animator_tests
{
// One behaviour on both states; its calls are recorded. "Destroyer"
// destroys the animator's controller playable from its OnStateEnter.
struct MessageLog
{
    // One record for each behaviour call. The slot tells the message: in these tests 21 is
    // OnStateEnter, 22 OnStateExit, 23 OnStateUpdate and 24 OnStateMove.
    struct Call
    {
        int32_t slot;
        uint32_t state;
        int32_t layer;
        bool withPlayable;
    };
    // The hooks are plain functions, so the log and its switches are static. The constructor
    // clears the log and turns the switches off for each test.
    static inline std::vector<Call> s_Calls;
    static inline Animator* s_Animator = nullptr;
    static inline bool s_Destroy = false;
    // Each IK or move message asks the animator for the same dispatch
    // again; the deepest nesting seen.
    static inline bool s_Reenter = false;
    static inline int32_t s_Depth = 0;
    static inline int32_t s_MaxDepth = 0;
    // Called from every OnStateIK.
    static inline std::function<void()> s_OnIK;

    static core::string Name(Object&) { return "Logger"; }
    // Shared behaviours are used as they are. That is why the copy and destroy hooks can be null
    // in the constructor below.
    static bool Shared(Object&) { return true; }
    // Four parameters mean the message also takes the playable, which the withPlayable flag then
    // reports.
    static int32_t Parameters(Object&, int32_t) { return 4; }
    static bool Enabled(Object&) { return true; }
    static bool Invoke(Object&, int32_t slot, Object*, const StateMachineMessageArguments& arguments, bool withPlayable,
                       HPlayable playable)
    {
        s_Calls.push_back(Call{slot, arguments.stateInfo.nameID, arguments.layerIndex, withPlayable});
        // Runs within the message, so the callback sees the transforms as they are at that very
        // moment.
        if (s_OnIK && slot == StateMachineMessageMethodSlot(kStateMessageIK))
            s_OnIK();
        if (s_Reenter && s_Animator != nullptr)
        {
            // The depth goes up before the animator is asked again and down afterwards. If the
            // request were let through, this function would run inside itself and record 2; a
            // maximum of 1 means it was turned away.
            s_MaxDepth = std::max(s_MaxDepth, ++s_Depth);
            if (slot == StateMachineMessageMethodSlot(kStateMessageIK))
                s_Animator->SendIKMessages(arguments.layerIndex);
            if (slot == StateMachineMessageMethodSlot(kStateMessageMove))
                s_Animator->ApplyRootMotion();
            --s_Depth;
        }
        // The handle is resolved first, so the graph is asked to destroy the playable only if it
        // still exists.
        if (s_Destroy && slot == 21)
            if (Playable* node = playable.Resolve())
                node->GetGraph()->DestroyPlayable(playable);
        return true;
    }
    // Initialized before the constructor body runs and so holds the hooks that were in force
    // before this test.
    StateMachineBehaviourHooks previous = GetStateMachineBehaviourHooks();
    MessageLog()
    {
        s_Calls.clear();
        s_Destroy = false;
        s_Reenter = false;
        s_Depth = s_MaxDepth = 0;
        s_OnIK = nullptr;
        SetStateMachineBehaviourHooks(
            StateMachineBehaviourHooks{&Name, &Shared, nullptr, nullptr, &Parameters, &Enabled, &Invoke});
    }
    ~MessageLog() { SetStateMachineBehaviourHooks(previous); }
    // Looks for a message by kind and state and ignores layer and order. Tests that care about
    // those read the log themselves.
    static bool Has(int32_t slot, uint32_t state)
    {
        for (const Call& call : s_Calls)
            if (call.slot == slot && call.state == state)
                return true;
        return false;
    }
};

struct BehaviourMessageTest : AnimatedArmTest
{
    // Installed with the fixture and removed after TearDown, so the hooks cover the animator's
    // whole life, including its messages during teardown.
    MessageLog log;
    CodeController* behaviour = nullptr;
    void SetUp() override
    {
        AnimatedArmTest::SetUp();
        behaviour = CreateObjectOfType<CodeController>(kMemAnimation);
        controller->behaviours.push_back(StateMachineBehaviourPPtr(behaviour->GetInstanceID()));
        // The index table has one entry, which points to behaviour 0. Each range below covers this
        // entry: start 0, count 1.
        controller->description.m_StateMachineBehaviourIndices.push_back(0);
        for (uint32_t state : {kIdle + 0x100u, kRun + 0x100u})
        {
            StateMachineBehaviourRange range;
            // Ranges are found by the full path ID, 0x100 above the name ID, together with the
            // layer. The messages report the name ID instead.
            range.first.m_StateID = state;
            range.first.m_LayerIndex = 0;
            range.second.m_StartIndex = 0;
            range.second.m_Count = 1;
            controller->description.m_StateMachineBehaviourRanges.push_back(range);
        }
    }
    void TearDown() override
    {
        // The animator goes first, so no message can reach a behaviour that has been destroyed.
        AnimatedArmTest::TearDown();
        DestroySingleObject(behaviour);
    }
};
} // namespace animator_tests

// The synchronized layer shares the state machine: the behaviours of its own
// states hear the same messages, with its index.
TEST_F(BehaviourMessageTest, BehavioursOfASynchronizedLayerHearTheirLayersMessages)
{
    StateMachineBehaviourRange range;
    range.first.m_StateID = kIdle + 0x100u;
    // Adds Idle on layer 1 to the ranges. The fixture gives layer 0 alone, so without this entry
    // the synchronized layer would stay silent.
    range.first.m_LayerIndex = 1;
    range.second.m_StartIndex = 0;
    range.second.m_Count = 1;
    controller->description.m_StateMachineBehaviourRanges.push_back(range);
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    std::vector<int32_t> layers;
    for (const MessageLog::Call& call : MessageLog::s_Calls)
        if (call.slot == 21 && call.state == kIdle)
            layers.push_back(call.layer);
    // Compares the whole list: each layer must enter Idle exactly once, layer 0 first.
    EXPECT_EQ(layers, (std::vector<int32_t>{0, 1})) << "OnStateEnter of Idle on both layers";
}

TEST_F(BehaviourMessageTest, LeavingAndEnteredStatesHearTheirOwnStateInformation)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    EXPECT_TRUE(MessageLog::Has(21, kIdle)) << "the first evaluation enters the default state";
    Frame(0.05f);
    EXPECT_TRUE(MessageLog::Has(23, kIdle)) << "then updates it";
    animator->SetTrigger(kGo);
    // Cleared before each frame of interest, so that a message found below belongs to that frame.
    MessageLog::s_Calls.clear();
    Frame(0.05f);
    EXPECT_TRUE(MessageLog::Has(21, kRun)) << "OnStateEnter of the destination";
    Frame(0.05f);
    MessageLog::s_Calls.clear();
    // Brings the transition to 0.11 s and completes it, so one frame holds both Idle's exit and
    // Run's update.
    Frame(0.06f);
    EXPECT_TRUE(MessageLog::Has(22, kIdle)) << "OnStateExit with the state it left";
    EXPECT_FALSE(MessageLog::Has(22, kRun));
    EXPECT_TRUE(MessageLog::Has(23, kRun)) << "Run now current";
    ASSERT_FALSE(MessageLog::s_Calls.empty());
    EXPECT_TRUE(MessageLog::s_Calls[0].withPlayable) << "four parameters take the playable";
    EXPECT_EQ(MessageLog::s_Calls[0].layer, 0);
}

TEST_F(BehaviourMessageTest, DestroyingThePlayableFromOnStateEnterStopsItsMessages)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    animator->SetTrigger(kGo);
    // Turned on after the first frame, so that entering Idle goes by unharmed and entering Run is
    // what destroys the playable.
    MessageLog::s_Destroy = true;
    MessageLog::s_Calls.clear();
    Frame(0.05f);
    ASSERT_FALSE(MessageLog::s_Calls.empty());
    // The enter must be the last call in the log: the animator has to notice that the playable is
    // gone before it sends the next message.
    EXPECT_EQ(MessageLog::s_Calls.back().slot, 21) << "nothing after the enter that destroyed it";
}

TEST_F(BehaviourMessageTest, ABehavioursOnStateMoveTakesTheRootMotionOver)
{
    AnimationCurveVector3 walk;
    walk.GetArray().push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
    walk.GetArray().push_back(KeyframeVector3(1, Vector3f(1, 0, 0)));
    // Gives Idle a root motion; without it there would be nothing for the behaviour to take over.
    clips[0]->AddPositionCurve(walk, "");
    Transform* body = go->QueryComponent<Transform>();
    body->SetLocalPosition(Vector3f(10, 0, 0));
    // With root motion the object would be moved along, and without it placed on the curve. A
    // behaviour that handles OnStateMove prevents both, so x stays at 10 in either round.
    for (bool applyRootMotion : {true, false})
    {
        animator->m_ApplyRootMotion = applyRootMotion;
        animator->SetRuntimeAnimatorController(controller);
        Frame(0.25f);
        Frame(0.25f);
        EXPECT_TRUE(MessageLog::Has(24, kIdle)) << "OnStateMove heard";
        EXPECT_EQ(body->GetLocalPosition().x, 10.0f) << "neither moved nor placed, apply " << applyRootMotion;
        // Ends this round's binding, so the next one binds under the other setting with an empty
        // log.
        animator->SetRuntimeAnimatorController(nullptr);
        MessageLog::s_Calls.clear();
    }
}

TEST_F(AnimatedArmTest, AnAnimatorOfTwoOutputsBlendsBothSourcesInOneEntry)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    // A graph of the test's own plays the same controller in Run, through an
    // output of weight 0.5 on the same animator.
    PlayableGraph* other = PlayableGraph::Create("Other");
    AnimatorControllerPlayable* running = CreateAnimationPlayable<AnimatorControllerPlayable>(other);
    running->SetAnimatorController(controller);
    running->SetTrigger(kGo);
    // Played up before it is connected: one step starts the transition and three more take it past
    // 0.1 s, so this playable contributes Run alone.
    for (int i = 0; i < 4; ++i)
        running->PrepareControllerFrame(0.05f, running, false);
    ASSERT_FALSE(running->IsInTransition(0));
    // Scripts set an output's weight; here a subclass does.
    struct WeightedOutput : AnimationPlayableOutput
    {
        // A subclass can reach m_Weight. The size given to the allocation below is that of the
        // subclass for the same reason.
        WeightedOutput(PlayableGraph* graph, float weight) : AnimationPlayableOutput(0, graph) { m_Weight = weight; }
    };
    AnimationPlayableOutput* output =
        new (AllocateWithLabel(sizeof(WeightedOutput), kMemDirector, 16)) WeightedOutput(other, 0.5f);
    other->AddOutput(output);
    output->SetTarget(animator);
    output->SetSourcePlayable(running);
    ASSERT_EQ(animator->GetBoundOutputs().size(), 2u);
    // The order of binding counts here, not the order of the outputs handed to UpdateAnimators
    // below, which is reversed.
    EXPECT_EQ(animator->GetBoundOutputs()[0], animator->GetOwnOutput()) << "its own controller playable first";

    dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
    outputs.push_back(output);
    outputs.push_back(animator->GetOwnOutput());
    Animator::UpdateAnimators(outputs, {.stateMachine = true, .write = true});
    // The later output is laid over the first with weight 0.5: 0 * 0.5 + 4 * 0.5 = 2. Writing each
    // output by itself would leave 0 or 4.
    EXPECT_NEAR(arm->GetLocalPosition().y, 2.0f, 1e-5f) << "Idle's 0 and Run's 4 at half weight";
    // Destroying the graph takes its output along, and the animator's list shrinks to its own.
    PlayableGraph::DestroyNow(other);
    EXPECT_EQ(animator->GetBoundOutputs().size(), 1u);
}

// ---------------------------------------------------------------- the avatar

namespace animator_tests
{
// A generic skeleton of a root and the given paths (each a child of the
// root), copied into an avatar asset.
struct TestAvatar
{
    // Kept as members because the skeleton's arrays are assigned from them, and so that a test can
    // change an ID and call Set again.
    std::vector<SkeletonNode> nodes;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> names;
    Skeleton skeleton;
    Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);

    // Node 0 is the root with ID 0, so path i becomes node i + 1. The tests expect indices by this
    // rule: for "Arm" alone it is 1.
    explicit TestAvatar(std::vector<const char*> paths, const char* name = "Rig")
    {
        nodes.resize(paths.size() + 1);
        ids.push_back(0);
        names.push_back(0);
        for (size_t i = 0; i < paths.size(); ++i)
        {
            nodes[i + 1].parentIndex = 0;
            ids.push_back(PathHashOf(paths[i]));
            names.push_back(PathHashOf(paths[i]));
        }
        avatar->SetName(name);
        Set();
    }
    ~TestAvatar() { DestroySingleObject(avatar); }
    // Builds a temporary constant, lets the avatar take its contents and frees it. It can be
    // called again on the same avatar, whose users are then told of the change.
    void Set()
    {
        skeleton.nodes.Assign(nodes.data(), (uint32_t)nodes.size());
        skeleton.nodeIds.Assign(ids.data(), (uint32_t)ids.size());
        rivorid::memory::HeapAllocator allocator{kMemAnimation};
        AvatarConstant* constant =
            CreateAvatarConstant(&skeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
        constant->m_SkeletonNameIDArray.Assign(names.data(), (uint32_t)names.size());
        EXPECT_TRUE(avatar->SetAvatarConstant(*constant, {}));
        DestroyAvatarConstant(constant, allocator);
    }
};

// The arm moved two levels down, under "Holder/Rig": only an avatar whose
// skeleton names "Arm" finds the root it is animated from.
struct AvatarArmTest : AnimatedArmTest
{
    Transform* rig = nullptr;
    void SetUp() override
    {
        // The base has already put the arm directly below the animator. The rest moves it to
        // "Holder/Rig/Arm".
        AnimatedArmTest::SetUp();
        GameObject* holder = CreateGameObject("Holder", true, 0, "Transform", nullptr);
        holder->QueryComponent<Transform>()->SetParent(go->QueryComponent<Transform>());
        GameObject* rigObject = CreateGameObject("Rig", true, 0, "Transform", nullptr);
        rig = rigObject->QueryComponent<Transform>();
        rig->SetParent(holder->QueryComponent<Transform>());
        arm->SetParent(rig);
        // Set to 9 last, so it is the height the animator finds when it binds.
        arm->SetLocalPosition(Vector3f(0, 9, 0));
    }

    // The animator without a hierarchy over the avatar, its object five to
    // the side, one frame played.
    void PlayFlattenedOver(const TestAvatar& avatar)
    {
        // The avatar and the missing hierarchy come before the controller, since the binding
        // depends on both. With the object at x = 5, world and root-relative matrices differ by 5.
        animator->m_Avatar = AvatarPPtr(avatar.avatar->GetInstanceID());
        animator->m_HasTransformHierarchy = false;
        go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(5, 0, 0));
        animator->SetRuntimeAnimatorController(controller);
        Frame(0.05f);
    }

    // A mesh of one bone, "Arm", bound one to the side.
    static Mesh* MakeArmMesh()
    {
        // The caller owns the mesh. The bone is matched by the hash of its path, so it carries the
        // hash of "Arm" and no transform.
        Mesh* mesh = CreateObjectOfType<Mesh>(kMemAnimation);
        Matrix4x4f bind;
        bind.SetTRS(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        mesh->SetBindPoses(&bind, 1);
        const uint32_t arm = PathHashOf("Arm");
        mesh->SetBoneNameHashes(&arm, 1);
        return mesh;
    }

    // A skinned mesh renderer without bones of its own beside the animator.
    SkinnedMeshRenderer* AddSkinnedRenderer(Mesh& mesh)
    {
        AddComponent(*go, SkinnedMeshRenderer::GetTypeStatic(), nullptr, nullptr);
        SkinnedMeshRenderer* skin = go->QueryComponent<SkinnedMeshRenderer>();
        // A failed creation is passed on as null, which the callers check.
        if (skin != nullptr)
            skin->SetMesh(&mesh);
        return skin;
    }
};
} // namespace animator_tests

TEST_F(AvatarArmTest, TheAvatarsSkeletonChoosesTheRootTheClipsBindBelow)
{
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(Frame(0.05f), 9.0f) << "no avatar: \"Arm\" is not below the animator";
    EXPECT_EQ(animator->GetAvatarRootTransform(), go->QueryComponent<Transform>());

    TestAvatar avatar({"Arm"});
    animator->m_Avatar = AvatarPPtr(avatar.avatar->GetInstanceID());
    // Writing the field tells nobody, so the animator is informed by hand and drops its bindings.
    animator->OnAvatarModified();
    EXPECT_EQ(Frame(0.05f), 0.0f) << "Idle's place, bound below the rig";
    EXPECT_EQ(animator->GetAvatarRootTransform(), rig);
    EXPECT_TRUE(animator->IsAvatarBound());
    EXPECT_EQ(animator->GetEvaluationConstant().avatar, avatar.avatar->GetAvatarConstant());
    EXPECT_FALSE(animator->GetEvaluationConstant().humanoid);
    // The avatar knows the animator as its user, which is how the change below reaches it without
    // another call.
    EXPECT_EQ(avatar.avatar->GetUsers().size(), 1u) << "linked into the avatar's users";

    // The avatar changes: the animator hears of it, chooses again and binds
    // anew at the next frame.
    avatar.ids[1] = PathHashOf("Leg");
    avatar.Set();
    EXPECT_FALSE(animator->IsInitialized());
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(Frame(0.05f), 9.0f) << "no transform matches: the animator's own is the root";
    EXPECT_EQ(animator->GetAvatarRootTransform(), go->QueryComponent<Transform>());
    // Taken back before the local avatar is destroyed at the end of this scope.
    animator->m_Avatar = AvatarPPtr();
}

TEST_F(AvatarArmTest, ADestroyedAvatarLeavesTheAnimatorUnboundAndAliveWithoutAHierarchy)
{
    {
        // Lives in its own block, so that its destructor destroys the asset while the animator is
        // still using it.
        TestAvatar avatar({"Arm"});
        animator->m_Avatar = AvatarPPtr(avatar.avatar->GetInstanceID());
        animator->m_HasTransformHierarchy = false;
        animator->SetRuntimeAnimatorController(controller);
        Frame(0.05f);
        EXPECT_TRUE(animator->IsInitialized()) << "an avatar lets it bind without a hierarchy";
        EXPECT_EQ(animator->GetAvatarRootTransform(), rig) << "by the names of the root's children";
    }
    EXPECT_FALSE(animator->IsInitialized()) << "the avatar's destruction cleared the bindings";
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(Frame(0.05f), 9.0f);
    EXPECT_FALSE(animator->IsInitialized()) << "no avatar and no hierarchy: nothing binds";
}

TEST_F(AnimatorTest, SkeletonIndicesMapBoneHashesThroughTheAvatarsSkeleton)
{
    IAnimation* animation = GetIAnimation();
    // Gives node 1 to "Hips", 2 to "Hips/Spine" and 3 to "Tail" after the root at 0. The bones are
    // asked for in another order, so the expected answer is 3, 1, 2.
    TestAvatar avatar({"Hips", "Hips/Spine", "Tail"}, "Fox");
    animator->m_Avatar = AvatarPPtr(avatar.avatar->GetInstanceID());
    const uint32_t bones[3] = {PathHashOf("Tail"), PathHashOf("Hips"), PathHashOf("Hips/Spine")};
    int32_t indices[3] = {-7, -7, -7};
    EXPECT_FALSE(animation->GetSkeletonIndices(animator, bones, 3, indices)) << "it keeps its hierarchy";
    animator->m_HasTransformHierarchy = false;
    {
        WarningCapture capture;
        EXPECT_TRUE(animation->GetSkeletonIndices(animator, bones, 3, indices));
        EXPECT_TRUE(WarningCapture::s_Messages.empty());
    }
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 3), (std::vector<int32_t>{3, 1, 2}));

    // "Wing" is unknown and stops the mapping. The first entry has already been written as 1, and
    // the last stays at the marker although "Tail" exists.
    const uint32_t wrong[3] = {PathHashOf("Hips"), PathHashOf("Wing"), PathHashOf("Tail")};
    int32_t partial[3] = {-7, -7, -7};
    WarningCapture capture;
    EXPECT_FALSE(animation->GetSkeletonIndices(animator, wrong, 3, partial));
    EXPECT_EQ(std::vector<int32_t>(partial, partial + 3), (std::vector<int32_t>{1, -7, -7})) << "those before stay";
    ASSERT_EQ(WarningCapture::s_Messages.size(), 1u) << "once per call";
    EXPECT_EQ(WarningCapture::s_Messages[0],
              "The input bones do not match the skeleton of the Avatar(Fox).\nPlease check if the Avatar is generated "
              "in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    EXPECT_EQ(WarningCapture::s_Contexts[0], avatar.avatar->GetInstanceID());
    animator->m_Avatar = AvatarPPtr();
}

namespace animator_tests
{
// The humanoid fixture's avatar as an asset.
Avatar* MakeHumanAvatar()
{
    // The fixture's data lives in this local allocator and is gone on return, so the avatar has to
    // hold its own copy. The caller destroys the avatar.
    rivorid::memory::ChainedAllocator built{4096, kMemAnimation};
    Human* human = avatarfixture::BuildHuman(built);
    AvatarConstant* constant = CreateAvatarConstant(human->skeleton.Get(), human->referencePose.Get(),
                                                    human->referencePose.Get(), human, nullptr, -1, xform(), built);
    Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);
    EXPECT_TRUE(avatar->SetAvatarConstant(*constant, {}));
    return avatar;
}
} // namespace animator_tests

TEST_F(AnimatedArmTest, AHumanoidAvatarEvaluatesHumanPosesAndStillWritesGenericCurves)
{
    Avatar* avatar = MakeHumanAvatar();
    ASSERT_TRUE(avatar->IsHuman());
    animator->m_Avatar = AvatarPPtr(avatar->GetInstanceID());
    animator->SetRuntimeAnimatorController(controller);
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    // The arm's name belongs to no bone of the human, so its curve takes the ordinary way even
    // with a humanoid avatar.
    EXPECT_EQ(Frame(0.05f), 0.0f) << "\"Arm\" is no human bone: its curve is written as before";
    EXPECT_TRUE(animator->GetEvaluationConstant().humanoid);
    ASSERT_NE(animator->GetEvaluationOutput(), nullptr);
    EXPECT_NE(animator->GetEvaluationOutput()->humanPose, nullptr);
    animator->SetTrigger(kGo);
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    EXPECT_NEAR(arm->GetLocalPosition().y, 4.0f, 1e-5f);
    // Controller first, then the avatar reference, then the avatar itself, so nothing still bound
    // refers to a destroyed asset.
    animator->SetRuntimeAnimatorController(nullptr);
    animator->m_Avatar = AvatarPPtr();
    DestroySingleObject(avatar);
}

TEST_F(AnimatedArmTest, AHumanoidClipsMuscleCurvesPoseTheHumanAndBlendInTransitions)
{
    // Idle bends the spine to 0.2 of its range, Run to 0.8.
    const float bends[2] = {0.2f, 0.8f};
    for (int i = 0; i < 2; ++i)
    {
        AnimationCurve still;
        still.GetArray().push_back(Keyframe(0, bends[i]));
        still.GetArray().push_back(Keyframe(1, bends[i]));
        // The name of a muscle on the animator's own type. With a humanoid avatar such a curve
        // drives the human pose.
        clips[i]->AddFloatCurve(still, "", Animator::GetTypeStatic(), "Spine Front-Back");
    }
    // Both layers take the whole body.
    for (LayerConstant& layer : built.layers)
        layer.m_BodyMask = GetFullHumanPoseMask();
    Avatar* avatar = MakeHumanAvatar();
    animator->m_Avatar = AvatarPPtr(avatar->GetInstanceID());
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    const AnimationPlayableEvaluationOutput* out = animator->GetEvaluationOutput();
    ASSERT_TRUE(out != nullptr && out->humanPose != nullptr);
    // Kept across the frames below, so the test counts on the output staying in place while the
    // animator remains bound.
    const float* muscles = out->humanPose->m_DoFArray.data();
    EXPECT_NEAR(muscles[0], 0.2f, 1e-5f) << "the first muscle of the body";
    EXPECT_EQ(muscles[1], 0.0f) << "a muscle no curve drives";
    EXPECT_EQ(out->flags & 1, 1) << "the pose came from muscle curves";
    EXPECT_EQ(arm->GetLocalPosition().y, 0.0f) << "the generic curve beside them";

    // The spine's turn against the hips, in the avatar skeleton's pose.
    const int32_t spine = avatar->GetAvatarConstant()->m_Human->boneNodes[human::kSpine];
    ASSERT_GT(spine, 0);
    ASSERT_NE(animator->GetAvatarSkeletonPose(), nullptr);
    // Reads the pose anew at each call, as every frame writes it again.
    auto spineTurn = [&]() { return animator->GetAvatarSkeletonPose()->xforms[(size_t)spine].q; };
    const float4 idle = spineTurn();

    animator->SetTrigger(kGo);
    // The first frame starts the transition at progress 0. The second brings it to 0.03 / 0.1,
    // about a third of the way, so the muscle must lie strictly between 0.2 and 0.8.
    Frame(0.03f);
    Frame(0.03f);
    EXPECT_GT(muscles[0], 0.2f + 1e-3f) << "both states weigh in the transition";
    EXPECT_LT(muscles[0], 0.8f - 1e-3f);
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    EXPECT_NEAR(muscles[0], 0.8f, 1e-5f);
    const float4 run = spineTurn();
    // A dot product of 1 or -1 would mean the same rotation. Being clearly below 1 in size proves
    // that the muscle turned the bone in the skeleton, not just a number in the pose.
    const float dot = idle.x * run.x + idle.y * run.y + idle.z * run.z + idle.w * run.w;
    EXPECT_LT(std::fabs(dot), 1.0f - 1e-5f) << "the spine bone turned with its muscle";
    EXPECT_NEAR(arm->GetLocalPosition().y, 4.0f, 1e-5f);

    animator->SetRuntimeAnimatorController(nullptr);
    animator->m_Avatar = AvatarPPtr();
    DestroySingleObject(avatar);
}

TEST_F(BehaviourMessageTest, HumanoidAnimatorsSendOnStateIKAndNoDispatchReenters)
{
    const int32_t ik = StateMachineMessageMethodSlot(kStateMessageIK);
    auto countIK = [&]() {
        return std::count_if(MessageLog::s_Calls.begin(), MessageLog::s_Calls.end(),
                             [&](const MessageLog::Call& call) { return call.slot == ik; });
    };
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(countIK(), 0) << "a generic animator has no IK rounds";

    Avatar* avatar = MakeHumanAvatar();
    animator->m_Avatar = AvatarPPtr(avatar->GetInstanceID());
    animator->OnAvatarModified();
    // The first frame after the change binds the avatar. The log is cleared afterwards, so the
    // count comes from an ordinary frame.
    Frame(0.05f);
    MessageLog::s_Calls.clear();
    Frame(0.05f);
    const auto once = countIK();
    EXPECT_GE(once, 1) << "layer 0's IK pass is on";
    for (const MessageLog::Call& call : MessageLog::s_Calls)
        EXPECT_TRUE(call.slot != ik || call.layer == 0);

    // Asked again from inside its own IK or move message, the animator
    // sends nothing more.
    MessageLog::s_Reenter = true;
    // With this set, each IK or move message asks the animator for the same dispatch again. The
    // count must equal the undisturbed one, and the depth must not pass 1.
    MessageLog::s_Animator = animator;
    MessageLog::s_Calls.clear();
    Frame(0.05f);
    EXPECT_EQ(countIK(), once);
    EXPECT_EQ(MessageLog::s_MaxDepth, 1);
    EXPECT_EQ(animator->GetStatus(), 0u) << "every guard is down after the frame";
    MessageLog::s_Reenter = false;
    // The pointer is static and would outlive the animator, so it is cleared here.
    MessageLog::s_Animator = nullptr;
    animator->SetRuntimeAnimatorController(nullptr);
    animator->m_Avatar = AvatarPPtr();
    DestroySingleObject(avatar);
}

TEST_F(BehaviourMessageTest, AHumanoidIsWrittenBeforeItsIKMessagesAndAGenericAnimatorAfterThem)
{
    // A generic animator beside the humanoid plays the same controller.
    GameObject* other = CreateGameObject("Other", true, 0, "Transform", "Animator", nullptr);
    GameObject* otherLimb = CreateGameObject("Arm", true, 0, "Transform", nullptr);
    Transform* otherArm = otherLimb->QueryComponent<Transform>();
    otherArm->SetParent(other->QueryComponent<Transform>());
    Animator* generic = other->QueryComponent<Animator>();
    Avatar* avatar = MakeHumanAvatar();
    animator->m_Avatar = AvatarPPtr(avatar->GetInstanceID());
    animator->SetRuntimeAnimatorController(controller);
    generic->SetRuntimeAnimatorController(controller);
    // Two frames bind both animators and enter Idle before the arms are moved and the messages
    // observed.
    Frame(0.05f);
    Frame(0.05f);
    arm->SetLocalPosition(Vector3f(0, 9, 0));
    otherArm->SetLocalPosition(Vector3f(0, 9, 0));
    std::vector<std::pair<float, float>> seen;
    // Notes both heights at each IK message. The lambda refers to locals from a static, so it is
    // taken off again right after the frame.
    MessageLog::s_OnIK = [&]() { seen.emplace_back(arm->GetLocalPosition().y, otherArm->GetLocalPosition().y); };
    Frame(0.05f);
    MessageLog::s_OnIK = nullptr;
    ASSERT_FALSE(seen.empty()) << "layer 0's IK pass is on";
    // Read at the first IK message: 0 means already written in this frame, and 9 means still as
    // the test left it.
    EXPECT_EQ(seen[0].first, 0.0f) << "the humanoid's transforms are written before its IK messages";
    EXPECT_EQ(seen[0].second, 9.0f) << "the generic animator's only after every IK round";
    EXPECT_EQ(otherArm->GetLocalPosition().y, 0.0f);
    DestroyObjectHighLevel(other, true);
    animator->SetRuntimeAnimatorController(nullptr);
    animator->m_Avatar = AvatarPPtr();
    DestroySingleObject(avatar);
}

TEST_F(AnimatedArmTest, ACompletedTransitionEndsTheTargetMatchingRequest)
{
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    animator->SetTargetMatchingRequest(0, 0.5f);
    Frame(0.05f);
    EXPECT_EQ(animator->GetTargetMatchingTarget(), 0) << "no transition: the request stands";
    animator->SetTrigger(kGo);
    Frame(0.05f);
    ASSERT_TRUE(animator->GetControllerPlayable()->IsInTransition(0));
    EXPECT_EQ(animator->GetTargetMatchingTarget(), 0) << "a transition under way keeps it";
    // At most three more frames, stopping as soon as the transition is over, so the request is
    // looked at right after the frame that ended it.
    for (int i = 0; i < 3 && animator->GetControllerPlayable()->IsInTransition(0); ++i)
        Frame(0.05f);
    EXPECT_FALSE(animator->GetControllerPlayable()->IsInTransition(0));
    EXPECT_EQ(animator->GetTargetMatchingTarget(), -1) << "the completed transition ends it";
}

TEST(AnimatorPasses, TheUnscaledModeTakesTheRealFrameTimeInPlayMode)
{
    // Read once beforehand, with 0 if there is no time manager. The other two modes hand the given
    // time through unchanged.
    const float real = GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetUnscaledDeltaTime() : 0.0f;
    EXPECT_EQ(Animator::ComputePassDeltaTime(kAnimatorUpdateNormal, 0.25), 0.25f);
    EXPECT_EQ(Animator::ComputePassDeltaTime(kAnimatorUpdateAnimatePhysics, 0.25), 0.25f);
    EXPECT_EQ(Animator::ComputePassDeltaTime(kAnimatorUpdateUnscaledTime, 0.25),
              IsPlayMode() && GetTimeManagerPtr() != nullptr ? real : 0.25f);
}

// ---------------------------------------------------------------- stream bindings

namespace animator_tests
{
// One number serves as the part of the transform and as the binding type: the tests use 1 for the
// position and 4 for the rotation.
StreamBindingRequest TransformRequest(const char* path, int32_t part)
{
    StreamBindingRequest request;
    request.path = path;
    request.pathID = StringToHash(path);
    request.transformPart = part;
    request.bindingType = part;
    request.type = Transform::GetTypeStatic();
    return request;
}

// Aims at the game object itself rather than its transform. The binding type is left to the
// caller, so a test can ask for one that does not resolve.
StreamBindingRequest ActiveRequest(const char* path, int32_t bindingType)
{
    StreamBindingRequest request;
    request.path = path;
    request.pathID = StringToHash(path);
    request.propertyName = "m_IsActive";
    request.propertyID = StringToHash("m_IsActive");
    request.bindingType = bindingType;
    request.type = GameObject::GetTypeStatic();
    return request;
}
} // namespace animator_tests

TEST_F(AvatarArmTest, StreamRequestsResolveThroughAHiddenClipAndWriteTheirPropertiesBack)
{
    TestAvatar avatar({"Arm"});
    // Set before the controller, since transform requests are resolved through the avatar's
    // skeleton.
    animator->m_Avatar = AvatarPPtr(avatar.avatar->GetInstanceID());
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    AnimatorStreamBindings& streams = animator->GetStreamBindings();
    EXPECT_EQ(streams.GetGeneratedClip(), nullptr) << "no requests, no clip";
    EXPECT_EQ(Frame(0.05f), 0.0f) << "and the passes as before";

    streams.AddRequest(TransformRequest("Arm", 1));
    streams.AddRequest(TransformRequest("Arm", 4));
    streams.AddRequest(ActiveRequest("Arm", kBindGameObjectActive));
    // Asks for a binding type that finds nothing, to show that a single bad request neither warns
    // nor disturbs the three before it.
    streams.AddRequest(ActiveRequest("Arm", 8));
    WarningCapture capture;
    // The requests came after the binding. This makes the animator bind anew, and the next frame
    // builds the hidden clip from them.
    animator->OnAvatarModified();
    Frame(0.05f);
    EXPECT_TRUE(WarningCapture::s_Messages.empty()) << "type 8 stays unresolved without a word";

    AnimationClip* clip = streams.PeekGeneratedClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetHideFlags(), 61u);
    EXPECT_EQ(clip->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves().size(), 1u) << "part 4 is a rotation";
    EXPECT_EQ(clip->GetFloatCurves().size(), 1u);
    const dynamic_array<StreamBindingRequest>& requests = streams.GetRequests();
    // Values are counted separately for each kind, which is why the first position, the first
    // rotation and the first float all have index 0.
    EXPECT_EQ(requests[0].resolvedValueIndex, 0) << "the arm's position";
    EXPECT_EQ(requests[1].resolvedValueIndex, 0) << "its rotation";
    EXPECT_EQ(requests[0].resolvedTransformIndex, 1) << "its skeleton node";
    EXPECT_EQ(requests[2].resolvedValueIndex, 0) << "the first float";
    EXPECT_EQ(requests[3].resolvedValueIndex, -1);
    EXPECT_EQ(streams.GetBoundTransforms().size(), 2u);
    ASSERT_EQ(streams.GetBoundProperties().size(), 1u);
    // A reference into the list, used to change the value between the passes. It must not be used
    // after the release below.
    StreamBoundProperty& active = streams.GetBoundProperties()[0];
    EXPECT_EQ(active.value.floatValue, 1.0f) << "read before the evaluation";

    // A value dirtied between the passes goes out after the evaluation.
    DirectorManager& director = GetDirectorManager();
    director.ProcessGraphCommands();
    director.SampleTime(0.05f, 0.05f, 1);
    // Runs the first stage by itself, so that a value can be changed before the second one writes
    // it.
    director.PrepareStage(3);
    director.ProcessStage(3);
    EXPECT_EQ(active.value.floatValue, 1.0f);
    active.value.floatValue = 0;
    // Without this mark the changed value would not be written. The writing pass clears it again,
    // as checked below.
    active.dirty = true;
    director.PrepareStage(4);
    director.ProcessStage(4);
    EXPECT_FALSE(arm->GetGameObject().IsActive());
    EXPECT_FALSE(streams.GetBoundProperties()[0].dirty);

    // Taken while the clip exists, because the pointer is no longer valid after the release.
    const InstanceID clipID = clip->GetInstanceID();
    streams.Release();
    EXPECT_EQ(PPtrResolve(clipID), nullptr) << "the clip goes with the release";
    EXPECT_TRUE(streams.GetBoundProperties().empty());
    animator->SetRuntimeAnimatorController(nullptr);
    animator->m_Avatar = AvatarPPtr();
}

TEST_F(AnimatedArmTest, AStreamTransformRequestNeedsAnAvatarSkeleton)
{
    // Without an avatar there is no skeleton to look up the transform in, so this request fails
    // with a warning. The float below needs no skeleton and resolves all the same.
    animator->GetStreamBindings().AddRequest(TransformRequest("Arm", 1));
    animator->GetStreamBindings().AddRequest(ActiveRequest("Arm", kBindGameObjectActive));
    WarningCapture capture;
    animator->SetRuntimeAnimatorController(controller);
    Frame(0.05f);
    ASSERT_EQ(WarningCapture::s_Messages.size(), 1u);
    EXPECT_EQ(WarningCapture::s_Messages[0], "Could not resolve 'Arm' because the avatar is invalid. Please assign a "
                                             "valid Avatar or create one with AvatarBuilder.");
    EXPECT_EQ(WarningCapture::s_Contexts[0], 0) << "no context object";
    EXPECT_EQ(animator->GetStreamBindings().GetRequests()[1].resolvedValueIndex, 0) << "the float still resolves";
    animator->SetRuntimeAnimatorController(nullptr);
}

TEST_F(AnimatedArmTest, AHumanoidAvatarPosesTheTransformsOfItsBones)
{
    // The fixture's human, its nodes renamed to paths of a hierarchy built
    // under the animator ("N1", "N1/N2", ...).
    rivorid::memory::ChainedAllocator built{4096, kMemAnimation};
    // Works on the fixture's skeleton directly: the IDs are replaced in place before the avatar
    // constant is made from it.
    Human* human = avatarfixture::BuildHuman(built);
    Skeleton& skeleton = *human->skeleton;
    std::vector<std::string> paths(skeleton.nodes.size());
    std::vector<Transform*> bones(skeleton.nodes.size(), nullptr);
    bones[0] = go->QueryComponent<Transform>();
    uint32_t* ids = const_cast<uint32_t*>(skeleton.nodeIds.data());
    // 0 is the ID of the empty path, the animator's own object.
    ids[0] = 0;
    for (uint32_t n = 1; n < skeleton.nodes.size(); ++n)
    {
        // Nodes are stored with parents first, so the parent's path and transform already exist
        // here. A node at the top is named "N1", and a child of it gets a path like "N1/N2".
        const int32_t parent = skeleton.nodes[n].parentIndex;
        const std::string name = "N" + std::to_string(n);
        paths[n] = parent <= 0 ? name : paths[(size_t)parent] + "/" + name;
        ids[n] = PathHashOf(paths[n].c_str());
        GameObject* bone = CreateGameObject(name.c_str(), true, 0, "Transform", nullptr);
        bones[n] = bone->QueryComponent<Transform>();
        bones[n]->SetParent(bones[(size_t)std::max(parent, 0)]);
        // A position the avatar's pose does not have, so a change proves that the bone was
        // written.
        bones[n]->SetLocalPosition(Vector3f(9, 9, 9));
    }
    AvatarConstant* constant = CreateAvatarConstant(&skeleton, human->referencePose.Get(), human->referencePose.Get(),
                                                    human, nullptr, -1, xform(), built);
    Avatar* avatar = CreateObjectOfType<Avatar>(kMemAnimation);
    ASSERT_TRUE(avatar->SetAvatarConstant(*constant, {}));
    animator->m_Avatar = AvatarPPtr(avatar->GetInstanceID());
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->GetMotionMemory().m_FirstEvaluation);
    Frame(0.05f);
    EXPECT_EQ(animator->GetAvatarRootTransform(), go->QueryComponent<Transform>());
    // The frame took 0.05 s, so the first evaluation is over. The line before the frame shows that
    // the flag was set until then.
    EXPECT_FALSE(animator->GetMotionMemory().m_FirstEvaluation) << "cleared after a frame that took time";
    const int32_t hips = human->boneNodes[human::kHips];
    ASSERT_GT(hips, 0);
    const Vector3f placed = bones[(size_t)hips]->GetLocalPosition();
    EXPECT_NE(placed, Vector3f(9, 9, 9)) << "the hips were posed";
    EXPECT_TRUE(std::isfinite(placed.x) && std::isfinite(placed.y) && std::isfinite(placed.z));
    const Quaternionf turned = bones[(size_t)human->boneNodes[human::kLeftLowerLeg]]->GetLocalRotation();
    // The squared length of a rotation must be 1. A broken pose calculation would fail here.
    EXPECT_NEAR(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z + turned.w * turned.w, 1.0f, 1e-4f);
    EXPECT_EQ(arm->GetLocalPosition().y, 0.0f) << "the generic curve as before";
    EXPECT_EQ(go->QueryComponent<Transform>()->GetLocalPosition(), Vector3f(0, 0, 0)) << "the root is not posed";

    // Taking the controller away puts the bones back in the avatar's
    // default pose; the root stays the animator's.
    go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(5, 0, 0));
    animator->SetRuntimeAnimatorController(nullptr);
    // The pose the avatar was built with, which is what the bones return to, rather than the 9
    // they had at binding.
    const xform& rest = human->referencePose->xforms[(uint32_t)hips];
    EXPECT_EQ(bones[(size_t)hips]->GetLocalPosition(), Vector3f(rest.t.x, rest.t.y, rest.t.z));
    EXPECT_EQ(go->QueryComponent<Transform>()->GetLocalPosition(), Vector3f(5, 0, 0));
    animator->m_Avatar = AvatarPPtr();
    DestroySingleObject(avatar);
}

// ---------------------------------------------------------------- skinning

TEST_F(AnimatorTest, ASkinJobWithoutAPoseGivesIdentityMatricesAndOneError)
{
    animator->SetRuntimeAnimatorController(controller);
    // There is no avatar here and so no skeleton pose. Two bones make sure that the error is
    // logged once for the job and not for each bone.
    const int32_t bones[2] = {0, 1};
    alignas(16) Matrix4x4f out[2];
    // Fills the output with a number an identity matrix does not contain, so each element must
    // have been written.
    for (Matrix4x4f& m : out)
        for (float& f : m.m_Data)
            f = 7;
    AnimatorSkinningJobData data;
    data.animator = animator;
    data.boneIndices = bones;
    data.boneCount = 2;
    data.outMatrices = out;
    WarningCapture capture;
    AnimatorSkinMatricesJob(&data);
    EXPECT_EQ(WarningCapture::s_Messages, std::vector<std::string>{kNoAnimatedPoseMessage});
    for (const Matrix4x4f& m : out)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.m_Data[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(AvatarArmTest, ASkinnedMeshWithoutBonesTakesItsMatricesFromTheAnimatorsSkeleton)
{
    TestAvatar avatar({"Arm"});
    PlayFlattenedOver(avatar);

    // One bone, "Arm", bound one to the side; the renderer sits beside the
    // animator, so its matrices are relative to the skeleton's node 0.
    Mesh* mesh = MakeArmMesh();
    SkinnedMeshRenderer* skin = AddSkinnedRenderer(*mesh);
    ASSERT_NE(skin, nullptr);

    alignas(16) Matrix4x4f out[1];
    WarningCapture capture;
    // The first call also binds the renderer to the animator on its object and maps the bone to a
    // skeleton node.
    ASSERT_TRUE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1));
    EXPECT_EQ(skin->GetBoundAnimator(), animator);
    ASSERT_EQ(skin->GetSkeletonIndices().size(), 1u);
    EXPECT_EQ(skin->GetSkeletonIndices()[0], 1) << "\"Arm\" is the skeleton's node 1";
    // Relative to node 0, Idle's arm is at 0, and the bind pose adds 1. The object's own 5 does
    // not appear.
    EXPECT_NEAR(out[0].Get(0, 3), 1.0f, 1e-5f) << "Idle's arm at node 0, times the bind pose";
    EXPECT_NEAR(out[0].Get(1, 3), 0.0f, 1e-5f);
    animator->SetTrigger(kGo);
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    ASSERT_TRUE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1));
    EXPECT_NEAR(out[0].Get(1, 3), 4.0f, 1e-5f) << "Run holds the arm 4 up";
    // The other form leaves out the root and the bind pose: x is the object's 5 and not 6, and y
    // is Run's 4.
    ASSERT_TRUE(skin->ComputeAnimatorMatrices(out, 1, true));
    EXPECT_NEAR(out[0].Get(0, 3), 5.0f, 1e-5f) << "in the world, below the animator";
    EXPECT_NEAR(out[0].Get(1, 3), 4.0f, 1e-5f);
    EXPECT_TRUE(WarningCapture::s_Messages.empty());

    // The animator's bindings go: so does the renderer's hold on them.
    animator->OnAvatarModified();
    EXPECT_EQ(skin->GetBoundAnimator(), nullptr);

    // A bone the skeleton lacks: told once, and no matrices.
    const uint32_t leg = PathHashOf("Leg");
    mesh->SetBoneNameHashes(&leg, 1);
    // Dropping the binding makes the renderer try again with the new hash. Otherwise it would go
    // on with what it found before.
    skin->ReleaseAnimatorBinding();
    Frame(0.05f);
    // Asked twice and reported once: the failure is remembered until the binding is released
    // again.
    EXPECT_FALSE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1));
    EXPECT_FALSE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1));
    ASSERT_EQ(WarningCapture::s_Messages.size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the long message is left open here.
    EXPECT_EQ(WarningCapture::s_Messages[0].rfind("The input bones do not match the skeleton of the Avatar(Rig).", 0), 0u);
    // As many name hashes as bind poses, or nothing binds.
    mesh->SetBoneNameHashes(nullptr, 0);
    skin->ReleaseAnimatorBinding();
    EXPECT_FALSE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1));
    ASSERT_EQ(WarningCapture::s_Messages.size(), 2u);
    EXPECT_EQ(WarningCapture::s_Messages[1], "Bones do not match bindpose.");

    DestroyObjectHighLevel(skin, true);
    DestroySingleObject(mesh);
}

TEST_F(AvatarArmTest, ABonelessSkinnedMeshSchedulesItsSkinJobAndReadsTheMatricesAfterItsFence)
{
    TestAvatar avatar({"Arm"});
    PlayFlattenedOver(avatar);
    Mesh* mesh = MakeArmMesh();
    SkinnedMeshRenderer* skin = AddSkinnedRenderer(*mesh);
    ASSERT_NE(skin, nullptr);
    // Without a job queue there is no fence to compare, so those checks are skipped; the matrices
    // are expected either way.
    const bool queued = GetJobQueue() != nullptr;
    // Puts 7 in each element, so the checks after the fence cannot pass with matrices left from an
    // earlier job.
    auto fill = [](Matrix4x4f& m) {
        for (float& f : m.m_Data)
            f = 7;
    };

    WarningCapture capture;
    alignas(16) Matrix4x4f out[1];
    fill(out[0]);
    JobFence fence;
    // Passing a fence asks for the job to be scheduled. The matrices may be read only after that
    // fence is synchronized.
    ASSERT_TRUE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1, &fence));
    EXPECT_EQ(skin->GetBoundAnimator(), animator);
    if (queued)
    {
        EXPECT_FALSE(fence.IsEmpty());
        // The animator takes over the job's fence, so whatever waits for the animator before
        // changing its pose also waits for this job.
        EXPECT_EQ(animator->GetEvaluationFence(), fence) << "waiting on the animator waits for the matrices";
    }
    SyncFence(fence);
    EXPECT_NEAR(out[0].Get(0, 3), 1.0f, 1e-5f) << "Idle's arm at node 0, times the bind pose";
    EXPECT_EQ(out[0].Get(3, 3), 1.0f);

    // The next frame's job follows the next evaluation.
    animator->SetTrigger(kGo);
    for (int i = 0; i < 6; ++i)
        Frame(0.05f);
    fill(out[0]);
    ASSERT_TRUE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1, &fence));
    SyncFence(fence);
    EXPECT_NEAR(out[0].Get(1, 3), 4.0f, 1e-5f) << "Run holds the arm 4 up";

    // The animator releasing its bindings (event 3) waits for a job still
    // scheduled, then lets the renderer go.
    fill(out[0]);
    ASSERT_TRUE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1, &fence));
    // Called without synchronizing first. The matrices are read straight afterwards, so the
    // release itself must have waited for the job.
    animator->OnAvatarModified();
    EXPECT_EQ(skin->GetBoundAnimator(), nullptr);
    EXPECT_TRUE(animator->GetEvaluationFence().IsEmpty());
    EXPECT_NEAR(out[0].Get(1, 3), 4.0f, 1e-5f);
    SyncFence(fence);

    // A job scheduled just before its mesh goes still reads the bind poses
    // it was given.
    Frame(0.05f);
    fill(out[0]);
    ASSERT_TRUE(SkinnedMeshRenderer::ComputeSkinMatrices(*skin, out, 1, &fence));
    // Destroyed while the job may still be running. The job must not depend on the mesh any more,
    // and the x of 1 shows that the bind pose was still used.
    DestroySingleObject(mesh);
    SyncFence(fence);
    EXPECT_NEAR(out[0].Get(1, 3), 4.0f, 1e-5f);
    EXPECT_NEAR(out[0].Get(0, 3), 1.0f, 1e-5f);
    EXPECT_TRUE(WarningCapture::s_Messages.empty());

    // Takes the destroyed mesh away from the renderer before the renderer itself goes.
    skin->SetMesh(nullptr);
    DestroyObjectHighLevel(skin, true);
}

TEST_F(AvatarArmTest, AScheduledSkinJobRunsAfterTheEvaluationAndHoldsTheAnimatorsFence)
{
    TestAvatar avatar({"Arm"});
    PlayFlattenedOver(avatar);
    // Node 1 is "Arm", as the root is node 0.
    const int32_t bones[1] = {1};
    alignas(16) Matrix4x4f out[2];
    for (Matrix4x4f& m : out)
        m.SetIdentity();
    // The data belongs to the job, as the ownsJobData check shows, so nothing is freed here. The
    // output array is not: it must stay until the job has finished.
    auto schedule = [&](Matrix4x4f* into) {
        AnimatorSkinningJobData* data = NewAnimatorSkinningJobData();
        EXPECT_TRUE(data->ownsJobData);
        data->animator = animator;
        data->boneIndices = bones;
        data->boneCount = 1;
        data->skipRootInverse = true;
        data->outMatrices = into;
        return ScheduleAnimatorSkinMatricesJob(data);
    };
    WarningCapture capture;
    const JobFence first = schedule(&out[0]);
    if (GetJobQueue() != nullptr)
    {
        EXPECT_FALSE(first.IsEmpty());
        EXPECT_EQ(animator->GetEvaluationFence(), first) << "the animator's fence is now the job's";
    }
    // Waits on the animator's fence and not on the returned one, to show that it covers the job.
    SyncFence(animator->GetEvaluationFence());
    EXPECT_NEAR(out[0].Get(0, 3), 5.0f, 1e-5f) << "the bone's global matrix";

    // Releasing the bindings waits for a job still scheduled.
    schedule(&out[1]);
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_TRUE(animator->GetEvaluationFence().IsEmpty());
    EXPECT_NEAR(out[1].Get(0, 3), 5.0f, 1e-5f);
    EXPECT_TRUE(WarningCapture::s_Messages.empty());
    // Null data schedules nothing and gives an empty fence.
    EXPECT_TRUE(ScheduleAnimatorSkinMatricesJob(nullptr).IsEmpty());
    animator->m_Avatar = AvatarPPtr();
}

TEST_F(AvatarArmTest, AFlattenedAnimatorKeepsItsSkeletonPoseForSkinning)
{
    TestAvatar avatar({"Arm"});
    PlayFlattenedOver(avatar);
    // The job reads the pose stored by the writing pass, so the test first makes sure there is
    // one.
    ASSERT_TRUE(animator->GetMotionMemory().m_PoseOutputWritten);
    ASSERT_NE(animator->GetAvatarGlobalPose(), nullptr);
    // Node 1's position holds the object's 5 plus Idle's 0, so the pose is global and not relative
    // to the root.
    EXPECT_NEAR(animator->GetAvatarGlobalPose()->xforms[1].t.x, 5.0f, 1e-5f) << "Idle's place below the avatar";

    const int32_t bones[1] = {1};
    alignas(16) Matrix4x4f out[1];
    AnimatorSkinningJobData data;
    data.animator = animator;
    data.boneIndices = bones;
    data.boneCount = 1;
    data.outMatrices = out;
    // Asks for the global matrix. No bind poses are given yet, so x is the plain 5.
    data.skipRootInverse = true;
    WarningCapture capture;
    AnimatorSkinMatricesJob(&data);
    EXPECT_NEAR(out[0].Get(0, 3), 5.0f, 1e-5f) << "the bone's global matrix";
    // Relative to the root bone (the avatar's node 0, at 5), times a bind
    // pose one to the side.
    Matrix4x4f bind;
    bind.SetTRS(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    // Now node 0's place is taken out again, 5 - 5 = 0, and the bind pose adds its 1.
    data.skipRootInverse = false;
    data.bindPoses = &bind;
    AnimatorSkinMatricesJob(&data);
    EXPECT_NEAR(out[0].Get(0, 3), 1.0f, 1e-5f);
    EXPECT_EQ(out[0].Get(3, 3), 1.0f);
    EXPECT_TRUE(WarningCapture::s_Messages.empty());

    // Between the passes the written pose is stale: the job computes one
    // from the values.
    DirectorManager& director = GetDirectorManager();
    director.ProcessGraphCommands();
    director.SampleTime(0.05f, 0.05f, 1);
    // Runs the first stage alone, which leaves new values without a written pose.
    director.PrepareStage(3);
    director.ProcessStage(3);
    ASSERT_FALSE(animator->GetMotionMemory().m_PoseOutputWritten);
    AnimatorSkinMatricesJob(&data);
    EXPECT_NEAR(out[0].Get(0, 3), 1.0f, 1e-5f);
    EXPECT_TRUE(WarningCapture::s_Messages.empty());
    // Completes the frame, so the director is not left between two stages when the animator is
    // taken apart.
    director.PrepareStage(4);
    director.ProcessStage(4);
    animator->SetRuntimeAnimatorController(nullptr);
    animator->m_Avatar = AvatarPPtr();
}

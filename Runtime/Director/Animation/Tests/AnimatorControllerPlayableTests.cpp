/*
 * Drives an AnimatorControllerPlayable by hand, with no Animator component around it. The fixture
 * builds a two-state controller, two clips and the evaluation buffers. Its Frame helper steps the
 * state machine first and then evaluates one bound output into a single float, so the float shows
 * how far a blend has gone. Tests assign the controller first, then step, then query. Later groups
 * check the result codes of parameter calls, how codes combine over several playables, and how
 * state machine behaviours are shared or copied through replaced hooks that act on static state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Director/Animation/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/AnimatorParameters.h"
#include "Runtime/Director/Animation/Tests/AnimationClipAccess.h"
#include "Runtime/Director/Animation/Tests/AnimatorTestSupport.h"
#include "Runtime/Director/Core/Tests/DirectorTestSupport.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/EngineTestEnvironment.h"

// The shared header declares the type and this is its one definition. AnimatorTests.cpp creates
// the same class without registering it and so depends on the registration made here.
RUNTIME_TYPE_RECORD(animator_test_support::CodeController, &RuntimeAnimatorController::s_TypeRecord,
                    "CodeController", "", 932126, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

// Named, not anonymous: the test program may be built as one unit.
namespace animator_controller_playable_tests
{
using namespace animator_test_support;

void RegisterCodeController()
{
    RegisterTypeWithModule(CodeController::s_TypeRecord, "Core", ProduceHelper<CodeController>);
}
// Only queues the function pointer. The type is registered later, when the engine start works
// through the options.
void AddCodeController(EngineStartOptions& options)
{
    options.registerNativeTypes.push_back(&RegisterCodeController);
}
// Built during static initialization, so the callback is in place before the tests run.
const EngineTestSetup s_ControllerSetup(&AddCodeController);

// Clip 0 holds its float at 0, clip 1 at 10 (1 s, looping); the animator
// has that one float.
struct ControllerPlayableTest : DirectorGraphTest
{
    // The evaluation buffers below are taken from this allocator and must go back to the same one
    // in TearDown.
    rivorid::memory::HeapAllocator allocator{kMemAnimation};
    // The controller keeps a bare pointer into this member. Tests that change the constant do so
    // before the controller is assigned to the playable.
    TwoStateConstant built;
    CodeController* controller = nullptr;
    AnimationClip* clips[2] = {};
    // Two samples of one curve for each clip. Both samples are equal, so the sampling time does
    // not matter and a result between 0 and 10 can come only from blending: half Idle and half Run
    // gives 5.
    float samples[2][2] = {{0, 0}, {10, 10}};
    // Filled from samples and passed by address to Compile. As members they last as long as the
    // clips that were built from them.
    Clip curves[2];
    ValueArrayConstant* values = nullptr;
    ValueArray* animatorDefaults = nullptr;
    // Maps the animator's one value to a curve in the clip. Both clips have the same single-curve
    // layout, so the two bindings share this entry.
    ClipValueCurves curveOfValue[1];
    ClipValueBindings bindings[2] = {{curveOfValue, 1}, {curveOfValue, 1}};
    const AnimationClip* boundClips[2] = {};
    AnimationPlayableEvaluationConstant constant;
    AnimationPlayableEvaluationInput input;
    AnimationPlayableEvaluationOutput* output = nullptr;
    AnimatorControllerPlayable* playable = nullptr;

    void SetUp() override
    {
        // The base comes first because the playable at the end of this method is created in its
        // graph.
        DirectorGraphTest::SetUp();
        controller = CreateObjectOfType<CodeController>(kMemAnimation);
        controller->SetName("Locomotion");
        controller->constant = &built.constant;
        for (int i = 0; i < 2; ++i)
        {
            clips[i] = CreateObjectOfType<AnimationClip>(kMemAnimation);
            // Two frames at one sample a second span 0 s to 1 s, which matches the range 0 to 1
            // given to Compile.
            curves[i].m_DenseClip.m_FrameCount = 2;
            curves[i].m_DenseClip.m_CurveCount = 1;
            curves[i].m_DenseClip.m_SampleRate = 1;
            curves[i].m_DenseClip.m_SampleArray.Assign(samples[i], 2);
            AnimationClipAccess::Compile(*clips[i], &curves[i], 0, 1, true);
            // The order of the pushes matters: leaf i of the controller constant names clip i, so
            // entry 0 is what Idle plays and entry 1 what Run plays.
            controller->clips.push_back(AnimationClipPPtr(clips[i]->GetInstanceID()));
            boundClips[i] = clips[i];
        }
        curveOfValue[0].scalar = 0;
        // Defaults and output are both laid out from this description of one float, so it has to
        // be made before them and freed after them.
        values = CreateUniformValueConstant(kValueFloat, 1, allocator);
        animatorDefaults = CreateValueArray(values, allocator);
        constant.values = values;
        constant.defaultValues = animatorDefaults;
        constant.clipBindings = bindings;
        constant.boundClips = boundClips;
        constant.boundClipCount = 2;
        output = CreateEvaluationOutput(values, false, false, allocator);
        // Starts without a controller. Each test assigns one itself, after any change it makes to
        // the constant or the clips.
        playable = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
    }
    void TearDown() override
    {
        // The graph goes first, so the playable is gone before the buffers, clips and controller
        // it was given are freed.
        DirectorGraphTest::TearDown();
        DestroyEvaluationOutput(output, allocator);
        DestroyValueArray(animatorDefaults, allocator);
        DestroyValueConstant(values, allocator);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
        DestroySingleObject(controller);
    }

    // One frame: the step, then the animation pass into the animator's float.
    float Frame(float deltaTime)
    {
        // Called directly in place of a director loop. It advances the state machine and must come
        // before the evaluation, which reads the weights this step leaves behind.
        playable->PrepareControllerFrame(deltaTime, playable, false);
        // A single output of weight 1, so the float below is the playable's own blend with nothing
        // mixed in.
        BoundAnimationOutput bound{playable, 1};
        EvaluateBoundAnimationOutputs(kAnimationPass, &bound, 1, constant, input, *output, allocator);
        return output->values->m_FloatValues[0];
    }
    uint32_t CurrentState() const
    {
        AnimatorStateInfo info;
        // A failed query gives 0, which is neither kIdle (0x11) nor kRun (0x12), so a failure
        // cannot pass for a state.
        return playable->GetStateInfo(0, kAnimatorCurrentState, info) ? info.nameID : 0;
    }
};
} // namespace animator_controller_playable_tests

using namespace animator_controller_playable_tests;

// The trigger is set after the first frame. The next frame starts the transition at progress 0,
// another 0.05 s makes 0.05 / 0.1 = 0.5 and gives 5, and 0.06 s more makes 0.11 s, past the end,
// so Run alone gives 10.
TEST_F(ControllerPlayableTest, ATriggerStartsTheTransitionAndIsConsumed)
{
    playable->SetAnimatorController(controller);
    ASSERT_TRUE(playable->IsValid());
    EXPECT_EQ(playable->GetLayerCount(), 2);
    EXPECT_EQ(Frame(0.05f), 0.0f) << "Idle plays clip 0";
    EXPECT_EQ(CurrentState(), kIdle);
    AnimatorStateInfo info;
    EXPECT_FALSE(playable->GetStateInfo(0, kAnimatorNextState, info)) << "no next state outside a transition";

    EXPECT_EQ(playable->SetTrigger(kGo), kAnimatorParameterDone);
    const float during = Frame(0.05f);
    EXPECT_TRUE(playable->IsInTransition(0));
    // Starts true so that a false afterwards must have been written by the getter.
    bool go = true;
    EXPECT_EQ(playable->GetBool(kGo, go), kAnimatorParameterDone);
    EXPECT_FALSE(go) << "the transition consumed the trigger";
    ASSERT_TRUE(playable->GetStateInfo(0, kAnimatorNextState, info));
    EXPECT_EQ(info.nameID, kRun);
    // The constant sets the full path ID 0x100 above the name ID, so a mix-up of the two would
    // show here.
    EXPECT_EQ(info.fullPathID, kRun + 0x100u);
    EXPECT_EQ(during, 0.0f) << "a transition by conditions starts at progress 0";
    // Fetched once and read again two frames later, so the test also relies on the pointer
    // following the playable's current output.
    const StateMachineOutput* messages = playable->GetStateMachineOutput(0);
    ASSERT_NE(messages, nullptr);
    EXPECT_NE(messages->nextMessages & kStateMessageEnter, 0) << "Run is entered";

    EXPECT_NEAR(Frame(0.05f), 5.0f, 1e-4f) << "half way";
    // Past its 0.1 s the transition completes with Run alone, not beyond it.
    const float after = Frame(0.06f);
    EXPECT_FALSE(playable->IsInTransition(0));
    EXPECT_EQ(CurrentState(), kRun);
    EXPECT_EQ(after, 10.0f);
    EXPECT_TRUE(messages->transitionCompleted);
    EXPECT_NE(messages->currentMessages & kStateMessageExit, 0) << "Idle is left";
    EXPECT_TRUE(playable->GetStateInfo(0, kAnimatorExitState, info));
    EXPECT_EQ(info.nameID, kIdle) << "the state the transition left";
}

TEST_F(ControllerPlayableTest, ParameterCodesByKindAndState)
{
    playable->SetAnimatorController(controller);
    // Driven by a curve of the animator's clips.
    const AnimatorParameterCurve curve{kDriven, 0};
    // The curve is a local and the constant holds its address, so both must stay in scope for the
    // frame below. It ties kDriven to value 0, the clips' one float.
    constant.parameterCurves = &curve;
    constant.parameterCurveCount = 1;
    // The playable learns which parameters are curve-driven during the evaluation. Without this
    // frame the SetFloat on kDriven below would not be refused with 16.
    Frame(0.01f);

    struct Case
    {
        const char* what;
        // The captureless lambdas convert to plain function pointers, which keeps the table simple
        // data.
        int32_t (*call)(AnimatorControllerPlayable&);
        int32_t code;
    };
    // The codes are 1 for done, 2 for another kind, 4 for an unknown ID and 16 for a parameter
    // under a curve. Rows run in order on one playable, and the values they write (2, 7 and true)
    // are read back below. A trigger can be read as a bool but not written as one.
    const Case cases[] = {
        {"SetFloat", [](AnimatorControllerPlayable& p) { return p.SetFloat(kSpeed, 2); }, 1},
        {"SetInteger on a float", [](AnimatorControllerPlayable& p) { return p.SetInteger(kSpeed, 2); }, 2},
        {"SetInteger", [](AnimatorControllerPlayable& p) { return p.SetInteger(kCount, 7); }, 1},
        {"SetBool on a trigger", [](AnimatorControllerPlayable& p) { return p.SetBool(kGo, true); }, 2},
        {"SetTrigger on a bool", [](AnimatorControllerPlayable& p) { return p.SetTrigger(kFlag); }, 2},
        {"SetBool", [](AnimatorControllerPlayable& p) { return p.SetBool(kFlag, true); }, 1},
        {"SetFloat unknown", [](AnimatorControllerPlayable& p) { return p.SetFloat(kAbsent, 1); }, 4},
        {"SetFloat curve-driven", [](AnimatorControllerPlayable& p) { return p.SetFloat(kDriven, 5); }, 16},
        {"GetBool of a trigger", [](AnimatorControllerPlayable& p) { bool v; return p.GetBool(kGo, v); }, 1},
        {"GetBool of a bool", [](AnimatorControllerPlayable& p) { bool v; return p.GetBool(kFlag, v); }, 1},
        {"GetFloat curve-driven", [](AnimatorControllerPlayable& p) { float v; return p.GetFloat(kDriven, v); }, 1},
        {"GetInteger of a bool", [](AnimatorControllerPlayable& p) { int32_t v; return p.GetInteger(kFlag, v); }, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(*playable), c.code) << c.what;

    // driven starts at -1, so the 0 expected below proves the getter wrote it.
    float speed = 0, driven = -1;
    int32_t count = 0;
    bool flag = false;
    EXPECT_EQ(playable->GetFloat(kSpeed, speed), 1);
    EXPECT_EQ(playable->GetFloat(kDriven, driven), 1);
    EXPECT_EQ(playable->GetInteger(kCount, count), 1);
    EXPECT_EQ(playable->GetBool(kFlag, flag), 1);
    EXPECT_EQ(speed, 2.0f);
    EXPECT_EQ(driven, 0.0f) << "the refused write kept the value";
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(flag);

    // A failed getter answers 0.
    count = 9;
    EXPECT_EQ(playable->GetInteger(kAbsent, count), 4);
    EXPECT_EQ(count, 0);
}

// Layer 1 has default weight 0.5. With the switch on, that weight counts in the shared state
// machine's timing; with it off, the layer gets 0 there, while layer 0 keeps 1 in both rounds.
TEST_F(ControllerPlayableTest, SynchronizedLayersWeighTheTimingOnlyWhenAsked)
{
    for (bool affects : {true, false})
    {
        built.layers[1].m_SyncedLayerAffectsTiming = affects;
        // Assigning the same controller again would keep the old state, so the playable is emptied
        // first to make it take up the changed constant.
        playable->AssignController(nullptr);
        playable->SetAnimatorController(controller);
        Frame(0.02f);
        const float* weights = playable->GetMotionSetWeights(0);
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ(weights[0], 1.0f);
        EXPECT_EQ(weights[1], affects ? 0.5f : 0.0f) << "affects timing " << affects;
    }
}

// Assigning the controller already in use must change nothing. The test compares the mixer's
// address and keeps a transition running, since a rebuild would replace the first and end the
// second.
TEST_F(ControllerPlayableTest, TheSameControllerTwiceKeepsTheState)
{
    playable->SetAnimatorController(controller);
    const AnimationLayerMixerPlayable* mixer = playable->GetLayerMixer();
    playable->SetTrigger(kGo);
    Frame(0.05f);
    ASSERT_TRUE(playable->IsInTransition(0));
    playable->SetAnimatorController(controller);
    EXPECT_EQ(playable->GetLayerMixer(), mixer) << "the sub-graph stays";
    EXPECT_TRUE(playable->IsInTransition(0)) << "and so does the state";
}

TEST_F(ControllerPlayableTest, AnInvalidControllerWarnsAndAnswersNotValid)
{
    // CodeController hands out this pointer as it is, and a null constant is what makes the
    // controller invalid.
    controller->constant = nullptr;
    // Set up before the assignment, because the warning is logged during SetAnimatorController.
    WarningCapture capture;
    playable->SetAnimatorController(controller);
    ASSERT_EQ(WarningCapture::s_Messages.size(), 1u);
    EXPECT_EQ(WarningCapture::s_Messages[0],
              "The Animator Controller (Locomotion) you have used is not valid. Animations will not play");
    EXPECT_EQ(WarningCapture::s_Contexts[0], controller->GetInstanceID());
    EXPECT_FALSE(playable->IsValid());
    // Both outputs start away from zero, so the checks below show that a refused getter still
    // clears its output.
    float value = 1;
    bool flag = true;
    EXPECT_EQ(playable->SetTrigger(kGo), kAnimatorParameterNotValid);
    EXPECT_EQ(playable->GetFloat(kSpeed, value), kAnimatorParameterNotValid);
    EXPECT_EQ(playable->GetBool(kFlag, flag), kAnimatorParameterNotValid);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(flag);
    AnimatorStateInfo info;
    EXPECT_FALSE(playable->GetStateInfo(0, kAnimatorCurrentState, info));
    EXPECT_EQ(playable->GetLayerCount(), 0);
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    Frame(0.1f);
    EXPECT_EQ(WarningCapture::s_Messages.size(), 1u) << "queries of an invalid playable are silent";
}

TEST_F(ControllerPlayableTest, ALayerOutsideTheControllerWarnsWithTheControllerAsContext)
{
    playable->SetAnimatorController(controller);
    WarningCapture capture;
    AnimatorStateInfo info;
    // The controller has layers 0 and 1, so 2 is the first index past the end and -1 the first
    // below it.
    EXPECT_FALSE(playable->GetStateInfo(2, kAnimatorCurrentState, info));
    EXPECT_FALSE(playable->GetStateInfo(-1, kAnimatorCurrentState, info));
    ASSERT_EQ(WarningCapture::s_Messages.size(), 2u);
    EXPECT_EQ(WarningCapture::s_Messages[0], "Invalid Layer Index '2'");
    EXPECT_EQ(WarningCapture::s_Messages[1], "Invalid Layer Index '-1'");
    EXPECT_EQ(WarningCapture::s_Contexts[0], controller->GetInstanceID());
    // Asked with a valid layer, so the false comes from the kind and not from the layer check.
    EXPECT_FALSE(playable->GetStateInfo(0, 7, info)) << "no such kind";
}

TEST_F(ControllerPlayableTest, ADestroyedSubGraphStopsTheStepWithoutACrash)
{
    playable->SetAnimatorController(controller);
    AnimationLayerMixerPlayable* mixer = playable->GetLayerMixer();
    ASSERT_NE(mixer, nullptr);
    graph->DestroySubgraph(mixer->GetHandle());
    // Carries out the destruction queued above. After it the playable must answer null for its
    // mixer, not a stale pointer.
    graph->ProcessPendingDestruction();
    EXPECT_EQ(playable->GetLayerMixer(), nullptr);
    // The trigger is stored all the same. With no step to consume it, it still reads true at the
    // end.
    playable->SetTrigger(kGo);
    playable->PrepareControllerFrame(0.05f, playable, false);
    EXPECT_FALSE(playable->IsInTransition(0)) << "no mixers, no step";
    bool go = false;
    playable->GetBool(kGo, go);
    EXPECT_TRUE(go) << "the trigger waits";
}

// ---------------------------------------------------------------- the animator's side

TEST_F(ControllerPlayableTest, AnimatorResultsCombineOverItsControllerPlayables)
{
    playable->SetAnimatorController(controller);
    // A second playable over a controller without "Flag".
    TwoStateConstant other;
    // Element 1 is kFlag. With a new ID the second controller no longer knows that parameter and
    // is otherwise the same as the first.
    other.valueElements[1].m_ID = kAbsent + 1;
    CodeController* second = CreateObjectOfType<CodeController>(kMemAnimation);
    second->constant = &other.constant;
    AnimatorControllerPlayable* secondPlayable = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
    secondPlayable->SetAnimatorController(second);

    AnimatorControllerPlayable* both[2] = {playable, secondPlayable};
    // The first member says whether an output is bound and the last how many entries of the array
    // count, so one array serves several cases.
    const AnimatorParameterTargets two{true, both, 2};
    const AnimatorParameterTargets one{true, both, 1};
    const AnimatorParameterTargets none{true, nullptr, 0};
    const AnimatorParameterTargets unbound{false, both, 2};
    struct Case
    {
        const char* what;
        const AnimatorParameterTargets* targets;
        AnimatorParameterOperation operation;
        uint32_t id;
        int32_t code;
    };
    // The codes combine like flags over the playables: 5 is 1 from the one that knows kFlag
    // together with 4 from the one that does not, while two successes stay 1. No playables gives
    // 0, and no bound output gives 64 even though playables are listed.
    const Case cases[] = {
        {"one knows it", &two, kAnimatorSetBool, kFlag, 5},
        {"both know it", &two, kAnimatorSetTrigger, kGo, 1},
        {"a trigger by SetBool", &one, kAnimatorSetBool, kGo, 2},
        {"unknown", &one, kAnimatorResetTrigger, kAbsent, 4},
        {"no controller playable", &none, kAnimatorSetTrigger, kGo, 0},
        {"no bound output", &unbound, kAnimatorSetTrigger, kGo, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyAnimatorParameter(*c.targets, c.operation, c.id, true), c.code) << c.what;

    AnimatorStateInfo info;
    // No frame has run here, so the default state is already answered right after the assignment.
    EXPECT_TRUE(GetAnimatorStateInfo(two, 0, kAnimatorCurrentState, info));
    EXPECT_EQ(info.nameID, kIdle);
    WarningCapture capture;
    EXPECT_FALSE(GetAnimatorStateInfo(unbound, 0, kAnimatorCurrentState, info));
    EXPECT_FALSE(GetAnimatorStateInfo(none, 0, kAnimatorCurrentState, info));
    EXPECT_TRUE(WarningCapture::s_Messages.empty()) << "silently";
    DestroySingleObject(second);
}

TEST(AnimatorParameters, MessagesNameTheParameterOrItsHash)
{
    struct Case
    {
        int32_t code;
        const char* name;
        int32_t id;
        const char* message;
    };
    // The code must match exactly for a text to appear. 4, 2 and 16 have one, while mixtures such
    // as 5 (done in one place, unknown in another) and 6 (2 with 4) give an empty string. The name
    // is preferred, and without one the ID is printed as a signed number.
    const Case cases[] = {
        {4, "Jump", 0, "Parameter 'Jump' does not exist."},
        {4, nullptr, -17, "Parameter 'Hash -17' does not exist."},
        {2, "Go", 0, "Parameter type 'Go' does not match."},
        {16, nullptr, 123, "Parameter 'Hash 123' is controlled by a curve."},
        {1, "Go", 0, ""},
        {5, "Go", 0, ""},
        {6, "Go", 0, ""},
        {64, "Go", 0, ""},
        {0, "Go", 0, ""},
        {8, "Go", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAnimatorParameterMessage(c.code, c.name, c.id), c.message) << c.code;

    WarningCapture capture;
    // The last argument is the context's ID. Two reports go in and one message comes out, because
    // 5 has no text.
    ReportAnimatorParameterResult(4, nullptr, 42, 7);
    ReportAnimatorParameterResult(5, "Go", 0, 7);
    ASSERT_EQ(WarningCapture::s_Messages.size(), 1u);
    EXPECT_EQ(WarningCapture::s_Messages[0], "Parameter 'Hash 42' does not exist.");
}

TEST(AnimatorParameters, StringToHashIsTheCrcOfTheName)
{
    // Null and the empty string share the hash 0. The value for "abc" is the standard CRC-32, and
    // the last check shows that case matters.
    EXPECT_EQ(StringToHash(nullptr), 0u);
    EXPECT_EQ(StringToHash(""), 0u);
    EXPECT_EQ(StringToHash("abc"), 0x352441C2u);
    EXPECT_NE(StringToHash("Jump"), StringToHash("jump"));
}

// ---------------------------------------------------------------- state machine behaviours

namespace animator_controller_playable_tests
{
// Behaviours stand in as named controllers: "Shared..." share, "Plain" is
// copied, "Resetter" empties its controller's list from its copy's Awake,
// "Breaker" destroys its controller there; an unnamed one is no script.
struct BehaviourHooksScope
{
    // The hooks are plain functions without a context, so the controller they should disturb is
    // passed through this static. Clone sets it to null once it has destroyed the controller,
    // which tells the test not to destroy it again.
    static inline CodeController* s_Owner = nullptr;
    // Member initializers run before the constructor body, so the old hooks are saved before the
    // new ones replace them.
    StateMachineBehaviourHooks previous = GetStateMachineBehaviourHooks();

    static core::string Name(Object& object) { return static_cast<NamedObject&>(object).GetName(); }
    static bool Shared(Object& object) { return Name(object).find("Shared") == 0; }
    static Object* Clone(Object& object)
    {
        CodeController* copy = CreateObjectOfType<CodeController>(kMemAnimation);
        copy->SetName(Name(object).c_str());
        // The side effects happen inside the clone call, while the playable is still working
        // through the owner's behaviour list.
        if (Name(object) == "Resetter" && s_Owner != nullptr)
            s_Owner->behaviours.clear();
        if (Name(object) == "Breaker" && s_Owner != nullptr)
        {
            DestroySingleObject(s_Owner);
            s_Owner = nullptr;
        }
        return copy;
    }
    static void Destroy(Object& object) { DestroySingleObject(&object); }

    BehaviourHooksScope() { SetStateMachineBehaviourHooks(StateMachineBehaviourHooks{&Name, &Shared, &Clone, &Destroy}); }
    ~BehaviourHooksScope() { SetStateMachineBehaviourHooks(previous); }
};

struct BehaviourTest : ControllerPlayableTest
{
    // As a member it is built before SetUp and destroyed after TearDown, so the Destroy hook is
    // still installed when the graph goes with the copies its playables made.
    BehaviourHooksScope hooks;
    std::vector<Object*> behaviours;

    // The object is kept twice: in behaviours for the cleanup, and as a reference in the
    // controller's list. Call it before the controller is assigned, since the playable takes up
    // the list then.
    Object* Behaviour(const char* name)
    {
        CodeController* behaviour = CreateObjectOfType<CodeController>(kMemAnimation);
        behaviour->SetName(name);
        behaviours.push_back(behaviour);
        controller->behaviours.push_back(StateMachineBehaviourPPtr(behaviour->GetInstanceID()));
        return behaviour;
    }
    void TearDown() override
    {
        // The playables go first, then the behaviours they refer to.
        ControllerPlayableTest::TearDown();
        for (Object* behaviour : behaviours)
            DestroySingleObject(behaviour);
    }
};
} // namespace animator_controller_playable_tests

TEST_F(BehaviourTest, SharedBehavioursAreOneObjectOthersAreCopiesDestroyedWithThePlayable)
{
    Object* shared = Behaviour("SharedCounter");
    Object* plain = Behaviour("Plain");
    Object* asset = Behaviour("");
    playable->SetAnimatorController(controller);
    AnimatorControllerPlayable* second = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
    second->SetAnimatorController(controller);
    for (AnimatorControllerPlayable* p : {playable, second})
    {
        ASSERT_EQ(p->GetStateMachineBehaviours().size(), 3u);
        EXPECT_EQ(p->GetStateMachineBehaviours()[0], shared->GetInstanceID()) << "shared";
        EXPECT_NE(p->GetStateMachineBehaviours()[1], plain->GetInstanceID()) << "copied";
        EXPECT_EQ(p->GetStateMachineBehaviours()[2], asset->GetInstanceID()) << "no script: kept";
    }
    const InstanceID copy = playable->GetStateMachineBehaviours()[1];
    EXPECT_NE(copy, second->GetStateMachineBehaviours()[1]) << "one copy per playable";
    ASSERT_NE(PPtrResolve(copy), nullptr);
    EXPECT_EQ(PPtrResolve(copy)->GetHideFlags(), 61u);
    // Removes what this playable copied and leaves alone the objects it merely refers to.
    playable->DestroyStateMachineBehaviours();
    EXPECT_EQ(PPtrResolve(copy), nullptr) << "the copy goes";
    EXPECT_NE(PPtrResolve(shared->GetInstanceID()), nullptr) << "the shared one stays";
    EXPECT_NE(PPtrResolve(asset->GetInstanceID()), nullptr);
}

TEST_F(BehaviourTest, AResetDuringACopysAwakeDropsThePlayablesMemory)
{
    for (const char* culprit : {"Resetter", "Breaker"})
    {
        SCOPED_TRACE(culprit);
        // A controller apart from the fixture's, because the "Breaker" round destroys it in the
        // middle of the assignment.
        CodeController* owner = CreateObjectOfType<CodeController>(kMemAnimation);
        owner->constant = &built.constant;
        Behaviour("Plain");
        Behaviour(culprit);
        // Taken over while the list holds "Plain" and the culprit. Another "Plain" follows, so the
        // disturbance comes with one copy already made and one still to do.
        owner->behaviours = controller->behaviours;
        Behaviour("Plain");
        owner->behaviours.push_back(controller->behaviours.back());
        BehaviourHooksScope::s_Owner = owner;
        WarningCapture capture;
        AnimatorControllerPlayable* victim = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
        victim->SetAnimatorController(owner);
        EXPECT_FALSE(victim->IsValid());
        EXPECT_FALSE(victim->HasStateMachineBehaviours());
        EXPECT_EQ(victim->GetLayerMixer(), nullptr);
        // Looks at the last message alone and so allows others before it.
        ASSERT_FALSE(WarningCapture::s_Messages.empty());
        EXPECT_EQ(WarningCapture::s_Messages.back(),
                  "An animator Reset was caused during " + std::string(culprit) +
                      "::Awake. This will lead to undefined behaviour");
        bool flag = true;
        EXPECT_EQ(victim->GetBool(kFlag, flag), kAnimatorParameterNotValid);
        victim->PrepareControllerFrame(0.1f, victim, false);
        // Still set after "Resetter", which leaves the owner alive, and null after "Breaker",
        // which destroyed it.
        if (BehaviourHooksScope::s_Owner != nullptr)
            DestroySingleObject(BehaviourHooksScope::s_Owner);
        BehaviourHooksScope::s_Owner = nullptr;
        // Empties the fixture's list for the next round. The objects stay in behaviours and are
        // freed by TearDown.
        controller->behaviours.clear();
    }
}

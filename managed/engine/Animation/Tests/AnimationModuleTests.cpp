/*
 * Runs the managed animation classes against the native engine objects behind them and compares
 * what both sides report. Managed types are written through the aliases VE and VA, while
 * unqualified or ::-prefixed names such as ::Animator are the native ones. A typical test builds
 * objects through managed calls, advances frames or invokes a native dispatch function directly,
 * then reads the result back from the managed peer, the native object or the captured log. Script
 * classes defined between the tests act as receivers: they record into static members, which the
 * tests have to empty because these outlive the fixture. Script classes are registered under a
 * lookup guard, since several tests share one registry and may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/InternalCallList.h"
#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/StateMachineBehaviourDispatch.h"
#include "Runtime/Director/Animation/AnimationMixerPlayable.h"
#include "Runtime/Export/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/Director/Animation/AnimationScriptingClasses.h"
#include "Runtime/Director/Animation/AnimationStateMachinePlayables.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Mono/AnimationEventDispatch.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/AnimatorControllerInCode.h"
#include "testing/TestClasses.h"

namespace AnimationModuleTestsFile
{
namespace VE = VezozEngine;
namespace VA = VezozEngine::Animations;
using VezozEngine::Playables::PlayableHandle;

mrt::Ref<mrt::String> S(const char* text) { return mrt::String::FromUtf8(text); }

// The standard CRC-32 of a text, bit by bit.
int32_t Crc32Of(const char* text)
{
    // The register starts as all ones and is inverted at the end, as the standard asks. For a text
    // of no characters the loop never runs, and ~0xFFFFFFFF gives 0, the same value the hash test
    // expects for the empty name.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* p = text; *p != 0; ++p)
    {
        // The cast keeps the byte in 0 to 255. Where char is signed, a byte such as 0xC3 would
        // otherwise be sign-extended and disturb the upper 24 bits of the register.
        crc ^= static_cast<uint8_t>(*p);
        // Each step shifts one bit out to the right. The expression 0u - (crc & 1u) is 0xFFFFFFFF
        // when that bit is 1 and 0 when it is 0, so the reflected polynomial is mixed in exactly
        // when a set bit leaves, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The conversion to a signed number keeps the bit pattern, so the result can be compared
    // directly with StringToHash, which returns int32_t. A checksum with its top bit set comes out
    // negative on both sides.
    return static_cast<int32_t>(~crc);
}

// Adds the legacy animation helpers to the engine fixture. Later fixtures in this file derive from
// it and extend its SetUp and TearDown, so what is added here reaches the playable and state
// machine tests too.
class AnimationModuleTest : public EngineTest::EngineFixture
{
protected:
    mrt::Ref<VE::Animation> NewAnimation(const char* name = "Animated")
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        return go->AddComponent<VE::Animation>();
    }
    // A legacy clip moving the local x from `from` to `to` over one second.
    static mrt::Ref<VE::AnimationClip> MoveX(float from, float to)
    {
        mrt::Ref<VE::AnimationClip> clip = VE::AnimationClip::New();
        clip->set_legacy(true);
        // The curve runs from the key (0, from) to the key (1, to), so the value at time t is from
        // + (to - from) * t. MoveX(0, 10) gives 5 at half a second, which the first test measures,
        // and the last key at 1 is what makes get_length answer 1.
        clip->SetCurve(S(""), mrt::TypeOf<VE::Transform>::Get()->GetTypeObject(), S("localPosition.x"),
                       VE::AnimationCurve::Linear(0, from, 1, to));
        return clip;
    }
    // One player frame of the legacy animation.
    void AnimationFrame(float dt)
    {
        // The legacy manager is updated by an explicit call after Frame, with no time argument of
        // its own. Keep the pair together and in this order: the tests count on one call here
        // meaning one step of dt for the legacy component.
        Frame(dt);
        GetLegacyAnimationManager()->Update();
    }
    // Runs the call and returns the text of the managed exception it raises. E has to be named by
    // the caller because it can't be deduced. An exception that does not match Thrown<E> is not
    // swallowed; it leaves the helper and fails the test.
    template<class E>
    static std::string MessageOf(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const mrt::Thrown<E>& e)
        {
            return mrt::ToUtf8(e.Get()->GetMessage());
        }
        // Returned when the call finishes normally. It is a visible text and not an empty one, so
        // a failed comparison shows at once that the exception was missing and not merely worded
        // differently.
        return "<nothing raised>";
    }
};

TEST_F(AnimationModuleTest, ARunTimeClipMovesTheTransformHalfWayInHalfASecond)
{
    mrt::Ref<VE::Animation> animation = NewAnimation();
    mrt::Ref<VE::AnimationClip> clip = MoveX(0, 10);
    EXPECT_FLOAT_EQ(clip->get_length(), 1.0f);
    animation->AddClip(clip, S("move"));
    ASSERT_TRUE(animation->Play(S("move")));
    // A frame of no length comes first, so the playing state is updated once at its start. The
    // five frames of 0.1 s then add up to 0.5 s, where the curve from 0 to 10 stands at 5. The
    // tolerance in the check takes up the rounding of the repeated 0.1.
    AnimationFrame(0.0f);
    for (int i = 0; i < 5; ++i)
        AnimationFrame(0.1f);
    EXPECT_NEAR(animation->get_transform()->get_localPosition().x, 5.0f, 1e-4f);
}

TEST_F(AnimationModuleTest, StatesAreEnumeratedByIndexAndTheEnumeratorStartsAgainAfterReset)
{
    mrt::Ref<VE::Animation> animation = NewAnimation();
    for (const char* name : {"a", "b", "c"})
        animation->AddClip(MoveX(0, 1), S(name));
    ASSERT_EQ(animation->GetStateCount(), 3);
    mrt::Ref<VE::Animation::StateEnumerator> states = animation->GetEnumerator();
    // The same enumerator is walked twice. Each round ends with MoveNext answering false and then
    // Reset, which puts currentIndex back to -1, so the second round has to yield 0, 1, 2 again.
    // Exact equality of the index lists would also reveal a state that was skipped or visited
    // twice.
    for (int round = 0; round < 2; ++round)
    {
        std::vector<int32_t> indices;
        while (states->MoveNext())
        {
            indices.push_back(states->currentIndex);
            // get_Current is declared to return a plain mrt::Object, hence the cast. Identity is
            // asked of TrackedReference's own operator and not of the wrapper addresses.
            EXPECT_TRUE(VE::TrackedReference::op_Equality(mrt::As<VE::TrackedReference>(states->get_Current()),
                                                          animation->GetStateAtIndex(states->currentIndex)));
        }
        EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));
        states->Reset();
    }
    EXPECT_TRUE(VE::TrackedReference::op_Equality(animation->get_Item(S("b")), animation->GetStateAtIndex(1)));
    // Looking up an unknown name yields a null reference and raises nothing, unlike an index out
    // of range, which raises in GetStateAtIndex.
    EXPECT_FALSE(animation->GetState(S("none")));

    // A default-constructed enumerator has a null outer component. Both members have to go through
    // it, so each raises a null reference exception instead of behaving like an empty enumeration.
    mrt::Ref<VE::Animation::StateEnumerator> orphan = mrt::New<VE::Animation::StateEnumerator>();
    EXPECT_THROW(orphan->MoveNext(), mrt::Thrown<mrt::NullReferenceException>);
    EXPECT_THROW(orphan->get_Current(), mrt::Thrown<mrt::NullReferenceException>);
}

TEST_F(AnimationModuleTest, BindingFailuresRaiseOrLogAsTheirCallsSay)
{
    mrt::Ref<VE::Animation> animation = NewAnimation();
    animation->AddClip(MoveX(0, 1), S("only"));
    // One clip was added, so 0 is the single valid index. The values -1 and 1 lie directly on
    // either side of it and test both ends of the range check.
    for (int32_t index : {-1, 1})
        EXPECT_EQ(MessageOf<mrt::Exception>([&] { animation->GetStateAtIndex(index); }), "Animation State out of bounds!");
    EXPECT_THROW(animation->AddClip(nullptr, S("none")), mrt::Thrown<mrt::NullReferenceException>);
    // An unknown state is reported by the component, and still answers true.
    EXPECT_TRUE(animation->Play(S("missing")));
    // No default clip: nothing plays.
    EXPECT_FALSE(animation->Play());

    mrt::Ref<VE::AnimationClip> clip = VE::AnimationClip::New();
    try
    {
        // Three arguments are null here, yet the exception has to name the type. The parameter
        // name is compared, and not just the exception class, because a complaint about another
        // null argument could be of the same class.
        clip->SetCurve(S(""), nullptr, nullptr, nullptr);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const mrt::Thrown<mrt::ArgumentNullException>& e)
    {
        EXPECT_EQ(mrt::ToUtf8(e.Get()->GetParamName()), "type");
    }
}

TEST_F(AnimationModuleTest, AStateWhoseComponentWentRaisesGetRef)
{
    mrt::Ref<VE::Animation> animation = NewAnimation();
    animation->AddClip(MoveX(0, 1), S("only"));
    // The managed state is held across the destruction of its component. The first set_weight
    // shows that the reference works while the component lives, so the failure afterwards can be
    // put down to the destruction alone.
    mrt::Ref<VE::AnimationState> state = animation->GetStateAtIndex(0);
    state->set_weight(0.5f);
    DestroyNow(animation->get_gameObject());
    EXPECT_EQ(MessageOf<mrt::NullReferenceException>([&] { state->set_weight(1.0f); }), "GetRef");
}

TEST_F(AnimationModuleTest, StringToHashIsTheCrc32OfTheName)
{
    EXPECT_EQ(VE::Animator::StringToHash(S("")), 0);
    // A null name hashes like the empty one and raises nothing.
    EXPECT_EQ(VE::Animator::StringToHash(nullptr), 0);
    EXPECT_EQ(VE::Animator::StringToHash(S("Jump")), Crc32Of("Jump"));
}

TEST_F(AnimationModuleTest, AnAnimatorWithoutControllerTakesParametersSilently)
{
    mrt::Ref<VE::Animator> animator = NewGameObject("Animated")->AddComponent<VE::Animator>();
    ASSERT_TRUE(animator);
    // Empties the log of whatever creating the object and the component wrote. Without this the
    // emptiness check further down would also judge messages that have nothing to do with the
    // parameter calls.
    TakeLog();
    animator->SetTrigger(S("Pressed"));
    animator->SetTrigger(VE::Animator::StringToHash(S("Pressed")));
    animator->ResetTrigger(S("Pressed"));
    animator->SetBool(S("Open"), true);
    animator->SetBool(7, false);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(animator->get_hasBoundPlayables());
    // With no controller there is no current state for layer 0, and the call answers a state
    // information of length 0 instead of raising.
    EXPECT_EQ(animator->GetCurrentStateInfo(0).get_length(), 0.0f);

    animator->set_speed(-1);
    // The cached pointer is treated as an Object* before it is narrowed to the native Animator.
    // Going through the base class lets the compiler apply any offset between the two, which a
    // direct cast from an untyped pointer would not.
    Animator* native = static_cast<Animator*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(animator.Get())));
    // A speed of -1 is read back as 0, so negative speeds are held at zero and are neither stored
    // nor turned positive. The value 2 set next is kept as it is.
    EXPECT_EQ(native->GetSpeed(), 0.0f);
    animator->set_speed(2);
    EXPECT_EQ(native->GetSpeed(), 2.0f);
}

TEST_F(AnimationModuleTest, TheOverrideControllerCallsItsHandlerOnlyWhenOneIsSet)
{
    mrt::Ref<VE::AnimatorOverrideController> controller = mrt::New<VE::AnimatorOverrideController>();
    // The first call is made while dirtyHandler is null and has to pass quietly. The handler is
    // set only afterwards, so the final count of exactly 1 belongs to the second call.
    VE::AnimatorOverrideController::OnInvalidateOverrideController(controller);
    int calls = 0;
    controller->dirtyHandler = VE::AnimatorOverrideController::OnOverrideControllerDirtyCallback::FromCallable([&] { ++calls; });
    VE::AnimatorOverrideController::OnInvalidateOverrideController(controller);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimationModuleTest, TheEventStartsWithEmptyTextsAndNoSender)
{
    mrt::Ref<VE::AnimationEvent> event = mrt::New<VE::AnimationEvent>();
    EXPECT_EQ(event->m_Time, 0.0f);
    // The two texts have to be empty strings and not null references. The ASSERT form stops the
    // test before Length would be called on a null reference.
    ASSERT_TRUE(event->m_FunctionName);
    EXPECT_EQ(event->m_FunctionName->Length(), 0);
    ASSERT_TRUE(event->m_StringParameter);
    EXPECT_EQ(event->m_StringParameter->Length(), 0);
    EXPECT_FALSE(event->m_StateSender);
    EXPECT_FALSE(event->m_ObjectReferenceParameter);
}

// Playables --------------------------------------------------------------------

class AnimationPlayableValueTest : public AnimationModuleTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the graph is made, and TearDown goes the other way
        // round, destroying the graph while the rest of the fixture still stands. Both playables
        // are created in this graph and have no destruction of their own here.
        AnimationModuleTest::SetUp();
        graph = PlayableGraph::Create("values");
        mixer = CreateAnimationPlayable<AnimationMixerPlayable>(graph);
        blendTree = CreateAnimationPlayable<AnimationBlendTreePlayable>(graph);
    }
    void TearDown() override
    {
        PlayableGraph::DestroyNow(graph);
        AnimationModuleTest::TearDown();
    }
    static PlayableHandle Managed(Playable* playable)
    {
        // Turns a native playable's handle into the managed value by copying its bytes. This holds
        // only while the two structures agree in size and field order; the assertion checks the
        // size, so a reordering of fields on one side would still compile. The handle is copied
        // without any type check, which leaves that to the constructors under test.
        const HPlayable native = playable->GetHandle();
        static_assert(sizeof(native) == sizeof(PlayableHandle));
        PlayableHandle handle;
        std::memcpy(static_cast<void*>(&handle), &native, sizeof(handle));
        return handle;
    }

    PlayableGraph* graph = nullptr;
    AnimationMixerPlayable* mixer = nullptr;
    AnimationBlendTreePlayable* blendTree = nullptr;
};

TEST_F(AnimationPlayableValueTest, TypeTestedConstructorsTakeTheNullHandleAndRefuseAnotherKind)
{
    // A null handle belongs to no playable, so there is no kind to object to and the constructors
    // accept it. The type test applies to valid handles, such as the mixer's below, which three
    // other types refuse with an invalid cast.
    EXPECT_NO_THROW(VA::AnimationLayerMixerPlayable{PlayableHandle::get_Null()});
    EXPECT_NO_THROW(VA::AnimationPosePlayable{PlayableHandle::get_Null()});
    EXPECT_NO_THROW(VA::AnimatorControllerPlayable{PlayableHandle::get_Null()});
    const PlayableHandle mixerHandle = Managed(mixer);
    EXPECT_NO_THROW(VA::AnimationMixerPlayable{mixerHandle});
    EXPECT_THROW(VA::AnimationLayerMixerPlayable{mixerHandle}, mrt::Thrown<mrt::InvalidCastException>);
    EXPECT_THROW(VA::AnimationOffsetPlayable{mixerHandle}, mrt::Thrown<mrt::InvalidCastException>);
    EXPECT_THROW(VA::AnimatorControllerPlayable{mixerHandle}, mrt::Thrown<mrt::InvalidCastException>);
    // A blend tree is a mixer to managed code.
    EXPECT_NO_THROW(VA::AnimationMixerPlayable{Managed(blendTree)});
    // This is the native side of the same rule: the blend tree gives the managed mixer as its
    // scripting class, having no managed type of its own in this module.
    EXPECT_EQ(blendTree->GetScriptingClass(), mrt::TypeOf<VA::AnimationMixerPlayable>::Get());
}

TEST_F(AnimationPlayableValueTest, AControllerPlayableTakesOneValidHandleOnly)
{
    AnimatorControllerPlayable* first = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
    AnimatorControllerPlayable* second = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
    // The value starts with the null handle, so the first assignment is allowed. The second handle
    // is of the right kind as well, which shows that the refusal is about the value being taken
    // already, and the last check shows that the failed attempt left the first handle in place.
    VA::AnimatorControllerPlayable value;
    value.AssignHandle(Managed(first));
    EXPECT_THROW(value.AssignHandle(Managed(second)), mrt::Thrown<mrt::InvalidOperationException>);
    EXPECT_TRUE(value.GetHandle() == Managed(first));
}

TEST_F(AnimationPlayableValueTest, ValuesWithEqualHandlesAreEqualForEveryType)
{
    PlayableHandle a = Managed(mixer);
    PlayableHandle b = a;
    // The parameter make wraps a handle in one of the value types, so the same three steps run for
    // each type. The unequal handle keeps the same node and differs only in its version, which
    // shows that equality looks at the version and not just at the pointer.
    auto expectEqual = [&](auto make) {
        EXPECT_TRUE(make(a).Equals(make(b)));
        PlayableHandle other = a;
        other.m_Version += 2;
        EXPECT_FALSE(make(a).Equals(make(other)));
    };
    // Writes the handle straight into the member and so goes round the type-tested constructors.
    // That is needed because the handle used is a mixer's, which AnimationOffsetPlayable and
    // others would refuse, and because AnimationClipPlayable declares no constructor from a
    // handle.
    auto raw = [](auto value, PlayableHandle h) { value.m_Handle = h; return value; };
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationClipPlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationLayerMixerPlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationMixerPlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationMotionXToDeltaPlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationOffsetPlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationPosePlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimationRemoveScalePlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VA::AnimatorControllerPlayable{}, h); });
    expectEqual([&](PlayableHandle h) { return raw(VE::Experimental::Animations::AnimationScriptPlayable{}, h); });
    // get_Null passes an empty handle through the tested constructor, while the other value is
    // default-constructed. Both ways have to end in equal values.
    EXPECT_TRUE(VA::AnimationOffsetPlayable::get_Null().Equals(VA::AnimationOffsetPlayable{}));
}

// The class table --------------------------------------------------------------

class OnlyWrongEnter final : public VE::StateMachineBehaviour
{
    MRT_CLASS(OnlyWrongEnter, VE::StateMachineBehaviour)
public:
    // A deliberate mismatch: the third parameter is a string where a state message has the layer
    // index as an int32_t. The method below differs from it in that parameter alone.
    void WrongEnter(mrt::Ref<VE::Animator>, VE::AnimatorStateInfo, mrt::Ref<mrt::String>) {}
    void RightEnter(mrt::Ref<VE::Animator>, VE::AnimatorStateInfo, int32_t) {}
    // The machine form with the controller playable as its third parameter. It is taken by value
    // here, while the base class takes it by const reference, and the signature check is expected
    // to accept it.
    void MachineEnter(mrt::Ref<VE::Animator>, int32_t, VA::AnimatorControllerPlayable) {}
    // A float stands where the path hash, an int32_t, belongs, so this one has to be refused.
    void MachineExitWrong(mrt::Ref<VE::Animator>, float) {}
    void NoArguments() {}
    static void Bind(mrt::ClassBuilder<OnlyWrongEnter>& c)
    {
        // The check finds methods by name in the managed class table, so each candidate has to be
        // listed here. The C++ declaration alone would leave the lookup with nothing.
        c.Method("WrongEnter", &OnlyWrongEnter::WrongEnter);
        c.Method("RightEnter", &OnlyWrongEnter::RightEnter);
        c.Method("MachineEnter", &OnlyWrongEnter::MachineEnter);
        c.Method("MachineExitWrong", &OnlyWrongEnter::MachineExitWrong);
        c.Method("NoArguments", &OnlyWrongEnter::NoArguments);
    }
};

TEST_F(AnimationModuleTest, TheClassTableFillsInOrderAndLeavesOnlyTheOptionalClassesNull)
{
    TakeLog();
    FillAnimationScriptingClasses();
    EXPECT_TRUE(TakeLog().empty());
    const AnimationScriptingClasses& table = GetAnimationScriptingClasses();
    // Reads the table as a plain array of pointers so that entries can be checked by position.
    // This relies on the structure holding nothing but class pointers, at least 35 of them; adding
    // or moving a member shifts the positions listed below.
    const void* const* entries = reinterpret_cast<const void* const*>(&table);
    const std::vector<int> absent{1, 11, 12, 13, 14, 15, 16, 25, 26};
    for (int i = 0; i < 35; ++i)
    {
        // Both directions are checked. A required entry that is null fails, and so does an entry
        // listed as absent that has become filled. With nine positions listed, the other 26 have
        // to be found.
        const bool optional = std::find(absent.begin(), absent.end(), i) != absent.end();
        EXPECT_EQ(entries[i] == nullptr, optional) << "entry " << i;
    }
    // The loop sees only whether an entry is null, so a class stored under the wrong member would
    // pass it. These three comparisons tie named members to the classes they should hold.
    EXPECT_EQ(table.animationEvent, mrt::TypeOf<VE::AnimationEvent>::Get());
    EXPECT_EQ(table.animatorControllerPlayable, mrt::TypeOf<VA::AnimatorControllerPlayable>::Get());
    EXPECT_EQ(table.stateMachineBehaviour, mrt::TypeOf<VE::StateMachineBehaviour>::Get());
}

TEST_F(AnimationModuleTest, StateMachineMessagesAreCheckedByTheirParameterTypes)
{
    TestClasses::Register("AnimationModuleTests.dll", [](mrt::Assembly& a) { a.Register<OnlyWrongEnter>("Tests", "OnlyWrongEnter"); });
    mrt::ClassInfo* klass = mrt::TypeOf<OnlyWrongEnter>::Get();
    // The count of -1 is passed because each of these names is bound once and needs no choice by
    // parameter count. The lookups on the base class further down do pass a count, since
    // OnStateEnter exists there with 3 and with 4 parameters.
    auto method = [&](const char* name) { return ScriptingFindMethodByName(klass, name, -1); };
    // The second argument tells which family the method is judged against: true for state
    // messages, which carry a state information and a layer, false for machine messages, which
    // carry a path hash.
    EXPECT_FALSE(IsStateMachineMessageSignatureAccepted(method("WrongEnter"), true));
    EXPECT_TRUE(IsStateMachineMessageSignatureAccepted(method("RightEnter"), true));
    EXPECT_TRUE(IsStateMachineMessageSignatureAccepted(method("MachineEnter"), false));
    EXPECT_FALSE(IsStateMachineMessageSignatureAccepted(method("MachineExitWrong"), false));
    // A method without parameters is accepted too, so a script may leave out what it does not use.
    EXPECT_TRUE(IsStateMachineMessageSignatureAccepted(method("NoArguments"), true));
    // The base's own messages are the accepted forms.
    mrt::ClassInfo* base = mrt::TypeOf<VE::StateMachineBehaviour>::Get();
    EXPECT_TRUE(IsStateMachineMessageSignatureAccepted(ScriptingFindMethodByName(base, "OnStateEnter", 3), true));
    EXPECT_TRUE(IsStateMachineMessageSignatureAccepted(ScriptingFindMethodByName(base, "OnStateEnter", 4), true));
    EXPECT_TRUE(IsStateMachineMessageSignatureAccepted(ScriptingFindMethodByName(base, "OnStateMachineExit", 3), false));
}

TEST_F(AnimationModuleTest, EveryInternalCallOfTheModuleResolves)
{
    const char* const names[] = {
#define MRT_ICALL(Class, Member, Parameters, ...) MRT_ICALL_NAME(Class, Member),
#include "managed/engine/InternalCalls/AnimationModule.inc"
#undef MRT_ICALL
    };
    // Guards the list itself. If the included file lost entries, the loop below would simply have
    // less to check and still pass. Adding an internal call to the module means raising this
    // number.
    EXPECT_EQ(std::size(names), 27u);
    for (const char* name : names)
        EXPECT_NE(mrt::FindInternalCall(name), nullptr) << name;
}

// An animation event sent to a method that takes the whole event --------------

class WholeEventReceiver final : public VE::MonoBehaviour
{
    MRT_CLASS(WholeEventReceiver, VE::MonoBehaviour)
public:
    // Holds the last event delivered. Being static, it can be read without access to the
    // component's instance, but it also keeps the event alive and survives the test, so a test has
    // to take the event out after looking at it.
    static inline mrt::Ref<VE::AnimationEvent> s_Received;
    void OnCue(mrt::Ref<VE::AnimationEvent> event) { s_Received = std::move(event); }
    // The bound name is what the clip event's functionName has to match for the event to arrive
    // here.
    static void Bind(mrt::ClassBuilder<WholeEventReceiver>& c) { c.Method("OnCue", &WholeEventReceiver::OnCue); }
};

TEST_F(AnimationModuleTest, AMethodTakingTheEventGetsANewOneFilledFromTheClipsEvent)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    // The class may already be in the registry, because other tests in this file use it as well
    // and whichever runs first registers it. The guard keeps a second registration from happening.
    if (game->FindClass("AnimationModuleTests", "WholeEventReceiver") == nullptr)
        game->Register<WholeEventReceiver>("AnimationModuleTests", "WholeEventReceiver");
    mrt::Ref<VE::GameObject> go = NewGameObject("Cued");
    go->AddComponent<WholeEventReceiver>();
    ::AnimationEvent event;
    event.time = 0.25f;
    event.functionName = "OnCue";
    event.data = "drum";
    event.floatParameter = 1.5f;
    event.intParameter = 7;
    AnimatorStateInfo info;
    info.length = 3.0f;
    ::GameObject* native = static_cast<::GameObject*>(go->GetCachedPtr());
    // The event is fired at the object's native Transform, and the script beside it on the same
    // object receives it. The null arguments are the sending state and the clip information, which
    // is why the source is expected to be 0 while the state information still arrives.
    ASSERT_TRUE(FireEvent(event, *native->QueryComponent<::Transform>(), nullptr, &info, nullptr));
    mrt::Ref<VE::AnimationEvent> received = WholeEventReceiver::s_Received;
    // Clears the static holder before the assertions, since a failing ASSERT returns from the test
    // at once and would otherwise leave this event behind for the next one.
    WholeEventReceiver::s_Received = nullptr;
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_Time, 0.25f);
    EXPECT_EQ(mrt::ToUtf8(received->m_FunctionName), "OnCue");
    EXPECT_EQ(mrt::ToUtf8(received->m_StringParameter), "drum");
    EXPECT_EQ(received->m_FloatParameter, 1.5f);
    EXPECT_EQ(received->m_IntParameter, 7);
    EXPECT_EQ(received->m_AnimatorStateInfo.get_length(), 3.0f);
    EXPECT_FALSE(received->m_ObjectReferenceParameter);
    EXPECT_EQ(received->m_Source, 0) << "no sender and no clip";
    EXPECT_FALSE(received->m_StateSender);
}

TEST_F(AnimationModuleTest, TheEventObjectNamesItsSourceTheSendingStateAndTheAnimatorsClip)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    if (game->FindClass("AnimationModuleTests", "WholeEventReceiver") == nullptr)
        game->Register<WholeEventReceiver>("AnimationModuleTests", "WholeEventReceiver");
    mrt::Ref<VE::Animation> animation = NewAnimation("Cued");
    animation->get_gameObject()->AddComponent<WholeEventReceiver>();
    mrt::Ref<VE::AnimationClip> walk = MoveX(0, 1);
    animation->AddClip(walk, S("walk"));
    // The managed state is fetched before anything is sent. The test then compares addresses, so
    // the event has to carry this very wrapper and not a second one made for the same native
    // state.
    mrt::Ref<VE::AnimationState> managedState = animation->GetStateAtIndex(0);
    ::Animation* native = static_cast<::Animation*>(animation->GetCachedPtr());
    ::AnimationEvent event;
    event.functionName = "OnCue";

    // A legacy state sends it: source 1 and the state's own managed face.
    ASSERT_TRUE(FireEvent(event, *native, native->GetStateAtIndex(0), nullptr, nullptr));
    mrt::Ref<VE::AnimationEvent> received = std::move(WholeEventReceiver::s_Received);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_Source, 1);
    EXPECT_EQ(received->m_StateSender.Get(), managedState.Get());
    EXPECT_EQ(event.stateSender, nullptr) << "the senders are cleared after the call";

    // An animator's clip: source 2 and the clip's id and weight.
    ::AnimatorClipInfo clipInfo;
    // The clip is named by the instance ID of its native object, which the receiver gets as a
    // plain number and not as a reference to the clip.
    clipInfo.clipInstanceID = static_cast<::Object*>(walk->GetCachedPtr())->GetInstanceID();
    clipInfo.weight = 0.5f;
    ASSERT_TRUE(FireEvent(event, *native, nullptr, nullptr, &clipInfo));
    received = std::move(WholeEventReceiver::s_Received);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_Source, 2);
    EXPECT_FALSE(received->m_StateSender);
    EXPECT_EQ(received->m_AnimatorClipInfo.m_ClipInstanceID, clipInfo.clipInstanceID);
    EXPECT_EQ(received->m_AnimatorClipInfo.m_Weight, 0.5f);

    // A clip that is gone is named by 0.
    clipInfo.clipInstanceID = 0x7FFFFFF0;
    ASSERT_TRUE(FireEvent(event, *native, nullptr, nullptr, &clipInfo));
    received = std::move(WholeEventReceiver::s_Received);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_AnimatorClipInfo.m_ClipInstanceID, 0);
    // The weight is passed on even though the clip could not be found; only the identifier is
    // replaced.
    EXPECT_EQ(received->m_AnimatorClipInfo.m_Weight, 0.5f);
}
class NeverAttachedScript final : public VE::MonoBehaviour
{
    // Registered as a class but not added to any object in this file. That separates it from the
    // receiver class in the next test, where a curve on each of the two is tried.
    MRT_CLASS(NeverAttachedScript, VE::MonoBehaviour)
public:
    float m_Glow = 0;
    static void Bind(mrt::ClassBuilder<NeverAttachedScript>& c) { c.Field("m_Glow", &NeverAttachedScript::m_Glow); }
};

TEST_F(AnimationModuleTest, AScriptCurveNamesTheScriptOfItsClassOrIsRefused)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    if (game->FindClass("AnimationModuleTests", "WholeEventReceiver") == nullptr)
        game->Register<WholeEventReceiver>("AnimationModuleTests", "WholeEventReceiver");
    if (game->FindClass("AnimationModuleTests", "NeverAttachedScript") == nullptr)
        game->Register<NeverAttachedScript>("AnimationModuleTests", "NeverAttachedScript");
    mrt::Ref<VE::GameObject> go = NewGameObject("Scripted");
    // The receiver is attached to an object before any curve is set, the other class is not. The
    // first SetCurve is therefore refused for want of a script, and the second finds one, which
    // the later check on FindMonoScriptForClass confirms.
    go->AddComponent<WholeEventReceiver>();
    mrt::Ref<VE::AnimationClip> clip = VE::AnimationClip::New();
    clip->set_legacy(true);
    ::AnimationClip* native = static_cast<::AnimationClip*>(static_cast<::Object*>(clip->GetCachedPtr()));
    TakeLog();

    clip->SetCurve(S("Body"), mrt::TypeOf<NeverAttachedScript>::Get()->GetTypeObject(), S("m_Glow"),
                   VE::AnimationCurve::Linear(0, 0, 1, 1));
    ASSERT_EQ(log.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with this text. What follows it in the log is left open.
    EXPECT_EQ(log[0].text.rfind("The script class couldn't be found", 0), 0u) << log[0].text;
    EXPECT_EQ(log[0].instanceID, 0) << "no context object";
    EXPECT_TRUE(native->GetFloatCurves().empty()) << "the clip is unchanged";

    TakeLog();
    // The receiver has no field called m_Glow, and the curve is stored all the same. SetCurve
    // settles the script class here; it does not verify that the property exists.
    clip->SetCurve(S("Body"), mrt::TypeOf<WholeEventReceiver>::Get()->GetTypeObject(), S("m_Glow"),
                   VE::AnimationCurve::Linear(0, 0, 1, 1));
    EXPECT_FALSE(Logged("The script class couldn't be found"));
    ASSERT_EQ(native->GetFloatCurves().size(), 1u);
    const FloatCurve& stored = native->GetFloatCurves()[0];
    // The class ID says only that the target is some MonoBehaviour, the same for any script. The
    // script reference stored beside it tells which class is meant, so both have to be right for
    // the curve to find its field.
    EXPECT_EQ(stored.classID, ::MonoBehaviour::GetTypeStatic());
    ASSERT_NE(FindMonoScriptForClass(mrt::TypeOf<WholeEventReceiver>::Get()), nullptr);
    EXPECT_EQ(stored.script.GetInstanceID(), FindMonoScriptForClass(mrt::TypeOf<WholeEventReceiver>::Get())->GetInstanceID());
    EXPECT_EQ(std::string(stored.path.c_str()), "Body");
}

// A script whose float field a legacy clip animates.
class GlowingScript final : public VE::MonoBehaviour
{
    MRT_CLASS(GlowingScript, VE::MonoBehaviour)
public:
    float m_Glow = 0;
    // The field is bound by name, and the curve's property name m_Glow is matched with it.
    // Renaming one without the other would leave the clip without a target.
    static void Bind(mrt::ClassBuilder<GlowingScript>& c) { c.Field("m_Glow", &GlowingScript::m_Glow); }
};

TEST_F(AnimationModuleTest, ARunTimeClipAnimatesAScriptsFieldOnEveryObjectOfItsClass)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    if (game->FindClass("AnimationModuleTests", "GlowingScript") == nullptr)
        game->Register<GlowingScript>("AnimationModuleTests", "GlowingScript");
    // Two objects of the class: each binds the field of its own instance.
    std::vector<mrt::Ref<GlowingScript>> scripts;
    std::vector<mrt::Ref<VE::Animation>> animations;
    // Each round makes one object with its own Animation and adds the script beside it. The two
    // vectors stay in step, and their references are used after the loop to play and to read the
    // result.
    for (const char* name : {"Lamp", "Torch"})
    {
        animations.push_back(NewAnimation(name));
        scripts.push_back(animations.back()->get_gameObject()->AddComponent<GlowingScript>());
    }
    mrt::Ref<VE::AnimationClip> clip = VE::AnimationClip::New();
    clip->set_legacy(true);
    clip->SetCurve(S(""), mrt::TypeOf<GlowingScript>::Get()->GetTypeObject(), S("m_Glow"),
                   VE::AnimationCurve::Linear(0, 0, 1, 2));
    TakeLog();
    for (mrt::Ref<VE::Animation>& animation : animations)
    {
        // One clip object is shared by both components. If the binding were kept with the clip and
        // not per component, the two scripts could not both reach their value.
        animation->AddClip(clip, S("glow"));
        ASSERT_TRUE(animation->Play(S("glow")));
    }
    AnimationFrame(0.0f);
    for (int i = 0; i < 5; ++i)
        AnimationFrame(0.1f);
    // The curve climbs from 0 to 2 over one second, so after five frames of 0.1 s it stands at 1.
    // Both instances have to show it, since each Animation drives the script on its own object.
    for (const mrt::Ref<GlowingScript>& script : scripts)
        EXPECT_NEAR(script->m_Glow, 1.0f, 1e-4f);
    EXPECT_TRUE(TakeLog().empty());
}
}

// State machine behaviours as scripts ------------------------------------------

namespace AnimationModuleTestsFile
{
// Declares OnStateEnter with the controller playable, OnStateExit without it,
// OnStateMachineEnter, and an OnStateUpdate that throws; the other messages
// are the base's.
class StateRecorder final : public VE::StateMachineBehaviour
{
    MRT_CLASS(StateRecorder, VE::StateMachineBehaviour)
public:
    // One received message, flattened to plain numbers so that it can be compared after the call.
    // The field layerOrHash carries the layer index for state messages and the path hash for
    // machine messages; state and length stay 0 for the latter.
    struct Call
    {
        std::string message;
        int32_t animatorID = 0;
        uint32_t state = 0;
        float length = 0;
        int32_t layerOrHash = 0;
        PlayableHandle playable;
    };
    static inline std::vector<Call> s_Calls;
    static int32_t IDOf(const mrt::Ref<VE::Animator>& animator)
    {
        // A null animator is recorded as 0 instead of being dereferenced.
        return animator ? static_cast<::Object*>(animator->GetCachedPtr())->GetInstanceID() : 0;
    }
    void OnStateEnterWithPlayable(mrt::Ref<VE::Animator> animator, VE::AnimatorStateInfo info, int32_t layer,
                                  const VA::AnimatorControllerPlayable& controller) override
    {
        s_Calls.push_back(Call{"Enter", IDOf(animator), static_cast<uint32_t>(info.m_FullPath), info.m_Length, layer,
                               controller.GetHandle()});
    }
    void OnStateExit(mrt::Ref<VE::Animator> animator, VE::AnimatorStateInfo info, int32_t layer) override
    {
        s_Calls.push_back(Call{"Exit", IDOf(animator), static_cast<uint32_t>(info.m_FullPath), info.m_Length, layer, {}});
    }
    void OnStateUpdate(mrt::Ref<VE::Animator>, VE::AnimatorStateInfo, int32_t) override
    {
        // Raised to see how the dispatcher deals with a failing script. The text is searched for
        // in the log later, so the two have to stay the same.
        mrt::Throw<mrt::InvalidOperationException>(S("update refused"));
    }
    void OnStateMachineEnter(mrt::Ref<VE::Animator> animator, int32_t hash) override
    {
        s_Calls.push_back(Call{"MachineEnter", IDOf(animator), 0, 0, hash, {}});
    }
    static void Bind(mrt::ClassBuilder<StateRecorder>& c)
    {
        // Bound under the engine's name OnStateEnter although the C++ method is called
        // differently: C++ keeps the two forms apart by name, the managed side by parameter count.
        // The engine thus finds a four-parameter OnStateEnter for this class.
        c.Method("OnStateEnter", &StateRecorder::OnStateEnterWithPlayable);
        c.Method("OnStateExit", &StateRecorder::OnStateExit);
        c.Method("OnStateUpdate", &StateRecorder::OnStateUpdate);
        c.Method("OnStateMachineEnter", &StateRecorder::OnStateMachineEnter);
    }
};

class StateMachineScriptTest : public AnimationModuleTest
{
protected:
    void SetUp() override
    {
        AnimationModuleTest::SetUp();
        RegisterStateMachineBehaviourMessages();
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
        if (game->FindClass("AnimationModuleTests", "StateRecorder") == nullptr)
            game->Register<StateRecorder>("AnimationModuleTests", "StateRecorder");
        // The list is static and could still hold calls from another test. It is emptied here as
        // well as in TearDown so that the counts in the tests start from zero.
        StateRecorder::s_Calls.clear();
        managed = VE::ScriptableObject::CreateInstance<StateRecorder>();
        ASSERT_TRUE(managed);
        // The two native pointers are borrowed from the managed objects' cached pointers. They are
        // usable while those objects live, which the references held by the fixture are there to
        // ensure.
        native = static_cast<::Object*>(managed->GetCachedPtr());
        ASSERT_NE(native, nullptr);
        animatorObject = NewGameObject("Animated")->AddComponent<VE::Animator>();
        animator = static_cast<::Object*>(animatorObject->GetCachedPtr());
    }
    void TearDown() override
    {
        StateRecorder::s_Calls.clear();
        managed = nullptr;
        animatorObject = nullptr;
        AnimationModuleTest::TearDown();
    }
    mrt::Ref<StateRecorder> managed;
    mrt::Ref<VE::Animator> animatorObject;
    ::Object* native = nullptr;
    ::Object* animator = nullptr;
};

TEST_F(StateMachineScriptTest, TheCacheHoldsOnlyTheMessagesTheClassDeclaresInTheirForms)
{
    // Enter takes the playable, exit does not, the base's empty methods count as none.
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 21), 4);
    // The counts follow from what StateRecorder binds. Its enter takes the animator, the
    // information, the layer and the playable, which makes 4; its exit lacks the playable, which
    // makes 3; its machine enter takes the animator and the hash, which makes 2. The answer -1
    // stands for no method to call.
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 22), 3);
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 23), 3);
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 24), -1) << "OnStateMove is the base's";
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 26), 2);
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 27), -1);
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*native, 20), -1) << "not a message slot";
    EXPECT_EQ(StateMachineBehaviourMethodParameterCount(*animator, 21), -1) << "no script";
    ::MonoBehaviour* script = dynamic_cast<::MonoBehaviour*>(native);
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->GetScriptCache(), nullptr);
    EXPECT_TRUE(script->GetScriptCache()->isStateMachine);
    EXPECT_FALSE(script->GetScriptCache()->isSharedBetweenAnimators);
    EXPECT_TRUE(IsStateMachineBehaviourEnabled(*native));
    // Disabling the script makes the behaviour count as disabled. The animator in the last check
    // is not a script at all and gets the same answer, false, instead of an error.
    script->SetEnabled(false);
    EXPECT_FALSE(IsStateMachineBehaviourEnabled(*native));
    EXPECT_FALSE(IsStateMachineBehaviourEnabled(*animator));
}

TEST_F(StateMachineScriptTest, MessagesReachTheScriptWithTheirArguments)
{
    StateMachineMessageArguments state;
    state.stateMessage = true;
    // The value travels as an unsigned number on the native side and through an int32_t field on
    // the managed side. The recorder casts it back, so the comparison is between equal bit
    // patterns.
    state.stateInfo.fullPathID = 0xBEEFu;
    state.stateInfo.length = 1.25f;
    state.layerIndex = 2;
    // Only the handle's bytes travel: a node of the test's own stands for the playable.
    DirectorHandleNode node{};
    HPlayable playable;
    playable.node = &node;
    playable.version = 6;
    // The flag says whether the playable is passed along and has to agree with the method that was
    // found: true for the four-parameter enter, false for the three-parameter exit. The calls with
    // the wrong flag or without a method further down return false.
    EXPECT_TRUE(InvokeStateMachineBehaviourMethod(*native, 21, animator, state, true, playable));
    EXPECT_TRUE(InvokeStateMachineBehaviourMethod(*native, 22, animator, state, false, playable));
    StateMachineMessageArguments machine;
    machine.stateMessage = false;
    // Hash and layer are both set, to different numbers. The script has a single integer parameter
    // for this message, so receiving 77 and not 5 proves which of the two is sent.
    machine.stateMachinePathHash = 77;
    machine.layerIndex = 5;
    EXPECT_TRUE(InvokeStateMachineBehaviourMethod(*native, 26, animator, machine, false, playable));
    ASSERT_EQ(StateRecorder::s_Calls.size(), 3u);
    const StateRecorder::Call& enter = StateRecorder::s_Calls[0];
    EXPECT_EQ(enter.message, "Enter");
    EXPECT_EQ(enter.animatorID, animator->GetInstanceID());
    EXPECT_EQ(enter.state, 0xBEEFu);
    EXPECT_EQ(enter.length, 1.25f);
    EXPECT_EQ(enter.layerOrHash, 2);
    EXPECT_EQ(enter.playable.m_Handle, static_cast<void*>(&node)) << "the controller playable's handle";
    EXPECT_EQ(enter.playable.m_Version, 6u);
    EXPECT_EQ(StateRecorder::s_Calls[1].message, "Exit");
    EXPECT_EQ(StateRecorder::s_Calls[1].layerOrHash, 2);
    EXPECT_EQ(StateRecorder::s_Calls[2].message, "MachineEnter");
    EXPECT_EQ(StateRecorder::s_Calls[2].layerOrHash, 77) << "the path hash, no layer";

    // A form that does not match the cached method is not called.
    EXPECT_FALSE(InvokeStateMachineBehaviourMethod(*native, 22, animator, state, true, playable));
    EXPECT_FALSE(InvokeStateMachineBehaviourMethod(*native, 24, animator, state, false, playable)) << "declares none";
    // The count is still 3, so the two refused calls did not reach the script in any form.
    EXPECT_EQ(StateRecorder::s_Calls.size(), 3u);
    // A throwing message is logged and reported as not completed.
    TakeLog();
    EXPECT_FALSE(InvokeStateMachineBehaviourMethod(*native, 23, animator, state, false, playable));
    EXPECT_TRUE(Logged("update refused"));
}

TEST_F(StateMachineScriptTest, AnAnimatorsClipEventReachesTheScriptsBesideItWithTheClipInformation)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    if (game->FindClass("AnimationModuleTests", "WholeEventReceiver") == nullptr)
        game->Register<WholeEventReceiver>("AnimationModuleTests", "WholeEventReceiver");
    animatorObject->get_gameObject()->AddComponent<WholeEventReceiver>();
    ::AnimationClip* clip = CreateObjectOfType<::AnimationClip>(kMemAnimation);
    ::AnimationEvent event;
    // The event lies at 0.5 s and the request below covers 0.25 s to 0.75 s, so it is well inside
    // the range and does not depend on how the ends are treated.
    event.time = 0.5f;
    event.functionName = "OnCue";
    clip->SetEvents(&event, 1);
    AnimatorStateInfo info;
    info.length = 2.0f;
    const AnimatorClipInfo clipInfo{static_cast<int32_t>(clip->GetInstanceID()), 0.75f};
    AnimationEventRequest request;
    request.previousTime = 0.25f;
    request.currentTime = 0.75f;
    request.stateInfo = &info;
    request.clipInfo = &clipInfo;
    // The clip itself finds the events in the range and sends them to the animator. The receiver
    // sits on the same object, so this covers the path from clip to script without playing a
    // controller.
    clip->DispatchEventsInRange(request, animator);
    mrt::Ref<VE::AnimationEvent> received = WholeEventReceiver::s_Received;
    WholeEventReceiver::s_Received = nullptr;
    // The clip is destroyed before the first ASSERT, because a failing one returns at once and
    // would leave the clip behind. The received event keeps its own copies of the numbers checked
    // below.
    DestroySingleObject(clip);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->m_Source, 2) << "an animator's event";
    EXPECT_EQ(received->m_AnimatorStateInfo.get_length(), 2.0f);
    EXPECT_EQ(received->m_AnimatorClipInfo.m_Weight, 0.75f);
}

// Root motion and a script's OnAnimatorMove ------------------------------------

class MoveTaker final : public VE::MonoBehaviour
{
    MRT_CLASS(MoveTaker, VE::MonoBehaviour)
public:
    // Static, so the count remains readable after the component has been destroyed. The test sets
    // it to 0 before use.
    static inline int s_Moves = 0;
    void OnAnimatorMove() { ++s_Moves; }
    static void Bind(mrt::ClassBuilder<MoveTaker>& c) { c.Method("OnAnimatorMove", &MoveTaker::OnAnimatorMove); }
};

TEST_F(AnimationModuleTest, AScriptsOnAnimatorMoveTakesTheRootMotionOverUntilItGoes)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    if (game->FindClass("AnimationModuleTests", "MoveTaker") == nullptr)
        game->Register<MoveTaker>("AnimationModuleTests", "MoveTaker");
    MoveTaker::s_Moves = 0;
    // One looping state walking the object one unit along x over its second.
    ::AnimationClip* walk = CreateObjectOfType<::AnimationClip>(kMemAnimation);
    AnimationCurveVector3 curve;
    curve.GetArray().push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
    curve.GetArray().push_back(KeyframeVector3(1, Vector3f(1, 0, 0)));
    walk->AddPositionCurve(curve, "");
    testing_controllers::ControllerInCode look({}, {{"Walk", 0, true}}, {}, {walk->GetInstanceID()});
    ::AnimatorController* controller = look.Create("Walker");
    ASSERT_NE(controller, nullptr);
    mrt::Ref<VE::GameObject> go = NewGameObject("Walker");
    ::Transform* body = static_cast<::GameObject*>(go->GetCachedPtr())->QueryComponent<::Transform>();
    // The object starts at 10 and not at the origin, so that motion added to the position can be
    // told from a position taken over from the clip.
    body->SetLocalPosition(Vector3f(10, 0, 0));
    mrt::Ref<VE::Animator> animator = go->AddComponent<VE::Animator>();
    ::Animator& native = *static_cast<::Animator*>(static_cast<::Object*>(animator->GetCachedPtr()));
    // Root motion is switched on directly in the native object, as the managed Animator used here
    // declares no setter for it.
    native.m_ApplyRootMotion = true;
    mrt::Ref<MoveTaker> taker = go->AddComponent<MoveTaker>();
    animator->set_runtimeAnimatorController(
        mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
    testing_controllers::DirectorAnimationFrame(0.25f);
    testing_controllers::DirectorAnimationFrame(0.25f);
    // Two frames of 0.25 s bring the state to 0.5 s. The script is called once in each, and while
    // it takes the callback the engine leaves the position alone, so x is still exactly 10.
    EXPECT_EQ(MoveTaker::s_Moves, 2) << "once a frame";
    EXPECT_EQ(body->GetLocalPosition().x, 10.0f) << "the script moves the object, or nothing does";

    // Once the component is gone, the engine moves the object itself again. The reference is
    // dropped as well so that no handle to the destroyed script stays in use.
    DestroyNow(taker);
    taker = nullptr;
    testing_controllers::DirectorAnimationFrame(0.25f);
    // The expected figure fits a curve that eases in and out, 3t^2 - 2t^3. It gives 0.5 at 0.5 s
    // and 0.84375 at 0.75 s, a step of 0.34375, where a straight line would give 0.25. The half
    // unit walked while the script had control is not made up for, otherwise x would be 10.84375.
    EXPECT_NEAR(body->GetLocalPosition().x, 10.34375f, 1e-4f) << "the built-in motion from 0.5 s to 0.75 s";
    // Taken down from user to used: the object with the animator first, then the controller, then
    // the clip the controller names by its ID.
    DestroyNow(go);
    DestroySingleObject(controller);
    DestroySingleObject(walk);
}
// A script that destroys its animator from the animator's own callbacks: the
// animator reads itself after each one, so the immediate destroy is refused
// there as in the other callbacks.
class AnimatorBreaker final : public VE::MonoBehaviour
{
    MRT_CLASS(AnimatorBreaker, VE::MonoBehaviour)
public:
    // Set by the test after the component is added. Until then it is null, so the callbacks should
    // not run before the assignment.
    mrt::Ref<VE::Animator> target;
    void OnAnimatorMove() { VE::Object::DestroyImmediate(target); }
    void OnAnimatorIK(int32_t) { VE::Object::DestroyImmediate(target); }
    static void Bind(mrt::ClassBuilder<AnimatorBreaker>& c)
    {
        c.Method("OnAnimatorMove", &AnimatorBreaker::OnAnimatorMove);
        c.Method("OnAnimatorIK", &AnimatorBreaker::OnAnimatorIK);
    }
};

TEST_F(AnimationModuleTest, DestroyingTheAnimatorInItsMoveOrIKCallbackIsRefused)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    if (game->FindClass("AnimationModuleTests", "AnimatorBreaker") == nullptr)
        game->Register<AnimatorBreaker>("AnimationModuleTests", "AnimatorBreaker");
    ::AnimationClip* still = CreateObjectOfType<::AnimationClip>(kMemAnimation);
    testing_controllers::ControllerInCode look({}, {{"Still", 0, true}}, {}, {still->GetInstanceID()});
    ::AnimatorController* controller = look.Create("Breakable");
    ASSERT_NE(controller, nullptr);
    // The two native entry points that lead to the script's OnAnimatorMove and OnAnimatorIK. They
    // are called directly, which lets the test read the animator straight after each callback
    // instead of after a whole frame.
    const std::function<void(::Animator&)> callbacks[] = {
        [](::Animator& animator) { animator.ApplyRootMotion(); },
        [](::Animator& animator) { animator.SendIKMessages(0); },
    };
    for (const auto& callback : callbacks)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject("Breakable");
        mrt::Ref<VE::Animator> animator = go->AddComponent<VE::Animator>();
        ::Animator& native = *static_cast<::Animator*>(static_cast<::Object*>(animator->GetCachedPtr()));
        // The ID is read beforehand because the native object could not be asked for it if the
        // callback had destroyed it. The check at the end looks the ID up in the registry and
        // compares addresses, without reading through the reference.
        const InstanceID id = native.GetInstanceID();
        animator->set_runtimeAnimatorController(
            mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
        // One frame runs before the breaker exists, so the animator has been through an update
        // with its controller and the callback below is the first chance for the script to act.
        testing_controllers::DirectorAnimationFrame(0.25f);
        go->AddComponent<AnimatorBreaker>()->target = animator;
        // Clears earlier messages so that the refusal found afterwards must come from this
        // callback and not from the previous round of the loop.
        TakeLog();
        callback(native);
        EXPECT_TRUE(Logged("Destroying components immediately is not permitted during physics trigger/contact, "
                           "animation event callbacks or OnValidate. You must use Destroy instead."));
        EXPECT_EQ(FindObjectInRegistry(id), &native) << "the animator outlives its callback";
        // The same animator can be destroyed with its object now that the callback is over. Each
        // round builds a fresh object, so the second callback does not depend on the first.
        DestroyNow(go);
    }
    DestroySingleObject(controller);
    DestroySingleObject(still);
}
} // namespace AnimationModuleTestsFile

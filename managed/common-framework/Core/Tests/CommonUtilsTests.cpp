/*
 * Exercises the framework's small helpers: delegate invocation, clamping, a static text table, and
 * components that act when they are added or updated. Most tests run on the shared engine fixture,
 * build a few game objects, and let adding a component trigger its wake-up code before they check
 * the objects and the captured log. Several helpers keep process-wide static state, so their tests
 * set it to a known value first, and where it would disturb later tests they put it back at the
 * end. Reading the log with Take empties it, while Count leaves it as it was.
 */
#include <cmath>

#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace CommonUtilsTestsFile
{

using TallowinCommonCore::Action;
using TallowinCommonCore::CommonUtils;
using TallowinCommonCore::PersistentRoot;
using TallowinCommonCore::StaticTextTable;
using TallowinCommonCore::UniformScaleCompensator;
using VezozEngine::Vector3;

namespace
{
    // Holds the addresses handed to the engine's keep-on-load hook. The hook is a plain function
    // pointer and can carry no context, so the record has to live outside the test.
    std::vector<void*> s_Kept;
    void Keep(::GameObject& root) { s_Kept.push_back(&root); }

    using CommonUtilsTest = CoreTest::Fixture;
}

TEST_F(CommonUtilsTest, SafeInvokeRunsEveryDelegateAndWarnsOnceForNull)
{
    std::vector<int> order;
    // The combined delegate must call its parts in the order they were combined, which the
    // recorded 1, 2 shows.
    mrt::Ref<Action> both = Action::Combine(Action::FromCallable([&] { order.push_back(1); }),
                                            Action::FromCallable([&] { order.push_back(2); }));
    CommonUtils::SafeInvoke(both);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    CommonUtils::SafeInvoke(nullptr);
    // Taking the entries also empties the log, so the later check for silence covers the
    // InvokeIfSet calls alone.
    std::vector<CoreTest::Entry> logged = Take();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, kLogTypeWarning);
    CommonUtils::InvokeIfSet(nullptr);
    CommonUtils::InvokeIfSet(both);
    EXPECT_TRUE(Take().empty());
    // Two entries come from SafeInvoke and two from InvokeIfSet; the null calls add none.
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(CommonUtilsTest, TheFormsWithArgumentsPassThemOnAndShareTheWarning)
{
    std::vector<std::string> got;
    CommonUtils::SafeInvokeWithArg(mrt::Action<int32_t>::FromCallable([&](int32_t v) { got.push_back(std::to_string(v)); }), 4);
    // The double is cut to an int before it is printed, so "x" and 2.0 are recorded as "x2".
    CommonUtils::SafeInvokeWithArgs(mrt::Action<mrt::Ref<mrt::String>, double>::FromCallable(
                                        [&](mrt::Ref<mrt::String> s, double d) { got.push_back(s->ToUtf8() + std::to_string(int(d))); }),
                                    mrt::Str("x"), 2.0);
    EXPECT_EQ(got, (std::vector<std::string>{"4", "x2"}));
    // The null delegate needs its full type here, since the argument type could not be deduced
    // from nullptr.
    CommonUtils::SafeInvokeWithArg(mrt::Ref<mrt::Action<int32_t>>(), 1);
    std::vector<CoreTest::Entry> logged = Take();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].text, CommonUtils::kNullActionWarning);
    using Doubler = mrt::Delegate<int32_t(int32_t)>;
    EXPECT_EQ(CommonUtils::InvokeIfSetWithArg(Doubler::FromCallable([](int32_t v) { return v * 2; }), 21), 42);
    // With no delegate to ask, the result is the return type's zero value rather than an error.
    EXPECT_EQ(CommonUtils::InvokeIfSetWithArg(mrt::Ref<Doubler>(), 21), 0);
    EXPECT_TRUE(Take().empty()) << "the quiet forms say nothing";
}

TEST_F(CommonUtilsTest, AnExceptionOfTheActionReachesTheCaller)
{
    // The null check is the only protection SafeInvoke gives: what the delegate itself throws is
    // passed on.
    mrt::Ref<Action> failing = Action::FromCallable([] { mrt::Throw<mrt::InvalidOperationException>("no"); });
    EXPECT_THROW(CommonUtils::SafeInvoke(failing), mrt::InvalidOperationException::Throwable);
}

TEST(CommonUtils, NonNegative)
{
    EXPECT_EQ(CommonUtils::NonNegative(-3.0f), 0.0f);
    EXPECT_EQ(CommonUtils::NonNegative(2.5f), 2.5f);
    // The sign bit is tested because -0.0f == 0.0f holds, so an equality check would accept either
    // zero. NaN equals nothing, itself included, and therefore needs isnan.
    EXPECT_FALSE(std::signbit(CommonUtils::NonNegative(-0.0f))) << "-0 becomes 0";
    EXPECT_TRUE(std::isnan(CommonUtils::NonNegative(std::nanf(""))));
}

TEST(StaticTextTable, CreatesItsTableOnFirstUseAndAnswersNullForAMiss)
{
    // Starts from no table at all, so that the lookup on the following line has to create it. The
    // miss and the creation are then checked separately.
    StaticTextTable::set_Entries(nullptr);
    EXPECT_FALSE(StaticTextTable::Get(mrt::Str("k")));
    ASSERT_TRUE(StaticTextTable::get_Entries());
    StaticTextTable::get_Entries()->Add(mrt::Str("k"), mrt::Str("v"));
    EXPECT_EQ(StaticTextTable::Get(mrt::Str("k"))->ToUtf8(), "v");
    EXPECT_FALSE(StaticTextTable::Get(nullptr));
    // The table is static and would otherwise carry "k" into later tests.
    StaticTextTable::set_Entries(nullptr);
}

TEST_F(CommonUtilsTest, OnlyTheFirstPersistentRootIsRenamedAndKept)
{
    s_Kept.clear();
    SetDontDestroyOnLoadFunction(&Keep);
    // The instance is static as well; one left by an earlier test would make both new roots count
    // as latecomers.
    PersistentRoot::Instance = nullptr;
    mrt::Ref<VezozEngine::GameObject> first = NewGameObject("First");
    mrt::Ref<VezozEngine::GameObject> second = NewGameObject("Second");
    // Adding the component runs its wake-up code at once, so the order of these two lines decides
    // which root becomes the instance.
    mrt::Ref<PersistentRoot> a = first->AddComponent<PersistentRoot>();
    mrt::Ref<PersistentRoot> b = second->AddComponent<PersistentRoot>();
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(a));
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(b));
    EXPECT_EQ(PersistentRoot::get_Instance(), a);
    EXPECT_EQ(first->get_name()->ToUtf8(), PersistentRoot::kPersistentName);
    EXPECT_EQ(second->get_name()->ToUtf8(), "Second");
    // The hook receives the native object, so the comparison uses the wrapper's native pointer.
    // One element means that the second root never reached the hook.
    EXPECT_EQ(s_Kept, (std::vector<void*>{first->GetCachedPtr()}));
    // Both are put back so that later tests neither append to the list nor find a root of this
    // test.
    SetDontDestroyOnLoadFunction(nullptr);
    PersistentRoot::Instance = nullptr;
}

TEST_F(CommonUtilsTest, TheCompensatorUndoesTheParentScaleUpToItsTarget)
{
    mrt::Ref<VezozEngine::GameObject> parent = NewGameObject("Parent");
    mrt::Ref<VezozEngine::GameObject> child = NewGameObject("Child");
    // False keeps the child's local values instead of its world placement, so its local scale is
    // still one when the compensator reads it.
    child->get_transform()->SetParent(parent->get_transform(), false);
    parent->get_transform()->set_localScale(Vector3(2.0f, 4.0f, 1.0f));
    mrt::Ref<UniformScaleCompensator> compensator = child->AddComponent<UniformScaleCompensator>();
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(compensator));
    EXPECT_EQ(Count(kLogTypeError, "no target"), 1u) << "enabled without a target";
    compensator->target = parent;
    compensator->LateUpdate();
    // Multiplied by the parent's (2, 4, 1), the child's (1, 0.5, 2) gives 2 on each axis: the
    // distortion is gone and the parent's x scale remains.
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3(1.0f, 0.5f, 2.0f));
    EXPECT_TRUE(compensator->get_applied());
    // The scale is set back by hand, so a second compensation would show as (1, 0.5, 2) again.
    child->get_transform()->set_localScale(Vector3::get_one());
    compensator->LateUpdate();
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3::get_one()) << "once per enable";

    // A zero factor cannot be divided out, so the call logs an error and leaves the scale
    // untouched.
    compensator->SetUniformScale(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Count(kLogTypeError, "zero"), 1u);
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3::get_one()) << "scale kept";
}

TEST_F(CommonUtilsTest, ACompensatorTargetOutsideTheAncestorsStopsAtTheTop)
{
    mrt::Ref<VezozEngine::GameObject> parent = NewGameObject("Parent");
    mrt::Ref<VezozEngine::GameObject> child = NewGameObject("Child");
    mrt::Ref<VezozEngine::GameObject> elsewhere = NewGameObject("Elsewhere");
    child->get_transform()->SetParent(parent->get_transform(), false);
    parent->get_transform()->set_localScale(Vector3(2.0f, 4.0f, 1.0f));
    mrt::Ref<UniformScaleCompensator> compensator = child->AddComponent<UniformScaleCompensator>();
    // The walk up the parents never meets this object and ends at the topmost one. The parent has
    // been taken into account by then, so the result equals that of the test above.
    compensator->target = elsewhere;
    EXPECT_NO_THROW(compensator->LateUpdate());
    EXPECT_EQ(child->get_transform()->get_localScale(), Vector3(1.0f, 0.5f, 2.0f));
}

namespace
{
    // Stands in for a game script that listens to animation events and writes down what arrives as
    // text.
    class EventReceiver final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(EventReceiver, VezozEngine::MonoBehaviour)
    public:
        // Static, so the test can read it without holding the component; it outlives the test and
        // has to be cleared before use.
        static inline std::vector<std::string> received;
        void OnAnimationEvent(mrt::Ref<mrt::Object> value) { received.push_back(value ? value->ToString()->ToUtf8() : "<null>"); }
        // Makes the method known to the runtime by name, with its parameter's name.
        static void Bind(mrt::ClassBuilder<EventReceiver>& c) { c.Method("OnAnimationEvent", &EventReceiver::OnAnimationEvent, {"value"}); }
    };
}

TEST_F(CommonUtilsTest, AnimationEventsGoToTheParentByDefault)
{
    static const bool s_Registered = [] {
        mrt::Registry::Get().FindAssembly("Game.dll")->Register<EventReceiver>("Game", "EventReceiver");
        return true;
    }();
    (void)s_Registered;
    // Cleared because the list is shared by all receivers of the process.
    EventReceiver::received.clear();
    mrt::Ref<VezozEngine::GameObject> parent = NewGameObject("Parent");
    parent->AddComponent<EventReceiver>();
    // The child gets no receiver of its own, so whatever is recorded must have gone through the
    // parent.
    mrt::Ref<VezozEngine::GameObject> child = NewGameObject("Child");
    child->get_transform()->SetParent(parent->get_transform(), false);
    mrt::Ref<TallowinCommonCore::AnimationEventForwarder> forwarder = child->AddComponent<TallowinCommonCore::AnimationEventForwarder>();
    ASSERT_EQ(forwarder->target, parent) << "defaulted at wake-up";
    // An integer and a string take the same route: the receiver gets an object and its ToString
    // gives "7" and "hit".
    forwarder->Forward(int32_t(7));
    forwarder->Forward(mrt::Ref<mrt::Object>(mrt::Str("hit")));
    EXPECT_EQ(EventReceiver::received, (std::vector<std::string>{"7", "hit"}));
    // Without a target the event is dropped silently; the list staying at two entries shows that 8
    // went nowhere.
    forwarder->target = nullptr;
    EXPECT_NO_THROW(forwarder->Forward(int32_t(8)));
    EXPECT_EQ(EventReceiver::received.size(), 2u);
}

TEST_F(CommonUtilsTest, TheBootstrapRunsOncePerProcess)
{
    // The flag lasts as long as the process, so it is cleared here for the first bootstrap to run
    // and again at the end for later tests.
    TallowinCommonCore::StartupBootstrap::done = false;
    mrt::Ref<VezozEngine::GameObject> first = NewGameObject("Boot");
    first->AddComponent<TallowinCommonCore::StartupBootstrap>();
    EXPECT_EQ(Count(kLogTypeError, "no prefab list"), 1u) << "without prefabs";
    EXPECT_TRUE(TallowinCommonCore::StartupBootstrap::done) << "and still done";
    mrt::Ref<VezozEngine::GameObject> second = NewGameObject("Boot2");
    second->AddComponent<TallowinCommonCore::StartupBootstrap>();
    // Count does not empty the log, so a total that is still one means that the second bootstrap
    // logged nothing new.
    EXPECT_EQ(Count(kLogTypeError, "no prefab list"), 1u) << "a later bootstrap does nothing";
    TallowinCommonCore::StartupBootstrap::done = false;
}

TEST_F(CommonUtilsTest, TheFirstFrameIsSampledAndTheStateLeftDisabled)
{
    namespace VE = VezozEngine;
    mrt::Ref<VE::Animation> animation = NewGameObject("Sampled")->AddComponent<VE::Animation>();
    mrt::Ref<VE::AnimationClip> clip = VE::AnimationClip::New();
    clip->set_legacy(true);
    clip->set_name(mrt::Str("slide"));
    // The curve rises from 3 at time 0 to 8 at time 1, so a sample of the first frame is
    // recognised by x = 3.
    clip->SetCurve(mrt::Str(""), mrt::TypeOf<VE::Transform>::Get()->GetTypeObject(), mrt::Str("localPosition.x"),
                   VE::AnimationCurve::Linear(0, 3, 1, 8));
    animation->AddClip(clip, mrt::Str("slide"));
    // Runs the same checks on both overloads, by name and by clip.
    for (int form = 0; form < 2; ++form)
    {
        // Moved back to zero each round; otherwise the 3 of the first form would let the second
        // pass without doing anything.
        animation->get_transform()->set_localPosition(VE::Vector3(0, 0, 0));
        if (form == 0)
            TallowinCommonCore::AnimationHelpers::SampleFirstFrame(animation, mrt::Str("slide"));
        else
            TallowinCommonCore::AnimationHelpers::SampleFirstFrame(animation, clip);
        EXPECT_FLOAT_EQ(animation->get_transform()->get_localPosition().x, 3.0f) << "form " << form;
        // Goes past the managed wrapper to the engine's own state, to see what the sampling leaves
        // behind: disabled, at full weight and at time 0.
        auto* state = static_cast<AnimationState*>(ScriptingObjectGetCachedPtr(animation->get_Item(mrt::Str("slide")).Get()));
        ASSERT_NE(state, nullptr);
        EXPECT_FALSE(state->GetEnabled());
        EXPECT_EQ(state->GetWeight(), 1.0f);
        EXPECT_EQ(state->GetTime(), 0.0);
    }
    EXPECT_THROW(TallowinCommonCore::AnimationHelpers::SampleFirstFrame(nullptr, mrt::Str("slide")),
                 mrt::Thrown<mrt::NullReferenceException>);
    // A name with no state fails the same way as a missing component, with a
    // NullReferenceException.
    EXPECT_THROW(TallowinCommonCore::AnimationHelpers::SampleFirstFrame(animation, mrt::Str("none")),
                 mrt::Thrown<mrt::NullReferenceException>);
}

}  // namespace CommonUtilsTestsFile

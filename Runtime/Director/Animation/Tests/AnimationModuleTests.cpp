/*
 * Checks how clip curves are written into the fields of a managed object, and how starting and
 * cleaning up the animation module registers and withdraws its bindings. The fixture takes down
 * the engine's own module and registrations for the length of a test and puts them back
 * afterwards, so each test starts the module itself if it needs it. The binding test logs its
 * calls into one shared list and compares their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Director/Animation/AnimatedPropertyEvaluator.h"
#include "Runtime/Director/Animation/AnimationModule.h"
#include "Runtime/Misc/GameObjectUtility.h"

// Named, not anonymous: the test program may be built as one unit.
namespace animation_module_tests
{
// A nested value type. The field ahead of weight gives weight an offset of its own, so a write
// that lost the inner offset would show up in before.
struct EvaluatedSettings
{
    int32_t before = 0;
    float weight = 0;
    static void Bind(mrt::ClassBuilder<EvaluatedSettings>& c)
    {
        // The registered names are what a curve's attribute is matched against, with a dot between
        // the outer and the inner field, as in "settings.weight".
        c.Field("before", &EvaluatedSettings::before);
        c.Field("weight", &EvaluatedSettings::weight);
    }
};

// Has one field of each kind under test: float and bool are written, the double binds but is not
// written, and the integer and the string do not bind.
class EvaluatedBehaviour : public mrt::Object
{
    MRT_CLASS(EvaluatedBehaviour, mrt::Object)
public:
    float speed = 0;
    EvaluatedSettings settings;
    bool visible = false;
    // Starts at 7 so that an unwanted write of the curve, which runs from 0 to 1, would be seen.
    double precise = 7.0;
    int32_t count = 0;
    mrt::Ref<mrt::String> label;
    static void Bind(mrt::ClassBuilder<EvaluatedBehaviour>& c)
    {
        c.Field("speed", &EvaluatedBehaviour::speed);
        c.Field("settings", &EvaluatedBehaviour::settings);
        c.Field("visible", &EvaluatedBehaviour::visible);
        c.Field("precise", &EvaluatedBehaviour::precise);
        c.Field("count", &EvaluatedBehaviour::count);
        c.Field("label", &EvaluatedBehaviour::label);
    }
};

void RegisterClasses()
{
    // The registry outlives the suite, so a repeated run in the same process must not register the
    // classes twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    mrt::Assembly& a = mrt::Registry::Get().AddAssembly("AnimationModuleTests.dll");
    a.Register<EvaluatedSettings>("AnimationModuleTests", "EvaluatedSettings").Serializable();
    a.Register<EvaluatedBehaviour>("AnimationModuleTests", "EvaluatedBehaviour");
}

// The keys are one second apart, so the slope to - from makes a straight line: Ramp(0, 10) reads 5
// at 0.5.
AnimationCurve Ramp(float from, float to)
{
    AnimationCurve curve;
    Keyframe first(0.0f, from), last(1.0f, to);
    first.outSlope = last.inSlope = to - from;
    first.inSlope = last.outSlope = to - from;
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

// A single key leaves no segment to interpolate, so the value must hold on both sides of 0.5.
AnimationCurve Constant(float value)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.5f, value));
    return curve;
}

class AnimationModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        behaviour = mrt::New<EvaluatedBehaviour>();
        // The engine's own module goes for the test and comes back after it.
        engineRegistrations = GetAnimationBindingRegistrations(engineRegistrationCount);
        engineModule = IsAnimationModuleLoaded();
        CleanupAnimationModule();
        SetAnimationBindingRegistrations(nullptr, 0);
        previous = GetIAnimation();
        SetIAnimation(nullptr);
        clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
    }
    void TearDown() override
    {
        DestroySingleObject(clip);
        // Stops whatever module the test started before the old state returns. The registrations
        // go back before the engine's module starts, since the start reads them, and it starts
        // again just when it was loaded before.
        CleanupAnimationModule();
        SetAnimationBindingRegistrations(engineRegistrations, engineRegistrationCount);
        SetIAnimation(previous);
        if (engineModule)
            InitializeAnimationModule();
    }
    void AddCurve(const AnimationCurve& curve, const char* attribute)
    {
        // The path is empty and the type is the same for these curves, so the attribute is what
        // picks the field.
        clip->AddFloatCurve(curve, "", GameObject::GetTypeStatic(), attribute);
    }

    IAnimation* previous = nullptr;
    const AnimationBindingRegistration* engineRegistrations = nullptr;
    size_t engineRegistrationCount = 0;
    bool engineModule = false;
    AnimationClip* clip = nullptr;
    static void SetUpTestSuite() { RegisterClasses(); }

    mrt::Ref<EvaluatedBehaviour> behaviour;
};

TEST_F(AnimationModuleTest, EvaluatorWritesFloatAndBoolFieldsOnly)
{
    AddCurve(Ramp(0, 10), "speed");
    AddCurve(Ramp(1, 3), "settings.weight");
    // Close to zero but not zero: the bool must stay false, so a plain test against 0 would fail
    // here.
    AddCurve(Constant(0.0005f), "visible");
    AddCurve(Ramp(0, 1), "precise");
    AddCurve(Ramp(0, 1), "count");
    AddCurve(Ramp(0, 1), "label");
    AddCurve(Ramp(0, 1), "missing");
    AddCurve(Ramp(0, 1), "settings.missing");

    // Of the eight curves four bind. The integer, the string and the two missing names are dropped
    // without making the creation fail.
    AnimatedPropertyEvaluator* evaluator = CreateAnimatedPropertyEvaluator(*clip, behaviour.Get());
    // speed, settings.weight, visible and the double, which binds unwritten.
    EXPECT_EQ(evaluator->GetBoundCount(), 4u);
    // Halfway along, speed reads 5 and the nested weight reads 1 + 0.5 x 2 = 2.
    evaluator->Evaluate(behaviour.Get(), 0.5f);
    EXPECT_FLOAT_EQ(behaviour->speed, 5.0f);
    EXPECT_FLOAT_EQ(behaviour->settings.weight, 2.0f) << "outer offset + inner offset - 16";
    EXPECT_EQ(behaviour->settings.before, 0);
    EXPECT_FALSE(behaviour->visible);
    EXPECT_EQ(behaviour->precise, 7.0);
    EXPECT_EQ(behaviour->count, 0);
    evaluator->Evaluate(behaviour.Get(), 1.0f);
    EXPECT_FLOAT_EQ(behaviour->speed, 10.0f) << "written every evaluation";
    // A null target is ignored, and the object written before keeps its 10.
    evaluator->Evaluate(nullptr, 0.0f);
    EXPECT_FLOAT_EQ(behaviour->speed, 10.0f);
    DestroyAnimatedPropertyEvaluator(evaluator);
}

TEST_F(AnimationModuleTest, OneKeyCurvesWriteTheirValueAtEveryTime)
{
    AddCurve(Constant(0.5f), "visible");
    AddCurve(Constant(4.0f), "speed");
    AnimatedPropertyEvaluator* evaluator = CreateAnimatedPropertyEvaluator(*clip, behaviour.Get());
    // Times before, at and after the only key. The fields are cleared each round so that a value
    // left from the last one cannot pass.
    for (float time : {-100.0f, 0.0f, 0.5f, 3.0f})
    {
        behaviour->speed = 0;
        behaviour->visible = false;
        evaluator->Evaluate(behaviour.Get(), time);
        EXPECT_EQ(behaviour->speed, 4.0f) << time;
        EXPECT_TRUE(behaviour->visible) << time;
    }
    DestroyAnimatedPropertyEvaluator(evaluator);
}

TEST_F(AnimationModuleTest, ModuleMakesEvaluatorsForClipsOnly)
{
    InitializeAnimationModule();
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(animation, nullptr);
    // Starting the module also installs the function that builds clip binding sets; the clean-up
    // takes it away again, as a later test checks.
    EXPECT_EQ(GetClipBindingSetBuilder(), &BuildClipBindingSet);
    AddCurve(Ramp(0, 10), "speed");
    GameObject* go = CreateGameObject("Holder", true, 0, "Transform", nullptr);
    // An object that is not a clip, or no object, gives null instead of an evaluator.
    EXPECT_EQ(animation->CreateAnimatedPropertyEvaluator(go, behaviour.Get()), nullptr);
    EXPECT_EQ(animation->CreateAnimatedPropertyEvaluator(nullptr, behaviour.Get()), nullptr);
    IAnimatedPropertyEvaluator* evaluator = animation->CreateAnimatedPropertyEvaluator(clip, behaviour.Get());
    ASSERT_NE(evaluator, nullptr);
    evaluator->Evaluate(behaviour.Get(), 0.25f);
    EXPECT_FLOAT_EQ(behaviour->speed, 2.5f);
    // Takes the pointer by reference and clears it, so the second call below gets null and has to
    // do nothing.
    animation->DestroyAnimationData(evaluator);
    EXPECT_EQ(evaluator, nullptr);
    animation->DestroyAnimationData(evaluator);
    DestroyObjectHighLevel(go, true);
}

// One log for the bindings and the create and destroy functions. A test that compares it has to
// clear it first.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Records what the cache asks of a module's binding.
class RecordingBinding final : public FloatPropertyAnimationBinding
{
public:
    // Offers one property whose getter and setter use the static value and ignore the object, so
    // the test can see reads and writes without a real camera field.
    RecordingBinding() { m_Properties.AddProperty("m_Glow", &kAnimationFloatValue, &Get, &Set); }
    static inline float s_Value = 0;
    static float Get(Object&) { return s_Value; }
    static void Set(Object&, float value) { s_Value = value; }

    // Like the other overrides, logs the call and hands it on to the base, so the binding still
    // works while it is watched.
    float GetFloatValue(const BoundCurve& bound) const override
    {
        Calls().push_back("read");
        return FloatPropertyAnimationBinding::GetFloatValue(bound);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Calls().push_back("write");
        FloatPropertyAnimationBinding::SetFloatValue(bound, value);
    }
    bool GenerateBinding(const char* name, bool pptrCurve, GenericBinding& binding) const override
    {
        Calls().push_back("generate");
        return FloatPropertyAnimationBinding::GenerateBinding(name, pptrCurve, binding);
    }
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        Calls().push_back("bind");
        return FloatPropertyAnimationBinding::BindValue(target, binding, bound);
    }
};

RecordingBinding* s_Binding = nullptr;
void CreateRecordingBinding()
{
    Calls().push_back("create");
    // Registering needs the animation interface, so the module has to be published before the
    // create functions run.
    if (IAnimation* animation = GetIAnimation())
    {
        s_Binding = new RecordingBinding();
        animation->RegisterAnimationBinding(Camera::GetTypeStatic(), 20, s_Binding);
    }
}
void DestroyRecordingBinding()
{
    Calls().push_back("destroy");
    // Withdraws the binding by registering null under the same type and ID. This comes before the
    // delete, so the cache is not left with a dead pointer.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(Camera::GetTypeStatic(), 20, nullptr);
    delete s_Binding;
    s_Binding = nullptr;
}
void CreateSecond() { Calls().push_back("create second"); }
void DestroySecond() { Calls().push_back("destroy second"); }

TEST_F(AnimationModuleTest, StartRegistersTheBindingsAndCleanUpWithdrawsThemInReverse)
{
    Calls().clear();
    const AnimationBindingRegistration table[] = {{&CreateRecordingBinding, &DestroyRecordingBinding},
                                                  {&CreateSecond, &DestroySecond}};
    SetAnimationBindingRegistrations(table, 2);
    InitializeAnimationModule();
    // The second start has to do nothing: the log below holds each create call once.
    InitializeAnimationModule();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"create", "create second"})) << "once per start";

    GameObject* go = CreateGameObject("Eye", true, 0, "Transform", "Camera", nullptr);
    GenericBinding glow;
    // Asks the registered bindings for the name, which logs "generate". The ID 20 in the result
    // shows that this binding answered.
    GetGenericBindingCache().CreateBinding("", Camera::GetTypeStatic(), PPtr<Object>(), "m_Glow", false, glow);
    EXPECT_EQ(glow.customType, 20);
    BoundCurve bound;
    ASSERT_NE(GetGenericBindingCache().BindValue(glow, *go, bound), nullptr);
    RecordingBinding::s_Value = 2;
    // The value reaches the test through the binding: 2 is read back here, and the 5 set next
    // lands in s_Value.
    EXPECT_EQ(GetBoundCurveFloat(bound), 2.0f);
    SetBoundCurveFloat(bound, 5.0f);
    EXPECT_EQ(RecordingBinding::s_Value, 5.0f);

    CleanupAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetClipBindingSetBuilder(), nullptr);
    // The whole life in order. The destroy functions run last to first, so what was registered
    // later goes before what it may build on.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"create", "create second", "generate", "bind", "read", "write",
                                                 "destroy second", "destroy"}));
    EXPECT_EQ(s_Binding, nullptr);
    DestroyObjectHighLevel(go, true);
}

TEST_F(AnimationModuleTest, TheEnginesModuleStartRegistersEveryModulesBinding)
{
    // SetUp removed the engine's registrations, so they are put back here for a real start.
    SetAnimationBindingRegistrations(engineRegistrations, engineRegistrationCount);
    InitializeAnimationModule();
    GenericBindingCache& cache = GetGenericBindingCache();
    // Blend shapes, renderer, renderer materials, sprites, scripts, lights,
    // shadows and sorting, particle systems, rect transforms, cameras.
    for (int id : {20, 21, 22, 23, 24, 25, 26, 27, 28, 37})
        EXPECT_NE(cache.GetCustomBinding(id), nullptr) << id;
    // The IDs between the two used groups must stay empty, so a binding registered under a wrong
    // number is noticed.
    for (int id = 29; id < 37; ++id)
        EXPECT_EQ(cache.GetCustomBinding(id), nullptr) << id;

    // A second start after the clean-up registers them all again.
    CleanupAnimationModule();
    // The clean-up withdrew the bindings but must leave the registration table in place, or this
    // start would have nothing to run.
    InitializeAnimationModule();
    for (int id : {20, 21, 22, 23, 24, 25, 26, 27, 28, 37})
        EXPECT_NE(GetGenericBindingCache().GetCustomBinding(id), nullptr) << id;
}
} // namespace animation_module_tests

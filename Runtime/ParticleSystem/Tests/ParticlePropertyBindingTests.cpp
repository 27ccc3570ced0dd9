// Animated particle properties: the binding's registration with the
// animation module (a test double), its table of 339 names, resolving and
// binding names, and what a write does to each kind of property, read back
// through the binding as a clip would.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

namespace ParticlePropertyBindingTestsFile
{
// Takes the place of the animation module and does nothing but note each call. A registration and
// its withdrawal both arrive through the same method, and the withdrawal is the entry whose
// binding is null.
struct RecordingAnimationModule : IAnimation
{
    struct Registration
    {
        const RuntimeTypeRecord* type;
        int kind;
        IAnimationBinding* binding;
    };
    // In call order, and not cleared between steps of a test. SetUp leaves one entry, and each
    // later destroy of a live binding adds one with a null binding while this double is installed.
    std::vector<Registration> registrations;
    void RegisterAnimationBinding(const RuntimeTypeRecord* type, int kind, IAnimationBinding* binding) override
    {
        registrations.push_back({type, kind, binding});
    }
};

class ParticlePropertyBindingTest : public ParticleSystemTest
{
protected:
    // The order matters. The binding that already exists is destroyed while the earlier module is
    // still installed, so its withdrawal goes there and not into the recorded list. Only then is
    // the double put in place and a fresh binding made, which leaves exactly one recorded
    // registration.
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        previous = GetIAnimation();
        DestroyParticleSystemPropertyBinding();
        SetIAnimation(&module);
        CreateParticleSystemPropertyBinding();
        ASSERT_NE(GetParticleSystemPropertyBinding(), nullptr);
        system = &MakeSystem();
    }
    // Mirrors SetUp. The binding is withdrawn while the double is still installed, then the
    // earlier module comes back and gets a binding of its own. The double is a member and dies
    // with the fixture, so it must not stay installed, and tests without this fixture rely on the
    // binding made here.
    void TearDown() override
    {
        DestroyParticleSystemPropertyBinding();
        SetIAnimation(previous);
        CreateParticleSystemPropertyBinding();
        ParticleSystemTest::TearDown();
    }
    const ParticleSystemPropertyBinding& Binding() const { return *GetParticleSystemPropertyBinding(); }
    // Goes the two steps a clip takes: the name becomes a generic binding, which is then attached
    // to the fixture's system. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value, so on failure the name is reported and the caller still gets a binding
    // back.
    BoundCurve Bind(const char* name)
    {
        GenericBinding generic;
        BoundCurve bound;
        EXPECT_TRUE(Binding().GenerateBinding(name, false, generic)) << name;
        EXPECT_NE(Binding().BindValue(*system, generic, bound), nullptr) << name;
        return bound;
    }
    // Binds anew on each call, as Write does, so a value read back can only have come through the
    // system and not through a kept binding.
    float Read(const char* name) { return Binding().GetFloatValue(Bind(name)); }
    void Write(const char* name, float value) { Binding().SetFloatValue(Bind(name), value); }
    // Reaches the module data directly, past the binding, to set starting values and to see what a
    // write really stored.
    ParticleSystemModules& Modules() { return system->GetModules(); }

    // The module found at SetUp, borrowed and put back by TearDown.
    IAnimation* previous = nullptr;
    RecordingAnimationModule module;
    ParticleSystem* system = nullptr;
};

// Uses no fixture, so the engine's own module is installed here and not the double.
TEST(ParticlePropertyBinding, TheEnginesAnimationModuleHoldsTheBindingUnderKind27)
{
    ASSERT_NE(GetIAnimation(), nullptr) << "the engine starts the animation module";
    ASSERT_NE(GetParticleSystemPropertyBinding(), nullptr);
    EXPECT_EQ(GetGenericBindingCache().GetCustomBinding(kParticleSystemBindingKind), GetParticleSystemPropertyBinding());
}

// Through the engine's own animation path: a legacy clip built in code
// drives the start size of the system on its object.
TEST_F(ParticleSystemTest, AClipAnimatesTheStartSizeOfASystem)
{
    ParticleSystem& system = MakeSystem("Burst");
    GameObject& go = system.GetGameObject();
    // Added to the same object as the particle system, because the clip's curve below has an empty
    // path and so targets the object that plays it.
    Animation* animation = static_cast<Animation*>(AddComponent(go, Animation::GetTypeStatic(), nullptr, nullptr));
    ASSERT_NE(animation, nullptr);
    // Starts away from 3.5, so the value checked at the end can only come from the clip.
    system.GetModules().initial.startSize.Reset(MinMaxCurveMode::Constant, 1.0f);

    AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
    clip->SetName("Grow");
    // The Animation component plays legacy clips only.
    clip->SetLegacy(true);
    AnimationCurve size;
    // Two keys of equal value make the curve flat, so the result does not depend on the time at
    // which Sample lands.
    size.AddKey(Keyframe(0.0f, 3.5f));
    size.AddKey(Keyframe(1.0f, 3.5f));
    clip->SetCurve("", ParticleSystem::GetTypeStatic(), ScriptPPtr(), "InitialModule.startSize.scalar", &size);
    animation->AddClip(clip, "Grow");
    ASSERT_TRUE(animation->Play("Grow", 0));
    // Applies the playing clip at once, without waiting for a frame update.
    animation->Sample();
    EXPECT_EQ(system.GetModules().initial.startSize.GetScalar(), 3.5f);
    EXPECT_EQ(system.GetModules().initial.startSize.GetMode(), MinMaxCurveMode::Constant);
    // The component goes first, since it still refers to the clip.
    DestroyObjectHighLevel(animation, true);
    DestroySingleObject(clip);
}

TEST_F(ParticlePropertyBindingTest, OneBindingRegistersForParticleSystemUnderKind27AndWithdrawsOnCleanup)
{
    // A count of one also shows that SetUp's own destroy was not recorded here.
    ASSERT_EQ(module.registrations.size(), 1u);
    EXPECT_EQ(module.registrations[0].type, ParticleSystem::GetTypeStatic());
    EXPECT_EQ(module.registrations[0].kind, kParticleSystemBindingKind);
    EXPECT_EQ(module.registrations[0].binding, GetParticleSystemPropertyBinding());
    // A second start makes no second binding.
    CreateParticleSystemPropertyBinding();
    EXPECT_EQ(module.registrations.size(), 1u);

    // Withdrawal is a second call with the same kind and a null binding, so the module keeps no
    // pointer to the destroyed object.
    DestroyParticleSystemPropertyBinding();
    EXPECT_EQ(GetParticleSystemPropertyBinding(), nullptr);
    ASSERT_EQ(module.registrations.size(), 2u);
    EXPECT_EQ(module.registrations[1].kind, kParticleSystemBindingKind);
    EXPECT_EQ(module.registrations[1].binding, nullptr);
}

TEST_F(ParticlePropertyBindingTest, WithoutAnAnimationModuleNoBindingExists)
{
    // Destroyed while the double is still installed, which records the second entry. With no
    // module, the create that follows makes nothing, and TearDown then destroys when no binding
    // exists, so that call has to be harmless.
    DestroyParticleSystemPropertyBinding();
    SetIAnimation(nullptr);
    CreateParticleSystemPropertyBinding();
    EXPECT_EQ(GetParticleSystemPropertyBinding(), nullptr);
    EXPECT_EQ(module.registrations.size(), 2u) << "only the first registration and its withdrawal";
}

TEST_F(ParticlePropertyBindingTest, TheTableHoldsEveryNameUnderItsZlibCrcSortedAsSignedKeys)
{
    size_t count = 0;
    const ParticlePropertyDefinition* rows = GetParticlePropertyDefinitions(count);
    ASSERT_EQ(count, 339u);
    const dynamic_array<ParticlePropertyEntry>& table = Binding().GetTable();
    ASSERT_EQ(table.size(), 339u);
    // Strictly less, so the loop proves two things: the order, and that no two names share a hash.
    // Keys are signed, so a hash with its top bit set, such as 0x80000000, is negative and sorts
    // before 0x00000001.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].key, table[i].key) << "entries " << i - 1 << " and " << i;

    // One count per module in the order of the enum, adding up to 339. A new property changes its
    // module's count and the total, and a new module needs an entry here because the loop below
    // indexes this array by module.
    const std::size_t expectedPerModule[] = {12, 12, 11, 9, 33, 2, 54, 8, 3, 30, 10,
                                             25, 9,  7,  37, 9, 7, 28, 2, 8, 23};
    std::size_t perModule[size_t(ParticlePropertyModule::Count)] = {};
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticlePropertyDefinition& row = rows[i];
        names.insert(row.name);
        ++perModule[size_t(row.module)];
        // Computed with zlib itself, so the table's keys are checked against an independent
        // source. The result passes through a 32-bit unsigned type before becoming signed because
        // uLong may be 64 bits wide.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(row.name), uInt(std::strlen(row.name)));
        const ParticlePropertyEntry* entry = Binding().Find(std::int32_t(std::uint32_t(crc)));
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->index, row.index) << row.name;
        EXPECT_EQ(entry->valueType, row.valueType) << row.name;
        const bool isFlag = std::strstr(row.name, ".enabled") != nullptr;
        // Holds in one direction only: a name with ".enabled" must be a bool, while a bool may
        // have another name.
        EXPECT_TRUE(!isFlag || row.valueType == &kAnimationBoolValue) << row.name;
    }
    // A set drops duplicates, so the full size proves that the names are distinct.
    EXPECT_EQ(names.size(), 339u);
    for (size_t m = 0; m < size_t(ParticlePropertyModule::Count); ++m)
        EXPECT_EQ(perModule[m], expectedPerModule[m]) << "module " << m;
    EXPECT_EQ(rows[0].name, std::string("ClampVelocityModule.enabled"));
}

TEST_F(ParticlePropertyBindingTest, NamesResolveExactlyAndTheHashIsStoredEitherWay)
{
    GenericBinding generic;
    EXPECT_TRUE(Binding().GenerateBinding("InitialModule.startSize.scalar", false, generic));
    EXPECT_EQ(generic.attribute, AnimationPropertyNameHash("InitialModule.startSize.scalar"));
    // The reference flag is not looked at when resolving.
    EXPECT_TRUE(Binding().GenerateBinding("InitialModule.startSize.scalar", true, generic));
    // Near misses: a name without its last part, one in lower case, an empty one, and two that are
    // not in the table.
    for (const char* name : {"InitialModule.startSize", "initialmodule.startsize.scalar", "", "ParticleSystem.looping",
                             "SubModule.enabled"})
    {
        // A fresh binding for each name, so the hash checked below cannot be left over from the
        // name before.
        GenericBinding miss;
        EXPECT_FALSE(Binding().GenerateBinding(name, false, miss)) << name;
        EXPECT_EQ(miss.attribute, AnimationPropertyNameHash(name)) << name;
    }
}

TEST_F(ParticlePropertyBindingTest, ObjectReferenceCurvesAndUnknownKeysStayQuiet)
{
    // Made before the first call, so that it catches any message from all the calls below.
    GfxLogCapture log;
    GenericBinding generic;
    ASSERT_TRUE(Binding().GenerateBinding("looping", true, generic));
    // Set by hand to mark the curve as one of object references, which BindValue turns down with
    // null although the name resolved.
    generic.isPPtrCurve = 1;
    BoundCurve bound;
    EXPECT_EQ(Binding().BindValue(*system, generic, bound), nullptr);
    EXPECT_EQ(Binding().GetPPtrValue(bound), 0);
    Binding().SetPPtrValue(bound, 42);

    // A bound curve whose key the table lacks: reads 0 and writes nothing.
    GenericBinding missing;
    EXPECT_FALSE(Binding().GenerateBinding("EmissionModule.rate.scalar", false, missing));
    EXPECT_EQ(Binding().BindValue(*system, missing, bound), nullptr);
    // BindValue gave null, so the target is filled in by hand. The read and the write then have a
    // live system to work on.
    bound.targetObject = system;
    // Remembered first, so that a stray write of 99 would show.
    const float rate = Modules().emission.data.rateOverTime.GetScalar();
    EXPECT_EQ(Binding().GetFloatValue(bound), 0.0f);
    Binding().SetFloatValue(bound, 99.0f);
    EXPECT_EQ(Modules().emission.data.rateOverTime.GetScalar(), rate);
    EXPECT_TRUE(Binding().SerializedPropertyPathToCurveAttribute(*system, "anything").empty());
    EXPECT_TRUE(Binding().CurveAttributeToSerializedPath(bound).empty());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ParticlePropertyBindingTest, MainSettingsFlagsAndClamps)
{
    // Flags go by distance from zero, not by sign or rounding: 0.0005 counts as false and -0.5 as
    // true. The smallest value written in EveryNameReachesAFieldOfItsOwn, 0.002, already counts as
    // true, so the limit lies between 0.0005 and 0.002.
    Write("looping", 0.0005f);
    EXPECT_FALSE(system->GetLooping());
    EXPECT_EQ(Read("looping"), 0.0f);
    Write("looping", -0.5f);
    EXPECT_TRUE(system->GetLooping());
    EXPECT_EQ(Read("looping"), 1.0f);

    Write("simulationSpeed", 250.0f);
    EXPECT_EQ(Read("simulationSpeed"), 100.0f);
    Write("simulationSpeed", -1.0f);
    EXPECT_EQ(Read("simulationSpeed"), 0.0f);

    Write("startDelay", 1.5f);
    EXPECT_EQ(Read("startDelay"), 1.5f);
    EXPECT_EQ(system->GetStartDelayCurve().GetScalar(), 1.5f);
}

TEST_F(ParticlePropertyBindingTest, CurveScalarsKeepTheModeAndTakeTheirClamp)
{
    InitialModule& initial = Modules().initial;
    // The scalar starts below the lower limit on purpose. Writing -3 to the minimum stores 0.0001
    // there and lifts the scalar from -1 to 0.0001 as well.
    initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, -1.0f);
    Write("InitialModule.startLifetime.minScalar", -3.0f);
    EXPECT_EQ(Read("InitialModule.startLifetime.minScalar"), 0.0001f);
    EXPECT_EQ(initial.startLifetime.GetScalar(), 0.0001f) << "the scalar is raised with it";
    EXPECT_EQ(initial.startLifetime.GetMode(), MinMaxCurveMode::TwoConstants);

    initial.startSize.Reset(MinMaxCurveMode::Constant, 1.0f);
    Write("InitialModule.startSize.scalar", 2.5f);
    EXPECT_EQ(initial.startSize.GetMode(), MinMaxCurveMode::Constant);
    EXPECT_EQ(initial.startSize.Evaluate(0.5f, 0.5f), 2.5f);

    // A keyed curve keeps its keys and its polynomial follows the scalar.
    initial.gravityModifier.Reset(MinMaxCurveMode::Curve, 1.0f);
    const int keys = initial.gravityModifier.GetMaxCurve().GetKeyCount();
    Write("InitialModule.gravityModifier.scalar", 4.0f);
    EXPECT_EQ(initial.gravityModifier.GetMode(), MinMaxCurveMode::Curve);
    EXPECT_EQ(initial.gravityModifier.GetMaxCurve().GetKeyCount(), keys);
    // Compared with IsConvertible and not with true, because only some key layouts can be turned
    // into the polynomial form. The flag has to match the curve in either case.
    EXPECT_EQ(initial.gravityModifier.IsPolynomialValid(), TwoSegmentPolynomial::IsConvertible(initial.gravityModifier.GetMaxCurve()));
    // The curve's value is multiplied by the scalar. If the polynomial had kept the old scalar of
    // 1, this would come out four times too small.
    EXPECT_FLOAT_EQ(initial.gravityModifier.Evaluate(1.0f, 0.0f), 4.0f * initial.gravityModifier.GetMaxCurve().Evaluate(1.0f));

    Write("InitialModule.randomizeRotationDirection", 1.7f);
    EXPECT_EQ(Read("InitialModule.randomizeRotationDirection"), 1.0f);
    Write("InitialModule.startRotation.scalar", 1e6f);
    EXPECT_EQ(Read("InitialModule.startRotation.scalar"), 1745.3292236328125f);
    Write("InitialModule.startColor.maxColor.g", 0.25f);
    EXPECT_EQ(initial.startColor.maxColor.g, 0.25f);
    EXPECT_EQ(Read("InitialModule.startColor.maxColor.g"), 0.25f);
}

// Written then read back, with what the other properties of the module
// held before (set by other means).
TEST_F(ParticlePropertyBindingTest, WritesClampAsTheirPropertyListSays)
{
    struct Case
    {
        const char* name;
        float written;
        float read;
        // Runs after the reset and before the write; null when the defaults will do.
        std::function<void(ParticleSystemModules&)> before;
    };
    // Integers are clamped and lose their fraction: a burst count of 12.7 gives 8, and 3.9 gives
    // 3. Flags do not share one rule: 0.0005 clears NoiseModule.enabled but leaves
    // NoiseModule.damping reading 1. Where a row sets a value first, it is the opposite of the
    // expected result or a neighbouring component out of range.
    const Case cases[] = {
        {"EmissionModule.m_BurstCount", 12.7f, 8.0f, nullptr},
        {"EmissionModule.m_BurstCount", -1.0f, 0.0f, nullptr},
        {"EmissionModule.m_BurstCount", 3.9f, 3.0f, nullptr},
        {"EmissionModule.m_Bursts.Array.data[2].cycleCount", 2.6f, 2.0f, nullptr},
        {"EmissionModule.m_Bursts.Array.data[0].probability", 1.5f, 1.0f, nullptr},
        {"EmissionModule.m_Bursts.Array.data[0].repeatInterval", 0.0f, 0.0001f, nullptr},
        {"EmissionModule.m_Bursts.Array.data[7].time", -2.0f, 0.0f, nullptr},
        {"EmissionModule.m_Bursts.Array.data[5].countCurve.minScalar", -4.0f, 0.0f, nullptr},
        {"EmissionModule.rateOverTime.scalar", 2e7f, 10000000.0f, nullptr},
        {"NoiseModule.damping", 0.0005f, 1.0f, nullptr},
        {"NoiseModule.enabled", 0.0005f, 0.0f, [](ParticleSystemModules& m) { m.noise.enabled = true; }},
        {"NoiseModule.octaveScale", 0.5f, 1.0f, nullptr},
        {"NoiseModule.octaveScale", 9.0f, 4.0f, nullptr},
        {"NoiseModule.frequency", 0.0f, 0.0001f, nullptr},
        {"ShapeModule.angle", 120.0f, 90.0f, nullptr},
        {"ShapeModule.arc.value", -10.0f, 0.0f, nullptr},
        {"ShapeModule.boxThickness.x", 0.5f, 0.5f, [](ParticleSystemModules& m) { m.shape.boxThickness.y = 3.0f; }},
        {"ColorBySpeedModule.range.x", 5.0f, 5.0f, [](ParticleSystemModules& m) { m.colorBySpeed.range.y = -2.0f; }},
        {"CollisionModule.collidesWithDynamic", 0.4f, 1.0f, [](ParticleSystemModules& m) { m.collision.collidesWithDynamic = false; }},
        {"CollisionModule.collidesWithDynamic", 0.0f, 0.0f, nullptr},
        {"UVModule.fps", 0.0f, 0.0001f, nullptr},
        {"UVModule.frameOverTime.scalar", 1.0f, 0.99989998340606689f, nullptr},
        {"CollisionModule.m_Bounce.minScalar", 3.0f, 2.0f, nullptr},
        {"ShapeModule.m_MeshMaterialIndex", -4.0f, 0.0f, nullptr},
        {"ShapeModule.m_MeshMaterialIndex", 2.9f, 2.0f, nullptr},
        {"ShapeModule.radius.value", 0.0f, 0.0001f, nullptr},
        {"TriggerModule.radiusScale", -1.0f, 0.0001f, nullptr},
        {"TrailModule.lifetime.scalar", 3.0f, 1.0f, nullptr},
        {"LightsModule.ratio", 1.5f, 1.0f, nullptr},
        {"LightsModule.intensityCurve.minScalar", -1.0f, 0.0f, nullptr},
        {"ClampVelocityModule.magnitude.scalar", -1.0f, 0.0f, nullptr},
        {"ClampVelocityModule.drag.scalar", 2e5f, 100000.0f, nullptr},
        {"InheritVelocityModule.m_Curve.minScalar", -2e5f, -100000.0f, nullptr},
        {"ExternalForcesModule.multiplier", -7.5f, -7.5f, nullptr},
        {"VelocityModule.speedModifier.scalar", -3.0f, -3.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        // Each row starts from the defaults, so neither a value nor a clamp from the row before
        // can carry over.
        Modules().Reset();
        if (c.before)
            c.before(Modules());
        Write(c.name, c.written);
        EXPECT_EQ(Read(c.name), c.read) << c.name << " written with " << c.written;
    }

    // The table reads back only the component it wrote. Here the neighbour is checked: writing x
    // also brings y into range, from 3 to 1 for the box thickness and from -2 to 0 for the speed
    // range.
    Modules().Reset();
    Modules().shape.boxThickness.y = 3.0f;
    Write("ShapeModule.boxThickness.x", 0.5f);
    EXPECT_EQ(Modules().shape.boxThickness.y, 1.0f);
    Modules().colorBySpeed.range.y = -2.0f;
    Write("ColorBySpeedModule.range.x", 5.0f);
    EXPECT_EQ(Modules().colorBySpeed.range.y, 0.0f);
}

// Bursts out of use are kept cleared with no repeat interval: animating the
// count brings them in with a usable one.
TEST_F(ParticlePropertyBindingTest, BurstsBroughtIntoUseByTheCountRepeatWithAPause)
{
    ParticleSystemEmissionData& data = Modules().emission.data;
    data.burstCount = 1;
    for (int i = 1; i < ParticleSystemEmissionData::kMaxBursts; ++i)
        data.bursts[i].Clear();
    // Raises the count from 1 to 3, so bursts 1 and 2 come into use and have their interval lifted
    // from 0 to at least 0.0001, while burst 3 keeps its 0.
    Write("EmissionModule.m_BurstCount", 3.0f);
    EXPECT_EQ(data.burstCount, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(data.bursts[i].repeatInterval, 0.0001f) << "burst " << i;
    EXPECT_EQ(data.bursts[3].repeatInterval, 0.0f) << "bursts out of use stay as they were";
}

TEST_F(ParticlePropertyBindingTest, ANaNPassesTheClampsAndNoIntegerTakesIt)
{
    // Each ordered comparison with NaN is false, so a clamp built from such comparisons lets it
    // through unchanged.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* name : {"ShapeModule.angle", "simulationSpeed", "InitialModule.startSize.scalar", "NoiseModule.frequency",
                             "EmissionModule.m_Bursts.Array.data[1].repeatInterval"})
    {
        Write(name, nan);
        // NaN is unequal even to itself, so EXPECT_EQ could not check this.
        EXPECT_TRUE(std::isnan(Read(name))) << name;
    }
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so these cases
    // must be settled before the cast: NaN becomes 0 and 3e10 becomes the largest int32.
    Write("EmissionModule.m_BurstCount", nan);
    EXPECT_EQ(Read("EmissionModule.m_BurstCount"), 0.0f);
    Write("ShapeModule.m_MeshMaterialIndex", 3e10f);
    // Looks at the field itself, because 2147483647 has no exact float and a read through the
    // binding would be rounded.
    EXPECT_EQ(Modules().shape.m_MeshMaterialIndex, std::numeric_limits<std::int32_t>::max());
}

// Every name reaches a field of its own: distinct values written to all 339
// read back unchanged (flags as 1, integers truncated), so no two names
// share a field and none reaches the wrong one.
TEST_F(ParticlePropertyBindingTest, EveryNameReachesAFieldOfItsOwn)
{
    size_t count = 0;
    const ParticlePropertyDefinition* rows = GetParticlePropertyDefinitions(count);
    // Runs from 0.002 to 0.678 in distinct steps. That is high enough to count as true for flags
    // and to clear the lower limits of 0.0001, and below 1 so that integers truncate to 0.
    auto valueOf = [](size_t i) { return 0.002f * float(i + 1); };
    // All writes finish before the first read. If two names shared a field, the later write would
    // replace the earlier value and the read of the first name would fail.
    for (size_t i = 0; i < count; ++i)
        Write(rows[i].name, valueOf(i));
    const std::set<std::string> integers = {"EmissionModule.m_BurstCount", "ShapeModule.m_MeshMaterialIndex"};
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = rows[i].name;
        float expected = valueOf(i);
        // The exceptions to an unchanged read: flags give 1, integers give 0, and octaveScale is
        // raised to its lower limit of 1.
        if (rows[i].valueType == &kAnimationBoolValue || name == "CollisionModule.collidesWithDynamic")
            expected = 1.0f;
        else if (integers.count(name) != 0 || name.find(".cycleCount") != std::string::npos)
            expected = 0.0f;
        else if (name == "NoiseModule.octaveScale")
            expected = 1.0f;
        EXPECT_EQ(Read(rows[i].name), expected) << name;
    }
}

TEST_F(ParticlePropertyBindingTest, WritesWaitForThePendingUpdateJob)
{
    // The system has to be playing, so that the updates below have work to do for it.
    system->Play();
    int pending = 0;
    for (const char* name : {"looping", "simulationSpeed", "startDelay", "InitialModule.startSize.scalar",
                             "ColorModule.gradient.minColor.r", "NoiseModule.frequency"})
    {
        ParticleSystem::BeginUpdateAll(1.0f);
        // Sampled before the write, which is expected to clear it. The sum tells whether any round
        // really had a job in flight.
        pending += system->IsJobPending() ? 1 : 0;
        Write(name, 0.5f);
        EXPECT_FALSE(system->IsJobPending()) << name;
        // Closes the update begun in this round before the next name begins another.
        ParticleSystem::EndUpdateAll();
    }
    // With no job ever pending, the checks above held without testing any wait, so the test
    // reports itself as skipped and not as passed.
    if (pending == 0)
        GTEST_SKIP() << "no job workers: updates ran in place";
}
} // namespace ParticlePropertyBindingTestsFile

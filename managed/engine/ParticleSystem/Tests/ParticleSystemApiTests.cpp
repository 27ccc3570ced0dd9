// The managed particle system API over the engine's particle systems: the
// record layout both sides read, the particle's value members, the members
// that reach the engine (and their null-self errors), the module handles and
// the renderer's mesh count.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/ManagedValueTypeSizes.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace ParticleSystemApiTestsFile
{
namespace VE = VezozEngine;
using ManagedParticle = VE::ParticleSystem::Particle;
using Particles = mrt::Array<ManagedParticle>;

// Gives the tests particle systems whose time comes from a clock the test owns, so that simulation
// steps do not depend on real frame time.
class ParticleApiTest : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The engine keeps a pointer to this fixture's member, which is why the tear-down has to
        // withdraw it.
        SetParticleSystemTimeOverride(&clock);
    }
    void TearDown() override
    {
        // Runs before the base tear-down and before the clock member dies, so the engine is not
        // left holding a dangling pointer.
        SetParticleSystemTimeOverride(nullptr);
        EngineFixture::TearDown();
    }

    // A system on a new object, stopped and empty, its shape off so that
    // script emission starts at the emitter.
    mrt::Ref<VE::ParticleSystem> System(const char* name = "Particles")
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        mrt::Ref<VE::ParticleSystem> system = go->AddComponent<VE::ParticleSystem>();
        // With the shape on, emitted positions would depend on it and the position checks would
        // not hold.
        Native(system).GetModules().shape.enabled = false;
        Native(system).StopEmitting(false);
        return system;
    }
    // The cached pointer is turned into the base object first and then into the derived type, the
    // same path by which the engine's objects are held. The result is a plain reference: it dies
    // with the system, and calling this on a destroyed one would dereference null.
    static ::ParticleSystem& Native(const mrt::Ref<VE::ParticleSystem>& system)
    {
        return *static_cast<::ParticleSystem*>(static_cast<::Object*>(system->GetCachedPtr()));
    }
    // n particles emitted by the engine's own settings, numbered by x.
    mrt::Ref<Particles> Fill(const mrt::Ref<VE::ParticleSystem>& system, int n)
    {
        system->Emit(n);
        mrt::Ref<Particles> all = Particles::New(n);
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this function
        // has to return the array.
        EXPECT_EQ(n, system->GetParticles(all));
        // The numbers let a test tell which live particle landed in which slot.
        for (int i = 0; i < n; ++i)
            (*all)[i].m_Position = VE::Vector3(float(i), 0.0f, 0.0f);
        // The array is a copy, so the numbering reaches the engine only through this write.
        system->SetParticles(all, n);
        return all;
    }

    ParticleSystemTime clock;
};

TEST_F(ParticleApiTest, TheRecordsAreTheEnginesBytes)
{
    // The static checks beside the implementation compare the managed records with fixed numbers;
    // here they are compared with the engine's own structs, so a change on either side shows up.
    EXPECT_EQ(sizeof(ManagedParticle), sizeof(::Particle));
    EXPECT_EQ(offsetof(ManagedParticle, m_StartSize), offsetof(::Particle, startSize));
    EXPECT_EQ(offsetof(ManagedParticle, m_RandomSeed), offsetof(::Particle, randomSeed));
    EXPECT_EQ(offsetof(ManagedParticle, m_StartLifetime), offsetof(::Particle, startLifetime));
    EXPECT_EQ(offsetof(ManagedParticle, m_Flags), offsetof(::Particle, flags));
    EXPECT_EQ(offsetof(VE::ParticleSystem::EmitParams, m_VelocitySet), offsetof(::EmitParams, velocitySet));
    EXPECT_EQ(offsetof(VE::ParticleSystem::EmitParams, m_AxisOfRotationSet), offsetof(::EmitParams, axisOfRotationSet));
    EXPECT_EQ(offsetof(VE::ParticleSystem::EmitParams, m_ApplyShapeToPosition), offsetof(::EmitParams, applyShapeToPosition));
    EXPECT_EQ(sizeof(VE::ParticleSystem::EmitParams), sizeof(::EmitParams));
    // The start-up check compares both records and finds nothing to say.
    std::vector<ManagedValueTypeSize> sizes(GetManagedValueTypeSizes(nullptr, 0));
    // The first call, with no buffer, gives just the number of entries, and this second one fills
    // the vector sized from it.
    GetManagedValueTypeSizes(sizes.data(), sizes.size());
    int found = 0;
    for (const ManagedValueTypeSize& s : sizes)
        if (std::string(s.managedName).rfind("ParticleSystem/", 0) == 0)
        {
            EXPECT_EQ(s.nativeSize, s.managedSize) << s.managedName;
            ++found;
        }
    // Guards against an empty pass: if the names changed and the prefix matched nothing, the loop
    // above would check nothing and still succeed.
    EXPECT_EQ(2, found);
    // The log's length is taken before the check, so that equality afterwards means the check
    // wrote no line.
    const size_t before = log.size();
    EXPECT_EQ(0, CheckManagedValueTypeSizes());
    EXPECT_EQ(before, log.size());
}

TEST_F(ParticleApiTest, TheParticlesValueMembers)
{
    ManagedParticle p{};
    p.set_rotation3D(VE::Vector3(0.0f, 0.0f, 90.0f));
    // The angle passes through radians and back, so it is compared within float tolerance and not
    // exactly.
    EXPECT_FLOAT_EQ(90.0f, p.get_rotation());
    EXPECT_EQ(2u, p.m_Flags);
    p.set_startSize(2.0f);
    EXPECT_EQ(2.0f, p.m_StartSize.x);
    EXPECT_EQ(2.0f, p.m_StartSize.y);
    EXPECT_EQ(2.0f, p.m_StartSize.z);
    p.set_lifetime(3.0f);
    EXPECT_EQ(3.0f, p.get_remainingLifetime());
    // A fresh particle, since p already carries the flag from its rotation and could not show that
    // the angular velocity sets it too.
    ManagedParticle q{};
    q.set_angularVelocity3D(VE::Vector3(180.0f, 0.0f, 0.0f));
    // 180 degrees per second are stored as pi radians per second.
    EXPECT_FLOAT_EQ(3.1415927f, q.m_AngularVelocity.x);
    EXPECT_EQ(2u, q.m_Flags);
}

TEST_F(ParticleApiTest, TheFiveValueEmitGivesOneWholeParticle)
{
    mrt::Ref<VE::ParticleSystem> system = System();
    system->Emit(VE::Vector3(1.0f, 2.0f, 3.0f), VE::Vector3(0.0f, 1.0f, 0.0f), 0.5f, 4.0f, VE::Color32(10, 20, 30, 40));
    // The array is read by index below, so the test stops here if nothing was emitted.
    ASSERT_EQ(1, system->get_particleCount());
    mrt::Ref<Particles> out = Particles::New(1);
    ASSERT_EQ(1, system->GetParticles(out));
    const ManagedParticle& p = (*out)[0];
    EXPECT_EQ(4.0f, p.get_remainingLifetime());
    EXPECT_EQ(4.0f, p.get_startLifetime());
    EXPECT_EQ(5u, p.m_RandomSeed);
    // Masked, because the engine may have set other bits in the flags while the particle was live.
    EXPECT_EQ(2u, p.m_Flags & 2u);
    EXPECT_EQ(1.0f, p.m_Position.x);
    // The z component shows that the single size was spread over all three axes.
    EXPECT_EQ(0.5f, p.m_StartSize.z);
    EXPECT_EQ(30, p.m_StartColor.b);
}

TEST_F(ParticleApiTest, ReadingAndWritingThroughTheArrays)
{
    mrt::Ref<VE::ParticleSystem> system = System();
    Fill(system, 8);
    // A larger array gets the live particles first and keeps the rest.
    mrt::Ref<Particles> big = Particles::New(12);
    // A marker that the numbering from Fill cannot produce, so an untouched slot can be told from
    // a written one.
    for (ManagedParticle& p : *big)
        p.m_Position.x = -7.0f;
    EXPECT_EQ(8, system->GetParticles(big));
    // Slot 7 takes the last of the eight live particles, and slot 8 is the first that must still
    // hold the marker.
    EXPECT_EQ(7.0f, (*big)[7].m_Position.x);
    EXPECT_EQ(-7.0f, (*big)[8].m_Position.x);
    // Ten were asked for, but from offset 5 just 8 - 5 = 3 are live. They start at slot 0 of the
    // array, which the next line confirms by finding particle 5 there.
    EXPECT_EQ(3, system->GetParticles(big, 10, 5));
    EXPECT_EQ(5.0f, (*big)[0].m_Position.x);

    try
    {
        // A try block is used so that the parameter name in the exception can be read. FAIL is
        // reached if no exception comes.
        system->GetParticles(nullptr);
        FAIL() << "a null array is refused";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ("particles", e.Get()->GetParamName()->ToUtf8());
    }

    // Three records replace the particles from offset 0 (the count becomes
    // 3); the one with no life left goes at once. A size past the array
    // writes the array.
    mrt::Ref<Particles> three = Particles::New(3);
    // Eight are live, but the array has room for three and that limits the copy.
    ASSERT_EQ(3, system->GetParticles(three));
    (*three)[0].set_remainingLifetime(0.0f);
    // The size of 100 is cut to the array's three records. One of them has no lifetime, which
    // leaves two.
    system->SetParticles(three, 100, 0);
    EXPECT_EQ(2, system->get_particleCount());
}

TEST_F(ParticleApiTest, CurrentSizeAndColourApplyOnlyTheEnabledModules)
{
    mrt::Ref<VE::ParticleSystem> system = System();
    // This particle is never emitted: the size and colour are worked out from the record handed
    // in.
    ManagedParticle p{};
    p.set_startSize(2.0f);
    p.set_lifetime(1.0f);
    p.set_startLifetime(2.0f);
    p.set_startColor(VE::Color32(200, 100, 50, 255));
    ::ParticleSystem& native = Native(system);
    // The modules are given values while still disabled, so the first round of checks shows that a
    // disabled module is ignored even when it is set up. Constant modes keep the result
    // independent of the particle's age.
    native.GetModules().size.x.Reset(MinMaxCurveMode::Constant, 0.5f);
    native.GetModules().color.gradient.Reset(MinMaxGradientMode::OneColor);
    native.GetModules().color.gradient.maxColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(2.0f, p.GetCurrentSize(system));
    VE::Color32 c = p.GetCurrentColor(system);
    EXPECT_EQ(200, c.r);
    EXPECT_EQ(255, c.a);
    native.GetModules().size.enabled = true;
    native.GetModules().color.enabled = true;
    // The start size of 2 times the constant 0.5 gives 1.
    EXPECT_EQ(1.0f, p.GetCurrentSize(system));
    c = p.GetCurrentColor(system);
    // 200 times 0.5 is 100, and 255 times 0.5 is 127.5. The tolerance of 1 leaves the rounding to
    // the engine.
    EXPECT_NEAR(100, c.r, 1);
    EXPECT_NEAR(128, c.a, 1);
    EXPECT_THROW(p.GetCurrentSize(nullptr), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(p.GetCurrentColor(nullptr), mrt::NullReferenceException::Throwable);
}

TEST_F(ParticleApiTest, ModuleHandlesForwardWithTheirSystem)
{
    mrt::Ref<VE::ParticleSystem> system = System();
    ::ParticleSystem& native = Native(system);
    native.GetModules().initial.maxNumParticles = 321;
    // A value of 1 in this setting is what the managed side reads as World.
    native.GetSettings().moveWithTransform = 1;
    native.GetModules().uv.enabled = true;
    // The two tile counts differ, so a getter wired to the wrong axis would fail.
    native.GetModules().uv.tilesX = 4;
    native.GetModules().uv.tilesY = 2;
    native.GetModules().uv.animationType = 1;
    // Has a fraction on purpose: the getter below must return the whole part, 2.
    native.GetModules().uv.cycles = 2.9f;
    native.GetModules().uv.rowIndex = 1;
    VE::ParticleSystem::MainModule main = system->get_main();
    EXPECT_EQ(321, main.get_maxParticles());
    EXPECT_EQ(321, system->get_maxParticles());
    EXPECT_EQ(VE::ParticleSystemSimulationSpace::World, main.get_simulationSpace());
    // Cleared first, so that finding it true afterwards is due to the setter.
    native.GetState().scriptModified = false;
    // 5 lies outside the enum. The engine limits it to the highest mode, so it reads back as
    // Shape, and through the system's own getter, which shows that both ways reach the same
    // setting.
    main.set_scalingMode(VE::ParticleSystemScalingMode(5));
    EXPECT_EQ(VE::ParticleSystemScalingMode::Shape, system->get_scalingMode());
    EXPECT_TRUE(native.GetState().scriptModified);
    VE::ParticleSystem::TextureSheetAnimationModule sheet = system->get_textureSheetAnimation();
    EXPECT_TRUE(sheet.get_enabled());
    EXPECT_EQ(4, sheet.get_numTilesX());
    EXPECT_EQ(2, sheet.get_numTilesY());
    EXPECT_EQ(VE::ParticleSystemAnimationType::SingleRow, sheet.get_animationType());
    EXPECT_EQ(2, sheet.get_cycleCount());
    EXPECT_EQ(1, sheet.get_rowIndex());

    // A handle made by hand answers 0 and refuses the setter.
    VE::ParticleSystem::MainModule loose;
    EXPECT_EQ(0, loose.get_maxParticles());
    EXPECT_EQ(VE::ParticleSystemScalingMode::Hierarchy, loose.get_scalingMode());
    EXPECT_FALSE(VE::ParticleSystem::TextureSheetAnimationModule{}.get_enabled());
    // Caught by hand because the message is part of what is checked: it tells script authors where
    // a handle has to come from.
    try
    {
        loose.set_scalingMode(VE::ParticleSystemScalingMode::Local);
        FAIL() << "an unbound handle refuses the setter";
    }
    catch (const mrt::NullReferenceException::Throwable& e)
    {
        EXPECT_EQ("Do not create your own module instances, get them from a ParticleSystem instance", e.Get()->GetMessage()->ToUtf8());
    }
}

TEST_F(ParticleApiTest, SimulatePassesRestartAndFixedStep)
{
    mrt::Ref<VE::ParticleSystem> system = System();
    ::ParticleSystem& native = Native(system);
    // With emission off, the count changes just through the script's own Emit further down.
    native.GetModules().emission.enabled = false;
    clock.fixedDeltaTime = 0.02f;
    // Below the fixed step nothing runs and the time waits.
    const bool withChildren = true, restart = false;
    // Half of the 0.02 fixed step: too short for one step, so the cycle time stays at 0 and the
    // 0.01 is kept as pending time.
    system->Simulate(0.01f, withChildren, restart, /*fixedTimeStep=*/true);
    EXPECT_EQ(0.0f, native.GetState().cycleTime);
    EXPECT_FLOAT_EQ(0.01f, native.GetState().pendingTime);
    EXPECT_EQ(2u, native.GetState().playState);
    // Without the fixed step the same short time is simulated at once.
    system->Simulate(0.01f, withChildren, restart, /*fixedTimeStep=*/false);
    EXPECT_GT(native.GetState().cycleTime, 0.0f);
    // A restart clears what was there.
    system->Emit(5);
    // Makes sure there is something for the restart to clear.
    ASSERT_EQ(5, system->get_particleCount());
    // A time of 0 keeps the simulation from advancing, so the cleared count and cycle time come
    // from the restart alone. This overload passes true for the fixed step.
    system->Simulate(0.0f, true, true);
    EXPECT_EQ(0, system->get_particleCount());
    EXPECT_EQ(0.0f, native.GetState().cycleTime);
    EXPECT_EQ(2u, native.GetState().playState);
}

TEST_F(ParticleApiTest, TheRenderersMeshCountCountsLiveMeshes)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Meshes");
    mrt::Ref<VE::ParticleSystemRenderer> renderer = go->AddComponent<VE::ParticleSystemRenderer>();
    ASSERT_TRUE(renderer);
    auto& native = *static_cast<::ParticleSystemRenderer*>(static_cast<::Object*>(renderer->GetCachedPtr()));
    Mesh* mesh = CreateObjectOfType<Mesh>();
    // One empty slot and one filled slot, so counting slots instead of meshes would give 2.
    native.SetMesh(0, nullptr);
    native.SetMesh(1, mesh);
    EXPECT_EQ(1, renderer->Internal_GetMeshCount());
    // The mesh is destroyed without telling the renderer, whose slot 1 still refers to it. The
    // count must drop to 0 all the same.
    DestroySingleObject(mesh);
    EXPECT_EQ(0, renderer->Internal_GetMeshCount());
}

// Every call reaches its engine operation; once the system is destroyed each
// member that reaches the engine raises the null-self error.
TEST_F(ParticleApiTest, EveryCallReachesTheEngineAndRefusesADestroyedSystem)
{
    mrt::Ref<VE::ParticleSystem> system = System();
    ::ParticleSystem& native = Native(system);
    native.GetModules().uv.tilesX = 3;
    mrt::Ref<Particles> one = Particles::New(1);
    VE::ParticleSystem::EmitParams params;
    // Remaining and starting lifetime are given together, and the flag below makes the engine use
    // them in place of its own draw.
    params.m_Particle.set_startLifetime(2.0f);
    params.m_Particle.set_lifetime(2.0f);
    params.m_StartLifetimeSet = true;
    // One call and the condition that proves it arrived. Where the result is the proof, one of the
    // two may be an empty or constant function.
    struct Row
    {
        const char* name;
        std::function<void()> call;
        std::function<bool()> reached;
    };
    // The order matters, as the rows build on one another: the count goes 2, then 4, then stays 4
    // because the zero-filled record has no lifetime, and SetParticles brings it to 1.
    // GetParticles also fills the array that SetParticles and GetCurrentSize use later.
    const std::vector<Row> rows = {
        {"Emit(count)", [&] { system->Emit(2); }, [&] { return native.GetParticleCount() == 2; }},
        {"Emit(params)", [&] { system->Emit(params, 2); }, [&] { return native.GetParticleCount() == 4; }},
        {"Emit(particle)", [&] { system->Emit((*one)[0]); }, [&] { return native.GetParticleCount() == 4; }},
        {"get_particleCount", [&] { EXPECT_EQ(4, system->get_particleCount()); }, [] { return true; }},
        {"GetParticles", [&] { EXPECT_EQ(1, system->GetParticles(one)); }, [&] { return (*one)[0].get_startLifetime() > 0.0f; }},
        {"SetParticles", [&] { system->SetParticles(one, 1, 0); }, [&] { return native.GetParticleCount() == 1; }},
        {"Simulate", [&] { system->Simulate(0.1f, /*withChildren=*/false, /*restart=*/false, /*fixedTimeStep=*/false); }, [&] { return native.GetState().playState == 2u; }},
        {"Play", [&] { system->Play(false); }, [&] { return native.IsPlaying(); }},
        {"MainModule.scalingMode", [&] { system->get_main().set_scalingMode(VE::ParticleSystemScalingMode::Local); },
         [&] { return system->get_main().get_scalingMode() == VE::ParticleSystemScalingMode::Local; }},
        {"TextureSheetAnimationModule.numTilesX", [] {}, [&] { return system->get_textureSheetAnimation().get_numTilesX() == 3; }},
        {"GetCurrentSize", [] {}, [&] { return (*one)[0].GetCurrentSize(system) > 0.0f; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.call();
        EXPECT_TRUE(row.reached());
    }

    // From here on the native reference dangles, so the calls below go through the managed object,
    // which survives without its engine counterpart.
    DestroyNow(system->get_gameObject());
    // Calls that should fail before changing anything, so unlike the rows above they do not depend
    // on their order.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"get_particleCount", [&] { system->get_particleCount(); }},
        {"GetParticles", [&] { system->GetParticles(one); }},
        {"SetParticles", [&] { system->SetParticles(one, 1); }},
        {"Simulate", [&] { system->Simulate(1.0f, true, true); }},
        {"Play", [&] { system->Play(); }},
        {"Emit(count)", [&] { system->Emit(1); }},
        {"Emit(params)", [&] { system->Emit(params, 1); }},
        {"Emit(particle)", [&] { system->Emit((*one)[0]); }},
        {"Emit(values)", [&] { system->Emit(VE::Vector3(), VE::Vector3(), 1.0f, 1.0f, VE::Color32()); }},
        {"maxParticles", [&] { system->get_maxParticles(); }},
        {"simulationSpace", [&] { system->get_simulationSpace(); }},
        {"scalingMode", [&] { system->set_scalingMode(VE::ParticleSystemScalingMode::Local); }},
        {"GetCurrentSize", [&] { (*one)[0].GetCurrentSize(system); }},
        {"GetCurrentColor", [&] { (*one)[0].GetCurrentColor(system); }},
    };
    for (const auto& [name, call] : refused)
    {
        // Names the failing entry, since the assertion is the same line for the whole list.
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), mrt::NullReferenceException::Throwable);
    }
    // The module getters of a destroyed system answer 0.
    EXPECT_EQ(0, system->get_main().get_maxParticles());
}
}

// The particle attractor and the unscaled-time stepper on engine particle
// systems, frame by frame on the test engine's stepped clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"
#include "managed/common-framework/Effects/ParticleEffects.h"

namespace ParticleEffectsTestsFile
{
namespace VE = VezozEngine;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogSink;
using TallowinCommonCore::ParticleAttractor;
using TallowinCommonCore::UnscaledTimeParticles;
using Particles = mrt::Array<VE::ParticleSystem::Particle>;

// Runs each test on a stepped clock with systems that emit nothing by themselves, so positions,
// times and particle counts can be worked out beforehand. Error messages from the framework's
// logger are gathered in errors.
class ParticleEffects : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        // Chosen before the engine is set up, so that the setup already runs on the stepped clock.
        appshell::UseSteppedClock();
        EngineFixture::SetUp();
        // The framework's components are added as scripts of its assembly.
        MonoManager& manager = GetMonoManager();
        std::vector<core::string>& names = manager.GetAssemblyNames();
        const core::string framework(TallowinCommonCore::kCommonFrameworkAssembly, kMemString);
        // The assembly list can still hold the framework from an earlier test, so it is added and
        // loaded only when absent.
        if (std::find(names.begin(), names.end(), framework) == names.end())
        {
            names.push_back(framework);
            manager.LoadAssemblies();
        }
        GetTimeManager().SetTimeScale(1.0f);
        // The first advance after a reset only takes the clock's reading, the
        // next one is the fixed first step after a pause.
        GetTimeManager().Update();
        // With both special advances used up here, the first Step of a test yields its own dt.
        GetTimeManager().Update();
        // The sink captures this fixture, so it must not outlive it; TearDown clears it first.
        Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
            if (level == LogLevel::Error)
                errors.push_back(mrt::ToUtf8(m));
        });
    }
    void TearDown() override
    {
        Logger::Sink = nullptr;
        // A test may leave the game slowed or paused, so the scale is put back while the engine is
        // still up. The system clock returns only after the engine's teardown.
        GetTimeManager().SetTimeScale(1.0f);
        EngineFixture::TearDown();
        appshell::UseSystemClock();
    }

    // One frame of dt on the clock: the time manager's deltas, then the
    // behaviours.
    void Step(float dt)
    {
        appshell::StepClock(dt);
        TimeManager& time = GetTimeManager();
        time.Update();
        // Frame count and frame time are set back by one frame and by dt, so that Frame starts
        // from the values of one frame earlier.
        time.SetFrameCount(time.GetFrameCount() - 1);
        time.SetFrameTime(time.GetFrameTime() - dt);
        Frame(dt);
    }

    // An inactive object with a stopped, empty system (its shape off, so
    // script particles start where they are put).
    mrt::Ref<VE::GameObject> WithSystem(const char* name)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        // Inactive before any component is added, so Awake waits for SetActive(true) and a test
        // can set fields first.
        go->SetActive(false);
        mrt::Ref<VE::ParticleSystem> system = go->AddComponent<VE::ParticleSystem>();
        // With the emission module off and emitting stopped, the particles a test counts are those
        // it emitted itself.
        Native(system).GetModules().shape.enabled = false;
        Native(system).GetModules().emission.enabled = false;
        Native(system).StopEmitting(false);
        return go;
    }
    // Goes through the native Object base before the cast down to the particle system. The
    // reference is good only as long as the native object lives.
    static ::ParticleSystem& Native(const mrt::Ref<VE::ParticleSystem>& system)
    {
        return *static_cast<::ParticleSystem*>(static_cast<::Object*>(system->GetCachedPtr()));
    }
    static void EmitAt(const mrt::Ref<VE::ParticleSystem>& system, VE::Vector3 position)
    {
        // Zero velocity leaves the attractor as the cause of movement, and the lifetime of 100
        // outlasts the few seconds a test steps through.
        system->Emit(position, VE::Vector3(0.0f, 0.0f, 0.0f), 1.0f, 100.0f, VE::Color32(255, 255, 255, 255));
    }
    // Reads a fresh copy from the system instead of the attractor's array, so it also proves that
    // the write-back took place. The index must be below the live count.
    static VE::Vector3 PositionOf(const mrt::Ref<VE::ParticleSystem>& system, int index)
    {
        mrt::Ref<Particles> all = Particles::New(system->get_particleCount());
        system->GetParticles(all);
        return (*all)[index].get_position();
    }
    // An attractor on the object, woken; its own capture far away.
    mrt::Ref<ParticleAttractor> Attractor(const mrt::Ref<VE::GameObject>& go)
    {
        mrt::Ref<ParticleAttractor> attractor = go->AddComponent<ParticleAttractor>();
        // Set before activation because the coroutine reads the delay when it starts. At 1000 s it
        // never comes due in these short tests, which call CaptureParticles themselves.
        attractor->initDelay = 1000.0f;
        go->SetActive(true);
        return attractor;
    }

    std::vector<std::string> errors;
};

TEST_F(ParticleEffects, AFarParticleMovesItsShareOfTheWay)
{
    mrt::Ref<VE::GameObject> go = WithSystem("Attracted");
    mrt::Ref<ParticleAttractor> attractor = Attractor(go);
    mrt::Ref<VE::ParticleSystem> system = attractor->get_AttractedSystem();
    ASSERT_TRUE(VE::Object::op_Implicit(system));
    EmitAt(system, VE::Vector3(20.0f, 0.0f, 0.0f));
    // Must follow the emission, as the capture copies only particles alive at that moment.
    attractor->CaptureParticles();
    ASSERT_EQ(1, attractor->get_SpeedFactors()->Count());
    // The factor is random, so only its range is checked; it is then replaced by 1.5 to make the
    // step predictable.
    const float drawn = (*attractor->get_SpeedFactors())[0];
    EXPECT_GE(drawn, 1.0f);
    EXPECT_LE(drawn, 2.0f);
    (*attractor->get_SpeedFactors())[0] = 1.5f;
    attractor->set_IsAttracting(true);
    // The particle travels 20 x 0.1875 = 3.75 units and should stand at x = 16.25.
    Step(0.1f);
    // f = 10 / 20 x (1.5 x 2.5) = 1.875; the step is f x dt of the way.
    EXPECT_NEAR(20.0f - 20.0f * 1.875f * 0.1f, PositionOf(system, 0).x, 1e-4f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ParticleEffects, ANearParticleArrivesOnceAndTheTargetIsRelativeToTheAttractor)
{
    mrt::Ref<VE::GameObject> go = WithSystem("Near");
    go->get_transform()->set_position(VE::Vector3(1.0f, 0.0f, 0.0f));
    mrt::Ref<ParticleAttractor> attractor = Attractor(go);
    mrt::Ref<VE::ParticleSystem> system = attractor->get_AttractedSystem();
    // Local space: the target (1, 3, 0) is (0, 3, 0) from the attractor.
    attractor->set_TargetPosition(VE::Vector3(1.0f, 3.0f, 0.0f));
    // Only 0.05 from the target and so inside the 0.1 radius: the first step already counts as an
    // arrival, with no approach needed.
    EmitAt(system, VE::Vector3(0.0f, 3.05f, 0.0f));
    int arrived = 0, removed = 0;
    const mrt::Ref<mrt::Action<>> count = mrt::Action<>::FromCallable([&] { ++arrived; });
    const mrt::Ref<mrt::Action<>> gone = mrt::Action<>::FromCallable([&] { ++removed; });
    attractor->add_Arrived(count);
    attractor->add_Arrived(gone);
    // Taking one handler out of the chain must leave the other in place; the two counters below
    // tell them apart.
    attractor->remove_Arrived(gone);
    attractor->CaptureParticles();
    attractor->set_IsAttracting(true);
    Step(0.1f);
    // f stays 1 near the target: a tenth of the way.
    EXPECT_NEAR(3.05f - 0.05f * 0.1f, PositionOf(system, 0).y, 1e-5f);
    // The particle stays inside the radius for these frames, so the arrival test keeps matching
    // and only the HasArrived flag holds the count at one.
    for (int i = 0; i < 30; ++i)
        Step(0.1f);
    EXPECT_EQ(1, arrived);
    EXPECT_EQ(0, removed);
    EXPECT_TRUE(attractor->get_HasArrived());
}

TEST_F(ParticleEffects, ARotatedAttractorIsReportedButStillAttracts)
{
    // One angle on each side of the 0.1 degree tolerance, with the number of errors expected.
    struct Case
    {
        float z;
        size_t errors;
    } cases[] = {{0.05f, 0}, {1.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        errors.clear();
        mrt::Ref<VE::GameObject> go = WithSystem("Rotated");
        go->get_transform()->set_localEulerAngles(VE::Vector3(0.0f, 0.0f, c.z));
        mrt::Ref<ParticleAttractor> attractor = Attractor(go);
        // The check has already run here, since Attractor activates the object and thereby wakes
        // the component.
        ASSERT_EQ(c.errors, errors.size());
        if (c.errors > 0)
        {
            EXPECT_EQ(ParticleAttractor::kRotatedError, errors[0]);
        }
        mrt::Ref<VE::ParticleSystem> system = attractor->get_AttractedSystem();
        EmitAt(system, VE::Vector3(5.0f, 0.0f, 0.0f));
        attractor->CaptureParticles();
        attractor->set_IsAttracting(true);
        Step(0.1f);
        // The drawn factor is left random, so only the direction is tested. From x = 5 the step
        // covers between 5 x 0.1 = 0.5 of the way for factor 1 and 10 x 0.1, the whole way, for
        // factor 2.
        EXPECT_LT(PositionOf(system, 0).x, 5.0f);
    }
}

TEST_F(ParticleEffects, TheCaptureWaitsItsDelayOfScaledTimeAndTakesOnlyWhatLives)
{
    mrt::Ref<VE::GameObject> go = WithSystem("Delayed");
    mrt::Ref<ParticleAttractor> attractor = go->AddComponent<ParticleAttractor>();
    // Lies between the two checkpoints below, at 0.25 s and 0.5 s of scaled time.
    attractor->initDelay = 0.45f;
    go->SetActive(true);
    mrt::Ref<VE::ParticleSystem> system = attractor->get_AttractedSystem();
    EmitAt(system, VE::Vector3(10.0f, 0.0f, 0.0f));
    GetTimeManager().SetTimeScale(0.5f);
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    EXPECT_FALSE(attractor->get_IsAttracting()) << "0.25 s of scaled time";
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    // Ten frames of 0.1 s at half speed make 0.5 s, past the delay of 0.45 s.
    ASSERT_TRUE(attractor->get_IsAttracting());
    ASSERT_EQ(1, attractor->get_CapturedParticles()->Length());
    // A particle emitted after the capture is not moved: the captured
    // records replace what the system holds.
    EmitAt(system, VE::Vector3(-10.0f, 0.0f, 0.0f));
    // Taken from the captured array because the particle may already have moved since the capture,
    // so its x need not be 10 any more.
    const float before = attractor->get_CapturedParticles()->operator[](0).get_position().x;
    Step(0.1f);
    // Two particles were in the system before the step; writing back the single captured record
    // leaves one.
    EXPECT_EQ(1, system->get_particleCount());
    EXPECT_LT(PositionOf(system, 0).x, before);
    // A scaled frame of 0.05 s moves the particle 10 x factor x 2.5 x 0.05, or 1.25 to 2.5 units,
    // too little to bring it from 10 to 0 in the frames since the capture. A negative x would mean
    // the late particle had survived.
    EXPECT_GT(PositionOf(system, 0).x, 0.0f);
}

// The captured array has length zero, so the move loop, which holds the arrival test, never runs
// its body, while the write-back still happens with a count of 0.
TEST_F(ParticleEffects, AnEmptySystemAtCaptureWritesBackNothingAndNeverArrives)
{
    mrt::Ref<VE::GameObject> go = WithSystem("Empty");
    mrt::Ref<ParticleAttractor> attractor = Attractor(go);
    int arrived = 0;
    attractor->add_Arrived(mrt::Action<>::FromCallable([&] { ++arrived; }));
    attractor->CaptureParticles();
    attractor->set_IsAttracting(true);
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    EXPECT_EQ(0, attractor->get_CapturedParticles()->Length());
    EXPECT_EQ(0, attractor->get_AttractedSystem()->get_particleCount());
    EXPECT_EQ(0, arrived);
}

TEST_F(ParticleEffects, WithoutASystemTheFirstCaptureRaisesAndTheCoroutineEnds)
{
    mrt::Ref<VE::GameObject> go = NewGameObject("Bare");
    mrt::Ref<ParticleAttractor> attractor = go->AddComponent<ParticleAttractor>();
    // The object is active, so Awake has run and found no system. The capture then fails on its
    // first line, before it makes an array.
    EXPECT_THROW(attractor->CaptureParticles(), mrt::NullReferenceException::Throwable);
    attractor->initDelay = 0.0f;
    attractor->BeginAttraction();
    for (int i = 0; i < 3; ++i)
        Step(0.1f);
    // The exception leaves the coroutine before the line that sets the flag, so the following
    // frames skip the move and its null array.
    EXPECT_FALSE(attractor->get_IsAttracting());
}

// The case at exactly 0.1 shows that the threshold itself still counts as nearly paused.
TEST_F(ParticleEffects, UnscaledTimeParticlesStepOnlyWhileTheGameIsNearlyPaused)
{
    struct Case
    {
        float timeScale;
        bool steps;
    } cases[] = {{0.05f, true}, {0.1f, true}, {1.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        mrt::Ref<VE::GameObject> go = WithSystem("Unscaled");
        go->AddComponent<UnscaledTimeParticles>();
        go->SetActive(true);
        ::ParticleSystem& native = Native(go->GetComponent<VE::ParticleSystem>());
        native.Play(false);
        GetTimeManager().SetTimeScale(c.timeScale);
        const float before = native.GetState().cycleTime;
        for (int i = 0; i < 3; ++i)
            Step(0.1f);
        if (c.steps)
        {
            // Three real frames of 0.1 s add 0.3 s at either low scale; scaled time would have
            // added only 0.015 s or 0.03 s.
            EXPECT_NEAR(before + 0.3f, native.GetState().cycleTime, 1e-4f);
            EXPECT_EQ(2u, native.GetState().playState) << "Simulate leaves the system paused";
        }
        else
            EXPECT_EQ(before, native.GetState().cycleTime);
    }
    // Without a system the component does nothing.
    mrt::Ref<VE::GameObject> bare = NewGameObject("NoSystem");
    bare->AddComponent<UnscaledTimeParticles>();
    // A scale of 0 passes the threshold test, so it is the check for a missing system that makes
    // Update return.
    GetTimeManager().SetTimeScale(0.0f);
    Step(0.1f);
}
}

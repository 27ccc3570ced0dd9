#pragma once

// Particle systems on game objects, a stepped clock and a recorder of the
// module calls, for the component's and the update's tests.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"

// The 3D rigid body's type, for the emitter velocity it supplies.
class ParticleRigidbodyStandIn : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(ParticleRigidbodyStandIn, Vezoz::Component)
public:
    explicit ParticleRigidbodyStandIn(MemLabelId label) : Vezoz::Component(label) {}
};

// A 3D and a 2D collider's types, for the trigger volumes and the bodies
// that world collisions hit.
class ParticleColliderStandIn : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(ParticleColliderStandIn, Vezoz::Component)
public:
    explicit ParticleColliderStandIn(MemLabelId label) : Vezoz::Component(label) {}
};
class ParticleCollider2DStandIn : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(ParticleCollider2DStandIn, Vezoz::Component)
public:
    explicit ParticleCollider2DStandIn(MemLabelId label) : Vezoz::Component(label) {}
};

// A collision or trigger message as a receiver heard it.
struct ReceivedParticleMessage
{
    InstanceID receiver;
    std::string message;
    // The game object passed along, 0 for none.
    InstanceID argument;
};

class ParticleSystemTest : public ::testing::Test
{
public:
    static std::vector<ParticleModuleCall>& Calls();
    // "OnParticleSystemStopped" by receiving system.
    static std::map<InstanceID, int>& StoppedMessages();
    // "OnParticleCollision" to systems and 3D collider stand-ins,
    // "OnParticleTrigger" to systems; the hook runs inside each delivery.
    static std::vector<ReceivedParticleMessage>& ReceivedMessages();
    static std::function<void(Object& receiver, const char* message)>& MessageHook();
    // A context for calling the update's steps directly.
    static ParticleSystemUpdateContext ContextOf(ParticleSystem& system)
    {
        ParticleSystemUpdateContext context;
        context.system = &system;
        context.settings = &system.GetSettings();
        context.state = &system.GetState();
        return context;
    }

protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a system, under parent when given.
    ParticleSystem& MakeSystem(const char* name = "Particles", GameObject* parent = nullptr);
    GameObject* MakeObject(const char* name, GameObject* parent = nullptr);
    // One frame of dt: the two callbacks of the player loop.
    void Frame(float dt);
    void Frames(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    // One update on the main thread with the clock at dt.
    void Immediate(ParticleSystem& system, float dt, std::uint32_t flags = 0);

    ParticleSystemTime time;
    std::vector<GameObject*> roots;
};

// Runs a scene once on a job queue of three workers and once with no queue
// (every job in place), and gives both results, on workers first. The
// process's own queue is back afterwards.
template <class Run> auto RunOnThreeWorkersAndInPlace(Run run)
{
    DestroyJobSystem();
    CreateJobSystemWithWorkers(3);
    auto onWorkers = run();
    const int workers = JobQueue::GetWorkerThreadCount();
    DestroyJobSystem();
    auto inPlace = run();
    CreateJobSystem();
    EXPECT_EQ(3, workers);
    return std::make_pair(std::move(onWorkers), std::move(inPlace));
}

// Appends the count, then the bits of each of the channels for every
// particle, channel after channel: a result to compare bit for bit.
inline void AppendParticleBits(std::vector<std::uint32_t>& bits, const ParticleStorage& particles,
                               std::initializer_list<ParticleStorage::FloatChannel> channels)
{
    bits.push_back(std::uint32_t(particles.GetCount()));
    for (ParticleStorage::FloatChannel channel : channels)
        for (size_t i = 0; i < particles.GetCount(); ++i)
        {
            std::uint32_t word;
            std::memcpy(&word, particles.Get(channel) + i, 4);
            bits.push_back(word);
        }
}

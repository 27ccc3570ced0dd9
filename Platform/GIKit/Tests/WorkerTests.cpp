/*
 * Runs the update manager from posted commands to finished textures and probes. One test solves
 * without a worker thread and checks the light's values. The other two use the thread: one holds
 * it with a gate to count queued solves, the other posts commands while it solves. Texture and
 * ThreeThreads play the engine's side, and what the manager is given must stay alive until it has
 * let go of it or its worker has stopped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/GIKit/EnlightenWorker.h"

using namespace Enlighten;

namespace
{
Geo::GeoGuid Guid(uint64_t a) { return Geo::GeoGuid{a, 0}; }

// Owns the manager for one test. It is declared first, so it is destroyed last, after the
// textures, cores and groups that the test declares later.
struct Kit
{
    UpdateManagerProperties properties;
    MultithreadCpuUpdateManager* manager;
    explicit Kit(bool threaded, int32_t format = 0)
    {
        properties.m_Threaded = threaded;
        properties.m_OutputFormat = format;
        manager = new MultithreadCpuUpdateManager(properties);
    }
    ~Kit() { delete manager; }
};

// Holds the worker's thread until released, so that solves queue up.
class GateCommand : public Command
{
public:
    explicit GateCommand(std::atomic<bool>* open) : m_Open(open) {}
    void Execute(IUpdateManagerWorker*) override
    {
        // Commands queued behind this one wait until another thread sets the flag, which must
        // outlive the command.
        while (!m_Open->load())
            std::this_thread::yield();
    }

private:
    std::atomic<bool>* m_Open;
};

// An engine texture the solve writes into.
class Texture : public IGpuTexture, public IGpuTextureUpdater
{
public:
    // One 32-bit word per texel, which is why the row pitch is the width times 4. The vector is
    // never resized, so the pointer from GetPixels stays good.
    Texture(int32_t width, int32_t height) : texels(size_t(width) * size_t(height)), m_Width(width) {}
    // Counts instead of deleting, so a test can prove that the manager didn't release it.
    void Release() override { ++releases; }
    IGpuTextureUpdater* GetUpdater() override { return this; }
    void* GetPixels() override { return texels.data(); }
    int32_t GetRowPitch() const override { return m_Width * 4; }
    // Takes whatever format the manager asks for, so the test picks it through the manager's
    // properties.
    bool IsFormat(int32_t) const override { return true; }
    std::vector<uint32_t> texels;
    int releases = 0;

private:
    int32_t m_Width;
};

// Runs each batch on three threads of its own.
class ThreeThreads : public IThreadGroup
{
public:
    void Release() override {}
    bool CreateThreads() override { return true; }
    void DestroyThreads() override {}
    int32_t GetNumThreads() const override { return 3; }
    void ExecuteTasks(ITaskRunner& runner, IStopQuery*) override
    {
        ++batches;
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it. The runner can be
        // captured by reference, since the threads are joined before this call returns.
        for (int32_t i = 0; i < 3; ++i)
            threads.emplace_back([&runner, i] {
                // Each thread keeps drawing tasks until none is left, passing its own index from 0
                // to 2.
                while (runner.RunNextTask(i))
                {
                }
            });
        for (std::thread& t : threads)
            t.join();
    }
    // Atomic because the solve may count on the worker's thread while the test reads on its own.
    std::atomic<int> batches{0};
};

// The top 5 bits hold the shared exponent with a bias of 15, the lowest 9 the red mantissa as a
// fraction of 512. Exponent 16 and mantissa 384 give 384 * 2^-8 = 1.5.
float DecodeRGB9E5Red(uint32_t texel)
{
    const int exponent = int(texel >> 27);
    return float(texel & 511) * std::ldexp(1.0f, exponent - 15 - 9);
}
} // namespace

TEST(GIKitSolver, BouncesEnvironmentAndLightsIntoTexturesAndProbes)
{
    struct Case
    {
        int32_t format;
        const char* what;
    };
    // Both formats must carry the same light; only the decoding of the texel differs below.
    for (const Case& c : {Case{22, "RGB9E5"}, Case{4, "RGBM"}})
    {
        SCOPED_TRACE(c.what);
        // No worker thread, so each command has taken effect by the next line and the system can
        // be looked up at once.
        Kit kit(false, c.format);
        RadSystemCore core;
        core.SetOutputSize(4, 2);
        Texture texture(4, 2);
        SystemSolutionSpace* space = kit.manager->AllocateSystemSolutionSpace(&core, &texture, nullptr, 5);
        ASSERT_NE(space, nullptr);
        CpuSystem* system = kit.manager->AllocateSystem(Guid(1), &core);
        system->SetSolutionSpaces(&space, 1, 0);
        kit.manager->EnqueueAddSystem(system);
        EXPECT_EQ(kit.manager->FindSystem(Guid(1)), system);
        EXPECT_EQ(kit.manager->FindSystem(Guid(3)), nullptr);
        float sh[27 * 2];
        // All bits set makes every float a NaN, so a coefficient the solve leaves unwritten fails
        // its check.
        std::memset(sh, 0xff, sizeof(sh));
        BaseProbeSet* probes = kit.manager->AllocateProbeSet(Guid(2), 2, sh);
        kit.manager->EnqueueAddProbeSet(probes);

        // Environment of mean (1, 0.5, 0) at the bounce scale 0.5, plus a
        // directional light of colour (1, 1, 1).
        std::vector<float> environment = {1, 0.5f, 0, 1, 1, 0.5f, 0, 1};
        kit.manager->EnqueueSetEnvironment(Guid(9), environment.data(), 2);
        environment.assign(environment.size(), 100.0f);  // the kit holds its own copy
        UpdateManagerWorkerProperties properties;
        properties.m_BounceScale = 0.5f;
        kit.manager->EnqueueSetWorkerProperties(properties);
        DirectionalLight light;
        light.m_Colour = Vector4f{1, 1, 1, 1};
        PostCommand<UpdateLightCommandGeneric<DirectionalLight>>(kit.manager->GetWorker(), light, Guid(7), uint8_t(1), uint8_t(1), 0, 1);

        EXPECT_FALSE(system->IsOutputReady());
        EXPECT_FALSE(space->IsValid(kOutputIrradiance));
        EXPECT_TRUE(kit.manager->Solve());
        EXPECT_TRUE(system->IsOutputReady());
        EXPECT_TRUE(space->IsValid(kOutputIrradiance));
        EXPECT_FALSE(space->IsValid(kOutputDirectional)) << "no directional texture";
        EXPECT_FALSE(space->HasPendingOutput());
        EXPECT_EQ(system->GetUpdateCounter(), 0) << "a solve uses up a wanted update";
        EXPECT_EQ(probes->GetOutputCounter(), 1);
        // The environment's mean times the bounce scale plus the light: 1 * 0.5 + 1, then 0.5 *
        // 0.5 + 1, then 0 + 1.
        EXPECT_FLOAT_EQ(system->GetLastIrradiance()[0], 1.5f);
        EXPECT_FLOAT_EQ(system->GetLastIrradiance()[1], 1.25f);
        EXPECT_FLOAT_EQ(system->GetLastIrradiance()[2], 1.0f);
        const std::vector<uint32_t>& texels = texture.texels;
        // The light is the same everywhere, so all texels must agree and decoding the first is
        // enough.
        for (uint32_t texel : texels)
            ASSERT_EQ(texel, texels[0]);
        if (c.format == 22)
        {
            EXPECT_NEAR(DecodeRGB9E5Red(texels[0]), 1.5f, 0.01f);
        }
        else
        {
            // Red is in the low byte and the shared multiplier in the high one, scaled by 5. Two
            // rounded bytes are multiplied, hence the wider tolerance.
            EXPECT_NEAR(float(texels[0] & 0xff) / 255.0f * float(texels[0] >> 24) / 255.0f * 5.0f, 1.5f, 0.03f);
        }
        // 0.28209479 is the constant spherical harmonic, 1 / (2 * sqrt(pi)). Multiplying by it and
        // by pi turns the first coefficient back into the red irradiance.
        EXPECT_NEAR(sh[0] * 3.14159265f * 0.28209479f, 1.5f, 1e-5f);
        // Each probe has 27 floats, 9 per colour, so 27 + 18 is the second probe's first blue
        // coefficient.
        EXPECT_NEAR(sh[27 + 18] * 3.14159265f * 0.28209479f, 1.0f, 1e-5f);
        EXPECT_EQ(sh[1], 0.0f);

        // Without the light and the environment only nothing bounces.
        kit.manager->EnqueueRemoveLight(Guid(7));
        kit.manager->EnqueueRemoveEnvironment(Guid(9));
        kit.manager->Solve();
        EXPECT_EQ(system->GetLastIrradiance()[0], 0.0f);
        // The counter was used up by the first solve and doesn't fall below 0 in the second.
        EXPECT_EQ(system->GetUpdateCounter(), 0);
        kit.manager->EnqueueSetUpdateCounterOfAll(-1);
        EXPECT_EQ(system->GetUpdateCounter(), -1);
        EXPECT_EQ(probes->GetOutputCounter(), -1);

        // The system lets go of the space at once; the solve after it gives the manager a chance
        // to release the texture as well, which it must not do.
        kit.manager->EnqueueReleaseSolutionSpaces(&space, 1);
        EXPECT_EQ(system->GetCurrentSolutionSpace(), nullptr);
        kit.manager->Solve();
        EXPECT_EQ(texture.releases, 0) << "the engine's textures stay the engine's";
    }
}

TEST(GIKitSolver, AtMostTwoSolvesWait)
{
    Kit kit(true);
    std::atomic<bool> open{false};
    // Has to be posted before the solves; otherwise the worker could finish one before the third
    // is asked for.
    PostCommand<GateCommand>(kit.manager->GetWorker(), &open);
    // The worker executes the gate before it may solve, so solves queue.
    EXPECT_TRUE(kit.manager->Solve());
    EXPECT_TRUE(kit.manager->Solve());
    EXPECT_TRUE(kit.manager->IsBusy());
    EXPECT_FALSE(kit.manager->Solve()) << "skipped while two wait";
    // The test must not return before this line, or the worker would go on spinning at the gate.
    // Nor could the wait below end.
    open.store(true);
    while (kit.manager->IsBusy())
        std::this_thread::yield();
    // The refused solve was dropped, not put off.
    EXPECT_EQ(kit.manager->GetBaseWorker().GetSolveCount(), 2);
}

TEST(GIKitWorker, CommandsFromTheMainThreadWhileItSolves)
{
    Kit kit(true);
    ThreeThreads group;
    kit.manager->SetThreadGroup(&group);
    RadSystemCore core;
    core.SetOutputSize(8, 8);
    std::vector<CpuSystem*> systems;
    std::vector<Texture*> textures;
    // The systems get the identifiers 1 to 4, each with a texture of its own.
    for (uint64_t i = 0; i < 4; ++i)
    {
        textures.push_back(new Texture(8, 8));
        SystemSolutionSpace* space = kit.manager->AllocateSystemSolutionSpace(&core, textures.back(), nullptr, 5);
        systems.push_back(kit.manager->AllocateSystem(Guid(i + 1), &core));
        systems.back()->SetSolutionSpaces(&space, 1, 0);
        kit.manager->EnqueueAddSystem(systems.back());
    }
    const float environment[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    for (int i = 0; i < 200; ++i)
    {
        switch (i % 4)
        {
        case 0:
            kit.manager->EnqueueSetEnvironment(Guid(100), environment, 1);
            break;
        case 1: {
            PointLight light;
            light.m_Colour = Vector4f{float(i), 0, 0, 1};
            // Here i is 1 more than a multiple of 4, so the identifier is 1 or 5: two lights
            // updated over and over.
            PostCommand<UpdateLightCommandGeneric<PointLight>>(kit.manager->GetWorker(), light, Guid(uint64_t(i % 8)), uint8_t(0),
                                                               uint8_t(1), 0, 1);
            break;
        }
        case 2:
            // Multiples of 5 give identifier 0, which no system has, so commands for an unknown
            // system are covered too.
            PostCommand<SetParameterCommand<BaseSystem, Geo::GeoGuid>>(kit.manager->GetWorker(), Guid(uint64_t(i % 5)),
                                                                       &BaseSystem::SetEnvironmentId, Guid(uint64_t(i)));
            break;
        default:
            kit.manager->EnqueueRefreshAllSystems();
            break;
        }
        // The result is ignored, because a solve is skipped while two already wait.
        kit.manager->Solve();
        // Flushes after i = 24, 49 and so on up to 199, so the queue is drained eight times amid
        // the solving.
        if (i % 25 == 24)
            kit.manager->FlushCommands();
    }
    kit.manager->FlushCommands();
    EXPECT_EQ(kit.manager->GetBaseWorker().GetSystemCount(), 4);
    // System 2 last got a parameter at the last i that is 2 mod 4 and 2 mod 5.
    EXPECT_EQ(systems[1]->GetEnvironmentId(), Guid(182));
    // Solves queued before the flush may still run after it.
    while (kit.manager->IsBusy())
        std::this_thread::yield();
    EXPECT_GT(group.batches.load(), 0) << "the solves ran on the group";
    // The last texel of an 8 x 8 texture, in the last system.
    EXPECT_NE(textures[3]->texels[63], 0u);
    std::vector<SystemSolutionSpace*> spaces;
    for (CpuSystem* system : systems)
        spaces.push_back(system->GetCurrentSolutionSpace());
    kit.manager->EnqueueReleaseSolutionSpaces(spaces.data(), int32_t(spaces.size()));
    kit.manager->FlushCommands();
    // The group, the core and the textures go before the manager does, so its thread has to be
    // stopped while they still exist.
    kit.manager->StopWorker();
    for (Texture* texture : textures)
        delete texture;
}

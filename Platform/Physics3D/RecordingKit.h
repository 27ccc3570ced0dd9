#pragma once

// A kit that simulates nothing: it records the calls it gets as text lines,
// answers as scripted (refused start-up objects, sleeping bodies) and, during
// each fetch of a scene's results, replays that scene's scripted contact and
// trigger reports. Its step is still one task on the scene's dispatcher, so
// the engine's wait for a step is real. For the engine-side tests.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Physics3D/Kit3D.h"

namespace kit3d
{
// One report of a script: a contact (header, pair and its points), a
// trigger pair or a broken joint of an owner.
struct ScriptedReport
{
    bool trigger = false;
    ContactPairHeader header;
    ContactPair contact;
    std::vector<ContactPointData> points;
    TriggerPair triggerPair;
    bool constraintBreak = false;
    void* constraintOwner = nullptr;
};

struct RecordedForce
{
    Vec3 force;
    ForceMode mode = ForceMode::kForce;
};

class RecordingKit : public Kit
{
public:
    RecordingKit();
    ~RecordingKit() override;

    const char* getName() const override { return "Recording"; }
    Foundation* createFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors) override;
    Physics* createPhysics(uint32_t version, Foundation& foundation, const ToleranceScale& scale, bool trackAllocations,
                           Pvd* pvd) override;
    bool initExtensions(Physics& physics, Pvd* pvd) override;
    void closeExtensions() override;
    Cooking* createCooking(uint32_t version, Foundation& foundation, const CookingParams& params) override;

    // Start-up objects the next calls refuse (answer none or false).
    bool refuseFoundation = false;
    bool refusePhysics = false;
    bool refuseExtensions = false;
    bool refuseCooking = false;
    // Shapes the physics object refuses while set.
    bool refuseShapes = false;

    // The recorded calls, in order ("createFoundation 0x01000000", ...).
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // Every recorded call that starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    // The scene's reports replayed at each of its fetches, in this order,
    // until another script replaces them.
    void ScriptReports(Scene& scene, const std::vector<ScriptedReport>& reports);
    // The forces added to a dynamic actor of this kit, in order.
    static std::vector<RecordedForce> ForcesOf(const RigidDynamic& actor);
    // Marks a dynamic actor of this kit asleep or awake.
    static void SetSleeping(RigidDynamic& actor, bool sleeping);
    // The thread that ran the scene's last step task.
    static std::thread::id LastStepThread(const Scene& scene);
    // The worker count the scene's dispatcher gave at its creation.
    static uint32_t DispatcherWorkersAtCreation(const Scene& scene);

    // The live start-up objects (null when none).
    Foundation* GetFoundation() const { return m_Foundation; }
    Physics* GetPhysics() const { return m_Physics; }
    Cooking* GetCooking() const { return m_Cooking; }
    bool ExtensionsOpen() const { return m_Extensions; }

    void Record(const std::string& line);
    void Forget(Foundation* foundation);
    void Forget(Physics* physics);
    void Forget(Cooking* cooking);

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Calls;
    Foundation* m_Foundation = nullptr;
    Physics* m_Physics = nullptr;
    Cooking* m_Cooking = nullptr;
    bool m_Extensions = false;
};

// "0x01000000": versions and masks as the recorded lines write them.
std::string HexWord(uint32_t value);
}

#pragma once

// The project's 2D physics settings, loaded from the global managers into
// manager slot 14: world gravity, the solver's iterations and tolerances, the
// query and callback switches, the solver's job sizes and which pairs of the
// 32 layers may touch. A 2D world takes the tolerances and job sizes when it
// is made; loading and resetting publish them to every live world.

#include <cstdint>

#include "Modules/Physics2D/solver/b2Settings.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

struct PhysicsJobOptions2D
{
    static constexpr int kVersion = 2;
    static const char* GetTypeString() { return "PhysicsJobOptions2D"; }

    bool useMultithreading = false;
    bool useConsistencySorting = false;
    int32_t m_InterpolationPosesPerJob = 100;
    int32_t m_NewContactsPerJob = 30;
    int32_t m_CollideContactsPerJob = 100;
    int32_t m_ClearFlagsPerJob = 200;
    int32_t m_ClearBodyForcesPerJob = 200;
    int32_t m_SyncDiscreteFixturesPerJob = 50;
    int32_t m_SyncContinuousFixturesPerJob = 50;
    int32_t m_FindNearestContactsPerJob = 100;
    int32_t m_UpdateTriggerContactsPerJob = 100;
    int32_t m_IslandSolverCostThreshold = 100;
    int32_t m_IslandSolverBodyCostScale = 1;
    int32_t m_IslandSolverContactCostScale = 10;
    int32_t m_IslandSolverJointCostScale = 10;
    int32_t m_IslandSolverBodiesPerJob = 50;
    int32_t m_IslandSolverContactsPerJob = 50;

    // Each job size into 1 .. 1000000.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The default 2D material, stored under the material's own type name. The
// material class is not part of this build, so the reference never resolves.
struct PhysicsMaterial2DPPtr : public PPtr<Object>
{
    static const char* GetTypeString() { return "PPtr<PhysicsMaterial2D>"; }
};

class Physics2DSettings : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(Physics2DSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 4;
    static constexpr int kLayerCount = 32;

    explicit Physics2DSettings(MemLabelId label);
    ~Physics2DSettings() override;

    void Reset() override;
    void CheckConsistency() override;
    // Clamps, hands the gravity to the 2D physics manager, publishes the
    // solver tuning.
    void AwakeAfterLoad(int mode) override;

    // True when the two layers must not touch. A layer outside 0..31 logs an
    // error and answers false (the pair collides).
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // The tolerances in the solver's units and the job sizes.
    b2::b2SolverSettings MakeSolverSettings() const;
    // Every live world takes them.
    void PublishSolverTuning() const;

    PhysicsMaterial2DPPtr m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_DefaultContactOffset;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_CallbacksOnDisable;
    bool m_ReuseCollisionCallbacks;
    bool m_AutoSyncTransforms;
    bool m_AutoSimulation;
    PhysicsJobOptions2D m_JobOptions;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The manager of slot 14; null while none is loaded.
Physics2DSettings* GetPhysics2DSettingsPtr();
// Expects the manager.
Physics2DSettings& GetPhysics2DSettings();
void RegisterPhysics2DSettingsType();
// Creation without the global managers file (reset values), for programs
// that do not load it.
Physics2DSettings* CreatePhysics2DSettings();
void DestroyPhysics2DSettings();

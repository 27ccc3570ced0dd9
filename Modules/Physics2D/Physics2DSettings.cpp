/*
 * Stores the project's 2D physics settings, brings them into range and passes them to the physics
 * manager in the solver's units. Loaded data goes through Transfer, then AwakeAfterLoad, which
 * clamps it before handing over gravity and solver tuning; Reset fills in defaults and publishes
 * the tuning as well. The one instance lives in a manager slot between CreatePhysics2DSettings and
 * DestroyPhysics2DSettings. The type's own start and clean-up callbacks switch the physics
 * manager's callbacks on and off.
 */
#include "Modules/Physics2D/Physics2DSettings.h"

#include <algorithm>

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Physics2DSettings, &GlobalGameManager::s_TypeRecord, "Physics2DSettings", "", 19, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

namespace
{
    constexpr float kPhysics2DDegreesToRadians = 0.017453292f;
    // The lower bound lies above zero, so no clamped value ends up zero or negative.
    constexpr float kPhysics2DTuningMin = 0.0001f;
    constexpr float kPhysics2DTuningMax = 1000000.0f;

    // A stored NaN lands on the lower bound.
    float ClampPhysics2DTuning(float value, float low, float high)
    {
        // Comparisons with NaN are false, so the negated form catches it where value < low would
        // let it through. With the tuning bounds, -3 becomes 0.0001 and 2000000 becomes 1000000.
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }
}

// Brings each size, threshold and cost scale into 1 to 1000000, so a stored 0 or negative number
// becomes 1. The two switches need no check. A new number has to be added to this list as well as
// to Transfer and MakeSolverSettings.
void PhysicsJobOptions2D::CheckConsistency()
{
    int32_t* const sizes[] = {
        &m_InterpolationPosesPerJob,     &m_NewContactsPerJob,          &m_CollideContactsPerJob,
        &m_ClearFlagsPerJob,             &m_ClearBodyForcesPerJob,      &m_SyncDiscreteFixturesPerJob,
        &m_SyncContinuousFixturesPerJob, &m_FindNearestContactsPerJob,  &m_UpdateTriggerContactsPerJob,
        &m_IslandSolverCostThreshold,    &m_IslandSolverBodyCostScale,  &m_IslandSolverContactCostScale,
        &m_IslandSolverJointCostScale,   &m_IslandSolverBodiesPerJob,   &m_IslandSolverContactsPerJob,
    };
    for (int32_t* size : sizes)
        *size = std::clamp(*size, 1, 1000000);
}

// The order of the calls is the layout of binary data, so moving a line changes what stored data
// means.
template<class TransferFunction>
void PhysicsJobOptions2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kVersion);
    transfer.Transfer(useMultithreading, "useMultithreading");
    transfer.Transfer(useConsistencySorting, "useConsistencySorting");
    // Pads after the two bools, so that the integers start aligned.
    transfer.Align();
    transfer.Transfer(m_InterpolationPosesPerJob, "m_InterpolationPosesPerJob");
    transfer.Transfer(m_NewContactsPerJob, "m_NewContactsPerJob");
    transfer.Transfer(m_CollideContactsPerJob, "m_CollideContactsPerJob");
    transfer.Transfer(m_ClearFlagsPerJob, "m_ClearFlagsPerJob");
    transfer.Transfer(m_ClearBodyForcesPerJob, "m_ClearBodyForcesPerJob");
    transfer.Transfer(m_SyncDiscreteFixturesPerJob, "m_SyncDiscreteFixturesPerJob");
    transfer.Transfer(m_SyncContinuousFixturesPerJob, "m_SyncContinuousFixturesPerJob");
    transfer.Transfer(m_FindNearestContactsPerJob, "m_FindNearestContactsPerJob");
    transfer.Transfer(m_UpdateTriggerContactsPerJob, "m_UpdateTriggerContactsPerJob");
    transfer.Transfer(m_IslandSolverCostThreshold, "m_IslandSolverCostThreshold");
    transfer.Transfer(m_IslandSolverBodyCostScale, "m_IslandSolverBodyCostScale");
    transfer.Transfer(m_IslandSolverContactCostScale, "m_IslandSolverContactCostScale");
    transfer.Transfer(m_IslandSolverJointCostScale, "m_IslandSolverJointCostScale");
    transfer.Transfer(m_IslandSolverBodiesPerJob, "m_IslandSolverBodiesPerJob");
    transfer.Transfer(m_IslandSolverContactsPerJob, "m_IslandSolverContactsPerJob");
}

// The same values as in Reset, so a changed default has to be changed in both. The layer matrix is
// still empty here; until Reset or a load fills it, GetIgnoreLayerCollision treats its missing
// rows as colliding.
Physics2DSettings::Physics2DSettings(MemLabelId label)
    : GlobalGameManager(label), m_Gravity(0.0f, -9.81f), m_VelocityIterations(8), m_PositionIterations(3),
      m_VelocityThreshold(1.0f), m_MaxLinearCorrection(0.2f), m_MaxAngularCorrection(8.0f),
      m_MaxTranslationSpeed(100.0f), m_MaxRotationSpeed(360.0f), m_DefaultContactOffset(0.01f),
      m_BaumgarteScale(0.2f), m_BaumgarteTimeOfImpactScale(0.75f), m_TimeToSleep(0.5f),
      m_LinearSleepTolerance(0.01f), m_AngularSleepTolerance(2.0f), m_QueriesHitTriggers(true),
      m_QueriesStartInColliders(true), m_CallbacksOnDisable(true), m_ReuseCollisionCallbacks(false),
      m_AutoSyncTransforms(false), m_AutoSimulation(true), m_LayerCollisionMatrix(label)
{
}

Physics2DSettings::~Physics2DSettings() {}

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Has to come before the version test below, which relies on it.
    transfer.SetVersion(kVersion);
    // Older data had no such switch and always synchronised.
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
        m_AutoSyncTransforms = true;
    transfer.Transfer(m_Gravity, "m_Gravity", kFieldMetaFlowStyle);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
    transfer.Transfer(m_JobOptions, "m_JobOptions", kFieldMetaNotBindable);
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(m_CallbacksOnDisable, "m_CallbacksOnDisable");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    // Comes after the preset for older data above, so a stored value replaces the preset and not
    // the other way round.
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    // Pads after the six bools, before the matrix.
    transfer.Align();
    // The row count comes from the data and is not corrected by CheckConsistency, so readers of
    // the matrix check its size.
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    transfer.Align();
}

// Publishes the solver tuning but leaves the manager's gravity alone; that is handed over in
// AwakeAfterLoad.
void Physics2DSettings::Reset()
{
    Super::Reset();
    m_DefaultMaterial = PhysicsMaterial2DPPtr();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_DefaultContactOffset = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_CallbacksOnDisable = true;
    m_ReuseCollisionCallbacks = false;
    m_AutoSyncTransforms = false;
    m_AutoSimulation = true;
    m_JobOptions = PhysicsJobOptions2D();
    // Emptied first, so that every row is filled anew; resizing alone would keep the rows already
    // there.
    m_LayerCollisionMatrix.clear();
    // One row of bits per layer, with all bits set: each layer collides with each other layer and
    // with itself.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    PublishSolverTuning();
}

// Leaves gravity, the switches and the layer matrix as they are.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_JobOptions.CheckConsistency();
    // At least one iteration of each kind; there is no upper limit here.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    float* const tuning[] = {
        &m_VelocityThreshold,   &m_MaxLinearCorrection,        &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
        &m_MaxRotationSpeed,    &m_BaumgarteScale,             &m_BaumgarteTimeOfImpactScale,
        &m_TimeToSleep,         &m_LinearSleepTolerance,       &m_AngularSleepTolerance,
    };
    for (float* value : tuning)
        *value = ClampPhysics2DTuning(*value, kPhysics2DTuningMin, kPhysics2DTuningMax);
    // Has a tighter upper bound than the rest, 1 instead of 1000000, and so stays out of the list.
    m_DefaultContactOffset = ClampPhysics2DTuning(m_DefaultContactOffset, kPhysics2DTuningMin, 1.0f);
}

void Physics2DSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Must run before the publishing below, because MakeSolverSettings copies the values without
    // checking them.
    CheckConsistency();
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->SetGravity(m_Gravity);
    PublishSolverTuning();
}

// True when the pair does not collide. A layer out of range logs an error and answers false, the
// same answer as for a colliding pair.
bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    // A matrix loaded short counts its missing rows as colliding.
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A cleared bit means ignored. With row 0xFFFFFFFD, layer2 = 1 tests mask 2 and gives true,
    // layer2 = 2 tests mask 4 and gives false. Only layer1's row is read, so the order of the
    // layers matters unless the matrix is symmetric.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

// Builds a fresh copy, so later changes to the settings reach the solver only when they are
// published again.
b2::b2SolverSettings Physics2DSettings::MakeSolverSettings() const
{
    b2::b2SolverSettings solver;
    solver.contactOffsetMeters = m_DefaultContactOffset;
    solver.velocityThresholdMetersPerSecond = m_VelocityThreshold;
    solver.maxLinearCorrectionMeters = m_MaxLinearCorrection;
    // Stored in degrees, wanted in radians: the default 8 becomes about 0.14.
    solver.maxAngularCorrectionRadians = m_MaxAngularCorrection * kPhysics2DDegreesToRadians;
    solver.SetMaxStepTranslationMeters(m_MaxTranslationSpeed);
    // Passed on without conversion, as this setter takes degrees.
    solver.SetMaxStepRotationDegrees(m_MaxRotationSpeed);
    solver.baumgarte = m_BaumgarteScale;
    solver.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    solver.timeToSleepSeconds = m_TimeToSleep;
    solver.linearSleepToleranceMetersPerSecond = m_LinearSleepTolerance;
    // Converted like the angular correction: the default 2 degrees per second becomes about 0.035
    // radians.
    solver.angularSleepToleranceRadiansPerSecond = m_AngularSleepTolerance * kPhysics2DDegreesToRadians;

    // Copied field by field between two separate types, so an option left out here keeps the
    // solver's own default whatever the settings say.
    const PhysicsJobOptions2D& from = m_JobOptions;
    b2::b2JobOptions& to = solver.jobOptions;
    to.useMultithreading = from.useMultithreading;
    to.useConsistencySorting = from.useConsistencySorting;
    to.interpolationPosesPerJob = from.m_InterpolationPosesPerJob;
    to.newContactsPerJob = from.m_NewContactsPerJob;
    to.collideContactsPerJob = from.m_CollideContactsPerJob;
    to.clearFlagsPerJob = from.m_ClearFlagsPerJob;
    to.clearBodyForcesPerJob = from.m_ClearBodyForcesPerJob;
    to.syncDiscreteFixturesPerJob = from.m_SyncDiscreteFixturesPerJob;
    to.syncContinuousFixturesPerJob = from.m_SyncContinuousFixturesPerJob;
    to.findNearestContactsPerJob = from.m_FindNearestContactsPerJob;
    to.updateTriggerContactsPerJob = from.m_UpdateTriggerContactsPerJob;
    to.islandSolverCostThreshold = from.m_IslandSolverCostThreshold;
    to.islandSolverBodyCostScale = from.m_IslandSolverBodyCostScale;
    to.islandSolverContactCostScale = from.m_IslandSolverContactCostScale;
    to.islandSolverJointCostScale = from.m_IslandSolverJointCostScale;
    to.islandSolverBodiesPerJob = from.m_IslandSolverBodiesPerJob;
    to.islandSolverContactsPerJob = from.m_IslandSolverContactsPerJob;
    return solver;
}

// Does nothing while there is no manager; the values then wait for the next Reset or
// AwakeAfterLoad that finds one.
void Physics2DSettings::PublishSolverTuning() const
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->SetSolverSettings(MakeSolverSettings());
}

// Null while the slot is empty. The cast is unchecked, so nothing but a Physics2DSettings may be
// put in this slot.
Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerFromSlotOrNull(kPhysics2DSettingsSlot));
}

// Dereferences without a test, so it may be called only while the settings exist; code that runs
// before creation or after destruction needs the pointer form.
Physics2DSettings& GetPhysics2DSettings()
{
    return *GetPhysics2DSettingsPtr();
}

namespace
{
    // The callbacks and the default scene exist while the type is initialised.
    void InitializePhysics2DSettingsType()
    {
        // The manager has to exist by now, or the callbacks are silently not registered.
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->RegisterCallbacks();
    }

    void CleanupPhysics2DSettingsType()
    {
        // The manager may already be destroyed at this point, and then there is nothing left to
        // unregister.
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->UnregisterCallbacks();
    }
}

// Only hands the two functions over; they run when the type is initialised and cleaned up, not
// during this call.
void RegisterPhysics2DSettingsType()
{
    RegisterTypeWithModule(Physics2DSettings::s_TypeRecord, "Physics2D", ProduceHelper<Physics2DSettings>,
                           &InitializePhysics2DSettingsType, nullptr, &CleanupPhysics2DSettingsType);
}

Physics2DSettings* CreatePhysics2DSettings()
{
    Physics2DSettings* settings = CreateObjectOfType<Physics2DSettings>(kMemManager);
    // Before the slot is set, so whoever finds the settings there sees a filled layer matrix. It
    // also publishes the default tuning if the physics manager is already there.
    settings->Reset();
    SetManagerInSlot(kPhysics2DSettingsSlot, settings);
    return settings;
}

void DestroyPhysics2DSettings()
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // The slot is emptied before the object goes, so a lookup during destruction gets null and not
    // a dying object. A second call finds null and destroys nothing.
    SetManagerInSlot(kPhysics2DSettingsSlot, nullptr);
    if (settings != nullptr)
        DestroySingleObject(settings);
}

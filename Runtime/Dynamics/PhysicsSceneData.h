#pragma once

// One 3D physics scene: its handle, its kit scene and the scene's own kit
// material, the broad-phase regions, the rigid bodies by hierarchy depth,
// the interpolated bodies, the record of its last step and what the step's
// reports leave for scripts.

#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Dynamics/Public/PhysicsSceneHandle.h"
#include "Runtime/Dynamics/SimulationReports.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider;
class Rigidbody;
struct InterpolationEntry;

class PhysicsSceneData
{
public:
    static constexpr int kDepthLists = 64;

    PhysicsSceneData(MemLabelId label, PhysicsSceneHandle handle);
    ~PhysicsSceneData();
    PhysicsSceneData(const PhysicsSceneData&) = delete;
    PhysicsSceneData& operator=(const PhysicsSceneData&) = delete;

    // The kit scene from the physics manager's settings (stand-ins without a
    // manager); nothing while physics is not loaded.
    void CreateKitScene();
    // Releases the kit objects and empties the report state.
    void ReleaseKitScene();
    // No static and no dynamic actor in the kit scene.
    bool IsEmpty() const;
    // The multi-box broad phase's n x n regions over the world bounds (y up).
    void AddBroadPhaseRegions(const AABB& worldBounds, int32_t subdivisions);

    // Bodies by the depth of their transform (deeper ones under 63).
    void AddRigidbodyByDepth(Rigidbody& body, int depth);
    void RemoveRigidbody(Rigidbody& body);
    void AddInterpolation(InterpolationEntry& entry);
    void RemoveInterpolation(InterpolationEntry& entry);

    // Reports of the step into messages (after the write-back).
    void DispatchSimulationReports();
    void DropTriggerPairsOfCollider(const Collider& collider);
    void DropTriggerPairsOfRigidbody(const Rigidbody& body);
    void PromoteTriggerPairsOfCollider(const Collider& collider);
    void PromoteTriggerPairsOfRigidbody(const Rigidbody& body);

    // The scene's character controllers' manager, made on first use.
    kit3d::ControllerManager* GetControllerManager();

    MemLabelId m_Label;
    PhysicsSceneHandle m_Handle;
    kit3d::Scene* m_KitScene = nullptr;
    kit3d::ControllerManager* m_ControllerManager = nullptr;
    kit3d::Material* m_KitMaterial = nullptr;
    SimulationCallbackReceiver* m_Receiver = nullptr;
    SimulationReports m_Reports;
    dynamic_array<uint32_t> m_BroadPhaseRegions;
    dynamic_array<Rigidbody*> m_BodiesByDepth[kDepthLists];
    dynamic_array<InterpolationEntry*> m_Interpolation;
    double m_LastStepTime = 0.0;
    float m_LastStepLength = 0.0f;
    bool m_InSimulation = false;

private:
    void DispatchJointBreaks();
    void PromoteWhere(bool (*matches)(const TriggerStayEntry&, const void*), const void* subject);
};

// The kit scene's filter: suppresses disabled shapes, concave-concave pairs,
// pairs of layers that ignore each other and pairs of colliders that ignore
// each other; asks contact and trigger reports as the shapes' words say.
uint32_t PhysicsSceneFilterShader(uint32_t attributes0, kit3d::FilterData data0, uint32_t attributes1,
                                  kit3d::FilterData data1, uint32_t& pairFlags);

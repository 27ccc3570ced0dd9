#pragma once

// One 3D physics scene: its handle, its kit scene and the scene's own kit
// material, the broad-phase regions and the record of its last step.

#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Dynamics/Public/PhysicsSceneHandle.h"
#include "Runtime/Utilities/DynamicArray.h"

class PhysicsSceneData
{
public:
    PhysicsSceneData(MemLabelId label, PhysicsSceneHandle handle);
    ~PhysicsSceneData();
    PhysicsSceneData(const PhysicsSceneData&) = delete;
    PhysicsSceneData& operator=(const PhysicsSceneData&) = delete;

    // The kit scene from the physics manager's settings (stand-ins without a
    // manager); nothing while physics is not loaded.
    void CreateKitScene();
    void ReleaseKitScene();
    // No static and no dynamic actor in the kit scene.
    bool IsEmpty() const;
    // The multi-box broad phase's n x n regions over the world bounds (y up).
    void AddBroadPhaseRegions(const AABB& worldBounds, int32_t subdivisions);

    MemLabelId m_Label;
    PhysicsSceneHandle m_Handle;
    kit3d::Scene* m_KitScene = nullptr;
    kit3d::Material* m_KitMaterial = nullptr;
    dynamic_array<uint32_t> m_BroadPhaseRegions;
    double m_LastStepTime = 0.0;
    float m_LastStepLength = 0.0f;
    bool m_InSimulation = false;
};

// The kit scene's filter: suppresses disabled shapes, concave-concave pairs
// and pairs of layers that ignore each other; asks contact and trigger
// reports as the shapes' filter words say.
uint32_t PhysicsSceneFilterShader(uint32_t attributes0, kit3d::FilterData data0, uint32_t attributes1,
                                  kit3d::FilterData data1, uint32_t& pairFlags);

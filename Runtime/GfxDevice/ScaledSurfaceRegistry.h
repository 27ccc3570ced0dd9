#pragma once

// The surfaces that take part in dynamic resolution and the scale they are
// rendered at. The device adds a scalable surface when it creates one and
// removes it when it destroys it. Called on the thread that creates and
// destroys surfaces; no lock.

#include <cstdint>
#include <functional>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"

struct RenderSurfaceBase;

class ScaledSurfaceRegistry
{
public:
    // What the device is handed for the frame.
    struct FrameRecord
    {
        float widthScale = 1.0f;
        float heightScale = 1.0f;
        int32_t vSyncCount = 0;
    };
    static constexpr int32_t kFrameRecordCount = 3;

    // Scale (1, 1); fills the first frame record and hands it to the device.
    ScaledSurfaceRegistry();

    void AddSurface(RenderSurfaceBase* surface);
    // With restore set and a scale other than (1, 1) the surface is set back
    // to full size first, whether it was added or not. Whether it was added.
    bool RemoveSurface(RenderSurfaceBase* surface, bool restore);
    bool Contains(const RenderSurfaceBase* surface) const { return m_Surfaces.count(const_cast<RenderSurfaceBase*>(surface)) != 0; }
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }

    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    // Nothing of the player changes the scale; tests and dynamic resolution
    // set it here, and every registered surface is told.
    void SetScale(float widthScale, float heightScale);

    const FrameRecord& GetFrameRecord(int32_t index) const { return m_FrameRecords[index]; }
    int32_t GetNextFrameRecord() const { return m_NextFrameRecord; }

private:
    bool IsUnscaled() const { return m_WidthScale == 1.0f && m_HeightScale == 1.0f; }
    void HandFrameRecord();

    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    std::set<RenderSurfaceBase*, std::less<RenderSurfaceBase*>, stl_allocator<RenderSurfaceBase*, kMemManagerId>> m_Surfaces;
    FrameRecord m_FrameRecords[kFrameRecordCount];
    int32_t m_NextFrameRecord = 0;
};

// Created on first use ("Manager" label).
ScaledSurfaceRegistry& GetScaledSurfaceRegistry();
ScaledSurfaceRegistry* GetScaledSurfaceRegistryIfExists();
// Process exit, and tests that want a fresh one.
void DestroyScaledSurfaceRegistry();

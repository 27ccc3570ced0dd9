/*
 * Keeps the set of scalable surfaces and one pair of scale factors, and passes the scale on to the
 * graphics device when there is one. A surface gets the current scale when it is added, and
 * SetScale sends a new one to the whole set. The single registry is built on first use, which also
 * fills a frame record, and is torn down by a cleanup node registered during static
 * initialization.
 */
#include "Runtime/GfxDevice/ScaledSurfaceRegistry.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    ScaledSurfaceRegistry* s_Registry = nullptr;
    InitCleanupNode s_Node;

    void CleanupRegistry(void*) { DestroyScaledSurfaceRegistry(); }
    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_Node, nullptr, CleanupRegistry, kInitOrderDefault, nullptr); }
    } s_RegisterNode;
}

ScaledSurfaceRegistry::ScaledSurfaceRegistry()
{
    HandFrameRecord();
}

void ScaledSurfaceRegistry::HandFrameRecord()
{
    // The device gets the address of a record inside the registry, so slots are used in turn (0,
    // 1, 2, 0) and a record keeps its values through the next two calls.
    FrameRecord& record = m_FrameRecords[m_NextFrameRecord];
    record.widthScale = m_WidthScale;
    record.heightScale = m_HeightScale;
    const auto vSyncCount = GetGfxDeviceModuleSlots().activeVSyncCount;
    record.vSyncCount = vSyncCount != nullptr ? vSyncCount() : 0;
    m_NextFrameRecord = (m_NextFrameRecord + 1) % kFrameRecordCount;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetFrameUserData(&record);
}

void ScaledSurfaceRegistry::AddSurface(RenderSurfaceBase* surface)
{
    m_Surfaces.insert(surface);
    if (IsUnscaled())
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetSurfaceScale(surface, m_WidthScale, m_HeightScale);
}

bool ScaledSurfaceRegistry::RemoveSurface(RenderSurfaceBase* surface, bool restore)
{
    if (restore && !IsUnscaled())
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->SetSurfaceScale(surface, 1.0f, 1.0f);
    }
    return m_Surfaces.erase(surface) != 0;
}

void ScaledSurfaceRegistry::SetScale(float widthScale, float heightScale)
{
    // Stored before the device test, so a scale set without a device still applies to surfaces
    // added later.
    m_WidthScale = widthScale;
    m_HeightScale = heightScale;
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    for (RenderSurfaceBase* surface : m_Surfaces)
        device->SetSurfaceScale(surface, widthScale, heightScale);
}

ScaledSurfaceRegistry& GetScaledSurfaceRegistry()
{
    if (s_Registry == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(ScaledSurfaceRegistry), kMemManager, alignof(ScaledSurfaceRegistry));
        s_Registry = new (memory) ScaledSurfaceRegistry();
    }
    return *s_Registry;
}

ScaledSurfaceRegistry* GetScaledSurfaceRegistryIfExists()
{
    return s_Registry;
}

void DestroyScaledSurfaceRegistry()
{
    if (s_Registry == nullptr)
        return;
    // Placement new built the registry, so its destructor is run by hand before the memory goes
    // back under its label.
    s_Registry->~ScaledSurfaceRegistry();
    FreeWithLabel(s_Registry, kMemManager);
    s_Registry = nullptr;
}

// The environment the kit lights every system and probe set from: captured
// from the scene's ambient settings when their hash changes, or given by a
// caller, and sent under the manager's one environment id.
#include <cstring>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GIHashes.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"

namespace
{
// The size grows with the square of the resolution: 8 gives 64 * 96 = 6144 bytes, which is 1536
// floats.
int32_t EnvironmentInputBytes(int32_t resolution) { return resolution * resolution * 96; }
// The kit is told texels, not bytes. Both counts must come from the same resolution, or the count
// sent would not match the buffer.
int32_t EnvironmentInputTexels(int32_t resolution) { return resolution * resolution * kGIEnvironmentFaceCount; }
} // namespace

// A zero hash stands for "no realtime environment", which UpdateEnvironment answers by removing
// the environment from the kit.
Hash128 EnlightenRuntimeManager::GetEnvironmentHash() const
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings == nullptr || !settings->GetGISettings().IsRealtimeEnvironmentLighting())
        return Hash128();
    return ComputeEnvironmentHash();
}

// All bits set stands for a hash no scene is expected to have, so the next update sees a
// difference. Zero would not do, as it already means that there is no environment.
void EnlightenRuntimeManager::ForceEnvironmentUpdate() { m_EnvironmentHash = Hash128(~uint64_t(0), ~uint64_t(0)); }

void EnlightenRuntimeManager::UpdateEnvironment()
{
    // 1.
    const Hash128 h = GetEnvironmentHash();
    if (h == m_EnvironmentHash)
        return;
    const Geo::GeoGuid id = ToGeoGuid(m_EnvironmentId);
    if (h != Hash128())
    {
        // 2.
        const int32_t bytes = EnvironmentInputBytes(m_EnvironmentResolution);
        // The buffer is kept from capture to capture and replaced only when the resolution has
        // changed its size.
        if (m_EnvironmentBuffer != nullptr && m_EnvironmentBufferSize != bytes)
        {
            FreeWithLabel(m_EnvironmentBuffer, kMemGI);
            m_EnvironmentBuffer = nullptr;
            m_EnvironmentBufferSize = 0;
        }
        if (m_EnvironmentBuffer == nullptr)
        {
            m_EnvironmentBuffer = static_cast<float*>(AllocateWithLabel(size_t(bytes), kMemGI, 16));
            if (m_EnvironmentBuffer != nullptr)
                m_EnvironmentBufferSize = bytes;
        }
        ++m_EnvironmentCaptureCount;
        bool captured = false;
        // A failed allocation or an absent hook counts as a failed capture; the environment is
        // then removed, so the kit does not go on lighting from an outdated one.
        if (m_EnvironmentBuffer != nullptr && m_Hooks.captureEnvironment != nullptr)
            captured = m_Hooks.captureEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer);
        if (captured)
            m_UpdateManager->EnqueueSetEnvironment(id, m_EnvironmentBuffer, EnvironmentInputTexels(m_EnvironmentResolution));
        else
            m_UpdateManager->EnqueueRemoveEnvironment(id);
    }
    else
        // 3.
        m_UpdateManager->EnqueueRemoveEnvironment(id);
    // 4.
    m_UpdateManager->EnqueueRefreshAllSystems();
    // Stored after a failed capture too, so the capture is tried again only when the hash changes
    // or an update is forced, not in every frame.
    m_EnvironmentHash = h;
}

bool EnlightenRuntimeManager::SetEnvironmentData(const dynamic_array<float>& data)
{
    // 1. An empty array lets the next update capture the scene again; the
    // kit keeps what it has until then.
    if (data.empty())
    {
        m_EnvironmentHash = Hash128();
        return true;
    }
    // 2.
    const int32_t bytes = EnvironmentInputBytes(m_EnvironmentResolution);
    // The length must match exactly, and it is tested before anything changes: a refused array
    // leaves the buffer, the kit and the hash as they were.
    if (data.size() != size_t(bytes) / sizeof(float))
        return false;
    // 3.
    if (m_EnvironmentBuffer != nullptr && m_EnvironmentBufferSize != bytes)
    {
        FreeWithLabel(m_EnvironmentBuffer, kMemGI);
        m_EnvironmentBuffer = nullptr;
        m_EnvironmentBufferSize = 0;
    }
    if (m_EnvironmentBuffer == nullptr)
    {
        m_EnvironmentBuffer = static_cast<float*>(AllocateWithLabel(size_t(bytes), kMemGI, 16));
        if (m_EnvironmentBuffer == nullptr)
            return false;
        m_EnvironmentBufferSize = bytes;
    }
    // 4.
    std::memcpy(m_EnvironmentBuffer, data.data(), size_t(bytes));
    if (HLRTManager* updateManager = m_UpdateManager)
    {
        updateManager->EnqueueSetEnvironment(ToGeoGuid(m_EnvironmentId), m_EnvironmentBuffer,
                                             EnvironmentInputTexels(m_EnvironmentResolution));
        updateManager->EnqueueRefreshAllSystems();
    }
    // With the scene's present hash on record, UpdateEnvironment sees no difference, and the
    // caller's data stays in force until the ambient settings change.
    m_EnvironmentHash = GetEnvironmentHash();
    return true;
}

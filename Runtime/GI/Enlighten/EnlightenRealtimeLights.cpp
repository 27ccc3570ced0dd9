// The lights whose light bounces: described once per update, compared with
// what the kit was told last, and sent as the kit's light records only where
// they changed. A light's id changes with any of its settings, so a changed
// light is an old id removed and a new one added.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/LightmapShaderState.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIHashes.h"
#include "Runtime/GI/Enlighten/HLRTManager/HLRTManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
// The squared normalised distances' roots the falloff samples 2..14 are taken at.
const float kGIFalloffSampleRoots[13] = {0.6813852f, 0.5345225f, 0.4432026f, 0.3779645f, 0.3273268f, 0.2857143f, 0.25f,
                                         0.2182179f, 0.1889822f, 0.1611646f, 0.1336306f, 0.1048285f, 0.0714286f};

// Takes the squared normalised distance. The curve 1 / (25d + 1) is faded linearly to zero from d
// = 0.64, which is 0.8 of the range, so that the light ends at its range without a step. For d =
// 0.82 the curve gives 1 / 21.5 = 0.0465 and the fade halves it to 0.0233.
float GIFalloffSample(float d)
{
    if (d > 1.0f)
        return 0.0f;
    float value = 1.0f / (25.0f * d + 1.0f);
    if (d >= 0.64000005f)
        value *= 1.0f - (d - 0.64000005f) / 0.35999995f;
    return value;
}

// The kit ignores a point light's direction; any fixed vector serves.
const float kPointLightDirection[3] = {0.0f, 0.0f, 1.0f};

Enlighten::Vector4f ToKitVector(const float v[3], float w) { return Enlighten::Vector4f{v[0], v[1], v[2], w}; }
} // namespace

Hash128 EnlightenRuntimeManager::ComputeLightId(const LightSharedData& light)
{
    // The baking mode is hashed apart and chained onto the settings, so a light that changes only
    // its mode gets a new id as well.
    const Hash128 settings = ComputeLightHash(light);
    const LightBakingMode bake = GetLightBakingMode(light);
    Hash128 mode;
    ChainHashValue(mode, bake.bakeType);
    ChainHashValue(mode, bake.mixedLightingMode);
    Hash128 id = settings;
    ChainHashValue(id, mode);
    return id;
}

void EnlightenRuntimeManager::BuildRealtimeLightEntry(int32_t ownerInstanceID, const LightSharedData& light, RealtimeLightEntry& entry)
{
    // Fields that a type does not set, such as the spot angles of a point light, stay zero.
    std::memset(static_cast<void*>(&entry), 0, sizeof(entry));
    entry.key = ComputeLightId(light);
    entry.ownerInstanceID = ownerInstanceID;
    entry.type = light.m_Type;
    // The matrix is stored by columns: elements 12 to 14 are the translation, and 8 to 10 the z
    // axis, along which the light shines.
    const float* m = light.m_LocalToWorld.m_Data;
    entry.position[0] = m[12];
    entry.position[1] = m[13];
    entry.position[2] = m[14];
    if (light.m_Type == kLightPoint)
        std::memcpy(entry.direction, kPointLightDirection, sizeof(entry.direction));
    else
    {
        entry.direction[0] = m[8];
        entry.direction[1] = m[9];
        entry.direction[2] = m[10];
    }
    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    if (graphics != nullptr && graphics->GetLightsUseLinearIntensity())
    {
        // The final colour is scaled by the bounce factor alone; the intensity is not applied in
        // this branch.
        const ColorRGBAf& c = light.m_FinalColor;
        entry.colour[0] = c.r * light.m_BounceIntensity;
        entry.colour[1] = c.g * light.m_BounceIntensity;
        entry.colour[2] = c.b * light.m_BounceIntensity;
        entry.colour[3] = c.a * light.m_BounceIntensity;
    }
    else
    {
        // Also the branch taken without graphics settings. The intensity goes in before the
        // conversion to linear, so doubling it more than doubles the bounced light. Alpha is
        // scaled but not converted.
        const float scale = light.m_Intensity * light.m_BounceIntensity;
        entry.colour[0] = GammaToLinearSpace(scale * light.m_Color.r);
        entry.colour[1] = GammaToLinearSpace(scale * light.m_Color.g);
        entry.colour[2] = GammaToLinearSpace(scale * light.m_Color.b);
        entry.colour[3] = scale * light.m_Color.a;
    }
    entry.range = light.GetLightRange();
    if (light.m_Type == kLightSpot)
    {
        // Degrees become radians: a spot angle of 60 gives 1.047. The inner cone is narrowed
        // through the tangent of the half angle: tan(30°) = 0.577, times 0.71875 is 0.415, whose
        // arc tangent is 22.5°, so the full inner angle is about 45°, or 0.787.
        entry.spotAngle = light.m_SpotAngle / 360.0f * 2.0f * 3.1415927f;
        entry.innerSpotAngle =
            float(2.0 * std::atan(std::tan(double(light.m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f)) * 0.71875));
    }
    entry.falloffTable = GetGIFalloffTableData(light.m_GIFalloff);
}

// Replaces the whole pending list and sends nothing: UpdateLights merges the list with the lights
// it collects. The list is not used up by that, so it holds over several updates until it is set
// again or cleared.
void EnlightenRuntimeManager::SetVisibleLights(Light* const* lights, size_t count)
{
    m_PendingLights.Clear();
    for (size_t i = 0; i < count; ++i)
    {
        if (lights[i] == nullptr)
            continue;
        const LightSharedData& data = lights[i]->GetLightData();
        // A light without bounce would add nothing to the indirect light.
        if (data.m_BounceIntensity == 0.0f)
            continue;
        RealtimeLightEntry entry;
        BuildRealtimeLightEntry(lights[i]->GetInstanceID(), data, entry);
        bool present = false;
        // The key is the light's id in the kit, so a second entry with an equal key is dropped.
        // The search is linear, and its cost grows with the square of the number of lights.
        for (RealtimeLightEntry& pending : m_PendingLights)
            present = present || pending.key == entry.key;
        if (present)
            continue;
        m_PendingLights.AppendUnsorted() = entry;
        m_PendingLights.MarkChanged();
    }
}

void EnlightenRuntimeManager::EraseLights(RealtimeLightTable& table, const Hash128* ids, size_t count)
{
    // Small scratch arrays stay on the stack.
    constexpr size_t kStackPositions = 500;
    size_t stackPositions[kStackPositions];
    dynamic_array<size_t> heapPositions(kMemTempAlloc);
    size_t* positions = stackPositions;
    if (count > kStackPositions)
    {
        heapPositions.resize_uninitialized(count);
        positions = heapPositions.data();
    }
    size_t found = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // All positions are looked up before the first removal, because the removals below disturb
        // the order of the entries. Ids that are not in the table are passed over.
        RealtimeLightEntry* entry = table.Find(ids[i]);
        if (entry != table.end())
            positions[found++] = size_t(entry - table.begin());
    }
    std::sort(positions, positions + found);
    dynamic_array<RealtimeLightEntry>& entries = table.GetEntries();
    // Going from the highest position down, each hole is filled with the last entry, which then
    // cannot be one still to be removed. From A B C D with positions 1 and 3, D is dropped first,
    // then C moves into place 1, which leaves A C.
    for (size_t i = found; i-- > 0;)
    {
        entries[positions[i]] = entries.back();
        entries.resize_uninitialized(entries.size() - 1);
    }
    // Moving the last entry into a hole breaks the key order, so the table has to be told.
    table.MarkChanged();
}

void EnlightenRuntimeManager::SendLight(const RealtimeLightEntry& entry)
{
    // Without an update manager the light is only kept in m_Lights. RecreateUpdateManager clears
    // that table, so the light is found new and sent once there is a manager.
    if (m_UpdateManager == nullptr)
        return;
    Enlighten::IUpdateManagerWorker* worker = m_UpdateManager->GetWorker();
    const Enlighten::Vector4f colour{entry.colour[0], entry.colour[1], entry.colour[2], entry.colour[3]};
    const Geo::GeoGuid id = ToGeoGuid(entry.key);
    // The kit has a record type of its own for each kind of light, and the command is a template
    // over it, so each case builds and posts its own.
    switch (entry.type)
    {
    case kLightDirectional: {
        Enlighten::DirectionalLight record;
        record.m_Direction = ToKitVector(entry.direction, 1.0f);
        record.m_Colour = colour;
        record.m_Reserved = -1;
        Enlighten::PostCommand<Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>>(worker, record, id, uint8_t(1),
                                                                                                   uint8_t(1), 0, 1);
        break;
    }
    case kLightSpot: {
        Enlighten::Spotlight record;
        record.m_Position = ToKitVector(entry.position, 1.0f);
        record.m_Direction = ToKitVector(entry.direction, 1.0f);
        record.m_Colour = colour;
        record.m_Reserved = 0;
        record.m_Range = entry.range;
        record.m_SpotAngle = entry.spotAngle;
        record.m_InnerSpotAngle = entry.innerSpotAngle;
        record.m_FalloffTable = entry.falloffTable;
        Enlighten::PostCommand<Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>>(worker, record, id, uint8_t(0), uint8_t(1),
                                                                                            0, 1);
        break;
    }
    case kLightPoint: {
        // The record takes no direction; the fixed one in the entry is not sent.
        Enlighten::PointLight record;
        record.m_Position = ToKitVector(entry.position, 1.0f);
        record.m_Colour = colour;
        record.m_Reserved = 0;
        record.m_Range = entry.range;
        record.m_FalloffTable = entry.falloffTable;
        Enlighten::PostCommand<Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>>(worker, record, id, uint8_t(0), uint8_t(1),
                                                                                             0, 1);
        break;
    }
    default:
        // Area lights do not bounce in realtime.
        break;
    }
}

void EnlightenRuntimeManager::UpdateLights()
{
    // 1, 2. What is wanted now.
    RealtimeLightTable wanted(kMemTempAlloc);
    // Without realtime lightmaps no scene lights are collected, so those sent earlier come out as
    // removed below. Pending lights are merged in either case.
    GISettings* gi = GetLightmapSettingsOrNull() != nullptr ? &GetLightmapSettingsOrNull()->GetGISettings() : nullptr;
    if (gi != nullptr && gi->IsRealtimeLightmapsEnabled())
    {
        dynamic_array<Light*> lights(kMemTempAlloc);
        CollectRealtimeGILights(lights);
        for (Light* light : lights)
        {
            // The matrix is read for the position and direction, so it must be up to date before
            // the light is described.
            light->EnsureTransformCurrent();
            BuildRealtimeLightEntry(light->GetInstanceID(), light->GetLightData(), wanted.AppendUnsorted());
        }
    }
    for (RealtimeLightEntry& pending : m_PendingLights)
        wanted.AppendUnsorted() = pending;
    wanted.MarkChanged();

    // 3. The difference, in key order.
    if (m_Lights.GetKeysHash() == wanted.GetKeysHash())
        return;
    // The walk below compares the two front keys and is right only if both tables are in key
    // order; the pointers are taken after the sorting, which may move entries.
    m_Lights.EnsureSorted();
    wanted.EnsureSorted();
    dynamic_array<Hash128> removed(kMemTempAlloc);
    dynamic_array<RealtimeLightEntry> added(kMemTempAlloc);
    RealtimeLightEntry* have = m_Lights.begin();
    RealtimeLightEntry* want = wanted.begin();
    while (have != m_Lights.end() && want != wanted.end())
    {
        // The smaller key is missing from the other table. With keys 1 3 5 held and 3 4 5 wanted,
        // 1 is removed, 3 is passed in both, 4 is added and 5 is passed. What is left of one table
        // after the other ends is removed or added by the two loops below.
        if (have->key < want->key)
            removed.push_back((have++)->key);
        else if (want->key < have->key)
            added.push_back(*want++);
        else
            ++have, ++want;
    }
    for (; have != m_Lights.end(); ++have)
        removed.push_back(have->key);
    for (; want != wanted.end(); ++want)
        added.push_back(*want);

    // 4.
    if (m_UpdateManager != nullptr)
        for (const Hash128& id : removed)
            m_UpdateManager->EnqueueRemoveLight(ToGeoGuid(id));
    // The ids were copied into their own array, so erasing the entries does not touch the list
    // being read. Old ids go before new ones are sent.
    EraseLights(m_Lights, removed.data(), removed.size());
    for (const RealtimeLightEntry& entry : added)
    {
        // The light is recorded whether or not there is a manager to send it to, so the next
        // comparison is made against the same set.
        m_Lights.AppendUnsorted() = entry;
        m_Lights.MarkChanged();
        SendLight(entry);
    }
}

VezozInputLightFalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Built on first use and then shared by later callers.
    if (m_LightFalloffTable != nullptr)
        return m_LightFalloffTable;
    float samples[VezozInputLightFalloffTable::kSampleCount];
    std::memcpy(samples, Enlighten::GetDefaultFalloffTable(), sizeof(samples));
    samples[0] = 0.0f;
    samples[1] = 0.0f;
    for (int i = 2; i <= 14; ++i)
    {
        // The roots are squared again because the curve takes squared distance. They fall as the
        // index rises, so the table runs from far to near: sample 8 has the root 0.25, thus d =
        // 0.0625 and the value 1 / 2.5625 = 0.39.
        const float x = kGIFalloffSampleRoots[i - 2];
        samples[i] = GIFalloffSample(x * x);
    }
    // The value at the light itself, where the curve gives 1 / (0 + 1).
    samples[15] = 1.0f;
    m_LightFalloffTable = new VezozInputLightFalloffTable(samples);
    // This reference belongs to the manager, whose destructor releases it.
    m_LightFalloffTable->Retain();
    return m_LightFalloffTable;
}

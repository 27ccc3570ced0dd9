/*
 * Computes 128-bit fingerprints of the inputs to realtime GI, so that a change shows up as a
 * different hash, and picks the lights that take part. Values are chained, each call seeded by the
 * one before, so the order and the byte size of the calls are part of the result. The environment
 * hash builds on the skybox hash, which builds on the material hash; the light hash stands alone.
 * Colour space, albedo boost and the light settings come from global state, so a hash can change
 * although its material or light did not.
 */
#include "Runtime/GI/Enlighten/GIHashes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/LightmapShaderState.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
// A plain pointer that is not deleted here, so a listener must be replaced or set to null before
// it is destroyed.
IGIOutputListener* s_GIOutputListener = nullptr;

// The environment hash's closing constant.
constexpr int32_t kEnvironmentHashSalt = 0x0C02D526;

struct GIHashLinearColor
{
    float rgba[4];
};

GIHashLinearColor ToLinearForGIHash(const ColorRGBAf& c)
{
    // Alpha is passed through without conversion.
    return GIHashLinearColor{{GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a}};
}

float GetAlbedoBoostForGIHash()
{
    LightmapSettings* settings = GetLightmapSettingsOrNull();
    return settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
}

// Compares the first word and uses the second only on a tie, which gives std::sort the strict
// ordering it requires.
bool HashLessForGI(const Hash128& a, const Hash128& b)
{
    if (a.hashData.u64[0] != b.hashData.u64[0])
        return a.hashData.u64[0] < b.hashData.u64[0];
    return a.hashData.u64[1] < b.hashData.u64[1];
}

// Hashes the text of the name and not the numeric ID, so the result does not depend on how IDs
// were assigned. An ID without a name adds nothing.
void ChainPropertyName(Hash128& running, int32_t id)
{
    const char* name = FastPropertyName::GetName(id);
    if (name != nullptr)
        ChainHashBytes(running, name, std::strlen(name));
}
} // namespace

void ChainHashBytes(Hash128& running, const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &running.hashData.u64[0], &running.hashData.u64[1]);
}

// Keeps about three decimals, so tiny float noise mostly disappears: 0.7071 gives 707. The cast
// truncates toward zero, so -0.7071 gives -706.
int32_t RoundForGIHash(float value) { return int32_t(value * 1000.0f + 0.5f); }

Hash128 HashMatrixRounded(const Matrix4x4f& matrix)
{
    int32_t rounded[16];
    for (int i = 0; i < 16; ++i)
        rounded[i] = RoundForGIHash(matrix.m_Data[i]);
    Hash128 h;
    ChainHashBytes(h, rounded, sizeof(rounded));
    return h;
}

Hash128 HashVector3Rounded(const float vector[3])
{
    const int32_t rounded[3] = {RoundForGIHash(vector[0]), RoundForGIHash(vector[1]), RoundForGIHash(vector[2])};
    Hash128 h;
    ChainHashBytes(h, rounded, sizeof(rounded));
    return h;
}

Hash128 ChainHash128Pair(const Hash128& seed, const Hash128& a, const Hash128& b)
{
    Hash128 h = seed;
    ChainHashValue(h, a);
    ChainHashValue(h, b);
    return h;
}

Hash128 ComputeMaterialHash(Material* material)
{
    if (material == nullptr)
        return Hash128();
    const VezozPropertySheet& saved = material->GetSavedProperties();
    dynamic_array<Hash128> properties(kMemTempAlloc);
    properties.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());

    const MaterialTextureAccess* access = GetMaterialTextureAccess();
    for (const auto& entry : saved.m_TexEnvs)
    {
        // Each property gets a hash of its own, started afresh and not from a running chain, so
        // that the finished hashes can be sorted below.
        Hash128 h;
        ChainPropertyName(h, entry.first);
        ChainHashValue(h, entry.second.m_Scale);
        ChainHashValue(h, entry.second.m_Offset);
        const int32_t textureId = entry.second.m_Texture.GetInstanceID();
        // A texture that is unset or cannot be resolved contributes just its property name, scale
        // and offset.
        Texture* texture = textureId != 0 && access != nullptr && access->resolve != nullptr ? access->resolve(textureId) : nullptr;
        if (texture != nullptr)
        {
            // Only the sampling settings: another texture sampled alike
            // bounces alike as far as the hash can tell.
            const GLTextureSettings& settings = texture->GetSettings();
            ChainHashValue(h, settings.m_WrapU);
            ChainHashValue(h, settings.m_WrapV);
            ChainHashValue(h, settings.m_WrapW);
            ChainHashValue(h, settings.m_FilterMode);
        }
        properties.push_back(h);
    }
    for (const auto& entry : saved.m_Floats)
    {
        Hash128 h;
        ChainPropertyName(h, entry.first);
        ChainHashValue(h, entry.second);
        properties.push_back(h);
    }
    for (const auto& entry : saved.m_Colors)
    {
        Hash128 h;
        ChainPropertyName(h, entry.first);
        ChainHashValue(h, entry.second);
        properties.push_back(h);
    }
    // Sorting removes the influence of the order in which the properties are stored.
    std::sort(properties.begin(), properties.end(), &HashLessForGI);

    Hash128 h;
    const uint8_t none = 0;
    // With no properties the length is 0; the spare byte only supplies a valid pointer and is not
    // read.
    ChainHashBytes(h, properties.empty() ? static_cast<const void*>(&none) : properties.data(), properties.size() * sizeof(Hash128));
    ChainHashValue(h, material->GetLightmapFlags());
    const core::string& keywords = material->GetShaderKeywordString();
    ChainHashBytes(h, keywords.c_str(), keywords.size());
    // Both values are global, so changing either one changes the hash of each material.
    ChainHashValue(h, int32_t(GetActiveColorSpace()));
    ChainHashValue(h, GetAlbedoBoostForGIHash());
    return h;
}

Hash128 ComputeSkyboxHash(Material* material)
{
    const Hash128 m = ComputeMaterialHash(material);
    // Also the direction used when there is no sun or it has no transform.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    RenderSettings* settings = GetRenderSettingsOrNull();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    GameObject* sunObject = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    Transform* transform = sunObject != nullptr ? sunObject->QueryTransform() : nullptr;
    if (transform != nullptr)
        direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    const float d[3] = {direction.x, direction.y, direction.z};
    // The material hash is the seed. The empty hash in the middle still advances the chain, so
    // leaving it out would change the result.
    return ChainHash128Pair(m, Hash128(), HashVector3Rounded(d));
}

Hash128 ComputeEnvironmentHash()
{
    RenderSettings* settings = GetRenderSettingsOrNull();
    if (settings == nullptr)
        return Hash128();
    Hash128 h;
    const int32_t mode = settings->m_AmbientMode;
    Material* skybox = nullptr;
    if (mode == 0)
    {
        const int32_t id = settings->m_SkyboxMaterial.GetInstanceID();
        // Mode 0 without a usable skybox goes to the last branch below and hashes the sky colour
        // instead.
        skybox = id != 0 ? PPtr<Material>(id).ResolveChecked() : nullptr;
    }
    if (mode == 0 && skybox != nullptr)
    {
        h = ComputeSkyboxHash(skybox);
        ChainHashValue(h, settings->m_AmbientIntensity);
    }
    else if (mode == 1)
    {
        ChainHashValue(h, ToLinearForGIHash(settings->m_AmbientSkyColor));
        ChainHashValue(h, ToLinearForGIHash(settings->m_AmbientEquatorColor));
        ChainHashValue(h, ToLinearForGIHash(settings->m_AmbientGroundColor));
    }
    else
    {
        const ColorRGBAf& sky = settings->m_AmbientSkyColor;
        // A black sky adds nothing here, which leaves the mode and the closing constant as the
        // whole input.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            ChainHashValue(h, ToLinearForGIHash(sky));
    }
    // Keeps modes apart that share the last branch and have the same sky colour.
    ChainHashValue(h, mode);
    ChainHashValue(h, kEnvironmentHashSalt);
    return h;
}

Hash128 ComputeLightHash(const LightSharedData& light)
{
    Hash128 h;
    ChainHashValue(h, light.m_Type);
    // A copy, because the translation is cleared for directional lights and the shared data must
    // stay unchanged.
    Matrix4x4f worldToLocal = light.m_WorldToLocal;
    if (light.m_Type == kLightDirectional)
    {
        // Only a directional light's rotation matters to the bounce.
        worldToLocal.m_Data[12] = 0.0f;
        worldToLocal.m_Data[13] = 0.0f;
        worldToLocal.m_Data[14] = 0.0f;
        worldToLocal.m_Data[15] = 1.0f;
    }
    ChainHashValue(h, HashMatrixRounded(worldToLocal));
    // From here on the values enter as exact bytes, so even the smallest change counts, unlike in
    // the rounded matrix.
    ChainHashValue(h, light.GetLightRange());
    ChainHashValue(h, light.m_SpotAngle);
    ChainHashValue(h, light.m_ShaderRecord.color);
    ChainHashValue(h, light.m_BounceIntensity);
    ChainHashValue(h, light.m_Shadows.m_Type);
    ChainHashValue(h, light.m_ColorTemperature);
    GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
    // Missing graphics settings hash the same as both flags being off.
    const uint8_t linear = graphics != nullptr && graphics->GetLightsUseLinearIntensity() ? 1 : 0;
    const uint8_t temperature = graphics != nullptr && graphics->GetLightsUseColorTemperature() ? 1 : 0;
    ChainHashValue(h, linear);
    ChainHashValue(h, temperature);
    // These calls add constant bytes, but each one still advances the chain; merging them into a
    // single 16-byte call would give a different hash.
    const uint8_t zeros[8] = {};
    ChainHashBytes(h, zeros, 4);
    ChainHashBytes(h, zeros, 4);
    ChainHashBytes(h, zeros, 8);
    return h;
}

size_t CollectRealtimeGILights(dynamic_array<Light*>& out)
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return 0;
    size_t added = 0;
    // A return inside the lambda skips one light and not the whole walk. Lights are appended
    // without clearing the array, and the count covers only this call's additions.
    manager->ForEachLight([&](Light& light) {
        if (light.IsPersistent() || !light.GetEnabled())
            return;
        GameObject* gameObject = light.GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            return;
        const LightSharedData& data = light.GetLightData();
        // Written as a negated comparison, so a NaN intensity is rejected as well.
        if (!(data.m_Intensity > 0.0f) || GetLightBakingMode(data).bakeType != 4)
            return;
        out.push_back(&light);
        ++added;
    });
    return added;
}

void SetGIOutputListener(IGIOutputListener* listener) { s_GIOutputListener = listener; }

void NotifyGIOutputChanged()
{
    if (s_GIOutputListener != nullptr)
        s_GIOutputListener->OnGIOutputChanged();
}

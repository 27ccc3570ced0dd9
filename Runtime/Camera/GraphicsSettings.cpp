/*
 * Stores, serializes and applies the project's graphics settings, and prepares the materials of
 * built-in rendering features. Work on shaders, materials and the pipeline goes through a table of
 * function pointers, so SetGraphicsSettingsHooks must run before the calls that rely on it; absent
 * entries are tolerated. At start-up, GraphicsSettingsStartup needs the loaded manager: it queues
 * the variant warm-up for the first scene and picks the defines for the renderer. Reading new
 * light switches also triggers a recalculation of the lights' colours.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(GraphicsSettings, &GlobalGameManager::s_TypeRecord, "GraphicsSettings", "", 30, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings::GraphicsSettings(MemLabelId label)
    : GlobalGameManager(label),
      m_ShaderDefinesPerShaderCompiler(kMemDynamicArray),
      m_TransparencySortMode(0),
      m_TransparencySortAxis(0.0f, 0.0f, 1.0f),
      m_LightsUseLinearIntensity(false),
      m_LightsUseColorTemperature(false),
      m_LogWhenShaderIsCompiled(false)
{
}

void GraphicsSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
}

void GraphicsSettings::ResetDefaults()
{
    BuiltinShaderSettings* const entries[] = {&m_Deferred,     &m_DeferredReflections, &m_ScreenSpaceShadows,
                                              &m_LegacyDeferred, &m_MotionVectors,     &m_DepthNormals,
                                              &m_LightHalo,    &m_LensFlare};
    // Only the mode is touched through these pointers, which is why the shader references survive
    // a reset.
    for (BuiltinShaderSettings* entry : entries)
        entry->m_Mode = 1;
    m_PreloadedShaders.clear();
    m_TierSettings_Tier1 = TierGraphicsSettings();
    m_TierSettings_Tier2 = TierGraphicsSettings();
    m_TierSettings_Tier3 = TierGraphicsSettings();
    // These values repeat the constructor's, so a default changed in one place must be changed in
    // the other.
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
    m_LogWhenShaderIsCompiled = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type)
{
    // The cases follow the BuiltinShaderType values, not the order of the members. The default
    // covers both type 0 and unknown values, so the returned reference is always valid.
    switch (type)
    {
        case kBuiltinShaderDeferredReflections: return m_DeferredReflections;
        case kBuiltinShaderLegacyDeferred: return m_LegacyDeferred;
        case kBuiltinShaderScreenSpaceShadows: return m_ScreenSpaceShadows;
        case kBuiltinShaderDepthNormals: return m_DepthNormals;
        case kBuiltinShaderMotionVectors: return m_MotionVectors;
        case kBuiltinShaderLightHalo: return m_LightHalo;
        case kBuiltinShaderLensFlare: return m_LensFlare;
        default: return m_Deferred;
    }
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier)
{
    // Tiers count from 0 while the members count from 1: tier 1 gives m_TierSettings_Tier2.
    if (tier == 1)
        return m_TierSettings_Tier2;
    if (tier == 2)
        return m_TierSettings_Tier3;
    return m_TierSettings_Tier1;
}

int32_t GraphicsSettings::GetShaderPlatformForRenderer(int32_t renderer)
{
    // Renderer ids 0..23; the ones this player has no compiler for share 21.
    static const int32_t kPlatforms[24] = {21, 21, 21, 21, 21, 21, 21, 21, 5,  21, 21, 9,
                                           21, 21, 21, 21, 14, 21, 21, 21, 21, 21, 21, 21};
    // Ids outside the table get the shared value as well: renderer 8 gives 5, renderer 11 gives 9,
    // and -1 or 24 gives 21.
    if (renderer < 0 || renderer >= 24)
        return 21;
    return kPlatforms[renderer];
}

int32_t GraphicsSettings::SelectPlatformShaderDefines(int32_t renderer)
{
    const int32_t platform = GetShaderPlatformForRenderer(renderer);
    for (const PlatformShaderDefines& defines : m_ShaderDefinesPerShaderCompiler)
    {
        if (defines.shaderPlatform == platform)
        {
            // This is a copy, so later edits of the list reach the current defines only after
            // another selection. With several entries for one platform, the first wins.
            m_CurrentPlatformShaderDefines = defines;
            break;
        }
    }
    return platform;
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The sequence of calls below sets the order of the stored fields, so it must stay the same
    // for reading and writing. The current platform defines are left out because they are chosen
    // again from the stored list for each renderer.
    Super::Transfer(transfer);
    transfer.SetVersion(12);
    TRANSFER(m_Deferred);
    TRANSFER(m_DeferredReflections);
    TRANSFER(m_ScreenSpaceShadows);
    TRANSFER(m_LegacyDeferred);
    TRANSFER(m_DepthNormals);
    TRANSFER(m_MotionVectors);
    TRANSFER(m_LightHalo);
    TRANSFER(m_LensFlare);
    TRANSFER(m_AlwaysIncludedShaders);
    TRANSFER(m_PreloadedShaders);
    TRANSFER(m_SpritesDefaultMaterial);
    TRANSFER(m_CustomRenderPipeline);
    TRANSFER(m_TransparencySortMode);
    TRANSFER(m_TransparencySortAxis);
    TRANSFER(m_TierSettings_Tier1);
    TRANSFER(m_TierSettings_Tier2);
    TRANSFER(m_TierSettings_Tier3);
    TRANSFER(m_ShaderDefinesPerShaderCompiler);
    if (transfer.IsReading())
    {
        // A changed switch changes every light's colour.
        bool linearIntensity = m_LightsUseLinearIntensity;
        // The value is read into a local first, so that it can be compared with the old one and
        // the lights are recalculated only on a real change.
        if (transfer.Transfer(linearIntensity, "m_LightsUseLinearIntensity") &&
            linearIntensity != m_LightsUseLinearIntensity)
        {
            m_LightsUseLinearIntensity = linearIntensity;
            RecalculateAllLightColors(linearIntensity);
        }
        bool colorTemperature = m_LightsUseColorTemperature;
        if (transfer.Transfer(colorTemperature, "m_LightsUseColorTemperature") &&
            colorTemperature != m_LightsUseColorTemperature)
        {
            m_LightsUseColorTemperature = colorTemperature;
            // The recalculation takes the linear-intensity switch as its argument, which is why
            // that switch is read and stored first.
            RecalculateAllLightColors(m_LightsUseLinearIntensity);
        }
        // Data of version 10 or lower ends with both switches off, whatever was read above.
        if (transfer.IsVersionAtMost(10))
        {
            m_LightsUseLinearIntensity = false;
            m_LightsUseColorTemperature = false;
        }
    }
    else
    {
        // The names spelled out in the reading branch must match these members' names, or saved
        // values would not be found again.
        TRANSFER(m_LightsUseLinearIntensity);
        TRANSFER(m_LightsUseColorTemperature);
    }
    TRANSFER(m_LogWhenShaderIsCompiled);
}

namespace
{
    GraphicsSettingsHooks s_Hooks;
    // Keeps a repeated start-up from registering the warm-up a second time.
    bool s_WarmUpRegistered = false;

    void WarmUpPreloadedShadersBeforeFirstScene()
    {
        // The manager is looked up when the callback fires, not when it is registered, so one that
        // is gone by then is simply skipped.
        if (GraphicsSettings* settings = GetGraphicsSettingsOrNull())
            settings->WarmUpPreloadedShaders();
    }
}

void SetGraphicsSettingsHooks(const GraphicsSettingsHooks& hooks)
{
    // Replaces the whole table: an operation left null in the new one is gone, even if it was set
    // before.
    s_Hooks = hooks;
}

const GraphicsSettingsHooks& GetGraphicsSettingsHooks()
{
    return s_Hooks;
}

int32_t GraphicsSettings::GetDefaultSpriteMaterialID(int32_t kind) const
{
    if (kind != 0)
        return 0;
    const int32_t pipeline = GetCustomRenderPipelineID();
    if (pipeline != 0 && s_Hooks.pipelineDefault2DMaterial != nullptr)
        if (const int32_t material = s_Hooks.pipelineDefault2DMaterial(pipeline))
            return material;
    return m_SpritesDefaultMaterial.GetInstanceID();
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    for (const ShaderVariantCollectionPPtr& entry : m_PreloadedShaders)
    {
        // Id 0 is an empty reference and is not resolved; a collection that does not resolve is
        // skipped without ending the loop.
        Object* collection = entry.GetInstanceID() != 0 ? PPtrResolve(entry.GetInstanceID()) : nullptr;
        if (collection != nullptr && s_Hooks.warmUpVariants != nullptr)
            s_Hooks.warmUpVariants(*collection);
    }
}

void PrepareBuiltinShaderMaterial(BuiltinShaderSettings& entry, Object*& materialSlot, int32_t requiredPasses)
{
    // The entry's mode is not consulted here, so a caller that respects a switched-off feature
    // must check it first.
    Object* shader = entry.m_Shader.GetInstanceID() != 0 ? PPtrResolve(entry.m_Shader.GetInstanceID()) : nullptr;
    if (shader == nullptr)
        return;
    // Without the hook the count is -1, which fails the test below even when 0 passes are
    // required.
    const int32_t passes = s_Hooks.activeSubShaderPassCount != nullptr ? s_Hooks.activeSubShaderPassCount(*shader) : -1;
    // A shader with 2 passes where 3 are required is reported, and the slot keeps its earlier
    // material.
    if (passes < requiredPasses)
    {
        ErrorStringWithInstanceID(
            FormatString("This custom render path shader needs to have at least %i passes.", requiredPasses),
            shader->GetInstanceID());
        return;
    }
    if (materialSlot == nullptr)
    {
        // The new material already uses the shader, so nothing more is needed; without the hook
        // the slot stays null.
        if (s_Hooks.createMaterial != nullptr)
            materialSlot = s_Hooks.createMaterial(*shader, 61);
        return;
    }
    // An existing material is kept and only gets the shader when it differs, so pointers to that
    // material remain valid.
    if (s_Hooks.getMaterialShader != nullptr && s_Hooks.setMaterialShader != nullptr &&
        s_Hooks.getMaterialShader(*materialSlot) != shader)
        s_Hooks.setMaterialShader(*materialSlot, *shader);
}

void DestroyBuiltinShaderMaterial(Object*& materialSlot)
{
    if (materialSlot != nullptr)
        DestroySingleObject(materialSlot);
    // Emptying the slot lets a later PrepareBuiltinShaderMaterial create a new material instead of
    // using the destroyed one.
    materialSlot = nullptr;
}

void GraphicsSettingsStartup(int32_t renderer)
{
    GraphicsSettings* settings = GetGraphicsSettingsOrNull();
    if (settings == nullptr)
        return;
    if (!s_WarmUpRegistered)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeFirstSceneLoad>().Register(&WarmUpPreloadedShadersBeforeFirstScene);
        s_WarmUpRegistered = true;
    }
    // Runs at every start-up, unlike the registration above, because the renderer may differ.
    settings->SelectPlatformShaderDefines(renderer);
}

void RecalculateAllLightColors(bool linearIntensity)
{
    // Without a lighting module there is nothing to recalculate and the call does nothing.
    if (ILightColors* lights = GetLightColorsModule())
        lights->RecalculateAllLightColors(linearIntensity);
}

GraphicsSettings& GetGraphicsSettings()
{
    return *GetGraphicsSettingsOrNull();
}

GraphicsSettings* GetGraphicsSettingsOrNull()
{
    // The cast is unchecked and relies on this slot holding only a GraphicsSettings object.
    return static_cast<GraphicsSettings*>(GetManagerFromSlotOrNull(kGraphicsSettingsSlot));
}

// The camera render manager lives as long as the type's registration.
void GraphicsSettings::InitializeClass() { RenderManager::Create(); }
void GraphicsSettings::CleanupClass() { RenderManager::Destroy(); }

void RegisterGraphicsSettingsType()
{
    // Passes the class's initialize and cleanup functions along with the type, which ties the
    // render manager's creation and destruction to this registration.
    RegisterTypeWithModule(GraphicsSettings::s_TypeRecord, "Core", ProduceHelper<GraphicsSettings>,
                           &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass);
}

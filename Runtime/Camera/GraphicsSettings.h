#pragma once

// The project-wide graphics settings: the shader of each built-in rendering
// feature and whether it is on, the shaders every build carries, the variant
// collections warmed up before the first scene, the default sprite material,
// the render-pipeline asset, three sets of per-tier settings, built-in
// defines per shader platform, the cameras' transparency sort and two
// switches that change how every light computes its colour. A global game
// manager (slot 6), loaded from "globalgamemanagers". Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderingPath.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializeTraits.h"

// The shader system's classes arrive later; until then their references are
// carried by id under the classes' own type names.
struct ShaderReferenceType { static const char* GetClassStringStatic() { return "Shader"; } };
struct MaterialReferenceType { static const char* GetClassStringStatic() { return "Material"; } };
struct ShaderVariantCollectionReferenceType
{
    static const char* GetClassStringStatic() { return "ShaderVariantCollection"; }
};
// The render-pipeline asset is a script asset.
struct MonoBehaviourReferenceType { static const char* GetClassStringStatic() { return "MonoBehaviour"; } };

typedef PPtr<ShaderReferenceType> ShaderPPtr;
typedef PPtr<MaterialReferenceType> MaterialPPtr;
typedef PPtr<ShaderVariantCollectionReferenceType> ShaderVariantCollectionPPtr;
typedef PPtr<MonoBehaviourReferenceType> MonoBehaviourPPtr;

// The shader of one built-in feature; mode 0 turns the feature off.
struct BuiltinShaderSettings
{
    ShaderPPtr m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Mode);
        TRANSFER(m_Shader);
    }
};

// The index by which users ask for a built-in feature's entry.
enum BuiltinShaderType : int32_t
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
};

struct TierGraphicsSettings
{
    int32_t renderingPath = kRenderPathVertexLit;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(renderingPath);
        TRANSFER(hdrMode);
        TRANSFER(realtimeGICPUUsage);
        TRANSFER(useCascadedShadowMaps);
        TRANSFER(prefer32BitShadowMaps);
        TRANSFER(enableLPPV);
        TRANSFER(useHDR);
        transfer.Align();
    }
};

// A fixed set of 32 flag bits, one 32-bit word; stored as an array of
// exactly one word.
struct fixed_bitset32
{
    uint32_t word = 0;

    bool test(uint32_t bit) const { return bit < 32 && (word & (1u << bit)) != 0; }
    void set(uint32_t bit) { if (bit < 32) word |= 1u << bit; }
    void reset(uint32_t bit) { if (bit < 32) word &= ~(1u << bit); }
    bool operator==(const fixed_bitset32& other) const { return word == other.word; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer, const char* name);
};

struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    fixed_bitset32 defines_Tier1;
    fixed_bitset32 defines_Tier2;
    fixed_bitset32 defines_Tier3;

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The stored words of a bit set: a count, then the words.
struct FixedBitsetWords : dynamic_array<uint32_t>
{
    FixedBitsetWords() : dynamic_array<uint32_t>(kMemTempAlloc) {}
};

template<>
struct SerializeContainerTraits<FixedBitsetWords>
{
    static constexpr bool kIsContainer = true;
    typedef uint32_t value_type;
    static const char* GetTypeString() { return "fixed_bitset"; }
    static void Resize(FixedBitsetWords& c, size_t n) { c.resize_initialized(n); }
};

template<class TransferFunction>
inline void fixed_bitset32::Transfer(TransferFunction& transfer, const char* name)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        FixedBitsetWords words;
        words.push_back(word);
        // Stored data of another count gives its first word (none: 0); the
        // storage stays one word.
        if (transfer.Transfer(words, name) && transfer.IsReading())
            word = words.empty() ? 0u : words[0];
    }
}

template<class TransferFunction>
inline void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    TRANSFER(shaderPlatform);
    defines_Tier1.Transfer(transfer, "defines_Tier1");
    transfer.Align();
    defines_Tier2.Transfer(transfer, "defines_Tier2");
    transfer.Align();
    defines_Tier3.Transfer(transfer, "defines_Tier3");
    transfer.Align();
}

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<ShaderPPtr, stl_allocator<ShaderPPtr, kMemRendererId> > ShaderArray;
    typedef std::vector<ShaderVariantCollectionPPtr, stl_allocator<ShaderVariantCollectionPPtr, kMemRendererId> >
        ShaderVariantCollectionArray;

    explicit GraphicsSettings(MemLabelId label);
    // Create and destroy the camera render manager.
    static void InitializeClass();
    static void CleanupClass();

    // Loading needs nothing further.
    void AwakeAfterLoad(int mode) override;
    void Reset() override { Super::Reset(); ResetDefaults(); }
    // Every mode 1, no preloaded collections, the tiers zeroed, the sort and
    // light switches back to their defaults; shader references, the
    // always-included shaders, the sprite material, the pipeline and the
    // platform defines stay.
    void ResetDefaults();

    // The entry of a feature; an index past the last one gives the deferred entry.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type);

    int32_t GetCustomRenderPipelineID() const { return m_CustomRenderPipeline.GetInstanceID(); }
    // Kind 0: the pipeline's default 2D material, else the sprites' default
    // material; other kinds 0.
    int32_t GetDefaultSpriteMaterialID(int32_t kind) const;
    // Warms the variants of each preloaded collection that resolves, in order.
    void WarmUpPreloadedShaders();
    void SetCustomRenderPipeline(MonoBehaviourPPtr pipeline) { m_CustomRenderPipeline = pipeline; }
    MaterialPPtr GetSpritesDefaultMaterial() const { return m_SpritesDefaultMaterial; }
    void SetSpritesDefaultMaterial(MaterialPPtr material) { m_SpritesDefaultMaterial = material; }

    ShaderArray& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    ShaderVariantCollectionArray& GetPreloadedShaders() { return m_PreloadedShaders; }
    dynamic_array<PlatformShaderDefines>& GetShaderDefinesPerShaderCompiler() { return m_ShaderDefinesPerShaderCompiler; }

    // Copies the first defines entry of the renderer's shader platform into
    // the current defines (they stay when none matches); the platform id.
    int32_t SelectPlatformShaderDefines(int32_t renderer);
    const PlatformShaderDefines& GetCurrentPlatformShaderDefines() const { return m_CurrentPlatformShaderDefines; }
    // The shader compiler platform of a device renderer id.
    static int32_t GetShaderPlatformForRenderer(int32_t renderer);

    // Tier 0, 1 and 2 of the graphics capabilities; others give tier 1's record.
    TierGraphicsSettings& GetTierSettings(int32_t tier);

    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    void SetLightsUseLinearIntensityValue(bool on) { m_LightsUseLinearIntensity = on; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    void SetLightsUseColorTemperatureValue(bool on) { m_LightsUseColorTemperature = on; }
    bool GetLogWhenShaderIsCompiled() const { return m_LogWhenShaderIsCompiled; }
    void SetLogWhenShaderIsCompiled(bool on) { m_LogWhenShaderIsCompiled = on; }

    // Version 12.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    ShaderArray m_AlwaysIncludedShaders;
    ShaderVariantCollectionArray m_PreloadedShaders;
    MaterialPPtr m_SpritesDefaultMaterial;
    MonoBehaviourPPtr m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings_Tier1;
    TierGraphicsSettings m_TierSettings_Tier2;
    TierGraphicsSettings m_TierSettings_Tier3;
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    PlatformShaderDefines m_CurrentPlatformShaderDefines;
    int32_t m_TransparencySortMode;
    Vector3f m_TransparencySortAxis;
    bool m_LightsUseLinearIntensity;
    bool m_LightsUseColorTemperature;
    bool m_LogWhenShaderIsCompiled;
};

// Every live light's final colour again, through the lighting module's slot.
void RecalculateAllLightColors(bool linearIntensity);

// What the graphics settings need of shaders, materials, variant collections
// and the render pipeline; the shader and material code lends them. A
// missing operation counts as "nothing there".
struct GraphicsSettingsHooks
{
    // The pass count of the shader's active subshader; -1 without one.
    int32_t (*activeSubShaderPassCount)(Object& shader) = nullptr;
    // A new material for the shader with the hide flags.
    Object* (*createMaterial)(Object& shader, uint32_t hideFlags) = nullptr;
    Object* (*getMaterialShader)(Object& material) = nullptr;
    void (*setMaterialShader)(Object& material, Object& shader) = nullptr;
    void (*warmUpVariants)(Object& collection) = nullptr;
    // The pipeline asset's "GetDefault2DMaterial" material id, 0 for none.
    int32_t (*pipelineDefault2DMaterial)(int32_t pipelineID) = nullptr;
};
void SetGraphicsSettingsHooks(const GraphicsSettingsHooks& hooks);
const GraphicsSettingsHooks& GetGraphicsSettingsHooks();

// Makes or updates the material a built-in feature draws with, in a slot the
// caller owns; the slot stays as it is when the shader is missing or has
// fewer passes than asked for (that case is logged each time).
void PrepareBuiltinShaderMaterial(BuiltinShaderSettings& entry, Object*& materialSlot, int32_t requiredPasses);
// Destroys the material made in the slot, if any, and empties the slot.
void DestroyBuiltinShaderMaterial(Object*& materialSlot);

// The graphics start-up's part: the preloaded collections' warm-up joins the
// before-first-scene list once, then the device's platform defines are
// chosen; nothing while the manager is not loaded.
void GraphicsSettingsStartup(int32_t renderer);

// The manager of slot 6; GetGraphicsSettings expects it to be loaded.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsOrNull();

void RegisterGraphicsSettingsType();

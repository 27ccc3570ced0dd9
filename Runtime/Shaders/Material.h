#pragma once

// Materials: a shader paired with its property values. The saved values
// (VezozPropertySheet) are what files carry; the built values live in a
// reference-counted SharedMaterialData that renderers and the render thread
// hold while they draw. A material never changes shared data in place: it
// copies the data first when anyone else holds a reference.

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Texture;

// What materials need of the parsed shader runtime. The runtime installs its
// table once it exists; without one no shader has a parsed form, so nothing
// is built and every access tries again. Optional entries may be null.
struct MaterialShaderRuntime
{
    // The parsed form's default sheet; null while the shader has none.
    const ShaderPropertySheet* (*getDefaultProperties)(Shader& shader);
    // False for the shared empty placeholder form.
    bool (*hasRealParsedForm)(Shader& shader);
    // Passes of the active subshader.
    int32_t (*getPassCount)(Shader& shader);
    // Applies one pass; the state holds the material's keywords ORed in.
    int32_t (*applyPass)(Shader& shader, int32_t subShaderIndex, int32_t passIndex, const ShaderPropertySheet& sheet,
                         GlobalShaderState& state, uint32_t stateHash, bool flag);
    Shader* (*getErrorShader)();
    // Optional: the parameter hash of the shadow-caster pass and the state hash.
    void (*computeHashes)(Shader& shader, const ShaderKeywordSet& keywords, uint8_t dataFlags,
                          const ShaderPropertySheet& sheet, uint32_t& parameterHash, uint32_t& stateHash);
    // Optional: whether a property feeds either hash.
    bool (*isHashedProperty)(Shader& shader, int32_t name);
};
void SetMaterialShaderRuntime(const MaterialShaderRuntime* runtime);
const MaterialShaderRuntime* GetMaterialShaderRuntime();

enum SharedMaterialDataFlags : uint8_t
{
    kSharedMaterialBuilt = 1,
    kSharedMaterialInstancing = 2,
    kSharedMaterialStale = 4,
};

class SharedMaterialData
{
public:
    SharedMaterialData();
    // Fields copied, the count starting at 1.
    explicit SharedMaterialData(const SharedMaterialData& other);
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;
    ~SharedMaterialData();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the data.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    InstanceID shader = 0;
    ShaderPropertySheet properties{kMemMaterial};
    ShaderKeywordSet keywords;
    uint32_t parameterHash = 0;
    uint32_t stateHash = 0;
    uint8_t flags = 0;
    InstanceID owner = 0;
    dynamic_array<int32_t> disabledPasses{kMemMaterial};
    // Sorted by tag id.
    std::vector<std::pair<int32_t, int32_t> > tags;

private:
    std::atomic<int32_t> m_RefCount{1};
};

class Material : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Material(MemLabelId label);
    ~Material() override;

    static Material* CreateEmpty();
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static Material* CreateMaterialCopy(Material& source, uint32_t hideFlags);
    // The material itself when it already belongs to the renderer, else a
    // new per-renderer copy named "<name> (Instance)".
    static Material* GetInstantiatedMaterial(Material* material, InstanceID renderer);
    // Every loaded material that draws with the shader draws with the error
    // shader from now on.
    static void OnShaderDestroyed(Shader* shader);
    // Made once graphics are initialised; hidden (hide flags 61).
    static Material* GetDefaultMaterial();
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // The error shader when the reference resolves to nothing.
    Shader* GetShader() const;
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShader(Shader* shader);
    void ResetWithShader(Shader* shader);

    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorComponent(int32_t name, int32_t component, float value);
    void SetVector(int32_t name, const Vector4f& value);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetFloatArray(int32_t name, const float* values, int32_t count);
    void SetVectorArray(int32_t name, const Vector4f* values, int32_t count);
    void SetMatrixArray(int32_t name, const Matrix4x4f* values, int32_t count);
    // By the texture's instance id (0 for none).
    void SetTexture(int32_t name, InstanceID texture);
    void SetTextureScaleOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(int32_t name, int32_t component, float value);

    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    Texture* GetTexture(int32_t name);
    bool HasProperty(int32_t name);

    void EnableKeyword(const char* keyword);
    void DisableKeyword(const char* keyword);
    bool IsKeywordEnabled(const char* keyword);
    std::vector<core::string> GetShaderKeywords();
    void SetShaderKeywords(const std::vector<core::string>& keywords);
    void SetKeywordSet(const ShaderKeywordSet& keywords);
    const core::string& GetShaderKeywordString() const { return m_ShaderKeywords; }

    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue);
    int32_t GetPassCount();

    void CopyPropertiesFromMaterial(Material& other);
    void CopySettingsFromOther(Material& other);
    // A value id of 0 or less removes the tag.
    void SetTagValue(int32_t tag, int32_t value);
    // 0 when the tag is not overridden.
    int32_t GetTagValue(int32_t tag) const;
    const dynamic_array<int32_t>* GetDisabledPasses() const;

    // One reference added; the caller releases it.
    SharedMaterialData* AcquireSharedMaterialData();
    SharedMaterialData* TryAcquireSharedMaterialData();
    bool IsSharedMaterialDataReady() const;
    // The built sheet, building first when needed.
    const ShaderPropertySheet& GetProperties();

    int32_t SetPass(int32_t passIndex, GlobalShaderState& state, int32_t subShaderIndex, bool flag);
    uint32_t ComputeCRC() const;
    size_t GetRuntimeMemorySize() const;

    VezozPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    InstanceID GetOwnerID() const { return m_Owner; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable) { m_EnableInstancingVariants = enable; }
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool value) { m_DoubleSidedGI = value; }
    // For the render thread and tests: the material's own pointer.
    const SharedMaterialData* PeekSharedMaterialData() const { return m_Shared; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void EnsureSharedData();
    void UnshareMaterialData();
    void MarkDirty(bool textures, bool values);
    // Every value setter starts so: built, private and marked dirty.
    void BeginValueChange();
    void MarkStale();
    bool NeedsBuild() const;
    void BuildIfNeeded();
    void BuildShaderProperties();
    void InvalidateProperties();
    void UpdateHashes();
    void OnShaderChanged();
    void OnPropertyChanged(int32_t name);
    void EnsureSavedPropertiesComplete();
    void RewriteKeywordString();
    Shader* ResolveShader() const;
    bool ShaderIsReal() const;

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    InstanceID m_Owner = 0;
    VezozPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    uint8_t m_TexturesDirty = 1;
    uint8_t m_ValuesDirty = 1;
    SharedMaterialData* m_Shared = nullptr;
};

void RegisterMaterialType();
// Built-in materials on "Standard" and "Hidden/Internal-StencilWrite" (the
// error shader when the script mapper has none), made on first use.
Material* GetBuiltinStandardMaterial();
Material* GetStencilWriteMaterial();
// The material of renderers that have none.
Material* GetDefaultRendererMaterial();
// The active render pipeline's default material, asked before the built-in
// one (null hook or null answer: the built-in default).
void SetPipelineDefaultMaterialHook(Material* (*hook)());
// Ties materials and the script mapper to the parsed shader runtime.
void InstallMaterialHooks();
void RemoveMaterialHooks();

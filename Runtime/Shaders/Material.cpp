#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Material, &NamedObject::s_TypeRecord, "Material", "", 21, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    std::atomic<const MaterialShaderRuntime*> s_Runtime{nullptr};

    const ShaderPropertySheet* DefaultPropertiesOf(Shader* shader)
    {
        const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
        if (shader == nullptr || runtime == nullptr || runtime->getDefaultProperties == nullptr)
            return nullptr;
        return runtime->getDefaultProperties(*shader);
    }

    Shader* ErrorShader()
    {
        const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
        return runtime != nullptr && runtime->getErrorShader != nullptr ? runtime->getErrorShader() : nullptr;
    }

    Texture* ResolveTexture(InstanceID id)
    {
        const MaterialTextureAccess* access = GetMaterialTextureAccess();
        return id == 0 || access == nullptr ? nullptr : access->resolve(id);
    }

    template<class T>
    void CrcAdd(uint32_t& crc, const T& value)
    {
        crc = Crc32UpdateBytes(crc, &value, sizeof(value));
    }
}

void SetMaterialShaderRuntime(const MaterialShaderRuntime* runtime)
{
    s_Runtime.store(runtime, std::memory_order_release);
}

const MaterialShaderRuntime* GetMaterialShaderRuntime()
{
    return s_Runtime.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Shared data

SharedMaterialData::SharedMaterialData() = default;

SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : shader(other.shader),
      properties(kMemMaterial, other.properties),
      keywords(other.keywords),
      parameterHash(other.parameterHash),
      stateHash(other.stateHash),
      flags(other.flags),
      owner(other.owner),
      disabledPasses(other.disabledPasses),
      tags(other.tags)
{
}

SharedMaterialData::~SharedMaterialData() = default;

void SharedMaterialData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~SharedMaterialData();
        FreeWithLabel(this, kMemMaterial);
    }
}

namespace
{
    SharedMaterialData* NewSharedData(const SharedMaterialData* copyOf)
    {
        void* memory = AllocateWithLabel(sizeof(SharedMaterialData), kMemMaterial, alignof(SharedMaterialData));
        return copyOf != nullptr ? new (memory) SharedMaterialData(*copyOf) : new (memory) SharedMaterialData();
    }
}

// ---------------------------------------------------------------------------
// Life cycle

Material::Material(MemLabelId label) : NamedObject(label), m_ShaderKeywords(kMemMaterial)
{
}

Material::~Material()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
}

Material* Material::CreateEmpty()
{
    Material* material = CreateObjectOfType<Material>(kMemMaterial);
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->AwakeAfterLoad(0);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = CreateEmpty();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = shader;
    material->EnsureSharedData();
    material->UnshareMaterialData();
    material->m_Shared->shader = material->m_Shader.GetInstanceID();
    material->InvalidateProperties();
    material->BuildIfNeeded();
    return material;
}

Material* Material::CreateMaterialCopy(Material& source, uint32_t hideFlags)
{
    Material* material = CreateEmpty();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.CopyFrom(source.m_SavedProperties);
    material->EnsureSharedData();
    material->UnshareMaterialData();
    material->m_Shared->shader = material->m_Shader.GetInstanceID();
    material->InvalidateProperties();
    material->BuildIfNeeded();
    material->CopySettingsFromOther(source);
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, InstanceID renderer)
{
    if (material == nullptr)
        material = GetDefaultRendererMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_Owner == renderer && renderer != 0)
        return material;
    material->BuildIfNeeded();
    Material* instance = CreateEmpty();
    if (instance == nullptr)
        return nullptr;
    core::string name(material->GetName());
    name += " (Instance)";
    instance->SetName(name.c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_Owner = renderer;
    if (material->m_Shared != nullptr)
    {
        SharedMaterialData* copy = NewSharedData(material->m_Shared);
        copy->owner = instance->GetInstanceID();
        if (instance->m_Shared != nullptr)
            instance->m_Shared->Release();
        instance->m_Shared = copy;
    }
    instance->CopySettingsFromOther(*material);
    instance->m_SavedProperties = material->m_SavedProperties;
    return instance;
}

void Material::OnShaderDestroyed(Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(Material::GetTypeStatic(), materials, false);
    Shader* errorShader = Shader::GetErrorShaderIfLoaded();
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        if (material.m_Shared == nullptr)
            continue;
        material.UnshareMaterialData();
        material.MarkDirty(true, true);
        // Without a shader every material changed: each builds again on its next use.
        if (shader == nullptr)
            material.InvalidateProperties();
        else if (material.m_Shared->shader == shader->GetInstanceID())
            material.m_Shared->shader = errorShader != nullptr && errorShader != shader ? errorShader->GetInstanceID() : 0;
    }
}

void Material::Reset()
{
    Super::Reset();
    ResetWithShader(m_Shader.ResolveChecked());
}

void Material::ResetWithShader(Shader* shader)
{
    EnsureSharedData();
    UnshareMaterialData();
    m_Shared->properties.Clear(false);
    m_Shared->flags &= (uint8_t)~kSharedMaterialBuilt;
    m_SavedProperties.Clear();
    m_Shader = shader;
    m_Shared->shader = m_Shader.GetInstanceID();
    if (shader == nullptr && ErrorShader() == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    OnShaderChanged();
}

void Material::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    EnsureSharedData();
    UnshareMaterialData();
    ParseShaderKeywordString(m_ShaderKeywords.c_str(), m_Shared->keywords);
    InvalidateProperties();
    if (m_EnableInstancingVariants)
        m_Shared->flags |= kSharedMaterialInstancing;
    else
        m_Shared->flags &= (uint8_t)~kSharedMaterialInstancing;
    BuildIfNeeded();
}

void Material::CleanupBeforeDestroy()
{
    if (m_Shared != nullptr)
    {
        m_Shared->flags &= (uint8_t)~kSharedMaterialBuilt;
        m_Shared->Release();
        m_Shared = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// ---------------------------------------------------------------------------
// Shared data and building

void Material::EnsureSharedData()
{
    if (m_Shared == nullptr)
        m_Shared = NewSharedData(nullptr);
}

void Material::UnshareMaterialData()
{
    if (m_Shared == nullptr || m_Shared->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = NewSharedData(m_Shared);
    m_Shared->Release();
    m_Shared = copy;
}

void Material::MarkDirty(bool textures, bool values)
{
    if (textures)
        m_TexturesDirty = 1;
    if (values)
        m_ValuesDirty = 1;
}

void Material::MarkStale()
{
    EnsureSharedData();
    UnshareMaterialData();
    MarkDirty(true, true);
    m_Shared->flags |= kSharedMaterialStale;
}

Shader* Material::ResolveShader() const
{
    Shader* shader = m_Shader.ResolveChecked();
    return shader != nullptr ? shader : ErrorShader();
}

Shader* Material::GetShader() const
{
    return ResolveShader();
}

bool Material::ShaderIsReal() const
{
    Shader* shader = m_Shader.ResolveChecked();
    if (shader == nullptr)
        return false;
    const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
    if (runtime == nullptr || DefaultPropertiesOf(shader) == nullptr)
        return false;
    return runtime->hasRealParsedForm == nullptr || runtime->hasRealParsedForm(*shader);
}

bool Material::NeedsBuild() const
{
    return m_Shared == nullptr || (m_Shared->flags & kSharedMaterialBuilt) == 0 || m_Shared->shader == 0;
}

void Material::BuildIfNeeded()
{
    if (NeedsBuild())
        BuildShaderProperties();
}

void Material::InvalidateProperties()
{
    EnsureSharedData();
    UnshareMaterialData();
    m_Shared->properties.Clear(false);
    m_Shared->flags &= (uint8_t)~kSharedMaterialBuilt;
}

void Material::BuildShaderProperties()
{
    Shader* shader = ResolveShader();
    const ShaderPropertySheet* defaults = DefaultPropertiesOf(shader);
    if (defaults == nullptr)
        return;
    EnsureSharedData();
    UnshareMaterialData();
    m_Shared->properties.CopyFrom(*defaults);
    m_SavedProperties.AddNewShaderProperties(m_Shared->properties);
    m_SavedProperties.AssignDefinedPropertiesTo(m_Shared->properties);
    m_Shared->shader = shader->GetInstanceID();
    m_Shared->flags |= kSharedMaterialBuilt;
    m_Shared->owner = GetInstanceID();
    MarkDirty(true, true);
    UpdateHashes();
    // Copied: setting a texture may touch the shader's map through a reload.
    const SerializedMap<core::string, ShaderTexturePPtr> fixed = shader->GetNonModifiableTextures();
    for (const auto& entry : fixed)
        SetTexture(GetPropertyNameId(entry.first.c_str()), ResolveTexture(entry.second.GetInstanceID()) != nullptr ? entry.second.GetInstanceID() : 0);
}

void Material::UpdateHashes()
{
    EnsureSharedData();
    UnshareMaterialData();
    MarkDirty(true, true);
    m_Shared->flags &= (uint8_t)~kSharedMaterialStale;
    m_Shared->parameterHash = 0;
    m_Shared->stateHash = 0;
    Shader* shader = ResolveShader();
    if (shader == nullptr || (m_Shared->flags & kSharedMaterialBuilt) == 0)
        return;
    const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
    if (runtime != nullptr && runtime->computeHashes != nullptr)
        runtime->computeHashes(*shader, m_Shared->keywords, m_Shared->flags, m_Shared->properties, m_Shared->parameterHash,
                               m_Shared->stateHash);
}

void Material::OnShaderChanged()
{
    m_CustomRenderQueue = -1;
    SetTagValue(kShaderTagRenderType, 0);
    EnsureSharedData();
    UnshareMaterialData();
    ParseShaderKeywordString(m_ShaderKeywords.c_str(), m_Shared->keywords);
    InvalidateProperties();
    BuildIfNeeded();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    OnShaderChanged();
}

void Material::OnPropertyChanged(int32_t name)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_Shared == nullptr || (m_Shared->flags & kSharedMaterialBuilt) == 0)
        return;
    UnshareMaterialData();
    m_Shared->shader = shader->GetInstanceID();
    const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
    if (runtime != nullptr && runtime->isHashedProperty != nullptr && runtime->isHashedProperty(*shader, name))
        m_Shared->flags |= kSharedMaterialStale;
}

void Material::EnsureSavedPropertiesComplete()
{
    if (!NeedsBuild())
        return;
    const ShaderPropertySheet* defaults = DefaultPropertiesOf(m_Shader.ResolveChecked());
    if (defaults != nullptr)
        m_SavedProperties.AddNewShaderProperties(*defaults);
}

// ---------------------------------------------------------------------------
// Setters

void Material::BeginValueChange()
{
    BuildIfNeeded();
    EnsureSharedData();
    UnshareMaterialData();
    MarkDirty(false, true);
}

void Material::SetFloat(int32_t name, float value)
{
    BeginValueChange();
    auto it = m_SavedProperties.m_Floats.find(name);
    if (it != m_SavedProperties.m_Floats.end())
        it->second = value;
    m_Shared->properties.SetFloat(name, 0, value);
    OnPropertyChanged(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    BeginValueChange();
    auto it = m_SavedProperties.m_Colors.find(name);
    if (it != m_SavedProperties.m_Colors.end())
        it->second = color;
    m_Shared->properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), 0);
    OnPropertyChanged(name);
}

void Material::SetColorComponent(int32_t name, int32_t component, float value)
{
    if (component < 0 || component > 3)
        return;
    BeginValueChange();
    auto it = m_SavedProperties.m_Colors.find(name);
    if (it != m_SavedProperties.m_Colors.end())
        (&it->second.r)[component] = value;
    m_Shared->properties.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), 0, value);
    OnPropertyChanged(name);
}

void Material::SetVector(int32_t name, const Vector4f& value)
{
    BeginValueChange();
    m_Shared->properties.SetVector(name, value, 0);
    OnPropertyChanged(name);
}

void Material::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    BeginValueChange();
    m_Shared->properties.SetMatrix(name, value, 0);
    OnPropertyChanged(name);
}

void Material::SetFloatArray(int32_t name, const float* values, int32_t count)
{
    BeginValueChange();
    m_Shared->properties.SetArrayProperty(name, kShaderPropFloat, values, count);
    OnPropertyChanged(name);
}

void Material::SetVectorArray(int32_t name, const Vector4f* values, int32_t count)
{
    BeginValueChange();
    m_Shared->properties.SetArrayProperty(name, kShaderPropVector, values, count);
    OnPropertyChanged(name);
}

void Material::SetMatrixArray(int32_t name, const Matrix4x4f* values, int32_t count)
{
    BeginValueChange();
    m_Shared->properties.SetArrayProperty(name, kShaderPropMatrix, values, count);
    OnPropertyChanged(name);
}

void Material::SetTexture(int32_t name, InstanceID texture)
{
    BuildIfNeeded();
    EnsureSharedData();
    UnshareMaterialData();
    auto it = m_SavedProperties.m_TexEnvs.find(name);
    if (it != m_SavedProperties.m_TexEnvs.end())
        it->second.m_Texture.SetInstanceID(texture);
    Shader* shader = ResolveShader();
    if (shader != nullptr && DefaultPropertiesOf(shader) != nullptr)
    {
        MarkDirty(true, false);
        SheetTextureSource source;
        const bool resolved = texture != 0 && FillSheetTextureSource(texture, source);
        m_Shared->properties.SetTexture(ShaderTexturePropertyName(name), resolved ? &source : nullptr);
    }
    OnPropertyChanged(name);
    if (const MaterialTextureAccess* access = GetMaterialTextureAccess())
        if (access->textureChanged != nullptr)
            access->textureChanged(*this);
}

void Material::SetTextureScaleOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    BeginValueChange();
    auto it = m_SavedProperties.m_TexEnvs.find(name);
    if (it != m_SavedProperties.m_TexEnvs.end())
    {
        it->second.m_Scale = scale;
        it->second.m_Offset = offset;
    }
    const float s[2] = {scale.x, scale.y};
    const float o[2] = {offset.x, offset.y};
    m_Shared->properties.SetTextureScaleOffset(ShaderTexturePropertyName(name), s, o);
    OnPropertyChanged(name);
}

void Material::SetTextureScaleOffsetComponent(int32_t name, int32_t component, float value)
{
    if (component < 0 || component > 3)
        return;
    BeginValueChange();
    auto it = m_SavedProperties.m_TexEnvs.find(name);
    if (it != m_SavedProperties.m_TexEnvs.end())
    {
        if (component < 2)
            (component == 0 ? it->second.m_Scale.x : it->second.m_Scale.y) = value;
        else
            (component == 2 ? it->second.m_Offset.x : it->second.m_Offset.y) = value;
    }
    m_Shared->properties.SetScaleOffsetComponent(ShaderTexturePropertyName(name), component, value);
    OnPropertyChanged(name);
}

// ---------------------------------------------------------------------------
// Getters

float Material::GetFloat(int32_t name)
{
    BuildIfNeeded();
    EnsureSharedData();
    const int32_t index = m_Shared->properties.FindFloatIndex(name);
    if (index < 0)
    {
        if (ShaderIsReal())
            ErrorStringWithInstanceID(FormatString("Material doesn't have a float or range property '%s'",
                                                   FastPropertyName::GetName(name)),
                                      GetInstanceID());
        return 0.0f;
    }
    return m_Shared->properties.GetFloat(index);
}

ColorRGBAf Material::GetColor(int32_t name)
{
    BuildIfNeeded();
    EnsureSharedData();
    const int32_t index = m_Shared->properties.FindVectorIndex(name);
    if (index < 0)
    {
        if (ShaderIsReal())
            ErrorStringWithInstanceID(FormatString("Material doesn't have a color property '%s'", FastPropertyName::GetName(name)),
                                      GetInstanceID());
        return ColorRGBAf(0, 0, 0, 0);
    }
    const Vector4f v = m_Shared->properties.GetVector(index);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

Texture* Material::GetTexture(int32_t name)
{
    BuildIfNeeded();
    auto it = m_SavedProperties.m_TexEnvs.find(name);
    if (it == m_SavedProperties.m_TexEnvs.end())
    {
        if (ShaderIsReal())
            ErrorStringWithInstanceID(FormatString("Material doesn't have a texture property '%s'",
                                                   FastPropertyName::GetName(name)),
                                      GetInstanceID());
        return nullptr;
    }
    return ResolveTexture(it->second.m_Texture.GetInstanceID());
}

bool Material::HasProperty(int32_t name)
{
    BuildIfNeeded();
    return m_Shared != nullptr && m_Shared->properties.HasProperty(name);
}

const ShaderPropertySheet& Material::GetProperties()
{
    BuildIfNeeded();
    EnsureSharedData();
    return m_Shared->properties;
}

// ---------------------------------------------------------------------------
// Keywords, queue, tags

void Material::RewriteKeywordString()
{
    core::string text;
    ShaderKeywordSetToString(m_Shared->keywords, text);
    m_ShaderKeywords.assign(text.c_str());
}

void Material::EnableKeyword(const char* keyword)
{
    EnsureSharedData();
    const int32_t index = GetShaderKeywordIndex(keyword, kShaderKeywordTypeUserDefined);
    if (m_Shared->keywords.IsEnabled(index))
        return;
    MarkStale();
    m_Shared->keywords.Enable(index);
    RewriteKeywordString();
}

void Material::DisableKeyword(const char* keyword)
{
    EnsureSharedData();
    const int32_t index = GetShaderKeywordIndex(keyword, kShaderKeywordTypeUserDefined);
    if (!m_Shared->keywords.IsEnabled(index))
        return;
    MarkStale();
    m_Shared->keywords.Disable(index);
    RewriteKeywordString();
}

bool Material::IsKeywordEnabled(const char* keyword)
{
    EnsureSharedData();
    return m_Shared->keywords.IsEnabled(GetShaderKeywordIndex(keyword, kShaderKeywordTypeUserDefined));
}

std::vector<core::string> Material::GetShaderKeywords()
{
    EnsureSharedData();
    std::vector<core::string> names;
    GetShaderKeywordNames(m_Shared->keywords, names);
    return names;
}

void Material::SetShaderKeywords(const std::vector<core::string>& keywords)
{
    core::string text;
    JoinShaderKeywordNames(keywords, text);
    ShaderKeywordSet set;
    ParseShaderKeywordString(text.c_str(), set);
    SetKeywordSet(set);
}

void Material::SetKeywordSet(const ShaderKeywordSet& keywords)
{
    EnsureSharedData();
    if (m_Shared->keywords == keywords)
        return;
    MarkStale();
    m_Shared->keywords = keywords;
    RewriteKeywordString();
}

void Material::SetCustomRenderQueue(int32_t queue)
{
    if (m_CustomRenderQueue != queue)
        m_CustomRenderQueue = queue;
}

int32_t Material::GetPassCount()
{
    Shader* shader = ResolveShader();
    const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
    if (shader == nullptr || runtime == nullptr || runtime->getPassCount == nullptr)
        return 0;
    return runtime->getPassCount(*shader);
}

void Material::SetTagValue(int32_t tag, int32_t value)
{
    EnsureSharedData();
    UnshareMaterialData();
    MarkDirty(true, true);
    auto& tags = m_Shared->tags;
    auto it = std::lower_bound(tags.begin(), tags.end(), tag,
                               [](const std::pair<int32_t, int32_t>& entry, int32_t key) { return entry.first < key; });
    const bool found = it != tags.end() && it->first == tag;
    if (value <= 0)
    {
        if (found)
            tags.erase(it);
        return;
    }
    if (found)
        it->second = value;
    else
        tags.insert(it, std::make_pair(tag, value));
}

int32_t Material::GetTagValue(int32_t tag) const
{
    if (m_Shared == nullptr)
        return 0;
    for (const auto& entry : m_Shared->tags)
        if (entry.first == tag)
            return entry.second;
    return 0;
}

const dynamic_array<int32_t>* Material::GetDisabledPasses() const
{
    return m_Shared != nullptr ? &m_Shared->disabledPasses : nullptr;
}

void Material::CopySettingsFromOther(Material& other)
{
    BuildIfNeeded();
    m_ShaderKeywords.assign(other.m_ShaderKeywords.c_str());
    m_EnableInstancingVariants = other.m_EnableInstancingVariants;
    m_DoubleSidedGI = other.m_DoubleSidedGI;
    m_CustomRenderQueue = other.m_CustomRenderQueue;
    m_LightmapFlags = other.m_LightmapFlags;
    EnsureSharedData();
    UnshareMaterialData();
    if (other.m_Shared == nullptr)
        return;
    m_Shared->keywords = other.m_Shared->keywords;
    m_Shared->tags = other.m_Shared->tags;
    m_Shared->disabledPasses = other.m_Shared->disabledPasses;
    m_Shared->flags = (uint8_t)((m_Shared->flags & ~kSharedMaterialInstancing) | (other.m_Shared->flags & kSharedMaterialInstancing));
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    if (&other != this)
        m_SavedProperties = other.m_SavedProperties;
    EnsureSharedData();
    UnshareMaterialData();
    other.BuildIfNeeded();
    if (&other != this && other.m_Shared != nullptr)
    {
        m_Shared->properties.CopyFrom(other.m_Shared->properties);
        m_Shared->flags |= kSharedMaterialBuilt;
    }
    CopySettingsFromOther(other);
    MarkStale();
}

// ---------------------------------------------------------------------------
// Drawing

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildIfNeeded();
    EnsureSharedData();
    if (m_Shared->flags & kSharedMaterialStale)
        UpdateHashes();
    m_Shared->AddRef();
    return m_Shared;
}

bool Material::IsSharedMaterialDataReady() const
{
    return m_Shared != nullptr && (m_Shared->flags & kSharedMaterialBuilt) != 0 && (m_Shared->flags & kSharedMaterialStale) == 0;
}

SharedMaterialData* Material::TryAcquireSharedMaterialData()
{
    if (!IsSharedMaterialDataReady())
        return nullptr;
    m_Shared->AddRef();
    return m_Shared;
}

int32_t Material::SetPass(int32_t passIndex, GlobalShaderState& state, int32_t subShaderIndex, bool flag)
{
    Shader* shader = ResolveShader();
    const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
    if (shader == nullptr || runtime == nullptr || runtime->applyPass == nullptr)
        return -1;
    BuildIfNeeded();
    EnsureSharedData();
    if (m_Shared->flags & kSharedMaterialStale)
        UpdateHashes();
    return ApplyWithMaterialKeywords(state, m_Shared->keywords, [&]() {
        return runtime->applyPass(*shader, subShaderIndex, passIndex, m_Shared->properties, state, m_Shared->stateHash, flag);
    });
}

uint32_t Material::ComputeCRC() const
{
    uint32_t crc = Crc32Begin();
    const int32_t shaderId = m_Shader.GetInstanceID();
    CrcAdd(crc, shaderId);
    const ShaderKeywordSet keywords = m_Shared != nullptr ? m_Shared->keywords : ShaderKeywordSet();
    CrcAdd(crc, keywords.words);
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        CrcAdd(crc, entry.first);
        CrcAdd(crc, entry.second.m_Scale.x);
        CrcAdd(crc, entry.second.m_Scale.y);
        CrcAdd(crc, entry.second.m_Offset.x);
        CrcAdd(crc, entry.second.m_Offset.y);
        const int32_t texture = entry.second.m_Texture.GetInstanceID();
        CrcAdd(crc, texture);
    }
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        CrcAdd(crc, entry.first);
        CrcAdd(crc, entry.second);
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        CrcAdd(crc, entry.first);
        CrcAdd(crc, entry.second.r);
        CrcAdd(crc, entry.second.g);
        CrcAdd(crc, entry.second.b);
        CrcAdd(crc, entry.second.a);
    }
    return Crc32End(crc);
}

size_t Material::GetRuntimeMemorySize() const
{
    size_t size = sizeof(Material);
    if (m_Shared != nullptr && (m_Shared->flags & kSharedMaterialBuilt))
        size += m_Shared->properties.GetFlattenedSize() + 152;
    return size;
}

// ---------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    constexpr bool kBinaryWrite = std::is_same_v<TransferFunction, BinaryWriteVisitor>;
    constexpr bool kRemap = TransferFunction::IsRemapPPtrTransfer();
    if constexpr (kBinaryWrite)
        EnsureSavedPropertiesComplete();
    transfer.SetVersion(6);
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (!kRemap)
    {
        // Version 3 and older stored no keyword text.
        if (!(transfer.IsReading() && transfer.IsVersionAtMost(3)))
            transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
        transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
        transfer.Align();
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

        SerializedMap<core::string, core::string> tagMap;
        std::vector<core::string> disabled;
        if (!transfer.IsReading() && m_Shared != nullptr)
        {
            for (const auto& tag : m_Shared->tags)
            {
                tagMap.emplace_back();
                tagMap.back().first = GetShaderTagName(tag.first);
                tagMap.back().second = GetShaderTagName(tag.second);
            }
            for (int32_t pass : m_Shared->disabledPasses)
                disabled.push_back(GetShaderTagName(pass));
        }
        transfer.Transfer(tagMap, "stringTagMap");
        transfer.Transfer(disabled, "disabledShaderPasses");
        transfer.Align();
        if (transfer.IsReading())
        {
            EnsureSharedData();
            UnshareMaterialData();
            MarkDirty(true, true);
            m_Shared->tags.clear();
            for (const auto& pair : tagMap)
                SetTagValue(GetShaderTagID(pair.first.c_str()), GetShaderTagID(pair.second.c_str()));
            m_Shared->disabledPasses.clear();
            for (const auto& name : disabled)
                m_Shared->disabledPasses.push_back(GetShaderTagID(name.c_str()));
        }
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_OBJECT_SERIALIZE(Material)

// ---------------------------------------------------------------------------
// Built-in materials. Kept by instance id: a destroyed one is made again.

namespace
{
    InstanceID s_DefaultMaterial = 0;
    InstanceID s_BuiltinStandardMaterial = 0;
    InstanceID s_StencilWriteMaterial = 0;

    Material* ResolveMaterial(InstanceID id)
    {
        return id == 0 ? nullptr : static_cast<Material*>(PPtrResolveChecked(id, Material::GetTypeStatic()));
    }

    void CreateDefaultMaterial()
    {
        if (Material* material = Material::CreateEmpty())
        {
            material->SetHideFlags(kHiddenBuiltinHideFlags);
            s_DefaultMaterial = material->GetInstanceID();
        }
    }

    Material* CachedBuiltinMaterial(InstanceID& cache, const char* shaderName)
    {
        if (Material* material = ResolveMaterial(cache))
            return material;
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
        if (shader == nullptr)
            shader = ErrorShader();
        Material* material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
        cache = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }
}

namespace
{
    Material* (*s_PipelineDefaultMaterial)() = nullptr;
}

void SetPipelineDefaultMaterialHook(Material* (*hook)()) { s_PipelineDefaultMaterial = hook; }

Material* Material::GetDefaultMaterial()
{
    if (s_PipelineDefaultMaterial != nullptr)
        if (Material* pipeline = s_PipelineDefaultMaterial())
            return pipeline;
    return ResolveMaterial(s_DefaultMaterial);
}

void Material::InitializeClass()
{
    GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Register(&CreateDefaultMaterial);
}

void Material::CleanupClass()
{
    GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Unregister(&CreateDefaultMaterial);
    // The player's clean-up of every object has deleted them by now; a program
    // that stops the engine without it gets them destroyed here.
    for (InstanceID id : {s_DefaultMaterial, s_BuiltinStandardMaterial, s_StencilWriteMaterial})
        if (Material* material = ResolveMaterial(id))
            DestroySingleObject(material);
    s_DefaultMaterial = 0;
    s_BuiltinStandardMaterial = 0;
    s_StencilWriteMaterial = 0;
}

Material* GetBuiltinStandardMaterial()
{
    return CachedBuiltinMaterial(s_BuiltinStandardMaterial, "Standard");
}

Material* GetStencilWriteMaterial()
{
    return CachedBuiltinMaterial(s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

Material* GetDefaultRendererMaterial()
{
    // Renderers ask the default material of their kind first once meshes
    // and renderers provide one; until then the standard material serves.
    return GetBuiltinStandardMaterial();
}

void RegisterMaterialType()
{
    RegisterTypeWithModule(Material::s_TypeRecord, "Core", ProduceHelper<Material>, &Material::InitializeClass, nullptr,
                           &Material::CleanupClass);
}

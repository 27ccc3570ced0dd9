/*
 * Finds shaders by name and serializes the map from shader ids to names. The id map is the stored
 * one; the name index is derived from it and rebuilt after loading or after references are
 * remapped. FindShader tries the name as given, then the replacement for an old built-in name, so
 * content that uses old names still resolves. The replacement comes from two fixed tables: one
 * whose new names just add a prefix, and one of explicit pairs.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ScriptMapper, &GlobalGameManager::s_TypeRecord, "ScriptMapper", "", 94, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace
{
    // A pair for names whose new form can't be made by adding the prefix alone.
    struct Replacement
    {
        const char* oldName;
        const char* newName;
    };

    // Old names whose new name is "Legacy Shaders/" and the old name.
    const char* const kLegacyNames[] = {
        "Diffuse", "Bumped Specular", "Bumped Diffuse", "VertexLit", "Parallax Specular", "Parallax Diffuse", "Specular",
        "Diffuse Detail", "Decal", "Reflective/Bumped Diffuse", "Reflective/VertexLit", "Reflective/Parallax Specular",
        "Reflective/Parallax Diffuse", "Reflective/Specular", "Reflective/Diffuse", "Reflective/Bumped VertexLit",
        "Reflective/Bumped Specular", "Reflective/Bumped Unlit", "Self-Illumin/Bumped Diffuse",
        "Self-Illumin/Parallax Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Specular", "Self-Illumin/Diffuse",
        "Self-Illumin/Bumped Specular", "Self-Illumin/VertexLit", "Transparent/Bumped Diffuse", "Transparent/VertexLit",
        "Transparent/Parallax Specular", "Transparent/Parallax Diffuse", "Transparent/Specular", "Transparent/Diffuse",
        "Transparent/Bumped Specular", "Transparent/Cutout/VertexLit", "Transparent/Cutout/Soft Edge Unlit",
        "Transparent/Cutout/Specular", "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Specular",
        "Transparent/Cutout/Bumped Diffuse", "Lightmapped/VertexLit", "Lightmapped/Diffuse", "Lightmapped/Specular",
        "Lightmapped/Bumped Diffuse", "Lightmapped/Bumped Specular", "Diffuse Fast",
    };
    constexpr int kLegacyCount = (int)(sizeof(kLegacyNames) / sizeof(kLegacyNames[0]));

    // Leading spaces are part of the old names and must stay: " Bumped" maps to "Legacy
    // Shaders/Bumped Diffuse", while "Bumped" without the space matches nothing.
    const Replacement kOtherReplacements[] = {
        {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {" VertexLit", "Legacy Shaders/VertexLit"},
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {" Glossy", "Legacy Shaders/Specular"},
        {" Bumped", "Legacy Shaders/Bumped Diffuse"},
        {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
        {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
        {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
        {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
        {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
        {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
        {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
        {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
        {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
        {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
        {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
        {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
        {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
        {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
        {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
        {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
        {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
        {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
        {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
        {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
        {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
        {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {" Decal", "Legacy Shaders/Decal"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
    };
    constexpr int kOtherCount = (int)(sizeof(kOtherReplacements) / sizeof(kOtherReplacements[0]));
    // Adding or removing a row in either table means updating these counts too.
    static_assert(kLegacyCount == 44 && kOtherCount == 34, "the replacement table has 78 pairs");

    // The legacy names' new texts, made once.
    const core::string* LegacyNewNames()
    {
        // Entries keep the order of kLegacyNames, so one index serves both. The vector is not
        // changed once built, which keeps the c_str() pointers handed out by
        // GetReplacementShaderName valid.
        static const std::vector<core::string> names = [] {
            std::vector<core::string> made;
            for (const char* name : kLegacyNames)
                made.push_back(core::string("Legacy Shaders/") + name);
            return made;
        }();
        return names.data();
    }

    // Whether the transfer stores the shader map (the preload-only flag
    // leaves it out unless shaders are preloaded).
    template<class TransferFunction>
    bool StoresShaderMap(TransferFunction& transfer, bool preload)
    {
        // Without the preload-only flag the map is always stored; with it, only when preload is
        // true.
        return (transfer.GetFlags() & kShaderPreloadOnly) == 0 || preload;
    }
}

// Compares whole names, case included, and returns null when there is no replacement. "Diffuse"
// gives "Legacy Shaders/Diffuse", for example. The result is not looked up again, and its text
// belongs to the tables, so the caller must not free it.
const char* GetReplacementShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < kLegacyCount; ++i)
        if (std::strcmp(kLegacyNames[i], name) == 0)
            return LegacyNewNames()[i].c_str();
    for (const Replacement& pair : kOtherReplacements)
        if (std::strcmp(pair.oldName, name) == 0)
            return pair.newName;
    return nullptr;
}

int GetReplacementShaderNameCount()
{
    return kLegacyCount + kOtherCount;
}

// ---------------------------------------------------------------------------

void NameToObjectMap::Add(InstanceID shader, const core::string& name)
{
    // Fills the id side only; lookups by name see the entry after RebuildNameMap.
    m_ObjectToName.emplace(shader, name);
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

// Starts from empty, so names whose shaders have left the id map disappear from the index as well.
void NameToObjectMap::RebuildNameMap()
{
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

// Goes through a temporary list of pairs, since the map is keyed by plain instance ids while
// serialization needs PPtr references. The name index is not stored.
template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    SerializedMap<PPtr<Shader>, core::string> stored;
    // Remapping also needs the current entries, so the list is filled for everything but reading.
    if (!transfer.IsReading())
        for (const auto& entry : m_ObjectToName)
        {
            stored.emplace_back();
            stored.back().first.SetInstanceID(entry.first);
            stored.back().second = entry.second;
        }
    // A remap pass visits only the references; the names travel along unchanged.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        for (auto& entry : stored)
            transfer.Transfer(entry.first, "first");
        // Ids are the map's keys and can't be edited in place, so the map is refilled from the
        // remapped list. Passes that don't write back leave it untouched.
        if (transfer.IsWriteBack())
        {
            m_ObjectToName.clear();
            for (const auto& entry : stored)
                m_ObjectToName.emplace(entry.first.GetInstanceID(), entry.second);
            RebuildNameMap();
        }
        return;
    }
    else
    {
        const bool found = transfer.Transfer(stored, "m_ObjectToName");
        // When the data has no such field, the entries already held stay as they are.
        if (transfer.IsReading() && found)
        {
            m_ObjectToName.clear();
            for (const auto& entry : stored)
                m_ObjectToName.emplace(entry.first.GetInstanceID(), entry.second);
            RebuildNameMap();
        }
    }
}

// ---------------------------------------------------------------------------

ScriptMapper::ScriptMapper(MemLabelId label) : GlobalGameManager(label)
{
}

ScriptMapper::~ScriptMapper() = default;

// Gives null for a null or unknown name, or when none of the ids under that name resolves to a
// shader.
Shader* ScriptMapper::FindShaderInMap(const NameToObjectMap& map, const char* name)
{
    if (name == nullptr)
        return nullptr;
    Shader* candidate = nullptr;
    const auto range = map.GetNameToObject().equal_range(core::string(name));
    // A later visible shader replaces an earlier candidate, and a hidden one is taken only while
    // there is none. Hidden, visible, hidden gives the second; two visible ones give the last.
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = static_cast<Shader*>(PPtrResolveChecked(it->second, Shader::GetTypeStatic()));
        if (shader == nullptr)
            continue;
        // Hidden built-in copies never displace a shader already found.
        if (candidate != nullptr && (shader->GetHideFlags() & kHiddenBuiltinHideFlags) == kHiddenBuiltinHideFlags)
            continue;
        candidate = shader;
    }
    return candidate;
}

// The exact name goes first, so a shader that really is called "Diffuse" wins over "Legacy
// Shaders/Diffuse". A null name falls through both steps and gives null.
Shader* ScriptMapper::FindShader(const char* name) const
{
    if (Shader* shader = FindShaderInMap(m_Shaders, name))
        return shader;
    const char* replacement = GetReplacementShaderName(name);
    return replacement != nullptr ? FindShaderInMap(m_Shaders, replacement) : nullptr;
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (StoresShaderMap(transfer, m_PreloadShaders))
        transfer.Transfer(m_Shaders, "m_Shaders");
    // The preload setting holds no reference, so remap passes skip it.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

ScriptMapper& GetScriptMapper()
{
    // The cast is unchecked: the slot must already hold a ScriptMapper. Code that may run earlier
    // uses GetScriptMapperIfLoaded.
    return *static_cast<ScriptMapper*>(GetManagerFromSlot(kScriptMapperSlot));
}

// Null when the slot is empty or holds an object of another type.
ScriptMapper* GetScriptMapperIfLoaded()
{
    Object* manager = GetManagerFromSlotOrNull(kScriptMapperSlot);
    return manager != nullptr && manager->Is<ScriptMapper>() ? static_cast<ScriptMapper*>(manager) : nullptr;
}

void RegisterScriptMapperType()
{
    RegisterTypeWithModule(ScriptMapper::s_TypeRecord, "Core", ProduceHelper<ScriptMapper>);
}

#pragma once

// A material's saved property values: three maps from property name id to
// value (textures with scale and offset, floats, colours), kept in id order
// in memory and written sorted by name text, so that files do not depend on
// the order in which names received their ids. The operations between these
// maps and a built ShaderPropertySheet live here too.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializedMap.h"

class ShaderPropertySheet;
struct SheetTextureSource;
class BinaryReadVisitor;
class BinaryWriteVisitor;
class PPtrRemapVisitor;

struct VezozTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    ShaderTexturePPtr m_Texture;

    static const char* GetTypeString() { return "VezozTexEnv"; }
    // Stored texture first, then scale and offset.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

class Texture;

// What the texture area lends materials (installed with the engine's hooks):
// the live texture an id names (null when none) and what a sheet needs to
// bind it.
class Material;

struct MaterialTextureAccess
{
    Texture* (*resolve)(InstanceID id);
    void (*describe)(Texture& texture, SheetTextureSource& source);
    // A material's texture property was set (the mip streaming measures its
    // owner's textures again); may be null.
    void (*textureChanged)(Material& material) = nullptr;
};
void SetMaterialTextureAccess(const MaterialTextureAccess* access);
const MaterialTextureAccess* GetMaterialTextureAccess();

// Resolves a texture reference into what a sheet needs to bind it; false when
// the reference names no live texture.
bool FillSheetTextureSource(InstanceID textureId, SheetTextureSource& source);

// Key of the stored maps before names were plain strings.
struct LegacyPropertyNameKey
{
    core::string name;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(name, "name"); }
};

class VezozPropertySheet
{
public:
    template<class T>
    using Map = std::map<int32_t, T, std::less<int32_t>, stl_allocator<std::pair<const int32_t, T>, kMemMaterialId> >;
    typedef Map<VezozTexEnv> TexEnvMap;
    typedef Map<float> FloatMap;
    typedef Map<ColorRGBAf> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    static const char* GetTypeString() { return "VezozPropertySheet"; }

    // Saved values the sheet declares are written into it; the rest are left out.
    void AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const;
    // Adds the sheet's properties the maps lack; true when anything was added.
    bool AddNewShaderProperties(const ShaderPropertySheet& sheet);
    // Adds the other's entries whose ids are absent; present entries stay.
    void CopyFrom(const VezozPropertySheet& other);
    void Clear();
    bool IsEmpty() const { return m_TexEnvs.empty() && m_Floats.empty() && m_Colors.empty(); }

    // Entries sorted by name text (byte order), the write order.
    void GetSortedTexEnvs(dynamic_array<std::pair<int32_t, VezozTexEnv> >& out) const;
    void GetSortedFloats(dynamic_array<std::pair<int32_t, float> >& out) const;
    void GetSortedColors(dynamic_array<std::pair<int32_t, ColorRGBAf> >& out) const;

    // Find-or-insert: a new texture entry has scale (1, 1), offset (0, 0) and
    // no texture; a new float is 0; a new colour takes the given value.
    VezozTexEnv& GetTexEnv(int32_t id) { return m_TexEnvs[id]; }
    float& GetFloat(int32_t id) { return m_Floats[id]; }
    ColorRGBAf& GetColor(int32_t id, const ColorRGBAf& initial) { return m_Colors.emplace(id, initial).first->second; }

    // Type-tree version 3: keys stored as strings; version 2 and below
    // stored them as a record with one "name" string.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template<class TransferFunction, class T>
    void TransferMap(TransferFunction& transfer, Map<T>& map, const char* name);
};

// The plain binary forms of the saved properties and of string lists.
bool ReadSavedProperties(BinaryReadVisitor& reader, VezozPropertySheet& sheet);
void WriteSavedProperties(BinaryWriteVisitor& writer, VezozPropertySheet& sheet);
void ReadStringList(BinaryReadVisitor& reader, std::vector<core::string>& list);
void WriteStringList(BinaryWriteVisitor& writer, std::vector<core::string>& list);
void RemapSavedPropertyTextures(PPtrRemapVisitor& remap, VezozPropertySheet& sheet);

namespace VezozPropertySheetDetail
{
    template<class T>
    void SortByName(dynamic_array<std::pair<int32_t, T> >& entries);
}

template<class TransferFunction, class T>
void VezozPropertySheet::TransferMap(TransferFunction& transfer, Map<T>& map, const char* name)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if constexpr (std::is_same_v<T, VezozTexEnv>)
            for (auto& entry : map)
                transfer.Transfer(entry.second.m_Texture, "m_Texture");
        (void)name;
    }
    else if (transfer.IsReading())
    {
        // Stored version 2 and below keyed the maps by a name record.
        if (transfer.IsVersionAtMost(2))
        {
            SerializedMap<LegacyPropertyNameKey, T> stored;
            if (!transfer.Transfer(stored, name))
                return;
            map.clear();
            for (auto& pair : stored)
                map.emplace(GetPropertyNameId(pair.first.name.c_str()), pair.second);
            return;
        }
        SerializedMap<core::string, T> stored;
        if (!transfer.Transfer(stored, name))
            return;
        map.clear();
        // The first occurrence of a name wins.
        for (auto& pair : stored)
            map.emplace(GetPropertyNameId(pair.first.c_str()), pair.second);
    }
    else
    {
        dynamic_array<std::pair<int32_t, T> > sorted(kMemTempAlloc);
        sorted.reserve(map.size());
        for (const auto& entry : map)
            sorted.push_back(entry);
        VezozPropertySheetDetail::SortByName(sorted);
        SerializedMap<core::string, T> stored;
        stored.resize(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            stored[i].first = FastPropertyName::GetName(sorted[i].first);
            stored[i].second = sorted[i].second;
        }
        transfer.Transfer(stored, name);
    }
}

template<class TransferFunction>
void VezozPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TransferMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferMap(transfer, m_Floats, "m_Floats");
    TransferMap(transfer, m_Colors, "m_Colors");
}

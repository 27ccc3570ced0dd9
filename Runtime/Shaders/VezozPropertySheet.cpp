/*
 * Moves material values between the saved maps, a built shader sheet and the serialized form.
 * Merging into the maps relies on emplace, which leaves an existing entry alone, while assignment
 * to a sheet writes only to properties it already declares. Textures are saved as references and
 * become bindable through an access table that must be installed first; until then they resolve to
 * nothing. The sorted copies and the write path share one comparison by name text.
 */
#include "Runtime/Shaders/VezozPropertySheet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

namespace
{
    // Holds a borrowed pointer, null until one is installed. The table must stay alive for as long
    // as readers may use it.
    std::atomic<const MaterialTextureAccess*> s_TextureAccess{nullptr};
}

void SetMaterialTextureAccess(const MaterialTextureAccess* access)
{
    // The release store pairs with the acquire load in the getter, so a thread that sees the
    // pointer also sees the table contents written before it was installed.
    s_TextureAccess.store(access, std::memory_order_release);
}

const MaterialTextureAccess* GetMaterialTextureAccess()
{
    return s_TextureAccess.load(std::memory_order_acquire);
}

bool FillSheetTextureSource(InstanceID textureId, SheetTextureSource& source)
{
    const MaterialTextureAccess* access = GetMaterialTextureAccess();
    if (textureId == 0 || access == nullptr)
        return false;
    Texture* texture = access->resolve(textureId);
    if (texture == nullptr)
        return false;
    // The source is reset only after the texture resolves: a false return leaves the caller's
    // object untouched, and describe starts from default values.
    source = SheetTextureSource();
    access->describe(*texture, source);
    return true;
}

namespace VezozPropertySheetDetail
{
    template<class T>
    void SortByName(dynamic_array<std::pair<int32_t, T> >& entries)
    {
        std::sort(entries.begin(), entries.end(), [](const std::pair<int32_t, T>& a, const std::pair<int32_t, T>& b) {
            const char* nameA = FastPropertyName::GetName(a.first);
            const char* nameB = FastPropertyName::GetName(b.first);
            // An id without a name compares as an empty string, which keeps strcmp away from null
            // and puts such entries first.
            return std::strcmp(nameA != nullptr ? nameA : "", nameB != nullptr ? nameB : "") < 0;
        });
    }
    // The template body is visible only here, while the header's write path calls it from other
    // units. A further value type needs its own instantiation line.
    template void SortByName(dynamic_array<std::pair<int32_t, VezozTexEnv> >&);
    template void SortByName(dynamic_array<std::pair<int32_t, float> >&);
    template void SortByName(dynamic_array<std::pair<int32_t, ColorRGBAf> >&);
}

namespace
{
    template<class T>
    void SortedCopy(const VezozPropertySheet::Map<T>& map, dynamic_array<std::pair<int32_t, T> >& out)
    {
        // Earlier contents of the output are dropped, so a caller can reuse one array.
        out.clear();
        out.reserve(map.size());
        for (const auto& entry : map)
            out.push_back(entry);
        VezozPropertySheetDetail::SortByName(out);
    }
}

void VezozPropertySheet::AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const
{
    for (const auto& entry : m_Floats)
        if (sheet.FindFloatOffset(entry.first) >= 0)
            sheet.SetFloat(entry.first, 0, entry.second);
    for (const auto& entry : m_Colors)
        if (sheet.FindVectorOffset(entry.first) >= 0)
        {
            const ColorRGBAf& c = entry.second;
            sheet.SetVector(entry.first, Vector4f(c.r, c.g, c.b, c.a), 0);
        }
    for (const auto& entry : m_TexEnvs)
    {
        if (sheet.FindProperty(entry.first) < 0)
            continue;
        SheetTextureSource source;
        const bool resolved = FillSheetTextureSource(entry.second.m_Texture.GetInstanceID(), source);
        const float scale[2] = {entry.second.m_Scale.x, entry.second.m_Scale.y};
        const float offset[2] = {entry.second.m_Offset.x, entry.second.m_Offset.y};
        // An unresolved texture is passed as a null source, but the saved scale and offset are
        // still written.
        sheet.SetTextureWithScaleOffset(ShaderTexturePropertyName(entry.first), resolved ? &source : nullptr, scale, offset);
    }
}

bool VezozPropertySheet::AddNewShaderProperties(const ShaderPropertySheet& sheet)
{
    bool added = false;
    const int32_t floatStart = sheet.GetTypeStart(kShaderPropFloat);
    // The second member of emplace's result is true only for a real insertion, so a run that finds
    // every name present returns false.
    for (int32_t i = 0; i < sheet.GetTypeCount(kShaderPropFloat); ++i)
        added |= m_Floats.emplace(sheet.GetName(floatStart + i), sheet.GetFloat(floatStart + i)).second;

    const int32_t vectorStart = sheet.GetTypeStart(kShaderPropVector);
    for (int32_t i = 0; i < sheet.GetTypeCount(kShaderPropVector); ++i)
    {
        const int32_t index = vectorStart + i;
        // Auxiliary vectors such as _MainTex_ST are not saved as colours; their numbers reach the
        // maps through the texture entries below.
        if (sheet.GetDescriptor(index) & kSheetDescAuxiliary)
            continue;
        const Vector4f v = sheet.GetVector(index);
        added |= m_Colors.emplace(sheet.GetName(index), ColorRGBAf(v.x, v.y, v.z, v.w)).second;
    }

    const int32_t textureStart = sheet.GetTypeStart(kShaderPropTexture);
    for (int32_t i = 0; i < sheet.GetTypeCount(kShaderPropTexture); ++i)
    {
        const int32_t index = textureStart + i;
        const int32_t name = sheet.GetName(index);
        if (m_TexEnvs.find(name) != m_TexEnvs.end())
            continue;
        VezozTexEnv env;
        const SheetTextureValue& value = sheet.GetTextureValue(ShaderPropertySheet::DescOffset(sheet.GetDescriptor(index)));
        // The index counts from the first vector, not from the start of the sheet. Outside the
        // range the entry keeps scale (1, 1) and offset (0, 0).
        if (value.scaleOffsetIndex >= 0 && value.scaleOffsetIndex < sheet.GetTypeCount(kShaderPropVector))
        {
            Vector4f st;
            const int32_t stOffset = ShaderPropertySheet::DescOffset(sheet.GetDescriptor(vectorStart + value.scaleOffsetIndex));
            std::memcpy(&st, sheet.GetValueData() + stOffset, sizeof(st));
            // The vector packs scale in x, y and offset in z, w: (2, 3, 0.5, 0) gives scale (2, 3)
            // and offset (0.5, 0).
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(name, env);
        added = true;
    }
    return added;
}

// This is a merge, so an exact copy needs Clear on the target first. Passing the sheet itself
// changes nothing, as its ids are all present.
void VezozPropertySheet::CopyFrom(const VezozPropertySheet& other)
{
    for (const auto& entry : other.m_Floats)
        m_Floats.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_Colors)
        m_Colors.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.emplace(entry.first, entry.second);
}

void VezozPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

void VezozPropertySheet::GetSortedTexEnvs(dynamic_array<std::pair<int32_t, VezozTexEnv> >& out) const
{
    SortedCopy(m_TexEnvs, out);
}

void VezozPropertySheet::GetSortedFloats(dynamic_array<std::pair<int32_t, float> >& out) const
{
    SortedCopy(m_Floats, out);
}

void VezozPropertySheet::GetSortedColors(dynamic_array<std::pair<int32_t, ColorRGBAf> >& out) const
{
    SortedCopy(m_Colors, out);
}

bool ReadSavedProperties(BinaryReadVisitor& reader, VezozPropertySheet& sheet)
{
    reader.Transfer(sheet, "m_SavedProperties");
    // Success is read from the reader's error state after the transfer. The maps are filled one
    // after another, so on failure some may already hold new content.
    return !reader.HasError();
}

void WriteSavedProperties(BinaryWriteVisitor& writer, VezozPropertySheet& sheet)
{
    writer.Transfer(sheet, "m_SavedProperties");
}

void ReadStringList(BinaryReadVisitor& reader, std::vector<core::string>& list)
{
    reader.Transfer(list, "list");
}

void WriteStringList(BinaryWriteVisitor& writer, std::vector<core::string>& list)
{
    writer.Transfer(list, "list");
}

void RemapSavedPropertyTextures(PPtrRemapVisitor& remap, VezozPropertySheet& sheet)
{
    // In this mode the transfer visits just the texture references, in place; names, floats and
    // colours are not touched.
    remap.Transfer(sheet, "m_SavedProperties");
}

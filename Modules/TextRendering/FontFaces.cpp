// Finding a face that can render a character: the font's own names, then the
// default names; each key looked up in the font's cache, its fallback fonts'
// caches, then the machine's fonts.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Platform/SystemFonts/SystemFonts.h"

namespace TextRendering
{
namespace
{
    // Same bits as in FaceKey, so a face that is both bold and italic gives 3.
    uint32_t StyleOf(FT_Face face)
    {
        return ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? 2u : 0u) | ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 1u : 0u);
    }

    // An entry that knows its face is never replaced; a file-only entry
    // gives way to anything else.
    void SetEntry(SystemFontTables& tables, const FaceKey& key, const std::string& path, int index)
    {
        auto it = tables.map.find(key);
        if (it == tables.map.end())
        {
            tables.map.emplace(key, std::make_pair(path, index));
            return;
        }
        // Index -1 marks an entry for which only the file is known. Any other index is settled,
        // and that includes a remembered miss, which a later scan does not overwrite.
        if (it->second.second != -1)
            return;
        if (it->second.first == path && it->second.second == index)
            return;
        it->second = std::make_pair(path, index);
    }

    // Enters each face of the file under its own family and style, together with its index. The
    // faces are opened just to read their names and are closed again at once.
    void ScanFile(SystemFontTables& tables, const std::string& path)
    {
        FT_Library library = GetFreeTypeLibrary();
        if (library == nullptr)
            return;
        // The real count comes from face 0. If that face does not open, the count stays 1 and the
        // loop ends.
        FT_Long faceCount = 1;
        for (FT_Long i = 0; i < faceCount; ++i)
        {
            FT_Face face = nullptr;
            if (FT_New_Face(library, path.c_str(), i, &face) != 0)
                continue;
            if (i == 0)
                faceCount = face->num_faces;
            if (face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
                SetEntry(tables, FaceKey{face->family_name, StyleOf(face)}, path, static_cast<int>(i));
            FT_Done_Face(face);
        }
    }

    // Stores a miss as an empty path with index 0. As the index is not -1, the next look-up of the
    // key takes it as settled and does not ask the font source again.
    std::pair<std::string, int> RememberMiss(SystemFontTables& tables, const FaceKey& key)
    {
        tables.map[key] = std::make_pair(std::string(), 0);
        return tables.map[key];
    }

    // The source answered with a family of another name, so the requested key takes over the
    // location of that family. If "A" is answered by a bold "B", the entry {B, 1} is copied to the
    // key of "A", and the next request finds it directly. If {B, 1} has no known face, both keys
    // become misses.
    std::pair<std::string, int> Alias(SystemFontTables& tables, const FaceKey& key, const SystemFontInfo& answer)
    {
        const FaceKey key2{answer.familyName, (answer.bold ? 1u : 0u) | (answer.italic ? 2u : 0u)};
        auto it = tables.map.find(key2);
        if (it == tables.map.end() || it->second.second == -1)
        {
            RememberMiss(tables, key2);
            return RememberMiss(tables, key);
        }
        const std::pair<std::string, int> value = it->second;
        tables.map[key] = value;
        return value;
    }
}

// Finds the file and face index for a key, opens the face and stores it in the given cache, which
// then owns it. The tables are shared by all fonts, so a search made for one font also serves the
// others.
FT_FaceRec_* LoadSystemFace(FaceCache& cache, const FaceKey& key)
{
    SystemFontTables& tables = GetSystemFontTables();
    ISystemFontSource& source = GetSystemFontSource();
    if (!tables.built)
    {
        // The machine's fonts are listed once. Index -1 records that just the file is known, so
        // such a key still goes through the query and scan below.
        tables.built = true;
        for (const SystemFontInfo& info : source.EnumerateSystemFonts())
            if (!info.familyName.empty())
                SetEntry(tables, FaceKey{info.familyName, (info.bold ? 1u : 0u) | (info.italic ? 2u : 0u)}, info.path, -1);
    }

    std::pair<std::string, int> location;
    auto found = tables.map.find(key);
    if (found != tables.map.end() && found->second.second != -1)
        location = found->second;
    else
    {
        const SystemFontInfo answer = source.QuerySystemFont(key.name, (key.style & 1) != 0, (key.style & 2) != 0);
        if (answer.path.empty())
            location = RememberMiss(tables, key);
        else if (tables.scannedFiles.count(answer.path) == 0)
        {
            ScanFile(tables, answer.path);
            // One scan enters all that the file can offer, so a later answer naming the same file
            // goes straight to the tables.
            tables.scannedFiles.insert(answer.path);
            // With the same family name there is nothing to alias, and just the exact style
            // counts. If bold was asked for and the file holds only a regular face, the key
            // becomes a miss, and GetFaceWithCharacter then tries style 0.
            if (key.name == answer.familyName)
            {
                auto again = tables.map.find(key);
                if (again != tables.map.end() && again->second.second != -1)
                    location = again->second;
                else
                    location = RememberMiss(tables, key);
            }
            else
                location = Alias(tables, key, answer);
        }
        else if (key.name == answer.familyName)
            location = RememberMiss(tables, key);
        else
            location = Alias(tables, key, answer);
    }

    if (location.first.empty())
        return nullptr;
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, location.first.c_str(), location.second, &face) != 0)
        face = nullptr;
    // A failed open is stored as null, so GetFace finds the key next time and does not try the
    // file again. A miss with an empty path has returned above and leaves no slot.
    FT_Face& slot = cache[key];
    if (slot != nullptr && slot != face)
        FT_Done_Face(slot);
    slot = face;
    return face;
}

// A null entry in a cache also ends the search. Fallback fonts are searched only in the faces they
// already hold, and such a face stays owned by the fallback, so the caller must not close it.
FT_FaceRec_* FontImpl::GetFace(const FaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks)
{
    auto own = m_FaceCache.find(key);
    if (own != m_FaceCache.end())
        return own->second;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        Font* font = fallback.ResolveChecked();
        if (font == nullptr || font == &m_Owner)
            continue;
        FaceCache& theirs = font->GetImpl().GetFaceCache();
        auto it = theirs.find(key);
        if (it != theirs.end())
            return it->second;
    }
    return LoadSystemFace(m_FaceCache, key);
}

// FreeType returns glyph index 0 for a character the face lacks. A styled key is then retried as
// plain, so a character found only in the regular face is still drawn.
FT_FaceRec_* FontImpl::GetFaceWithCharacter(const FaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks, uint32_t code)
{
    FT_Face face = GetFace(key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.style != 0)
    {
        face = GetFace(FaceKey{key.name, 0}, fallbacks);
        if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
            return face;
    }
    return nullptr;
}

// The order decides the result: each of the font's names in turn, then the default names, and the
// first face that has the character wins.
FT_FaceRec_* FontImpl::FindFaceForCharacter(const dynamic_array<core::string>& names,
                                            const dynamic_array<PPtr<Font> >& fallbacks, uint32_t style, uint32_t code)
{
    for (const core::string& stored : names)
    {
        const std::string name = stored.c_str();
        if (FT_Face face = GetFaceWithCharacter(FaceKey{name, style}, fallbacks, code))
            return face;
        // Names may carry the style in their text, while faces are filed under family and style
        // bits. "Arial Bold Italic" with style 0 loses " Bold", then " Italic", and is searched as
        // "Arial" with style 3. The unchanged name was tried first, for families that really are
        // called that.
        FaceKey derived{name, style};
        bool changed = false;
        size_t at = derived.name.find(" Bold");
        if (at != std::string::npos)
        {
            derived.name.erase(at, 5);
            derived.style |= 1;
            changed = true;
        }
        at = derived.name.find(" Italic");
        if (at != std::string::npos)
        {
            derived.name.erase(at, 7);
            derived.style |= 2;
            changed = true;
        }
        if (changed)
            if (FT_Face face = GetFaceWithCharacter(derived, fallbacks, code))
                return face;
    }
    for (const std::string& name : GetDefaultFontNames())
        if (FT_Face face = GetFaceWithCharacter(FaceKey{name, style}, fallbacks, code))
            return face;
    return nullptr;
}
}

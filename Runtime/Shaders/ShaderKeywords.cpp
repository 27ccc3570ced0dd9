/*
 * Maps keyword names to small dense indices and converts keyword sets to and from text. A map
 * finds the index by name, and an array beside it finds the name by index; both share the same
 * allocated string, which the map's teardown frees. InitShaderKeywords must run before any index
 * lookup, because the lookup uses the map unchecked. Parsing registers names it has not met, while
 * the text functions go back through the array and sort, so their output does not depend on
 * registration order.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    struct KeywordEntry
    {
        int32_t index;
        int32_t kind;
    };

    typedef std::map<const char*, KeywordEntry, ShaderTextLess, stl_allocator<std::pair<const char* const, KeywordEntry>, kMemShaderId>>
        KeywordMap;

    KeywordMap* s_Map = nullptr;
    // Names by index, beside the map, so that index-to-name needs no scan.
    const char* s_Names[kMaxShaderKeywords];
    ReadWriteSpinLock s_Lock;

    struct BuiltinKeyword
    {
        const char* name;
        int32_t kind;
    };

    // Position is the index, because registration runs in this order on an empty map: SPOT gets 0
    // and INSTANCING_ON gets 25, matching the constants in the header. Reordering or inserting
    // entries breaks those constants.
    const BuiltinKeyword kBuiltinKeywords[kShaderKeywordBuiltinCount] = {
        {"SPOT", 2}, {"DIRECTIONAL", 2}, {"DIRECTIONAL_COOKIE", 2}, {"POINT", 2}, {"POINT_COOKIE", 2},
        {"SHADOWS_DEPTH", 2}, {"SHADOWS_SCREEN", 2}, {"SHADOWS_CUBE", 2}, {"SHADOWS_SOFT", 2},
        {"SHADOWS_SPLIT_SPHERES", 2}, {"SHADOWS_SINGLE_CASCADE", 2}, {"LIGHTMAP_ON", 10},
        {"DIRLIGHTMAP_COMBINED", 10}, {"DYNAMICLIGHTMAP_ON", 10}, {"LIGHTMAP_SHADOW_MIXING", 10},
        {"SHADOWS_SHADOWMASK", 10}, {"LIGHTPROBE_SH", 2}, {"FOG_LINEAR", 10}, {"FOG_EXP", 10},
        {"FOG_EXP2", 10}, {"_EMISSION", 2}, {"VERTEXLIGHT_ON", 2}, {"SOFTPARTICLES_ON", 2},
        {"VEZOZ_HDR_ON", 2}, {"LOD_FADE_CROSSFADE", 2}, {"INSTANCING_ON", 10},
        {"PROCEDURAL_INSTANCING_ON", 10}, {"VEZOZ_SINGLE_PASS_STEREO", 10}, {"ETC1_EXTERNAL_ALPHA", 2},
        {"STEREO_INSTANCING_ON", 10}, {"STEREO_MULTIVIEW_ON", 10}, {"STEREO_CUBEMAP_RENDER_ON", 10},
        {"EDITOR_VISUALIZATION", 2},
    };

    // Bytes compared unsigned; a prefix sorts first.
    bool NameLess(const core::string& a, const core::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }

    // Walks the map, so the caller holds the lock at least for reading.
    void ReportLimit(const char* name)
    {
        core::string message = FormatString(
            "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
            "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:",
            (int)kMaxShaderKeywords, name);
        for (KeywordMap::const_iterator it = s_Map->begin(); it != s_Map->end(); ++it)
        {
            message += " ";
            message += it->first;
        }
        LogMessageOnce(message, kLogModeScriptingError, 0);
    }
}

int32_t ShaderKeywordSet::Count() const
{
    return std::popcount(words[0]) + std::popcount(words[1]) + std::popcount(words[2]) + std::popcount(words[3]);
}

void InitShaderKeywords()
{
    if (s_Map != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(KeywordMap), kMemShader, alignof(KeywordMap));
    KeywordMap* map = new (memory) KeywordMap();
    s_Lock.WriteLock();
    s_Map = map;
    s_Lock.WriteUnlock();
    // Runs after the unlock, since each registration takes the lock itself.
    for (const BuiltinKeyword& keyword : kBuiltinKeywords)
        GetShaderKeywordIndex(keyword.name, keyword.kind);
}

void CleanupShaderKeywords()
{
    s_Lock.WriteLock();
    KeywordMap* map = s_Map;
    s_Map = nullptr;
    s_Lock.WriteUnlock();
    if (map == nullptr)
        return;
    // The keys are owned text that the map does not free. Destroying the map afterwards compares
    // no keys, so the dangling pointers are not read.
    for (KeywordMap::iterator it = map->begin(); it != map->end(); ++it)
        FreeShaderText(it->first);
    map->~KeywordMap();
    FreeWithLabel(map, kMemShader);
    std::memset(s_Names, 0, sizeof(s_Names));
}

bool ShaderKeywordsExist() { return s_Map != nullptr; }

int32_t GetShaderKeywordIndex(const char* name, int32_t kind)
{
    s_Lock.ReadLock();
    KeywordMap::iterator found = s_Map->find(name);
    if (found != s_Map->end())
    {
        int32_t index = found->second.index;
        // Only a user-defined keyword is promoted; the built-in kinds 2 and 10 stay as recorded.
        bool promote = kind == kShaderKeywordTypeEngineModule && found->second.kind == kShaderKeywordTypeUserDefined;
        s_Lock.ReadUnlock();
        if (promote)
        {
            // The iterator survives the gap between the locks because inserting into a std::map
            // does not move existing entries.
            s_Lock.WriteLock();
            found->second.kind = kShaderKeywordTypeEngineModule;
            s_Lock.WriteUnlock();
        }
        return index;
    }
    if (s_Map->size() >= kMaxShaderKeywords)
    {
        ReportLimit(name);
        s_Lock.ReadUnlock();
        return kMaxShaderKeywords - 1;
    }
    s_Lock.ReadUnlock();

    // Copied with no lock held, which keeps the allocation out of the spin lock. The price is the
    // second lookup below, as another thread may have added the name meanwhile.
    char* copy = CopyShaderText(name);

    s_Lock.WriteLock();
    found = s_Map->find(name);
    if (found != s_Map->end())
    {
        int32_t index = found->second.index;
        s_Lock.WriteUnlock();
        FreeShaderText(copy);
        return index;
    }
    if (s_Map->size() >= kMaxShaderKeywords)
    {
        // Filled up by another thread between the two looks.
        s_Lock.WriteUnlock();
        FreeShaderText(copy);
        s_Lock.ReadLock();
        ReportLimit(name);
        s_Lock.ReadUnlock();
        return kMaxShaderKeywords - 1;
    }
    // Entries are not removed singly, so the size is the next free index: with the 33 built-ins
    // present, the next new keyword gets 33.
    int32_t index = (int32_t)s_Map->size();
    int32_t recorded = kind == kShaderKeywordTypeUnknown ? kShaderKeywordTypeUserDefined : kind;
    s_Map->insert(std::make_pair((const char*)copy, KeywordEntry{index, recorded}));
    s_Names[index] = copy;
    s_Lock.WriteUnlock();
    return index;
}

core::string GetShaderKeywordName(int32_t index)
{
    core::string name;
    if (index < 0 || index >= kMaxShaderKeywords)
        return name;
    s_Lock.ReadLock();
    // The map is tested first because cleanup frees the strings these pointers refer to.
    if (s_Map != nullptr && s_Names[index] != nullptr)
        name = s_Names[index];
    s_Lock.ReadUnlock();
    return name;
}

void ParseShaderKeywordString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    size_t length = std::strlen(text);
    char stackBuffer[2000];
    // A token can be as long as the whole text, so the buffer holds the text plus its terminator.
    char* scratch = length < 1999 ? stackBuffer : static_cast<char*>(AllocateWithLabel(length + 1, kMemTempAlloc, 16));
    size_t start = 0;
    while (start <= length)
    {
        size_t end = start;
        while (end < length && text[end] != ' ')
            ++end;
        // Leading, trailing and doubled spaces give empty tokens, which are skipped: "A  B"
        // enables two keywords.
        if (end > start)
        {
            std::memcpy(scratch, text + start, end - start);
            scratch[end - start] = 0;
            set.Enable(GetShaderKeywordIndex(scratch, kShaderKeywordTypeUnknown));
        }
        start = end + 1;
    }
    if (scratch != stackBuffer)
        FreeWithLabel(scratch, kMemTempAlloc);
}

void GetShaderKeywordNames(const ShaderKeywordSet& set, std::vector<core::string>& names)
{
    names.clear();
    names.reserve((size_t)set.Count());
    for (int32_t i = 0; i < kMaxShaderKeywords; ++i)
    {
        if (set.IsEnabled(i))
            names.push_back(GetShaderKeywordName(i));
    }
    std::sort(names.begin(), names.end(), NameLess);
}

void JoinShaderKeywordNames(const std::vector<core::string>& names, core::string& text)
{
    text.clear();
    size_t total = 0;
    for (const core::string& name : names)
        total += name.size() + 1;
    // Counts a space per name, one more than needed: "A" and "BC" reserve 5 for the 4 characters
    // of "A BC".
    text.reserve(total);
    for (const core::string& name : names)
    {
        // Testing the text rather than the position means empty names sorted to the front add no
        // leading space.
        if (!text.empty())
            text += " ";
        text += name;
    }
}

void ShaderKeywordSetToString(const ShaderKeywordSet& set, core::string& text)
{
    std::vector<core::string> names;
    GetShaderKeywordNames(set, names);
    JoinShaderKeywordNames(names, text);
}

void SortAndJoinShaderKeywordNames(const std::vector<core::string>& names, core::string& text)
{
    // Sorts a copy, leaving the caller's order alone.
    std::vector<core::string> sorted(names);
    std::sort(sorted.begin(), sorted.end(), NameLess);
    JoinShaderKeywordNames(sorted, text);
}

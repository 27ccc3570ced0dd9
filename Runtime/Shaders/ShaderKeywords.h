#pragma once

// Shader keywords: variant-selecting names mapped once to indices 0 to 255,
// and the 256-bit keyword set that materials, pass contexts, the global
// shader state and variant keys hold. Indices are dense in order of first
// use (the 33 built-in keywords first) and never persisted.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

enum
{
    kMaxShaderKeywords = 256,
    kShaderKeywordBuiltinCount = 33,
};

// The kinds recorded with a keyword.
enum ShaderKeywordType : int32_t
{
    kShaderKeywordTypeUnknown = 1,
    kShaderKeywordTypeBuiltin = 2,
    kShaderKeywordTypeEngineModule = 6,
    kShaderKeywordTypeBuiltinAutoStripped = 10,
    kShaderKeywordTypeUserDefined = 16,
};

// Indices the engine sets directly.
enum
{
    kShaderKeywordSpot = 0,
    kShaderKeywordHDROn = 23,
    kShaderKeywordInstancingOn = 25,
    kShaderKeywordProceduralInstancingOn = 26,
    kShaderKeywordSinglePassStereo = 27,
    kShaderKeywordStereoInstancingOn = 29,
    kShaderKeywordStereoMultiviewOn = 30,
};

struct ShaderKeywordSet
{
    uint64_t words[4] = {0, 0, 0, 0};

    void Enable(int32_t index) { words[(uint32_t)index >> 6] |= uint64_t(1) << ((uint32_t)index & 63); }
    void Disable(int32_t index) { words[(uint32_t)index >> 6] &= ~(uint64_t(1) << ((uint32_t)index & 63)); }
    bool IsEnabled(int32_t index) const { return (words[(uint32_t)index >> 6] >> ((uint32_t)index & 63)) & 1; }
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool IsEmpty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    int32_t Count() const;
    void Union(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < 4; ++i)
            words[i] |= other.words[i];
    }

    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] && a.words[3] == b.words[3];
    }
    friend bool operator!=(const ShaderKeywordSet& a, const ShaderKeywordSet& b) { return !(a == b); }
};

void InitShaderKeywords();
void CleanupShaderKeywords();
bool ShaderKeywordsExist();

// The index of a keyword, made on first use; 255 (with a once-per-run error)
// when the map is full.
int32_t GetShaderKeywordIndex(const char* name, int32_t kind);
// The empty text for an index no keyword has.
core::string GetShaderKeywordName(int32_t index);

// Space-separated keyword text to a set; only the space separates.
void ParseShaderKeywordString(const char* text, ShaderKeywordSet& set);
// The names of the set, sorted by bytes.
void GetShaderKeywordNames(const ShaderKeywordSet& set, std::vector<core::string>& names);
void ShaderKeywordSetToString(const ShaderKeywordSet& set, core::string& text);
void JoinShaderKeywordNames(const std::vector<core::string>& names, core::string& text);
void SortAndJoinShaderKeywordNames(const std::vector<core::string>& names, core::string& text);

// Runs one pass application with the material's keywords ORed into the
// context's set and gives the context its own set back afterwards, also
// when the application throws. The pass runtime's material-pass entry
// points are built on it.
template<typename Context, typename Apply>
int32_t ApplyWithMaterialKeywords(Context& context, const ShaderKeywordSet& materialKeywords, Apply&& apply)
{
    struct Restore
    {
        Context& context;
        ShaderKeywordSet saved;
        ~Restore() { context.keywords = saved; }
    } restore{context, context.keywords};
    context.keywords.Union(materialKeywords);
    return apply();
}

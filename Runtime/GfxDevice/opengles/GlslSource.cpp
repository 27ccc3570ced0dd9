/*
 * Edits GLSL program text as plain strings, by searching for fixed words and not by parsing the
 * language. SplitGlslStages cuts one source into stage texts; the patch functions then return
 * changed copies, placing their defines where FindPreambleEnd says the leading directives and
 * comments stop. The instancing functions work as a pair: one records offsets, the other
 * overwrites them in place without changing the length. No state is kept between calls, so results
 * depend on the arguments alone.
 */
#include "Runtime/GfxDevice/opengles/GlslSource.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    const char* const kStageNames[kGlslStageSlots] = {nullptr, "VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};

    const GlslVertexAttributeName kAttributeNames[kGlslVertexAttributeNameCount] = {
        {"_glesVertex", 0},          {"in_POSITION0", 0},       {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
        {"_glesNormal", 1},          {"in_NORMAL0", 1},         {"_glesTANGENT", 2},         {"in_TANGENT0", 2},
        {"_glesColor", 3},           {"in_COLOR0", 3},          {"_glesMultiTexCoord0", 4},  {"in_TEXCOORD0", 4},
        {"_glesMultiTexCoord1", 5},  {"in_TEXCOORD1", 5},       {"_glesMultiTexCoord2", 6},  {"in_TEXCOORD2", 6},
        {"_glesMultiTexCoord3", 7},  {"in_TEXCOORD3", 7},       {"_glesMultiTexCoord4", 8},  {"in_TEXCOORD4", 8},
        {"_glesMultiTexCoord5", 9},  {"in_TEXCOORD5", 9},       {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10},
        {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},      {"_glesBLENDWEIGHT", 12},    {"in_BLENDWEIGHT0", 12},
        {"_glesBLENDINDICES", 13},   {"in_BLENDINDICES0", 13},
    };

    // Leaves out the carriage return, unlike IsSpace, so Trim stops at one.
    bool IsTrimmed(char c) { return c == ' ' || c == '\n' || c == '\t'; }
    bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void Trim(core::string& text)
    {
        size_t first = 0, last = text.size();
        while (first < last && IsTrimmed(text[first]))
            ++first;
        while (last > first && IsTrimmed(text[last - 1]))
            --last;
        if (first == 0 && last == text.size())
            return;
        text = text.substr(first, last - first);
    }

    bool At(const core::string& text, size_t position, const char* word)
    {
        const size_t n = std::strlen(word);
        // The position is checked before the subtraction, which would otherwise wrap to a huge
        // unsigned value and let memcmp read past the end.
        return position <= text.size() && text.size() - position >= n && std::memcmp(text.c_str() + position, word, n) == 0;
    }

    size_t SkipBlockComment(const char* text, size_t length, size_t i)
    {
        // Starts past the two opening characters, so the star of the opening cannot also serve as
        // that of the closing. A comment left open runs to the end of the text.
        for (i += 2; i + 1 < length; ++i)
            if (text[i] == '*' && text[i + 1] == '/')
                return i + 2;
        return length;
    }

    // As atoi reads it, but without overflow: the digits saturate.
    int32_t ReadInteger(const char* text)
    {
        while (IsSpace(*text))
            ++text;
        bool negative = false;
        if (*text == '+' || *text == '-')
            negative = *text++ == '-';
        int64_t value = 0;
        while (*text >= '0' && *text <= '9')
        {
            value = value * 10 + (*text++ - '0');
            // The cap is one above INT_MAX so that -2147483648 still comes out exactly; a longer
            // positive run such as 99999999999 ends as INT_MAX below.
            if (value > (int64_t)INT_MAX + 1)
                value = (int64_t)INT_MAX + 1;
        }
        value = negative ? -value : value;
        if (value > INT_MAX)
            value = INT_MAX;
        return (int32_t)value;
    }
}

namespace
{
    // Where a stage takes the shared text: after its "#version" line when it
    // begins with one, since GLSL ES wants the version before anything else,
    // comments included; otherwise at the start.
    size_t SharedTextPosition(const core::string& stage)
    {
        size_t first = 0;
        while (first < stage.size() && IsTrimmed(stage[first]))
            ++first;
        if (!At(stage, first, "#version"))
            return 0;
        // For "#version 300 es" and a newline the newline is at 15, so the shared text goes in at
        // 16, the start of the next line.
        const size_t end = stage.find('\n', first);
        return end == core::string::npos ? stage.size() : end + 1;
    }
}

const char* GetGlslStageName(int32_t stage)
{
    return stage > 0 && stage < kGlslStageSlots ? kStageNames[stage] : nullptr;
}

void SplitGlslStages(const core::string& source, core::string stages[kGlslStageSlots])
{
    // Each pass hands its leftover text to the next, so after the fifth one this holds what no
    // stage section took: the shared part.
    core::string remaining = source;
    stages[0].clear();
    for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
    {
        core::string rest;
        stages[s] = ExtractIfdefSections(kStageNames[s], remaining, &rest);
        remaining.swap(rest);
    }
    // A second loop is needed because the shared part is complete only once all the sections have
    // been taken out.
    for (int32_t s = kGlslStageVertex; s < kGlslStageSlots; ++s)
    {
        // A section of whitespace alone stays absent: the shared text would
        // otherwise make a stage of it.
        const char* text = stages[s].c_str();
        const size_t length = stages[s].size();
        size_t first = 0;
        while (first < length && IsTrimmed(text[first]))
            ++first;
        if (first == length)
            stages[s].clear();
        // The length tested is that of the section, not of the shared part. An absent stage has
        // length 0 and so stays empty.
        if (stages[s].size() > 2)
            stages[s].insert(SharedTextPosition(stages[s]), remaining);
        Trim(stages[s]);
    }
}

size_t FindInstancingPositions(const core::string& text, dynamic_array<size_t>& positions)
{
    size_t hits = 0;
    for (size_t at = text.find(kGlslInstancingIdentifier); at != core::string::npos;
         at = text.find(kGlslInstancingIdentifier, at + 1))
    {
        // With four uses, the offsets of the third and fourth are recorded and 4 is returned. New
        // offsets are appended; the array is not cleared.
        if (++hits > 2)
            positions.push_back(at);
    }
    return hits;
}

void FormatInstancingSize(int32_t size, char out[kGlslInstancingIdentifierLength])
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%d", size);
    // The identifier has 35 characters, so 250 becomes three digits and 32 blanks. No zero byte is
    // written, so the result is not a C string.
    std::memset(out, ' ', kGlslInstancingIdentifierLength);
    std::memcpy(out, digits, (size_t)n);
}

void WriteInstancingSize(core::string& text, const dynamic_array<size_t>& positions, int32_t size)
{
    if (positions.empty())
        return;
    char formatted[kGlslInstancingIdentifierLength];
    FormatInstancingSize(size, formatted);
    char* data = text.data();
    // The offsets must come from this same text. Since the replacement is as long as the
    // identifier, writing one leaves the others valid, and the same offsets can take another size
    // later. An offset too near the end is skipped.
    for (size_t at : positions)
        if (at <= text.size() && text.size() - at >= kGlslInstancingIdentifierLength)
            std::memcpy(data + at, formatted, kGlslInstancingIdentifierLength);
}

uint32_t ReadClipDistanceMask(const core::string& text)
{
    static const char kMarker[] = "GXLScc_ClipDistances_";
    uint32_t mask = 0;
    // The number starts right after the marker; sizeof counts the ending zero, hence the minus
    // one. Markers followed by 1 and 4 give the mask 5.
    for (size_t at = text.find(kMarker); at != core::string::npos; at = text.find(kMarker, at + 1))
        mask |= (uint32_t)ReadInteger(text.c_str() + at + sizeof(kMarker) - 1);
    return mask;
}

size_t FindPreambleEnd(const char* text, size_t length)
{
    size_t i = 0;
    for (;;)
    {
        while (i < length && IsSpace(text[i]))
            ++i;
        if (i >= length)
            return length;
        const bool lineComment = text[i] == '/' && i + 1 < length && text[i + 1] == '/';
        if (text[i] == '#' || lineComment)
        {
            // Stops on the line end without consuming it; the whitespace loop above does that on
            // the next round. A zero byte also stops it and is then returned as the end of the
            // preamble.
            while (i < length && text[i] != '\0' && text[i] != '\n' && text[i] != '\r')
            {
                // Inside a line comment an opening block comment has no meaning, so only
                // directives look for one.
                if (!lineComment && text[i] == '/' && i + 1 < length && text[i + 1] == '*')
                {
                    i = SkipBlockComment(text, length, i);
                    break;
                }
                ++i;
            }
            continue;
        }
        if (text[i] == '/' && i + 1 < length && text[i + 1] == '*')
        {
            i = SkipBlockComment(text, length, i);
            continue;
        }
        return i;
    }
}

void SplitPreamble(const core::string& text, core::string& preamble, core::string& rest)
{
    const size_t end = FindPreambleEnd(text.c_str(), text.size());
    // This is written before text is read again, so preamble and text must be different strings.
    // Joined, the two outputs give the input back unchanged.
    preamble.assign(text.c_str(), end);
    rest.assign(text.c_str() + end, text.size() - end);
}

core::string InsertDefineAfterPreamble(const core::string& text, const char* defineLine)
{
    // The define cannot simply go at the top, since a "#version" line has to stay ahead of it.
    const size_t end = FindPreambleEnd(text.c_str(), text.size());
    core::string out(text.get_memory_label());
    const size_t defineLength = std::strlen(defineLine);
    out.reserve(text.size() + defineLength);
    out.append(text.c_str(), end);
    out.append(defineLine, defineLength);
    out.append(text.c_str() + end, text.size() - end);
    return out;
}

core::string PatchVertexText(const core::string& text, const GlslPatchOptions& options)
{
    core::string out = options.adrenoES3Define ? InsertDefineAfterPreamble(text, kGlslAdrenoES3Define) : text;
    // The scan now counts the Adreno define as preamble, so when both are asked for this one
    // follows it.
    if (options.stripTransposeDefine)
        out = InsertDefineAfterPreamble(out, kGlslStripTransposeDefine);
    if (options.removeExternalImageExtension)
    {
        const size_t name = out.find("GL_OES_EGL_image_external");
        // Searching backwards from the name finds the nearest directive before it, so earlier
        // extension lines are kept.
        const size_t directive = name != core::string::npos ? out.rfind("#extension", name) : core::string::npos;
        if (directive != core::string::npos)
        {
            const size_t newline = out.find('\n', directive);
            // The newline itself stays, leaving an empty line, so that the lines below keep their
            // numbers in compiler messages.
            out.erase(directive, newline == core::string::npos ? core::string::npos : newline - directive);
        }
    }
    return out;
}

core::string PatchFragmentText(const core::string& text, bool secondAttempt, bool forceHighPrecision,
                               const GlslPatchOptions& options)
{
    core::string out = options.adrenoES3Define ? InsertDefineAfterPreamble(text, kGlslAdrenoES3Define) : text;
    if (forceHighPrecision)
    {
        static const char kPrecisionTest[] = "#ifdef GL_FRAGMENT_PRECISION_HIGH";
        const size_t at = out.find(kPrecisionTest);
        // The replacement is blank-padded to the same 33 characters, so nothing moves. The branch
        // is then taken whether or not the driver defines the macro, and its "#endif" still
        // matches.
        if (at != core::string::npos)
            std::memcpy(out.data() + at, "#if 1                            ", sizeof(kPrecisionTest) - 1);
    }
    // Looking for the two names first keeps the notices out of the log when there is nothing to
    // rewrite.
    if (options.pvrTextureLodWorkaround && secondAttempt &&
        (out.find("textureCubeLodEXT") != core::string::npos || out.find("textureCubeGradEXT") != core::string::npos))
    {
        PrintConsole("textureCubeLodEXT or textureCubeGradEXT usage detected.\n");
        PrintConsole("GL_EXT_shader_texture_lod extension is buggy on PowerVR drivers.\n");
        PrintConsole("replacing textureCubeLodEXT->textureCubeLod and textureCubeGradEXT->textureCubeGradARB as a workaround.\n");
        static const size_t kCubeLength = 11;
        for (size_t at = out.find("textureCube"); at != core::string::npos; at = out.find("textureCube", at + 1))
        {
            const size_t after = at + kCubeLength;
            // Both edits keep the length, so the search can go on from the same offsets:
            // "textureCubeLodEXT" loses its suffix to three blanks, while "textureCubeGradEXT"
            // becomes "textureCubeGradARB".
            if (At(out, after, "LodEXT"))
                std::memcpy(out.data() + after + 3, "   ", 3);
            else if (At(out, after, "GradEXT"))
                std::memcpy(out.data() + after + 4, "ARB", 3);
        }
    }
    if (options.dynamicIndexingES2)
    {
        static const char kDynamicIndex[] = "#define VEZOZ_DYNAMIC_INDEX_ES2 0";
        const size_t at = out.find(kDynamicIndex);
        // sizeof counts the ending zero, so minus 2 lands on the last character, the 0 that
        // becomes 1.
        if (at != core::string::npos)
            out.data()[at + sizeof(kDynamicIndex) - 2] = '1';
    }
    if (options.stripTransposeDefine)
        out = InsertDefineAfterPreamble(out, kGlslStripTransposeDefine);
    return out;
}

const GlslVertexAttributeName& GetGlslVertexAttributeName(int32_t index)
{
    // An index out of range falls back to entry 0, so the reference is valid for every input.
    return kAttributeNames[index >= 0 && index < kGlslVertexAttributeNameCount ? index : 0];
}

uint32_t ScanVertexAttributes(const core::string& text, int32_t maxAttributes, dynamic_array<GlslAttributeLocation>& out,
                              bool& overflow)
{
    // Every name starts "_gles" or "in_": one pass per family marks the
    // names that occur, as thirty searches of the whole text would.
    bool present[kGlslVertexAttributeNameCount] = {};
    for (const char* family : {"_gles", "in_"})
    {
        const size_t familyLength = std::strlen(family);
        for (size_t at = text.find(family); at != core::string::npos; at = text.find(family, at + 1))
            for (int32_t i = 0; i < kGlslVertexAttributeNameCount; ++i)
                present[i] = present[i] || (std::strncmp(kAttributeNames[i].name, family, familyLength) == 0 &&
                                            At(text, at, kAttributeNames[i].name));
    }

    overflow = false;
    uint32_t mask = 0;
    int32_t location = 0;
    for (int32_t i = 0; i < kGlslVertexAttributeNameCount; ++i)
    {
        if (!present[i])
            continue;
        // The limit is tested only when another name was found, so exactly maxAttributes names do
        // not count as overflow. Names past the limit get neither a location nor a mask bit.
        if (location >= maxAttributes)
        {
            overflow = true;
            break;
        }
        // Locations follow table order, not the order in the text. With in_POSITION0, in_NORMAL0
        // and in_TEXCOORD0 present, name indices 1, 5 and 11 get locations 0, 1 and 2, and
        // channels 0, 1 and 4 give the mask 0x13.
        out.push_back(GlslAttributeLocation{i, location++});
        mask |= 1u << kAttributeNames[i].channel;
    }
    return mask;
}

/*
 * Turns the extension strings of a GL context into names and bits. QueryGLExtensionList collects
 * the names as views, ParseGLExtensionBits matches them against two name tables and sets bits in
 * two file-wide bitsets, and HasGLExtension and HasWebGLExtension answer from those bits, so they
 * say false until a parse has run. GlesHasExtension bypasses the bits and asks the driver again.
 * The level tables stand apart from this state.
 */
#include "Runtime/GfxDevice/opengles/GlesExtensions.h"

#include <bitset>
#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/opengles/GlesApi.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    // The same .inc list builds this table and the enum in the header, so a GLExtensionId is also
    // the index of its name here.
    const char* const s_GLExtensionNames[] = {
#define GLES_GL_EXTENSION(name) #name,
#define GLES_WEBGL_EXTENSION(name)
#include "Runtime/GfxDevice/opengles/GlesExtensionNames.inc"
#undef GLES_GL_EXTENSION
#undef GLES_WEBGL_EXTENSION
    };
    const char* const s_WebGLExtensionNames[] = {
#define GLES_GL_EXTENSION(name)
#define GLES_WEBGL_EXTENSION(name) #name,
#include "Runtime/GfxDevice/opengles/GlesExtensionNames.inc"
#undef GLES_GL_EXTENSION
#undef GLES_WEBGL_EXTENSION
    };
    // A changed list length stops the build here until the expected count is changed too.
    static_assert(sizeof(s_GLExtensionNames) / sizeof(s_GLExtensionNames[0]) == 145);
    static_assert(sizeof(s_WebGLExtensionNames) / sizeof(s_WebGLExtensionNames[0]) == 14);

    // Shared by the whole process, not kept per context: the last parsed list decides what is
    // reported.
    std::bitset<kGLExtensionCount> s_GLExtensionBits;
    std::bitset<kWebGLExtensionCount> s_WebGLExtensionBits;

    const char* const s_LevelNames[2][12] = {
        {" <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>", " <OpenGL 3.2>",
         " <OpenGL 3.3>", " <OpenGL 4.0>", " <OpenGL 4.1>", " <OpenGL 4.2>", " <OpenGL 4.3>", " <OpenGL 4.4>",
         " <OpenGL 4.5>"},
        {" <OpenGL ES 2.0 (no extensions)>", " <OpenGL ES 3.0 (no extensions)>", " <OpenGL ES 3.1 (no extensions)>",
         " <OpenGL ES 3.1 AEP (no extensions)>", " <OpenGL 3.2 (no extensions)>", " <OpenGL 3.3 (no extensions)>",
         " <OpenGL 4.0 (no extensions)>", " <OpenGL 4.1 (no extensions)>", " <OpenGL 4.2 (no extensions)>",
         " <OpenGL 4.3 (no extensions)>", " <OpenGL 4.4 (no extensions)>", " <OpenGL 4.5 (no extensions)>"},
    };

    bool StartsWith(std::string_view text, const char* prefix)
    {
        // The length is tested first because a view need not end in a zero byte.
        const size_t n = std::strlen(prefix);
        return text.size() >= n && std::memcmp(text.data(), prefix, n) == 0;
    }

    int GetIntegerOrZero(GlesApi& api, GLenum name)
    {
        // Stays 0 when the entry point is not loaded, which the callers treat as an empty list.
        GLint value = 0;
        if (api.glGetIntegerv != nullptr)
            api.glGetIntegerv(name, &value);
        return value;
    }
}

const char* GetGLLevelDisplayName(GLContextLevel level)
{
    if (level < 1 || level > 12)
        return " <OpenGL>";
    // Levels count from 1 and columns from 0: level 2 reads column 1, the ES 3.0 name.
    return s_LevelNames[HasCommandLineArgument("force-clamped") ? 1 : 0][level - 1];
}

const GLLevelVersion* GetGLLevelVersion(GLContextLevel level)
{
    static GLLevelVersion s_Levels[12];
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        const GLLevelVersion table[12] = {
            {2, 0, 0xE3}, {3, 0, 0xFEB}, {3, 1, 0x10CFEB}, {3, 1, 0x10CFEB}, {3, 2, 0x1FFF}, {3, 3, 0x1FFF},
            {4, 0, 0x1FFF}, {4, 1, 0x133FFF}, {4, 2, 0x133FFF}, {4, 3, 0x13FFFF}, {4, 4, 0x13FFFF}, {4, 5, 0x13FFFF},
        };
        std::memcpy(s_Levels, table, sizeof(table));
    });
    if (level < 1 || level > 12)
        return nullptr;
    // Points into static storage, so it stays valid after the call; level 5 gives entry 4, version
    // 3.2.
    return &s_Levels[level - 1];
}

void SplitGLExtensionString(const char* text, GLExtensionList& list)
{
    // Pieces are appended to what the list already holds, and a null text adds nothing. "GL_A
    // GL_B " adds two names, as runs of blanks are skipped.
    if (text == nullptr)
        return;
    const char* p = text;
    while (*p != 0)
    {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p != 0 && *p != ' ')
            ++p;
        if (p > start)
            list.emplace_back(start, (size_t)(p - start));
    }
}

void QueryGLExtensionList(GlesApi& api, GLContextLevel level, GLExtensionList& list)
{
    list.clear();
    if (HasCommandLineArgument("no-extensions"))
        return;
    // ES 2.0 has no glGetStringi, so its names come as one blank-separated string.
    bool singleString = level == 1;
    if (!singleString && IsGLESLevel(level) && api.glGetString != nullptr)
    {
        const char* renderer = reinterpret_cast<const char*>(api.glGetString(GL_RENDERER));
        // Only the first 13 characters are compared, so "Adreno (TM) 330" matches and reads the
        // single string on the later ES levels too.
        singleString = renderer != nullptr && std::strncmp(renderer, "Adreno (TM) 3", 13) == 0;
    }
    if (singleString)
    {
        if (api.glGetString != nullptr)
            SplitGLExtensionString(reinterpret_cast<const char*>(api.glGetString(GL_EXTENSIONS)), list);
        return;
    }
    if (api.glGetStringi == nullptr)
        return;
    const int count = GetIntegerOrZero(api, GL_NUM_EXTENSIONS);
    if (count <= 0)
        return;
    list.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const char* name = reinterpret_cast<const char*>(api.glGetStringi(GL_EXTENSIONS, (GLuint)i));
        if (name != nullptr)
            list.emplace_back(name);
    }
}

void ClearGLExtensionBits()
{
    s_GLExtensionBits.reset();
    s_WebGLExtensionBits.reset();
}

void ParseGLExtensionBits(const GLExtensionList& list)
{
    // Without this, extensions of an earlier list would stay set.
    ClearGLExtensionBits();
    for (std::string_view name : list)
    {
        // The prefix alone picks the table to search; a name missing from that table is dropped
        // silently.
        if (StartsWith(name, "GL_") || StartsWith(name, "GLX_"))
        {
            for (int i = 0; i < kGLExtensionCount; ++i)
                if (name == s_GLExtensionNames[i])
                {
                    s_GLExtensionBits.set((size_t)i);
                    break;
                }
        }
        else
        {
            for (int i = 0; i < kWebGLExtensionCount; ++i)
                if (name == s_WebGLExtensionNames[i])
                {
                    s_WebGLExtensionBits.set((size_t)i);
                    break;
                }
        }
    }
}

bool HasGLExtension(GLExtensionId id)
{
    // The range check comes first since bitset::test throws past the end; kGLExtensionCount itself
    // gives false.
    return id >= 0 && id < kGLExtensionCount && s_GLExtensionBits.test((size_t)id);
}

bool HasWebGLExtension(WebGLExtensionId id)
{
    return id >= 0 && id < kWebGLExtensionCount && s_WebGLExtensionBits.test((size_t)id);
}

const char* GetGLExtensionName(GLExtensionId id)
{
    return id >= 0 && id < kGLExtensionCount ? s_GLExtensionNames[id] : nullptr;
}

core::string JoinGLExtensionList(const GLExtensionList& list)
{
    core::string text;
    for (std::string_view name : list)
    {
        text += ' ';
        // The size is passed along because a view cut from the single string runs on into the next
        // name.
        text.append(name.data(), name.size());
    }
    return text;
}

bool GlesHasExtension(GlesApi& api, GLContextLevel level, const char* name)
{
    if (HasCommandLineArgument("no-extensions") || name == nullptr)
        return false;
    const std::string_view wanted(name);
    if (level == 1)
    {
        if (api.glGetString == nullptr)
            return false;
        GLExtensionList list;
        SplitGLExtensionString(reinterpret_cast<const char*>(api.glGetString(GL_EXTENSIONS)), list);
        // Whole names are compared, so a name that is merely the start of a longer one does not
        // match.
        for (std::string_view candidate : list)
            if (candidate == wanted)
                return true;
        return false;
    }
    if (api.glGetStringi == nullptr)
        return false;
    const int count = GetIntegerOrZero(api, GL_NUM_EXTENSIONS);
    for (int i = 0; i < count; ++i)
    {
        const char* candidate = reinterpret_cast<const char*>(api.glGetStringi(GL_EXTENSIONS, (GLuint)i));
        if (candidate != nullptr && wanted == candidate)
            return true;
    }
    return false;
}

#pragma once

// GL context levels, the extension list of a context and its two bit sets.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

class GlesApi;

// 0 none, 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 AEP, 5..12 desktop GL 3.2..4.5.
typedef int GLContextLevel;
inline bool IsGLESLevel(GLContextLevel level) { return level >= 1 && level <= 4; }
inline bool IsDesktopGLLevel(GLContextLevel level) { return level >= 5 && level <= 12; }

enum GLExtensionId
{
#define GLES_GL_EXTENSION(name) k##name,
#define GLES_WEBGL_EXTENSION(name)
#include "Runtime/GfxDevice/opengles/GlesExtensionNames.inc"
#undef GLES_GL_EXTENSION
#undef GLES_WEBGL_EXTENSION
    kGLExtensionCount
};

enum WebGLExtensionId
{
#define GLES_GL_EXTENSION(name)
#define GLES_WEBGL_EXTENSION(name) k##name,
#include "Runtime/GfxDevice/opengles/GlesExtensionNames.inc"
#undef GLES_GL_EXTENSION
#undef GLES_WEBGL_EXTENSION
    kWebGLExtensionCount
};

struct GLLevelVersion
{
    int32_t major;
    int32_t minor;
    uint32_t featureMask;
};

// The display suffix of a level (" <OpenGL ES 3.0>"); "force-clamped" gives the
// " (no extensions)" forms. Level 0 and unknown levels give " <OpenGL>".
const char* GetGLLevelDisplayName(GLContextLevel level);
// The entry of levels 1..12, else null.
const GLLevelVersion* GetGLLevelVersion(GLContextLevel level);

// Views into strings the driver owns; valid while the context lives.
typedef std::vector<std::string_view> GLExtensionList;

// Splits a blank-separated extension string; empty pieces are dropped.
void SplitGLExtensionString(const char* text, GLExtensionList& list);
// Fills the list from the current context (empty under "no-extensions").
void QueryGLExtensionList(GlesApi& api, GLContextLevel level, GLExtensionList& list);
void ParseGLExtensionBits(const GLExtensionList& list);
void ClearGLExtensionBits();
bool HasGLExtension(GLExtensionId id);
bool HasWebGLExtension(WebGLExtensionId id);
const char* GetGLExtensionName(GLExtensionId id);
// Every name, each preceded by one blank.
core::string JoinGLExtensionList(const GLExtensionList& list);
// Asks the current context for one extension by name.
bool GlesHasExtension(GlesApi& api, GLContextLevel level, const char* name);

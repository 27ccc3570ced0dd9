// The driver's version and extension strings: the first byte picks the form
// (even: one blank-separated extension string as ES 2.0 gives it, odd: the
// ES 3 list, one name per line), the bytes up to the first zero byte are the
// version string and the rest the extensions. A bit may be set only by a
// name that occurs whole in the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GlesCapabilities.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    std::vector<char> s_Version;
    std::vector<char> s_ExtensionString;
    std::vector<std::vector<char>> s_ExtensionNames;

    std::vector<char> Terminated(const uint8_t* data, size_t size)
    {
        std::vector<char> text(data, data + size);
        text.push_back(0);
        return text;
    }

    const GLubyte* GetString(GLenum name)
    {
        if (name == GL_VERSION)
            return reinterpret_cast<const GLubyte*>(s_Version.data());
        if (name == GL_EXTENSIONS)
            return reinterpret_cast<const GLubyte*>(s_ExtensionString.data());
        return reinterpret_cast<const GLubyte*>("");
    }

    void GetIntegerv(GLenum name, GLint* value)
    {
        *value = name == GL_NUM_EXTENSIONS ? (GLint)s_ExtensionNames.size() : (name == GL_MAJOR_VERSION ? 3 : 0);
    }

    const GLubyte* GetStringi(GLenum, GLuint index)
    {
        return index < s_ExtensionNames.size() ? reinterpret_cast<const GLubyte*>(s_ExtensionNames[index].data()) : nullptr;
    }

    bool Quiet(int, const char*, va_list) { return false; }

    bool OccursWhole(const std::vector<std::string>& names, const char* name)
    {
        for (const std::string& n : names)
            if (n == name)
                return true;
        return false;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetLogOutputHook(&Quiet);
    const bool list = (data[0] & 1) != 0;
    ++data;
    --size;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t versionSize = zero != nullptr ? (size_t)(zero - data) : size;
    s_Version = Terminated(data, versionSize);
    const uint8_t* rest = zero != nullptr ? zero + 1 : data + size;
    const size_t restSize = (size_t)(data + size - rest);
    s_ExtensionString = Terminated(rest, restSize);

    // The names a bit may come from, split the way the driver hands them over.
    std::vector<std::string> names;
    s_ExtensionNames.clear();
    size_t start = 0;
    for (size_t i = 0; i <= restSize; ++i)
    {
        const bool end = i == restSize || rest[i] == (list ? '\n' : ' ');
        if (!end)
            continue;
        const std::string piece(reinterpret_cast<const char*>(rest) + start, i - start);
        if (list)
            s_ExtensionNames.push_back(Terminated(rest + start, i - start));
        // A zero byte inside a piece ends the name the driver's string gives.
        names.push_back(piece.substr(0, piece.find('\0')));
        start = i + 1;
    }

    CallLayerGLES layer;
    layer.api.glGetString = &GetString;
    layer.api.glGetIntegerv = &GetIntegerv;
    layer.api.glGetStringi = &GetStringi;
    GraphicsCaps caps;
    layer.SetCaps(&caps);

    const GLContextLevel level = list ? 2 : 1;
    GLExtensionList extensions;
    QueryGLExtensionList(layer.api, level, extensions);
    ParseGLExtensionBits(extensions);
    for (int i = 0; i < kGLExtensionCount; ++i)
        if (HasGLExtension((GLExtensionId)i) && !OccursWhole(names, GetGLExtensionName((GLExtensionId)i)))
            std::abort();
    (void)GlesHasExtension(layer.api, level, "GL_KHR_debug");
    (void)JoinGLExtensionList(extensions);

    int glesVersion = 0;
    core::string driver, description;
    ParseGLVersionString(s_Version.data(), glesVersion, driver, description);
    if (description.size() < std::strlen(s_Version.data()))
        std::abort();

    GLContextLevel detected = level;
    DetectGLESCapabilities(layer, caps, detected, extensions);
    if (detected > level || detected < 1)
        std::abort();
    ClearGLExtensionBits();
    SetLogOutputHook(nullptr);
    return 0;
}

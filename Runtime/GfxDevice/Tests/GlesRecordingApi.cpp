/*
 * Replaces a GL entry-point table with functions that append each call to the live GlesRecorder
 * and answer from its scripted fields, so the layer under test runs without a context. Install
 * first points every entry at a plain recorder, then puts the answering functions over the queries
 * and object creators. Everything reaches its state through the one current recorder, so that
 * recorder must outlive any call made through the table. GlesRecordingResolver does the same for
 * entry-point lookup: while it lives, a listed name resolves to a fake address and any other name
 * to null.
 */
#include "Runtime/GfxDevice/Tests/GlesRecordingApi.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/GlesEntryPointLoading.h"

namespace
{
    // Dereferences the current pointer unchecked, so a GlesRecorder must be alive whenever an
    // installed entry is called.
    GlesRecorder& R() { return GlesRecorder::Current(); }
    void Record(int slot, std::vector<uint64_t> args) { R().calls.push_back(GlesCall{slot, std::move(args)}); }

    void GetIntegerv(GLenum name, GLint* value)
    {
        Record(kGlesSlot_glGetIntegerv, {name});
        auto it = R().integers.find(name);
        *value = it != R().integers.end() ? it->second : 0;
    }
    const GLubyte* GetString(GLenum name)
    {
        Record(kGlesSlot_glGetString, {name});
        auto it = R().strings.find(name);
        return it != R().strings.end() ? reinterpret_cast<const GLubyte*>(it->second.c_str()) : nullptr;
    }
    const GLubyte* GetStringi(GLenum name, GLuint index)
    {
        Record(kGlesSlot_glGetStringi, {name, index});
        return index < R().extensions.size() ? reinterpret_cast<const GLubyte*>(R().extensions[index].c_str()) : nullptr;
    }
    GLenum GetError()
    {
        // Scripted errors come out in the order they were queued, one per call, and an empty queue
        // reads as GL_NO_ERROR. A loop that drains errors therefore ends after the queued ones.
        Record(kGlesSlot_glGetError, {});
        if (R().errors.empty())
            return GL_NO_ERROR;
        const GLenum e = R().errors.front();
        R().errors.pop_front();
        return e;
    }
    template<int Slot>
    void GenNames(GLsizei n, GLuint* names)
    {
        // Buffers, textures, shaders, programs and fences all draw from the same counter.
        // Generating two buffers and then a texture on a fresh recorder gives 1, 2 and 3, so a
        // name in a recorded argument identifies one object whatever its kind.
        Record(Slot, {(uint64_t)n});
        for (GLsizei i = 0; i < n; ++i)
            names[i] = R().nextName++;
    }
    template<int Slot>
    GLuint CreateName()
    {
        Record(Slot, {});
        return R().nextName++;
    }
    GLuint CreateShader(GLenum type)
    {
        Record(kGlesSlot_glCreateShader, {type});
        return R().nextName++;
    }
    void GetTexParameteriv(GLenum target, GLenum name, GLint* value)
    {
        Record(kGlesSlot_glGetTexParameteriv, {target, name});
        auto it = R().textureParameters.find(name);
        *value = it != R().textureParameters.end() ? it->second : 0;
    }
    void GetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* value)
    {
        Record(kGlesSlot_glGetInternalformativ, {target, format, name, (uint64_t)count});
        auto it = R().internalFormatAnswers.find(name);
        *value = it != R().internalFormatAnswers.end() ? it->second : 0;
    }
    // GL counts the terminating zero.
    GLint LogLength() { return R().infoLog.empty() ? 0 : (GLint)R().infoLog.size() + 1; }
    void GetShaderiv(GLuint shader, GLenum name, GLint* value)
    {
        Record(kGlesSlot_glGetShaderiv, {shader, name});
        *value = name == GL_COMPILE_STATUS ? R().compileStatus : (name == GL_INFO_LOG_LENGTH ? LogLength() : 0);
    }
    void GetProgramiv(GLuint program, GLenum name, GLint* value)
    {
        Record(kGlesSlot_glGetProgramiv, {program, name});
        *value = name == GL_LINK_STATUS ? R().linkStatus : (name == GL_INFO_LOG_LENGTH ? LogLength() : 0);
    }
    void CopyLog(GLsizei size, GLsizei* length, GLchar* text)
    {
        const std::string& log = R().infoLog;
        // Leaves room for the terminating zero: with the log "log", size 4 copies three characters
        // and size 2 copies one. With size 0 nothing is written to the text, not even the zero,
        // and the reported length excludes the zero.
        const size_t n = std::min((size_t)std::max(size - 1, 0), log.size());
        std::memcpy(text, log.data(), n);
        if (size > 0)
            text[n] = 0;
        if (length != nullptr)
            *length = (GLsizei)n;
    }
    void GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* text)
    {
        Record(kGlesSlot_glGetShaderInfoLog, {shader});
        CopyLog(size, length, text);
    }
    void GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* text)
    {
        Record(kGlesSlot_glGetProgramInfoLog, {program});
        CopyLog(size, length, text);
    }
    void* MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
    {
        Record(kGlesSlot_glMapBufferRange, {target, (uint64_t)offset, (uint64_t)length, access});
        // The start of the same block comes back whatever the offset, so data written through a
        // mapping at offset 64 lands at mapped[0]. A test mapping more than the block holds must
        // enlarge it first.
        return R().mapped.data();
    }
    GLsync FenceSync(GLenum condition, GLbitfield flags)
    {
        Record(kGlesSlot_glFenceSync, {condition, flags});
        // The counter starts at 1, so the fence is not null, which GL uses for failure. The value
        // is a number in disguise and must not be dereferenced.
        return reinterpret_cast<GLsync>((uintptr_t)R().nextName++);
    }
}

void GlesRecorder::Install(GlesApi& api)
{
// Expands once per line of the entry-point list. This has to come before the assignments below,
// since it writes every entry and would replace the answering functions with ones that return zero
// and leave output pointers untouched.
#define GLES_ENTRY(ret, name, params) api.name = &Recorder<kGlesSlot_##name, decltype(api.name)>::Call;
#include "Runtime/GfxDevice/opengles/GlesEntryPoints.inc"
#undef GLES_ENTRY
    api.glGetIntegerv = &GetIntegerv;
    api.glGetString = &GetString;
    api.glGetStringi = &GetStringi;
    api.glGetError = &GetError;
    api.glGenBuffers = &GenNames<kGlesSlot_glGenBuffers>;
    api.glGenTextures = &GenNames<kGlesSlot_glGenTextures>;
    api.glGenFramebuffers = &GenNames<kGlesSlot_glGenFramebuffers>;
    api.glGenRenderbuffers = &GenNames<kGlesSlot_glGenRenderbuffers>;
    api.glGenVertexArrays = &GenNames<kGlesSlot_glGenVertexArrays>;
    api.glGenSamplers = &GenNames<kGlesSlot_glGenSamplers>;
    api.glCreateProgram = &CreateName<kGlesSlot_glCreateProgram>;
    api.glCreateShader = &CreateShader;
    api.glGetTexParameteriv = &GetTexParameteriv;
    api.glGetInternalformativ = &GetInternalformativ;
    api.glGetShaderiv = &GetShaderiv;
    api.glGetProgramiv = &GetProgramiv;
    api.glGetShaderInfoLog = &GetShaderInfoLog;
    api.glGetProgramInfoLog = &GetProgramInfoLog;
    api.glMapBufferRange = &MapBufferRange;
    api.glFenceSync = &FenceSync;
}

namespace
{
    char s_FakeFunctions[4096];
}

GlesRecordingResolver::GlesRecordingResolver(std::vector<std::string> names) : m_Names(std::move(names))
{
    // Set before the resolver is registered, so a lookup made from then on finds the names.
    s_Current = this;
    SetGlesProcResolver(&Resolve);
}

GlesRecordingResolver::~GlesRecordingResolver()
{
    SetGlesProcResolver(nullptr);
    s_Current = nullptr;
}

void* GlesRecordingResolver::AddressOf(const std::string& name) const
{
    auto it = std::find(m_Names.begin(), m_Names.end(), name);
    if (it == m_Names.end())
        return nullptr;
    // The position in the list picks the byte: the third name gives the address of element 2.
    // Addresses differ for up to 4096 names, after which they repeat.
    return &s_FakeFunctions[(size_t)(it - m_Names.begin()) % sizeof(s_FakeFunctions)];
}

void* GlesRecordingResolver::Resolve(const char* name)
{
    return s_Current != nullptr ? s_Current->AddressOf(name) : nullptr;
}

#pragma once

// An entry-point table that records every call instead of calling GL, with
// scripted answers for the queries, for the tests of the OpenGL ES layer that
// need no context.

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/opengles/GlesApi.h"

struct GlesCall
{
    int slot;
    std::vector<uint64_t> args;
};

class GlesRecorder
{
public:
    std::vector<GlesCall> calls;
    std::map<GLenum, GLint> integers;
    std::map<GLenum, std::string> strings;
    std::vector<std::string> extensions;
    std::deque<GLenum> errors;
    std::map<GLenum, GLint> textureParameters;
    std::map<GLenum, GLint> internalFormatAnswers;
    GLint compileStatus = 1, linkStatus = 1;
    std::string infoLog;
    GLuint nextName = 1;
    std::vector<unsigned char> mapped = std::vector<unsigned char>(1 << 16);

    GlesRecorder() { s_Current = this; }
    ~GlesRecorder() { s_Current = nullptr; }
    GlesRecorder(const GlesRecorder&) = delete;
    GlesRecorder& operator=(const GlesRecorder&) = delete;

    static GlesRecorder& Current() { return *s_Current; }

    // Every slot records; the queries answer from the fields above.
    void Install(GlesApi& api);

    size_t Count(int slot) const
    {
        size_t n = 0;
        for (const GlesCall& c : calls)
            n += c.slot == slot;
        return n;
    }
    std::vector<GlesCall> Of(int slot) const
    {
        std::vector<GlesCall> out;
        for (const GlesCall& c : calls)
            if (c.slot == slot)
                out.push_back(c);
        return out;
    }
    // Index of the first call of the slot with these leading arguments, -1 when none.
    int Find(int slot, std::vector<uint64_t> leading) const
    {
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].slot != slot || calls[i].args.size() < leading.size())
                continue;
            if (std::equal(leading.begin(), leading.end(), calls[i].args.begin()))
                return (int)i;
        }
        return -1;
    }
    void Clear() { calls.clear(); }

    template<typename T>
    static uint64_t ToWord(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return (uint64_t)(uintptr_t)value;
        else if constexpr (std::is_floating_point_v<T>)
        {
            const float f = (float)value;
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return bits;
        }
        else
            return (uint64_t)value;
    }

    template<int Slot, typename F>
    struct Recorder;
    template<int Slot, typename R, typename... A>
    struct Recorder<Slot, R (*)(A...)>
    {
        static R Call(A... args)
        {
            s_Current->calls.push_back(GlesCall{Slot, {ToWord(args)...}});
            if constexpr (!std::is_void_v<R>)
                return R{};
        }
    };

private:
    static inline GlesRecorder* s_Current = nullptr;
};

// A resolver that knows only the given names; each resolves to its own
// address, never to be called.
class GlesRecordingResolver
{
public:
    explicit GlesRecordingResolver(std::vector<std::string> names);
    ~GlesRecordingResolver();
    void* AddressOf(const std::string& name) const;

private:
    static void* Resolve(const char* name);
    std::vector<std::string> m_Names;
    static inline GlesRecordingResolver* s_Current = nullptr;
};

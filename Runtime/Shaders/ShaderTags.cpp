/*
 * Interns shader tag texts as dense ids in a map ordered without regard to ASCII case.
 * RegisterBuiltinShaderTags has to run before the first non-empty GetShaderTagID, since it creates
 * the table and gives the built-in names their fixed ids. Later lookups take the read lock and go
 * to the write lock only for a new text. The table owns a copy of each key until CleanupShaderTags
 * frees them.
 */
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderText.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
    int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

    // Strict ordering over the folded bytes. A prefix sorts first because its terminator, 0, is
    // below any other byte; equal texts reach the terminator together and give false.
    struct AsciiCaseLess
    {
        bool operator()(const char* a, const char* b) const
        {
            const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
            const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
            for (;; ++x, ++y)
            {
                int cx = FoldAscii(*x);
                int cy = FoldAscii(*y);
                if (cx != cy)
                    return cx < cy;
                if (cx == 0)
                    return false;
            }
        }
    };

    typedef std::map<const char*, int32_t, AsciiCaseLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId>> TagMap;

    TagMap* s_Tags = nullptr;
    ReadWriteSpinLock s_Lock;
    int32_t s_LightModeTags[kShaderPassLightModeCount];

    // Position is id, so the order must match ShaderTagId: "QUEUE" at index 8 is kShaderTagQueue.
    // A duplicate here, even in another case, would shift all later ids.
    const char* const kBuiltinTags[18] = {
        "<invalid>", "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM", "VertexLMRGBM",
        "true", "QUEUE", "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT",
        "PASSFLAGS", "RenderType", "DisableBatching", "LodFading", "RenderPipeline",
    };

    const char* const kLightModes[kShaderPassLightModeCount] = {
        "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE",
        "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS",
        "NEVEREXECUTED", "SRPDEFAULTUNLIT",
    };

    // Adds the text with the next id unless it is there; the caller holds the
    // write lock.
    int32_t InsertLocked(const char* text, char* copy, bool* copyUsed)
    {
        TagMap::iterator found = s_Tags->find(text);
        if (found != s_Tags->end())
        {
            *copyUsed = false;
            return found->second;
        }
        // Nothing is erased singly, so the size is the next unused id. The map keeps the copy's
        // pointer as its key; when copyUsed comes back false, the caller still owns the copy.
        int32_t id = (int32_t)s_Tags->size();
        s_Tags->insert(std::make_pair((const char*)copy, id));
        *copyUsed = true;
        return id;
    }
}

void RegisterBuiltinShaderTags()
{
    if (s_Tags != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(TagMap), kMemShader, alignof(TagMap));
    TagMap* tags = new (memory) TagMap();
    s_Lock.WriteLock();
    s_Tags = tags;
    s_Lock.WriteUnlock();
    // "<invalid>" holds id 0 although the empty text never reaches the table.
    for (const char* text : kBuiltinTags)
    {
        char* copy = CopyShaderText(text);
        bool used = false;
        s_Lock.WriteLock();
        InsertLocked(copy, copy, &used);
        s_Lock.WriteUnlock();
        if (!used)
            FreeShaderText(copy);
    }
    // Five modes fold to built-in names and reuse their ids, as "VERTEX" gives 4. The other ten
    // take 18 to 27, which makes kShaderTagBuiltinCount 28.
    for (int32_t i = 0; i < kShaderPassLightModeCount; ++i)
        s_LightModeTags[i] = GetShaderTagID(kLightModes[i]);
}

void CleanupShaderTags()
{
    s_Lock.WriteLock();
    TagMap* tags = s_Tags;
    s_Tags = nullptr;
    s_Lock.WriteUnlock();
    if (tags == nullptr)
        return;
    // The map holds bare pointers, so its destructor would not free the key texts.
    for (TagMap::iterator it = tags->begin(); it != tags->end(); ++it)
        FreeShaderText(it->first);
    tags->~TagMap();
    FreeWithLabel(tags, kMemShader);
}

int32_t GetShaderTagID(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return 0;
    s_Lock.ReadLock();
    TagMap::const_iterator found = s_Tags->find(text);
    if (found != s_Tags->end())
    {
        int32_t id = found->second;
        s_Lock.ReadUnlock();
        return id;
    }
    s_Lock.ReadUnlock();

    char* copy = CopyShaderText(text);
    bool used = false;
    // Another thread may add the same text between the two locks, so InsertLocked searches again
    // and the spare copy is freed.
    s_Lock.WriteLock();
    int32_t id = InsertLocked(text, copy, &used);
    s_Lock.WriteUnlock();
    if (!used)
        FreeShaderText(copy);
    return id;
}

core::string GetShaderTagName(int32_t id)
{
    if (id == 0)
        return core::string();
    core::string name("<unknown tag>");
    s_Lock.ReadLock();
    if (s_Tags != nullptr)
    {
        // The map is ordered by text, so finding an id takes a linear scan. The result has the
        // spelling registered first: id 4 gives "Vertex", not "VERTEX".
        for (TagMap::const_iterator it = s_Tags->begin(); it != s_Tags->end(); ++it)
        {
            if (it->second == id)
            {
                name = it->first;
                break;
            }
        }
    }
    s_Lock.ReadUnlock();
    return name;
}

int32_t GetPassLightModeTagID(int32_t lightMode)
{
    if (lightMode < 0 || lightMode >= kShaderPassLightModeCount)
        return -1;
    return s_LightModeTags[lightMode];
}

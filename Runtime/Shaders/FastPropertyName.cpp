/*
 * Turns property names into integer ids and back, so that other code can compare numbers instead
 * of strings. Init looks a name up in a shared table and adds it if it is new: built-in names get
 * a kind mask combined with their number, other names get the next counter value. GetName reverses
 * this from the id alone. Requests made before the table exists wait in a fixed queue, which
 * Initialize replays once the table is in place. A read-write spin lock guards lookups and
 * insertions.
 */
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderText.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const char kNoninit[] = "<noninit>";

    typedef std::map<const char*, int32_t, ShaderTextLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId>>
        NameMap;

    // The map owns the text copies and also holds built-in names once they are registered. The
    // list borrows the same pointers for ordinary names only, and its index is the id, so counter
    // must equal the list's size whenever the write lock is free.
    struct NameTable
    {
        NameMap map;
        dynamic_array<const char*> list{kMemShader};
        int32_t counter = 0;
    };

    // Holds bare pointers, so both the variable and the text must live until Initialize replays
    // the entry; the variable keeps its old value until then.
    struct EarlyEntry
    {
        int32_t* variable;
        const char* name;
    };

    // Zero-initialised before any static initialiser runs.
    NameTable* s_Table = nullptr;
    ReadWriteSpinLock s_Lock;
    EarlyEntry s_EarlyQueue[kFastPropertyNameEarlyQueueSize];
    int32_t s_EarlyCount = 0;

    // Returns -1 for an ordinary name. A vector parameter with number 5 becomes the vector mask
    // with 5 in its low bits, which GetName separates again.
    int32_t ClassifyBuiltin(const char* name)
    {
        int32_t number = 0;
        if (FindBuiltinVectorParam(name, &number))
            return (int32_t)(kShaderPropBuiltinVectorMask | (uint32_t)number);
        if (FindBuiltinMatrixParam(name, &number))
            return (int32_t)(kShaderPropBuiltinMatrixMask | (uint32_t)number);
        if (FindBuiltinTextureParam(name, &number))
            return (int32_t)(kShaderPropBuiltinTextureMask | (uint32_t)number);
        return -1;
    }

    void InitTableNode(void*) { FastPropertyNameTable::Initialize(); }
    void CleanupTableNode(void*) { FastPropertyNameTable::Cleanup(); }

    InitCleanupNode s_PropertyNameTableNode;
    struct RegisterPropertyNameTableNode
    {
        RegisterPropertyNameTableNode() { RegisterInitCleanupNode(&s_PropertyNameTableNode, InitTableNode, CleanupTableNode, kInitOrderDefault, nullptr); }
    } s_RegisterPropertyNameTableNode;
}

void FastPropertyName::Init(int32_t& variable, const char* name)
{
    if (s_Table == nullptr)
    {
        // Only start-up code registers before the table exists, on the main
        // thread; its names outlive start-up.
        if (s_EarlyCount >= kFastPropertyNameEarlyQueueSize)
        {
            ErrorString(FormatString("Too many shader property names registered before start-up; '%s' is ignored", name));
            return;
        }
        s_EarlyQueue[s_EarlyCount++] = EarlyEntry{&variable, name};
        return;
    }
    // Maps the text GetName gives for -1 back to -1, so an unset id survives a round trip and
    // takes no table entry.
    if (std::strcmp(name, kNoninit) == 0)
    {
        variable = -1;
        return;
    }

    s_Lock.ReadLock();
    NameMap::const_iterator found = s_Table->map.find(name);
    if (found != s_Table->map.end())
    {
        variable = found->second;
        s_Lock.ReadUnlock();
        return;
    }
    s_Lock.ReadUnlock();

    int32_t builtin = ClassifyBuiltin(name);
    if (builtin != -1)
        variable = builtin;
    // Copied before the write lock is taken, which keeps the allocation out of the locked section.
    char* copy = CopyShaderText(name);

    s_Lock.WriteLock();
    bool ordinary = !FastPropertyName::IsBuiltinId(variable);
    if (ordinary)
        variable = s_Table->counter++;
    // Insertion doubles as the second lookup, needed because the lock was released after the
    // first. With counter at 7, a new name gets id 7 and lands in list[7]; if another thread won,
    // counter returns to 7 and the winner's id is used.
    std::pair<NameMap::iterator, bool> inserted = s_Table->map.insert(std::make_pair((const char*)copy, variable));
    if (inserted.second)
    {
        if (ordinary)
            s_Table->list.push_back(copy);
    }
    else
    {
        // Another thread registered the same name in the meantime.
        FreeShaderText(copy);
        if (ordinary)
        {
            s_Table->counter--;
            variable = inserted.first->second;
        }
    }
    s_Lock.WriteUnlock();
}

const char* FastPropertyName::GetName(int32_t id)
{
    if (id == -1)
        return kNoninit;
    uint32_t index = (uint32_t)id & kShaderPropBuiltinIndexMask;
    switch ((uint32_t)id & kShaderPropBuiltinKindMask)
    {
        case kShaderPropBuiltinMatrixMask:
            return GetBuiltinMatrixParamName((int32_t)index);
        case kShaderPropBuiltinTextureMask:
            return GetBuiltinTextureParamName((int32_t)index);
        case kShaderPropBuiltinVectorMask:
            return GetBuiltinVectorParamName((int32_t)index);
        default:
            break;
    }
    const char* result = kNoninit;
    s_Lock.ReadLock();
    // A negative id becomes a huge size_t and fails this bound, giving the unset text.
    if (s_Table != nullptr && (size_t)id < s_Table->list.size())
        result = s_Table->list[(size_t)id];
    s_Lock.ReadUnlock();
    return result;
}

// Scans every registered name, built-in ones included. If several share the hash, the last in map
// order wins; with no match the result is -1.
void FastPropertyName::FindByNameHash(int32_t& variable, uint32_t hash)
{
    variable = -1;
    s_Lock.ReadLock();
    if (s_Table != nullptr)
    {
        for (NameMap::const_iterator it = s_Table->map.begin(); it != s_Table->map.end(); ++it)
        {
            if (ComputePropertyNameHash(it->first) == hash)
                variable = it->second;
        }
    }
    s_Lock.ReadUnlock();
}

int32_t GetPropertyNameId(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

uint32_t ComputePropertyNameHash(const char* name)
{
    uint32_t crc = Crc32UpdateBytes(Crc32Begin(), name, std::strlen(name));
    // Keeps the low 28 bits, so a hash passed to FindByNameHash with higher bits set matches
    // nothing.
    return Crc32End(crc) & 0x0FFFFFFFu;
}

namespace FastPropertyNameTable
{
    void Initialize()
    {
        if (s_Table != nullptr)
            return;
        // Must come before any name is registered, since Init consults the built-in lists.
        BuiltinShaderParamNames::Initialize();
        void* memory = AllocateWithLabel(sizeof(NameTable), kMemShader, alignof(NameTable));
        NameTable* table = new (memory) NameTable();
        s_Lock.WriteLock();
        s_Table = table;
        s_Lock.WriteUnlock();

        int32_t empty = -1;
        FastPropertyName::Init(empty, "");
        int32_t count = s_EarlyCount;
        // Cleared so that a later Initialize after Cleanup does not replay old entries.
        s_EarlyCount = 0;
        for (int32_t i = 0; i < count; ++i)
            FastPropertyName::Init(*s_EarlyQueue[i].variable, s_EarlyQueue[i].name);
    }

    void Cleanup()
    {
        s_Lock.WriteLock();
        NameTable* table = s_Table;
        s_Table = nullptr;
        s_Lock.WriteUnlock();
        if (table == nullptr)
            return;
        // Frees through the map because the list lacks the built-in names and shares its pointers
        // with the map.
        for (NameMap::iterator it = table->map.begin(); it != table->map.end(); ++it)
            FreeShaderText(it->first);
        table->~NameTable();
        FreeWithLabel(table, kMemShader);
        BuiltinShaderParamNames::Cleanup();
    }

    bool Exists() { return s_Table != nullptr; }

    int32_t GetOrdinaryCount()
    {
        s_Lock.ReadLock();
        int32_t count = s_Table != nullptr ? s_Table->counter : 0;
        s_Lock.ReadUnlock();
        return count;
    }
}

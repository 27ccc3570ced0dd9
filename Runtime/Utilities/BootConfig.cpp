/*
 * Keeps start-up options as a singly linked list of keys, each owning a list of text values,
 * filled from a text buffer or file and from command-line arguments. LoadFile hands the file's
 * text to ParseText, which clears the list, adds the lines and only then lets ParseArguments apply
 * the arguments, so an option given there replaces what the file said. Both add nodes through
 * FindOrCreateEntry and AppendValue, which copy the text, so no source buffer has to outlive the
 * parse. Lookups scan the list from the front, and the free functions at the end turn a found
 * value into a typed one.
 */
#include "Runtime/Utilities/BootConfig.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace
{
    // Null means std::malloc. Nodes are released with std::free whichever function made them, so a
    // replacement must return memory that free accepts, or null to play a failure.
    std::atomic<BootConfigData::MallocFunction> s_Malloc{nullptr};

    // Files up to this size, terminator included, are read on the stack.
    constexpr size_t kStackBufferSize = 1999;

    void* BootMalloc(size_t size)
    {
        BootConfigData::MallocFunction function = s_Malloc.load(std::memory_order_relaxed);
        return function ? function(size) : std::malloc(size);
    }

    // Each caller still returns a failure after this, so none of them counts on the report ending
    // the process.
    void ReportOutOfMemory()
    {
        // Start-up cannot go on without its options.
        FatalErrorString("Out of memory while reading the boot configuration");
    }

    inline bool IsBlank(char c)
    {
        return c == ' ' || c == '\t';
    }

    inline bool IsLineEnd(char c)
    {
        // "\r\n" needs no special case: '\r' ends the line and ParseText skips '\n' as white space
        // before the next key.
        return c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    inline bool IsWhiteSpace(char c)
    {
        return IsBlank(c) || IsLineEnd(c);
    }

    // Keys of any length, ASCII letters folded.
    bool KeysEqual(const char* a, const char* b, size_t bLength)
    {
        // Only a is zero-terminated; b may be a slice of the parsed text. Running into the end of
        // a rejects a shorter key, and the last test rejects a longer one: stored "headless"
        // against "head" passes four letters, then a[4] is 'l', so they differ.
        for (size_t i = 0; i < bLength; ++i)
        {
            if (a[i] == 0 || ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
                return false;
        }
        return a[bLength] == 0;
    }

    // Places the text right behind the node header, in the same block, so freeing the node frees
    // its text too. The caller must have allocated headerSize + length + 1 bytes.
    char* CopyText(void* block, size_t headerSize, const char* text, size_t length)
    {
        char* destination = static_cast<char*>(block) + headerSize;
        if (length != 0)
            std::memcpy(destination, text, length);
        destination[length] = 0;
        return destination;
    }

    bool IsOptionArgument(const char* argument)
    {
        if (argument[0] != '-')
            return false;
        // A lone "-" and "-5" are values, "-key" is an option.
        const unsigned char second = static_cast<unsigned char>(argument[1]);
        return second != 0 && !(second >= '0' && second <= '9');
    }

    bool QueryHeadless()
    {
        // Only the presence of the key counts; its value is not looked at.
        return BootConfigHasKey("headless");
    }
}

void InstallBootConfigHeadlessQuery()
{
    SetBootConfigHeadlessQuery(&QueryHeadless);
}

void RemoveBootConfigHeadlessQuery()
{
    SetBootConfigHeadlessQuery(nullptr);
}

void BootConfigData::SetMallocFunction(MallocFunction function)
{
    s_Malloc.store(function, std::memory_order_relaxed);
}

BootConfigData::Entry* BootConfigData::FindEntry(const char* key) const
{
    const size_t length = std::strlen(key);
    for (Entry* entry = m_First; entry != nullptr; entry = entry->next)
    {
        if (KeysEqual(entry->key, key, length))
            return entry;
    }
    return nullptr;
}

BootConfigData::Entry* BootConfigData::FindOrCreateEntry(const char* key, size_t keyLength)
{
    // link trails the scan and ends on the last next field, or on m_First for an empty list.
    // Storing the new entry there keeps the keys in insertion order, which GetKey relies on.
    Entry** link = &m_First;
    for (Entry* entry = m_First; entry != nullptr; entry = entry->next)
    {
        if (KeysEqual(entry->key, key, keyLength))
            return entry;
        link = &entry->next;
    }
    void* block = BootMalloc(sizeof(Entry) + keyLength + 1);
    if (block == nullptr)
    {
        ReportOutOfMemory();
        return nullptr;
    }
    Entry* entry = static_cast<Entry*>(block);
    entry->next = nullptr;
    entry->values = nullptr;
    entry->key = CopyText(block, sizeof(Entry), key, keyLength);
    *link = entry;
    return entry;
}

bool BootConfigData::AppendValue(Entry* entry, const char* value, size_t valueLength)
{
    void* block = BootMalloc(sizeof(Value) + valueLength + 1);
    if (block == nullptr)
    {
        ReportOutOfMemory();
        return false;
    }
    Value* node = static_cast<Value*>(block);
    node->next = nullptr;
    node->text = CopyText(block, sizeof(Value), value, valueLength);
    // Values go to the tail so that their index follows the order of appending; equal values are
    // kept as separate nodes.
    Value** link = &entry->values;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = node;
    return true;
}

void BootConfigData::FreeValues(Entry* entry)
{
    Value* value = entry->values;
    while (value != nullptr)
    {
        // The link has to be read before the node that holds it is freed. Text pointers that
        // GetValue gave out for this entry are invalid afterwards.
        Value* next = value->next;
        std::free(value);
        value = next;
    }
    entry->values = nullptr;
}

bool BootConfigData::AppendRange(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    Entry* entry = FindOrCreateEntry(key, keyLength);
    if (entry == nullptr)
        return false;
    return value == nullptr || AppendValue(entry, value, valueLength);
}

bool BootConfigData::Append(const char* key, const char* value)
{
    return AppendRange(key, std::strlen(key), value, value ? std::strlen(value) : 0);
}

bool BootConfigData::Set(const char* key, const char* value)
{
    Entry* entry = FindOrCreateEntry(key, std::strlen(key));
    if (entry == nullptr)
        return false;
    FreeValues(entry);
    // If this allocation fails, the key stays in the list without values, since the old ones are
    // already gone.
    return value == nullptr || AppendValue(entry, value, std::strlen(value));
}

void BootConfigData::Clear()
{
    Entry* entry = m_First;
    while (entry != nullptr)
    {
        Entry* next = entry->next;
        FreeValues(entry);
        std::free(entry);
        entry = next;
    }
    m_First = nullptr;
}

bool BootConfigData::HasKey(const char* key) const
{
    return FindEntry(key) != nullptr;
}

const char* BootConfigData::GetValue(const char* key, size_t index) const
{
    const Entry* entry = FindEntry(key);
    if (entry == nullptr)
        return nullptr;
    const Value* value = entry->values;
    // With values "a" and "b", index 1 stops on "b", while index 2 runs off the list and gives
    // null.
    for (; value != nullptr && index != 0; --index)
        value = value->next;
    return value ? value->text : nullptr;
}

size_t BootConfigData::GetValueCount(const char* key) const
{
    const Entry* entry = FindEntry(key);
    size_t count = 0;
    for (const Value* value = entry ? entry->values : nullptr; value != nullptr; value = value->next)
        ++count;
    return count;
}

size_t BootConfigData::GetKeyCount() const
{
    size_t count = 0;
    for (const Entry* entry = m_First; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

const char* BootConfigData::GetKey(size_t index) const
{
    const Entry* entry = m_First;
    for (; entry != nullptr && index != 0; --index)
        entry = entry->next;
    return entry ? entry->key : nullptr;
}

bool BootConfigData::ParseText(const char* const* arguments, int argumentCount, const char* text)
{
    Clear();
    const char* p = text;
    for (;;)
    {
        // Swallows blank lines and indentation, so the key below starts on a visible character or
        // on '='.
        while (IsWhiteSpace(*p))
            ++p;
        if (*p == 0)
            break;

        const char* key = p;
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        while (*p != 0 && *p != '=' && !IsLineEnd(*p))
            ++p;
        const char* keyEnd = p;
        // Trims only the end: "wait time = 5" keeps the inner blank and becomes key "wait time",
        // value "5".
        while (keyEnd > key && IsBlank(keyEnd[-1]))
            --keyEnd;

        if (*p != '=')
        {
            // A line without "=": a key without value.
            if (!AppendRange(key, (size_t)(keyEnd - key), nullptr, 0))
                return false;
            continue;
        }

        ++p;
        // Skips blanks but not line ends; otherwise "a=" followed by the line "b=1" would take
        // "b=1" as the value of a.
        while (IsBlank(*p))
            ++p;
        const char* value = p;
        while (*p != 0 && !IsLineEnd(*p))
            ++p;
        const char* valueEnd = p;
        while (valueEnd > value && IsBlank(valueEnd[-1]))
            --valueEnd;
        // "a=" stores an empty value, unlike "a" alone, which stores none. A key repeated on a
        // later line gains a further value instead of replacing the first.
        if (!AppendRange(key, (size_t)(keyEnd - key), value, (size_t)(valueEnd - value)))
            return false;
    }
    return ParseArguments(arguments, argumentCount);
}

bool BootConfigData::ParseArguments(const char* const* arguments, int argumentCount)
{
    // Arguments before the first option are collected under the empty key.
    const char* currentKey = "";
    for (int i = 0; i < argumentCount; ++i)
    {
        const char* argument = arguments[i];
        if (argument == nullptr)
            continue;
        if (IsOptionArgument(argument))
        {
            // Points into the argument behind its dash. Set drops earlier values, so "-a 1 -a 2"
            // leaves only "2", while "-a 1 2" keeps both.
            currentKey = argument + 1;
            if (!Set(currentKey, nullptr))
                return false;
        }
        else if (!Append(currentKey, argument))
            return false;
    }
    return true;
}

void BootConfigData::InitFromArguments(const char* const* arguments, int argumentCount)
{
    Clear();
    // This fails only when memory ran out, which has been reported by then, so no result is passed
    // on.
    ParseArguments(arguments, argumentCount);
}

bool BootConfigData::LoadFile(const char* const* arguments, int argumentCount, const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;

    // Only a regular file has a size to read; a folder opens but reads nothing.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    {
        std::fclose(file);
        return false;
    }
    const size_t size = (size_t)info.st_size;

    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    // One byte is kept for the terminator: 1998 bytes still fit the stack buffer, 1999 need an
    // allocation.
    if (size + 1 > kStackBufferSize)
    {
        buffer = static_cast<char*>(AllocateWithOptions(size + 1, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory));
        if (buffer == nullptr)
        {
            std::fclose(file);
            ReportOutOfMemory();
            return false;
        }
    }
    const size_t read = std::fread(buffer, 1, size, file);
    std::fclose(file);
    // Terminates at the count really read, which may be below the size asked for. ParseText stops
    // at the first zero byte.
    buffer[read] = 0;

    const bool parsed = ParseText(arguments, argumentCount, buffer);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return parsed;
}

bool BootConfigData::InitFromFile(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
{
    char path[4096];
    va_list args;
    va_start(args, pathFormat);
    // vsnprintf returns the length without terminator, so 4095 characters are the longest path
    // accepted.
    const int length = std::vsnprintf(path, sizeof(path), pathFormat, args);
    va_end(args);
    // A cut path would name another file.
    if (length < 0 || (size_t)length >= sizeof(path))
        return false;
    return LoadFile(arguments, argumentCount, path);
}

BootConfigData& GetBootConfigData()
{
    // Built on the first call, so it can be used from static constructors in any order.
    static BootConfigData s_Data;
    return s_Data;
}

bool BootConfigHasKey(const char* key)
{
    return GetBootConfigData().HasKey(key);
}

bool ParseBootConfigBool(const char* value, bool defaultValue)
{
    if (value == nullptr || value[0] == 0)
        return true;
    static const char* const kTrue[] = {"true", "yes", "1", "on"};
    static const char* const kFalse[] = {"false", "no", "0", "off"};
    for (const char* word : kTrue)
    {
        if (StrICmp(value, word) == 0)
            return true;
    }
    for (const char* word : kFalse)
    {
        if (StrICmp(value, word) == 0)
            return false;
    }
    return defaultValue;
}

uint32_t ParseBootConfigUnsigned(const char* value, uint32_t defaultValue)
{
    unsigned int parsed = 0;
    // sscanf stops at the first character that is not a digit: "12ms" gives 12, while "fast"
    // converts nothing and gives the default.
    if (value == nullptr || std::sscanf(value, "%u", &parsed) != 1)
        return defaultValue;
    return parsed;
}

int32_t ParseBootConfigInt(const char* value, int32_t defaultValue)
{
    int parsed = 0;
    // Decimal only, with an optional sign: "-3" gives -3, and "0x10" gives 0 because reading stops
    // at the x.
    if (value == nullptr || std::sscanf(value, "%d", &parsed) != 1)
        return defaultValue;
    return parsed;
}

// The unused parameter keeps the signature that BootConfigParameter expects of its Parse argument;
// Get itself supplies the default for an absent key.
const char* ParseBootConfigString(const char* value, const char*)
{
    return value;
}

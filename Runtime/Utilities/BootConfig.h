#pragma once

// Start-up options from the "boot.config" file of the data folder and from the
// command line: an ordered list of keys, each with an ordered list of text
// values. It is read before the memory manager exists, so it allocates with
// the C library. Filled once on the main thread during start-up and read-only
// afterwards.

#include <cstddef>
#include <cstdint>

class BootConfigData
{
public:
    BootConfigData() : m_First(nullptr) {}
    ~BootConfigData() { Clear(); }

    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    // Formats the path with vsnprintf, then LoadFile. False, with the data
    // untouched, when the file cannot be read.
    bool InitFromFile(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
        __attribute__((format(printf, 4, 5)));
    bool LoadFile(const char* const* arguments, int argumentCount, const char* path);
    // Empties the data, then takes the arguments alone.
    void InitFromArguments(const char* const* arguments, int argumentCount);

    // Replaces the data with the key=value lines of the text, then applies the
    // arguments. False when memory ran out (reported as a fatal error).
    bool ParseText(const char* const* arguments, int argumentCount, const char* text);
    // "-key" starts a key (dropping the values the file gave it); every other
    // argument, negative numbers included, is a value of the current key.
    bool ParseArguments(const char* const* arguments, int argumentCount);

    // Keys compare over their full length, ignoring ASCII letter case.
    bool HasKey(const char* key) const;
    // Null when the key is absent or has no value of that index.
    const char* GetValue(const char* key, size_t index = 0) const;
    size_t GetValueCount(const char* key) const;
    size_t GetKeyCount() const;
    // The index-th key in insertion order, as first spelled; null past the end.
    const char* GetKey(size_t index) const;

    // Creates the key when absent and appends the value (none for null).
    bool Append(const char* key, const char* value);
    // Creates the key when absent, drops its values and adds the value when given.
    bool Set(const char* key, const char* value);
    void Clear();

    // Lets tests make the C library's allocation fail; null restores malloc.
    typedef void* (*MallocFunction)(size_t size);
    static void SetMallocFunction(MallocFunction function);

private:
    struct Value
    {
        Value* next;
        const char* text;
    };
    struct Entry
    {
        Entry* next;
        Value* values;
        const char* key;
    };

    Entry* FindEntry(const char* key) const;
    Entry* FindOrCreateEntry(const char* key, size_t keyLength);
    bool AppendValue(Entry* entry, const char* value, size_t valueLength);
    static void FreeValues(Entry* entry);
    bool AppendRange(const char* key, size_t keyLength, const char* value, size_t valueLength);

    Entry* m_First;
};

// The process-wide instance; starts empty and is emptied at exit.
BootConfigData& GetBootConfigData();
bool BootConfigHasKey(const char* key);

// Parsers of the typed parameters; value is null for a key without values.
// True for no value, "", "true", "yes", "1", "on"; false for "false", "no",
// "0", "off" (any letter case); anything else the default.
bool ParseBootConfigBool(const char* value, bool defaultValue);
uint32_t ParseBootConfigUnsigned(const char* value, uint32_t defaultValue);
int32_t ParseBootConfigInt(const char* value, int32_t defaultValue);
// The value as it is, null for a key without value.
const char* ParseBootConfigString(const char* value, const char* defaultValue);

// A typed option, declared next to the code that uses it:
//   BootConfigInt idleLoops{&GetBootConfigData(), "some-key", 10};
template<typename T, T (*Parse)(const char*, T)>
struct BootConfigParameter
{
    const BootConfigData* data;
    const char* key;
    T defaultValue;

    // The default when the key is absent, else the parsed index-th value.
    T Get(size_t index = 0) const
    {
        if (!data->HasKey(key))
            return defaultValue;
        return Parse(data->GetValue(key, index), defaultValue);
    }
    T operator[](size_t index) const { return Get(index); }
};

typedef BootConfigParameter<bool, ParseBootConfigBool> BootConfigBool;
typedef BootConfigParameter<uint32_t, ParseBootConfigUnsigned> BootConfigUnsigned;
typedef BootConfigParameter<int32_t, ParseBootConfigInt> BootConfigInt;
typedef BootConfigParameter<const char*, ParseBootConfigString> BootConfigString;

// Lets the command-line reader ask the process-wide boot options for the
// "headless" key; installed by the engine's start-up, removed by its stop.
void InstallBootConfigHeadlessQuery();
void RemoveBootConfigHeadlessQuery();

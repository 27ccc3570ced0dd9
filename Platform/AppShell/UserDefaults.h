#pragma once

// The application's user defaults: typed values under text keys, kept in one
// file of the application's preferences folder and read back at the next
// start. Numbers keep the type code they were stored with ("q" for integers,
// "f" for floats, "d" for doubles, the other integer kinds "cCiIsSlLQ" when
// other code stores them), so readers can tell the kinds apart.
//
// The file is outside input: a damaged one is refused as a whole, kept aside
// as "<file>.damaged" and the store starts empty. Writing goes to a temporary
// file that is renamed over the old one, so a crash never leaves a torn store.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace appshell
{
    struct UserDefaultsValue
    {
        enum class Kind : uint8_t
        {
            kNumber = 1,
            kString = 2,
        };

        Kind kind = Kind::kNumber;
        // Numbers: one of "cCiIsSlLqQ" (integer kinds, value in integer) or
        // "fd" (value in real).
        char typeCode = 'q';
        int64_t integer = 0;
        double real = 0.0;
        std::string text;

        static UserDefaultsValue Integer(int64_t value, char typeCode = 'q');
        static UserDefaultsValue Float(float value);
        static UserDefaultsValue Double(double value);
        static UserDefaultsValue String(std::string value);

        bool IsIntegerKind() const;
        bool IsFloatingKind() const;
        bool operator==(const UserDefaultsValue& other) const;
    };

    typedef std::map<std::string, UserDefaultsValue> UserDefaultsMap;

    // The file's bytes into values; false with a reason (values left empty)
    // for anything that is not a whole, well-formed store.
    bool ParseUserDefaults(const void* data, size_t size, UserDefaultsMap& values, std::string& error);
    std::string SerializeUserDefaults(const UserDefaultsMap& values);

    class UserDefaults
    {
    public:
        // Reads the file at path when it exists; an empty path keeps the
        // values in memory only.
        explicit UserDefaults(std::string path);
        UserDefaults(const UserDefaults&) = delete;
        UserDefaults& operator=(const UserDefaults&) = delete;

        const std::string& GetPath() const { return m_Path; }
        // Why the file could not be read at opening; empty when it was read or
        // did not exist.
        const std::string& GetLoadError() const { return m_LoadError; }
        // The same, once: later calls give the empty text.
        std::string TakeLoadError();

        void Set(const std::string& key, UserDefaultsValue value);
        std::optional<UserDefaultsValue> Find(const std::string& key) const;
        bool Contains(const std::string& key) const;
        void Remove(const std::string& key);

        // Writes the values when they changed since the last write; false
        // with the reason in GetWriteError when the file could not be written
        // (the values stay and the next call tries again).
        bool Synchronize();
        std::string GetWriteError() const;

    private:
        void Load();

        mutable std::mutex m_Mutex;
        std::string m_Path;
        std::string m_LoadError;
        std::string m_WriteError;
        UserDefaultsMap m_Values;
        bool m_Dirty = false;
        bool m_LoadErrorTaken = false;
    };

    // "<library folder>/Preferences/<application id>.prefs"; empty when there
    // is no home folder.
    std::string GetUserDefaultsPath();

    // The process's store, opened at GetUserDefaultsPath on first use.
    UserDefaults& StandardUserDefaults();
    // Replaces the process's store by one opened at path (tests and the
    // player's start, before other threads use the store).
    UserDefaults& OpenStandardUserDefaults(const std::string& path);
}

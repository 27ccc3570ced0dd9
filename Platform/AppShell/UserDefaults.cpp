/*
 * Keeps typed preference values in a map behind a mutex and moves them to and from one binary
 * file. Opening a store reads the whole file and parses it through a bounds-checked reader; a flaw
 * leaves the store empty and sets a load error. Set and Remove work in memory and raise a dirty
 * flag, and nothing is saved until Synchronize is called. That call serialises the map into a
 * temporary file, flushes it and renames it over the old one. A second mutex guards the creation
 * and replacement of the process-wide store, not its contents.
 */
#include "Platform/AppShell/UserDefaults.h"

#include "Platform/AppShell/DeviceServices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace appshell
{
    namespace
    {
        // File layout (little-endian): "VZUD", version byte 1, entry count
        // (u32), then per entry the key (u32 length, bytes), the kind byte and
        // either a number (type code byte, 8 payload bytes: int64 or IEEE
        // double) or a text (u32 length, bytes). Nothing may follow.
        const char kMagic[4] = {'V', 'Z', 'U', 'D'};
        const uint8_t kVersion = 1;

        // The codes whose value lives in the integer member. The parser, the serialiser and the
        // comparison pick the member through IsIntegerKind, so a change here also changes how
        // stored files are read.
        const char* const kIntegerCodes = "cCiIsSlLqQ";

        // Shifting rather than copying memory fixes the byte order on any host: 300 (0x12C) is
        // written as 2C 01 00 00.
        void PutU32(std::string& out, uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
        void PutU64(std::string& out, uint64_t v)
        {
            for (int i = 0; i < 8; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }

        // Walks over bytes it does not own, so the buffer must outlive it and the pointers Bytes
        // gives out. The offset never passes the size. A failed Text may already have consumed its
        // length, so parsing ends at the first failure.
        class Reader
        {
        public:
            Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
            bool Bytes(size_t n, const uint8_t*& out)
            {
                // The subtraction cannot wrap, whereas offset + n could for a huge n. With 10
                // bytes and the offset at 8, asking for 3 gives 2 < 3 and fails without moving.
                if (m_Size - m_Offset < n)
                    return false;
                out = m_Data + m_Offset;
                m_Offset += n;
                return true;
            }
            bool U8(uint8_t& v)
            {
                const uint8_t* p;
                if (!Bytes(1, p))
                    return false;
                v = *p;
                return true;
            }
            bool U32(uint32_t& v)
            {
                const uint8_t* p;
                if (!Bytes(4, p))
                    return false;
                v = 0;
                for (int i = 0; i < 4; ++i)
                    v |= static_cast<uint32_t>(p[i]) << (8 * i);
                return true;
            }
            bool U64(uint64_t& v)
            {
                const uint8_t* p;
                if (!Bytes(8, p))
                    return false;
                v = 0;
                for (int i = 0; i < 8; ++i)
                    v |= static_cast<uint64_t>(p[i]) << (8 * i);
                return true;
            }
            bool Text(std::string& out)
            {
                uint32_t length;
                const uint8_t* p;
                // The length comes from the file, so Bytes checks it against what is left before
                // assign allocates or copies anything.
                if (!U32(length) || !Bytes(length, p))
                    return false;
                out.assign(reinterpret_cast<const char*>(p), length);
                return true;
            }
            bool AtEnd() const { return m_Offset == m_Size; }
            size_t Offset() const { return m_Offset; }

        private:
            const uint8_t* m_Data;
            size_t m_Size;
            size_t m_Offset = 0;
        };

        // Clearing the map drops the entries read before the flaw, so the caller never receives
        // half a store.
        bool Fail(std::string& error, UserDefaultsMap& values, const std::string& why)
        {
            values.clear();
            error = why;
            return false;
        }

        bool WriteAll(int fd, const std::string& bytes)
        {
            size_t done = 0;
            while (done < bytes.size())
            {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                // A signal that arrives before any byte was written is no failure; the same range
                // is offered again.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                done += static_cast<size_t>(n);
            }
            return true;
        }

        std::string Folder(const std::string& path)
        {
            // "/a/b.prefs" gives "/a", "b.prefs" gives ".", and "/b.prefs" gives "/", because a
            // slash at index 0 is kept.
            const size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
        }

        bool EnsureFolder(const std::string& folder)
        {
            struct stat st;
            if (stat(folder.c_str(), &st) == 0)
                return S_ISDIR(st.st_mode);
            // Makes the last level only, so the parent must exist. Another process may create the
            // folder between stat and mkdir, hence the test for EEXIST.
            return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
        }

        // Reads errno, so it has to run before close, unlink or another call can change the cause
        // of the failure.
        std::string SystemError(const char* what, const std::string& path)
        {
            return std::string(what) + " '" + path + "': " + std::strerror(errno);
        }

        std::mutex s_StandardMutex;
        std::unique_ptr<UserDefaults> s_Standard;
    }

    UserDefaultsValue UserDefaultsValue::Integer(int64_t value, char typeCode)
    {
        UserDefaultsValue v;
        v.kind = Kind::kNumber;
        v.typeCode = typeCode;
        v.integer = value;
        return v;
    }

    UserDefaultsValue UserDefaultsValue::Float(float value)
    {
        UserDefaultsValue v;
        v.kind = Kind::kNumber;
        v.typeCode = 'f';
        v.real = value;
        return v;
    }

    UserDefaultsValue UserDefaultsValue::Double(double value)
    {
        UserDefaultsValue v;
        v.kind = Kind::kNumber;
        v.typeCode = 'd';
        v.real = value;
        return v;
    }

    UserDefaultsValue UserDefaultsValue::String(std::string value)
    {
        UserDefaultsValue v;
        v.kind = Kind::kString;
        v.typeCode = 0;
        v.text = std::move(value);
        return v;
    }

    // The test against 0 is needed because strchr also finds the terminating null and would accept
    // a zero code.
    bool UserDefaultsValue::IsIntegerKind() const
    {
        return kind == Kind::kNumber && typeCode != 0 && std::strchr(kIntegerCodes, typeCode) != nullptr;
    }

    bool UserDefaultsValue::IsFloatingKind() const
    {
        return kind == Kind::kNumber && (typeCode == 'f' || typeCode == 'd');
    }

    // Stricter than numeric equality: 1 stored as 'q' differs from 1 stored as 'i', and 0.0
    // differs from -0.0.
    bool UserDefaultsValue::operator==(const UserDefaultsValue& other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::kString)
            return text == other.text;
        if (typeCode != other.typeCode)
            return false;
        if (IsIntegerKind())
            return integer == other.integer;
        // Bit equality, so that a NaN read back equals the NaN written.
        return std::memcmp(&real, &other.real, sizeof(real)) == 0;
    }

    // Keys and texts are copied, so data need only live for the call. The smallest valid store has
    // no entries and takes 9 bytes: 4 of magic, 1 of version and 4 of count.
    bool ParseUserDefaults(const void* data, size_t size, UserDefaultsMap& values, std::string& error)
    {
        values.clear();
        Reader in(static_cast<const uint8_t*>(data), size);
        const uint8_t* magic;
        uint8_t version;
        if (!in.Bytes(sizeof(kMagic), magic) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
            return Fail(error, values, "not a preferences file");
        if (!in.U8(version) || version != kVersion)
            return Fail(error, values, "unknown preferences file version");
        uint32_t count;
        if (!in.U32(count))
            return Fail(error, values, "truncated header");
        // The count is not used to reserve memory. One that is too large ends as a truncated
        // entry, one that is too small as bytes after the last entry.
        for (uint32_t i = 0; i < count; ++i)
        {
            std::string key;
            uint8_t kind;
            if (!in.Text(key) || !in.U8(kind))
                return Fail(error, values, "truncated entry at byte " + std::to_string(in.Offset()));
            UserDefaultsValue value;
            if (kind == static_cast<uint8_t>(UserDefaultsValue::Kind::kNumber))
            {
                uint8_t code;
                uint64_t payload;
                if (!in.U8(code) || !in.U64(payload))
                    return Fail(error, values, "truncated number at byte " + std::to_string(in.Offset()));
                // IsIntegerKind and IsFloatingKind look at kind and typeCode, so both are set
                // before the payload is placed.
                value.kind = UserDefaultsValue::Kind::kNumber;
                value.typeCode = static_cast<char>(code);
                if (value.IsIntegerKind())
                    value.integer = static_cast<int64_t>(payload);
                else if (value.IsFloatingKind())
                    std::memcpy(&value.real, &payload, sizeof(payload));
                else
                    return Fail(error, values, "unknown number type at byte " + std::to_string(in.Offset()));
            }
            else if (kind == static_cast<uint8_t>(UserDefaultsValue::Kind::kString))
            {
                value.kind = UserDefaultsValue::Kind::kString;
                value.typeCode = 0;
                if (!in.Text(value.text))
                    return Fail(error, values, "truncated text at byte " + std::to_string(in.Offset()));
            }
            else
                return Fail(error, values, "unknown value kind at byte " + std::to_string(in.Offset()));
            // The writer never repeats a key; a repeat means the file is not ours.
            if (!values.emplace(std::move(key), std::move(value)).second)
                return Fail(error, values, "repeated key at byte " + std::to_string(in.Offset()));
        }
        if (!in.AtEnd())
            return Fail(error, values, "bytes after the last entry");
        error.clear();
        return true;
    }

    // The map iterates in key order, so the same values give the same bytes. An integer under the
    // key "a" takes 15 bytes: 4 for the key length, 1 for the key, 1 for the kind, 1 for the code
    // and 8 for the payload.
    std::string SerializeUserDefaults(const UserDefaultsMap& values)
    {
        std::string out(kMagic, sizeof(kMagic));
        out.push_back(static_cast<char>(kVersion));
        PutU32(out, static_cast<uint32_t>(values.size()));
        for (const auto& [key, value] : values)
        {
            PutU32(out, static_cast<uint32_t>(key.size()));
            out += key;
            out.push_back(static_cast<char>(value.kind));
            if (value.kind == UserDefaultsValue::Kind::kString)
            {
                PutU32(out, static_cast<uint32_t>(value.text.size()));
                out += value.text;
                continue;
            }
            out.push_back(value.typeCode);
            // Passing a double through a 64-bit integer gives it the same byte order as the
            // integers, and memcpy keeps its exact bit pattern.
            uint64_t payload = 0;
            if (value.IsIntegerKind())
                payload = static_cast<uint64_t>(value.integer);
            else
                std::memcpy(&payload, &value.real, sizeof(payload));
            PutU64(out, payload);
        }
        return out;
    }

    UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
    {
        Load();
    }

    // Called from the constructor alone, before another thread can reach the store, so it takes no
    // lock.
    void UserDefaults::Load()
    {
        if (m_Path.empty())
            return;
        FILE* file = std::fopen(m_Path.c_str(), "rb");
        if (file == nullptr)
        {
            if (errno != ENOENT)
                m_LoadError = SystemError("cannot read the preferences file", m_Path);
            return;
        }
        std::string bytes;
        char buffer[16384];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, n);
        // fread returns 0 both at the end and on an error, so the stream is asked which it was
        // before fclose ends it.
        const bool readFailed = std::ferror(file) != 0;
        std::fclose(file);
        if (readFailed)
        {
            m_LoadError = SystemError("cannot read the preferences file", m_Path);
            return;
        }
        std::string why;
        // A file of zero bytes fails the magic check and counts as damaged, unlike a missing file,
        // which is a normal first start.
        if (ParseUserDefaults(bytes.data(), bytes.size(), m_Values, why))
            return;
        // Keep the damaged file so that the first write does not destroy
        // what may still be recovered from it.
        const std::string kept = m_Path + ".damaged";
        m_LoadError = "the preferences file '" + m_Path + "' is damaged (" + why + ")";
        if (std::rename(m_Path.c_str(), kept.c_str()) == 0)
            m_LoadError += "; it is kept as '" + kept + "' and the preferences start empty";
        else
            m_LoadError += "; it could not be moved aside: " + std::string(std::strerror(errno));
    }

    // The first call uses up the message even when it is empty; GetLoadError still returns it
    // afterwards.
    std::string UserDefaults::TakeLoadError()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_LoadErrorTaken)
            return std::string();
        m_LoadErrorTaken = true;
        return m_LoadError;
    }

    // Does not compare with the old value, so storing an equal one still leads to a write.
    void UserDefaults::Set(const std::string& key, UserDefaultsValue value)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Values[key] = std::move(value);
        m_Dirty = true;
    }

    // Returns a copy, which stays valid when another thread then changes or removes the key.
    std::optional<UserDefaultsValue> UserDefaults::Find(const std::string& key) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Values.find(key);
        if (it == m_Values.end())
            return std::nullopt;
        return it->second;
    }

    bool UserDefaults::Contains(const std::string& key) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Values.count(key) != 0;
    }

    void UserDefaults::Remove(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Values.erase(key) != 0)
            m_Dirty = true;
    }

    std::string UserDefaults::GetWriteError() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_WriteError;
    }

    // The lock is held through the disk work, so the bytes written match one state of the map and
    // other calls that take the lock wait. The dirty flag is cleared only after the rename, which
    // is what makes the next call retry a failed write.
    bool UserDefaults::Synchronize()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Dirty)
            return true;
        if (m_Path.empty())
        {
            m_WriteError = "the preferences have no file (no home folder)";
            return false;
        }
        const std::string folder = Folder(m_Path);
        if (!EnsureFolder(folder))
        {
            m_WriteError = SystemError("cannot create the preferences folder", folder);
            return false;
        }
        // The file lies beside the target because rename works only within one file system.
        // mkstemp fills the chosen name into this string, so later steps use the real name.
        std::string temporary = m_Path + ".XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0)
        {
            m_WriteError = SystemError("cannot create", temporary);
            return false;
        }
        const std::string bytes = SerializeUserDefaults(m_Values);
        // Flushing before the rename matters: otherwise a power loss could leave the final name on
        // contents that never reached the disk.
        bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
        if (!ok)
            m_WriteError = SystemError("cannot write", temporary);
        // The descriptor is closed in either case, but a close error is recorded only when nothing
        // failed earlier, so the first cause is kept.
        if (close(fd) != 0 && ok)
        {
            ok = false;
            m_WriteError = SystemError("cannot write", temporary);
        }
        if (ok && std::rename(temporary.c_str(), m_Path.c_str()) != 0)
        {
            ok = false;
            m_WriteError = SystemError("cannot replace", m_Path);
        }
        if (!ok)
        {
            unlink(temporary.c_str());
            return false;
        }
        // The rename itself is durable once the folder is.
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        // A folder that cannot be opened or flushed is not reported, as the new file is already in
        // place under its name.
        if (dir >= 0)
        {
            (void)fsync(dir);
            close(dir);
        }
        m_Dirty = false;
        m_WriteError.clear();
        return true;
    }

    std::string GetUserDefaultsPath()
    {
        const std::string library = GetLibraryFolder();
        if (library.empty())
            return std::string();
        return library + "/Preferences/" + GetApplicationId() + ".prefs";
    }

    // The lock covers the first opening and the lookup; work on the returned store relies on that
    // store's own mutex.
    UserDefaults& StandardUserDefaults()
    {
        std::lock_guard<std::mutex> lock(s_StandardMutex);
        if (!s_Standard)
            s_Standard = std::make_unique<UserDefaults>(GetUserDefaultsPath());
        return *s_Standard;
    }

    // The new store is loaded before the old one is destroyed. References to the old store end
    // here, and its changes that were not synchronised are dropped, since destruction does not
    // write.
    UserDefaults& OpenStandardUserDefaults(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(s_StandardMutex);
        s_Standard = std::make_unique<UserDefaults>(path);
        return *s_Standard;
    }
}

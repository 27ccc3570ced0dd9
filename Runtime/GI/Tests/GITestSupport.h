/*
 * Gives the GI tests short ways to make keys and data blocks, catch log messages and move bytes in
 * and out of files. WriteGIFile runs the caller's function on a kit stream, while ReadBytes and
 * WriteBytes handle raw contents, so a test can write one way and inspect or alter the bytes the
 * other way. The helpers make no test assertions, so callers check the results.
 */
#pragma once
// Fixtures of the GI tests: files in the memory file system written through
// the engine's stream with the kit's own writer, and a recorder of log texts.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GIKit/EnlightenWriter.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Hash128.h"

namespace gitest
{
inline Hash128 Key(uint64_t a, uint64_t b = 0) { return Hash128(a, b); }

class LogRecorder
{
public:
    // The object's address is the callback's user data, and the destructor must pass the same pair
    // to unregister. A copy would unregister an address that was never registered, hence no
    // copying.
    LogRecorder() { RegisterLogCallback(&LogRecorder::Record, this); }
    ~LogRecorder() { UnregisterLogCallback(&LogRecorder::Record, this); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Counts messages equal to the whole text; one that merely contains it doesn't count.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& m : messages)
            n += m == text;
        return n;
    }
    std::vector<std::string> messages;

private:
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        static_cast<LogRecorder*>(self)->messages.push_back(entry.message != nullptr ? entry.message : "");
    }
};

// Writes a file through a VezozGeoStream; the stream's own destructor writes
// what is still in its page.
template<class Write>
bool WriteGIFile(const std::string& path, Write write)
{
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileOpenWrite))
        return false;
    bool ok = false;
    {
        // The inner braces end the stream while the file is still open; closing first would leave
        // its last page unwritten.
        VezozGeoStream stream(file);
        ok = write(static_cast<Geo::IGeoStream&>(stream));
    }
    // Close stands first so that it runs even when the write failed.
    return file.Close() && ok;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    FileAccessor file;
    std::vector<uint8_t> bytes;
    if (!file.OpenPath(path.c_str(), kFileOpenRead))
        return bytes;
    bytes.resize(size_t(file.Size()));
    uint64_t got = 0;
    if (!bytes.empty())
        file.ReadAt(0, bytes.size(), bytes.data(), &got);
    // Cuts the result to what was really read. An empty result can mean a file that didn't open,
    // an empty one or a failed read.
    bytes.resize(size_t(got));
    file.Close();
    return bytes;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileOpenWrite))
        return false;
    uint64_t written = 0;
    // No bytes to write counts as success, and a short write as failure.
    const bool ok = bytes.empty() || (file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size());
    return file.Close() && ok;
}

inline void RemoveFile(const std::string& path)
{
    FileEntryData entry(path.c_str());
    entry.Delete(false);
}

// A block holding the bytes of the text.
inline Enlighten::DataBlock Block(const std::string& bytes, uint16_t tag = 0, uint16_t solver = 0)
{
    Enlighten::DataBlock block;
    Enlighten::MakeDataBlock(block, bytes.data(), int32_t(bytes.size()), tag, solver);
    return block;
}

inline std::string BlockText(const Enlighten::DataBlock& block)
{
    // The length is passed along, so zero bytes inside the block are kept.
    return block.m_DataStart != nullptr ? std::string(static_cast<const char*>(block.m_DataStart), size_t(block.m_Length)) : "";
}
} // namespace gitest

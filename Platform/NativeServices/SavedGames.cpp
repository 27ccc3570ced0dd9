/*
 * Runs saved-game requests as delayed calls: a public method posts to the queue, the posted call
 * runs the matching Do method of the concrete service, and the result goes out through an event. A
 * fetch must come first, since it makes the game objects that loads start from. One service keeps
 * each game as a file in a folder, with names escaped into file names. The other answers from
 * lists in memory and can be told to fail. The service must outlive its posted calls, which hold a
 * plain pointer to it.
 */
#include "Platform/NativeServices/SavedGames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace nativeservices
{
    namespace fs = std::filesystem;

    // Reads the leading digits and stops at the first other character: "14.2" gives 14, and text
    // that starts with no digit gives 0. At most six digits are taken, so the value cannot
    // overflow.
    int32_t MajorVersionOf(std::string_view level)
    {
        int32_t value = 0;
        size_t i = 0;
        for (; i < level.size() && i < 6 && level[i] >= '0' && level[i] <= '9'; ++i)
            value = value * 10 + (level[i] - '0');
        return i == 0 ? 0 : value;
    }

    void SavedGame::LoadData()
    {
        // The posted call holds only a weak reference, so a game released before its frame comes
        // is dropped and no event is raised for it. This needs the object to be owned by a
        // shared_ptr, as FetchAll makes it.
        std::weak_ptr<SavedGame> self = weak_from_this();
        m_Owner.m_Queue.Post(
            [self] {
                std::shared_ptr<SavedGame> game = self.lock();
                if (!game)
                    return;
                DataLoadedResult result;
                result.savedGame = game;
                Bytes data;
                RequestResult done = game->m_Owner.DoLoad(game->m_Name, game->m_Index, data);
                result.success = done.success;
                result.error = done.error;
                // Stored before the event is raised, so handlers can already read the data. A
                // failed load leaves the earlier data as it was.
                if (done.success)
                    game->m_Data = std::move(data);
                game->DataLoaded.Raise(result);
            },
            m_Owner.Latency());
    }

    void SavedGames::FetchAll()
    {
        m_Queue.Post(
            [this] {
                FetchResult result;
                std::vector<std::string> names;
                RequestResult done = DoFetch(names);
                result.success = done.success;
                result.error = done.error;
                // Each game remembers its place in this listing as well as its name, and a later
                // load passes both back. A failed fetch reports no games.
                if (done.success)
                    for (size_t i = 0; i < names.size(); ++i)
                        result.savedGames.push_back(std::make_shared<SavedGame>(*this, names[i], i));
                FetchCompleted.Raise(result);
            },
            Latency());
    }

    void SavedGames::Save(const std::string& name, Bytes data)
    {
        // Name and data are kept inside the posted call, so the caller may change or free its own
        // copies at once. The write itself also happens in that later frame.
        m_Queue.Post([this, name, data = std::move(data)] { SaveCompleted.Raise(DoSave(name, data)); }, Latency());
    }

    void SavedGames::Delete(const std::string& name)
    {
        m_Queue.Post([this, name] { DeleteCompleted.Raise(DoDelete(name)); }, Latency());
    }

    // ---- the folder ----

    namespace
    {
        RequestResult Ok() { return {true, std::nullopt}; }
        // The code is either an errno value or a small number picked by the caller; the message
        // carries the detail.
        RequestResult Fail(int32_t code, std::string message) { return {false, ServiceError{code, std::move(message)}}; }
        RequestResult FailErrno(const char* what, int error) { return Fail(error, std::string(what) + ": " + std::strerror(error)); }

        bool IsPlain(char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        }

        // Lowercase digits are refused because EncodeName writes uppercase only, which keeps one
        // spelling per name.
        int HexValue(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }
    }

    // Without a folder the device reports the version that stands for having no cloud, whatever
    // the platform level says.
    int32_t LocalCloudFolder::DeviceMajorVersion()
    {
        return m_Folder.empty() ? kNoCloudMajorVersion : MajorVersionOf(kPlatformLevel);
    }

    // Letters, digits, '_' and '-' stay; every other byte becomes '%' and two hex digits, so "a/b"
    // turns into "a%2Fb" before the suffix. Slashes and dots are escaped too, so a name cannot
    // lead out of the folder.
    std::string LocalCloudFolder::EncodeName(std::string_view name)
    {
        static const char* const kHex = "0123456789ABCDEF";
        std::string out;
        for (char c : name)
        {
            if (IsPlain(c))
            {
                out += c;
                continue;
            }
            // Made unsigned first, since a negative char would give a negative index into the hex
            // digits.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        return out + kSuffix;
    }

    // The strict inverse of EncodeName: a file name it could not have written gives nothing, so
    // foreign files in the folder are skipped by the listing.
    std::optional<std::string> LocalCloudFolder::DecodeName(std::string_view fileName)
    {
        const std::string_view suffix = kSuffix;
        // A file name that is only the suffix is refused as well, so an empty name is never
        // listed.
        if (fileName.size() <= suffix.size() || fileName.substr(fileName.size() - suffix.size()) != suffix)
            return std::nullopt;
        fileName.remove_suffix(suffix.size());
        std::string name;
        for (size_t i = 0; i < fileName.size(); ++i)
        {
            const char c = fileName[i];
            if (IsPlain(c))
            {
                name += c;
                continue;
            }
            // Both hex digits must be there: for "%2" the test is 0 + 2 >= 2 and it fails, for
            // "%20" it is 2 >= 3 and decoding goes on.
            if (c != '%' || i + 2 >= fileName.size())
                return std::nullopt;
            const int hi = HexValue(fileName[i + 1]);
            const int lo = HexValue(fileName[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            const char decoded = static_cast<char>(hi * 16 + lo);
            // One spelling per name: a byte that may stand as itself is never escaped.
            if (IsPlain(decoded))
                return std::nullopt;
            name += decoded;
            i += 2;
        }
        return name;
    }

    std::string LocalCloudFolder::FolderFromArguments(int argc, const char* const* argv, const std::string& dataFolder)
    {
        // Stops one short of the end, so the option given last without a value is ignored and the
        // default applies. The first match wins.
        for (int i = 1; i + 1 < argc; ++i)
        {
            if (std::strcmp(argv[i], "-cloud-folder") == 0)
            {
                const std::string value = argv[i + 1];
                // The special value becomes an empty path, which makes every request of the folder
                // service fail with code 1.
                return value == kNoFolder ? std::string() : value;
            }
        }
        return (fs::path(dataFolder) / kDefaultFolderName).string();
    }

    std::string LocalCloudFolder::PathOf(const std::string& name) const { return (fs::path(m_Folder) / EncodeName(name)).string(); }

    RequestResult LocalCloudFolder::DoFetch(std::vector<std::string>& names)
    {
        if (m_Folder.empty())
            return Fail(1, "no cloud folder");
        std::error_code ec;
        // A folder not made yet counts as an empty list, not an error; the first save creates it.
        if (!fs::exists(m_Folder, ec))
            return Ok();
        fs::directory_iterator it(m_Folder, ec);
        if (ec)
            return Fail(ec.value(), "cannot list the cloud folder: " + ec.message());
        for (; it != fs::directory_iterator(); it.increment(ec))
        {
            if (ec)
                return Fail(ec.value(), "cannot list the cloud folder: " + ec.message());
            if (!it->is_regular_file(ec))
                continue;
            if (std::optional<std::string> name = DecodeName(it->path().filename().string()))
                names.push_back(*name);
        }
        // The folder's order is the file system's: sort, so every device lists alike.
        std::sort(names.begin(), names.end());
        return Ok();
    }

    // Writes the whole blob to a temporary file beside the target and then renames it, so a failed
    // save leaves the previous one untouched.
    RequestResult LocalCloudFolder::DoSave(const std::string& name, const Bytes& data)
    {
        if (m_Folder.empty())
            return Fail(1, "no cloud folder");
        std::error_code ec;
        fs::create_directories(m_Folder, ec);
        if (ec)
            return Fail(ec.value(), "cannot make the cloud folder: " + ec.message());
        const std::string path = PathOf(name);
        const std::string temporary = path + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return FailErrno("cannot write the saved game", errno);
        size_t written = 0;
        while (written < data.size())
        {
            const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
            // A signal interrupted the call before a byte was written, so the same range is tried
            // again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                // Taken before close and unlink, which may change errno. A write of zero bytes
                // sets no errno, so it is reported as an I/O error.
                const int error = n < 0 ? errno : EIO;
                ::close(fd);
                ::unlink(temporary.c_str());
                return FailErrno("cannot write the saved game", error);
            }
            // A write may take only part of the data; the next round continues after what was
            // accepted.
            written += static_cast<size_t>(n);
        }
        // Flushed to disk before the rename, so the final name does not come to point at data that
        // is still only in memory.
        if (::fsync(fd) != 0 || ::close(fd) != 0)
        {
            const int error = errno;
            ::unlink(temporary.c_str());
            return FailErrno("cannot write the saved game", error);
        }
        // Replaces an existing save in one step: a reader opens either the old file or the new
        // one, never a half-written mix.
        if (std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            const int error = errno;
            ::unlink(temporary.c_str());
            return FailErrno("cannot replace the saved game", error);
        }
        return Ok();
    }

    RequestResult LocalCloudFolder::DoDelete(const std::string& name)
    {
        if (m_Folder.empty())
            return Fail(1, "no cloud folder");
        std::error_code ec;
        // Removing a file that is not there sets no error, so deleting a missing game succeeds.
        fs::remove(PathOf(name), ec);
        if (ec)
            return Fail(ec.value(), "cannot delete the saved game: " + ec.message());
        return Ok();
    }

    // Finds the file by name alone and ignores the index, so a listing that has changed since the
    // fetch does not matter here.
    RequestResult LocalCloudFolder::DoLoad(const std::string& name, size_t, Bytes& data)
    {
        if (m_Folder.empty())
            return Fail(1, "no cloud folder");
        std::ifstream in(PathOf(name), std::ios::binary);
        if (!in)
            return Fail(2, "the saved game is gone");
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < 0)
            return Fail(5, "cannot read the saved game");
        // Checked before the buffer is sized, so an oversized file does not cause a huge
        // allocation.
        if (static_cast<uint64_t>(size) > kMaxBlobBytes)
            return Fail(27, "the saved game is too large");
        in.seekg(0, std::ios::beg);
        data.resize(static_cast<size_t>(size));
        // An empty file skips the read and succeeds with empty data. After a failed read the
        // buffer is cleared so that no partial content is left in it.
        if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size))
        {
            data.clear();
            return Fail(5, "cannot read the saved game");
        }
        return Ok();
    }

    // ---- the scripted service ----

    void ScriptedSavedGames::Put(const std::string& name, std::string_view text) { games.push_back({name, Bytes(text.begin(), text.end())}); }

    RequestResult ScriptedSavedGames::DoFetch(std::vector<std::string>& names)
    {
        ++fetches;
        // A set failure is used once: the exchange hands it out and clears it, so the next request
        // works again. The fetch is counted either way.
        if (failFetch)
            return {false, std::exchange(failFetch, std::nullopt)};
        for (const auto& game : games)
            names.push_back(game.first);
        return Ok();
    }

    RequestResult ScriptedSavedGames::DoSave(const std::string& name, const Bytes& data)
    {
        if (failSave)
            return {false, std::exchange(failSave, std::nullopt)};
        // Logs each successful save in order, even when a later one overwrites the same game
        // below.
        saved.push_back({name, data});
        auto it = std::find_if(games.begin(), games.end(), [&](const auto& g) { return g.first == name; });
        if (it != games.end())
            it->second = data;
        else
            games.push_back({name, data});
        return Ok();
    }

    RequestResult ScriptedSavedGames::DoDelete(const std::string& name)
    {
        if (failDelete)
            return {false, std::exchange(failDelete, std::nullopt)};
        deleted.push_back(name);
        // Removes every game of that name and moves the later ones forward, which changes their
        // indexes.
        std::erase_if(games, [&](const auto& g) { return g.first == name; });
        return Ok();
    }

    RequestResult ScriptedSavedGames::DoLoad(const std::string& name, size_t index, Bytes& data)
    {
        ++loads;
        if (failLoad)
            return {false, std::exchange(failLoad, std::nullopt)};
        // Index and name must both still match. With a, b and c fetched, c has index 2; once a is
        // deleted only two games remain, so loading c through the old listing fails until a new
        // fetch.
        if (index < games.size() && games[index].first == name)
        {
            data = games[index].second;
            return Ok();
        }
        return Fail(2, "the saved game is gone");
    }
}

#pragma once

// The player's saved games in the cloud and the device facts they are gated
// on. On Linux the cloud is a folder (by default "cloud" in the player's data
// folder), one file per saved game; a scripted service stands in for tests.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/NativeServices/FrameQueue.h"

namespace nativeservices
{
    // The shell's fixed platform level; every rule gated on the system
    // version reads it.
    inline constexpr const char* kPlatformLevel = "13.0";
    // What a device without a cloud folder reports: below the cloud's minimum.
    inline constexpr int32_t kNoCloudMajorVersion = 10;

    // "13.0" -> 13; a text that does not start with digits -> 0.
    int32_t MajorVersionOf(std::string_view level);

    struct ServiceError
    {
        int32_t code = 0;
        std::string message;
    };

    using Bytes = std::vector<uint8_t>;

    class SavedGame;

    struct RequestResult
    {
        bool success = false;
        std::optional<ServiceError> error;
    };

    struct FetchResult
    {
        bool success = false;
        std::optional<ServiceError> error;
        std::vector<std::shared_ptr<SavedGame>> savedGames;
    };

    struct DataLoadedResult
    {
        bool success = false;
        std::optional<ServiceError> error;
        std::shared_ptr<SavedGame> savedGame;
    };

    class SavedGames;

    // One saved game of a fetch: its name, and its data once loaded.
    class SavedGame : public std::enable_shared_from_this<SavedGame>
    {
    public:
        SavedGame(SavedGames& owner, std::string name, size_t index) : m_Owner(owner), m_Name(std::move(name)), m_Index(index) {}
        const std::string& Name() const { return m_Name; }
        // Starts loading; DataLoaded is raised in a later frame.
        void LoadData();
        Event<DataLoadedResult> DataLoaded;
        const Bytes& Data() const { return m_Data; }

    private:
        friend class SavedGames;
        SavedGames& m_Owner;
        std::string m_Name;
        // Its place in the fetched list.
        size_t m_Index;
        Bytes m_Data;
    };

    // The saved-games manager with the device's version. Requests complete
    // through the events, in a later frame of the queue.
    class SavedGames
    {
    public:
        virtual ~SavedGames() = default;
        virtual int32_t DeviceMajorVersion() = 0;
        void FetchAll();
        void Save(const std::string& name, Bytes data);
        void Delete(const std::string& name);

        Event<FetchResult> FetchCompleted;
        Event<RequestResult> SaveCompleted;
        Event<RequestResult> DeleteCompleted;

        FrameQueue& Queue() { return m_Queue; }

        // A saved game larger than this is refused on load.
        static constexpr size_t kMaxBlobBytes = 64u * 1024u * 1024u;

    protected:
        friend class SavedGame;
        // The store's own work, done when the completion is delivered.
        virtual RequestResult DoFetch(std::vector<std::string>& names) = 0;
        virtual RequestResult DoSave(const std::string& name, const Bytes& data) = 0;
        virtual RequestResult DoDelete(const std::string& name) = 0;
        virtual RequestResult DoLoad(const std::string& name, size_t index, Bytes& data) = 0;
        // Frames a completion takes.
        virtual int32_t Latency() { return 1; }

        FrameQueue m_Queue;
    };

    // The cloud as a folder: one file per saved game, named by the saved
    // game's name with every byte outside [A-Za-z0-9_-] written as %XX, and
    // ".save" after it. A write goes to a temporary file that is renamed over
    // the old one, so a crash never leaves half a saved game.
    class LocalCloudFolder final : public SavedGames
    {
    public:
        static constexpr const char* kDefaultFolderName = "cloud";
        static constexpr const char* kSuffix = ".save";
        // The "-cloud-folder" value that switches the cloud off.
        static constexpr const char* kNoFolder = "none";

        // An empty folder: no cloud (the device reports version 10).
        explicit LocalCloudFolder(std::string folder) : m_Folder(std::move(folder)) {}
        const std::string& Folder() const { return m_Folder; }
        int32_t DeviceMajorVersion() override;

        static std::string EncodeName(std::string_view name);
        // nullopt when the file name is not one this folder writes.
        static std::optional<std::string> DecodeName(std::string_view fileName);

        // The folder the player uses: "-cloud-folder <dir>" ("none": no cloud),
        // else "cloud" inside the data folder.
        static std::string FolderFromArguments(int argc, const char* const* argv, const std::string& dataFolder);

    protected:
        RequestResult DoFetch(std::vector<std::string>& names) override;
        RequestResult DoSave(const std::string& name, const Bytes& data) override;
        RequestResult DoDelete(const std::string& name) override;
        RequestResult DoLoad(const std::string& name, size_t index, Bytes& data) override;

    private:
        std::string PathOf(const std::string& name) const;
        std::string m_Folder;
    };

    // Saved games in memory for tests: a device version, latency in frames,
    // scripted failures, duplicate names, and what was asked of it.
    class ScriptedSavedGames final : public SavedGames
    {
    public:
        int32_t majorVersion = MajorVersionOf(kPlatformLevel);
        int32_t latencyFrames = 1;
        // The next request of that kind fails with the error (once).
        std::optional<ServiceError> failFetch, failSave, failDelete, failLoad;
        // Saved games in list order; names may repeat.
        std::vector<std::pair<std::string, Bytes>> games;
        std::vector<std::pair<std::string, Bytes>> saved;
        std::vector<std::string> deleted;
        int32_t fetches = 0;
        int32_t loads = 0;

        int32_t DeviceMajorVersion() override { return majorVersion; }
        void Put(const std::string& name, std::string_view text);

    protected:
        RequestResult DoFetch(std::vector<std::string>& names) override;
        RequestResult DoSave(const std::string& name, const Bytes& data) override;
        RequestResult DoDelete(const std::string& name) override;
        RequestResult DoLoad(const std::string& name, size_t index, Bytes& data) override;
        int32_t Latency() override { return latencyFrames; }
    };
}

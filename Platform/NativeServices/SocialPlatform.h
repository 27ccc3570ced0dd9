#pragma once

// The social platform's local player and achievements. On Linux the local
// platform keeps the completed achievements in "achievements.json" of the
// player's data folder; a scripted platform stands in for tests.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Platform/NativeServices/FrameQueue.h"

namespace nativeservices
{
    struct AchievementState
    {
        std::string id;
        bool completed = false;
    };

    using LogSink = std::function<void(const std::string& line)>;

    // Answers arrive in a later frame of Queue().
    class SocialPlatform
    {
    public:
        virtual ~SocialPlatform() = default;
        virtual bool IsAuthenticated() = 0;
        virtual void Authenticate(std::function<void(bool)> done) = 0;
        virtual void SetShowDefaultAchievementBanner(bool show) = 0;
        // Progress in percent; 100 completes the achievement.
        virtual void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) = 0;
        virtual void LoadAchievements(std::function<void(std::vector<AchievementState>)> done) = 0;
        virtual void ShowAchievements() = 0;
        virtual void ResetAll(std::function<void(bool)> done) = 0;
        FrameQueue& Queue() { return m_Queue; }

    protected:
        FrameQueue m_Queue;
    };

    // The local player of this machine. Signs in when allowed to; knows
    // exactly the ids it is given; shows no achievement screen (a log line).
    class LocalSocialPlatform final : public SocialPlatform
    {
    public:
        static constexpr const char* kFileName = "achievements.json";
        // Where an unreadable file is kept for a look later.
        static constexpr const char* kDamagedSuffix = ".damaged";
        static constexpr const char* kDamagedLine = "LocalSocialPlatform: the achievements file could not be read and was kept as ";
        static constexpr const char* kShowLine = "LocalSocialPlatform: no achievement screen on this platform";
        static constexpr const char* kWriteFailedLine = "LocalSocialPlatform: could not write the achievements file: ";
        // The file is small; anything larger is damaged.
        static constexpr size_t kMaxFileBytes = 1024 * 1024;

        // Reads the file of the data folder (a damaged one is moved aside).
        LocalSocialPlatform(std::string dataFolder, std::vector<std::string> knownIds, bool allowSignIn, LogSink log);

        bool IsAuthenticated() override { return m_Authenticated; }
        void Authenticate(std::function<void(bool)> done) override;
        void SetShowDefaultAchievementBanner(bool show) override { m_Banner = show; }
        void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
        void LoadAchievements(std::function<void(std::vector<AchievementState>)> done) override;
        void ShowAchievements() override;
        void ResetAll(std::function<void(bool)> done) override;

        const std::set<std::string>& Completed() const { return m_Completed; }
        std::string FilePath() const;

        // The completed ids of a file's text; false when it is not one this
        // platform writes.
        static bool ParseFile(const std::string& text, std::set<std::string>& completed);
        static std::string WriteFile(const std::set<std::string>& completed);
        // The store as a file: read (a damaged or oversized file is moved
        // aside with a log line and the store starts empty) and written
        // through a temporary file. Shared with the social kit.
        static void ReadStore(const std::string& path, std::set<std::string>& completed, const LogSink& log);
        static bool WriteStore(const std::string& folder, const std::string& path, const std::set<std::string>& completed, const LogSink& log);

    private:
        void Save();
        std::string m_DataFolder;
        std::set<std::string> m_Known;
        bool m_AllowSignIn;
        LogSink m_Log;
        bool m_Authenticated = false;
        bool m_Banner = false;
        std::set<std::string> m_Completed;
    };

    // A platform for tests: a switchable sign-in, the list it loads, ids that
    // fail, and every report it was sent.
    class ScriptedSocialPlatform final : public SocialPlatform
    {
    public:
        bool authenticated = false;
        bool signInResult = true;
        bool banner = false;
        std::vector<AchievementState> achievements;
        std::set<std::string> failingIds;
        std::vector<std::pair<std::string, double>> reports;
        int32_t loads = 0;
        int32_t shows = 0;
        int32_t resets = 0;

        bool IsAuthenticated() override { return authenticated; }
        void Authenticate(std::function<void(bool)> done) override;
        void SetShowDefaultAchievementBanner(bool show) override { banner = show; }
        void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
        void LoadAchievements(std::function<void(std::vector<AchievementState>)> done) override;
        void ShowAchievements() override { ++shows; }
        void ResetAll(std::function<void(bool)> done) override;
    };
}

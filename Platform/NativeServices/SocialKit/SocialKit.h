#pragma once

// The social kit of this machine: the local player with its sign-in, other
// players and friends, achievements and their descriptions, scores and
// leaderboards, and the kit's screens. Requests return at once; their
// completions run later on the kit's own worker thread, as the platform's
// kit answers on threads of its choosing.
//
// One kit serves the local player (completed achievements kept in the data
// folder's "achievements.json", the file the local social platform writes)
// and tests (a kit without a folder, with errors and delays injected per
// operation). No installed kit is the absent mode: the glue then finds none
// of the kit's classes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace socialkit
{
    using Png = std::vector<uint8_t>;
    using LogSink = std::function<void(const std::string& line)>;

    struct Error
    {
        std::string domain = "SocialKitErrorDomain";
        int32_t code = 1;
        std::string localizedDescription;
    };
    using MaybeError = std::optional<Error>;

    struct Player
    {
        std::string alias;
        std::string playerID;
        bool isFriend = false;
    };

    struct Achievement
    {
        std::string identifier;
        double percentComplete = 0.0;
        bool hidden = false;
        bool showsCompletionBanner = false;
        // Seconds since 1970.
        int64_t lastReportedDate = 0;
        bool IsCompleted() const { return percentComplete >= 100.0; }
    };

    struct AchievementDescription
    {
        std::string identifier;
        std::string title;
        std::string achievedDescription;
        std::string unachievedDescription;
        bool hidden = false;
        int32_t maximumPoints = 0;
    };

    struct Score
    {
        std::string leaderboardIdentifier;
        int64_t value = 0;
        int64_t date = 0;
        std::string formattedValue;
        Player player;
        int32_t rank = 0;
    };

    class Kit;

    // A leaderboard request: what to load, then what came back. Its loading
    // flag is read on any thread.
    class Leaderboard
    {
    public:
        std::string identifier;
        int32_t timeScope = 2;
        int32_t playerScope = 0;
        int32_t rangeLocation = 1;
        int32_t rangeLength = 10;
        // The player filter: empty for none.
        std::vector<std::string> playerIDs;
        bool IsLoading() const { return m_Loading.load(); }
        // Filled by a load.
        std::string title;
        uint32_t maxRange = 0;
        std::optional<Score> localPlayerScore;

    private:
        friend class Kit;
        std::atomic<bool> m_Loading{false};
    };

    // A screen of the kit, recorded as presented and dismissed. The owner's
    // finish call runs when the player closes it (FinishScreen).
    struct ViewController
    {
        // "sign-in", "achievements" or "leaderboards".
        std::string kind;
        int32_t viewState = -1;
        std::string leaderboardIdentifier;
        bool leaderboardIdentifierSet = false;
        int32_t leaderboardTimeScope = -1;
        bool timeScopeSet = false;
        std::function<void(const std::shared_ptr<ViewController>&)> onFinish;
    };

    struct Options
    {
        // Where "achievements.json" lives; empty keeps everything in memory.
        std::string dataFolder;
        bool allowSignIn = true;
        // The first handler call presents the sign-in screen; the player's
        // close of it signs in.
        bool signInScreen = false;
        Player localPlayer{"Player", "L:local", false};
        bool underage = false;
        std::vector<AchievementDescription> descriptions;
        // Everyone the kit can look up, the local player's friends among them.
        std::vector<Player> players;
        std::set<std::string> friendIDs;
        // False: the kit knows only the friends' identifiers (the older route).
        bool friendPlayersRequest = true;
        // Achievements reported that are not described are refused; no
        // descriptions: every id is taken.
        LogSink log;
    };

    class Kit
    {
    public:
        static constexpr const char* kFileName = "achievements.json";
        static constexpr const char* kNotSignedIn = "The local player is not signed in";
        static constexpr const char* kUnknownAchievement = "The achievement is not known to this game";
        static constexpr const char* kUnknownPlayer = "No player has that identifier";
        static constexpr const char* kSignInRefused = "Signing in is not allowed on this machine";

        explicit Kit(Options options);
        ~Kit();
        Kit(const Kit&) = delete;
        Kit& operator=(const Kit&) = delete;

        // The process-wide kit (null: absent). The glue opens it once.
        static void Install(std::shared_ptr<Kit> kit);
        static std::shared_ptr<Kit> Installed();
        // Whether the kit registers a class of that name (null kit: none).
        static bool HasClass(const char* name);

        // ---- the local player ----
        bool IsAuthenticated() const { return m_Authenticated.load(); }
        Player LocalPlayer() const;
        bool IsUnderage() const { return m_Options.underage; }
        // Called on the worker, now and whenever the sign-in state moves on:
        // with a screen to present, or without one once settled.
        using AuthenticateHandler = std::function<void(std::shared_ptr<ViewController> screen, MaybeError error)>;
        void SetAuthenticateHandler(AuthenticateHandler handler);
        bool HasAuthenticateHandler() const;
        bool RespondsToLoadFriendPlayers() const { return m_Options.friendPlayersRequest; }
        void LoadFriendPlayers(std::function<void(std::optional<std::vector<Player>>, MaybeError)> done);
        void LoadFriendIdentifiers(std::function<void(std::optional<std::vector<std::string>>, MaybeError)> done);
        void LoadPlayersForIdentifiers(const std::vector<std::string>& ids, std::function<void(std::optional<std::vector<Player>>, MaybeError)> done);
        void LoadPhoto(const std::string& playerID, std::function<void(std::optional<Png>, MaybeError)> done);

        // ---- achievements ----
        void LoadAchievements(std::function<void(std::optional<std::vector<Achievement>>, MaybeError)> done);
        void ReportAchievements(std::vector<Achievement> achievements, std::function<void(MaybeError)> done);
        void ResetAchievements(std::function<void(MaybeError)> done);
        void LoadAchievementDescriptions(std::function<void(std::optional<std::vector<AchievementDescription>>, MaybeError)> done);
        void LoadDescriptionImage(const std::string& identifier, std::function<void(std::optional<Png>, MaybeError)> done);

        // ---- scores ----
        void ReportScores(std::vector<Score> scores, std::function<void(MaybeError)> done);
        void LoadScores(const std::shared_ptr<Leaderboard>& leaderboard, std::function<void(std::optional<std::vector<Score>>, MaybeError)> done);

        // ---- screens ----
        void Present(const std::shared_ptr<ViewController>& screen);
        void Dismiss(const std::shared_ptr<ViewController>& screen);
        // The player closes the top screen: a sign-in screen signs in (when
        // allowed) and calls the handler again; another calls its owner.
        bool FinishScreen();
        std::shared_ptr<ViewController> TopScreen() const;
        // "presented <kind>" and "dismissed <kind>", in order.
        std::vector<std::string> ScreenLog() const;

        // ---- for tests ----
        // An operation ("authenticate", "loadFriends", "loadPlayers",
        // "photo:<playerID>", "loadAchievements", "reportAchievements",
        // "reset", "loadDescriptions", "image:<id>", "reportScores",
        // "loadScores") fails with the error until cleared.
        void InjectError(const std::string& operation, const std::string& description);
        void ClearErrors();
        // Its completion waits that long.
        void SetDelay(const std::string& operation, int32_t milliseconds);
        // Blocks until no completion is due or running.
        void WaitIdle();
        // The requests in order ("reportAchievements id=50", ...).
        std::vector<std::string> Requests() const;
        std::set<std::string> Completed() const;
        void AddScore(Score score);

        // The file's path; empty without a folder.
        std::string FilePath() const;

        static Png MakePhoto(const std::string& seed, int32_t size);

    private:
        void Post(const std::string& operation, std::function<void(MaybeError)> run);
        MaybeError ErrorFor(const std::string& operation) const;
        void Record(std::string request);
        void WorkerLoop();
        void Save();
        void RunHandler(std::shared_ptr<ViewController> screen, MaybeError error);

        Options m_Options;
        mutable std::mutex m_Mutex;
        std::atomic<bool> m_Authenticated{false};
        AuthenticateHandler m_Handler;
        bool m_SignInScreenShown = false;
        std::map<std::string, Achievement> m_Achievements;
        std::vector<Score> m_Scores;
        std::map<std::string, Error> m_Errors;
        std::map<std::string, int32_t> m_Delays;
        std::vector<std::string> m_Requests;
        std::vector<std::shared_ptr<ViewController>> m_Screens;
        std::vector<std::string> m_ScreenLog;

        struct Task
        {
            std::chrono::steady_clock::time_point due;
            uint64_t sequence;
            std::function<void()> run;
        };
        std::mutex m_TaskMutex;
        std::condition_variable m_TaskWake;
        std::condition_variable m_TaskIdle;
        std::vector<Task> m_Tasks;
        uint64_t m_Sequence = 0;
        int32_t m_Running = 0;
        bool m_Stop = false;
        std::thread m_Worker;
    };
}

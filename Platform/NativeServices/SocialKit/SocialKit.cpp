/*
 * Plays a social service in memory: sign-in, friends, achievements, scores and screens, with
 * errors and delays that can be set per operation. A request is recorded on the caller's thread,
 * then posted under an operation name; the worker runs it when it is due and calls the callback
 * from there. m_Mutex guards the kit's data and m_TaskMutex the task queue; they are taken one
 * after the other, not nested, and neither is held while a callback runs. Completed achievements
 * are the part that goes to the store, and only when a data folder is set.
 */
#include "Platform/NativeServices/SocialKit/SocialKit.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <zlib.h>

#include "Platform/NativeServices/SocialPlatform.h"

namespace socialkit
{
    namespace
    {
        std::mutex s_InstalledMutex;
        // Declared after its mutex so that at exit it is destroyed first, while the mutex still
        // exists.
        std::shared_ptr<Kit> s_Installed;

        // The classes the kit registers, under the names its users look up.
        const char* const kKitClassNames[] = {"GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
                                              "GKPlayer", "GKGameCenterViewController", "GKLocalPlayer"};

        // Writes the most significant byte first, the order PNG uses for its numbers: 0x01020304
        // becomes 01 02 03 04.
        void PutBig32(Png& out, uint32_t v)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<uint8_t>(v >> shift));
        }

        // Lays out one PNG chunk: length, four-letter type, data, checksum. The length counts the
        // data alone, so an empty IEND has length 0, while the checksum covers type and data but
        // not the length; start marks where that span begins. type must have at least four
        // characters.
        void PutChunk(Png& out, const char* type, const Png& data)
        {
            PutBig32(out, static_cast<uint32_t>(data.size()));
            const size_t start = out.size();
            out.insert(out.end(), type, type + 4);
            out.insert(out.end(), data.begin(), data.end());
            PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
        }
    }

    // The store holds only identifiers, so each one read comes back at 100 percent; partial
    // progress does not outlive the kit. Without a data folder the kit starts with no
    // achievements.
    Kit::Kit(Options options) : m_Options(std::move(options))
    {
        if (!m_Options.dataFolder.empty())
        {
            std::set<std::string> completed;
            nativeservices::LocalSocialPlatform::ReadStore(FilePath(), completed, m_Options.log);
            for (const std::string& id : completed)
                m_Achievements[id] = Achievement{id, 100.0, false, false, 0};
        }
        // Started last, so the worker never sees the achievements half loaded.
        m_Worker = std::thread([this] { WorkerLoop(); });
    }

    // Tasks that have not started are dropped and their callbacks never run, because WorkerLoop
    // looks at m_Stop before the queue. A task already running is finished first, since the join
    // waits for it.
    Kit::~Kit()
    {
        {
            std::lock_guard<std::mutex> lock(m_TaskMutex);
            m_Stop = true;
        }
        m_TaskWake.notify_all();
        if (m_Worker.joinable())
            m_Worker.join();
    }

    // Replaces whatever kit was there; null leaves none, and HasClass then answers false for every
    // name.
    void Kit::Install(std::shared_ptr<Kit> kit)
    {
        std::lock_guard<std::mutex> lock(s_InstalledMutex);
        s_Installed = std::move(kit);
    }

    std::shared_ptr<Kit> Kit::Installed()
    {
        std::lock_guard<std::mutex> lock(s_InstalledMutex);
        return s_Installed;
    }

    // Without an installed kit even a known name is refused, so a lookup by name fails as it would
    // with the service absent.
    bool Kit::HasClass(const char* name)
    {
        if (!Installed() || name == nullptr)
            return false;
        for (const char* known : kKitClassNames)
            if (std::strcmp(known, name) == 0)
                return true;
        return false;
    }

    std::string Kit::FilePath() const
    {
        return m_Options.dataFolder.empty() ? std::string() : (std::filesystem::path(m_Options.dataFolder) / kFileName).string();
    }

    // ---- the worker ----

    void Kit::WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(m_TaskMutex);
        for (;;)
        {
            if (m_Stop)
                return;
            if (m_Tasks.empty())
            {
                m_TaskWake.wait(lock);
                continue;
            }
            // Picks the task due first, and among equal times the one posted first. A task posted
            // with a 50 ms delay thus runs after one posted right behind it with no delay.
            auto first = std::min_element(m_Tasks.begin(), m_Tasks.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            // Not due yet: wait, then choose again from the start, because a task posted meanwhile
            // may be due sooner, or the kit may be stopping.
            if (first->due > std::chrono::steady_clock::now())
            {
                m_TaskWake.wait_until(lock, first->due);
                continue;
            }
            std::function<void()> run = std::move(first->run);
            m_Tasks.erase(first);
            // Counts the task as unfinished after it has left the queue, so WaitIdle does not
            // return in the middle of a callback.
            ++m_Running;
            // Tasks take m_Mutex and may post further tasks, which needs m_TaskMutex, so the lock
            // must be released here.
            lock.unlock();
            run();
            lock.lock();
            --m_Running;
            if (m_Tasks.empty() && m_Running == 0)
                m_TaskIdle.notify_all();
        }
    }

    // The error and the delay are looked up now, not when the task runs: InjectError or SetDelay
    // affects only operations posted afterwards. The task always runs, and run itself decides what
    // to do with an error.
    void Kit::Post(const std::string& operation, std::function<void(MaybeError)> run)
    {
        MaybeError error = ErrorFor(operation);
        int32_t delay = 0;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const auto found = m_Delays.find(operation);
            if (found != m_Delays.end())
                delay = found->second;
        }
        {
            std::lock_guard<std::mutex> lock(m_TaskMutex);
            // The sequence number is raised under the same lock as the push, so it follows the
            // posting order.
            m_Tasks.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay), ++m_Sequence,
                               [run = std::move(run), error = std::move(error)] { run(error); }});
        }
        m_TaskWake.notify_all();
    }

    // Also waits for tasks that running tasks post. It gives up after 10 seconds without saying
    // so, so a longer delay can still be pending when it returns.
    void Kit::WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_TaskMutex);
        m_TaskIdle.wait_for(lock, std::chrono::seconds(10), [this] { return m_Tasks.empty() && m_Running == 0; });
    }

    MaybeError Kit::ErrorFor(const std::string& operation) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_Errors.find(operation);
        if (found == m_Errors.end())
            return std::nullopt;
        return found->second;
    }

    // The name must be the one given to Post, which can differ from the recorded text: a photo is
    // recorded as "photo " plus the id but posted as "photo:" plus the id. The error stays in
    // force for every later post until ClearErrors.
    void Kit::InjectError(const std::string& operation, const std::string& description)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Errors[operation] = Error{"SocialKitErrorDomain", 3, description};
    }

    void Kit::ClearErrors()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Errors.clear();
    }

    void Kit::SetDelay(const std::string& operation, int32_t milliseconds)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Delays[operation] = milliseconds;
    }

    void Kit::Record(std::string request)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(std::move(request));
    }

    std::vector<std::string> Kit::Requests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

    std::set<std::string> Kit::Completed() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::set<std::string> ids;
        for (const auto& [id, achievement] : m_Achievements)
            if (achievement.IsCompleted())
                ids.insert(id);
        return ids;
    }

    // Takes the score as given, without recording a request or filling in the player, date or text
    // as ReportScores does.
    void Kit::AddScore(Score score)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Scores.push_back(std::move(score));
    }

    // The caller must hold m_Mutex, since the achievements are read here without locking. The
    // whole set of completed identifiers is handed over each time, not just the new one.
    void Kit::Save()
    {
        if (m_Options.dataFolder.empty())
            return;
        std::set<std::string> completed;
        for (const auto& [id, achievement] : m_Achievements)
            if (achievement.IsCompleted())
                completed.insert(id);
        nativeservices::LocalSocialPlatform::WriteStore(m_Options.dataFolder, FilePath(), completed, m_Options.log);
    }

    // ---- the local player ----

    Player Kit::LocalPlayer() const
    {
        if (!IsAuthenticated())
            return Player{};
        return m_Options.localPlayer;
    }

    // The handler is copied under the lock and called without it, so it may call back into the
    // kit, for instance to present the screen it was given. An empty handler is skipped.
    void Kit::RunHandler(std::shared_ptr<ViewController> screen, MaybeError error)
    {
        AuthenticateHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            handler = m_Handler;
        }
        if (handler)
            handler(std::move(screen), std::move(error));
    }

    void Kit::SetAuthenticateHandler(AuthenticateHandler handler)
    {
        Record("authenticate");
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Handler = std::move(handler);
        }
        // The checks run in order: a set error, then refused sign-in, then the screen, then
        // success. With the screen option on, an unauthenticated player gets the screen and no
        // error, and the handler is called again after FinishScreen. Once authenticated, setting a
        // handler reports success without a screen.
        Post("authenticate", [this](MaybeError error) {
            if (error)
                return RunHandler(nullptr, error);
            if (!m_Options.allowSignIn)
                return RunHandler(nullptr, Error{"SocialKitErrorDomain", 2, kSignInRefused});
            bool showScreen = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                showScreen = m_Options.signInScreen && !m_Authenticated.load();
                m_SignInScreenShown = showScreen;
            }
            if (showScreen)
            {
                auto screen = std::make_shared<ViewController>();
                screen->kind = "sign-in";
                return RunHandler(screen, std::nullopt);
            }
            m_Authenticated = true;
            RunHandler(nullptr, std::nullopt);
        });
    }

    bool Kit::HasAuthenticateHandler() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return static_cast<bool>(m_Handler);
    }

    // Goes through the known players, so a friend identifier with no matching player is left out
    // here, although LoadFriendIdentifiers still returns it.
    void Kit::LoadFriendPlayers(std::function<void(std::optional<std::vector<Player>>, MaybeError)> done)
    {
        Record("loadFriends");
        Post("loadFriends", [this, done](MaybeError error) {
            // A set error takes precedence over the one for not being signed in.
            if (error || !IsAuthenticated())
                return done(std::nullopt, error ? error : MaybeError(Error{"SocialKitErrorDomain", 4, kNotSignedIn}));
            std::vector<Player> friends;
            for (const Player& p : m_Options.players)
                if (m_Options.friendIDs.count(p.playerID) != 0)
                    friends.push_back(Player{p.alias, p.playerID, true});
            done(friends, std::nullopt);
        });
    }

    void Kit::LoadFriendIdentifiers(std::function<void(std::optional<std::vector<std::string>>, MaybeError)> done)
    {
        Record("loadFriendIdentifiers");
        // Posted under the same name as LoadFriendPlayers, so one set error or delay covers both,
        // while the request log tells them apart.
        Post("loadFriends", [this, done](MaybeError error) {
            if (error || !IsAuthenticated())
                return done(std::nullopt, error ? error : MaybeError(Error{"SocialKitErrorDomain", 4, kNotSignedIn}));
            done(std::vector<std::string>(m_Options.friendIDs.begin(), m_Options.friendIDs.end()), std::nullopt);
        });
    }

    // The result follows the order of ids, repeats included. One unknown identifier fails the
    // whole request: asking for a known player and an unknown one gives error 5 and no list.
    // Sign-in is not required.
    void Kit::LoadPlayersForIdentifiers(const std::vector<std::string>& ids, std::function<void(std::optional<std::vector<Player>>, MaybeError)> done)
    {
        Record("loadPlayers " + std::to_string(ids.size()));
        Post("loadPlayers", [this, ids, done](MaybeError error) {
            if (error)
                return done(std::nullopt, error);
            std::vector<Player> found;
            for (const std::string& id : ids)
            {
                // Checked first because the local player need not be among the listed players; it
                // is never marked as a friend.
                if (id == m_Options.localPlayer.playerID)
                {
                    found.push_back(Player{m_Options.localPlayer.alias, id, false});
                    continue;
                }
                const auto player = std::find_if(m_Options.players.begin(), m_Options.players.end(), [&](const Player& p) { return p.playerID == id; });
                if (player == m_Options.players.end())
                    return done(std::nullopt, Error{"SocialKitErrorDomain", 5, kUnknownPlayer});
                found.push_back(Player{player->alias, player->playerID, m_Options.friendIDs.count(id) != 0});
            }
            done(found, std::nullopt);
        });
    }

    // The picture is made from the identifier alone, so an identifier that belongs to no player
    // gets one too.
    void Kit::LoadPhoto(const std::string& playerID, std::function<void(std::optional<Png>, MaybeError)> done)
    {
        Record("photo " + playerID);
        Post("photo:" + playerID, [playerID, done](MaybeError error) {
            if (error)
                return done(std::nullopt, error);
            done(MakePhoto(playerID, 32), std::nullopt);
        });
    }

    // ---- achievements ----

    void Kit::LoadAchievements(std::function<void(std::optional<std::vector<Achievement>>, MaybeError)> done)
    {
        Record("loadAchievements");
        Post("loadAchievements", [this, done](MaybeError error) {
            if (!error && !IsAuthenticated())
                error = Error{"SocialKitErrorDomain", 4, kNotSignedIn};
            if (error)
                return done(std::nullopt, error);
            std::vector<Achievement> list;
            {
                // Copies the list under the lock so that done can run without it.
                std::lock_guard<std::mutex> lock(m_Mutex);
                for (const auto& [id, achievement] : m_Achievements)
                    list.push_back(achievement);
            }
            done(list, std::nullopt);
        });
    }

    void Kit::ReportAchievements(std::vector<Achievement> achievements, std::function<void(MaybeError)> done)
    {
        for (const Achievement& a : achievements)
        {
            char percent[32];
            // %g drops trailing zeros, so 100.0 is logged as "100" and 12.5 as "12.5". The report
            // is logged before it is checked, so refused ones appear as well.
            std::snprintf(percent, sizeof percent, "%g", a.percentComplete);
            Record("reportAchievements " + a.identifier + "=" + percent + (a.showsCompletionBanner ? " banner" : ""));
        }
        Post("reportAchievements", [this, achievements, done](MaybeError error) {
            if (!error && !IsAuthenticated())
                error = Error{"SocialKitErrorDomain", 4, kNotSignedIn};
            // Checked before anything is stored, so one unknown identifier refuses the whole
            // report. With no descriptions configured, any identifier is accepted.
            if (!error && !m_Options.descriptions.empty())
                for (const Achievement& a : achievements)
                    if (std::none_of(m_Options.descriptions.begin(), m_Options.descriptions.end(),
                                     [&](const AchievementDescription& d) { return d.identifier == a.identifier; }))
                        error = Error{"SocialKitErrorDomain", 6, kUnknownAchievement};
            if (error)
                return done(error);
            bool completedOne = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                const int64_t now = static_cast<int64_t>(std::time(nullptr));
                for (const Achievement& a : achievements)
                {
                    Achievement& stored = m_Achievements[a.identifier];
                    // Read before the update below, so that only a change to completed triggers a
                    // save; reporting a finished achievement again does not write the store.
                    const bool wasCompleted = stored.IsCompleted();
                    stored.identifier = a.identifier;
                    // The kit keeps the best progress it was told.
                    stored.percentComplete = std::max(stored.percentComplete, std::min(a.percentComplete, 100.0));
                    stored.lastReportedDate = now;
                    completedOne = completedOne || (!wasCompleted && stored.IsCompleted());
                }
                // Partial progress is not in the store, so there is nothing to write for it. Save
                // relies on the lock held here.
                if (completedOne)
                    Save();
            }
            done(std::nullopt);
        });
    }

    void Kit::ResetAchievements(std::function<void(MaybeError)> done)
    {
        Record("reset");
        Post("reset", [this, done](MaybeError error) {
            if (!error && !IsAuthenticated())
                error = Error{"SocialKitErrorDomain", 4, kNotSignedIn};
            if (error)
                return done(error);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Must be asked before the clear. When nothing was completed, the store has no
                // entry to remove and the write is skipped.
                const bool hadCompleted = std::any_of(m_Achievements.begin(), m_Achievements.end(), [](const auto& e) { return e.second.IsCompleted(); });
                m_Achievements.clear();
                if (hadCompleted)
                    Save();
            }
            done(std::nullopt);
        });
    }

    void Kit::LoadAchievementDescriptions(std::function<void(std::optional<std::vector<AchievementDescription>>, MaybeError)> done)
    {
        Record("loadDescriptions");
        Post("loadDescriptions", [this, done](MaybeError error) {
            if (error)
                return done(std::nullopt, error);
            done(m_Options.descriptions, std::nullopt);
        });
    }

    void Kit::LoadDescriptionImage(const std::string& identifier, std::function<void(std::optional<Png>, MaybeError)> done)
    {
        Record("image " + identifier);
        Post("image:" + identifier, [identifier, done](MaybeError error) {
            if (error)
                return done(std::nullopt, error);
            done(MakePhoto(identifier, 16), std::nullopt);
        });
    }

    // ---- scores ----

    void Kit::ReportScores(std::vector<Score> scores, std::function<void(MaybeError)> done)
    {
        for (const Score& s : scores)
            Record("reportScores " + s.leaderboardIdentifier + "=" + std::to_string(s.value));
        Post("reportScores", [this, scores, done](MaybeError error) {
            if (!error && !IsAuthenticated())
                error = Error{"SocialKitErrorDomain", 4, kNotSignedIn};
            if (error)
                return done(error);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Works on a copy because the player, date and text sent by the caller are
                // replaced. Scores are appended, not merged, so a player who reports twice has two
                // entries on the board.
                for (Score s : scores)
                {
                    s.player = m_Options.localPlayer;
                    s.date = static_cast<int64_t>(std::time(nullptr));
                    s.formattedValue = std::to_string(s.value);
                    m_Scores.push_back(std::move(s));
                }
            }
            done(std::nullopt);
        });
    }

    void Kit::LoadScores(const std::shared_ptr<Leaderboard>& leaderboard, std::function<void(std::optional<std::vector<Score>>, MaybeError)> done)
    {
        Record("loadScores " + leaderboard->identifier + " from " + std::to_string(leaderboard->rangeLocation) + " count " +
               std::to_string(leaderboard->rangeLength) + " time " + std::to_string(leaderboard->timeScope) + " players " +
               std::to_string(leaderboard->playerIDs.size()));
        // Set on the caller's thread, so the board counts as loading as soon as this returns; both
        // ways out of the task clear it before calling done.
        leaderboard->m_Loading = true;
        // The task reads the board's identifier, players and range when it runs, and writes its
        // results into the same object. The caller should leave the object alone until done is
        // called.
        Post("loadScores", [this, leaderboard, done](MaybeError error) {
            if (error)
            {
                leaderboard->m_Loading = false;
                return done(std::nullopt, error);
            }
            std::vector<Score> board;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // An empty player list means everyone. Otherwise the ranks below count only the
                // chosen players.
                for (const Score& s : m_Scores)
                    if (s.leaderboardIdentifier == leaderboard->identifier &&
                        (leaderboard->playerIDs.empty() ||
                         std::find(leaderboard->playerIDs.begin(), leaderboard->playerIDs.end(), s.player.playerID) != leaderboard->playerIDs.end()))
                        board.push_back(s);
            }
            // Highest first; equal values keep the order in which they were added. Each entry gets
            // its own rank, so 300, 300, 100 are ranked 1, 2 and 3.
            std::stable_sort(board.begin(), board.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
            for (size_t i = 0; i < board.size(); ++i)
                board[i].rank = static_cast<int32_t>(i + 1);
            leaderboard->maxRange = static_cast<uint32_t>(board.size());
            leaderboard->title = leaderboard->identifier;
            leaderboard->localPlayerScore.reset();
            // The board is sorted, so the first match is the player's best score. It is taken from
            // the whole board and can lie outside the requested range.
            for (const Score& s : board)
                if (s.player.playerID == m_Options.localPlayer.playerID)
                {
                    leaderboard->localPlayerScore = s;
                    break;
                }
            std::vector<Score> range;
            // Locations count from 1, and anything lower is raised to 1. Location 3 with length 2
            // visits indexes 2 and 3, which are ranks 3 and 4; on a board of three entries only
            // rank 3 is returned, and past the end the list is empty.
            const int64_t from = std::max<int64_t>(1, leaderboard->rangeLocation);
            for (int64_t i = from - 1; i < static_cast<int64_t>(board.size()) && i < from - 1 + leaderboard->rangeLength; ++i)
                range.push_back(board[static_cast<size_t>(i)]);
            leaderboard->m_Loading = false;
            done(range, std::nullopt);
        });
    }

    // ---- screens ----

    void Kit::Present(const std::shared_ptr<ViewController>& screen)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Screens.push_back(screen);
        m_ScreenLog.push_back("presented " + screen->kind);
    }

    // The log gets its line even when the screen was not on the stack. screen must not be null.
    void Kit::Dismiss(const std::shared_ptr<ViewController>& screen)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::erase(m_Screens, screen);
        m_ScreenLog.push_back("dismissed " + screen->kind);
    }

    std::shared_ptr<ViewController> Kit::TopScreen() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Screens.empty() ? nullptr : m_Screens.back();
    }

    std::vector<std::string> Kit::ScreenLog() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ScreenLog;
    }

    // Acts as the player closing the top screen; false means there was none. Any screen but the
    // sign-in one stays on the stack unless its onFinish dismisses it.
    bool Kit::FinishScreen()
    {
        std::shared_ptr<ViewController> top = TopScreen();
        if (!top)
            return false;
        if (top->kind == "sign-in")
        {
            // The kit closes its own sign-in screen and tells the handler.
            Dismiss(top);
            // Uses the same operation name as SetAuthenticateHandler, so an error or delay set
            // while the screen is up applies to this step. The handler hears the outcome from the
            // worker, after this method has returned.
            Post("authenticate", [this](MaybeError error) {
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_SignInScreenShown = false;
                }
                if (!error && m_Options.allowSignIn)
                    m_Authenticated = true;
                RunHandler(nullptr, error);
            });
            return true;
        }
        // No lock is held here, so onFinish can call Dismiss, which takes m_Mutex.
        if (top->onFinish)
            top->onFinish(top);
        return true;
    }

    Png Kit::MakePhoto(const std::string& seed, int32_t size)
    {
        // A flat square in a colour of the seed: enough to tell photos apart.
        const uint32_t hash = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(seed.data()), static_cast<uInt>(seed.size())));
        Png raw;
        for (int32_t y = 0; y < size; ++y)
        {
            // PNG puts a filter byte before each row, and 0 means unfiltered. A row is therefore 1
            // + 4 * size bytes: at size 16 that is 65, and 1040 for the picture.
            raw.push_back(0);
            for (int32_t x = 0; x < size; ++x)
            {
                raw.push_back(static_cast<uint8_t>(hash));
                raw.push_back(static_cast<uint8_t>(hash >> 8));
                raw.push_back(static_cast<uint8_t>(hash >> 16));
                raw.push_back(255);
            }
        }
        // compressBound gives the largest size the result can have; compress then stores the real
        // size in packedSize, and the buffer is cut to it.
        uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
        Png packed(packedSize);
        compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
        packed.resize(packedSize);

        Png png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        Png header;
        PutBig32(header, static_cast<uint32_t>(size));
        PutBig32(header, static_cast<uint32_t>(size));
        // Eight bits per channel in red, green, blue, alpha order, matching the four bytes written
        // per pixel above, with no interlacing.
        header.insert(header.end(), {8, 6, 0, 0, 0});
        PutChunk(png, "IHDR", header);
        PutChunk(png, "IDAT", packed);
        PutChunk(png, "IEND", {});
        return png;
    }
}

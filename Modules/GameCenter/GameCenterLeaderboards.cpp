// Scores and leaderboards for managed code: score reports, the top score of
// a leaderboard, the managed GcLeaderboard loads with their native handles,
// and the leaderboard screen.

#include <atomic>
#include <mutex>

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Counts live load records, not the boxes managed code holds. It is atomic because a record is
    // destroyed on whichever thread drops the last count, a kit completion as well as Dispose.
    std::atomic<int32_t> s_LiveLeaderboardHandles{0};

    // What managed code holds: one count on the handle, given up by Dispose;
    // a running load holds another.
    struct GcLeaderboardHandleBox
    {
        std::shared_ptr<GcLeaderboardHandle> handle;
    };

    // make_shared<CountedHandle> records this type's destructor in the control block, so the count
    // also falls when the last owner is a shared_ptr to the base type.
    struct CountedHandle : GcLeaderboardHandle
    {
        CountedHandle() { ++s_LiveLeaderboardHandles; }
        ~CountedHandle() { --s_LiveLeaderboardHandles; }
    };

    // Guards the leaderboard field of a handle: the load stores it after the player lookup, while
    // GcLeaderboardLoading may be reading it.
    std::mutex s_LeaderboardHandleMutex;

    struct LeaderboardWrapper
    {
        std::shared_ptr<socialkit::ViewController> m_LeaderboardController;
    };
    std::mutex s_LeaderboardScreenMutex;
    // Keeps the shown controller referenced until it finishes; empty until a screen is first shown
    // and again after DismissLeaderboards. Access needs s_LeaderboardScreenMutex.
    std::unique_ptr<LeaderboardWrapper> s_LeaderboardScreenOwner;

    ScriptingArrayPtr NewScoreArray(int32_t n) { return NewGameCenterRecordArray(n); }

    void SetLeaderboardHeader(const socialkit::Leaderboard& leaderboard, mrt::Object* owner)
    {
        if (leaderboard.localPlayerScore)
        {
            GcScoreDataNative local = ScoreToGcScoreData(*leaderboard.localPlayerScore);
            ScriptingInvocation arguments = GameCenterArguments();
            arguments.AddStruct(&local);
            InvokeGameCenterInstanceIfFound(owner, "SetLocalScore", arguments);
        }
        ScriptingInvocation range = GameCenterArguments();
        // The low 32 bits of the range, as the unsigned value's bits.
        range.AddInt(static_cast<int32_t>(leaderboard.maxRange));
        InvokeGameCenterInstanceIfFound(owner, "SetMaxRange", range);
        ScriptingInvocation title = GameCenterArguments();
        title.AddString(GameCenterString(leaderboard.title));
        InvokeGameCenterInstanceIfFound(owner, "SetTitle", title);
    }

    // Mode 0 answers the loader callback; mode 1 fills the owner's
    // leaderboard. The handle (mode 1) is kept alive by the load.
    void LoadLeaderboardScores(const std::shared_ptr<socialkit::Leaderboard>& leaderboard, const std::shared_ptr<GcLeaderboardHandle>& handle,
                               int32_t mode, mrt::Object* callback)
    {
        // Takes a hold of its own, since the completion can run after the caller has given up its
        // protection of the object.
        const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
        socialkit::Kit* kit = GameKit();
        if (kit == nullptr)
            return;
        // Captured by value, the leaderboard and the handle live until the completion is gone,
        // even if managed code disposes its box meanwhile.
        kit->LoadScores(leaderboard, [leaderboard, handle, mode, held](std::optional<std::vector<socialkit::Score>> scores, socialkit::MaybeError error) {
            ScriptingThreadAttachScope attach;
            const int32_t n = scores ? static_cast<int32_t>(scores->size()) : 0;
            // An error gives an empty array, even if scores came along with it; a missing list
            // without an error is a successful load of 0 scores.
            ScriptingArrayPtr array = NewScoreArray(error ? 0 : n);
            if (error)
            {
                LogString(FormatString("Failed to load scores %s\n", error->localizedDescription.c_str()));
                if (mode == 1)
                {
                    ScriptingInvocation arguments = GameCenterArguments();
                    arguments.AddInt(0);
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", held, arguments);
                }
            }
            else
            {
                for (int32_t i = 0; i < n && array; ++i)
                {
                    const socialkit::Score& s = (*scores)[static_cast<size_t>(i)];
                    LogString(FormatString("Nr %d: %s - %s - %lld\n", i, s.player.playerID.c_str(), s.formattedValue.c_str(), static_cast<long long>(s.date)));
                    if (auto* element = static_cast<GcScoreDataNative*>(NewGameCenterRecordElement(array, i, "GcScoreData")))
                        *element = ScoreToGcScoreData(s);
                }
                if (mode == 1)
                {
                    mrt::Object* owner = handle ? handle->owner : nullptr;
                    ScriptingInvocation set = GameCenterArguments();
                    set.AddArray(array);
                    // The order matters: scores and header are sent before the completion is
                    // queued, so the callback finds a filled leaderboard.
                    InvokeGameCenterInstanceIfFound(owner, "SetScores", set);
                    SetLeaderboardHeader(*leaderboard, owner);
                    ScriptingInvocation arguments = GameCenterArguments();
                    arguments.AddInt(1);
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", held, arguments);
                }
            }
            if (mode == 0)
            {
                ScriptingInvocation arguments = GameCenterArguments();
                arguments.AddObject(ScriptingObjectPtr(held.object));
                arguments.AddArray(array);
                InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", arguments);
                // This path invokes directly, so it must release the hold itself, rebuilding the
                // handle from its three stored parts. It does so after the call, because the
                // object has to stay alive while managed code uses it. Mode 1 passes its hold to
                // QueueGameCenterCallback instead.
                ScriptingGCHandle hold;
                hold.m_Handle = held.handle;
                hold.m_Weakness = held.weakness;
                hold.m_Object = held.object;
                hold.Release();
            }
        });
    }

    // Hands block a leaderboard in each outcome: at once without identifiers or a kit, otherwise
    // when the lookup completes. A failed lookup gives one with an empty player list, so the load
    // still goes ahead. A null list means no lookup, while an empty one is still sent to the kit.
    void PerformCreateLeaderboard(const std::vector<std::string>* identifiers, std::function<void(std::shared_ptr<socialkit::Leaderboard>)> block)
    {
        socialkit::Kit* kit = GameKit();
        if (identifiers == nullptr || kit == nullptr)
            return block(std::make_shared<socialkit::Leaderboard>());
        kit->LoadPlayersForIdentifiers(*identifiers, [block](std::optional<std::vector<socialkit::Player>> players, socialkit::MaybeError error) {
            auto leaderboard = std::make_shared<socialkit::Leaderboard>();
            if (error || !players)
            {
                LogString(FormatString("Failed to init leaderboard with player ids %s\n", error ? error->localizedDescription.c_str() : ""));
                return block(leaderboard);
            }
            for (const socialkit::Player& p : *players)
                leaderboard->playerIDs.push_back(p.playerID);
            block(leaderboard);
        });
    }

    // Runs from onFinish and undoes ShowLeaderboardUI: focus returns and the reference to the
    // controller is dropped, even when the kit is gone by then.
    void DismissLeaderboards(const std::shared_ptr<socialkit::ViewController>& controller)
    {
        if (socialkit::Kit* kit = GameKit())
            kit->Dismiss(controller);
        GameCenterSetFocus(true);
        std::lock_guard<std::mutex> lock(s_LeaderboardScreenMutex);
        s_LeaderboardScreenOwner.reset();
    }

    // Shows the screen for one leaderboard, or the general one when identifier is null. An empty
    // string is not null: it is still marked as set and brings its time scope along.
    void ShowLeaderboardUI(const std::string* identifier, int32_t timeScope)
    {
        socialkit::Kit* kit = GameKit();
        if (kit == nullptr || !GetGKGameCenterViewControllerClass())
            return;
        auto controller = std::make_shared<socialkit::ViewController>();
        controller->kind = "leaderboards";
        controller->viewState = 0;
        if (identifier != nullptr)
        {
            controller->leaderboardIdentifier = *identifier;
            controller->leaderboardIdentifierSet = true;
            // The scope goes only with an identifier.
            controller->leaderboardTimeScope = timeScope;
            controller->timeScopeSet = true;
        }
        // The lambda gets the controller as an argument and captures nothing; capturing the
        // shared_ptr would make the controller own itself and never be freed.
        controller->onFinish = [](const std::shared_ptr<socialkit::ViewController>& finished) { DismissLeaderboards(finished); };
        {
            // The inner block releases the mutex before Present. DismissLeaderboards takes the
            // same non-recursive mutex, so a controller finished from inside Present would
            // deadlock if it were still held.
            std::lock_guard<std::mutex> lock(s_LeaderboardScreenMutex);
            if (!s_LeaderboardScreenOwner)
                s_LeaderboardScreenOwner = std::make_unique<LeaderboardWrapper>();
            s_LeaderboardScreenOwner->m_LeaderboardController = controller;
        }
        kit->Present(controller);
        GameCenterSetFocus(false);
    }
}

// Empty strings become null managed strings, and the 64-bit score is split into two 32-bit halves.
GcScoreDataNative ScoreToGcScoreData(const socialkit::Score& score)
{
    GcScoreDataNative data;
    data.category = score.leaderboardIdentifier.empty() ? ScriptingStringPtr() : GameCenterString(score.leaderboardIdentifier);
    const uint64_t value = static_cast<uint64_t>(score.value);
    // 4294967298 (2^32 + 2) gives low 2 and high 1; -1 gives low 4294967295 and high -1.
    data.valueLow = static_cast<uint32_t>(value & 0xFFFFFFFFu);
    data.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    data.date = static_cast<int32_t>(score.date);
    data.formattedValue = score.formattedValue.empty() ? ScriptingStringPtr() : GameCenterString(score.formattedValue);
    data.playerID = score.player.playerID.empty() ? ScriptingStringPtr() : GameCenterString(score.player.playerID);
    data.rank = score.rank;
    return data;
}

void GameCenterReportScore(int64_t score, const std::string& identifier, mrt::Object* callback)
{
    socialkit::Kit* kit = GameKit();
    // Tested before the callback is held, so this return leaves no hold to release; the callback
    // is not called in that case.
    if (kit == nullptr || !GetGKScoreClass())
        return;
    socialkit::Score created;
    created.leaderboardIdentifier = identifier;
    created.value = score;
    const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
    kit->ReportScores({created}, [held](socialkit::MaybeError error) {
        ScriptingThreadAttachScope attach;
        ScriptingInvocation arguments = GameCenterArguments();
        arguments.AddInt(error ? 0 : 1);
        QueueGameCenterCallback("ScoreCallbackWrapper", held, arguments);
    });
}

void GameCenterLoadScores(const std::string& identifier, mrt::Object* callback)
{
    if (!GetGKLeaderboardClass())
        return;
    auto leaderboard = std::make_shared<socialkit::Leaderboard>();
    leaderboard->identifier = identifier;
    // Only the top score of all time.
    leaderboard->timeScope = 2;
    leaderboard->rangeLocation = 1;
    leaderboard->rangeLength = 1;
    LoadLeaderboardScores(leaderboard, nullptr, 0, callback);
}

// Starts a load that fills owner, and returns a box the caller must give to GcLeaderboardDispose
// once. The leaderboard is made first, with a player lookup if playerIDs is not null, and the
// scores are requested from inside that step's block.
void* GcLeaderboardLoadScores(mrt::Object* owner, const std::string& identifier, int32_t from, int32_t count,
                              mrt::Array<mrt::Ref<mrt::String>>* playerIDs, int32_t playerScope, int32_t timeScope, mrt::Object* callback)
{
    auto handle = std::make_shared<CountedHandle>();
    // By address: the platform's list of loads keeps the owner alive.
    handle->owner = owner;
    auto* box = new GcLeaderboardHandleBox{handle};
    const std::vector<std::string> ids = StringsFromManagedArray(playerIDs);
    const GameCenterCallbackHandle callbackHold = HoldGameCenterCallback(callback);
    std::shared_ptr<GcLeaderboardHandle> counted = handle;
    PerformCreateLeaderboard(playerIDs != nullptr ? &ids : nullptr, [counted, identifier, from, count, playerScope, timeScope, callbackHold](std::shared_ptr<socialkit::Leaderboard> leaderboard) {
        {
            std::lock_guard<std::mutex> lock(s_LeaderboardHandleMutex);
            counted->leaderboard = leaderboard;
        }
        leaderboard->identifier = identifier;
        leaderboard->timeScope = timeScope;
        leaderboard->playerScope = playerScope;
        leaderboard->rangeLocation = from;
        leaderboard->rangeLength = count;
        // LoadLeaderboardScores takes its own hold before this one is released below; released
        // earlier, the callback could be collected between the two.
        LoadLeaderboardScores(leaderboard, counted, 1, callbackHold.object);
        ScriptingGCHandle hold;
        hold.m_Handle = callbackHold.handle;
        hold.m_Weakness = callbackHold.weakness;
        hold.m_Object = callbackHold.object;
        hold.Release();
    });
    return box;
}

// False for a null handle and as long as no leaderboard has been stored in it; after that the
// leaderboard itself is asked. The box must not have been disposed.
bool GcLeaderboardLoading(void* handle)
{
    if (handle == nullptr)
        return false;
    auto* box = static_cast<GcLeaderboardHandleBox*>(handle);
    std::lock_guard<std::mutex> lock(s_LeaderboardHandleMutex);
    return box->handle->leaderboard && box->handle->leaderboard->IsLoading();
}

void GcLeaderboardDispose(void* handle)
{
    if (handle == nullptr)
        return;
    // A running load keeps its own count: the record goes when both are done.
    delete static_cast<GcLeaderboardHandleBox*>(handle);
}

// A disposed handle is still counted while its load runs, since the completion keeps the record
// alive.
int32_t GcLeaderboardLiveHandleCount() { return s_LiveLeaderboardHandles.load(); }

void GameCenterShowLeaderboardUI() { ShowLeaderboardUI(nullptr, 2); }

void GameCenterShowSpecificLeaderboardUI(const char* identifier, int32_t timeScope)
{
    // A null identifier becomes an empty string, so the address passed on is never null and the
    // time scope is applied.
    const std::string text = identifier != nullptr ? identifier : "";
    ShowLeaderboardUI(&text, timeScope);
}

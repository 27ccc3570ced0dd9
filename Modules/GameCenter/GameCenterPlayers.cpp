// Players for managed code: the local player's friends and players named by
// identifier, each record sent at once and its photo when the kit delivers
// it; the completion is queued once every photo of the load has arrived.

#include <atomic>
#include <set>

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// Copies managed strings into native ones, so asynchronous loads need not keep the array. A null
// array gives an empty list; a caller that must tell the two apart tests the pointer itself.
std::vector<std::string> StringsFromManagedArray(mrt::Array<mrt::Ref<mrt::String>>* identifiers)
{
    std::vector<std::string> out;
    if (identifiers == nullptr)
        return out;
    const int32_t n = ScriptingArrayLength(identifiers);
    out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        mrt::Object* element = *static_cast<mrt::Object**>(ScriptingArrayElementPtrRef(identifiers, i));
        const core::string text = ScriptingStringToUTF8(static_cast<mrt::String*>(element));
        // The explicit length keeps text after an embedded zero character.
        out.emplace_back(text.c_str(), text.size());
    }
    return out;
}

namespace
{
    // Each photo's completion sends an image and counts itself; the one that brings the shared
    // counter to total calls done. Completions need not come in order, so index says which record
    // the image belongs to.
    void LoadUserPhotoAndTriggerWhenNeeded(const socialkit::Player& player, bool friends, int32_t index, int32_t total,
                                           const std::shared_ptr<std::atomic<int32_t>>& counter, GameCenterDone done)
    {
        socialkit::Kit* kit = GameKit();
        if (kit == nullptr)
            return;
        kit->LoadPhoto(player.playerID, [friends, index, total, counter, done](std::optional<socialkit::Png> photo, socialkit::MaybeError error) {
            ScriptingThreadAttachScope attach;
            ScriptingInvocation arguments = GameCenterArguments();
            arguments.AddObject(PhotoResultToTexture(photo, error));
            arguments.AddInt(index);
            InvokeGameCenterCallback(friends ? "SetFriendImage" : "SetUserImage", arguments);
            // A failed photo still counts.
            if (counter->fetch_add(1) + 1 == total)
            {
                // fetch_add returns the value before the addition: with a total of 3 the
                // completions see 0, 1 and 2, and only the last gives 2 + 1 == 3. Being atomic, it
                // lets just one completion get here even if two run together.
                counter->store(0);
                done();
            }
        });
    }

    void ProcessNonFriendUsers(const std::vector<socialkit::Player>& players, GameCenterDone done, const std::vector<socialkit::Player>& friendPlayers)
    {
        // Players without an ID are left out here and answered 0 below; otherwise two unrelated
        // players with empty IDs would match.
        std::set<std::string> friendIDs;
        for (const socialkit::Player& f : friendPlayers)
            if (!f.playerID.empty())
                friendIDs.insert(f.playerID);
        PlayerWrapper::processUsers(players, false, std::move(done), [friendIDs](const socialkit::Player& p) {
            return !p.playerID.empty() && friendIDs.count(p.playerID) != 0 ? 1 : 0;
        });
    }
}

namespace PlayerWrapper
{
    // Uses the kit's friend player list where it is supported, otherwise fetches identifiers and
    // resolves them through loadUserIds. A missing kit goes straight to done, so the caller still
    // gets its completion.
    void loadFriends(GameCenterDone done)
    {
        socialkit::Kit* kit = GameKit();
        if (kit == nullptr)
            return done();
        if (kit->RespondsToLoadFriendPlayers())
        {
            // The error is not looked at: no list counts as an empty one.
            kit->LoadFriendPlayers([done](std::optional<std::vector<socialkit::Player>> players, socialkit::MaybeError) {
                processUsers(players ? *players : std::vector<socialkit::Player>(), true, done, [](const socialkit::Player&) { return 1; });
            });
            return;
        }
        kit->LoadFriendIdentifiers([done](std::optional<std::vector<std::string>> ids, socialkit::MaybeError) {
            loadUserIds(ids ? *ids : std::vector<std::string>(), true, done);
        });
    }

    // Resolves identifiers to players, then settles who is a friend: known from the friends
    // argument, by a second query for the friend list, or by the player's own flag. With nothing
    // to look up or a failed lookup it goes straight to done, without sending the Clear call or
    // any record.
    void loadUserIds(const std::vector<std::string>& identifiers, bool friends, GameCenterDone done)
    {
        socialkit::Kit* kit = GameKit();
        if (identifiers.empty() || kit == nullptr || !GetGKPlayerClass())
            return done();
        kit->LoadPlayersForIdentifiers(identifiers, [friends, done](std::optional<std::vector<socialkit::Player>> players, socialkit::MaybeError error) {
            if (!players || error)
                return done();
            if (friends)
                return processUsers(*players, true, done, [](const socialkit::Player&) { return 1; });
            // Asked again because this runs when the lookup completes, which may be well after the
            // first test.
            socialkit::Kit* current = GameKit();
            if (current != nullptr && current->RespondsToLoadFriendPlayers())
            {
                // The list belongs to this completion, so the second query captures a copy that
                // lives until its own completion.
                const std::vector<socialkit::Player> found = *players;
                current->LoadFriendPlayers([found, done](std::optional<std::vector<socialkit::Player>> friendPlayers, socialkit::MaybeError) {
                    ProcessNonFriendUsers(found, done, friendPlayers ? *friendPlayers : std::vector<socialkit::Player>());
                });
                return;
            }
            processUsers(*players, false, done, [](const socialkit::Player& p) { return p.isFriend ? 1 : 0; });
        });
    }

    // Sends the count, then each record with a placeholder image, then asks for the photos.
    // Calling done is left to the last photo completion, except for an empty list.
    void processUsers(const std::vector<socialkit::Player>& players, bool friends, GameCenterDone done,
                      std::function<int32_t(const socialkit::Player&)> isFriend)
    {
        ScriptingThreadAttachScope attach;
        const int32_t n = static_cast<int32_t>(players.size());
        ScriptingInvocation clear = GameCenterArguments();
        clear.AddInt(n);
        InvokeGameCenterCallback(friends ? "ClearFriends" : "ClearUsers", clear);
        // One counter per load, shared by its photo completions.
        auto counter = std::make_shared<std::atomic<int32_t>>(0);
        for (int32_t i = 0; i < n; ++i)
        {
            const socialkit::Player& player = players[static_cast<size_t>(i)];
            GcUserProfileDataNative data;
            data.userName = player.alias.empty() ? ScriptingStringPtr() : GameCenterString(player.alias);
            data.userID = player.playerID.empty() ? ScriptingStringPtr() : GameCenterString(player.playerID);
            data.isFriend = isFriend(player);
            data.image = NewDefaultPlayerImage();
            ScriptingInvocation set = GameCenterArguments();
            set.AddStruct(&data);
            set.AddInt(i);
            InvokeGameCenterCallback(friends ? "SetFriends" : "SetUser", set);
        }
        // Photos only after every record was sent.
        for (int32_t i = 0; i < n; ++i)
            LoadUserPhotoAndTriggerWhenNeeded(players[static_cast<size_t>(i)], friends, i, n, counter, done);
        // Without players there is no photo completion to call done, so the caller would wait
        // forever.
        if (n == 0)
            done();
    }
}

void GameCenterLocalPlayer::LoadFriends(mrt::Object* callback)
{
    // The hold travels inside the done closure, so the callback stays alive until
    // QueueGameCenterCallback gets it.
    const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
    PlayerWrapper::loadFriends([held] {
        ScriptingInvocation arguments = GameCenterArguments();
        arguments.AddInt(1);
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", held, arguments);
    });
}

void GameCenterLoadUsers(mrt::Array<mrt::Ref<mrt::String>>* identifiers, mrt::Object* callback)
{
    // The identifiers are copied before the load starts; null and empty arrays both end in
    // loadUserIds calling done directly.
    const std::vector<std::string> ids = StringsFromManagedArray(identifiers);
    const GameCenterCallbackHandle held = HoldGameCenterCallback(callback);
    PlayerWrapper::loadUserIds(ids, false, [held] { QueueGameCenterCallback("TriggerUsersCallbackWrapper", held, GameCenterArguments()); });
}

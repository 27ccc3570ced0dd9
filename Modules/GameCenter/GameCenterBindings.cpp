// The internal calls of GameCenterPlatform and GcLeaderboard, each handing
// its arguments to the glue operation of the same name.

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Names the call list for the two scripting headers below. RegisterGameCenterBindings names the
// same path again, so both uses work from one list of calls.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GameCenterModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // Returns a copy because the converted text belongs to the local IcallStringArgument and goes
    // away with it. The size is passed along with the pointer, so a zero character inside the text
    // does not cut the copy short.
    std::string GameCenterIcallText(mrt::String* managed)
    {
        IcallStringArgument text(managed);
        const core::string& converted = text.ToString();
        return std::string(converted.c_str(), converted.size());
    }
}

void GameCenterPlatformBindings::Authenticate() { GetGameCenterLocalPlayer().Authenticate(); }
bool GameCenterPlatformBindings::GetAuthenticated() { return GetGameCenterLocalPlayer().IsAuthenticated(); }
// With no kit, or no local player class in it, the glue hands over empty text here rather than
// failing.
mrt::Ref<mrt::String> GameCenterPlatformBindings::Internal_UserName() { return GameCenterString(GetGameCenterLocalPlayer().GetUserName()); }
mrt::Ref<mrt::String> GameCenterPlatformBindings::Internal_UserID() { return GameCenterString(GetGameCenterLocalPlayer().GetUserID()); }
bool GameCenterPlatformBindings::GetIsUnderage() { return GetGameCenterLocalPlayer().IsUnderage(); }
mrt::Ref<mrt::Object> GameCenterPlatformBindings::GetUserImage() { return GetGameCenterLocalPlayer().GetUserImage(); }
void GameCenterPlatformBindings::LoadFriends(mrt::Object* callback) { GetGameCenterLocalPlayer().LoadFriends(callback); }
void GameCenterPlatformBindings::InternalLoadAchievementDescriptions(mrt::Object* callback) { GameCenterLoadAchievementDescriptions(callback); }
void GameCenterPlatformBindings::InternalLoadAchievements(mrt::Object* callback) { GameCenterLoadAchievements(callback); }
void GameCenterPlatformBindings::InternalReportProgress(mrt::String* identifier, double progress, mrt::Object* callback)
{
    GameCenterReportProgress(GameCenterIcallText(identifier), progress, callback);
}
void GameCenterPlatformBindings::InternalReportScore(int64_t score, mrt::String* identifier, mrt::Object* callback)
{
    GameCenterReportScore(score, GameCenterIcallText(identifier), callback);
}
void GameCenterPlatformBindings::InternalLoadScores(mrt::String* identifier, mrt::Object* callback)
{
    GameCenterLoadScores(GameCenterIcallText(identifier), callback);
}
void GameCenterPlatformBindings::Internal_ShowAchievementsUI() { GameCenterShowAchievementsUI(); }
void GameCenterPlatformBindings::Internal_ShowLeaderboardUI() { GameCenterShowLeaderboardUI(); }
void GameCenterPlatformBindings::Internal_LoadUsers(mrt::Array<mrt::Ref<mrt::String>>* identifiers, mrt::Object* callback)
{
    // The array goes over as the managed object it is; unlike the single identifiers, its strings
    // are not converted on this side.
    GameCenterLoadUsers(identifiers, callback);
}
void GameCenterPlatformBindings::ResetAllAchievements() { GameCenterResetAllAchievements(); }
void GameCenterPlatformBindings::ShowDefaultAchievementBanner(bool show) { GameCenterShowDefaultAchievementBanner(show); }
void GameCenterPlatformBindings::ShowSpecificLeaderboardUI(mrt::String* identifier, int32_t timeScope)
{
    // Null is kept apart from empty text: it reaches the glue as a null pointer and skips the
    // conversion.
    if (identifier == nullptr)
        return GameCenterShowSpecificLeaderboardUI(nullptr, timeScope);
    // The named string keeps the characters alive during the call. The pointer passed on is good
    // only until this method returns.
    const std::string text = GameCenterIcallText(identifier);
    GameCenterShowSpecificLeaderboardUI(text.c_str(), timeScope);
}

void* GcLeaderboardBindings::GcLeaderboard_LoadScores(mrt::Object* owner, mrt::String* identifier, int32_t from, int32_t count,
                                                      mrt::Array<mrt::Ref<mrt::String>>* playerIDs, int32_t playerScope, int32_t timeScope,
                                                      mrt::Object* callback)
{
    // The result is an opaque handle that the managed side keeps and passes back to
    // GcLeaderboard_Loading. The owner's count on it lasts until GcLeaderboard_Dispose, so the
    // owner must not use the handle after that call.
    return GcLeaderboardLoadScores(owner, GameCenterIcallText(identifier), from, count, playerIDs, playerScope, timeScope, callback);
}
bool GcLeaderboardBindings::GcLeaderboard_Loading(void* handle) { return GcLeaderboardLoading(handle); }
void GcLeaderboardBindings::GcLeaderboard_Dispose(void* handle) { GcLeaderboardDispose(handle); }

void RegisterGameCenterBindings()
{
// The include stands inside the function body, so the code it brings in runs when
// GameCenterInitialize calls this function, not at static initialisation.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GameCenterModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}

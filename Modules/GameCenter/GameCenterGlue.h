#pragma once

// The engine's social platform glue: the managed GameCenterPlatform's
// internal calls served over the platform's social kit (the local social
// kit on Linux), and the road back into managed code: named static members
// of GameCenterPlatform called at once on the reporting thread, or queued
// and run one record per frame by "PostLateUpdate/ExecuteGameCenterCallbacks".

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NativeServices/SocialKit/SocialKit.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// ---- the kit's class table, filled once ----

// Opens the kit once (the stand-in's registration name stands for the
// bundle path) and resolves its classes in order; nothing is retried.
void LoadGameKit();
bool GetGKScoreClass();
bool GetGKAchievementClass();
bool GetGKAchievementDescriptionClass();
bool GetGKLeaderboardClass();
bool GetGKPlayerClass();
bool GetGKGameCenterViewControllerClass();
bool GetGKLocalPlayerClass();
// The opened kit; null in the absent mode.
socialkit::Kit* GameKit();
// Tests: forget the class table and every piece of process state, so the
// next use opens the installed kit afresh.
void ResetGameCenterForTests();

// ---- the local player ----

class GameCenterLocalPlayer
{
public:
    GameCenterLocalPlayer();
    bool IsSupported() const { return m_Supported; }
    void Authenticate();
    bool IsAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool IsUnderage() const;
    ScriptingObjectPtr GetUserImage();
    void LoadFriends(mrt::Object* callback);
    void SetImage(const ScriptingObjectPtr& image);

private:
    bool m_Supported;
};

GameCenterLocalPlayer& GetGameCenterLocalPlayer();
// Set while the kit's sign-in screen is shown.
bool IsGameCenterSignInScreenShown();
void HandleAuthenticateResult(const std::shared_ptr<socialkit::ViewController>& screen, const socialkit::MaybeError& error);

// The application's focus while a kit screen shows. The focus belongs to the
// main thread: a change asked for on a kit thread waits for the next step.
void GameCenterSetFocus(bool focus);
// The last focus asked for: 1, 0, or -1 before any (tests).
int32_t GameCenterLastFocusRequest();

// ---- calls into managed code ----

// A strong hold on a managed callback, kept by value in completions and
// released by the step after the queued call has run.
struct GameCenterCallbackHandle
{
    uint64_t handle = ScriptingGCHandle::kNoHandle;
    ScriptingGCHandleWeakness weakness = GCHANDLE_STRONG;
    mrt::Object* object = nullptr;
    // The call carries a callback object (null when the caller gave none).
    bool carries = false;
};
GameCenterCallbackHandle HoldGameCenterCallback(mrt::Object* callback);

// A fresh argument block (no method yet).
ScriptingInvocation GameCenterArguments();
void InvokeGameCenterCallback(const char* methodName, const ScriptingInvocation& arguments);
// The callback object goes first when the handle holds one.
void QueueGameCenterCallback(const char* methodName, const GameCenterCallbackHandle& callback, const ScriptingInvocation& arguments);
void RunOneGameCenterCallback();
size_t GameCenterQueuedCallbackCount();
// An instance member of a managed object, called now when it exists.
void InvokeGameCenterInstanceIfFound(mrt::Object* target, const char* methodName, const ScriptingInvocation& arguments);

// ---- images ----

ScriptingObjectPtr TextureFromGameKitImage(const socialkit::Png& png);
ScriptingObjectPtr NewDefaultPlayerImage();
ScriptingObjectPtr PhotoResultToTexture(const std::optional<socialkit::Png>& photo, const socialkit::MaybeError& error);

// ---- managed records and arrays ----

ScriptingClassPtr GetGameCenterPlatformClass();
ScriptingClassPtr GetGameCenterDataClass(const char* name);
// UTF-8 text to a managed string; empty text stays null where the field
// may be null.
ScriptingStringPtr GameCenterString(const std::string& text);

// The value records as the managed side lays them out.
struct GcUserProfileDataNative
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend = 0;
    ScriptingObjectPtr image;
};
struct GcAchievementDescriptionDataNative
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden = 0;
    int32_t points = 0;
};
struct GcAchievementDataNative
{
    ScriptingStringPtr identifier;
    double percentCompleted = 0.0;
    int32_t completed = 0;
    int32_t hidden = 0;
    int32_t lastReportedDate = 0;
};
struct GcScoreDataNative
{
    ScriptingStringPtr category;
    uint32_t valueLow = 0;
    int32_t valueHigh = 0;
    int32_t date = 0;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank = 0;
};
GcScoreDataNative ScoreToGcScoreData(const socialkit::Score& score);
// The lists of records go over as arrays of boxed records of the named
// value class; the returned pointer is the data of element i's new box.
ScriptingArrayPtr NewGameCenterRecordArray(int32_t length);
void* NewGameCenterRecordElement(const ScriptingArrayPtr& array, int32_t index, const char* valueClassName);

// ---- players (friends, users by identifier, photos) ----

using GameCenterDone = std::function<void()>;
void GameCenterLoadUsers(mrt::Array<mrt::Ref<mrt::String>>* identifiers, mrt::Object* callback);
std::vector<std::string> StringsFromManagedArray(mrt::Array<mrt::Ref<mrt::String>>* identifiers);
namespace PlayerWrapper
{
    void loadFriends(GameCenterDone done);
    void loadUserIds(const std::vector<std::string>& identifiers, bool friends, GameCenterDone done);
    void processUsers(const std::vector<socialkit::Player>& players, bool friends, GameCenterDone done,
                      std::function<int32_t(const socialkit::Player&)> isFriend);
}

// ---- achievements ----

void GameCenterLoadAchievementDescriptions(mrt::Object* callback);
void GameCenterLoadAchievements(mrt::Object* callback);
void GameCenterReportProgress(const std::string& identifier, double progress, mrt::Object* callback);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
bool GameCenterAchievementBanner();
void GameCenterShowAchievementsUI();
// The cached percentage of an achievement; -1 when uncached (tests).
double GameCenterCachedProgress(const std::string& identifier);
bool GameCenterAchievementCacheExists();
// The achievements' share of ResetGameCenterForTests: no cache, no screen owner.
void ResetGameCenterAchievementsForTests();
// Whether the achievements screen's owner is alive (tests).
bool GameCenterAchievementScreenOwned();

// ---- scores and leaderboards ----

// The native side of one managed GcLeaderboard load: counted by the handle's
// owner (until Dispose) and by a running load, freed when both let go.
struct GcLeaderboardHandle
{
    std::shared_ptr<socialkit::Leaderboard> leaderboard;
    mrt::Object* owner = nullptr;
};
void GameCenterReportScore(int64_t score, const std::string& identifier, mrt::Object* callback);
void GameCenterLoadScores(const std::string& identifier, mrt::Object* callback);
void* GcLeaderboardLoadScores(mrt::Object* owner, const std::string& identifier, int32_t from, int32_t count,
                              mrt::Array<mrt::Ref<mrt::String>>* playerIDs, int32_t playerScope, int32_t timeScope, mrt::Object* callback);
bool GcLeaderboardLoading(void* handle);
void GcLeaderboardDispose(void* handle);
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const char* identifier, int32_t timeScope);
int32_t GcLeaderboardLiveHandleCount();

// The module's entry in the module table.
void RegisterGameCenterModule();
// The step's own registration (also made by the module's initialisation).
void RegisterExecuteGameCenterCallbacks();
void UnregisterExecuteGameCenterCallbacks();
// Puts the module's internal calls into the registry.
void RegisterGameCenterBindings();

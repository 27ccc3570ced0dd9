/*
 * Declares the calls that game code makes on the active social platform and the entry points
 * through which the engine answers. A request goes from Social or a LocalUser through
 * ActivePlatform to the ISocialPlatform in use, here GameCenterPlatform. Answers come back as
 * plain Gc records, whose To methods turn them into the managed types of SocialRecords.h. Friends,
 * users and achievement descriptions arrive in steps: a size, then records and images by index,
 * then a trigger carrying the callback. Sign-in and achievement reset answers carry no callback,
 * so theirs wait in static slots shared by the whole process.
 */
#pragma once

// VezozEngine.SocialPlatforms.GameCenter.GameCenterPlatform, the one social
// platform of this system, with the Social facade that hands it out. The
// platform checks sign-in, keeps the caller's callbacks and builds the
// records; the engine's social glue does the platform's work and reports
// back through the static members below, called by name.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "managed/engine/GameCenter/SocialRecords.h"

namespace VezozEngine::SocialPlatforms
{
    inline constexpr const char* kGameCenterModuleAssembly = "VezozEngine.GameCenterModule.dll";

    using BoolCallback = mrt::Action<bool>;
    using AuthenticateCallback = mrt::Action<bool, mrt::Ref<mrt::String>>;
    using AchievementsCallback = mrt::Action<mrt::Ref<AchievementArray>>;
    using DescriptionsCallback = mrt::Action<mrt::Ref<AchievementDescriptionArray>>;
    using ScoresCallback = mrt::Action<mrt::Ref<ScoreArray>>;
    using UsersCallback = mrt::Action<mrt::Ref<UserProfileArray>>;

    // Not an mrt::Object, so a pointer to it holds no reference: the platform must be kept alive
    // by a Ref elsewhere for as long as the pointer is in use. The two Authenticate overloads
    // differ just in the callback type, which is what picks one.
    struct ISocialPlatform
    {
        virtual ~ISocialPlatform() = default;
        virtual mrt::Ref<LocalUser> get_localUser() = 0;
        virtual void ReportProgress(const mrt::Ref<mrt::String>& id, double progress, const mrt::Ref<BoolCallback>& callback) = 0;
        virtual void LoadAchievements(const mrt::Ref<AchievementsCallback>& callback) = 0;
        virtual void ShowAchievementsUI() = 0;
        virtual void Authenticate(const mrt::Ref<LocalUser>& user, const mrt::Ref<BoolCallback>& callback) = 0;
        virtual void Authenticate(const mrt::Ref<LocalUser>& user, const mrt::Ref<AuthenticateCallback>& callback) = 0;
    };

    class ActivePlatform final
    {
    public:
        // LocalUser::Authenticate calls straight through the result without a null check, so this
        // has to return a platform.
        static ISocialPlatform* get_Instance();
        // Tests: the next use selects a new platform.
        static void Reset();

    private:
        static ISocialPlatform* SelectSocialPlatform();
    };

    class Social final
    {
    public:
        // Asks ActivePlatform on every call and caches nothing, so a Reset is seen by the next
        // caller. A pointer saved from an earlier call does not follow it.
        static ISocialPlatform* get_Active() { return ActivePlatform::get_Instance(); }
        static mrt::Ref<LocalUser> get_localUser();
        static void ReportProgress(const mrt::Ref<mrt::String>& id, double progress, const mrt::Ref<BoolCallback>& callback);
        static void LoadAchievements(const mrt::Ref<AchievementsCallback>& callback);
        static void ShowAchievementsUI();
    };
}

namespace VezozEngine::SocialPlatforms::GameCenter
{
    // The engine's plain records, laid out as the engine writes them.
    struct GcUserProfileData
    {
        mrt::Ref<mrt::String> userName;
        mrt::Ref<mrt::String> userID;
        // An int32_t flag, where UserProfile wants a bool. Field widths and order are part of the
        // layout shared with the engine, so narrowing this to bool would shift the image reference
        // after it.
        int32_t isFriend = 0;
        mrt::Ref<Texture2D> image;
        // The record has no presence field, yet the full UserProfile constructor takes a
        // UserState, so the conversion has to supply one itself.
        mrt::Ref<UserProfile> ToUserProfile() const;
        static void Bind(mrt::ClassBuilder<GcUserProfileData>& c);
    };

    struct GcAchievementDescriptionData
    {
        mrt::Ref<mrt::String> m_Identifier;
        mrt::Ref<mrt::String> m_Title;
        // An image can also arrive by itself, through SetAchievementDescriptionImage with the
        // index of its description.
        mrt::Ref<Texture2D> m_Image;
        mrt::Ref<mrt::String> m_AchievedDescription;
        mrt::Ref<mrt::String> m_UnachievedDescription;
        int32_t m_Hidden = 0;
        int32_t m_Points = 0;
        mrt::Ref<AchievementDescription> ToAchievementDescription() const;
        static void Bind(mrt::ClassBuilder<GcAchievementDescriptionData>& c);
    };

    struct GcAchievementData
    {
        mrt::Ref<mrt::String> m_Identifier;
        double m_PercentCompleted = 0.0;
        int32_t m_Completed = 0;
        int32_t m_Hidden = 0;
        // A 32-bit integer here, but an mrt::DateTime in Achievement, so ToAchievement has to
        // convert it as well as the two int32_t flags.
        int32_t m_LastReportedDate = 0;
        mrt::Ref<Achievement> ToAchievement() const;
        static void Bind(mrt::ClassBuilder<GcAchievementData>& c);
    };

    struct GcScoreData
    {
        mrt::Ref<mrt::String> m_Category;
        // The 64-bit score value arrives in two halves. The low half is unsigned so that its top
        // bit counts as value and not as a sign: high 1 with low 2 stands for 4294967298.
        uint32_t m_ValueLow = 0;
        int32_t m_ValueHigh = 0;
        int32_t m_Date = 0;
        mrt::Ref<mrt::String> m_FormattedValue;
        mrt::Ref<mrt::String> m_PlayerID;
        int32_t m_Rank = 0;
        mrt::Ref<Score> ToScore() const;
        static void Bind(mrt::ClassBuilder<GcScoreData>& c);
    };

    // The engine hands lists of records over as arrays of boxed records:
    // the class library's arrays keep values that hold references boxed.
    using GcAchievementDataArray = mrt::Array<mrt::Ref<mrt::Object>>;
    using GcScoreDataArray = mrt::Array<mrt::Ref<mrt::Object>>;

    // One leaderboard load: the native handle and the record it fills.
    class GcLeaderboard final : public mrt::Object
    {
        MRT_CLASS(GcLeaderboard, mrt::Object)
    public:
        // Shares the caller's Leaderboard through a Ref, so what a load writes into the record
        // shows up in the object the caller already holds.
        explicit GcLeaderboard(const mrt::Ref<Leaderboard>& board) : m_GenericLeaderboard(board) {}
        // Dispose is public and also runs here, so after an explicit Dispose it runs a second time
        // on the same object. It also meets a null handle when nothing has set
        // m_InternalLeaderboard.
        ~GcLeaderboard() override { Dispose(); }
        // Compares identity, not IDs: two Leaderboard objects with the same m_ID are different
        // boards here.
        bool Contains(const mrt::Ref<Leaderboard>& board) const { return m_GenericLeaderboard.Get() == board.Get(); }
        // The elements are boxed GcScoreData. GcScoreDataArray and GcAchievementDataArray name the
        // same C++ type, so the compiler will not notice if one is passed for the other.
        void SetScores(const mrt::Ref<GcScoreDataArray>& scoreDatas);
        void SetLocalScore(GcScoreData scoreData);
        void SetMaxRange(uint32_t maxRange);
        void SetTitle(const mrt::Ref<mrt::String>& title);
        void Internal_LoadScores(const mrt::Ref<mrt::String>& id, int32_t from, int32_t count, const mrt::Ref<StringArray>& userIDs,
                                 int32_t userScope, int32_t timeScope, const mrt::Ref<BoolCallback>& callback);
        bool Loading();
        void Dispose();
        static void Bind(mrt::ClassBuilder<GcLeaderboard>& c);

        void* m_InternalLeaderboard = nullptr;
        mrt::Ref<Leaderboard> m_GenericLeaderboard;
    };

    // ISocialPlatform is the second base, so its pointer need not equal the object's own address.
    // Convert between the two with ordinary C++ casts, not through void*.
    class GameCenterPlatform final : public mrt::Object, public ISocialPlatform
    {
        MRT_CLASS(GameCenterPlatform, mrt::Object)
    public:
        static constexpr const char* kMustAuthenticate = "GameCenterPlatform: the local user must authenticate first";
        static constexpr const char* kNoDescriptions = "GameCenterPlatform: the platform returned no achievement descriptions";
        static constexpr const char* kNoAchievements = "GameCenterPlatform: the platform returned no achievements";
        static constexpr const char* kDescriptionIndex = "GameCenterPlatform: an achievement description image for an index outside the list";
        static constexpr const char* kUserIndex = "GameCenterPlatform: a user image for an index outside the list";
        static constexpr const char* kUserDataIndex = "GameCenterPlatform: user data for an index outside the list";

        // ---- the platform interface ----
        mrt::Ref<LocalUser> get_localUser() override;
        void Authenticate(const mrt::Ref<LocalUser>& user, const mrt::Ref<BoolCallback>& callback) override;
        // This callback has the type of the s_AuthenticateCallback slot. The BoolCallback of the
        // other overload takes one argument and cannot be stored there as it is.
        void Authenticate(const mrt::Ref<LocalUser>& user, const mrt::Ref<AuthenticateCallback>& callback) override;
        void ReportProgress(const mrt::Ref<mrt::String>& id, double progress, const mrt::Ref<BoolCallback>& callback) override;
        void LoadAchievements(const mrt::Ref<AchievementsCallback>& callback) override;
        void ShowAchievementsUI() override;

        // ---- the rest of the platform ----
        void LoadFriends(const mrt::Ref<LocalUser>& user, const mrt::Ref<BoolCallback>& callback);
        void LoadAchievementDescriptions(const mrt::Ref<DescriptionsCallback>& callback);
        void ReportScore(int64_t score, const mrt::Ref<mrt::String>& board, const mrt::Ref<BoolCallback>& callback);
        void LoadScores(const mrt::Ref<mrt::String>& category, const mrt::Ref<ScoresCallback>& callback);
        // The board comes in as a plain mrt::Object, so its real type is known at run time only.
        // The overload above takes a category and yields the scores, while this one reports just
        // success or failure.
        void LoadScores(const mrt::Ref<mrt::Object>& board, const mrt::Ref<BoolCallback>& callback);
        bool GetLoading(const mrt::Ref<mrt::Object>& board);
        void ShowLeaderboardUI();
        void LoadUsers(const mrt::Ref<StringArray>& userIDs, const mrt::Ref<UsersCallback>& callback);
        // The new record carries placeholder ID and title, no scores and a local score of rank -1,
        // so the caller has to set the real ID before loading.
        mrt::Ref<Leaderboard> CreateLeaderboard() { return mrt::New<Leaderboard>(); }
        // Starts with the placeholder ID and 0 percent, both to be replaced before the achievement
        // is reported.
        mrt::Ref<Achievement> CreateAchievement() { return mrt::New<Achievement>(); }
        static void ResetAllAchievements(const mrt::Ref<BoolCallback>& callback);
        static void ShowDefaultAchievementCompletionBanner(bool value);
        static void ShowLeaderboardUI(const mrt::Ref<mrt::String>& leaderboardID, TimeScope timeScope);

        bool VerifyAuthentication();

        // ---- called by the engine by name ----
        static void AuthenticateCallbackWrapper(int32_t result, const mrt::Ref<mrt::String>& error);
        static void PopulateLocalUser();
        // First step of a friends load. The size given here is what the indices of SetFriends and
        // SetFriendImage refer to.
        static void ClearFriends(int32_t size);
        static void SetFriends(GcUserProfileData data, int32_t index);
        static void SetFriendImage(const mrt::Ref<Texture2D>& texture, int32_t index);
        // The callback travels with the request and comes back as an argument, so friend loads
        // need no static slot. The result is an int32_t here but a bool in
        // ProgressCallbackWrapper; the engine's call relies on these types.
        static void TriggerFriendsCallbackWrapper(const mrt::Ref<BoolCallback>& callback, int32_t result);
        static void ClearUsers(int32_t size);
        static void SetUser(GcUserProfileData data, int32_t index);
        static void SetUserImage(const mrt::Ref<Texture2D>& texture, int32_t index);
        static void TriggerUsersCallbackWrapper(const mrt::Ref<UsersCallback>& callback);
        static void ClearAchievementDescriptions(int32_t size);
        static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
        static void SetAchievementDescriptionImage(const mrt::Ref<Texture2D>& texture, int32_t index);
        static void TriggerAchievementDescriptionCallback(const mrt::Ref<DescriptionsCallback>& callback);
        static void AchievementCallbackWrapper(const mrt::Ref<AchievementsCallback>& callback, const mrt::Ref<GcAchievementDataArray>& result);
        static void ProgressCallbackWrapper(const mrt::Ref<BoolCallback>& callback, bool success);
        static void ScoreCallbackWrapper(const mrt::Ref<BoolCallback>& callback, bool success);
        static void ScoreLoaderCallbackWrapper(const mrt::Ref<ScoresCallback>& callback, const mrt::Ref<GcScoreDataArray>& result);
        static void LeaderboardCallbackWrapper(const mrt::Ref<BoolCallback>& callback, bool success);
        // Has no callback argument, so the one to run must already be in
        // s_ResetAchievementsCallback.
        static void TriggerResetAchievementCallback(bool result);
        // The array argument selects the cache to change, as s_FriendsCache and s_UsersCache have
        // the same type.
        static void SafeSetUserImage(mrt::Ref<UserProfileArray>& array, const mrt::Ref<Texture2D>& texture, int32_t index);

        static void Bind(mrt::ClassBuilder<GameCenterPlatform>& c);

        // The platform's process-wide state.
        static inline mrt::Ref<AuthenticateCallback> s_AuthenticateCallback;
        static inline mrt::Ref<AchievementDescriptionArray> s_AchievementDescriptionCache;
        static inline mrt::Ref<UserProfileArray> s_FriendsCache;
        static inline mrt::Ref<UserProfileArray> s_UsersCache;
        // A single slot: a second reset request has nowhere else to keep its callback while the
        // first is still waiting.
        static inline mrt::Ref<BoolCallback> s_ResetAchievementsCallback;
        static inline mrt::Ref<LocalUser> s_LocalUserInstance;
        // Dropping the last reference to a GcLeaderboard disposes it, so an entry here keeps the
        // native handle and its record alive while a load runs.
        static inline mrt::Ref<mrt::List<mrt::Ref<GcLeaderboard>>> s_LeaderboardLoads;
        // The static initialiser's state again (tests).
        static void ResetState();

    private:
        static void AddToArray(mrt::Ref<UserProfileArray>& array, const GcUserProfileData& data, int32_t index);
        // Takes the Ref itself by reference, so a different array can be put into the caller's
        // cache slot.
        static void ResizeCache(mrt::Ref<UserProfileArray>& array, int32_t size);
    };
}

namespace VezozEngine
{
    void RegisterGameCenterModuleClasses(mrt::Assembly& assembly);
}

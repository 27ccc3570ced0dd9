/*
 * Pairs concrete data holders with narrow abstract views, so that code holding a view can read the
 * common values but finds no setters and no images there. Users, achievements, descriptions,
 * scores and leaderboards follow this pattern, and the local user extends the ordinary user record
 * with sign-in state. The getters return stored fields without asking a service, so a value is as
 * fresh as the last write to it. Signing in is the exception: it is handed to the active platform
 * and its outcome comes back through a callback. The two date helpers at the end turn Unix seconds
 * into a date and a date into text.
 */
#pragma once

// VezozEngine.SocialPlatforms: the player, other players, achievements and
// their descriptions, scores and leaderboards as plain records. The social
// platform makes and fills them; the game reads them through the read-only
// views and changes them only through the platform.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Graphics/Texture2D.h"

namespace VezozEngine::SocialPlatforms
{
    // The zero value is Online, so a user record that should start as offline has to say so
    // explicitly.
    enum class UserState : int32_t { Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3, Playing = 4 };
    enum class UserScope : int32_t { Global = 0, FriendsOnly = 1 };
    // The numbers travel as they are into the kit's requests: Week arrives there as 1 and AllTime
    // as 2. Reordering the values would change which period is asked for.
    enum class TimeScope : int32_t { Today = 0, Week = 1, AllTime = 2 };

    // A window of leaderboard places, given as a first place and a length. A default Range is 0
    // and 0, which differs from the 1 and 10 a new Leaderboard starts with.
    struct Range
    {
        int32_t from = 0;
        int32_t count = 0;
        Range() = default;
        Range(int32_t fromValue, int32_t valueCount) : from(fromValue), count(valueCount) {}
        static void Bind(mrt::ClassBuilder<Range>& c);
    };
    // The check covers the size; the low half follows from declaring from first on a little-endian
    // machine. Range(1, 10) then reads as the 64-bit value 0x0000000A00000001. Adding a field or
    // swapping the two breaks code that passes the pair as one value.
    static_assert(sizeof(Range) == 8, "one 8-byte value, from in the low half");

    // The texts of records not filled from the platform.
    inline constexpr const char* kPlaceholderUserName = "Uninitialized";
    // A score built from just a leaderboard and a value carries this as its user ID.
    inline constexpr const char* kPlaceholderUserID = "0";
    // Serves as both the identifier and the title of a new Leaderboard, and as the leaderboard of
    // a default Score.
    inline constexpr const char* kPlaceholderLeaderboardID = "unknown-leaderboard";
    inline constexpr const char* kPlaceholderAchievementID = "unknown-achievement";

    // The picture is left out of this view; code that needs it must hold a UserProfile and call
    // get_image.
    struct IUserProfile
    {
        virtual ~IUserProfile() = default;
        virtual mrt::Ref<mrt::String> get_userName() = 0;
        virtual mrt::Ref<mrt::String> get_id() = 0;
        virtual bool get_isFriend() = 0;
        virtual UserState get_state() = 0;
    };

    struct IAchievement
    {
        virtual ~IAchievement() = default;
        virtual mrt::Ref<mrt::String> get_id() = 0;
        virtual double get_percentCompleted() = 0;
        virtual bool get_completed() = 0;
        virtual bool get_hidden() = 0;
        virtual mrt::DateTime get_lastReportedDate() = 0;
    };

    struct IAchievementDescription
    {
        virtual ~IAchievementDescription() = default;
        virtual mrt::Ref<mrt::String> get_id() = 0;
        virtual mrt::Ref<mrt::String> get_title() = 0;
        virtual mrt::Ref<mrt::String> get_achievedDescription() = 0;
        virtual mrt::Ref<mrt::String> get_unachievedDescription() = 0;
        virtual bool get_hidden() = 0;
        virtual int32_t get_points() = 0;
    };

    // Shows the board and the number. Rank, date, player and formatted text are reachable through
    // Score itself.
    struct IScore
    {
        virtual ~IScore() = default;
        virtual mrt::Ref<mrt::String> get_leaderboardID() = 0;
        virtual int64_t get_value() = 0;
    };

    // Covers what is asked for: identifier, scopes and range. What a load brings back, such as the
    // scores, title and local user's score, is read from Leaderboard.
    struct ILeaderboard
    {
        virtual ~ILeaderboard() = default;
        virtual mrt::Ref<mrt::String> get_id() = 0;
        virtual UserScope get_userScope() = 0;
        virtual Range get_range() = 0;
        virtual TimeScope get_timeScope() = 0;
    };

    // Name, ID and picture can be replaced after construction, while the friend flag and the state
    // have no setter and come from the five-argument constructor or the field defaults.
    class UserProfile : public mrt::Object, public IUserProfile
    {
        MRT_CLASS(UserProfile, mrt::Object)
    public:
        UserProfile();
        UserProfile(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& id, bool isFriend, UserState state,
                    const mrt::Ref<Texture2D>& image);
        mrt::Ref<mrt::String> get_userName() override { return m_UserName; }
        mrt::Ref<mrt::String> get_id() override { return m_ID; }
        bool get_isFriend() override { return m_IsFriend; }
        UserState get_state() override { return m_State; }
        mrt::Ref<Texture2D> get_image() { return m_Image; }
        void SetUserName(const mrt::Ref<mrt::String>& name) { m_UserName = name; }
        void SetUserID(const mrt::Ref<mrt::String>& id) { m_ID = id; }
        void SetImage(const mrt::Ref<Texture2D>& image) { m_Image = image; }
        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<UserProfile>& c);

        mrt::Ref<mrt::String> m_UserName;
        mrt::Ref<mrt::String> m_ID;
        bool m_IsFriend = false;
        // Spelled out because a zeroed UserState would read as Online.
        UserState m_State = UserState::Offline;
        mrt::Ref<Texture2D> m_Image;
    };

    using UserProfileArray = mrt::Array<mrt::Ref<UserProfile>>;

    // Adds friends, the signed-in flag and the underage flag to a user record. These are plain
    // stored values that the platform sets once it knows them.
    class LocalUser final : public UserProfile
    {
        MRT_CLASS(LocalUser, UserProfile)
    public:
        using AuthenticateDone = mrt::Action<bool, mrt::Ref<mrt::String>>;
        // Leaves a zero-length friends array rather than a null one, so the list can be measured
        // before any friends are loaded.
        LocalUser();
        mrt::Ref<UserProfileArray> get_friends() { return m_Friends; }
        bool get_authenticated() { return m_Authenticated; }
        bool get_underage() { return m_Underage; }
        // Asks the active platform to sign this user in.
        void Authenticate(const mrt::Ref<AuthenticateDone>& callback);
        // For callers that want just the yes or no; the other overload's callback also receives a
        // text, which carries the error description when signing in fails.
        void Authenticate(const mrt::Ref<mrt::Action<bool>>& callback);
        void SetFriends(const mrt::Ref<UserProfileArray>& friends) { m_Friends = friends; }
        void SetAuthenticated(bool value) { m_Authenticated = value; }
        void SetUnderage(bool value) { m_Underage = value; }
        static void Bind(mrt::ClassBuilder<LocalUser>& c);

        mrt::Ref<UserProfileArray> m_Friends;
        bool m_Authenticated = false;
        bool m_Underage = false;
    };

    // The game can set the identifier and the percentage. Completed, hidden and the date have no
    // setters, so setting the percentage to 100.0 leaves m_Completed as it was.
    class Achievement final : public mrt::Object, public IAchievement
    {
        MRT_CLASS(Achievement, mrt::Object)
    public:
        Achievement();
        // For a record made by the game: it starts not completed and not hidden, with a date of 0
        // ticks.
        Achievement(const mrt::Ref<mrt::String>& id, double percentCompleted);
        Achievement(const mrt::Ref<mrt::String>& id, double percentCompleted, bool completed, bool hidden, mrt::DateTime lastReportedDate);
        mrt::Ref<mrt::String> get_id() override { return m_ID; }
        void set_id(const mrt::Ref<mrt::String>& id) { m_ID = id; }
        double get_percentCompleted() override { return m_PercentCompleted; }
        void set_percentCompleted(double value) { m_PercentCompleted = value; }
        bool get_completed() override { return m_Completed; }
        bool get_hidden() override { return m_Hidden; }
        mrt::DateTime get_lastReportedDate() override { return m_LastReportedDate; }
        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<Achievement>& c);

        bool m_Completed = false;
        bool m_Hidden = false;
        mrt::DateTime m_LastReportedDate;
        mrt::Ref<mrt::String> m_ID;
        double m_PercentCompleted = 0.0;
    };

    class AchievementDescription final : public mrt::Object, public IAchievementDescription
    {
        MRT_CLASS(AchievementDescription, mrt::Object)
    public:
        // Sets no placeholder texts, unlike the default Score. The strings and the picture stay
        // unset until the long constructor or a setter provides them, and title, texts and points
        // have no setter.
        AchievementDescription() = default;
        AchievementDescription(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& title, const mrt::Ref<Texture2D>& image,
                               const mrt::Ref<mrt::String>& achievedDescription, const mrt::Ref<mrt::String>& unachievedDescription, bool hidden,
                               int32_t points);
        mrt::Ref<mrt::String> get_id() override { return m_ID; }
        void set_id(const mrt::Ref<mrt::String>& id) { m_ID = id; }
        mrt::Ref<mrt::String> get_title() override { return m_Title; }
        mrt::Ref<Texture2D> get_image() { return m_Image; }
        mrt::Ref<mrt::String> get_achievedDescription() override { return m_AchievedDescription; }
        mrt::Ref<mrt::String> get_unachievedDescription() override { return m_UnachievedDescription; }
        bool get_hidden() override { return m_Hidden; }
        int32_t get_points() override { return m_Points; }
        void SetImage(const mrt::Ref<Texture2D>& image) { m_Image = image; }
        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<AchievementDescription>& c);

        mrt::Ref<mrt::String> m_Title;
        mrt::Ref<Texture2D> m_Image;
        mrt::Ref<mrt::String> m_AchievedDescription;
        mrt::Ref<mrt::String> m_UnachievedDescription;
        bool m_Hidden = false;
        int32_t m_Points = 0;
        mrt::Ref<mrt::String> m_ID;
    };

    // One result on a leaderboard. The value is kept in 64 bits, so results above the 32-bit range
    // survive.
    class Score final : public mrt::Object, public IScore
    {
        MRT_CLASS(Score, mrt::Object)
    public:
        // Passes through the two-argument constructor, so it gets that constructor's defaults too:
        // user ID "0" and rank -1.
        Score() : Score(mrt::Str(kPlaceholderLeaderboardID), 0) {}
        Score(const mrt::Ref<mrt::String>& leaderboardID, int64_t value);
        Score(const mrt::Ref<mrt::String>& leaderboardID, int64_t value, const mrt::Ref<mrt::String>& userID, mrt::DateTime date,
              const mrt::Ref<mrt::String>& formattedValue, int32_t rank);
        mrt::Ref<mrt::String> get_leaderboardID() override { return m_LeaderboardID; }
        void set_leaderboardID(const mrt::Ref<mrt::String>& id) { m_LeaderboardID = id; }
        int64_t get_value() override { return m_Value; }
        // Changes the number alone; m_FormattedValue keeps the text it had.
        void set_value(int64_t value) { m_Value = value; }
        mrt::Ref<mrt::String> get_userID() { return m_UserID; }
        mrt::DateTime get_date() { return m_Date; }
        mrt::Ref<mrt::String> get_formattedValue() { return m_FormattedValue; }
        int32_t get_rank() { return m_Rank; }
        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<Score>& c);

        mrt::DateTime m_Date;
        mrt::Ref<mrt::String> m_FormattedValue;
        mrt::Ref<mrt::String> m_UserID;
        // The two-argument constructor replaces this 0 with -1, so a score without a known place
        // reads as -1.
        int32_t m_Rank = 0;
        mrt::Ref<mrt::String> m_LeaderboardID;
        int64_t m_Value = 0;
    };

    using ScoreArray = mrt::Array<mrt::Ref<Score>>;
    using AchievementArray = mrt::Array<mrt::Ref<Achievement>>;
    using AchievementDescriptionArray = mrt::Array<mrt::Ref<AchievementDescription>>;
    using StringArray = mrt::Array<mrt::Ref<mrt::String>>;

    // Holds both a query and its answer. The caller sets the identifier, filter, scopes and range,
    // then hands the record to the platform, which writes scores, title, maximum range and the
    // local user's score back into it.
    class Leaderboard final : public mrt::Object, public ILeaderboard
    {
        MRT_CLASS(Leaderboard, mrt::Object)
    public:
        // Scores and user filter start as zero-length arrays, so both can be measured before a
        // load has run.
        Leaderboard();
        mrt::Ref<mrt::String> get_id() override { return m_ID; }
        void set_id(const mrt::Ref<mrt::String>& id) { m_ID = id; }
        UserScope get_userScope() override { return m_UserScope; }
        void set_userScope(UserScope scope) { m_UserScope = scope; }
        Range get_range() override { return m_Range; }
        void set_range(Range range) { m_Range = range; }
        TimeScope get_timeScope() override { return m_TimeScope; }
        void set_timeScope(TimeScope scope) { m_TimeScope = scope; }
        bool get_loading() { return m_Loading; }
        mrt::Ref<Score> get_localUserScore() { return m_LocalUserScore; }
        uint32_t get_maxRange() { return m_MaxRange; }
        mrt::Ref<ScoreArray> get_scores() { return m_Scores; }
        mrt::Ref<mrt::String> get_title() { return m_Title; }
        // Player IDs to restrict the load to. The platform looks these players up before it asks
        // for scores, which adds a step to the load.
        void SetUserFilter(const mrt::Ref<StringArray>& userIDs) { m_UserIDs = userIDs; }
        void SetLocalUserScore(const mrt::Ref<Score>& score) { m_LocalUserScore = score; }
        void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
        void SetScores(const mrt::Ref<ScoreArray>& scores) { m_Scores = scores; }
        void SetTitle(const mrt::Ref<mrt::String>& title) { m_Title = title; }
        mrt::Ref<StringArray> GetUserFilter() { return m_UserIDs; }
        // Arrays appear as their lengths, not their elements: three scores print as "Scores: '3'".
        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<Leaderboard>& c);

        bool m_Loading = false;
        mrt::Ref<Score> m_LocalUserScore;
        uint32_t m_MaxRange = 0;
        mrt::Ref<ScoreArray> m_Scores;
        mrt::Ref<mrt::String> m_Title;
        mrt::Ref<StringArray> m_UserIDs;
        mrt::Ref<mrt::String> m_ID;
        UserScope m_UserScope = UserScope::Global;
        // Places count from 1, so this asks for the first ten: places 1 to 10.
        Range m_Range{1, 10};
        TimeScope m_TimeScope = TimeScope::AllTime;
    };

    // The class library's default text of a date.
    mrt::Ref<mrt::String> DefaultDateText(const mrt::DateTime& date);
    // 1970-01-01 00:00:00 plus whole seconds.
    mrt::DateTime DateFromSecondsSince1970(int64_t seconds);
}

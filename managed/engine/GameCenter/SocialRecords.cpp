/*
 * Builds the managed social records, turns them into text and registers their fields for the
 * runtime. Each ToString is put together from the TextOf overloads, and those with dates go
 * through DefaultDateText. LocalUser has no sign-in logic of its own: it hands itself and the
 * callback to the active platform. Default constructors fill in placeholders and empty arrays, so
 * a new record can be printed or read before any data arrives.
 */
#include "managed/engine/GameCenter/SocialRecords.h"

#include <cstdio>

#include "Platform/ManagedRuntime/Box.h"
#include "managed/engine/GameCenter/GameCenterPlatform.h"

namespace VezozEngine::SocialPlatforms
{
    namespace
    {
        const char* const kRecordSeparator = " - ";

        // Fallback for numbers: boxes the value and uses the runtime's own ToString. The
        // non-template overloads below win for bool and string references.
        template <class T> mrt::Ref<mrt::String> TextOf(const T& value) { return mrt::BoxValue(value)->ToString(); }
        // Writes the capitalised words "True" and "False", where C++ streams would give 1 and 0 or
        // lower-case words.
        mrt::Ref<mrt::String> TextOf(bool value) { return mrt::Str(value ? "True" : "False"); }
        // Turns a null string into an empty one, so the ToString methods can join fields that were
        // never set.
        mrt::Ref<mrt::String> TextOf(const mrt::Ref<mrt::String>& value) { return value ? value : mrt::Str(""); }

        // A value outside the enum, such as one cast from an integer, leaves the switch and reads
        // as "Offline".
        const char* UserStateName(UserState state)
        {
            switch (state)
            {
            case UserState::Online: return "Online";
            case UserState::OnlineAndAway: return "OnlineAndAway";
            case UserState::OnlineAndBusy: return "OnlineAndBusy";
            case UserState::Offline: return "Offline";
            case UserState::Playing: return "Playing";
            }
            return "Offline";
        }
        // Everything except FriendsOnly reads as "Global"; likewise TimeScopeName gives "AllTime"
        // for all but Today and Week. A new enumerator needs its own case here.
        const char* UserScopeName(UserScope scope) { return scope == UserScope::FriendsOnly ? "FriendsOnly" : "Global"; }
        const char* TimeScopeName(TimeScope scope) { return scope == TimeScope::Today ? "Today" : scope == TimeScope::Week ? "Week" : "AllTime"; }

        // Values joined by the one separator.
        mrt::Ref<mrt::String> Joined(std::initializer_list<mrt::Ref<mrt::String>> parts)
        {
            mrt::Ref<mrt::String> out = mrt::Str("");
            bool first = true;
            for (const mrt::Ref<mrt::String>& part : parts)
            {
                // The separator goes before each part but the first, so "a", "b", "c" give "a - b
                // - c". An empty part keeps its separators, which leaves the position of later
                // fields unchanged.
                if (!first)
                    out = out + mrt::Str(kRecordSeparator);
                out = out + part;
                first = false;
            }
            return out;
        }
    }

    void Range::Bind(mrt::ClassBuilder<Range>& c)
    {
        c.Field("from", &Range::from);
        c.Field("count", &Range::count);
    }

    // Expects a tick count of zero or more. Zero ticks give "01/01/0001 00:00:00". The date is
    // worked out in integers on a calendar whose years start on 1 March, which puts the leap day
    // at the end of the year. Fractions of a second are dropped.
    mrt::Ref<mrt::String> DefaultDateText(const mrt::DateTime& date)
    {
        // The invariant culture's general form: month/day/year, 24-hour time.
        int64_t seconds = date.m_Ticks / mrt::DateTime::kTicksPerSecond;
        int64_t days = seconds / 86400;
        const int64_t daySeconds = seconds % 86400;
        // Days since 0001-01-01 to a civil date.
        int64_t z = days + 719468 - 719162;
        // An era is 400 Gregorian years, exactly 146097 days. Division in C++ rounds toward zero,
        // so a negative z is shifted first to round down. Day 719162, which is 1 January 1970,
        // gives z 719468 and era 4.
        const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const int64_t doe = z - era * 146097;
        // Year within the era, 0 to 399. The corrections take out leap days before dividing by
        // 365; the last one keeps the era's final day from counting as year 400. For 1 January
        // 1970, doe is 135080 and the result is 369, so year becomes 1969 for now.
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        int64_t year = yoe + era * 400;
        // Day within the March-based year, from 0. The same example gives 306, which is 1 January.
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        // Five months in a row from March have 31, 30, 31, 30 and 31 days, 153 together, and the
        // pattern repeats. Day 306 gives (1530 + 2) / 153 = 10, the tenth month after March.
        const int64_t mp = (5 * doy + 2) / 153;
        const int64_t day = doy - (153 * mp + 2) / 5 + 1;
        // Back to ordinary month numbers: 0 to 9 become March to December, 10 and 11 become
        // January and February.
        const int64_t month = mp < 10 ? mp + 3 : mp - 9;
        // January and February close the March-based year but belong to the next civil one, so
        // 1969 becomes 1970 in the example.
        if (month <= 2)
            ++year;
        char text[64];
        // A four-digit year needs 19 characters and the terminator, well within the buffer. The
        // time comes from the seconds of the day: 45296 prints as 12:34:56.
        std::snprintf(text, sizeof text, "%02lld/%02lld/%04lld %02lld:%02lld:%02lld", static_cast<long long>(month), static_cast<long long>(day),
                      static_cast<long long>(year), static_cast<long long>(daySeconds / 3600), static_cast<long long>((daySeconds / 60) % 60),
                      static_cast<long long>(daySeconds % 60));
        return mrt::Str(text);
    }

    // Zero gives 1 January 1970, 86400 the day after, and negative counts fall before 1970. The
    // kind is Unspecified, so no time zone is attached. The count must be small enough for its
    // product in ticks to fit an int64_t.
    mrt::DateTime DateFromSecondsSince1970(int64_t seconds)
    {
        return mrt::DateTime(mrt::DateTime::kUnixEpochTicks + seconds * mrt::DateTime::kTicksPerSecond, mrt::DateTimeKind::Unspecified);
    }

    // ---- UserProfile and LocalUser ----

    UserProfile::UserProfile()
        : m_UserName(mrt::Str(kPlaceholderUserName)), m_ID(mrt::Str(kPlaceholderUserID)), m_State(UserState::Offline), m_Image(Texture2D::New(32, 32))
    {
    }

    // Takes the values as they come, with no placeholders: a null name or ID stays null and shows
    // as empty text in ToString.
    UserProfile::UserProfile(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& id, bool isFriend, UserState state,
                             const mrt::Ref<Texture2D>& image)
        : m_UserName(name), m_ID(id), m_IsFriend(isFriend), m_State(state), m_Image(image)
    {
    }

    // ID first, then name: an online friend "Player" with ID "7" gives "7 - Player - True -
    // Online". The image is left out.
    mrt::Ref<mrt::String> UserProfile::ToString() const
    {
        return Joined({TextOf(m_ID), TextOf(m_UserName), TextOf(m_IsFriend), mrt::Str(UserStateName(m_State))});
    }

    void UserProfile::Bind(mrt::ClassBuilder<UserProfile>& c)
    {
        c.Field("m_UserName", &UserProfile::m_UserName);
        c.Field("m_ID", &UserProfile::m_ID);
        c.Field("m_IsFriend", &UserProfile::m_IsFriend);
        c.Field("m_Image", &UserProfile::m_Image);
    }

    // An empty array and not null, so the friend count can be read before any friends are loaded.
    LocalUser::LocalUser() : m_Friends(UserProfileArray::New(0)) {}

    // Passes this object itself to the platform along with the callback. The overload for a plain
    // success callback does the same, and the callback type selects the matching platform method.
    void LocalUser::Authenticate(const mrt::Ref<AuthenticateDone>& callback)
    {
        ActivePlatform::get_Instance()->Authenticate(mrt::Ref<LocalUser>(this), callback);
    }

    void LocalUser::Authenticate(const mrt::Ref<mrt::Action<bool>>& callback)
    {
        ActivePlatform::get_Instance()->Authenticate(mrt::Ref<LocalUser>(this), callback);
    }

    void LocalUser::Bind(mrt::ClassBuilder<LocalUser>& c)
    {
        c.Field("m_Friends", &LocalUser::m_Friends);
        c.Field("m_Authenticated", &LocalUser::m_Authenticated);
        c.Field("m_Underage", &LocalUser::m_Underage);
    }

    // ---- Achievement and AchievementDescription ----

    Achievement::Achievement() : Achievement(mrt::Str(kPlaceholderAchievementID), 0.0) {}

    // Sets just the ID and percentage; the flags and date keep the defaults from their
    // declarations, and 100 percent does not set m_Completed.
    Achievement::Achievement(const mrt::Ref<mrt::String>& id, double percentCompleted) : m_ID(id), m_PercentCompleted(percentCompleted) {}

    Achievement::Achievement(const mrt::Ref<mrt::String>& id, double percentCompleted, bool completed, bool hidden, mrt::DateTime lastReportedDate)
        : m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReportedDate), m_ID(id), m_PercentCompleted(percentCompleted)
    {
    }

    mrt::Ref<mrt::String> Achievement::ToString() const
    {
        return Joined({TextOf(m_ID), TextOf(m_PercentCompleted), TextOf(m_Completed), TextOf(m_Hidden), DefaultDateText(m_LastReportedDate)});
    }

    void Achievement::Bind(mrt::ClassBuilder<Achievement>& c)
    {
        c.Field("m_Completed", &Achievement::m_Completed);
        c.Field("m_Hidden", &Achievement::m_Hidden);
        c.Field("m_ID", &Achievement::m_ID);
        c.Field("m_PercentCompleted", &Achievement::m_PercentCompleted);
    }

    AchievementDescription::AchievementDescription(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& title, const mrt::Ref<Texture2D>& image,
                                                   const mrt::Ref<mrt::String>& achievedDescription,
                                                   const mrt::Ref<mrt::String>& unachievedDescription, bool hidden, int32_t points)
        : m_Title(title), m_Image(image), m_AchievedDescription(achievedDescription), m_UnachievedDescription(unachievedDescription), m_Hidden(hidden),
          m_Points(points), m_ID(id)
    {
    }

    // Points come before the hidden flag here, the reverse of the constructor's argument order.
    mrt::Ref<mrt::String> AchievementDescription::ToString() const
    {
        return Joined({TextOf(m_ID), TextOf(m_Title), TextOf(m_AchievedDescription), TextOf(m_UnachievedDescription), TextOf(m_Points), TextOf(m_Hidden)});
    }

    // Registers three fields only; the two description texts, the hidden flag and the points
    // cannot be looked up by name through this binding.
    void AchievementDescription::Bind(mrt::ClassBuilder<AchievementDescription>& c)
    {
        c.Field("m_Title", &AchievementDescription::m_Title);
        c.Field("m_Image", &AchievementDescription::m_Image);
        c.Field("m_ID", &AchievementDescription::m_ID);
    }

    // ---- Score and Leaderboard ----

    Score::Score(const mrt::Ref<mrt::String>& leaderboardID, int64_t value)
        : m_Date(mrt::DateTime::get_Now()), m_FormattedValue(mrt::Str("")), m_UserID(mrt::Str(kPlaceholderUserID)), m_Rank(-1),
          m_LeaderboardID(leaderboardID), m_Value(value)
    {
    }

    // Takes date, user and rank from the caller, whereas the two-argument constructor uses the
    // current time, the placeholder user and rank -1.
    Score::Score(const mrt::Ref<mrt::String>& leaderboardID, int64_t value, const mrt::Ref<mrt::String>& userID, mrt::DateTime date,
                 const mrt::Ref<mrt::String>& formattedValue, int32_t rank)
        : m_Date(date), m_FormattedValue(formattedValue), m_UserID(userID), m_Rank(rank), m_LeaderboardID(leaderboardID), m_Value(value)
    {
    }

    // Labels each value instead of using Joined. m_FormattedValue is not printed; Value is the raw
    // number.
    mrt::Ref<mrt::String> Score::ToString() const
    {
        return mrt::Str("Rank: '") + TextOf(m_Rank) + mrt::Str("' Value: '") + TextOf(m_Value) + mrt::Str("' Category: '") + TextOf(m_LeaderboardID) +
               mrt::Str("' PlayerID: '") + TextOf(m_UserID) + mrt::Str("' Date: '") + DefaultDateText(m_Date) + mrt::Str("'");
    }

    void Score::Bind(mrt::ClassBuilder<Score>& c)
    {
        c.Field("m_Rank", &Score::m_Rank);
        c.Field("m_LeaderboardID", &Score::m_LeaderboardID);
        c.Field("m_Value", &Score::m_Value);
    }

    // Scores and user filter start as empty arrays. The local score is a real Score with value 0
    // and rank -1, so it can be read before a load.
    Leaderboard::Leaderboard()
        : m_LocalUserScore(mrt::New<Score>(mrt::Str(kPlaceholderLeaderboardID), 0)), m_Scores(ScoreArray::New(0)), m_Title(mrt::Str(kPlaceholderLeaderboardID)),
          m_UserIDs(StringArray::New(0)), m_ID(mrt::Str(kPlaceholderLeaderboardID))
    {
    }

    // Scores and UserFilter are printed as counts, and a null array counts as 0. A range from 1
    // with count 10 appears as "[1,10]", which is start and count, not first and last.
    mrt::Ref<mrt::String> Leaderboard::ToString() const
    {
        return mrt::Str("ID: '") + TextOf(m_ID) + mrt::Str("' Title: '") + TextOf(m_Title) + mrt::Str("' Loading: '") + TextOf(m_Loading) +
               mrt::Str("' Range: [") + TextOf(m_Range.from) + mrt::Str(",") + TextOf(m_Range.count) + mrt::Str("] MaxRange: '") + TextOf(m_MaxRange) +
               mrt::Str("' Scores: '") + TextOf(m_Scores ? m_Scores->Length() : 0) + mrt::Str("' UserScope: '") + mrt::Str(UserScopeName(m_UserScope)) +
               mrt::Str("' TimeScope: '") + mrt::Str(TimeScopeName(m_TimeScope)) + mrt::Str("' UserFilter: '") +
               TextOf(m_UserIDs ? m_UserIDs->Length() : 0) + mrt::Str("'");
    }

    // m_Range is bound as a whole; its two members get their names from Range::Bind.
    void Leaderboard::Bind(mrt::ClassBuilder<Leaderboard>& c)
    {
        c.Field("m_Loading", &Leaderboard::m_Loading);
        c.Field("m_ID", &Leaderboard::m_ID);
        c.Field("m_Range", &Leaderboard::m_Range);
    }
}

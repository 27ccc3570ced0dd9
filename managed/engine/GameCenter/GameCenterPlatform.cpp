/*
 * Connects the managed social API to the engine's Game Center calls, in both directions. Requests
 * go from Social through the lazily created active platform to GameCenterPlatform, which checks
 * that the local user is authenticated for most of them and then makes an internal call. Answers
 * come back through the wrapper methods bound by name, which turn the engine's plain records into
 * managed objects and invoke the caller's callback. Friends, users and achievement descriptions
 * arrive in steps: a Clear call sizes a shared cache, Set calls fill it by index, and a Trigger
 * call hands it on. This state is static, so ResetState has to run before the platform is used.
 */
#include "managed/engine/GameCenter/GameCenterPlatform.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/Debug.h"

// Defined ahead of the include below, because a macro is visible only to text that follows it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GameCenterModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::SocialPlatforms
{
    namespace
    {
        // The slot is allocated on first use and never deleted, so it does not depend on the order
        // of static construction and no destructor runs on it at exit.
        mrt::Ref<GameCenter::GameCenterPlatform>& ActivePlatformSlot()
        {
            static auto* s_Slot = new mrt::Ref<GameCenter::GameCenterPlatform>();
            return *s_Slot;
        }

        // Turns a missing platform into a managed NullReferenceException, so the Social methods
        // can use the result without a check of their own.
        ISocialPlatform& Active()
        {
            ISocialPlatform* platform = ActivePlatform::get_Instance();
            if (platform == nullptr)
                mrt::Throw<mrt::NullReferenceException>();
            return *platform;
        }
    }

    // Creates the platform on demand. After Reset has emptied the slot, the next call here builds
    // a new one.
    ISocialPlatform* ActivePlatform::get_Instance()
    {
        if (!ActivePlatformSlot())
            SelectSocialPlatform();
        return ActivePlatformSlot().Get();
    }

    // Replaces whatever the slot holds, even if a platform is already active. The new object still
    // works on the same static caches and callbacks.
    ISocialPlatform* ActivePlatform::SelectSocialPlatform()
    {
        ActivePlatformSlot() = mrt::New<GameCenter::GameCenterPlatform>();
        return ActivePlatformSlot().Get();
    }

    // Empties the slot only; this assignment does not run ResetState.
    void ActivePlatform::Reset() { ActivePlatformSlot() = nullptr; }

    mrt::Ref<LocalUser> Social::get_localUser() { return Active().get_localUser(); }
    void Social::ReportProgress(const mrt::Ref<mrt::String>& id, double progress, const mrt::Ref<BoolCallback>& callback)
    {
        Active().ReportProgress(id, progress, callback);
    }
    void Social::LoadAchievements(const mrt::Ref<AchievementsCallback>& callback) { Active().LoadAchievements(callback); }
    void Social::ShowAchievementsUI() { Active().ShowAchievementsUI(); }
}

namespace VezozEngine::SocialPlatforms::GameCenter
{
    // ---- the engine's records ----

    mrt::Ref<UserProfile> GcUserProfileData::ToUserProfile() const { return mrt::New<UserProfile>(userName, userID, isFriend == 1, UserState::Offline, image); }

    // Hidden is true for any nonzero value, whereas GcUserProfileData accepts only 1 as a friend.
    // A value of 2 would therefore mean hidden here but not a friend there.
    mrt::Ref<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
    {
        return mrt::New<AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden != 0, m_Points);
    }

    // The date is stored as seconds since 1970 and converted here; the two flags are true for any
    // nonzero value.
    mrt::Ref<Achievement> GcAchievementData::ToAchievement() const
    {
        return mrt::New<Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0, DateFromSecondsSince1970(m_LastReportedDate));
    }

    mrt::Ref<Score> GcScoreData::ToScore() const
    {
        // Joins two halves into one signed 64-bit score. The high half is shifted as unsigned
        // because left-shifting a negative signed value is undefined before C++20. High 1 and low
        // 5 give 4294967296 + 5 = 4294967301; high -1 and low 0 give -4294967296.
        const int64_t value = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(m_ValueHigh)) << 32 | m_ValueLow);
        return mrt::New<Score>(m_Category, value, m_PlayerID, DateFromSecondsSince1970(m_Date), m_FormattedValue, m_Rank);
    }

    // The Bind methods pair a runtime name with a C++ member. The name is a plain string, so
    // renaming the member does not change it, and the two have to be kept in step by hand.
    void GcUserProfileData::Bind(mrt::ClassBuilder<GcUserProfileData>& c)
    {
        c.Field("userName", &GcUserProfileData::userName);
        c.Field("userID", &GcUserProfileData::userID);
        c.Field("isFriend", &GcUserProfileData::isFriend);
        c.Field("image", &GcUserProfileData::image);
    }

    void GcAchievementDescriptionData::Bind(mrt::ClassBuilder<GcAchievementDescriptionData>& c)
    {
        c.Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier);
        c.Field("m_Title", &GcAchievementDescriptionData::m_Title);
        c.Field("m_Image", &GcAchievementDescriptionData::m_Image);
        c.Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription);
        c.Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription);
        c.Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden);
        c.Field("m_Points", &GcAchievementDescriptionData::m_Points);
    }

    void GcAchievementData::Bind(mrt::ClassBuilder<GcAchievementData>& c)
    {
        c.Field("m_Identifier", &GcAchievementData::m_Identifier);
        c.Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted);
        c.Field("m_Completed", &GcAchievementData::m_Completed);
        c.Field("m_Hidden", &GcAchievementData::m_Hidden);
        c.Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
    }

    void GcScoreData::Bind(mrt::ClassBuilder<GcScoreData>& c)
    {
        c.Field("m_Category", &GcScoreData::m_Category);
        c.Field("m_ValueLow", &GcScoreData::m_ValueLow);
        c.Field("m_ValueHigh", &GcScoreData::m_ValueHigh);
        c.Field("m_Date", &GcScoreData::m_Date);
        c.Field("m_FormattedValue", &GcScoreData::m_FormattedValue);
        c.Field("m_PlayerID", &GcScoreData::m_PlayerID);
        c.Field("m_Rank", &GcScoreData::m_Rank);
    }

    namespace
    {
        // Requires the exact class T, since the static_cast below does no check itself. The
        // returned reference points into the box, so it must not outlive it; the callers here
        // convert the record within the same expression.
        template <class T> const T& Unboxed(const mrt::Ref<mrt::Object>& boxed)
        {
            if (!boxed)
                mrt::Throw<mrt::NullReferenceException>();
            if (boxed->GetClass() != mrt::TypeOf<T>::Get())
                mrt::Throw<mrt::InvalidCastException>();
            return static_cast<const mrt::Box<T>*>(boxed.Get())->value;
        }

        // Converts in order into a new array of the same length, and an empty input gives an empty
        // array. One null or wrongly typed element throws out of the loop, so no partial result is
        // returned.
        mrt::Ref<ScoreArray> ToScores(const mrt::Ref<GcScoreDataArray>& datas)
        {
            if (!datas)
                mrt::Throw<mrt::NullReferenceException>();
            auto scores = ScoreArray::New(datas->Length());
            for (int32_t i = 0; i < datas->Length(); ++i)
                (*scores)[i] = Unboxed<GcScoreData>((*datas)[i]).ToScore();
            return scores;
        }
    }

    // ---- GcLeaderboard ----

    void GcLeaderboard::SetScores(const mrt::Ref<GcScoreDataArray>& scoreDatas)
    {
        // Without a target leaderboard the data is ignored before conversion, so even a null array
        // raises nothing. With one, ToScores throws on null.
        if (m_GenericLeaderboard)
            m_GenericLeaderboard->SetScores(ToScores(scoreDatas));
    }

    void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
    {
        if (m_GenericLeaderboard)
            m_GenericLeaderboard->SetLocalUserScore(scoreData.ToScore());
    }

    void GcLeaderboard::SetMaxRange(uint32_t maxRange)
    {
        if (m_GenericLeaderboard)
            m_GenericLeaderboard->SetMaxRange(maxRange);
    }

    void GcLeaderboard::SetTitle(const mrt::Ref<mrt::String>& title)
    {
        if (m_GenericLeaderboard)
            m_GenericLeaderboard->SetTitle(title);
    }

    // Starts the load with this object as the receiver and keeps the returned handle. Loading and
    // Dispose work on that handle, so it has to be stored before either is of use.
    void GcLeaderboard::Internal_LoadScores(const mrt::Ref<mrt::String>& id, int32_t from, int32_t count, const mrt::Ref<StringArray>& userIDs,
                                            int32_t userScope, int32_t timeScope, const mrt::Ref<BoolCallback>& callback)
    {
        m_InternalLeaderboard =
            icall::GcLeaderboard::GcLeaderboard_LoadScores(this, id.Get(), from, count, userIDs.Get(), userScope, timeScope, callback.Get());
    }

    bool GcLeaderboard::Loading() { return icall::GcLeaderboard::GcLeaderboard_Loading(m_InternalLeaderboard); }

    // Can be called repeatedly: the handle is cleared after release, so a second call returns
    // early and the engine is not asked to dispose of it twice.
    void GcLeaderboard::Dispose()
    {
        if (m_InternalLeaderboard == nullptr)
            return;
        icall::GcLeaderboard::GcLeaderboard_Dispose(m_InternalLeaderboard);
        m_InternalLeaderboard = nullptr;
    }

    // Besides the fields, this exposes the setters that fill the wrapped leaderboard, so they can
    // be reached by name.
    void GcLeaderboard::Bind(mrt::ClassBuilder<GcLeaderboard>& c)
    {
        c.Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard);
        c.Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard);
        c.Method("SetScores", &GcLeaderboard::SetScores);
        c.Method("SetLocalScore", &GcLeaderboard::SetLocalScore);
        c.Method("SetMaxRange", &GcLeaderboard::SetMaxRange);
        c.Method("SetTitle", &GcLeaderboard::SetTitle);
        c.Method("Loading", &GcLeaderboard::Loading);
        c.Method("Dispose", &GcLeaderboard::Dispose);
    }

    // ---- the platform ----

    void GameCenterPlatform::ResetState()
    {
        // The caches start as empty arrays, not null, because TriggerUsersCallbackWrapper passes
        // its cache on unchecked and SetAchievementDescription throws on a null one. Running this
        // again drops the local user and any waiting callbacks.
        s_AuthenticateCallback = nullptr;
        s_AchievementDescriptionCache = AchievementDescriptionArray::New(0);
        s_FriendsCache = UserProfileArray::New(0);
        s_UsersCache = UserProfileArray::New(0);
        s_ResetAchievementsCallback = nullptr;
        s_LocalUserInstance = nullptr;
        // LoadScores and GetLoading use this list without a null check, so it must exist before
        // either is called.
        s_LeaderboardLoads = mrt::New<mrt::List<mrt::Ref<GcLeaderboard>>>();
    }

    // Creates the user on first access. Its data is fetched from the engine only while the
    // platform reports a login and the id is still the placeholder; once a real id is set, later
    // reads return the cached object without refreshing it.
    mrt::Ref<LocalUser> GameCenterPlatform::get_localUser()
    {
        if (!s_LocalUserInstance)
            s_LocalUserInstance = mrt::New<LocalUser>();
        if (icall::GameCenterPlatform::GetAuthenticated() && mrt::String::Equals(s_LocalUserInstance->get_id(), mrt::Str(kPlaceholderUserID)))
            PopulateLocalUser();
        return s_LocalUserInstance;
    }

    // Reads the flag on the cached user, not the engine directly, though get_localUser may refresh
    // that user first. A failure is logged here, so callers need only report it to their callback.
    bool GameCenterPlatform::VerifyAuthentication()
    {
        if (get_localUser()->get_authenticated())
            return true;
        Debug::Log(mrt::Str(kMustAuthenticate));
        return false;
    }

    // The user argument is ignored. The callback is stored before the engine call so that it is in
    // place however soon the answer comes. There is one slot, so a second call before the answer
    // replaces the first callback.
    void GameCenterPlatform::Authenticate(const mrt::Ref<LocalUser>&, const mrt::Ref<AuthenticateCallback>& callback)
    {
        s_AuthenticateCallback = callback;
        icall::GameCenterPlatform::Authenticate();
    }

    void GameCenterPlatform::Authenticate(const mrt::Ref<LocalUser>& user, const mrt::Ref<BoolCallback>& callback)
    {
        // The error text is dropped; a null callback fails when the answer comes.
        mrt::Ref<BoolCallback> wrapped = callback;
        ISocialPlatform& self = *this;
        // The lambda holds its own reference to the callback, because it runs from the engine's
        // answer, when this method may long have returned. Passing an AuthenticateCallback selects
        // the other overload, so this does not recurse.
        self.Authenticate(user, AuthenticateCallback::FromCallable([wrapped](bool success, mrt::Ref<mrt::String>) {
            if (!wrapped)
                mrt::Throw<mrt::NullReferenceException>();
            wrapped->Invoke(success);
        }));
    }

    // Without a login the callback gets false immediately, before this method returns, and the
    // engine is not called. The other guarded loads follow the same pattern, so callers must be
    // ready for a callback that runs inside the call.
    void GameCenterPlatform::LoadFriends(const mrt::Ref<LocalUser>&, const mrt::Ref<BoolCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(false);
            return;
        }
        icall::GameCenterPlatform::LoadFriends(callback.Get());
    }

    // Failure is reported as an empty array, not null, so the receiver cannot tell a missing login
    // from an empty list by the result alone.
    void GameCenterPlatform::LoadAchievementDescriptions(const mrt::Ref<DescriptionsCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(AchievementDescriptionArray::New(0));
            return;
        }
        icall::GameCenterPlatform::InternalLoadAchievementDescriptions(callback.Get());
    }

    // The progress value is passed on unchanged; no range is enforced here.
    void GameCenterPlatform::ReportProgress(const mrt::Ref<mrt::String>& id, double progress, const mrt::Ref<BoolCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(false);
            return;
        }
        icall::GameCenterPlatform::InternalReportProgress(id.Get(), progress, callback.Get());
    }

    void GameCenterPlatform::LoadAchievements(const mrt::Ref<AchievementsCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(AchievementArray::New(0));
            return;
        }
        icall::GameCenterPlatform::InternalLoadAchievements(callback.Get());
    }

    // The score travels as a single 64-bit value in this direction, while loaded scores come back
    // in two halves that GcScoreData::ToScore joins.
    void GameCenterPlatform::ReportScore(int64_t score, const mrt::Ref<mrt::String>& board, const mrt::Ref<BoolCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(false);
            return;
        }
        icall::GameCenterPlatform::InternalReportScore(score, board.Get(), callback.Get());
    }

    void GameCenterPlatform::LoadScores(const mrt::Ref<mrt::String>& category, const mrt::Ref<ScoresCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(ScoreArray::New(0));
            return;
        }
        icall::GameCenterPlatform::InternalLoadScores(category.Get(), callback.Get());
    }

    // The login check comes before the type check, so a board of the wrong class throws
    // InvalidCastException only when the user is authenticated.
    void GameCenterPlatform::LoadScores(const mrt::Ref<mrt::Object>& board, const mrt::Ref<BoolCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(false);
            return;
        }
        mrt::Ref<Leaderboard> leaderboard = mrt::As<Leaderboard>(board);
        if (!leaderboard)
            mrt::Throw<mrt::InvalidCastException>();
        auto load = mrt::New<GcLeaderboard>(leaderboard);
        // Added before the load starts, so GetLoading can already find the loader while the engine
        // works on it.
        s_LeaderboardLoads->Add(load);
        // An empty filter is turned into null, so the engine sees the same argument whether the
        // filter is empty or absent.
        mrt::Ref<StringArray> filter = leaderboard->GetUserFilter();
        if (filter && filter->Length() == 0)
            filter = nullptr;
        load->Internal_LoadScores(leaderboard->get_id(), leaderboard->get_range().from, leaderboard->get_range().count, filter,
                                  static_cast<int32_t>(leaderboard->get_userScope()), static_cast<int32_t>(leaderboard->get_timeScope()), callback);
    }

    // Searches the loaders in the order they were added, and the first that contains the board
    // answers. The cast sits inside the loop, so with no loads recorded a board of the wrong class
    // yields false instead of an exception.
    bool GameCenterPlatform::GetLoading(const mrt::Ref<mrt::Object>& board)
    {
        if (!VerifyAuthentication())
            return false;
        for (int32_t i = 0; i < s_LeaderboardLoads->Count(); ++i)
        {
            mrt::Ref<Leaderboard> leaderboard = mrt::As<Leaderboard>(board);
            if (!leaderboard)
                mrt::Throw<mrt::InvalidCastException>();
            if ((*s_LeaderboardLoads)[i]->Contains(leaderboard))
                return (*s_LeaderboardLoads)[i]->Loading();
        }
        return false;
    }

    // Without a login the only effect is the log line from VerifyAuthentication; there is no
    // callback to tell the caller.
    void GameCenterPlatform::ShowAchievementsUI()
    {
        if (VerifyAuthentication())
            icall::GameCenterPlatform::Internal_ShowAchievementsUI();
    }

    void GameCenterPlatform::ShowLeaderboardUI()
    {
        if (VerifyAuthentication())
            icall::GameCenterPlatform::Internal_ShowLeaderboardUI();
    }

    void GameCenterPlatform::LoadUsers(const mrt::Ref<StringArray>& userIDs, const mrt::Ref<UsersCallback>& callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback)
                callback->Invoke(UserProfileArray::New(0));
            return;
        }
        icall::GameCenterPlatform::Internal_LoadUsers(userIDs.Get(), callback.Get());
    }

    // Does not check for a login. The callback waits in a static slot, since the engine call takes
    // no callback argument; TriggerResetAchievementCallback reads it from there.
    void GameCenterPlatform::ResetAllAchievements(const mrt::Ref<BoolCallback>& callback)
    {
        s_ResetAchievementsCallback = callback;
        icall::GameCenterPlatform::ResetAllAchievements();
    }

    void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value) { icall::GameCenterPlatform::ShowDefaultAchievementBanner(value); }

    // Unlike the overload without arguments, this one goes straight to the engine with no login
    // check.
    void GameCenterPlatform::ShowLeaderboardUI(const mrt::Ref<mrt::String>& leaderboardID, TimeScope timeScope)
    {
        icall::GameCenterPlatform::ShowSpecificLeaderboardUI(leaderboardID.Get(), static_cast<int32_t>(timeScope));
    }

    // ---- called by the engine ----

    void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, const mrt::Ref<mrt::String>& error)
    {
        // The user is refreshed first, so the callback already sees the new login state. This
        // happens even when no callback is waiting.
        PopulateLocalUser();
        if (s_AuthenticateCallback)
        {
            // The slot is emptied before the callback runs, so a callback that calls Authenticate
            // again can store a new one without it being wiped afterwards. The local reference
            // keeps the current callback alive meanwhile.
            mrt::Ref<AuthenticateCallback> callback = s_AuthenticateCallback;
            s_AuthenticateCallback = nullptr;
            callback->Invoke(result == 1, error);
        }
    }

    // Updates the existing object in place, so references handed out earlier by get_localUser show
    // the new values too.
    void GameCenterPlatform::PopulateLocalUser()
    {
        if (!s_LocalUserInstance)
            s_LocalUserInstance = mrt::New<LocalUser>();
        LocalUser& user = *s_LocalUserInstance;
        user.SetAuthenticated(icall::GameCenterPlatform::GetAuthenticated());
        user.SetUserName(icall::GameCenterPlatform::Internal_UserName());
        user.SetUserID(icall::GameCenterPlatform::Internal_UserID());
        user.SetUnderage(icall::GameCenterPlatform::GetIsUnderage());
        user.SetImage(mrt::As<Texture2D>(icall::GameCenterPlatform::GetUserImage()));
    }

    // Allocates only when the length differs. With 3 entries cached, size 3 keeps the same array
    // and its old entries until they are overwritten, while size 5 gives a new array.
    void GameCenterPlatform::ResizeCache(mrt::Ref<UserProfileArray>& array, int32_t size)
    {
        if (!array || array->Length() != size)
            array = UserProfileArray::New(size);
    }

    // Valid indexes run from 0 to Length - 1. Anything else is logged and dropped, so ClearFriends
    // or ClearUsers must have set the size first.
    void GameCenterPlatform::AddToArray(mrt::Ref<UserProfileArray>& array, const GcUserProfileData& data, int32_t index)
    {
        if (!array || index < 0 || index >= array->Length())
        {
            Debug::Log(mrt::Str(kUserDataIndex));
            return;
        }
        (*array)[index] = data.ToUserProfile();
    }

    void GameCenterPlatform::ClearFriends(int32_t size) { ResizeCache(s_FriendsCache, size); }
    // Replaces the whole profile in the slot, so an image set earlier through SetFriendImage is
    // lost; images have to follow their records.
    void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index) { AddToArray(s_FriendsCache, data, index); }
    void GameCenterPlatform::SetFriendImage(const mrt::Ref<Texture2D>& texture, int32_t index) { SafeSetUserImage(s_FriendsCache, texture, index); }

    // The friends are attached to the local user before the callback runs, so it can read them
    // there. This is done whatever the result is; only 1 counts as success.
    void GameCenterPlatform::TriggerFriendsCallbackWrapper(const mrt::Ref<BoolCallback>& callback, int32_t result)
    {
        if (s_FriendsCache)
        {
            if (!s_LocalUserInstance)
                s_LocalUserInstance = mrt::New<LocalUser>();
            s_LocalUserInstance->SetFriends(s_FriendsCache);
        }
        if (callback)
            callback->Invoke(result == 1);
    }

    void GameCenterPlatform::ClearUsers(int32_t size) { ResizeCache(s_UsersCache, size); }
    void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index) { AddToArray(s_UsersCache, data, index); }
    void GameCenterPlatform::SetUserImage(const mrt::Ref<Texture2D>& texture, int32_t index) { SafeSetUserImage(s_UsersCache, texture, index); }

    // Passes the shared cache as it stands, including slots that no SetUser call has filled.
    void GameCenterPlatform::TriggerUsersCallbackWrapper(const mrt::Ref<UsersCallback>& callback)
    {
        if (callback)
            callback->Invoke(s_UsersCache);
    }

    // An index outside the array is logged, but a slot with no profile yet is skipped silently, so
    // the image is dropped if it arrives before its record.
    void GameCenterPlatform::SafeSetUserImage(mrt::Ref<UserProfileArray>& array, const mrt::Ref<Texture2D>& texture, int32_t index)
    {
        if (!array || index < 0 || index >= array->Length())
        {
            Debug::Log(mrt::Str(kUserIndex));
            return;
        }
        if ((*array)[index])
            (*array)[index]->SetImage(texture);
    }

    void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
    {
        if (!s_AchievementDescriptionCache || s_AchievementDescriptionCache->Length() != size)
            s_AchievementDescriptionCache = AchievementDescriptionArray::New(size);
    }

    // Stricter than SetFriends and SetUser, which log a missing cache and carry on: here it
    // throws.
    void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
    {
        if (!s_AchievementDescriptionCache)
            mrt::Throw<mrt::NullReferenceException>();
        // Outside the cache the array raises the index error.
        (*s_AchievementDescriptionCache)[index] = data.ToAchievementDescription();
    }

    void GameCenterPlatform::SetAchievementDescriptionImage(const mrt::Ref<Texture2D>& texture, int32_t index)
    {
        if (!s_AchievementDescriptionCache || index < 0 || index >= s_AchievementDescriptionCache->Length())
        {
            Debug::Log(mrt::Str(kDescriptionIndex));
            return;
        }
        if ((*s_AchievementDescriptionCache)[index])
            (*s_AchievementDescriptionCache)[index]->SetImage(texture);
    }

    // An empty cache is logged but still delivered, so the caller gets an answer. A null cache
    // ends the call without one.
    void GameCenterPlatform::TriggerAchievementDescriptionCallback(const mrt::Ref<DescriptionsCallback>& callback)
    {
        if (!callback || !s_AchievementDescriptionCache)
            return;
        if (s_AchievementDescriptionCache->Length() == 0)
            Debug::Log(mrt::Str(kNoDescriptions));
        callback->Invoke(s_AchievementDescriptionCache);
    }

    // With no callback nothing is converted, so a null result goes unnoticed; with one, it throws.
    // The achievements go into a new array on each call instead of a shared cache.
    void GameCenterPlatform::AchievementCallbackWrapper(const mrt::Ref<AchievementsCallback>& callback, const mrt::Ref<GcAchievementDataArray>& result)
    {
        if (!callback)
            return;
        if (!result)
            mrt::Throw<mrt::NullReferenceException>();
        if (result->Length() == 0)
            Debug::Log(mrt::Str(kNoAchievements));
        auto achievements = AchievementArray::New(result->Length());
        for (int32_t i = 0; i < result->Length(); ++i)
            (*achievements)[i] = Unboxed<GcAchievementData>((*result)[i]).ToAchievement();
        callback->Invoke(achievements);
    }

    void GameCenterPlatform::ProgressCallbackWrapper(const mrt::Ref<BoolCallback>& callback, bool success)
    {
        if (callback)
            callback->Invoke(success);
    }

    void GameCenterPlatform::ScoreCallbackWrapper(const mrt::Ref<BoolCallback>& callback, bool success)
    {
        if (callback)
            callback->Invoke(success);
    }

    // Conversion happens only when someone is listening. A null result then throws from ToScores
    // before the callback is invoked.
    void GameCenterPlatform::ScoreLoaderCallbackWrapper(const mrt::Ref<ScoresCallback>& callback, const mrt::Ref<GcScoreDataArray>& result)
    {
        if (callback)
            callback->Invoke(ToScores(result));
    }

    // Carries only the outcome; the scores themselves are set on the board through GcLeaderboard's
    // setters.
    void GameCenterPlatform::LeaderboardCallbackWrapper(const mrt::Ref<BoolCallback>& callback, bool success)
    {
        if (callback)
            callback->Invoke(success);
    }

    // The slot is not cleared after the call, unlike the one for authentication, so the same
    // callback answers again until ResetAllAchievements or ResetState replaces it.
    void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
    {
        if (s_ResetAchievementsCallback)
            s_ResetAchievementsCallback->Invoke(result);
    }

    // Covers the methods the engine calls back, plus the helpers PopulateLocalUser and
    // SafeSetUserImage. The request methods are not listed.
    void GameCenterPlatform::Bind(mrt::ClassBuilder<GameCenterPlatform>& c)
    {
        c.Method("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper);
        c.Method("PopulateLocalUser", &GameCenterPlatform::PopulateLocalUser);
        c.Method("ClearFriends", &GameCenterPlatform::ClearFriends);
        c.Method("SetFriends", &GameCenterPlatform::SetFriends);
        c.Method("SetFriendImage", &GameCenterPlatform::SetFriendImage);
        c.Method("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper);
        c.Method("ClearUsers", &GameCenterPlatform::ClearUsers);
        c.Method("SetUser", &GameCenterPlatform::SetUser);
        c.Method("SetUserImage", &GameCenterPlatform::SetUserImage);
        c.Method("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper);
        c.Method("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions);
        c.Method("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription);
        c.Method("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage);
        c.Method("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback);
        c.Method("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper);
        c.Method("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper);
        c.Method("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper);
        c.Method("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper);
        c.Method("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper);
        c.Method("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback);
        c.Method("SafeSetUserImage", &GameCenterPlatform::SafeSetUserImage);
    }
}

namespace VezozEngine
{
    // The registered namespaces differ from the C++ ones: UserProfile, for example, lives in
    // SocialPlatforms here but is registered under Impl. ResetState comes last, as it creates
    // arrays and a list of classes registered above it.
    void RegisterGameCenterModuleClasses(mrt::Assembly& assembly)
    {
        assembly.Register<SocialPlatforms::Range>("VezozEngine.SocialPlatforms", "Range");
        assembly.Register<SocialPlatforms::UserProfile>("VezozEngine.SocialPlatforms.Impl", "UserProfile");
        assembly.Register<SocialPlatforms::LocalUser>("VezozEngine.SocialPlatforms.Impl", "LocalUser");
        assembly.Register<SocialPlatforms::Achievement>("VezozEngine.SocialPlatforms.Impl", "Achievement");
        assembly.Register<SocialPlatforms::AchievementDescription>("VezozEngine.SocialPlatforms.Impl", "AchievementDescription");
        assembly.Register<SocialPlatforms::Score>("VezozEngine.SocialPlatforms.Impl", "Score");
        assembly.Register<SocialPlatforms::Leaderboard>("VezozEngine.SocialPlatforms.Impl", "Leaderboard");
        assembly.Register<SocialPlatforms::GameCenter::GcUserProfileData>("VezozEngine.SocialPlatforms.GameCenter", "GcUserProfileData");
        assembly.Register<SocialPlatforms::GameCenter::GcAchievementDescriptionData>("VezozEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData");
        assembly.Register<SocialPlatforms::GameCenter::GcAchievementData>("VezozEngine.SocialPlatforms.GameCenter", "GcAchievementData");
        assembly.Register<SocialPlatforms::GameCenter::GcScoreData>("VezozEngine.SocialPlatforms.GameCenter", "GcScoreData");
        assembly.Register<SocialPlatforms::GameCenter::GcLeaderboard>("VezozEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
        assembly.Register<SocialPlatforms::GameCenter::GameCenterPlatform>("VezozEngine.SocialPlatforms.GameCenter", "GameCenterPlatform");
        // The platform's static initialiser.
        SocialPlatforms::GameCenter::GameCenterPlatform::ResetState();
    }
}

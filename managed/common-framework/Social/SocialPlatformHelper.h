#pragma once

// One place for a game's social-platform questions: whether the local
// player is signed in, who the friends are, and an event for sign-in
// results. Its own sign-in request does not sign in: the platform's sign-in
// belongs to the game's social service, so the request writes a notice and
// reports failure.

#include <mutex>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/GameCenter/GameCenterPlatform.h"

namespace TallowinCommonCore
{
    class SocialPlatformHelper final : public mrt::Object
    {
        MRT_CLASS(SocialPlatformHelper, mrt::Object)
    public:
        using AuthenticationHandler = mrt::Action<bool>;
        static constexpr const char* kRequestNotice = "SocialPlatformHelper: sign-in is asked of the game's social service, not of this helper";
        // Listed after the friends when the extra names are asked for.
        static constexpr const char* kExtraNames[2] = {"Tallowin Studio", "Guest Player"};

        // Safe against concurrent adds and removes (a short lock around the
        // chain's replacement).
        void add_AuthenticationChanged(const mrt::Ref<AuthenticationHandler>& handler);
        void remove_AuthenticationChanged(const mrt::Ref<AuthenticationHandler>& handler);

        void RequestAuthentication();
        void RaiseAuthenticationChanged(bool success);
        // Kept for platforms with more to do; nothing here.
        void RequestFriends() {}
        void ShowProfile() {}
        void SignOut() {}
        mrt::Ref<mrt::String> GetPlayerDisplayName() { return mrt::Str(""); }
        mrt::Ref<mrt::String> GetPlayerAvatarUrl() { return mrt::Str(""); }

        bool IsAuthenticated();
        mrt::Ref<VezozEngine::SocialPlatforms::UserProfileArray> GetFriends();
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> GetFriendNames(bool includeExtraNames = false);

        static mrt::Ref<Logger> Log();
        static void Bind(mrt::ClassBuilder<SocialPlatformHelper>& c);

    private:
        mrt::Ref<AuthenticationHandler> CurrentHandlers();
        std::mutex m_HandlersMutex;
        mrt::Ref<AuthenticationHandler> m_AuthenticationChanged;
    };

    void RegisterSocialClasses(mrt::Assembly& assembly);
}

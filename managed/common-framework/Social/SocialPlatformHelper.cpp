#include "managed/common-framework/Social/SocialPlatformHelper.h"

namespace TallowinCommonCore
{
    mrt::Ref<Logger> SocialPlatformHelper::Log()
    {
        static auto* s_Log = new mrt::Ref<Logger>(Logger::For<SocialPlatformHelper>());
        return *s_Log;
    }

    void SocialPlatformHelper::add_AuthenticationChanged(const mrt::Ref<AuthenticationHandler>& handler)
    {
        std::lock_guard<std::mutex> lock(m_HandlersMutex);
        m_AuthenticationChanged = AuthenticationHandler::Combine(m_AuthenticationChanged, handler);
    }

    void SocialPlatformHelper::remove_AuthenticationChanged(const mrt::Ref<AuthenticationHandler>& handler)
    {
        std::lock_guard<std::mutex> lock(m_HandlersMutex);
        m_AuthenticationChanged = AuthenticationHandler::Remove(m_AuthenticationChanged, handler);
    }

    mrt::Ref<SocialPlatformHelper::AuthenticationHandler> SocialPlatformHelper::CurrentHandlers()
    {
        std::lock_guard<std::mutex> lock(m_HandlersMutex);
        return m_AuthenticationChanged;
    }

    void SocialPlatformHelper::RequestAuthentication()
    {
        Log()->LogCategory8(mrt::Str(kRequestNotice));
        RaiseAuthenticationChanged(false);
    }

    void SocialPlatformHelper::RaiseAuthenticationChanged(bool success)
    {
        if (mrt::Ref<AuthenticationHandler> handlers = CurrentHandlers())
            handlers->Invoke(success);
    }

    bool SocialPlatformHelper::IsAuthenticated()
    {
        mrt::Ref<VezozEngine::SocialPlatforms::LocalUser> user = VezozEngine::SocialPlatforms::Social::get_localUser();
        if (!user)
            mrt::Throw<mrt::NullReferenceException>();
        return user->get_authenticated();
    }

    mrt::Ref<VezozEngine::SocialPlatforms::UserProfileArray> SocialPlatformHelper::GetFriends()
    {
        mrt::Ref<VezozEngine::SocialPlatforms::LocalUser> user = VezozEngine::SocialPlatforms::Social::get_localUser();
        if (!user)
            mrt::Throw<mrt::NullReferenceException>();
        return user->get_friends();
    }

    mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> SocialPlatformHelper::GetFriendNames(bool includeExtraNames)
    {
        auto names = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        mrt::Ref<VezozEngine::SocialPlatforms::UserProfileArray> friends = GetFriends();
        if (!friends)
            mrt::Throw<mrt::NullReferenceException>();
        for (const mrt::Ref<VezozEngine::SocialPlatforms::UserProfile>& profile : *friends)
        {
            if (!profile)
                mrt::Throw<mrt::NullReferenceException>();
            names->Add(profile->get_userName());
        }
        if (includeExtraNames)
            for (const char* extra : kExtraNames)
                names->Add(mrt::Str(extra));
        return names;
    }

    void SocialPlatformHelper::Bind(mrt::ClassBuilder<SocialPlatformHelper>&) {}

    void RegisterSocialClasses(mrt::Assembly& assembly) { assembly.Register<SocialPlatformHelper>("TallowinCommonCore", "SocialPlatformHelper"); }
}

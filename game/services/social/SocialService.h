#pragma once

// The social platform's sign-in and achievements as the game uses them
// (SocialService), its implementation over the platform seam
// (GameCenterService), the analytics door (AnalyticsEvents) and the store's
// review request and page (RateAppRequest, StoreReviewLink).

#include <memory>
#include <string>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "Platform/NativeServices/SocialPlatform.h"
#include "game/foundation/core/AchievementIdTable.h"
#include "game/plugin-helpers/NativeReview.h"
#include "game/model/root/AnalyticsService.h"
#include "managed/common-framework/Core/AnalyticsService.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    // The platform's social services: the engine's, or the native stand-in.
    using ISocialPlatform = nativeservices::SocialPlatform;

    class PlatformAchievement final : public mrt::Object
    {
        MRT_CLASS(PlatformAchievement, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        bool completed = false;
        mrt::Ref<mrt::String> get_id() const { return id; }
        void set_id(const mrt::Ref<mrt::String>& value) { id = value; }
        static void Bind(mrt::ClassBuilder<PlatformAchievement>& c);
    };

    class SocialService : public mrt::Object
    {
        MRT_CLASS(SocialService, mrt::Object)
    public:
        using Done = mrt::Function<void(bool)>;
        using Loaded = mrt::Function<void(mrt::Ref<mrt::List<mrt::Ref<PlatformAchievement>>>)>;
        virtual bool get_IsAuthenticated() = 0;
        virtual void Authenticate(const Done& done) = 0;
        virtual void ReportAchievement(const mrt::Ref<mrt::String>& gameId, const Done& done) = 0;
        virtual void RevealAchievement(const mrt::Ref<mrt::String>& gameId, const Done& done) = 0;
        virtual void LoadAchievements(const Loaded& done) = 0;
        virtual void ShowAchievements() = 0;
        virtual void ResetAchievements(const Done& done) = 0;
        virtual void NotSupported() = 0;
    };

    class GameCenterService final : public SocialService
    {
        MRT_CLASS(GameCenterService, SocialService)
    public:
        static constexpr const char* kReportFailed = "GameCenterService: could not report the achievement ";
        static constexpr const char* kRevealFailed = "GameCenterService: could not reveal the achievement ";
        static constexpr const char* kResetLine = "GameCenterService: resetting every achievement of the player";
        static constexpr const char* kNotSupported = "GameCenterService: the social platform does not support this";

        mrt::Ref<AchievementIdTable> idMap;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        // The installed platform when null.
        ISocialPlatform* platform = nullptr;

        bool get_IsAuthenticated() override;
        void Authenticate(const Done& done) override;
        void ReportAchievement(const mrt::Ref<mrt::String>& gameId, const Done& done) override;
        void RevealAchievement(const mrt::Ref<mrt::String>& gameId, const Done& done) override;
        void LoadAchievements(const Loaded& done) override;
        void ShowAchievements() override;
        void ResetAchievements(const Done& done) override;
        void NotSupported() override;

        static void Bind(mrt::ClassBuilder<GameCenterService>& c);

    private:
        ISocialPlatform* Platform() const;
        mrt::Ref<TallowinCommonCore::Logger> Log() const;
        mrt::Ref<AchievementIdTable> Map();
        void Report(const mrt::Ref<mrt::String>& gameId, double percent, const char* failedText, const Done& done);
    };

    // Every custom event of the game goes through Send.
    class AnalyticsEvents final : public mrt::Object
    {
        MRT_CLASS(AnalyticsEvents, mrt::Object)
    public:
        AnalyticsEvents();
        mrt::Ref<TallowinCommonCore::AnalyticsService> analyticsService;

        // The parameters' public properties become the event's texts.
        TallowinCommonCore::AnalyticsService::Result Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Object>& parameters);
        TallowinCommonCore::AnalyticsService::Result Send(const mrt::Ref<mrt::String>& eventName,
                                                          const mrt::Ref<TallowinCommonCore::AnalyticsParameters>& parameters);
        static void Bind(mrt::ClassBuilder<AnalyticsEvents>& c);
    };

    // The model's analytics seam, forwarded to AnalyticsEvents.
    class AnalyticsForwarder final : public IAnalyticsService
    {
        MRT_CLASS(AnalyticsForwarder, IAnalyticsService)
    public:
        // The page the local stand-in names for the player's data privacy
        // (a setting; a real back end names the player's own).
        static inline std::string privacyAddressSetting = "https://www.vezoz.example/privacy";
        mrt::Ref<AnalyticsEvents> events;
        void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) override;
        // Answers at once with the setting's address.
        void RequestPrivacyUrl(AddressDone done, AddressFailed failed) override;
        static void Bind(mrt::ClassBuilder<AnalyticsForwarder>& c);
    };

    class StoreReviewLink final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(StoreReviewLink, VezozEngine::MonoBehaviour)
    public:
        // The page's address: the rating prompt's store prefix, the id, its suffix.
        static constexpr const char* kOpenedLine = "StoreReviewLink: opened the store's review page";
        static constexpr const char* kRatedLine = "StoreReviewLink: the player rated the game";

        StoreReviewLink();
        mrt::Ref<mrt::String> AppStoreId;
        bool IsAvailable() const { return true; }
        void OpenReviewPage();
        void ReportRated();
        static void Bind(mrt::ClassBuilder<StoreReviewLink>& c);
    };

    // The behaviour declared beside the link; it has nothing of its own.
    class StoreReviewLinkMarker final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(StoreReviewLinkMarker, VezozEngine::MonoBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<StoreReviewLinkMarker>&) {}
    };

    void RegisterSocialServiceClasses(mrt::Assembly& assembly);
}

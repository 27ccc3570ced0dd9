/*
 * Carries achievement requests to the social platform, analytics events to the analytics service,
 * and rating requests to the store page. Achievement ids are translated at this border: the game's
 * ids become platform ids on the way out, and loaded ids are turned back before the caller sees
 * them. With no platform present, requests that take a callback still answer, with false or an
 * empty list, inside the call itself. Collaborators that were not injected are created on first
 * use or replaced by a default.
 */
#include "game/services/social/SocialService.h"

#include <utility>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "game/events/RatingPrompt.h"
#include "game/services/PlatformServices.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/ui/Utility/ObjectExtensions.h"

namespace Game
{
    void PlatformAchievement::Bind(mrt::ClassBuilder<PlatformAchievement>& c)
    {
        c.Field("id", &PlatformAchievement::id);
        c.Field("completed", &PlatformAchievement::completed);
    }

    // ---- GameCenterService ----

    ISocialPlatform* GameCenterService::Platform() const { return platform ? platform : PlatformServices::Social(); }

    mrt::Ref<TallowinCommonCore::Logger> GameCenterService::Log() const
    {
        // An injected logger wins; otherwise one shared default is used. It is allocated once and
        // not deleted, so it stays usable while other statics are destroyed at exit.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<GameCenterService>());
        return logger ? logger : *s_Log;
    }

    // Creates the table on first use when none was injected, so callers can use the result without
    // a null check.
    mrt::Ref<AchievementIdTable> GameCenterService::Map()
    {
        if (!idMap)
            idMap = mrt::New<AchievementIdTable>();
        return idMap;
    }

    // A missing platform reads as signed out.
    bool GameCenterService::get_IsAuthenticated()
    {
        ISocialPlatform* p = Platform();
        return p && p->IsAuthenticated();
    }

    void GameCenterService::Authenticate(const Done& done)
    {
        ISocialPlatform* p = Platform();
        if (!p)
        {
            if (done)
                done(false);
            return;
        }
        // Set before signing in, so the banner choice is already in place when the sign-in answer
        // arrives.
        p->SetShowDefaultAchievementBanner(true);
        p->Authenticate([done](bool ok) {
            if (done)
                done(ok);
        });
    }

    // The shared path of reporting and revealing, which differ only in the percent and the failure
    // text. A failure is logged before done hears of it, and done may be empty.
    void GameCenterService::Report(const mrt::Ref<mrt::String>& gameId, double percent, const char* failedText, const Done& done)
    {
        // The answer can come frames later, so it holds a reference that keeps this service alive
        // until then.
        mrt::Ref<GameCenterService> self(this);
        auto answer = [self, gameId, failedText, done](bool ok) {
            if (!ok)
                self->Log()->ErrorCategory8(mrt::Str(failedText) + gameId);
            if (done)
                done(ok);
        };
        ISocialPlatform* p = Platform();
        // Without a platform the same answer handler runs at once, so this case is logged like a
        // refused report.
        if (!p)
            return answer(false);
        p->ReportProgress(mrt::ToUtf8(Map()->ToPlatformId(gameId)), percent, answer);
    }

    void GameCenterService::ReportAchievement(const mrt::Ref<mrt::String>& gameId, const Done& done) { Report(gameId, 100.0, kReportFailed, done); }

    // Zero percent makes a hidden achievement visible on Game Center without granting any
    // progress.
    void GameCenterService::RevealAchievement(const mrt::Ref<mrt::String>& gameId, const Done& done) { Report(gameId, 0.0, kRevealFailed, done); }

    // The list handed to done is never null: no platform gives an empty one, so a caller cannot
    // tell that case from a platform that has no achievements to list.
    void GameCenterService::LoadAchievements(const Loaded& done)
    {
        mrt::Ref<GameCenterService> self(this);
        auto arrived = [self, done](std::vector<nativeservices::AchievementState> states) {
            auto list = mrt::New<mrt::List<mrt::Ref<PlatformAchievement>>>();
            for (const nativeservices::AchievementState& s : states)
            {
                auto entry = mrt::New<PlatformAchievement>();
                entry->id = mrt::String::FromUtf8(s.id);
                entry->completed = s.completed;
                list->Add(entry);
            }
            // In place: the manager sees only the game's ids.
            for (const mrt::Ref<PlatformAchievement>& entry : *list)
                entry->set_id(self->Map()->ToGameId(entry->get_id()));
            if (done)
                done(list);
        };
        ISocialPlatform* p = Platform();
        if (!p)
            return arrived({});
        p->LoadAchievements(arrived);
    }

    void GameCenterService::ShowAchievements()
    {
        if (ISocialPlatform* p = Platform())
            p->ShowAchievements();
    }

    void GameCenterService::ResetAchievements(const Done& done)
    {
        // Logged before the platform check, so the line records the request even when there is
        // nothing to reset.
        Log()->LogCategory8(mrt::Str(kResetLine));
        ISocialPlatform* p = Platform();
        if (!p)
        {
            if (done)
                done(false);
            return;
        }
        p->ResetAll([done](bool ok) {
            if (done)
                done(ok);
        });
    }

    void GameCenterService::NotSupported() { Log()->ErrorCategory8(mrt::Str(kNotSupported)); }

    void GameCenterService::Bind(mrt::ClassBuilder<GameCenterService>& c)
    {
        // Both fields may still be null when the object was built without injection; Map and Log
        // cover that. The platform field is not bound here, and Platform falls back to the shared
        // one when it is null.
        c.Field("idMap", &GameCenterService::idMap).Attr<injection::InjectAttribute>();
        c.Field("logger", &GameCenterService::logger).Attr<injection::InjectAttribute>();
    }

    // ---- analytics ----

    AnalyticsEvents::AnalyticsEvents() : analyticsService(mrt::New<TallowinCommonCore::AnalyticsService>()) {}

    TallowinCommonCore::AnalyticsService::Result AnalyticsEvents::Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Object>& parameters)
    {
        // Null parameters are passed on as null, not as an empty set.
        return Send(eventName, parameters ? VezozEngine::UI::ObjectExtensions::ToPropertyDictionary(parameters) : nullptr);
    }

    TallowinCommonCore::AnalyticsService::Result AnalyticsEvents::Send(const mrt::Ref<mrt::String>& eventName,
                                                                       const mrt::Ref<TallowinCommonCore::AnalyticsParameters>& parameters)
    {
        return analyticsService->SendEvent(eventName, parameters);
    }

    void AnalyticsEvents::Bind(mrt::ClassBuilder<AnalyticsEvents>& c)
    {
        // Bound without the inject attribute, since the constructor already creates the service.
        c.Field("analyticsService", &AnalyticsEvents::analyticsService);
    }

    void AnalyticsForwarder::Send(const mrt::Ref<mrt::String>& eventName,
                                  const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters)
    {
        if (!events)
            events = mrt::New<AnalyticsEvents>();
        // Stays null when no parameters were given, while an empty dictionary gives an empty set.
        // Values are sent as text, so a boxed 3 goes out as "3"; a null value keeps its key with a
        // null text.
        mrt::Ref<TallowinCommonCore::AnalyticsParameters> texts;
        if (parameters)
        {
            texts = mrt::New<TallowinCommonCore::AnalyticsParameters>();
            for (const auto& entry : *parameters)
                texts->Set(entry.Key, entry.Value ? entry.Value->ToString() : nullptr);
        }
        events->Send(eventName, texts);
    }

    // Answers inside the call and runs at most one of the two callbacks.
    void AnalyticsForwarder::RequestPrivacyUrl(AddressDone done, AddressFailed failed)
    {
        if (!privacyAddressSetting.empty() && done)
            done(mrt::Str(privacyAddressSetting));
        else if (failed)
            failed(mrt::Str(kNoPrivacyPage));
    }

    void AnalyticsForwarder::Bind(mrt::ClassBuilder<AnalyticsForwarder>& c)
    {
        c.Field("events", &AnalyticsForwarder::events).Attr<injection::InjectAttribute>();
    }

    // ---- the store ----

    StoreReviewLink::StoreReviewLink() : AppStoreId(mrt::New<RatingPrompt>()->AppId) {}

    // The address is the prefix, the app id and the suffix joined in that order. The log line
    // after it shows that the request was handed over, not that the page opened.
    void StoreReviewLink::OpenReviewPage()
    {
        VezozEngine::Application::OpenURL(mrt::Str(RatingPrompt::kStoreUrlPrefix) + AppStoreId + mrt::Str(RatingPrompt::kStoreUrlSuffix));
        VezozEngine::Debug::Log(mrt::Str(kOpenedLine));
    }

    // Only writes a log line; no rating is stored or sent from here.
    void StoreReviewLink::ReportRated() { VezozEngine::Debug::Log(mrt::Str(kRatedLine)); }

    void StoreReviewLink::Bind(mrt::ClassBuilder<StoreReviewLink>& c) { c.Field("AppStoreId", &StoreReviewLink::AppStoreId); }

    // The registered names are literals, so a renamed C++ class keeps its old registered name
    // until the text here is changed too.
    void RegisterSocialServiceClasses(mrt::Assembly& a)
    {
        a.Register<PlatformAchievement>("Game", "PlatformAchievement");
        a.Register<SocialService>("Game", "SocialService").Abstract();
        a.Register<GameCenterService>("Game", "GameCenterService");
        a.Register<AnalyticsEvents>("Game", "AnalyticsEvents");
        a.Register<AnalyticsForwarder>("Game", "AnalyticsForwarder");
        a.Register<RateAppRequest>("Game", "RateAppRequest");
        a.Register<StoreReviewLink>("Game", "StoreReviewLink");
        a.Register<StoreReviewLinkMarker>("Game", "StoreReviewLinkMarker");
    }
}

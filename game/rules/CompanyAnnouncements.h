#pragma once

// Company notices that the flow raises: the end of the career period, the
// launch of an own platform, the opening notices of a new game, and the
// wording of the distance between two dates.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/NotificationType.h"

namespace Game
{
    class Company;
    class GameConfig;
    class GameDate;
    class MessageCatalog;
    class Platform;

    class CompanyAnnouncements final : public mrt::Object
    {
        MRT_CLASS(CompanyAnnouncements, mrt::Object)
    public:
        static constexpr const char16_t* kSharedNote = u"company notice";
        static constexpr const char16_t* kEndOfPeriodTextKey = u"end_of_period_text";
        // The sentence on the company's own platform still on the market
        // ({0} its name) and the title that stands in for a best game.
        static constexpr const char16_t* kEndOfPeriodPlatformKey = u"end_of_period_own_platform";
        static constexpr const char16_t* kEndOfPeriodNoGameKey = u"end_of_period_no_game";
        static constexpr const char16_t* kFollowUpHeaderKey = u"end_of_period_followup_header";
        static constexpr const char16_t* kFollowUpTextKey = u"end_of_period_followup_text";
        static constexpr const char16_t* kFollowUpEventId = u"end_of_period_followup";
        static constexpr const char16_t* kOwnPlatformHeaderKey = u"own_platform_header";
        static constexpr const char16_t* kOwnPlatformTextKey = u"own_platform_text";
        static constexpr const char16_t* kOwnPlatformTopKey = u"own_platform_top_generation";
        static constexpr double kFollowUpDelay = 0.35;
        static constexpr int32_t kSummaryType = NotificationType::News;
        static constexpr int32_t kFollowUpType = NotificationType::CatalogueNews;
        static constexpr int32_t kFollowUpVariant = 4;
        static constexpr int32_t kOwnPlatformType = NotificationType::PlatformNews;

        CompanyAnnouncements();
        ~CompanyAnnouncements() override;

        // Injected.
        mrt::Ref<MessageCatalog> messages;
        mrt::Ref<GameConfig> config;

        // The summary ({0} the first staff member, {1} the company, {2} its
        // best-ranked game, {3} the years played) and its follow-up, appended
        // to the scheduled list; timeScale is the running game's career
        // length factor.
        void AnnounceEndOfPeriod(Company* company, float timeScale);
        // Queued at once: the player sees the launch without delay.
        void AnnounceOwnPlatform(Company* company, const mrt::Ref<Platform>& platform);
        // The catalogue's welcome messages of a game started from the menu.
        void QueueOpeningNotices(Company* company);
        mrt::Ref<mrt::String> GetRelativeDateText(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to) const;

        static void Bind(mrt::ClassBuilder<CompanyAnnouncements>& c);
    };

    void RegisterCompanyAnnouncementsClasses(mrt::Assembly& assembly);
}

/*
 * Builds company notifications from localized texts and hands them to the company. The end of the
 * period goes to the scheduled list as a summary and a follow-up, while a platform launch goes
 * straight to the notification queue. Welcome messages and relative dates are passed on to the
 * injected message catalogue, which must be set before either is requested.
 */
#include "game/rules/CompanyAnnouncements.h"

#include "Platform/ManagedRuntime/MathLib.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    namespace
    {
        // Looks up the key under the one note shared by these notices.
        LocalText Text(const char16_t* key) { return LocalText::Lookup(mrt::String::New(key), mrt::String::New(CompanyAnnouncements::kSharedNote)); }
    }

    // Defined here, where MessageCatalog and GameConfig are complete types; the header only
    // declares them.
    CompanyAnnouncements::CompanyAnnouncements() = default;
    CompanyAnnouncements::~CompanyAnnouncements() = default;

    void CompanyAnnouncements::AnnounceEndOfPeriod(Company* company, float timeScale)
    {
        // A factor of 1.0 stands for 30 years. Fractions are dropped: 1.25 gives 37.5 and is shown
        // as 37.
        const int32_t years = static_cast<int32_t>(mrt::Math::Floor(static_cast<double>(timeScale) * 30.0));
        // The summary names the company's best-ranked game; a company that
        // never released one gets a stand-in title.
        const mrt::Ref<Company::Projects> ranked = company->GetGamesByRank();
        const LocalText bestGame = ranked->Count() > 0 ? LocalText((*ranked)[0]->name) : Text(kEndOfPeriodNoGameKey);
        LocalText text = LocalText::Format(Text(kEndOfPeriodTextKey), {company->FounderNameText(), company->name, bestGame, years});
        // Null when no platform matches, in which case the summary ends without this sentence.
        if (const mrt::Ref<Platform> own = company->AnyPlatformMatches())
            text = LocalText::Join({text, LocalText::Format(Text(kEndOfPeriodPlatformKey), {own->name})});
        auto summary = mrt::New<Notification>(MessageCatalog::GetNewsHeader(), text, mrt::String::New(Notification::kDefaultButtonKey));
        summary->type = kSummaryType;
        summary->highlight = true;
        company->scheduledNotifications->Add(summary);

        // Its header is the fixed text that opens the final score.
        auto followUp = mrt::New<Notification>(mrt::String::New(kFollowUpHeaderKey), Text(kFollowUpTextKey),
                                               mrt::String::New(Notification::kDefaultButtonKey), kFollowUpDelay);
        // Unlike the summary, the follow-up also carries an event id and a category.
        followUp->type = kFollowUpType;
        followUp->highlight = true;
        followUp->eventId = mrt::String::New(kFollowUpEventId);
        followUp->category = kFollowUpVariant;
        company->scheduledNotifications->Add(followUp);
    }

    void CompanyAnnouncements::AnnounceOwnPlatform(Company* company, const mrt::Ref<Platform>& platform)
    {
        // Outside the top generation this is an empty text, so the same template serves both cases
        // and its {1} simply vanishes.
        const LocalText generation = platform->IsTopGeneration ? Text(kOwnPlatformTopKey) : LocalText(mrt::String::Empty());
        auto notice = mrt::New<Notification>(
            Text(kOwnPlatformHeaderKey),
            LocalText::Format(Text(kOwnPlatformTextKey), {platform->name, generation, LocalText::TrimmedNumber(platform->QualityFactor)}),
            mrt::String::New(Notification::kDefaultButtonKey));
        notice->type = kOwnPlatformType;
        notice->icon = platform->IconName;
        company->notificationQueue->Add(notice);
    }

    void CompanyAnnouncements::QueueOpeningNotices(Company* company)
    {
        messages->ScheduleWelcomeMessages(company);
    }

    mrt::Ref<mrt::String> CompanyAnnouncements::GetRelativeDateText(const mrt::Ref<GameDate>& from, const mrt::Ref<GameDate>& to) const
    {
        return messages->GetRelativeDatePhrase(from, to);
    }

    void CompanyAnnouncements::Bind(mrt::ClassBuilder<CompanyAnnouncements>& c)
    {
        // The injector fills the fields marked with this attribute; nothing in this class assigns
        // them.
        c.Field("messages", &CompanyAnnouncements::messages).Attr<injection::InjectAttribute>();
        c.Field("config", &CompanyAnnouncements::config).Attr<injection::InjectAttribute>();
    }

    void RegisterCompanyAnnouncementsClasses(mrt::Assembly& a) { a.Register<CompanyAnnouncements>("Game", "CompanyAnnouncements"); }
}

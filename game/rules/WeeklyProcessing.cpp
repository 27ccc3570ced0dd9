// The weekly step of the rules service: monthly costs, the week's sales,
// the revenue share, the yearly mid-year event and the platforms that come
// and go.

#include "game/rules/WeeklyProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/rules/CompanyAnnouncements.h"
#include "game/rules/MarketTrend.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/rules/SalesSimulator.h"
#include "game/model/data/RulesSettings.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StepTiming.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/PlatformCatalog.h"

namespace Game
{
    namespace
    {
        // The shared note goes along with the key here, while Text below looks a key up without
        // one.
        LocalText Noted(const char16_t* key) { return LocalText::Lookup(mrt::String::New(key), mrt::String::New(WeeklyProcessor::kSharedNote)); }

        LocalText Text(const char16_t* key) { return LocalText::Lookup(mrt::String::New(key)); }

        mrt::Ref<mrt::String> DefaultButton() { return mrt::String::New(Notification::kDefaultButtonKey); }
    }

    mrt::Ref<IWeeklySales> WeeklyProcessor::WeekSales() const
    {
        // The lock yields a strong reference, so the simulation stays alive while the caller uses
        // it. A simulation that is gone counts the same as one never linked.
        if (mrt::Ref<SalesSimulator> simulation = Sales.Lock())
            return simulation;
        return WeeklySales;
    }

    // Runs one week in a fixed order: sales, first-of-month payments, revenue share, market trend,
    // mid-year event, platform news. The share is worked out from the cash moved by the steps
    // before it, so those must stay ahead of it. Week 0 or below reaches only the platform steps.
    void WeeklyProcessor::ProcessWeek(const mrt::Ref<Company>& company, mrt::Nullable<double> week)
    {
        // A passed week replaces the company's own for the date and the platform steps only; the
        // sales, the trend and the mid-year result are handed the company, not this number.
        const double a = week.hasValue ? week.value : company->week;
        CompanyProgress& progress = *company->progress;
        if (a > 0)
        {
            const mrt::Ref<GameDate> date = Company::WeeksToDate(a);

            const float timeScale = Director ? Director->GetTimeScaleFactor() : 1.0f;
            // With a factor of 1 the notice comes in year 31, the first above 30; with a factor of
            // 2 it comes in year 61.
            if (timeScale * 30.0f < static_cast<float>(date->year) && !progress.EndOfPeriodAnnounced)
            {
                if (mrt::Ref<CompanyAnnouncements> announcements = Announcements.Lock())
                    announcements->AnnounceEndOfPeriod(company.Get(), timeScale);
                // Set even when no announcements service is linked, so the notice is not tried
                // again every later week.
                progress.EndOfPeriodAnnounced = true;
            }

            // Taken before the sales so that the gain below is a net figure: the week's sales less
            // any monthly costs, licences and royalty.
            const double cashBefore = company->cash;
            const mrt::Ref<IWeeklySales> sales = WeekSales();
            {
                StepTiming::Scope step("ProcessWeek: sales");
                if (sales)
                    sales->ProcessWeek(company.Get());
            }

            // Payments fall in the first week of a month. The licences and the royalty need a
            // sales source; the monthly costs are paid without one.
            if (date->week == 1)
            {
                StepTiming::Scope step("ProcessWeek: monthly costs and licences");
                PayMonthlyCosts(company);
                if (sales)
                {
                    sales->PayEngineLicences(company.Get());
                    sales->PayPlatformRoyalty(company.Get());
                }
            }

            const double gain = company->cash - cashBefore;
            // A week that ends level or at a loss pays no share.
            if (progress.LevelChainOpen && progress.RevenueSharePercent >= 1 && gain > 0)
            {
                // The percentage applies to a fifth of the gain: for a gain of 1000 at 50 percent,
                // 1000 / 100 * 20 is 200 and half of that, 100, is taken. Even 100 percent costs
                // no more than 20 percent of the gain.
                const float share = static_cast<float>(progress.RevenueSharePercent) / 100.0f;
                company->AdjustCash(-(gain / 100.0 * 20.0) * static_cast<double>(share), Noted(kRevenueShareKey));
            }

            if (mrt::Ref<Game::MarketTrend> trend = MarketTrend.Lock())
            {
                StepTiming::Scope step("ProcessWeek: market trend");
                trend->UpdateWeekly(company.Get());
            }

            // Without settings the event counts as on. The switch holds back both the invitation
            // and the result.
            const bool eventOff = Settings && Settings->MidYearEventOff;
            // The event has two steps: month 5, week 1 invites or enters the company, and month 6,
            // week 2 resolves it if an offer value is present. The office level and the year are
            // checked for the first step only.
            if (company->officeLevel >= 2 && date->month == 5 && date->week == 1 && date->year >= 8 && !eventOff)
            {
                if (!progress.MidYearAutoEntry)
                {
                    // A stand is booked for one show: an invitation left
                    // unopened must not bring last year's booking back as
                    // this year's result.
                    company->officeOffer = mrt::Nullable<double>();
                    auto invitation = mrt::New<Notification>(mrt::String::New(kMidYearInvitationHeader));
                    invitation->type = NotificationType::YearlyEvent;
                    invitation->highlight = true;
                    company->scheduledNotifications->Add(invitation);
                }
                else
                {
                    mrt::Ref<EventOption> entry;
                    for (const mrt::Ref<EventOption>& option : *company->eventOptions)
                        if (option && option->Kind == EventOptionKind::MidYearEntry)
                        {
                            entry = option;
                            break;
                        }
                    // Cleared before the lookup's result is tested, so an automatic entry is good
                    // for one show even when its option is missing.
                    progress.MidYearAutoEntry = false;
                    if (!entry)
                        Log->Error(mrt::Str("WeeklyProcessor: the automatic mid-year entry has no event option of kind 4; the entry is skipped"));
                    else
                    {
                        // Having a value here is what lets the month 6 step run, and the value
                        // also weighs in the result. MidYearEntered then selects that result's
                        // type and wording.
                        company->officeOffer = entry->Value;
                        auto entered = mrt::New<Notification>(Noted(kMidYearEntryHeaderKey), Text(kMidYearEntryTextKey), DefaultButton());
                        entered->type = NotificationType::EventResult;
                        company->scheduledNotifications->Add(entered);
                        progress.MidYearEntered = true;
                    }
                }
            }
            else if (date->month == 6 && date->week == 2 && company->officeOffer.hasValue && !eventOff)
                ResolveMidYearEvent(company);

            StepTiming::Scope step("ProcessWeek: report");
            if (Reporter)
                Reporter->Report(Director ? mrt::Ref<mrt::Object>(Director) : nullptr, mrt::String::New(kWeekProcessedEvent));
        }

        // Also for week 0: the platforms of the first week join without news.
        StepTiming::Scope step("ProcessWeek: platform releases and ends");
        // Releases come before the end checks, so a platform that joins a list this week is
        // already seen by the two calls below.
        ReleasePlatforms(company, a);
        AnnouncePlatformEnds(company, company->ownPlatforms, a);
        AnnouncePlatformEnds(company, company->availablePlatforms, a);
    }

    void WeeklyProcessor::ReleasePlatforms(const mrt::Ref<Company>& company, double a)
    {
        // Only whole weeks count: 12.75 is handled as week 12, so a second call within the same
        // week matches the same platforms again.
        const double week = std::floor(a);
        // Every week: the catalogue's two lists are walked in place, as
        // nothing in the walk changes them, instead of a list of both made.
        for (const mrt::Ref<PlatformCatalog::Platforms>* listed : {&Platforms->PlatformsA, &Platforms->PlatformsB})
        {
            if (!*listed)
                continue;
            for (const mrt::Ref<Platform>& p : **listed)
            {
                // The tolerance is the smallest positive double, which makes this an equality test
                // in effect: in week 12 a release week of 12 passes and one of 11 does not. A week
                // that is passed over is not made up for later.
                if (!p || std::fabs(Platforms->GetReleaseWeek(p.Get()) - week) > std::numeric_limits<double>::denorm_min())
                    continue;
                // A platform without a price goes straight to the company's own list, a priced one
                // to the available list. The Contains test prevents a double entry, but the news
                // below is queued either way.
                const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& list = p->Price != 0 ? company->availablePlatforms : company->ownPlatforms;
                if (!list->Contains(p))
                    list->Add(p);
                if (week > 0)
                {
                    auto news = mrt::New<Notification>(Noted(kNewsHeaderKey), LocalText::Format(Text(kPlatformReleaseKey), {p->name, p->Maker}),
                                                       Text(kPlatformReleaseButtonKey));
                    // The icon is chosen for the company's own week, which can differ from the
                    // week passed to this step.
                    news->icon = Platforms->GetIconName(p.Get(), company->week);
                    news->type = NotificationType::PlatformNews;
                    company->notificationQueue->Add(news);
                    // One millisecond before the current game time, so the marker's time already
                    // lies in the past.
                    if (company->progress->PlatformReleaseMarker && Director)
                        company->progress->PlatformReleaseMarker->TimeMs = Director->GetGameTimeMs() - 1;
                }
            }
        }
    }

    // Announces only; the platform stays in its list. Both matches are exact: an end week of 60
    // gives the early notice in week 52, the farewell in week 60 and nothing in the weeks between.
    void WeeklyProcessor::AnnouncePlatformEnds(const mrt::Ref<Company>& company, const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& platforms, double week)
    {
        const double w = std::floor(week);
        for (const mrt::Ref<Platform>& p : *platforms)
        {
            if (!p)
                continue;
            const double e = Platforms->GetEndWeek(p.Get());
            if (e == w + 8)
            {
                auto soon = mrt::New<Notification>(Noted(kNewsHeaderKey), LocalText::Format(Text(kPlatformLeavingKey), {p->name}));
                soon->type = NotificationType::News;
                company->notificationQueue->Add(soon);
            }
            else if (e == w)
            {
                int32_t n = 0;
                double sales = 0;
                for (const mrt::Ref<GameProject>& g : *company->releasedGames)
                {
                    // Extensions are not counted. A game on several platforms adds all its units,
                    // so the sum is the total sales of these games and not the units sold on this
                    // platform.
                    if (!g || !g->platforms || !g->platforms->Contains(p) || (g->details && g->details->IsExtension))
                        continue;
                    ++n;
                    sales += g->unitsSold;
                }
                mrt::Ref<Notification> farewell;
                if (n == 0)
                    farewell = mrt::New<Notification>(Noted(kNewsHeaderKey), LocalText::Format(Text(kPlatformEndedKey), {p->name}));
                else
                {
                    farewell = mrt::New<Notification>(
                        Noted(kNewsHeaderKey),
                        LocalText::Format(Text(n == 1 ? kPlatformEndedOneKey : kPlatformEndedManyKey), {p->name, n, LocalText::ShortNumber(sales)}));
                    farewell->category = 5;
                }
                farewell->type = NotificationType::General;
                company->notificationQueue->Add(farewell);
            }
        }
    }

    void WeeklyProcessor::AdvanceNotificationDelays(const mrt::Ref<Company>& company)
    {
        // There is no lower limit: a delay of 0.4 is down to about zero after four calls and turns
        // negative if the notification stays in the list.
        for (const mrt::Ref<Notification>& n : *company->scheduledNotifications)
            if (n)
                n->delay -= 0.1;
    }

    double WeeklyProcessor::GetMonthlyCosts(const mrt::Ref<Company>& company)
    {
        // PayMonthlyCosts asks for this sum first, so without the table it fails before it takes
        // any money.
        if (!Offices)
            mrt::Throw<mrt::InvalidOperationException>("The monthly costs need the office table (settings/OfficeTable.json)");
        double cost = Offices->MonthlyCost(company->officeLevel, company->progress->OfficeCostReduced);
        // An unpaid member adds nothing, so every salary is added.
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member)
                cost += member->salary;
        return cost;
    }

    void WeeklyProcessor::PayMonthlyCosts(const mrt::Ref<Company>& company)
    {
        CompanyProgress& progress = *company->progress;
        const double cost = GetMonthlyCosts(company);
        // The office, salaries and lab costs make one entry, written after the
        // recurring charge's own.
        company->AdjustCash(-cost, nullptr);
        // The project bears the office and salary costs only; the recurring charge and the lab
        // costs below are not added to its total.
        if (company->currentProject)
            company->currentProject->totalCost += cost;

        // A third of the base, rounded down: a base of 100 takes 33. It carries its own label and
        // stays out of the combined entry.
        if (progress.RecurringChargeEnabled && !progress.RecurringChargePaused)
            company->AdjustCash(-std::floor(progress.RecurringChargeBase / 3), mrt::String::New(kRecurringChargeLabel));

        double extra = 0;
        // Below office level 4 the accrued amounts are left standing. Each is reset once charged,
        // so the next month does not take it again.
        if (company->officeLevel >= 4)
            for (double* accrued : {&progress.AccruedLabCostA, &progress.AccruedLabCostB})
                if (*accrued != 0)
                {
                    company->AdjustCash(-*accrued, nullptr);
                    extra += *accrued;
                    *accrued = 0;
                }

        // The cash has already moved above without a label; this names the sum. Costs of 5000 and
        // lab costs of 1200 make one entry of -6200.
        company->LogCashChange(-cost - extra, Noted(kMonthlyCostsKey));
    }

    // Needs an offer value, which ProcessWeek checks before the call. The value is left in place
    // afterwards; the next invitation clears it or the next automatic entry overwrites it.
    void WeeklyProcessor::ResolveMidYearEvent(const mrt::Ref<Company>& company)
    {
        CompanyProgress& progress = *company->progress;
        const int32_t year = company->get_CurrentDate()->year;
        // The ceiling for the year, which the result cannot exceed: year 10 gives 524876.
        const double c = std::floor(year * 47500.0 + 49876.0);
        const double base = std::floor(c * 0.005);
        const double audience = std::clamp(static_cast<double>(company->audience) / 500000.0, 0.0, 1.0);
        // In year 10, an audience of 250000 counts as 0.5 and adds 183706; an offer value of 1
        // adds 157462 and the base 2624, together 343792.
        const double audiencePart = std::floor(audience * c * 0.7);
        const double valuePart = std::floor(c * company->officeOffer.value * 0.3);
        // The three weights add up to 1.005, so a full audience with an offer value of 1 would
        // pass the ceiling without this clamp.
        const double amount = std::floor(std::clamp(base + audiencePart + valuePart, 0.0, c));
        const double ratio = amount / c;
        // A higher ratio gives a better place: 343792 of 524876 is about 0.655 and gives place 68.
        // Above 0.995 the difference turns positive, so the top ratios end at 0 or 1, and both
        // read as first place below.
        const double place = std::floor(std::fabs(ratio * 200 - 199));
        const double u = company->NextRandom() * 20 + 10 + ratio * 100;
        // Read before MidYearEntered is cleared further down, as both notifications need the same
        // type.
        const int32_t type = progress.MidYearEntered ? NotificationType::EventResult : NotificationType::YearlyEvent;

        // Two notifications go out. This one carries the amount and the bonus effect, with the
        // amount where the notice below has its button text; that notice carries the wording.
        auto result = mrt::New<Notification>(mrt::String::New(kMidYearResultHeader), mrt::String::New(u""),
                                             StaticHelpers::FormatArgs(mrt::Str("{0}"), {amount}), 0.0);
        result->type = type;
        result->highlight = true;
        result->AddProjectBonusEffect(std::floor(u));
        company->scheduledNotifications->Add(result);

        LocalText message;
        if (progress.MidYearEntered)
        {
            message = LocalText::Format(Text(kMidYearEnteredKey), {LocalText::TrimmedNumber(amount)});
            progress.MidYearEntered = false;
        }
        else
        {
            // The place is told only to a company that was not entered automatically. Places above
            // 100, reached at a ratio of 0.49 or less, read as unplaced.
            LocalText placeText;
            if (place > 100)
                placeText = Text(kMidYearUnplacedKey);
            else if (place == 0 || place == 1)
                placeText = Text(kMidYearFirstPlaceKey);
            else
                placeText = LocalText::Format(Text(kMidYearPlaceKey), {place});
            message = LocalText::Format(Text(kMidYearAmountKey), {LocalText::TrimmedNumber(amount)}) + LocalText(mrt::Str(" ")) + placeText;
        }
        auto notice = mrt::New<Notification>(Noted(kMidYearMessageHeaderKey), message, DefaultButton(), 0.4);
        notice->type = type;
        company->scheduledNotifications->Add(notice);
    }
}

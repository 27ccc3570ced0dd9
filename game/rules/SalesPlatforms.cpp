// The company's own platforms on sale, and the two monthly incomes.

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/SalesSeams.h"

namespace Game
{
    namespace
    {
        using PlatformList = mrt::List<mrt::Ref<Platform>>;
        // A missing id equals nothing, not even another missing id, so a platform without an id is
        // not matched by the searches below.
        bool SameId(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return a && b && mrt::String::Equals(a, b); }
    }

    // Puts a date on the same week scale as company->week, so the two can be compared directly.
    // Rules must be set before any method here that needs a release week.
    double SalesSimulator::WeeksOf(const mrt::Ref<GameDate>& date) { return Rules->GetWeeksOf(date, false); }

    // Returns a fresh list, empty when the company has no platforms, in the order of ownPlatforms.
    // The caller may change the list, but its entries are the company's own platform objects.
    mrt::Ref<PlatformList> SalesSimulator::GetCustomPlatformsOnSale(const mrt::Ref<Company>& company)
    {
        auto result = mrt::New<PlatformList>();
        if (!company->ownPlatforms)
            return result;
        // The fraction of the running week is dropped and the comparison is strict: with a release
        // in week 10, week 10.9 floors to 10 and is still too early, and sales start in week 11.
        const int32_t w = StaticHelpers::FloorToInt(company->week);
        for (const mrt::Ref<Platform>& p : *company->ownPlatforms)
            if (p && p->IsCustom && w > WeeksOf(p->ReleaseDate) && !p->Discontinued)
                result->Add(p);
        return result;
    }

    // Runs one week for one platform. It first books the revenue that the previous call left in
    // WeeklyRevenue, then works out the next one, so money reaches the company one call after it
    // was calculated. Booking must come first because the sales ceiling, the support and the new
    // revenue are all judged by the updated SalesTotal.
    void SalesSimulator::SimulatePlatformWeek(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform, int32_t w)
    {
        // Freezing lowers the potential to what has been sold, which makes the ceiling below equal
        // to SalesTotal and ends sales in this same call. Revenue still pending is paid first.
        // Discontinued then keeps the platform out of GetCustomPlatformsOnSale.
        if (platform->FreezeSize)
        {
            platform->StartSize = platform->SalesTotal / 50 / 1000000;
            platform->Discontinued = true;
        }
        if (!platform->SalesHistoryA)
            platform->SalesHistoryA = mrt::New<mrt::List<double>>();
        // StartSize counts millions of units and a unit brings 50, so a StartSize of 2 gives a
        // ceiling of 100,000,000.
        const double cap = platform->StartSize * 1000000 * 50;
        if (platform->WeeklyRevenue.HasValue())
        {
            const double r = platform->WeeklyRevenue.Value();
            platform->SalesTotal += r;
            platform->UnitCount += std::floor(r / 50);
            if (r != 0)
                company->AdjustCash(r, LocalText::Format(LocalText::Lookup(mrt::Str(kRevenueLabelKey)), {platform->name}));
            // Emptied once booked, so that the same revenue is not paid again if the call ends at
            // the ceiling below.
            platform->WeeklyRevenue = mrt::Nullable<double>();
        }
        // Rounding down absorbs the tiny error of dividing and multiplying StartSize again, which
        // could otherwise leave a frozen platform a hair under its ceiling.
        if (std::floor(cap) <= platform->SalesTotal)
        {
            if (Ui)
            {
                Ui->ShowEffectFor(platform->id, true);
                Ui->HighlightOnStage(platform.Get());
            }
            return;
        }
        // Support starts a week after sales do: with a release in week 10, sales begin in week 11
        // and the first support update comes in week 12.
        if (w > WeeksOf(platform->ReleaseDate) + 1)
            UpdatePlatformSupport(company, platform);
        // Still 0 when nothing has been booked yet, which is how the first sales week is
        // recognised further down.
        const double before = platform->SalesTotal;
        // The base is calculated before the boost is applied because it may itself raise
        // StartSize, and the boost's change is added on top of that.
        const double a = ComputePlatformWeeklyBase(company, platform);
        const double d = ComputePlatformChartBoost(company, platform);
        double e = 0;
        if (d != 0)
        {
            // The potential moves by the same amount as the extra sales, so a boost does not use
            // up later sales. With a = 20,000 and d = 0.5, e is 10,000 and StartSize grows by
            // 0.0002. A negative d shrinks both.
            e = std::floor(a * d);
            platform->StartSize += e / 50 / 1000000;
        }
        const double revenue = std::floor(a + e);
        if (revenue > 0)
        {
            // Left for the next call to book; the history receives it at once.
            platform->WeeklyRevenue = revenue;
            platform->SalesHistoryA->Add(revenue);
        }
        else
        {
            platform->WeeklyRevenue = mrt::Nullable<double>();
            platform->UnitCount = platform->SalesTotal / 50;
        }

        const mrt::Ref<SalesDisplayValues> values = SalesDisplayValues::OfPlatform(*platform, cap);
        if (before == 0)
        {
            platform->IsFirstSalesWeek = true;
            if (Ui)
                Ui->ShowValueEffect(values);
        }
        else
        {
            platform->IsFirstSalesWeek = false;
            if (Ui)
                Ui->ShowTextEffect(values);
        }
    }

    // Sells a share of what is left below the ceiling, so revenue fades as the platform fills its
    // market. The share factor c falls from 0.2 to 0.13 after ten weeks and to 0.1 after twenty.
    // With 60,000,000 left, c = 0.2 and a draw of 0.5, the result is 60,000,000 * 0.045 =
    // 2,700,000.
    double SalesSimulator::ComputePlatformWeeklyBase(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform)
    {
        const double rel = WeeksOf(platform->ReleaseDate);
        const double c = company->week < rel + 10 ? 0.2 : company->week < rel + 20 ? 0.13 : 0.1;
        const double cap = platform->StartSize * 1000000 * 50;
        const double x = (cap - platform->SalesTotal) * (0.15 * c + 0.15 * c * company->NextRandom());
        if (x >= 10000)
            return x;
        // Below 10,000 a small amount is drawn instead, which costs a second draw from the
        // company. As the ceiling rises by the same r, the gap to it is unchanged once r is
        // booked, so these small sales do not end the platform.
        const double r = 5000 * company->NextRandom() + 5000;
        // The potential grows so that the platform keeps selling a little.
        platform->StartSize = (cap + r) / 1000000 / 50;
        return r;
    }

    // Gives the factor by which the base is raised or lowered. The company's best placed game on
    // this platform counts, not the sum of its games: a previousFigure of 1 gives 1.0, 100 gives
    // 0.01, and 0 or anything above 100 gives nothing.
    double SalesSimulator::ComputePlatformChartBoost(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform)
    {
        double m = 0;
        const int32_t w = StaticHelpers::FloorToInt(company->week);
        for (const mrt::Ref<GameProject>& g : *company->releasedGames)
        {
            // Games released in the current week or no longer selling are passed over.
            if (!g || g->releaseWeek >= w || g->salesEnded || !g->platforms)
                continue;
            bool onPlatform = false;
            for (const mrt::Ref<Platform>& p : *g->platforms)
                onPlatform = onPlatform || (p && SameId(p->id, platform->id));
            const double pos = static_cast<double>(g->previousFigure);
            if (onPlatform && pos > 0 && pos <= 100)
                m = std::max(m, (101 - pos) / 100);
        }
        // A PriceFactor below 1 takes its shortfall off, at most 0.5: 0.8 takes off 0.2. A factor
        // above 1 changes nothing here.
        if (platform->PriceFactor - 1 < 0)
            m += std::clamp(platform->PriceFactor - 1, -0.5, 0.0);
        return m;
    }

    // Adds one step to the running support score and records the new total, not the step, in
    // SalesHistoryB. The step lies between 5 and 45 as long as the draw and QualityFactor stay
    // within 0 to 1.
    void SalesSimulator::UpdatePlatformSupport(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform)
    {
        if (!platform->SupportScore.HasValue())
        {
            platform->SupportReserve = 0;
            platform->SupportScore = 0.0;
            platform->SalesHistoryB = mrt::New<mrt::List<double>>();
        }
        // A platform can have a score but no history list, so the list is checked separately
        // before it is added to.
        if (!platform->SalesHistoryB)
            platform->SalesHistoryB = mrt::New<mrt::List<double>>();
        const double b = std::min(static_cast<double>(GetRecentPlatformUnits(platform)) * 32.5 / (platform->StartSize * 1000000) * 10, 45.0);
        // Higher quality makes the step smaller. With 100,000 recent units and a StartSize of 2, b
        // is 16.25; a draw of 0.5 and a quality of 0.5 take half of it, and 8.125 is floored to 8.
        const double step = std::max(5.0, std::floor(b - b * (0.4 * company->NextRandom() + 0.6 * platform->QualityFactor)));
        platform->SupportScore = platform->SupportScore.Value() + step;
        platform->SalesHistoryB->Add(platform->SupportScore.Value());
        if (Ui)
            Ui->ShowOnStage(platform.Get());
    }

    // Turns the latest weekly revenues into units at 50 each. With ten entries it adds indexes 9
    // down to 6; index 0 is not added, so a history with a single entry gives 0.
    int64_t SalesSimulator::GetRecentPlatformUnits(const mrt::Ref<Platform>& platform)
    {
        if (!platform->SalesHistoryA)
            return 0;
        const int32_t n = platform->SalesHistoryA->Count();
        double sum = 0;
        for (int32_t i = n - 1; i > std::max(n - 5, 0); --i)
            sum += (*platform->SalesHistoryA)[i];
        return static_cast<int64_t>(std::floor(sum / 50));
    }

    // Pays for one engine at most, however many hold the licence part: the one with the lowest
    // qualityTotal among those completed less than 96 weeks ago.
    void SalesSimulator::PayEngineLicences(const mrt::Ref<Company>& company)
    {
        if (!company->researchBundles)
            return;
        std::vector<mrt::Ref<ResearchBundle>> engines;
        for (const mrt::Ref<ResearchBundle>& e : *company->researchBundles)
        {
            if (!e || !e->items)
                continue;
            bool licensed = false;
            for (const mrt::Ref<ResearchItem>& part : *e->items)
                licensed = licensed || (part && SameId(part->Id, mrt::Str(kLicencePartId)));
            if (licensed)
                engines.push_back(e);
        }
        if (engines.empty())
            return;
        // The sort works on a local copy of the references, so the company's own order stays.
        // Being stable, it lets the earlier bundle win when qualities are equal.
        std::stable_sort(engines.begin(), engines.end(),
                         [](const mrt::Ref<ResearchBundle>& a, const mrt::Ref<ResearchBundle>& b) { return a->qualityTotal < b->qualityTotal; });
        mrt::Ref<ResearchBundle> paying;
        // An engine completed in week 100 can pay until just before week 196. The first match is
        // the lowest in quality because of the sort.
        for (const mrt::Ref<ResearchBundle>& e : engines)
            if (company->week < e->completedWeek + 96)
            {
                paying = e;
                break;
            }
        if (!paying)
            return;
        double amount = paying->cost / 12;
        mrt::Ref<PlatformList> market = Platforms ? Platforms->GetAvailablePlatforms(company.Get()) : nullptr;
        if (!market)
            market = mrt::New<PlatformList>();
        int32_t g = 0;
        bool any = false;
        // Looks for the newest generation among the platforms that are not custom. The first one
        // found sets g, so the starting 0 does not take part in the comparison.
        for (const mrt::Ref<Platform>& p : *market)
            if (p && !p->IsCustom)
            {
                g = any ? std::max(g, p->Generation) : p->Generation;
                any = true;
            }
        // Scales the amount by how the engine compares with that generation: 100,000 with a
        // quality of 3 and generation 4 pays 75,000. Without such a platform, or with generation
        // 0, which would divide by zero, the amount stays whole.
        if (any && g != 0)
            amount = amount * paying->qualityTotal / g;
        company->AdjustCash(amount, LocalText::Join({paying->name ? paying->name : mrt::Str(""),
                                                     LocalText::Lookup(mrt::Str(kLicenceLabelKey), mrt::Str(u"engine licence label"))}));
    }

    // Compares the designated platform with the custom ones by installed base and pays by the
    // market share of the largest. Other platforms on the market are ignored, even if they are
    // larger.
    void SalesSimulator::PayPlatformRoyalty(const mrt::Ref<Company>& company)
    {
        if (!company->progress->PlatformRoyaltyEnabled || !Platforms)
            return;
        mrt::Ref<PlatformList> list = Platforms->GetAvailablePlatforms(company.Get());
        if (!list)
            return;
        const mrt::Ref<mrt::String> designatedId = mrt::Str(PlatformCatalog::kLeadingPlatformId);
        // A month in which the designated platform is off the market compares
        // the custom platforms alone.
        bool found = false;
        double best = 0;
        mrt::Ref<mrt::String> bestId;
        // The designated platform is measured first, so with the strict comparison below a custom
        // platform must exceed it and a tie goes to the designated one.
        for (const mrt::Ref<Platform>& p : *list)
            if (p && SameId(p->id, designatedId))
            {
                best = Platforms->GetInstalledBase(p.Get(), company.Get(), true, company->week);
                bestId = p->id;
                found = true;
                break;
            }
        for (const mrt::Ref<Platform>& p : *list)
        {
            if (!p || !p->IsCustom)
                continue;
            const double u = Platforms->GetInstalledBase(p.Get(), company.Get(), true, company->week);
            // Without the designated platform the first custom one is taken whatever its base,
            // even 0, and later ones have to beat it.
            if (!found || u > best)
            {
                best = u;
                bestId = p->id;
                found = true;
            }
        }
        if (!found)
            return;
        mrt::Ref<Platform> leader;
        for (const mrt::Ref<Platform>& p : *list)
            if (p && SameId(p->id, bestId))
            {
                leader = p;
                break;
            }
        // The share is measured for the director's company when there is one, while the money goes
        // to the company passed in.
        mrt::Ref<Company> running = Director ? Director->GetCompany() : company;
        const double share = Platforms->GetMarketShare(leader.Get(), running ? running.Get() : company.Get());
        // The share is in percent: 25 pays 500,000.
        company->AdjustCash(share / 100 * 2000000, LocalText::Lookup(mrt::Str(kRoyaltyLabelKey), mrt::Str(StaticHelpers::kDefaultNote)));
    }
}

/*
 * Advances sales by one game week in two phases: a step first books the figures the previous step
 * left in weekRevenue, weekCost and weekExtra, then computes new ones into the same fields.
 * ProcessWeek folds extensions into their predecessors, then runs the games on sale and after them
 * the company's own platforms. For a game, unitsSold climbs towards unitsLimit, and reaching it
 * ends the sales unless the game is a service that has not been withdrawn. The size text picks
 * price, decay and chart length from small lookup methods. Random draws come from the company's
 * own generator, so their number and order influence later results.
 */
#include "game/rules/SalesSimulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Injection/Container.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/rules/MilestoneNotifier.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/rules/SalesSeams.h"

namespace Game
{
    namespace
    {
        using Projects = mrt::List<mrt::Ref<GameProject>>;

        LocalText LocNote(const char16_t* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote)); }
        LocalText LocText(const char16_t* key) { return LocalText::Lookup(mrt::Str(key)); }
        // A null text matches nothing, so the size lookups below treat a game without a size like
        // one with an unknown size.
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* value) { return text && mrt::String::Equals(text, mrt::Str(value)); }
    }

    const std::array<int32_t, 6> SalesSimulator::GuardLevels = {2, 4, 6, 8, 10, 12};
    // Low scores lose the most of their first units; a guard that fits the
    // year keeps most of them.
    const std::array<double, 10> SalesSimulator::LossByScoreA = {0.9, 0.85, 0.8, 0.7, 0.6, 0.5, 0.4, 0.35, 0.3, 0.25};
    // With a rounded score of 7, index 6 applies: 0.4 of the first units are lost without a guard,
    // but 0.12 with a fitting one.
    const std::array<double, 10> SalesSimulator::LossByScoreB = {0.3, 0.28, 0.25, 0.2, 0.18, 0.15, 0.12, 0.1, 0.08, 0.05};

    void ReleaseLossRoll::Bind(mrt::ClassBuilder<ReleaseLossRoll>& c)
    {
        c.Field("HasGuard", &ReleaseLossRoll::HasGuard);
        c.Field("Fraction", &ReleaseLossRoll::Fraction);
    }

    // Ui gets a NoSalesDisplay and Log a logger here. The other members wait for injection, which
    // is why the weekly code tests Director, Messages and Tutorial before using them.
    SalesSimulator::SalesSimulator() : Ui(mrt::New<NoSalesDisplay>()), Log(TallowinCommonCore::Logger::For<SalesSimulator>()) {}
    SalesSimulator::~SalesSimulator() = default;

    int32_t SalesSimulator::RandomSign(const mrt::Ref<Company>& company) { return StaticHelpers::RandomSignFrom(company->NextRandom()); }

    void SalesSimulator::Schedule(const mrt::Ref<Company>& company, const mrt::Ref<Notification>& n)
    {
        // The list is created with the first notification, so a company may arrive here without
        // one.
        if (!company->scheduledNotifications)
            company->scheduledNotifications = mrt::New<Company::Notifications>();
        company->scheduledNotifications->Add(n);
    }

    // ---- size table ----

    double SalesSimulator::GetUnitPrice(const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<mrt::String>& s = game->categoryText;
        if (Is(s, kSize1))
            return 7;
        if (Is(s, kSize2))
            return 11;
        if (Is(s, kSize3))
            return 14;
        if (Is(s, kSize4))
            return 18;
        // An unknown size is priced like the smallest. The result is never zero, which matters
        // because ComputeSalesScoreUnit passes it on as a unit, and BookLastWeek divides by the
        // game's salesScoreUnit.
        return 7;
    }

    int32_t SalesSimulator::GetChartWeeks(const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<mrt::String>& s = game->categoryText;
        if (Is(s, kSize1))
            return 10;
        if (Is(s, kSize2))
            return 15;
        if (Is(s, kSize3))
            return 20;
        if (Is(s, kSize4))
            return 25;
        if (Log)
            Log->Error(mrt::Str(kNoChartWeeksError));
        // Zero is a signal and not a length: SimulateGameWeek tests for it before dividing by the
        // chart weeks and takes the game off the chart.
        return 0;
    }

    double SalesSimulator::GetDecayFactor(const mrt::Ref<GameProject>& game)
    {
        // The factor scales the share of the remaining units sold in a week, so a lower value
        // makes a bigger game sell more slowly and for longer. The smallest size and unknown ones
        // keep 1.0.
        const mrt::Ref<mrt::String>& s = game->categoryText;
        if (Is(s, kSize2))
            return 0.75;
        if (Is(s, kSize3))
            return 0.65;
        if (Is(s, kSize4))
            return 0.5;
        return 1.0;
    }

    double SalesSimulator::GetSizeSalesFactor(const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<mrt::String>& s = game->categoryText;
        if (Is(s, kSize2))
            return 2;
        if (Is(s, kSize3))
            return 2.2;
        if (Is(s, kSize4))
            return 2.5;
        return 1;
    }

    int32_t SalesSimulator::SalesTarget(const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<mrt::String>& s = game->categoryText;
        if (Is(s, kSize2))
            return 100000;
        if (Is(s, kSize3))
            return 250000;
        if (Is(s, kSize4))
            return 1000000;
        return 1;
    }

    double SalesSimulator::ComputeSalesScoreUnit(GameProject* project) { return GetUnitPrice(mrt::Ref<GameProject>(project)); }

    // ---- weekly game sales ----

    void SalesSimulator::ProcessWeek(const mrt::Ref<Company>& company)
    {
        const int32_t w = StaticHelpers::FloorToInt(company->week);
        // Extensions have to be handled before GetGamesOnSale runs, because it skips games still
        // marked as extensions. One that loses its mark here is therefore picked up and sold in
        // this same step.
        std::vector<mrt::Ref<GameProject>> extensions;
        for (const mrt::Ref<GameProject>& g : *company->releasedGames)
            if (g && g->releaseWeek < w && !g->salesEnded && g->details->IsExtension)
                extensions.push_back(g);
        for (const mrt::Ref<GameProject>& x : extensions)
        {
            mrt::Ref<GameProject> p = company->FindGameById(x->predecessorId);
            if (!p)
            {
                // Without its predecessor an extension sells as a game of its own.
                x->details->IsExtension = false;
                continue;
            }
            p->figureA += x->figureA;
            // The chart entry is replaced, not added, and the base week moves to the extension's
            // release, so the predecessor's chart run starts afresh.
            p->figureC = x->figureC;
            p->details->ChartBaseWeek = static_cast<double>(x->releaseWeek);
            // The predecessor gains a tenth of its own limit plus the whole limit of the
            // extension. With limits of 1000 and 400 it gets floor(100 + 400) = 500 more and ends
            // at 1500.
            p->unitsLimit = p->unitsLimit + std::floor(0.1 * p->unitsLimit + x->unitsLimit);
            p->details->ExtensionPotential = x->unitsLimit;
            // Ending the extension's sales keeps the filter above from finding it next week and
            // adding its figures a second time.
            x->salesEnded = true;
        }
        const mrt::Ref<Projects> games = GetGamesOnSale(company);
        for (const mrt::Ref<GameProject>& g : *games)
            SimulateGameWeek(company, g, w);
        const mrt::Ref<mrt::List<mrt::Ref<Platform>>> platforms = GetCustomPlatformsOnSale(company);
        for (const mrt::Ref<Platform>& p : *platforms)
            SimulatePlatformWeek(company, p, w);
    }

    mrt::Ref<Projects> SalesSimulator::GetGamesOnSale(const mrt::Ref<Company>& company)
    {
        auto result = mrt::New<Projects>();
        const int32_t w = StaticHelpers::FloorToInt(company->week);
        // The strict comparison means a game released in the current week has its first sales step
        // in the following one.
        for (const mrt::Ref<GameProject>& g : *company->releasedGames)
            if (g && g->releaseWeek < w && !g->salesEnded && !g->details->IsExtension)
                result->Add(g);
        return result;
    }

    mrt::Ref<mrt::List<mrt::Ref<Platform>>> SalesSimulator::GetMarketPlatforms(const mrt::Ref<Company>& company)
    {
        auto result = mrt::New<mrt::List<mrt::Ref<Platform>>>();
        for (const mrt::Ref<Platform>& p : *company->availablePlatforms)
            if (p && !p->isRetired && !p->Discontinued)
                result->Add(p);
        return result;
    }

    // What the last step computed: revenue, running cost and fans are booked,
    // and the first sales week is reported.
    void SalesSimulator::BookLastWeek(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        // An empty weekRevenue means no week is waiting, as before the first computed one or after
        // one that earned nothing.
        if (!game->weekRevenue.HasValue())
            return;
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        const double r = game->weekRevenue.Value();
        // The old chart place is saved before SimulateGameWeek computes a new one, so the report
        // below shows the place belonging to the week being booked.
        game->previousFigure = game->currentFigure;
        game->figureB += game->weekExtra.HasValue() ? game->weekExtra.Value() : 0.0;
        // The term value was multiplied into the revenue, and dividing by it restores the full
        // units. With 1000 units and a term of 0.5 the company is paid 500, yet unitsSold rises by
        // 1000, so the term does not stretch the sales period.
        const double base = rec->ProjectTermValue.HasValue() ? r / rec->ProjectTermValue.Value() : r;
        game->unitsSold += base;
        game->salesScore += std::floor(base / game->salesScoreUnit);
        if (r != 0)
        {
            company->AdjustCash(r, LocalText::Format(LocText(kRevenueLabelKey), {game->name}));
            game->totalRevenue += std::floor(r);
        }
        if (game->weekCost.HasValue() && game->weekCost.Value() != 0)
        {
            const double c = game->weekCost.Value();
            company->AdjustCash(-c, LocalText::Format(LocText(kRunningCostLabelKey), {game->name}));
            game->totalCost += std::floor(c);
        }
        // Breaking even counts as profitable. If no running cost was computed, the flag becomes
        // false.
        if (rec->IsServiceGame)
            rec->ProfitableThisWeek = game->weekRevenue.HasValue() && game->weekCost.HasValue() && game->weekCost.Value() <= game->weekRevenue.Value();
        if (game->weekExtra.HasValue() && game->weekExtra.Value() != 0)
        {
            const double f = std::floor(game->weekExtra.Value());
            // The audience is tested before this week's fans are added, since the note is meant
            // for the step from zero.
            if (f > 0 && company->audience == 0)
            {
                auto n = mrt::New<Notification>(LocNote(kFirstFansHeaderKey),
                                                LocalText::Format(LocText(kFirstFansTextKey), {game->name, LocalText::TrimmedNumber(f)}),
                                                LocText(kDefaultButtonKey), 0.2);
                n->type = NotificationType::General;
                n->category = 4;
                n->tag = mrt::Str(kFirstFansTag);
                Schedule(company, n);
            }
            company->AddAudienceChange(f);
        }
        // ShowWeekFigures set this flag when the week was computed, so the report appears one step
        // later, together with the money it describes.
        if (rec->IsFirstSalesWeek)
        {
            // The full report goes to a company with fewer than two released games, or when
            // counterE is above 9. Otherwise the message catalog, if there is one, supplies a
            // reaction.
            if (company->releasedGames->Count() < 2 || game->counterE > 9)
            {
                LocalText text = LocalText::Format(LocText(kFirstWeekTextKey), {game->name, LocalText::TrimmedNumber(game->salesScore)});
                // A place of -1 means the game is not on the chart, so the line is added only for
                // a positive place.
                if (game->previousFigure > 0)
                    text = text + LocalText(mrt::Str(kLineSeparator)) + LocalText::Format(LocText(kChartLineKey), {game->previousFigure});
                auto n = mrt::New<Notification>(LocText(kFirstWeekHeaderKey), text, LocText(kDefaultButtonKey));
                n->type = NotificationType::General;
                n->tag = mrt::Str(kSalesReportTag);
                n->category = 4;
                Schedule(company, n);
            }
            else if (Messages)
                Messages->ScheduleSalesReaction(company.Get(), *game);
            if (rec->IsServiceGame && Tutorial)
                Tutorial->ShowHint(TutorialController::HintId(40), 0);
        }
        // Clearing both values stops the same week from being booked twice, as the check at the
        // top relies on weekRevenue being empty.
        game->weekExtra = mrt::Nullable<double>();
        game->weekRevenue = mrt::Nullable<double>();
    }

    void SalesSimulator::ShowWeekFigures(const mrt::Ref<GameProject>& game, double cumul)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        const mrt::Ref<SalesDisplayValues> values = SalesDisplayValues::OfGame(*game);
        // cumul is what had been sold before the week just computed, so zero identifies the first
        // sales week even though new revenue is already waiting.
        if (cumul == 0)
        {
            rec->IsFirstSalesWeek = true;
            if (Ui)
                Ui->ShowValueEffect(values);
        }
        else
        {
            rec->IsFirstSalesWeek = false;
            if (Ui)
                Ui->ShowTextEffect(values);
        }
    }

    void SalesSimulator::SimulateGameWeek(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game, int32_t w)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        // The limit is lowered before the waiting week is booked, so that week is still paid. With
        // 500 sold and 50 waiting, the limit becomes 500, booking brings the sales to 550, and the
        // check below ends them.
        if (rec->Withdrawn)
            game->unitsLimit = game->unitsSold;
        const int32_t chartWeeks = GetChartWeeks(game);

        // Booking has to come before unitsSold is read, or the end check and the new revenue would
        // both work from last week's total.
        BookLastWeek(company, game);

        const double cumul = game->unitsSold;
        // A running service goes on even with its limit used up, because
        // ComputeServiceWeeklyRevenue raises the limit again. Withdrawing it removes that
        // exception.
        if (game->unitsLimit <= cumul && !(rec->IsServiceGame && !rec->Withdrawn))
        {
            game->salesEnded = true;
            game->previousFigure = -1;
            if (Ui)
                Ui->ShowEffectFor(game->id, true);
            auto n = mrt::New<Notification>(
                LocNote(kEndOfSalesHeaderKey),
                LocalText::Format(LocText(kEndOfSalesTextKey),
                                  {game->name, LocalText::TrimmedNumber(game->salesScore), LocalText::TrimmedNumber(game->totalRevenue)}),
                LocText(kDefaultButtonKey));
            n->type = NotificationType::General;
            n->category = 5;
            Schedule(company, n);
            return;
        }

        // Next week's values.
        double bonus = 0;
        if (!rec->IsServiceGame)
        {
            const mrt::Nullable<double> ev = game->CheckSalesMilestones();
            // Half of the bonus is earned at once, while the whole of it widens the limit further
            // down. With a limit of 10000 and a milestone value of 0.5 the bonus is 1500: 750 go
            // into this week's revenue and the limit grows by 1500.
            if (ev.HasValue() && (ev.Value() > 0 || ev.Value() < 0))
                bonus = std::floor(game->unitsLimit * ev.Value() * 0.3);
        }
        const double a = rec->IsServiceGame ? ComputeServiceWeeklyRevenue(company, game) : ComputeWeeklyRevenue(company, game);
        // Fans arrive in proportion to the part of the limit sold: with figureA at 500, selling
        // 2000 of 10000 brings 100. For a service the limit has just been raised by the call
        // above, so the division uses the raised value.
        game->weekExtra = std::floor(game->figureA * (a / game->unitsLimit));
        double revenue = std::floor(0.5 * bonus + a);
        if (rec->ProjectTermValue.HasValue())
        {
            const double t = rec->ProjectTermValue.Value();
            revenue = std::floor(revenue * t);
            bonus = std::floor(bonus * t);
        }
        game->weekRevenue = revenue;
        if (rec->IsServiceGame)
        {
            if (!rec->RunningCostHistory)
                rec->RunningCostHistory = mrt::New<mrt::List<double>>();
            // The count is read before this week's cost is appended, so it is 0 in the first week.
            // With 20000 sold and a revenue of 10000, the cost is 300 + 3333 = 3633 at n = 0 and
            // 300 + 909 = 1209 at n = 2: the launch part fades quickly and the part for units sold
            // remains.
            const double n = rec->RunningCostHistory->Count();
            game->weekCost = std::floor((game->unitsSold + revenue) / 100) + std::floor(revenue / (n * n * n + 3));
        }
        if (revenue > 0)
        {
            if (rec->IsServiceGame)
                rec->RunningCostHistory->Add(game->weekCost.Value());
            game->salesHistory->Add(revenue);
            game->unitsLimit = std::floor(bonus) + game->unitsLimit;
        }
        else
        {
            // Nothing was earned, so nothing is left to book. Pulling the limit down to the units
            // sold lets the next step end the sales of a game that is not a running service.
            game->weekRevenue = mrt::Nullable<double>();
            game->weekCost = mrt::Nullable<double>();
            game->unitsLimit = game->unitsSold;
        }

        // A figureC of -1 marks a game that never charts, so its current place is left alone.
        if (game->figureC != -1)
        {
            if (chartWeeks == 0)
                game->currentFigure = -1;
            else
            {
                const double base = rec->ChartBaseWeek.HasValue() ? rec->ChartBaseWeek.Value() : static_cast<double>(game->releaseWeek);
                const double h = game->figureC;
                // The place worsens with age but never gets better than the entry place h.
                // Entering at 10 with 10 chart weeks, the game is still at 10 after one week, and
                // after five it wants 10 + 20 * (0.5 - 0.1) = 18.
                const double wanted = std::max(h, std::floor(h + 2 * h * ((w - base) / chartWeeks - 0.1)));
                const double p = Director ? Director->NextFreeNumber(game.Get(), wanted) : wanted;
                // Places beyond 100 are off the chart. The entry place in figureC stays, so the
                // place is computed anew each week.
                game->currentFigure = p > 100 ? -1 : static_cast<int64_t>(p);
            }
        }

        ShowWeekFigures(game, cumul);
    }

    double SalesSimulator::ComputeWeeklyRevenue(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const double remaining = game->unitsLimit - game->unitsSold;
        const double k = GetDecayFactor(game);
        const double q = remaining / game->unitsLimit;
        double d;
        // The share sold doubles once less than a tenth of the limit (times k) is left, and at a
        // hundredth or below the rest goes at once. Without that last case the remainder would
        // only shrink and the sales would tail off slowly. That case also takes no random number.
        if (q >= 0.1 * k)
            d = 0.2;
        else if (q > 0.01 * k)
            d = 0.4;
        else
            return remaining;
        // With 6000 of 10000 left, k = 1 and a draw of 0.5, the week sells 6000 * (0.2 + 0.1) =
        // 1800.
        return remaining * (k * d + k * company->NextRandom() * d);
    }

    double SalesSimulator::ComputeServiceWeeklyRevenue(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const double k = GetDecayFactor(game);
        const double x = (game->unitsLimit - game->unitsSold) * (0.05 * k + 0.05 * k * company->NextRandom());
        // A service earns at least 10000 a week before any term value. For x = 4000 the limit
        // rises by 12000 while 10000 are sold, so the remaining potential grows by 2000 instead of
        // running dry.
        if (x < 10000)
        {
            game->unitsLimit += 0.5 * x + 10000;
            return 10000;
        }
        // Half of what is sold flows back into the limit, so a service uses up its potential at
        // half speed: selling 20000 adds 10000.
        game->unitsLimit += 0.5 * x;
        return x;
    }

    void SalesSimulator::Bind(mrt::ClassBuilder<SalesSimulator>& c)
    {
        c.Field("Rules", &SalesSimulator::Rules).Attr<injection::InjectAttribute>();
        c.Field("Ui", &SalesSimulator::Ui).Attr<injection::InjectAttribute>();
        c.Field("Tutorial", &SalesSimulator::Tutorial).Attr<injection::InjectAttribute>();
        c.Field("Registry", &SalesSimulator::Registry).Attr<injection::InjectAttribute>();
        c.Field("RulesSettings", &SalesSimulator::RulesSettings).Attr<injection::InjectAttribute>();
        c.Field("Platforms", &SalesSimulator::Platforms).Attr<injection::InjectAttribute>();
        c.Field("Director", &SalesSimulator::Director).Attr<injection::InjectAttribute>();
        c.Field("Reporter", &SalesSimulator::Reporter).Attr<injection::InjectAttribute>();
        c.Field("Messages", &SalesSimulator::Messages).Attr<injection::InjectAttribute>();
        // Log carries no inject attribute, as the constructor has already filled it.
        c.Field("Log", &SalesSimulator::Log);
    }

    void RegisterSalesSimulatorClasses(mrt::Assembly& assembly)
    {
        RegisterSalesServicesClasses(assembly);
        assembly.Register<ReleaseLossRoll>("Game", "ReleaseLossRoll");
        // The class macro names only ISalesRules as the base, so the second interface has to be
        // declared here.
        assembly.Register<SalesSimulator>("Game", "SalesSimulator").Implements<IWeeklySales>();
        RegisterMilestoneNotifierClasses(assembly);
    }

    // RefTo yields a Ref, which selects the overload doing the work. Passing the raw pointer on
    // would make this method call itself.
    void SalesSimulator::ProcessWeek(Company* company) { ProcessWeek(mrt::RefTo(company)); }
    void SalesSimulator::PayEngineLicences(Company* company) { PayEngineLicences(mrt::RefTo(company)); }
    void SalesSimulator::PayPlatformRoyalty(Company* company) { PayPlatformRoyalty(mrt::RefTo(company)); }
}

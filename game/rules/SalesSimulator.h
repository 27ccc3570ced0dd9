#pragma once

// Released games and the company's own platforms earn the company its money
// here, week by week: a sales potential set at release is used up, the
// revenue computed in one weekly step is booked in the next, and the last
// small remainder ends the sales. Also the two monthly incomes (engine
// licences and the platform royalty).

#include <array>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/root/TutorialHints.h"
#include "game/rules/SalesSeams.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    class Company;
    class GameDataRegistry;
    class GameDate;
    class GameProject;
    class MessageCatalog;
    class OneTimeLog;
    class Platform;
    class PlatformCatalog;
    class ResearchItem;
    class RulesSettings;

    // What the release-loss roll decided.
    class ReleaseLossRoll final : public mrt::Object
    {
        MRT_CLASS(ReleaseLossRoll, mrt::Object)
    public:
        // The game has a guard item with a level.
        bool HasGuard = false;
        // 0 .. 0.98: the share of the first units lost.
        double Fraction = 0;
        static void Bind(mrt::ClassBuilder<ReleaseLossRoll>& c);
    };

    class SalesSimulator final : public ISalesRules, public IWeeklySales
    {
        MRT_CLASS(SalesSimulator, ISalesRules)
    public:
        // The four size texts, smallest first.
        static constexpr const char16_t* kSize1 = WeeklyProcessor::kSize1;
        static constexpr const char16_t* kSize2 = WeeklyProcessor::kSize2;
        static constexpr const char16_t* kSize3 = WeeklyProcessor::kSize3;
        static constexpr const char16_t* kSize4 = WeeklyProcessor::kSize4;
        // The feature category whose item guards a release against losses.
        static constexpr const char16_t* kGuardCategory = u"release_guard";
        static constexpr const char* kNoChartWeeksError = "SalesSimulator: the game's size text is none of the four; it gets no chart weeks";
        static constexpr const char* kReleaseEvent = "release sales set up";

        // Text keys.
        static constexpr const char16_t* kRevenueLabelKey = u"sales_revenue_label";
        static constexpr const char16_t* kRunningCostLabelKey = u"sales_running_cost_label";
        static constexpr const char16_t* kFirstFansHeaderKey = u"sales_first_fans_header";
        static constexpr const char16_t* kFirstFansTextKey = u"sales_first_fans_text";
        static constexpr const char16_t* kFirstFansTag = u"first_fans";
        static constexpr const char16_t* kFirstWeekHeaderKey = u"sales_first_week_header";
        static constexpr const char16_t* kFirstWeekTextKey = u"sales_first_week_text";
        static constexpr const char16_t* kChartLineKey = u"sales_chart_line";
        static constexpr const char16_t* kSalesReportTag = u"sales_report";
        static constexpr const char16_t* kEndOfSalesHeaderKey = u"sales_end_header";
        static constexpr const char16_t* kEndOfSalesTextKey = u"sales_end_text";
        static constexpr const char16_t* kDefaultButtonKey = u"notification_button_ok";
        static constexpr const char16_t* kLineSeparator = u"\n";
        static constexpr const char16_t* kFlopTextKey = u"sales_flop_text";
        static constexpr const char16_t* kFlopButtonKey = u"sales_flop_button";
        static constexpr const char16_t* kPressHeaderKey = u"press_header";
        static constexpr const char16_t* kLicenceLabelKey = u"engine_licence_label";
        static constexpr const char16_t* kRoyaltyLabelKey = u"platform_royalty_label";
        // The engine part that makes an engine earn licence fees.
        static constexpr const char16_t* kLicencePartId = u"engine_licensing";

        SalesSimulator();
        ~SalesSimulator() override;

        // Injected.
        mrt::Ref<WeeklyProcessor> Rules;
        mrt::Ref<ISalesDisplay> Ui;
        mrt::Ref<ITutorialHints> Tutorial;
        mrt::Ref<GameDataRegistry> Registry;
        mrt::Ref<Game::RulesSettings> RulesSettings;
        mrt::Ref<PlatformCatalog> Platforms;
        mrt::Ref<IGameSession> Director;
        mrt::Ref<OneTimeLog> Reporter;
        // What players say of a later game in its first week (may be null).
        mrt::Ref<MessageCatalog> Messages;
        mrt::Ref<TallowinCommonCore::Logger> Log;

        // Possible guard levels, in order.
        static const std::array<int32_t, 6> GuardLevels;
        // By rounded review score (index score - 1): the share of the first
        // units lost without a guard (A) and with a guard that fits the year (B).
        static const std::array<double, 10> LossByScoreA;
        static const std::array<double, 10> LossByScoreB;

        // ---- weekly game sales ----
        // Once per game week, before the monthly steps.
        void ProcessWeek(const mrt::Ref<Company>& company);
        // w: floor of the company's week.
        void SimulateGameWeek(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game, int32_t w);
        static mrt::Ref<mrt::List<mrt::Ref<GameProject>>> GetGamesOnSale(const mrt::Ref<Company>& company);
        // The platforms offered for a licence that are still on the market
        // (neither retired nor discontinued), in the company's order.
        static mrt::Ref<mrt::List<mrt::Ref<Platform>>> GetMarketPlatforms(const mrt::Ref<Company>& company);
        double GetUnitPrice(const mrt::Ref<GameProject>& game);
        int32_t GetChartWeeks(const mrt::Ref<GameProject>& game);
        static int32_t SalesTarget(const mrt::Ref<GameProject>& game);
        double GetSizeSalesFactor(const mrt::Ref<GameProject>& game);
        // The decay factor k of the game's size.
        double GetDecayFactor(const mrt::Ref<GameProject>& game);
        double ComputeWeeklyRevenue(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        // Also raises the game's potential.
        double ComputeServiceWeeklyRevenue(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        // The unit price again for a loaded game.
        double ComputeSalesScoreUnit(GameProject* project) override;

        // ---- release set-up ----
        void SetUpRelease(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        // Units per platform slot.
        std::array<double, 3> ComputeReleasePotentials(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game, int32_t year,
                                                       int64_t reach, double score);
        mrt::Ref<ReleaseLossRoll> RollReleaseLoss(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game, double score);
        // 1 .. 100, or -1: the game never charts.
        int32_t RollChartEntry(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        void ScheduleGuardPressNote(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        void ScheduleLossPressNote(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        LocalText PickCompanyLine(const mrt::Ref<Company>& company);
        LocalText PickGameLine(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        // The first feature of the guard category, or null.
        static mrt::Ref<ResearchItem> GetGuardItem(const mrt::Ref<GameProject>& game);

        // ---- own platforms and monthly incomes ----
        mrt::Ref<mrt::List<mrt::Ref<Platform>>> GetCustomPlatformsOnSale(const mrt::Ref<Company>& company);
        void SimulatePlatformWeek(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform, int32_t w);
        double ComputePlatformWeeklyBase(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform);
        double ComputePlatformChartBoost(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform);
        void UpdatePlatformSupport(const mrt::Ref<Company>& company, const mrt::Ref<Platform>& platform);
        int64_t GetRecentPlatformUnits(const mrt::Ref<Platform>& platform);
        // On week 1 of every month, in this order.
        void PayEngineLicences(const mrt::Ref<Company>& company);
        void PayPlatformRoyalty(const mrt::Ref<Company>& company);

        // ---- the week's sales interface ----
        // Defined beside the rest: the company is only declared here.
        void ProcessWeek(Company* company) override;
        void PayEngineLicences(Company* company) override;
        void PayPlatformRoyalty(Company* company) override;

        static void Bind(mrt::ClassBuilder<SalesSimulator>& c);

    private:
        double WeeksOf(const mrt::Ref<GameDate>& date);
        // +1 or -1 from the company's generator.
        static int32_t RandomSign(const mrt::Ref<Company>& company);
        void Schedule(const mrt::Ref<Company>& company, const mrt::Ref<class Notification>& n);
        // The parts of SimulateGameWeek: book what the last week computed, and
        // show the week's figures.
        void BookLastWeek(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game);
        void ShowWeekFigures(const mrt::Ref<GameProject>& game, double cumul);
    };

    void RegisterSalesSimulatorClasses(mrt::Assembly& assembly);
}

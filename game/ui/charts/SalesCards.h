#pragma once

// The weekly sales on the main screen's board: the first week of a game or
// platform makes its card (one week, or the whole history when it has
// more), every later week adds a column, the end of its sales takes the
// card away. A game started or loaded shows every entry still on the market.
// While the board is hidden (the title, a screen over the main screen) it
// hears nothing: when it shows again it shows what the company has then.
// The model's lists are never changed here: the board works on copies of the
// last weeks.

#include <map>
#include <string>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/rules/SalesSeams.h"
#include "game/ui/charts/GameCard.h"

namespace Game
{
    class Company;
    class RootPanelHost;
    class PlatformChartController;
    class PlatformSalesRecord;
    class SalesChartBoard;

    class SalesCardsAnswer final : public ISalesDisplay
    {
        MRT_CLASS(SalesCardsAnswer, ISalesDisplay)
    public:
        mrt::Ref<SalesChartBoard> board;

        void ShowValueEffect(const mrt::Ref<SalesDisplayValues>& values) override;
        void ShowTextEffect(const mrt::Ref<SalesDisplayValues>& values) override;
        void ShowEffectFor(const mrt::Ref<mrt::String>& id, bool animated) override;
        // An own platform's chart: a weekly support update adds its week
        // (the support reached, red), the support the lab turns into units
        // during the week lowers the week's remainder (green); the end of
        // its sales takes the chart away.
        void ShowOnStage(Platform* platform) override;
        void HighlightOnStage(Platform* platform) override;
        // The board empties, then shows each of the company's own platforms
        // on sale and each released game still selling, with its history.
        void ShowCompany(const Company& company);

        // The board's platform charts; none, no charts.
        mrt::Ref<PlatformChartController> charts;

        // The last weeks of a list the board may change: at most one more
        // than its window, a copy; null stays null.
        static mrt::Ref<mrt::List<double>> LastWeeks(const mrt::Ref<mrt::List<double>>& values);
        // The scene's board and its answer with the root's host.
        static void Register(RootPanelHost& host);
        // The registered answer shows the company, when the screen has one
        // and it is not the company shown last (a game started or loaded).
        static void ShowCompanyOnScreen(const mrt::Ref<Company>& company);

    private:
        // The board shows and its cards are the company's.
        bool ShowsCurrent();
        // The board shows the company when it shows next.
        void RefreshWhenShown();
        // A platform's chart record, made from its support history when its
        // chart is first fed, and how many weeks of that history it holds.
        struct ChartFeed
        {
            mrt::Ref<PlatformSalesRecord> record;
            int32_t weeksSeen = 0;
        };
        void FeedChart(const Platform& platform);
        void DropChart(const mrt::Ref<mrt::String>& id);
        std::map<std::string, ChartFeed> chartFeeds;
        mrt::WeakRef<Company> shown;
        bool stale = true;
    };

    // What a sales card's two buttons do in the running game: the first
    // takes a service game off the market or discontinues an own platform,
    // once the player confirms; the second analyses a released game with a
    // free member.
    class SalesCardActionsAnswer final : public ISalesCardActions
    {
        MRT_CLASS(SalesCardActionsAnswer, ISalesCardActions)
    public:
        bool IsFollowUpCandidate(GameProject* game) override;
        void StartFollowUp(const mrt::Ref<mrt::String>& id) override;
        void StartStaffFollowUp(const mrt::Ref<mrt::String>& id, Character* member, bool resume) override;
    };

    void RegisterSalesCardsClasses(mrt::Assembly& assembly);
}

/*
 * Gathers sales figures into one common shape for the display and describes the sales service
 * types to the managed runtime. OfGame and OfPlatform each fill a new SalesDisplayValues, so the
 * display handles games and platforms alike. Figures that a source does not supply keep the
 * defaults of the class. Bind exposes the fields by name, and the registration function enters the
 * types under "Game".
 */
#include "game/rules/SalesSeams.h"

#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"

namespace Game
{
    mrt::Ref<SalesDisplayValues> SalesDisplayValues::OfGame(const GameProject& game)
    {
        auto values = mrt::New<SalesDisplayValues>();
        values->id = game.id;
        values->name = game.name;
        // The names differ between the two sides: the game's unitsSold becomes cumulativeSales,
        // while unitsSold here is filled from salesScore.
        values->cumulativeSales = game.unitsSold;
        values->salesPotential = game.unitsLimit;
        values->unitsSold = game.salesScore;
        values->chartPosition = static_cast<double>(game.previousFigure);
        values->unitPrice = game.salesScoreUnit;
        values->revenueHistory = game.salesHistory;
        values->weeklyRevenue = game.weekRevenue;
        values->weeklyRunningCost = game.weekCost;
        // A game without details leaves the running cost history and the project term unset.
        if (const mrt::Ref<GameProjectDetails>& rec = game.details)
        {
            values->runningCostHistory = rec->RunningCostHistory;
            values->projectTermValue = rec->ProjectTermValue;
        }
        return values;
    }

    mrt::Ref<SalesDisplayValues> SalesDisplayValues::OfPlatform(const Platform& platform, double potential)
    {
        auto values = mrt::New<SalesDisplayValues>();
        values->id = platform.id;
        values->name = platform.name;
        values->cumulativeSales = platform.SalesTotal;
        values->salesPotential = potential;
        values->unitsSold = platform.UnitCount;
        // Platforms have no chart place, so -1 stands for none, and their unit price is fixed at
        // 50. Running costs and the project term stay unset.
        values->chartPosition = -1;
        values->unitPrice = 50;
        values->revenueHistory = platform.SalesHistoryA;
        values->weeklyRevenue = platform.WeeklyRevenue;
        return values;
    }

    void SalesDisplayValues::Bind(mrt::ClassBuilder<SalesDisplayValues>& c)
    {
        // Each string is the name reflection knows the field by, so a new field needs its own
        // entry here.
        c.Field("id", &SalesDisplayValues::id);
        c.Field("name", &SalesDisplayValues::name);
        c.Field("cumulativeSales", &SalesDisplayValues::cumulativeSales);
        c.Field("salesPotential", &SalesDisplayValues::salesPotential);
        c.Field("unitsSold", &SalesDisplayValues::unitsSold);
        c.Field("chartPosition", &SalesDisplayValues::chartPosition);
        c.Field("unitPrice", &SalesDisplayValues::unitPrice);
        c.Field("revenueHistory", &SalesDisplayValues::revenueHistory);
        c.Field("weeklyRevenue", &SalesDisplayValues::weeklyRevenue);
        c.Field("weeklyRunningCost", &SalesDisplayValues::weeklyRunningCost);
        c.Field("runningCostHistory", &SalesDisplayValues::runningCostHistory);
        c.Field("projectTermValue", &SalesDisplayValues::projectTermValue);
    }

    void RegisterSalesServicesClasses(mrt::Assembly& a)
    {
        a.Register<IWeeklySales>("Game", "IWeeklySales");
        a.Register<SalesDisplayValues>("Game", "SalesDisplayValues");
        a.Register<ISalesDisplay>("Game", "ISalesDisplay");
        a.Register<IProjectItemFit>("Game", "IProjectItemFit");
        a.Register<NoSalesDisplay>("Game", "NoSalesDisplay");
        a.Register<NoItemFit>("Game", "NoItemFit");
    }
}

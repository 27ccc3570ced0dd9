#include "game/rules/SalesSeams.h"

namespace Game
{
    void SalesDisplayValues::Bind(mrt::ClassBuilder<SalesDisplayValues>& c)
    {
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
        a.Register<IWeeklySales>("Game", "IWeeklySales").Abstract();
        a.Register<SalesDisplayValues>("Game", "SalesDisplayValues");
        a.Register<ISalesDisplay>("Game", "ISalesDisplay");
        a.Register<IProjectItemFit>("Game", "IProjectItemFit");
        a.Register<NoSalesDisplay>("Game", "NoSalesDisplay");
        a.Register<NoItemFit>("Game", "NoItemFit");
    }
}

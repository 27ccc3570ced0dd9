/*
 * Gathers the registrations of the chart classes into one call and passes the same assembly to
 * each, so a caller need not know which header declares which class.
 */
#include "game/ui/charts/ChartClasses.h"

#include "game/ui/charts/DisplayCheckStage.h"
#include "game/ui/charts/GameCard.h"
#include "game/ui/charts/PlatformChart.h"
#include "game/ui/charts/SalesCards.h"
#include "game/ui/charts/SalesChartBoard.h"

namespace Game
{
    void RegisterChartClasses(mrt::Assembly& assembly)
    {
        RegisterDisplayCheckStageClasses(assembly);
        RegisterGameCardClasses(assembly);
        RegisterPlatformChartClasses(assembly);
        RegisterSalesCardsClasses(assembly);
        RegisterSalesChartBoardClasses(assembly);
    }
}

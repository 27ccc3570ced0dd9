/*
 * Gives the reflection layer the field names of the market trend state and of the trend record it
 * refers to, and registers both classes in the given assembly under "Game", so that generic code
 * can reach them by name.
 */
#include "game/model/company/TrendState.h"

namespace Game
{
    void MarketTrendRecord::Bind(mrt::ClassBuilder<MarketTrendRecord>& c)
    {
        c.Field("Kind", &MarketTrendRecord::Kind);
        c.Field("GenreId", &MarketTrendRecord::GenreId);
        c.Field("DisplayText", &MarketTrendRecord::DisplayText);
        c.Field("TargetGroup", &MarketTrendRecord::TargetGroup);
        c.Field("Strength", &MarketTrendRecord::Strength);
    }

    void TrendState::Bind(mrt::ClassBuilder<TrendState>& c)
    {
        c.Field("NextChangeMs", &TrendState::NextChangeMs);
        c.Field("Current", &TrendState::Current);
    }

    void RegisterTrendStateClasses(mrt::Assembly& a)
    {
        a.Register<MarketTrendRecord>("Game", "MarketTrendRecord");
        a.Register<TrendState>("Game", "TrendState");
    }
}

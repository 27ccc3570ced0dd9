#pragma once

// The company's market trend, saved with its progress record: when the
// trend is drawn again and the trend that runs until then (none between
// trends).

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class MarketTrendRecord final : public mrt::Object
    {
        MRT_CLASS(MarketTrendRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> Kind;
        mrt::Ref<mrt::String> GenreId;
        mrt::Ref<mrt::String> DisplayText;
        mrt::Ref<mrt::String> TargetGroup;
        double Strength = 0;
        static void Bind(mrt::ClassBuilder<MarketTrendRecord>& c);
    };

    class TrendState final : public mrt::Object
    {
        MRT_CLASS(TrendState, mrt::Object)
    public:
        double NextChangeMs = 0;
        mrt::Ref<MarketTrendRecord> Current;
        static void Bind(mrt::ClassBuilder<TrendState>& c);
    };

    void RegisterTrendStateClasses(mrt::Assembly& assembly);
}

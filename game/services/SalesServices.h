#pragma once

// What the sales simulation reaches of the game's screens: the sales
// display of the main screen and the first-name pickers of the press notes.
// The defaults show nothing and pick empty names.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Platform;

    // One game's or platform's figures for the sales display.
    class SalesDisplayValues final : public mrt::Object
    {
        MRT_CLASS(SalesDisplayValues, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> name;
        double cumulativeSales = 0;
        double salesPotential = 0;
        double unitsSold = 0;
        double chartPosition = -1;
        double unitPrice = 0;
        mrt::Ref<mrt::List<double>> revenueHistory;
        mrt::Nullable<double> weeklyRevenue;
        mrt::Nullable<double> weeklyRunningCost;
        mrt::Ref<mrt::List<double>> runningCostHistory;
        mrt::Nullable<double> projectTermValue;
        static void Bind(mrt::ClassBuilder<SalesDisplayValues>& c);
    };

    // The game UI controller's sales display and name pickers.
    class ISalesDisplay : public mrt::Object
    {
        MRT_CLASS(ISalesDisplay, mrt::Object)
    public:
        // The first sales week: the display entry is made.
        virtual void ShowValueEffect(const mrt::Ref<SalesDisplayValues>&) {}
        // A later sales week: the entry is updated.
        virtual void ShowTextEffect(const mrt::Ref<SalesDisplayValues>&) {}
        // ended: the entry of the id goes.
        virtual void ShowEffectFor(const mrt::Ref<mrt::String>&, bool) {}
        virtual void ShowOnStage(Platform*) {}
        virtual void HighlightOnStage(Platform*) {}
        virtual mrt::Ref<mrt::String> RandomFirstName1() { return mrt::Str(""); }
        virtual mrt::Ref<mrt::String> RandomFirstName2() { return mrt::Str(""); }
    };

    class GameProject;
    class ResearchItem;

    // The development configuration's fit of a game's development item.
    class IProjectItemFit : public mrt::Object
    {
        MRT_CLASS(IProjectItemFit, mrt::Object)
    public:
        virtual double GetProjectItemFit(ResearchItem*, GameProject*) { return 0.0; }
    };

    class NoItemFit final : public IProjectItemFit
    {
        MRT_CLASS(NoItemFit, IProjectItemFit)
    };

    class NoSalesDisplay final : public ISalesDisplay
    {
        MRT_CLASS(NoSalesDisplay, ISalesDisplay)
    };

    void RegisterSalesServicesClasses(mrt::Assembly& assembly);
}

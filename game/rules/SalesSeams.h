#pragma once

// The sales display of the UI controller and the development configuration's
// item fit, as the sales simulation reaches them.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Company;
    class GameProject;
    class Platform;
    class ResearchItem;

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
        // A released game's figures as the weekly step hands them on.
        static mrt::Ref<SalesDisplayValues> OfGame(const GameProject& game);
        // A platform's figures; its units sell at the platform divisor.
        static mrt::Ref<SalesDisplayValues> OfPlatform(const Platform& platform, double potential);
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

    // The development configuration's fit of a game's development item.
    class IProjectItemFit : public mrt::Object
    {
        MRT_CLASS(IProjectItemFit, mrt::Object)
    public:
        virtual double GetProjectItemFit(ResearchItem*, GameProject*) { return 0.0; }
    };

    // The sales' own defaults, which the simulation and the milestone
    // notifier start with until the container gives them the screens' ones.
    class NoItemFit final : public IProjectItemFit
    {
        MRT_CLASS(NoItemFit, IProjectItemFit)
    };

    class NoSalesDisplay final : public ISalesDisplay
    {
        MRT_CLASS(NoSalesDisplay, ISalesDisplay)
    };

    // The weekly sales and the two monthly payments, the one way the week
    // reaches them: the sales simulation answers it, and so does whatever a
    // test puts in its place.
    class IWeeklySales
    {
    public:
        virtual ~IWeeklySales() = default;
        virtual void ProcessWeek(Company* company) = 0;
        virtual void PayEngineLicences(Company* company) = 0;
        virtual void PayPlatformRoyalty(Company* company) = 0;
    };

    void RegisterSalesServicesClasses(mrt::Assembly& assembly);
}

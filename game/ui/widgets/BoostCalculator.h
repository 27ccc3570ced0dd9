#pragma once

// The paid boosts of the game in development: a short list of offers, each
// with a price and the design and technology points it adds, scaled by the
// game's size. Applying one charges its price under its own cash-log label,
// adds the gain to the game, lets the status display count it up and notes
// the offer with the game.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Company;
    class GameProject;
    class IPriceFactors;

    class BoostOffer final : public mrt::Object
    {
        MRT_CLASS(BoostOffer, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        // Its localized text is the list's caption and the cash-log label.
        mrt::Ref<mrt::String> labelKey;
        mrt::Ref<mrt::String> get_Label() const;
        double price = 0;
        int32_t designPoints = 0;
        int32_t techPoints = 0;
        static void Bind(mrt::ClassBuilder<BoostOffer>& c);
    };

    class BoostCalculator final : public mrt::Object
    {
        MRT_CLASS(BoostCalculator, mrt::Object)
    public:
        using Offers = mrt::List<mrt::Ref<BoostOffer>>;
        // The game's tag that notes a bought offer: the prefix and the offer's id.
        static constexpr const char16_t* kBoughtTagPrefix = u"boost_bought_";

        BoostCalculator();

        mrt::Ref<Offers> offers;
        // The size factor of the gain; without one the root's weekly processor.
        mrt::Ref<IPriceFactors> factors;

        // The three offers of the game.
        static mrt::Ref<Offers> DefaultOffers();
        // The points the offer adds to the game: its own, times the game's size factor, floored.
        int32_t GainOf(int32_t points, GameProject* project) const;
        // False, and nothing changed, without a current game.
        bool ApplyBoost(Company* company, const mrt::Ref<BoostOffer>& offer);

        static void Bind(mrt::ClassBuilder<BoostCalculator>& c);
    };

    void RegisterBoostCalculatorClasses(mrt::Assembly& assembly);
}

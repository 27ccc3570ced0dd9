#pragma once

// The yearly games show as the company lives it: booking one of the four
// stands, and what the show's result figure does to the company (bonus
// points for the game in development, a sales boost for the games on sale
// and the platforms on the market, new fans). The booking and result screens
// call these, and so can anything else that books or resolves the show.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Company;
    class EventOption;
    class GameProject;
    class Platform;

    // The gains one show result brought, as the result screen presents them.
    struct YearlyEventGains
    {
        double bonusGain = 0;
        double fansGain = 0;
        // (d - 1) x 100 when something sells or a platform is on the market, else 0.
        double salesBoostPercent = 0;
    };

    struct YearlyEvent
    {
        using Offers = mrt::List<mrt::Ref<EventOption>>;
        using Games = mrt::List<mrt::Ref<GameProject>>;
        using Platforms = mrt::List<mrt::Ref<Platform>>;

        // The bonus points of one show never exceed this.
        static constexpr double kMaxBonus = 200;
        static constexpr const char* kNoOfferError = "YearlyEvent: no stand matches the booked value ";

        // The stands the booking lists: the company's (made and named first)
        // without those that have no description.
        static mrt::Ref<Offers> ListedOffers(const mrt::Ref<Company>& company);
        // Whether the cash covers the stand.
        static bool CanBook(const Company& company, const EventOption* offer);
        // Stores the stand's value as the booking and pays its price with the
        // stand's name in the cash log; false (and nothing changes) without a
        // stand or without the cash for it.
        static bool Book(Company& company, const mrt::Ref<EventOption>& offer);
        // The first stand whose value is the booked value; none (and the error
        // logged with the value) when there is none or nothing is booked.
        static mrt::Ref<EventOption> FindBookedOffer(const Company& company);
        // The result figure of the show's notification text; 0 when it is no number.
        static double ParseFigure(const mrt::Ref<mrt::String>& text);

        // The model changes of a result figure. m = figure / 1,000,000: the
        // current project gains min(200, floor(m x 200)) bonus points; each
        // game on sale has its pending week raised by d = 1 + m x 0.1 (or its
        // potential, when nothing is pending); each market platform grows by
        // m x 0.03; the fraction of d gives fans from a tenth of the audience.
        static YearlyEventGains ApplyEffects(Company& company, double figure, const Games& gamesOnSale, const Platforms& marketPlatforms);
        // The same on what the company has on sale and on the market this week,
        // as the result screen applies it when it opens.
        static YearlyEventGains ApplyResult(const mrt::Ref<Company>& company, double figure);
    };
}

/*
 * Turns the result figure of a yearly show into changes on the company, and handles the booking of
 * a stand before it. Booking runs from the filtered offer list through the cash check to a stored
 * value, and that value is later matched back to its offer. ParseFigure reduces the notification
 * text to a finite number. ApplyResult then collects the games and platforms concerned and hands
 * them to ApplyEffects, which makes the model changes and returns the gains for display.
 */
#include "game/rules/YearlyEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Platform/ManagedRuntime/Format.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/rules/SalesSimulator.h"

namespace Game
{
    mrt::Ref<YearlyEvent::Offers> YearlyEvent::ListedOffers(const mrt::Ref<Company>& company)
    {
        // The filter below reads the descriptions, so the texts must be refreshed first. The new
        // list shares the company's option objects.
        company->RefreshOfferTexts();
        auto listed = mrt::New<Offers>();
        for (const mrt::Ref<EventOption>& o : *company->eventOptions)
            if (o && o->description && o->description->Length() > 0)
                listed->Add(o);
        return listed;
    }

    bool YearlyEvent::CanBook(const Company& company, const EventOption* offer)
    {
        return offer && static_cast<double>(offer->price) <= company.cash;
    }

    bool YearlyEvent::Book(Company& company, const mrt::Ref<EventOption>& offer)
    {
        // CanBook also rejects a null offer, so the offer is dereferenced only after this test. A
        // price equal to the cash passes.
        if (!CanBook(company, offer.Get()))
            return false;
        company.officeOffer = offer->Value;
        company.AdjustCash(-static_cast<double>(offer->price), offer->name);
        return true;
    }

    mrt::Ref<EventOption> YearlyEvent::FindBookedOffer(const Company& company)
    {
        // With nothing booked the value is NaN, which fails every comparison below, so the search
        // falls through to the error.
        const double booked = company.officeOffer.HasValue() ? company.officeOffer.Value() : std::numeric_limits<double>::quiet_NaN();
        // The tolerance is the smallest positive double, so for ordinary values only equality
        // matches. The first match wins.
        for (const mrt::Ref<EventOption>& o : *company.eventOptions)
            if (o && std::fabs(o->Value - booked) <= std::numeric_limits<double>::denorm_min())
                return o;
        Company::Log()->Error(mrt::String::FromUtf8(std::string(kNoOfferError) +
                                                    (company.officeOffer.HasValue() ? mrt::ToUtf8(mrt::ToString(booked)) : std::string("(none)"))));
        return nullptr;
    }

    double YearlyEvent::ParseFigure(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            return 0;
        // Signs, group separators and exponents are taken, as in any number text.
        double figure = 0;
        // Infinity is refused as well as bad text, since it would spread through m into unitsLimit
        // and StartSize.
        if (!mrt::TryParseDouble(text->View(), figure) || !std::isfinite(figure))
            return 0;
        return figure;
    }

    YearlyEventGains YearlyEvent::ApplyEffects(Company& company, double figure, const Games& gamesOnSale, const Platforms& marketPlatforms)
    {
        YearlyEventGains gains;
        const double m = figure / 1000000.0;
        // A figure of 1,250,000 gives m = 1.25; trunc(250) is then capped to 200.
        const double bonus = std::min(kMaxBonus, std::trunc(m * 200));
        if (company.currentProject)
        {
            gains.bonusGain = bonus;
            company.currentProject->bonus += bonus;
        }
        const double d = 1 + m * 0.1;
        for (const mrt::Ref<GameProject>& g : gamesOnSale)
        {
            if (!g)
                continue;
            // With d = 1.125, a game without weekRevenue has unitsLimit multiplied by 1.125, while
            // one with 8,000 adds 1,000 to it.
            if (!g->weekRevenue.HasValue())
                g->unitsLimit *= d;
            else if (g->weekRevenue.Value() > 0)
                g->unitsLimit += (d - 1) * g->weekRevenue.Value();
            // This leaves a set 0, not an empty value, so another result applied before it changes
            // matches neither branch above.
            g->weekRevenue = 0.0;
        }
        for (const mrt::Ref<Platform>& p : marketPlatforms)
            if (p)
                p->StartSize += m * 0.03;
        // Only the fraction of d counts: 1.125 with an audience of 80,000 gives 1,000 fans, and a
        // d of exactly 2 gives none.
        const double fans = std::trunc((d - std::trunc(d)) * static_cast<double>(company.audience) / 10);
        if (fans > 0)
        {
            company.AddAudienceChange(fans);
            gains.fansGain = fans;
        }
        // Stored even without a current project, when the returned bonusGain stays 0.
        company.lastEventBonus = bonus;
        if (gamesOnSale.Count() > 0 || marketPlatforms.Count() > 0)
            gains.salesBoostPercent = (d - 1) * 100;
        return gains;
    }

    YearlyEventGains YearlyEvent::ApplyResult(const mrt::Ref<Company>& company, double figure)
    {
        // Not repeatable: each call with a nonzero figure adds to the company's totals again.
        return ApplyEffects(*company, figure, *SalesSimulator::GetGamesOnSale(company), *SalesSimulator::GetMarketPlatforms(company));
    }
}

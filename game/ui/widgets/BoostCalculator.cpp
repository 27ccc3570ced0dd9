/*
 * Turns a fixed table of offers into objects and applies a chosen one to the company's current
 * project. Each calculator builds its own list when constructed, and ApplyBoost takes one offer
 * with the company that pays. It charges the cash, scales the points through GainOf, adds them to
 * the project and reports the same gain to the status display. The price is charged as listed;
 * only the points are scaled.
 */
#include "game/ui/widgets/BoostCalculator.h"

#include <cmath>

#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/root/PriceFactors.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace
    {
        struct OfferRow
        {
            const char16_t* id;
            const char16_t* labelKey;
            double price;
            int32_t design;
            int32_t tech;
        };
        // Dearer offers give more for the money: the studio buys in help.
        constexpr OfferRow kOfferTable[] = {
            {u"boost_overtime", u"boost_overtime_label", 50000, 8, 8},
            {u"boost_freelancers", u"boost_freelancers_label", 150000, 20, 30},
            {u"boost_experts", u"boost_experts_label", 400000, 60, 60},
        };
    }

    mrt::Ref<mrt::String> BoostOffer::get_Label() const { return StaticHelpers::LocaGet(labelKey); }

    void BoostOffer::Bind(mrt::ClassBuilder<BoostOffer>& c)
    {
        c.Field("id", &BoostOffer::id);
        c.Field("labelKey", &BoostOffer::labelKey);
        c.Field("price", &BoostOffer::price);
        c.Field("designPoints", &BoostOffer::designPoints);
        c.Field("techPoints", &BoostOffer::techPoints);
    }

    BoostCalculator::BoostCalculator() : offers(DefaultOffers()) {}

    // Builds new offer objects on each call, so editing a price in one calculator's list leaves
    // the table and other calculators' lists alone.
    mrt::Ref<BoostCalculator::Offers> BoostCalculator::DefaultOffers()
    {
        auto list = mrt::New<Offers>();
        for (const OfferRow& row : kOfferTable)
        {
            auto offer = mrt::New<BoostOffer>();
            offer->id = mrt::Str(row.id);
            offer->labelKey = mrt::Str(row.labelKey);
            offer->price = row.price;
            offer->designPoints = row.design;
            offer->techPoints = row.tech;
            list->Add(offer);
        }
        return list;
    }

    // A factors object set on the calculator wins over the running game's. With neither, or
    // without a project, the factor is 1.0 and the points stay as they are. Flooring drops the
    // fraction: 8 points at a factor of 1.3 make 10.4, so the gain is 10.
    int32_t BoostCalculator::GainOf(int32_t points, GameProject* project) const
    {
        const mrt::Ref<IPriceFactors> source = factors ? factors : RunningGame::PriceFactors();
        const double factor = source && project ? source->GetFactorForText(project->categoryText) : 1.0;
        return static_cast<int32_t>(std::floor(points * factor));
    }

    bool BoostCalculator::ApplyBoost(Company* company, const mrt::Ref<BoostOffer>& offer)
    {
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (!project || !offer)
            return false;
        company->AdjustCash(-offer->price, offer->get_Label());
        const int32_t design = GainOf(offer->designPoints, project);
        const int32_t tech = GainOf(offer->techPoints, project);
        project->designPoints += design;
        project->techPoints += tech;
        if (const mrt::Ref<IPanelHost> panels = RunningGame::Panels())
            panels->GetPanel<ICompanyStatusDisplay>()->AnimateGain(design, tech);
        // The key carries the offer's id, such as boost_bought_boost_experts, so different offers
        // keep separate notes. A project without details or tags still gets its points, just no
        // note.
        if (project->details && project->details->tags)
            project->details->tags->Set(mrt::String::Concat(mrt::Str(kBoughtTagPrefix), offer->id), offer->id);
        return true;
    }

    void BoostCalculator::Bind(mrt::ClassBuilder<BoostCalculator>& c) { c.Field("offers", &BoostCalculator::offers); }

    void RegisterBoostCalculatorClasses(mrt::Assembly& assembly)
    {
        assembly.Register<BoostOffer>("Game", "BoostOffer");
        assembly.Register<BoostCalculator>("Game", "BoostCalculator");
    }
}

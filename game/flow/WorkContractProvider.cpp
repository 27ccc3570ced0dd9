/*
 * Draws the work contracts a company is offered and settles them when they end. GetOffers runs
 * PickOffers once per unlocked size, which seeds a generator from that size's board state and lets
 * CreateOffer roll each contract. Offers are not stored: they are drawn anew on each call and come
 * out the same while seed, year and tables stay the same. The link between the calls is the
 * state's TakenOffers, written by Complete and read by PickOffers, so the number and order of the
 * seeded draws matter throughout.
 */
#include "game/flow/WorkContractProvider.h"

#include <cmath>
#include <string>

#include "game/flow/GameDirector.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/messages/Notification.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"

namespace Game
{
    namespace
    {

        // Share B stands before share A, as in the definition's constructor: {1.0, 2.5, 1.5} means
        // B 1.0, A 2.5 and extra 1.5.
        struct Row
        {
            double shareB, shareA, extra;
        };

        // Ids and name keys come from the position, counted from 1: the first row of "s1" becomes
        // work_s1_1 and contract_name_s1_1. A row put in the middle therefore renumbers all rows
        // after it and shifts what a given seed picks; one added at the end keeps the names.
        mrt::Ref<WorkContractProvider::Definitions> MakeList(const char* size, std::initializer_list<Row> rows)
        {
            auto list = mrt::New<WorkContractProvider::Definitions>();
            int n = 0;
            for (const Row& r : rows)
            {
                ++n;
                const std::string id = std::string("work_") + size + "_" + std::to_string(n);
                list->Add(mrt::New<WorkContractDefinition>(mrt::Str(id), mrt::Str("contract_name_" + std::string(size) + "_" + std::to_string(n)),
                                                          r.shareB, r.shareA, r.extra));
            }
            return list;
        }

        // A null size matches nothing, so CreateOffer then falls back to the values of the
        // smallest size.
        bool IsSize(const mrt::Ref<mrt::String>& size, const char16_t* text) { return size && size->View() == text; }
    }

    WorkContractProvider::WorkContractProvider() : ContractProvider(kProviderId, u"")
    {
        Size1 = MakeList("s1", {{1.0, 2.5, 1.5}, {1.0, 4.5, 1.5}, {1.0, 1.0, 1.5}, {1.0, 2.0, 1.5}, {2.0, 0.4, 0}, {2.0, 0.2, 0}, {3.0, 2.0, 0}, {5.0, 1.0, 0}});
        // The first entry carries its name already localized.
        Size1->operator[](0)->Name = StaticHelpers::LocaGetWithNote(Size1->operator[](0)->Name, mrt::Str(kNoteText));
        Size2 = MakeList("s2", {{5.0, 6.5, 0}, {3.0, 8.0, 1.5}, {5.0, 6.0, 1.5}, {5.0, 1.0, 0}, {5.0, 1.0, 0}, {3.0, 1.0, 0}, {0.2, 5.0, 2.0},
                                {1.0, 5.0, 0}, {1.0, 5.0, 1.4}, {2.0, 3.0, 1.5}, {2.0, 1.4, 0}, {2.0, 1.3, 0}});
        Size3 = MakeList("s3", {{3.2, 1.7, 1.2}, {1.0, 1.0, 1.5}, {3.0, 2.0, 0}, {3.0, 1.8, 1.3}, {1.0, 1.0, 1.5}});
    }

    mrt::Ref<ContractList> WorkContractProvider::GetOffers(Company* company, int32_t)
    {
        auto offers = mrt::New<ContractList>();
        const auto append = [&](const mrt::Ref<ContractList>& more) {
            for (const mrt::Ref<Contract>& c : *more)
                offers->Add(c);
        };
        const mrt::Ref<ContractProviderRegistry> board = RequireBoard(Board);
        const mrt::Ref<mrt::String> size1 = mrt::Str(WeeklyProcessor::kSize1);
        // Each size has its own board state and generator. Unlocking a bigger size thus leaves the
        // smaller offers as they were.
        append(PickOffers(company, board->GetBoardState(company, size1).Get(), Size1, size1, 4));
        if (company->progress->ContractsSize2Unlocked)
        {
            const mrt::Ref<mrt::String> size2 = mrt::Str(WeeklyProcessor::kSize2);
            append(PickOffers(company, board->GetBoardState(company, size2).Get(), Size2, size2, 3));
        }
        if (company->progress->ContractsSize3Unlocked)
        {
            const mrt::Ref<mrt::String> size3 = mrt::Str(WeeklyProcessor::kSize3);
            append(PickOffers(company, board->GetBoardState(company, size3).Get(), Size3, size3, 2));
        }
        // The order on the panel is new each time; the seeded draws above are not touched.
        const int32_t n = offers->Count();
        for (int32_t i = 0; i < n; ++i)
        {
            // Swaps each place with a random one from itself to the end. Range has to stay below
            // n, as index n is past the list. The engine's generator is used here, so looking at
            // the panel does not move the seeded draws.
            const int32_t j = AppRoot::Get()->engineRandom->Range(i, n);
            const mrt::Ref<Contract> t = (*offers)[i];
            (*offers)[i] = (*offers)[j];
            (*offers)[j] = t;
        }
        // Taken offers are dropped only now, after all have been drawn. Skipping them during the
        // draw would change the values and indices of those that follow.
        auto shown = mrt::New<ContractList>();
        for (const mrt::Ref<Contract>& c : *offers)
            if (!c->Taken)
                shown->Add(c);
        return shown;
    }

    mrt::Ref<ContractList> WorkContractProvider::PickOffers(Company* company, ContractBoardState* state, const mrt::Ref<Definitions>& definitions,
                                                            const mrt::Ref<mrt::String>& size, int32_t maxCount)
    {
        const mrt::Ref<MersenneTwister> generator = mrt::New<MersenneTwister>(RequireBoard(Board)->GetSeed(state));
        MersenneTwister& random = *generator;
        // The draw works on a copy, since each picked definition is removed to keep it from coming
        // twice. The provider's own list must stay whole for the next call.
        auto pool = mrt::New<Definitions>();
        for (const mrt::Ref<WorkContractDefinition>& d : *definitions)
            pool->Add(d);
        // The count is drawn even for a new board and raised to 1 only afterwards, so the
        // generator stands at the same point either way. A board that is not new may end up with
        // no offers.
        int32_t count = ContractProviderRegistry::PickCount(random, maxCount);
        if (state->IsNew)
            count = std::max(1, count);
        auto result = mrt::New<ContractList>();
        for (int32_t i = 0; i < count && pool->Count() > 0; ++i)
        {
            const int32_t k = ContractProviderRegistry::PickIndex(random, pool->Count());
            const mrt::Ref<WorkContractDefinition> d = (*pool)[k];
            pool->RemoveAt(k);
            mrt::Ref<Contract> offer = CreateOffer(company, *d, size, random);
            offer->ProviderId = Id;
            // The index in the draw is the offer's identity: Complete stores it, and the next line
            // looks it up on the following draw.
            offer->OfferIndex = i;
            offer->Taken = state->TakenOffers && state->TakenOffers->Contains(i);
            result->Add(offer);
        }
        return result;
    }

    mrt::Ref<Contract> WorkContractProvider::CreateOffer(Company* company, const WorkContractDefinition& definition, const mrt::Ref<mrt::String>& size,
                                                         MersenneTwister& random)
    {
        // Lies between 0 and 1, and in about one case of five a second roll is added, for up to 2.
        // This is the share by which the base grows below.
        double a = random.NextDouble();
        if (random.NextDouble() > 0.8)
            a += random.NextDouble();
        double base = IsSize(size, WeeklyProcessor::kSize2) ? 30 : IsSize(size, WeeklyProcessor::kSize3) ? 100 : 11;
        const double year = company ? company->get_CurrentDate()->year : 1;
        // The base grows by a twenty-fifth of itself per year, then by a. Smallest size, year 1:
        // 11 + 11 / 25 = 11.44; with a = 0.5 it becomes 17.16, which pays 17000.
        base = base + base * year / 25;
        base = base + a * base;
        // Splits the base by the shares. With A 2.5 and B 1.0, 17.16 gives about 12.26 and 4.90;
        // each then moves by up to a fifth either way before rounding down. A definition needs
        // shares whose sum is not 0.
        const double shares = definition.ShareA + definition.ShareB;
        const double partA = base * definition.ShareA / shares;
        const double partB = base * definition.ShareB / shares;
        // Each draw is a statement of its own because their order is part of the result; as
        // arguments of one call they could be evaluated in any order.
        const double r1 = random.NextDouble();
        const double s1 = StaticHelpers::RandomSignFrom(random.NextDouble());
        const double r2 = random.NextDouble();
        const double s2 = StaticHelpers::RandomSignFrom(random.NextDouble());
        const double r3 = random.NextDouble();

        auto offer = mrt::New<Contract>();
        // The title holds the definition's id and the description its name.
        offer->Title = definition.Id;
        offer->Description = definition.Name;
        offer->OfferAmountA = std::floor(partA + 0.2 * partA * r1 * s1);
        offer->OfferAmountB = std::floor(partB + 0.2 * partB * r2 * s2);
        offer->Payment = std::floor(base) * 1000;
        // The bigger sizes get 3 to 9 weeks from r3. The smallest makes a further draw for 3 to 5
        // weeks and leaves r3 unused, so it takes one draw more from the generator than the
        // others.
        const double weeks = IsSize(size, WeeklyProcessor::kSize2) || IsSize(size, WeeklyProcessor::kSize3) ? std::floor(r3 * 7 + 3)
                                                                                                              : std::floor(random.NextDouble() * 3 + 3);
        offer->TimeLimitWeeks = static_cast<int32_t>(weeks);
        const double r4 = random.NextDouble();
        // A fifth to half of the payment, rounded down to thousands and made negative. For 17000
        // and r4 = 0.5: 3400 + 2550 = 5950, so -5000.
        offer->Penalty = -std::floor((offer->Payment * 0.2 + offer->Payment * 0.3 * r4) / 1000) * 1000;
        offer->DefinitionExtra = definition.Extra;
        offer->SizeText = size;
        return offer;
    }

    // Marks the offer as taken whether it succeeded or failed, schedules the notice, then tells
    // the director. The contract must still carry the SizeText it was drawn with, as that selects
    // the board state. No money is booked here: the amount travels with the notice as a cash
    // effect. Without a company or contract nothing happens, and without a living director only
    // the last step is left out.
    void WorkContractProvider::Complete(Company* company, bool success, Contract* contract)
    {
        if (!company || !contract)
            return;
        const mrt::Ref<ContractBoardState> state = RequireBoard(Board)->GetBoardState(company, contract->SizeText);
        if (!state->TakenOffers)
            state->TakenOffers = mrt::New<mrt::List<int32_t>>();
        state->TakenOffers->Add(contract->OfferIndex);
        company->scheduledNotifications->Add(success ? SuccessNotice(company, *contract) : FailureNotice(company, *contract));
        if (const mrt::Ref<GameDirector> director = Director.Lock())
            director->EndContractWork(success);
    }

    namespace
    {
        mrt::Ref<Notification> Notice(Company* company, const Contract& contract, bool success)
        {
            using P = WorkContractProvider;
            const mrt::Ref<mrt::String> note = mrt::Str(P::kNoteText);
            auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(success ? P::kSuccessHeaderKey : P::kFailureHeaderKey), note));
            const int32_t sentences = success ? P::kSuccessSentences : P::kFailureSentences;
            // The upper limit covers a random value of exactly 1, which would point past the last
            // sentence. With three sentences, 0.5 gives pick 1 and a key ending in 2, as the keys
            // count from 1.
            const int32_t pick = std::min(sentences - 1, static_cast<int32_t>(std::floor(company->NextRandom() * sentences)));
            const std::string key = std::string(success ? "work_contract_success_" : "work_contract_failure_") + std::to_string(pick + 1);
            // The penalty is already negative, so both outcomes can be passed on as a cash effect
            // without changing the sign.
            const double amount = success ? contract.Payment : contract.Penalty;
            const LocalText pattern = LocalText::Lookup(mrt::Str(success ? P::kPaymentPatternKey : P::kPenaltyPatternKey), note);
            n->SetText(LocalText::Join({LocalText::Lookup(mrt::Str(key), note), mrt::Str(u" "), LocalText::Format(pattern, {LocalText::ShortNumber(amount)})}));
            n->delay = 0.2;
            n->type = success ? NotificationType::Warning : NotificationType::FlowNotice;
            n->highlight = true;
            n->AddCashEffect(LocalText::Lookup(mrt::Str(P::kCashLabelKey), note), amount);
            return n;
        }
    }

    mrt::Ref<Notification> WorkContractProvider::SuccessNotice(Company* company, const Contract& contract) { return Notice(company, contract, true); }
    mrt::Ref<Notification> WorkContractProvider::FailureNotice(Company* company, const Contract& contract) { return Notice(company, contract, false); }

    void WorkContractProvider::Bind(mrt::ClassBuilder<WorkContractProvider>&) {}

    void RegisterWorkContractClasses(mrt::Assembly& a)
    {
        // The providers' base comes first.
        RegisterContractClasses(a);
        a.Register<WorkContractDefinition>("Game", "WorkContractDefinition");
        a.Register<WorkContractProvider>("Game", "WorkContractProvider");
    }
}

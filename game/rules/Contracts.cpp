/*
 * Gathers contract offers from the providers and keeps the state of each contract board in the
 * company's progress. A board's state holds a random seed with an expiry time and the offers
 * already taken. GetSeed is the entry point that decides whether the seed still holds, and
 * RenewSeed replaces seed, expiry and taken list together. PickCount turns draws from a seeded
 * generator into bounded numbers.
 */
#include "game/rules/Contracts.h"

#include <algorithm>
#include <cmath>

#include "game/model/company/Company.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/RootServices.h"

namespace Game
{
    void Contract::Bind(mrt::ClassBuilder<Contract>& c)
    {
        // Reflection knows a field by the name given here, so a new contract field needs its own
        // line.
        c.Field("OfferAmountA", &Contract::OfferAmountA);
        c.Field("OfferAmountB", &Contract::OfferAmountB);
        c.Field("Payment", &Contract::Payment);
        c.Field("TimeLimitWeeks", &Contract::TimeLimitWeeks);
        c.Field("ProviderId", &Contract::ProviderId);
        c.Field("Category", &Contract::Category);
        c.Field("MinimumScore", &Contract::MinimumScore);
        c.Field("RequiredAmountA", &Contract::RequiredAmountA);
        c.Field("RequiredAmountB", &Contract::RequiredAmountB);
        c.Field("RemainingAmountA", &Contract::RemainingAmountA);
        c.Field("RemainingAmountB", &Contract::RemainingAmountB);
        c.Field("StartTimeMs", &Contract::StartTimeMs);
        c.Field("TopicId", &Contract::TopicId);
        c.Field("GenreId", &Contract::GenreId);
        c.Field("SecondGenreId", &Contract::SecondGenreId);
        c.Field("PlatformId", &Contract::PlatformId);
        c.Field("ProjectTextA", &Contract::ProjectTextA);
        c.Field("ProjectTextB", &Contract::ProjectTextB);
        c.Field("ProjectTermInt", &Contract::ProjectTermInt);
        c.Field("ProjectTermValue", &Contract::ProjectTermValue);
        c.Field("HasWorkAmounts", &Contract::HasWorkAmounts);
        c.Field("Title", &Contract::Title);
        c.Field("Description", &Contract::Description);
        c.Field("ClientName", &Contract::ClientName);
        c.Field("Penalty", &Contract::Penalty);
        c.Field("OfferAmountC", &Contract::OfferAmountC);
        c.Field("OfferAmountD", &Contract::OfferAmountD);
        c.Field("DefinitionExtra", &Contract::DefinitionExtra);
        c.Field("SizeText", &Contract::SizeText);
        c.Field("OfferIndex", &Contract::OfferIndex);
        c.Field("Taken", &Contract::Taken);
    }

    mrt::Ref<mrt::List<mrt::Ref<ContractProvider>>> ContractProviderRegistry::GetProviders() const
    {
        auto list = mrt::New<mrt::List<mrt::Ref<ContractProvider>>>();
        // Missing providers are left out, so callers can use the entries without a null check.
        // Work offers come before project offers.
        if (WorkProvider)
            list->Add(WorkProvider);
        if (ProjectProvider)
            list->Add(ProjectProvider);
        return list;
    }

    mrt::Ref<ContractList> ContractProviderRegistry::CollectOffers(Company* company, int32_t count, const mrt::Ref<mrt::String>& category) const
    {
        auto result = mrt::New<ContractList>();
        const auto providers = GetProviders();
        for (const mrt::Ref<ContractProvider>& p : *providers)
        {
            // A provider without a category answers every request; otherwise the category must
            // match exactly.
            if (mrt::String::IsNullOrEmpty(p->Category) || mrt::String::Equals(p->Category, category))
            {
                // The count applies to each provider, not to the total: with a count of 3, two
                // matching providers that return 3 each give 6 offers.
                const mrt::Ref<ContractList> offers = p->GetOffers(company, count);
                if (offers)
                    for (const mrt::Ref<Contract>& o : *offers)
                        result->Add(o);
            }
        }
        return result;
    }

    mrt::Ref<ContractBoardState> ContractProviderRegistry::GetBoardState(Company* company, const mrt::Ref<mrt::String>& boardName) const
    {
        const mrt::Ref<mrt::String> key = mrt::String::Concat(mrt::String::New(kBoardPrefix), boardName);
        CompanyProgress& progress = *company->progress;
        // The dictionary is created on first use; company->progress itself must already exist.
        if (!progress.contractBoards)
            progress.contractBoards = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<ContractBoardState>>>();
        mrt::Ref<ContractBoardState> state;
        // A key stored with a null state counts as missing and gets a new state below.
        if (progress.contractBoards->TryGetValue(key, state) && state)
            return state;
        state = mrt::New<ContractBoardState>();
        state->Key = key;
        // Stored before it is returned, so later calls get the same object and see the seed set on
        // it.
        progress.contractBoards->Set(key, state);
        return state;
    }

    // Turns the weak reference into a strong one that keeps the registry alive while the caller
    // holds it, and throws if it is already gone.
    mrt::Ref<ContractProviderRegistry> RequireBoard(const mrt::WeakRef<ContractProviderRegistry>& board)
    {
        mrt::Ref<ContractProviderRegistry> held = board.Lock();
        if (!held)
            mrt::ThrowNullReference();
        return held;
    }

    double ContractProviderRegistry::NowMs() const
    {
        const mrt::Ref<IGameSession> director = Director.Lock();
        // Without a running session the time is 0.
        return director ? director->GetGameTimeMs() : 0.0;
    }

    // IsNew is true only after a first seed and becomes false when an expired one is renewed.
    // While the seed is still valid, neither it nor the flag is touched.
    int32_t ContractProviderRegistry::GetSeed(ContractBoardState* state) const
    {
        if (state->Seed.HasValue())
        {
            // The expiry moment itself counts as expired: with an expiry of 5000, a time of 4999
            // keeps the seed and 5000 renews it.
            if (state->ExpiresAtMs <= NowMs())
            {
                RenewSeed(state);
                state->IsNew = false;
            }
        }
        else
        {
            RenewSeed(state);
            state->IsNew = true;
        }
        return state->Seed.HasValue() ? state->Seed.Value() : 0;
    }

    void ContractProviderRegistry::RenewSeed(ContractBoardState* state) const
    {
        // Scaled and rounded down, so a value of 0.5 gives 32767.
        state->Seed = static_cast<int32_t>(std::floor(static_cast<double>(IRootServices::Running()->GetEngineRandom()->get_value()) * 65535.0));
        state->ExpiresAtMs = NowMs() + kBoardLifetimeMs;
        // A new seed starts with no offers taken. The list is replaced, not emptied, so a holder
        // of the old one keeps its entries.
        state->TakenOffers = mrt::New<mrt::List<int32_t>>();
    }

    // Uses up one draw, so the order of calls affects what follows from the same seed.
    int32_t ContractProviderRegistry::PickCount(MersenneTwister& random, int32_t n)
    {
        const int32_t k = static_cast<int32_t>(std::floor(random.NextDouble() * n));
        // For n = 4 a draw of 0.6 gives 2, and even a draw of 1.0 is held at 3. For n = 0 the
        // result is 0, which is not a valid index into an empty list.
        return std::max(0, std::min(n - 1, k));
    }

    void ContractProviderRegistry::Bind(mrt::ClassBuilder<ContractProviderRegistry>& c)
    {
        (void)c;
    }

    void RegisterContractClasses(mrt::Assembly& a)
    {
        a.Register<Contract>("Game", "Contract");
        a.Register<ContractProvider>("Game", "ContractProvider");
        a.Register<ContractProviderRegistry>("Game", "ContractProviderRegistry");
    }
}

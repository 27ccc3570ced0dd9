/*
 * Declares a provider that keeps three separate lists of definitions and the record type those
 * lists hold. Callers that know only the base class reach it through two overrides, GetOffers and
 * Complete. The other steps are split by their inputs: PickOffers takes one list together with a
 * board state, CreateOffer takes a single definition and a random generator, and the notice
 * methods take a contract.
 */
#pragma once

// Work contracts: small jobs between the company's own games, offered in
// three sizes from boards that keep the same offers until they renew.

#include "game/rules/Contracts.h"

namespace Game
{
    class GameDirector;

    class WorkContractDefinition final : public mrt::Object
    {
        MRT_CLASS(WorkContractDefinition, mrt::Object)
    public:
        WorkContractDefinition() = default;
        // ShareB comes before shareA, in the order of the fields. Both are doubles, so swapped
        // arguments would still compile.
        WorkContractDefinition(mrt::Ref<mrt::String> id, mrt::Ref<mrt::String> name, double shareB, double shareA, double extra)
            : Id(std::move(id)), Name(std::move(name)), ShareB(shareB), ShareA(shareA), Extra(extra) {}
        mrt::Ref<mrt::String> Id;
        mrt::Ref<mrt::String> Name;
        double ShareB = 0;
        double ShareA = 0;
        double Extra = 0;
    };

    class WorkContractProvider final : public ContractProvider
    {
        MRT_CLASS(WorkContractProvider, ContractProvider)
    public:
        using Definitions = mrt::List<mrt::Ref<WorkContractDefinition>>;
        static constexpr const char16_t* kProviderId = u"work_contracts";
        static constexpr const char16_t* kSuccessHeaderKey = u"work_contract_success_header";
        static constexpr const char16_t* kFailureHeaderKey = u"work_contract_failure_header";
        static constexpr const char16_t* kNoteText = u"work contract outcome";
        static constexpr const char16_t* kPaymentPatternKey = u"work_contract_payment";
        static constexpr const char16_t* kPenaltyPatternKey = u"work_contract_penalty";
        static constexpr const char16_t* kCashLabelKey = u"work_contract_cash_label";
        static constexpr int32_t kSuccessSentences = 8;
        static constexpr int32_t kFailureSentences = 5;

        WorkContractProvider();

        // Held weakly: the board owns its providers.
        mrt::WeakRef<ContractProviderRegistry> Board;
        // The company's current date, for the year. Held weakly: the director
        // owns the board this provider sits on.
        mrt::WeakRef<GameDirector> Director;
        // Strong references, unlike the two links above: the provider keeps its definition lists
        // alive itself.
        mrt::Ref<Definitions> Size1;
        mrt::Ref<Definitions> Size2;
        mrt::Ref<Definitions> Size3;

        mrt::Ref<ContractList> GetOffers(Company* company, int32_t count) override;
        // Not an override: it passes a count of 0 to the virtual overload, which gives that 0 its
        // meaning.
        mrt::Ref<ContractList> GetOffers(Company* company) { return GetOffers(company, 0); }
        void Complete(Company* company, bool success, Contract* contract) override;

        // The list and the size text are separate arguments, so the caller must pass a matching
        // pair.
        mrt::Ref<ContractList> PickOffers(Company* company, ContractBoardState* state, const mrt::Ref<Definitions>& definitions,
                                          const mrt::Ref<mrt::String>& size, int32_t maxCount);
        // The generator comes by reference, so each draw moves the caller's sequence on for the
        // next offer.
        mrt::Ref<Contract> CreateOffer(Company* company, const WorkContractDefinition& definition, const mrt::Ref<mrt::String>& size,
                                       MersenneTwister& random);
        mrt::Ref<class Notification> SuccessNotice(Company* company, const Contract& contract);
        mrt::Ref<class Notification> FailureNotice(Company* company, const Contract& contract);

        static void Bind(mrt::ClassBuilder<WorkContractProvider>& c);
    };

    void RegisterWorkContractClasses(mrt::Assembly& assembly);
}

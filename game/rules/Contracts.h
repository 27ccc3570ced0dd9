#pragma once

// Contracts: the record of an offer and of the running contract, the
// providers that make offers and book outcomes, and the registry that holds
// the providers and keeps their offer boards.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/DirectorSeams.h"

namespace Game
{
    class Company;
    class IGameSession;
    class MersenneTwister;

    // An offer, and the running contract (a deep copy of the accepted offer).
    class Contract final : public mrt::Object
    {
        MRT_CLASS(Contract, mrt::Object)
    public:
        double OfferAmountA = 0;
        double OfferAmountB = 0;
        double Payment = 0;
        int32_t TimeLimitWeeks = 0;
        mrt::Ref<mrt::String> ProviderId;
        mrt::Ref<mrt::String> Category;
        double MinimumScore = 0;
        double RequiredAmountA = 0;
        double RequiredAmountB = 0;
        double RemainingAmountA = 0;
        double RemainingAmountB = 0;
        double StartTimeMs = 0;
        mrt::Ref<mrt::String> TopicId;
        mrt::Ref<mrt::String> GenreId;
        mrt::Ref<mrt::String> SecondGenreId;
        mrt::Ref<mrt::String> PlatformId;
        // The audience key and the size key of the game project.
        mrt::Ref<mrt::String> ProjectTextA;
        mrt::Ref<mrt::String> ProjectTextB;
        int32_t ProjectTermInt = 0;
        double ProjectTermValue = 0;
        bool HasWorkAmounts = false;
        mrt::Ref<mrt::String> Title;
        mrt::Ref<mrt::String> Description;
        mrt::Ref<mrt::String> ClientName;
        // Negative for a work contract's penalty, the amount charged for a project contract's.
        double Penalty = 0;
        double OfferAmountC = 0;
        double OfferAmountD = 0;
        double DefinitionExtra = 0;
        mrt::Ref<mrt::String> SizeText;
        int32_t OfferIndex = 0;
        bool Taken = false;
        static void Bind(mrt::ClassBuilder<Contract>& c);
    };

    using ContractList = mrt::List<mrt::Ref<Contract>>;

    class ContractProvider : public mrt::Object
    {
        MRT_CLASS(ContractProvider, mrt::Object)
    public:
        ContractProvider() = default;
        ContractProvider(const char16_t* id, const char16_t* category) : Id(mrt::String::New(id)), Category(mrt::String::New(category)) {}
        mrt::Ref<mrt::String> Id;
        // Empty: offers of every category.
        mrt::Ref<mrt::String> Category;
        virtual mrt::Ref<ContractList> GetOffers(Company* company, int32_t count)
        {
            (void)company;
            (void)count;
            return mrt::New<ContractList>();
        }
        // Books the outcome of a contract this provider made.
        virtual void Complete(Company* company, bool success, Contract* contract)
        {
            (void)company;
            (void)success;
            (void)contract;
        }
    };

    class ContractProviderRegistry;
    // A provider's board, which must still exist (a null reference otherwise, as a strong one was).
    mrt::Ref<ContractProviderRegistry> RequireBoard(const mrt::WeakRef<ContractProviderRegistry>& board);

    class ContractProviderRegistry final : public mrt::Object
    {
        MRT_CLASS(ContractProviderRegistry, mrt::Object)
    public:
        static constexpr const char16_t* kBoardPrefix = u"contract_board_";
        static constexpr double kBoardLifetimeMs = 96000;

        // Elapsed game time. Held weakly: the director owns the board.
        mrt::WeakRef<IGameSession> Director;
        mrt::Ref<ContractProvider> WorkProvider;
        mrt::Ref<ContractProvider> ProjectProvider;

        mrt::Ref<mrt::List<mrt::Ref<ContractProvider>>> GetProviders() const;
        mrt::Ref<ContractList> CollectOffers(Company* company, int32_t count, const mrt::Ref<mrt::String>& category) const;
        mrt::Ref<ContractBoardState> GetBoardState(Company* company, const mrt::Ref<mrt::String>& boardName) const;
        int32_t GetSeed(ContractBoardState* state) const;
        void RenewSeed(ContractBoardState* state) const;
        // A uniform index 0 .. n - 1 from the generator.
        static int32_t PickCount(MersenneTwister& random, int32_t n);
        // A uniform element index of a list of n (n > 0) from the generator.
        static int32_t PickIndex(MersenneTwister& random, int32_t n) { return PickCount(random, n); }

        static void Bind(mrt::ClassBuilder<ContractProviderRegistry>& c);

    private:
        double NowMs() const;
    };

    void RegisterContractClasses(mrt::Assembly& assembly);
}

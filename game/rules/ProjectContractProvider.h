#pragma once

// Project contracts: a client orders a game of a given topic, genre,
// platform, audience and size, pays an advance, expects a minimum review
// score and keeps a share of the revenue; a failed contract costs a penalty.
// The offers come from a seeded board, so the same offers come back every
// time the list is opened until the board renews.

#include "Platform/ManagedRuntime/MathLib.h"
#include "game/rules/Contracts.h"
#include "game/model/messages/NotificationType.h"

namespace Game
{
    class GameDataRegistry;
    class PlatformCatalog;
    class WeeklyProcessor;

    // A client: its text key and the name shown on the offer.
    class ContractClient final : public mrt::Object
    {
        MRT_CLASS(ContractClient, mrt::Object)
    public:
        ContractClient() = default;
        ContractClient(mrt::Ref<mrt::String> key, mrt::Ref<mrt::String> name) : Key(std::move(key)), Name(std::move(name)) {}
        mrt::Ref<mrt::String> Key;
        mrt::Ref<mrt::String> Name;
    };

    using ClientList = mrt::List<mrt::Ref<ContractClient>>;

    class ProjectContractProvider final : public ContractProvider
    {
        MRT_CLASS(ProjectContractProvider, ContractProvider)
    public:
        static constexpr const char16_t* kProviderId = u"project_contracts";
        static constexpr const char16_t* kCategory = u"project"; // the director knows project contracts by it
        static constexpr const char16_t* kBoardName = u"projects";
        static constexpr const char16_t* kSizeSmall = u"casual";
        // The second of the four size texts: a large contract is a game of
        // medium size, which every player can make and every platform takes.
        static constexpr const char16_t* kSizeLarge = u"medium";
        static constexpr double kBaseSmall = 150000;
        static constexpr double kBaseLarge = 750000;
        static constexpr int32_t kOfferCount = 5;
        static constexpr const char16_t* kTitleSeparator = u" / ";
        static constexpr const char16_t* kOpenTopicKey = u"contract_open_topic";
        static constexpr const char16_t* kOpenGenreKey = u"contract_open_genre";
        static constexpr const char16_t* kOfferTextKey = u"contract_offer_text";
        static constexpr const char16_t* kResultHeaderKey = u"contract_result_header";
        static constexpr const char16_t* kSuccessKey = u"contract_result_success";
        static constexpr const char16_t* kFailureKey = u"contract_result_failure";
        static constexpr const char16_t* kPenaltyLabelKey = u"contract_penalty_label";
        static constexpr const char16_t* kNoteText = u"project contract";
        static constexpr const char16_t* kResultSeparator = u": ";
        static constexpr int32_t kResultNoticeType = NotificationType::RuleNotice;
        // A topic redraw that finds only used pairs this many times gives up
        // and leaves the offer's topic open.
        static constexpr int32_t kTopicDrawLimit = 1000;

        ProjectContractProvider();

        // Held weakly: the board owns its providers.
        mrt::WeakRef<ContractProviderRegistry> Board;
        mrt::Ref<WeeklyProcessor> Weekly;
        mrt::Ref<PlatformCatalog> Platforms;
        // Holds every topic; cached topic ids are mapped back through it.
        mrt::Ref<GameDataRegistry> TopicSource;
        mrt::Ref<ClientList> Clients;

        mrt::Ref<ContractList> GetOffers(Company* company, int32_t count) override;
        mrt::Ref<ContractList> GetOffers(Company* company) { return GetOffers(company, kOfferCount); }
        mrt::Ref<ContractList> GenerateOffers(Company* company, ContractBoardState* state, int32_t count);
        void Complete(Company* company, bool success, Contract* contract) override;

        // The offer's amounts from its size's base amount, the fit J, and the draw r.
        static int32_t MinimumScoreFor(double fit) { return static_cast<int32_t>(mrt::Math::Floor(5 * fit)) + 4; }
        static double PaymentFor(int32_t minimumScore, double baseAmount);
        static double PenaltyFor(double payment, double r);
        static double RevenueShareFor(double fit) { return mrt::Math::Floor(8 * fit + 7) / 100; }

        static void Bind(mrt::ClassBuilder<ProjectContractProvider>& c);
    };

    void RegisterProjectContractClasses(mrt::Assembly& assembly);
}

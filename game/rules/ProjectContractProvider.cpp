#include "game/rules/ProjectContractProvider.h"

#include <algorithm>
#include <cmath>

#include "game/flow/WeeklyProcessor.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/names/NameLists.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/rules/PlatformCatalog.h"
#include "game/services/GameServices.h"

namespace Game
{
    namespace
    {
        using Texts = ContractBoardState::Texts;
        using TopicList = mrt::List<mrt::Ref<Topic>>;
        using PlatformList = mrt::List<mrt::Ref<Platform>>;
        using GenreList = mrt::List<mrt::Ref<GameGenreType>>;

        mrt::Ref<mrt::String> Text(const char16_t* t) { return mrt::String::New(t); }
        mrt::Ref<mrt::String> Loca(const char16_t* key) { return StaticHelpers::LocaGetWithNote(Text(key), Text(ProjectContractProvider::kNoteText)); }

        template<class T>
        mrt::Ref<Texts> IdsOf(const mrt::Ref<mrt::List<mrt::Ref<T>>>& items)
        {
            auto ids = mrt::New<Texts>();
            for (const mrt::Ref<T>& item : *items)
                ids->Add(item ? item->id : nullptr);
            return ids;
        }

        // Cached ids back to their objects: the first with the id; an id that no longer exists resolves to nothing.
        template<class T>
        mrt::Ref<mrt::List<mrt::Ref<T>>> FromIds(const mrt::Ref<Texts>& ids, const mrt::Ref<mrt::List<mrt::Ref<T>>>& all)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<T>>>();
            for (const mrt::Ref<mrt::String>& id : *ids)
            {
                if (!all)
                    break;
                for (const mrt::Ref<T>& item : *all)
                    if (item && mrt::String::Equals(item->id, id))
                    {
                        list->Add(item);
                        break;
                    }
            }
            return list;
        }

        template<class T>
        mrt::Ref<T> PickFrom(MersenneTwister& random, const mrt::Ref<mrt::List<mrt::Ref<T>>>& list)
        {
            if (!list || list->Count() == 0)
                return nullptr;
            return (*list)[ContractProviderRegistry::PickIndex(random, list->Count())];
        }

        mrt::Ref<mrt::String> IdOrEmpty(const mrt::Ref<mrt::String>& id) { return id ? id : mrt::String::Empty(); }

        // A used pair matches on the topic, and on the genre too when one was drawn.
        bool PairUsed(const Texts& genres, const Texts& topics, const mrt::Ref<GameGenreType>& genre, const mrt::Ref<Topic>& topic)
        {
            const mrt::Ref<mrt::String> t = IdOrEmpty(topic ? topic->id : nullptr);
            for (int32_t i = 0; i < genres.Count() && i < topics.Count(); ++i)
                if ((!genre || mrt::String::Equals(IdOrEmpty(genres[i]), genre->id)) && mrt::String::Equals(IdOrEmpty(topics[i]), t))
                    return true;
            return false;
        }

        template<class T>
        bool Contains(const mrt::Ref<mrt::List<mrt::Ref<T>>>& list, const mrt::Ref<T>& item)
        {
            if (list)
                for (const mrt::Ref<T>& x : *list)
                    if (x && mrt::String::Equals(x->id, item->id))
                        return true;
            return false;
        }

        mrt::Ref<Texts> CopyOf(const mrt::Ref<Texts>& list)
        {
            auto copy = mrt::New<Texts>();
            if (list)
                for (const mrt::Ref<mrt::String>& t : *list)
                    copy->Add(t);
            return copy;
        }
    }

    ProjectContractProvider::ProjectContractProvider() : ContractProvider(kProviderId, kCategory), Clients(mrt::New<ClientList>())
    {
        // The eleven clients, a key and a display name each (data/game/names/clients.txt).
        for (const NamePair& client : NameLists::Clients())
            Clients->Add(mrt::New<ContractClient>(Text(client.first), Text(client.second)));
    }

    double ProjectContractProvider::PaymentFor(int32_t minimumScore, double baseAmount)
    {
        return 5000 * std::max(1.0, std::floor(minimumScore / 10.0 * baseAmount / 5000));
    }

    double ProjectContractProvider::PenaltyFor(double payment, double r)
    {
        return std::floor((1.2 * payment + 1.8 * payment * r) / 5000) * 5000;
    }

    mrt::Ref<ContractList> ProjectContractProvider::GetOffers(Company* company, int32_t)
    {
        const mrt::Ref<ContractProviderRegistry> board = Board.Lock();
        if (!board)
            mrt::Throw<mrt::InvalidOperationException>("ProjectContractProvider: no offer board service");
        const mrt::Ref<ContractBoardState> state = board->GetBoardState(company, Text(kBoardName));
        const mrt::Ref<ContractList> offers = GenerateOffers(company, state.Get(), kOfferCount);
        auto shown = mrt::New<ContractList>();
        for (const mrt::Ref<Contract>& c : *offers)
            if (!c->Taken)
                shown->Add(c);
        return shown;
    }

    mrt::Ref<ContractList> ProjectContractProvider::GenerateOffers(Company* company, ContractBoardState* state, int32_t count)
    {
        // 1. The board may renew; a new seed drops the cached lists.
        const mrt::Nullable<int32_t> previousSeed = state->Seed;
        const int32_t seed = RequireBoard(Board)->GetSeed(state);
        const mrt::Ref<MersenneTwister> generator = mrt::New<MersenneTwister>(seed);
        MersenneTwister& random = *generator;
        if (!previousSeed.HasValue() || previousSeed.Value() != seed)
        {
            state->CandidateTopicIds = nullptr;
            state->OwnTopicIds = nullptr;
            state->CandidatePlatformIds = nullptr;
            state->UsedGenreIds = nullptr;
            state->UsedTopicIds = nullptr;
        }

        // 2. The candidate lists, cached by id for the seed's lifetime.
        const mrt::Ref<TopicList> allTopics = TopicSource ? TopicSource->topics : nullptr;
        mrt::Ref<TopicList> candidateTopics;
        mrt::Ref<TopicList> ownTopics;
        mrt::Ref<PlatformList> candidatePlatforms;
        if (state->CandidateTopicIds && state->OwnTopicIds && state->CandidatePlatformIds)
        {
            candidateTopics = FromIds(state->CandidateTopicIds, allTopics);
            ownTopics = FromIds(state->OwnTopicIds, allTopics);
            candidatePlatforms = FromIds(state->CandidatePlatformIds, Platforms->GetAllPlatforms());
        }
        else
        {
            ownTopics = mrt::New<TopicList>();
            if (allTopics)
                for (const mrt::Ref<Topic>& t : *allTopics)
                    if (t && company->HasKnownItem(t->id))
                        ownTopics->Add(t);
            candidateTopics = mrt::New<TopicList>();
            for (const mrt::Ref<Topic>& t : *ownTopics)
                candidateTopics->Add(t);
            for (const auto held = Weekly->GetTopicResearchOffers(company); const mrt::Ref<Topic>& t : *held)
                candidateTopics->Add(t);
            candidatePlatforms = mrt::New<PlatformList>();
            for (const auto held = Platforms->GetAvailablePlatforms(company); const mrt::Ref<Platform>& p : *held)
                if (p && !p->IsCustom)
                    candidatePlatforms->Add(p);
            state->CandidateTopicIds = IdsOf(candidateTopics);
            state->OwnTopicIds = IdsOf(ownTopics);
            state->CandidatePlatformIds = IdsOf(candidatePlatforms);
            state->UsedGenreIds = mrt::New<Texts>();
            state->UsedTopicIds = mrt::New<Texts>();
            if (company->releasedGames && company->releasedGames->Count() > 0)
            {
                const mrt::Ref<GameProject> last = (*company->releasedGames)[company->releasedGames->Count() - 1];
                state->UsedGenreIds->Add(IdOrEmpty(last->genre ? last->genre->id : nullptr));
                state->UsedTopicIds->Add(IdOrEmpty(last->topic ? last->topic->id : nullptr));
            }
        }

        // 3. Pairs drawn now go to a working copy only.
        const mrt::Ref<Texts> usedGenres = CopyOf(state->UsedGenreIds);
        const mrt::Ref<Texts> usedTopics = CopyOf(state->UsedTopicIds);
        int32_t n = ContractProviderRegistry::PickCount(random, count);
        if (state->IsNew)
            n = std::max(1, n);
        auto sizes = mrt::New<Texts>();
        sizes->Add(Text(kSizeSmall));
        if (company->HasResearchedItemC())
            for (int i = 0; i < 3; ++i)
                sizes->Add(Text(kSizeLarge));
        auto audiences = mrt::New<Texts>();
        audiences->Add(Text(PlatformCatalog::kAudience0));
        audiences->Add(Text(PlatformCatalog::kAudience1));
        audiences->Add(Text(PlatformCatalog::kAudience2));
        const mrt::Ref<PlatformList> available = Platforms->GetAvailablePlatforms(company);
        const mrt::Ref<GenreList> genres = Weekly->GetAvailableGenres(company);

        auto offers = mrt::New<ContractList>();
        for (int32_t made = 0; made < n;)
        {
            double fit = 0;
            mrt::Ref<GameGenreType> genre;
            if (random.NextDouble() <= 0.7)
            {
                genre = PickFrom(random, genres);
                fit = 0.1;
            }
            mrt::Ref<Topic> topic;
            if (random.NextDouble() <= 0.7)
            {
                for (int32_t tries = 0;; ++tries)
                {
                    mrt::Ref<TopicList> pool = candidateTopics;
                    if (random.NextDouble() <= 0.7)
                    {
                        // Narrowed to the topics the company already knows.
                        pool = mrt::New<TopicList>();
                        for (const mrt::Ref<Topic>& t : *candidateTopics)
                            if (Contains(ownTopics, t))
                                pool->Add(t);
                    }
                    topic = PickFrom(random, pool);
                    if (!topic || !PairUsed(*usedGenres, *usedTopics, genre, topic))
                        break;
                    if (tries + 1 >= kTopicDrawLimit)
                    {
                        topic = nullptr;
                        break;
                    }
                }
                if (topic)
                    fit += 0.1;
            }
            if (genre || topic)
            {
                usedGenres->Add(IdOrEmpty(genre ? genre->id : nullptr));
                usedTopics->Add(IdOrEmpty(topic ? topic->id : nullptr));
            }
            mrt::Ref<Platform> platform;
            if (random.NextDouble() <= 0.7)
                platform = PickFrom(random, candidatePlatforms);
            mrt::Ref<mrt::String> audience;
            if (company->HasResearchedItemB() && random.NextDouble() <= 0.2)
                audience = PickFrom(random, audiences);
            const double q = random.NextDouble();
            mrt::Ref<mrt::String> size = PickFrom(random, sizes);
            // The small size fits every platform, so this ends.
            while (platform && !PlatformCatalog::IsSizeAllowed(platform.Get(), size))
                size = PickFrom(random, sizes);
            fit += 0.8 * q;
            const int32_t minimumScore = MinimumScoreFor(fit);
            const double base = mrt::String::Equals(size, Text(kSizeLarge)) ? kBaseLarge : kBaseSmall;
            const double payment = PaymentFor(minimumScore, base);
            const double penalty = PenaltyFor(payment, random.NextDouble());
            mrt::Ref<mrt::String> client;
            if (platform && !mrt::String::IsNullOrEmpty(platform->Maker) && random.NextDouble() <= 0.2)
                client = platform->Maker;
            else
            {
                const mrt::Ref<ContractClient> c = PickFrom(random, Clients);
                client = c ? c->Name : mrt::String::Empty();
            }
            const mrt::Ref<mrt::String> title = mrt::String::Concat(mrt::String::Concat(topic ? topic->get_DisplayName() : Loca(kOpenTopicKey), Text(kTitleSeparator)),
                                                                    genre ? genre->get_DisplayName() : Loca(kOpenGenreKey));
            if (platform && !Contains(available, platform))
                continue;

            auto offer = mrt::New<Contract>();
            offer->ProviderId = Id;
            offer->Category = Category;
            offer->Title = title;
            offer->Description = StaticHelpers::FormatArgs(Loca(kOfferTextKey), {client});
            offer->ClientName = client;
            offer->TopicId = topic ? topic->id : nullptr;
            offer->GenreId = genre ? genre->id : nullptr;
            offer->PlatformId = platform ? platform->id : nullptr;
            offer->ProjectTextA = audience;
            offer->ProjectTextB = size;
            offer->MinimumScore = minimumScore;
            offer->Payment = payment;
            offer->Penalty = penalty;
            offer->ProjectTermValue = RevenueShareFor(fit);
            offer->ProjectTermInt = static_cast<int32_t>(std::floor(static_cast<double>(AppRoot::Get()->engineRandom->get_value()) * 65535.0));
            offer->OfferIndex = made;
            offers->Add(offer);
            ++made;
        }
        return offers;
    }

    void ProjectContractProvider::Complete(Company* company, bool success, Contract* contract)
    {
        if (!company || !contract)
            return;
        auto n = mrt::New<Notification>(Loca(kResultHeaderKey));
        n->text = mrt::String::Concat(mrt::String::Concat(contract->ClientName ? contract->ClientName : mrt::String::Empty(), Text(kResultSeparator)),
                                      Loca(success ? kSuccessKey : kFailureKey));
        n->delay = 2 + 2 * company->NextRandom();
        n->type = kResultNoticeType;
        n->highlight = true;
        if (!success)
            n->AddCashEffect(Loca(kPenaltyLabelKey), -contract->Penalty);
        company->scheduledNotifications->Add(n);
    }

    void ProjectContractProvider::Bind(mrt::ClassBuilder<ProjectContractProvider>&) {}

    void RegisterProjectContractClasses(mrt::Assembly& a)
    {
        a.Register<ContractClient>("Game", "ContractClient");
        a.Register<ProjectContractProvider>("Game", "ProjectContractProvider");
    }
}

/*
 * Builds the project contract offers of a company from a seeded board and posts the result when a
 * contract ends. GetOffers fetches the board state, and GenerateOffers seeds a generator from it,
 * takes candidate topics and platforms from the state's id cache or makes them afresh, and then
 * draws each offer's parts in a fixed order. The same seed and candidates must lead to the same
 * draws, so adding, removing or moving a draw changes the offers of boards already running. Drawn
 * pairs stay in local copies, while the state keeps just the ids of the candidates and the pairs
 * used beforehand.
 */
#include "game/rules/ProjectContractProvider.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/rules/WeeklyProcessor.h"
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
#include "game/model/data/EngineRandom.h"
#include "game/model/root/RootServices.h"

namespace Game
{
    // The large contract is the size that the perfect-large-game rule of the
    // research data reads, the second of the four.
    static_assert(std::u16string_view(ProjectContractProvider::kSizeLarge) == WeeklyProcessor::kSize2);
    // The views compare characters at compile time, where comparing the bare pointers would not.
    // An offer carries its size as text, so these constants must stay equal to the texts that
    // other rules match against.
    static_assert(std::u16string_view(ProjectContractProvider::kSizeLarge) == GameDataRegistry::kSecondSizeText);
    static_assert(std::u16string_view(ProjectContractProvider::kSizeSmall) == WeeklyProcessor::kSize1);

    namespace
    {
        using Texts = ContractBoardState::Texts;
        using TopicList = mrt::List<mrt::Ref<Topic>>;
        using PlatformList = mrt::List<mrt::Ref<Platform>>;
        using GenreList = mrt::List<mrt::Ref<GameGenreType>>;

        // Looks a text up by its key, with the note that this provider's texts share.
        mrt::Ref<mrt::String> NotedText(const char16_t* key) { return StaticHelpers::LocaGetWithNote(mrt::Str(key), mrt::Str(ProjectContractProvider::kNoteText)); }

        // Turns objects into the ids kept in the board state. A null entry becomes a null id, so
        // the result has as many entries as the input. The list itself must not be null.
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
                // Without a source list nothing can be resolved, and the result is an empty list,
                // not null.
                if (!all)
                    break;
                for (const mrt::Ref<T>& item : *all)
                    if (item && mrt::String::Equals(item->id, id))
                    {
                        // The result follows the order of the ids, not of the source list. Later
                        // draws pick by index, so this order decides which object a seed yields.
                        list->Add(item);
                        break;
                    }
            }
            return list;
        }

        // A null or empty list gives null without asking the generator for an index, so whether a
        // list is empty also affects the draws that follow.
        template<class T>
        mrt::Ref<T> PickFrom(MersenneTwister& random, const mrt::Ref<mrt::List<mrt::Ref<T>>>& list)
        {
            if (!list || list->Count() == 0)
                return nullptr;
            return (*list)[ContractProviderRegistry::PickIndex(random, list->Count())];
        }

        // Used pairs store an open genre or topic as the empty text, so that both lists get an
        // entry for each pair.
        mrt::Ref<mrt::String> IdOrEmpty(const mrt::Ref<mrt::String>& id) { return id ? id : mrt::String::Empty(); }

        // A used pair matches on the topic, and on the genre too when one was drawn.
        bool PairUsed(const Texts& genres, const Texts& topics, const mrt::Ref<GameGenreType>& genre, const mrt::Ref<Topic>& topic)
        {
            // The two lists are parallel: entry i of both forms one pair. If genre G with topic T
            // is used, T is also refused for an offer with an open genre. The other way round, T
            // used with an open genre does not block G with T, because the empty text differs from
            // G's id.
            const mrt::Ref<mrt::String> t = IdOrEmpty(topic ? topic->id : nullptr);
            for (int32_t i = 0; i < genres.Count() && i < topics.Count(); ++i)
                if ((!genre || mrt::String::Equals(IdOrEmpty(genres[i]), genre->id)) && mrt::String::Equals(IdOrEmpty(topics[i]), t))
                    return true;
            return false;
        }

        // Compares by id, not by instance. A null list contains nothing, and null entries are
        // skipped, but the item looked for must not be null.
        template<class T>
        bool Contains(const mrt::Ref<mrt::List<mrt::Ref<T>>>& list, const mrt::Ref<T>& item)
        {
            if (list)
                for (const mrt::Ref<T>& x : *list)
                    if (x && mrt::String::Equals(x->id, item->id))
                        return true;
            return false;
        }

        // A null list gives an empty one, so callers can add to the result at once. Additions to
        // the copy do not reach the original list.
        mrt::Ref<Texts> CopyOf(const mrt::Ref<Texts>& list)
        {
            auto copy = mrt::New<Texts>();
            if (list)
                for (const mrt::Ref<mrt::String>& t : *list)
                    copy->Add(t);
            return copy;
        }
    }

    // Fills just the client list. Board, Weekly and Platforms must be set before offers are
    // requested, whereas a null TopicSource is allowed for when the topics are read.
    ProjectContractProvider::ProjectContractProvider() : ContractProvider(kProviderId, kCategory), Clients(mrt::New<ClientList>())
    {
        // The eleven clients, a key and a display name each (data/game/names/clients.txt).
        for (const NamePair& client : NameLists::Clients())
            Clients->Add(mrt::New<ContractClient>(mrt::Str(client.first), mrt::Str(client.second)));
    }

    // Scales the base amount by the score in tenths and rounds down to a multiple of 5000, with
    // 5000 as the least. A score of 6 with a base of 150000 gives 90000, which is 18 steps of
    // 5000.
    double ProjectContractProvider::PaymentFor(int32_t minimumScore, double baseAmount)
    {
        return 5000 * std::max(1.0, std::floor(minimumScore / 10.0 * baseAmount / 5000));
    }

    // Before rounding, the penalty runs from 1.2 times the payment at r = 0 up towards 3 times as
    // r nears 1. A payment of 90000 with r = 0.5 gives 108000 + 81000 = 189000, rounded down to
    // 185000.
    double ProjectContractProvider::PenaltyFor(double payment, double r)
    {
        return std::floor((1.2 * payment + 1.8 * payment * r) / 5000) * 5000;
    }

    // Builds new offer objects from the board's seed at each call. The requested count is not
    // used: kOfferCount feeds the count draw, so what the caller asks for cannot change the board.
    mrt::Ref<ContractList> ProjectContractProvider::GetOffers(Company* company, int32_t)
    {
        // Locking the weak reference keeps the board alive for the length of this call. A board
        // that is gone raises an exception instead of looking like an empty offer list.
        const mrt::Ref<ContractProviderRegistry> board = Board.Lock();
        if (!board)
            mrt::Throw<mrt::InvalidOperationException>("ProjectContractProvider: no offer board service");
        const mrt::Ref<ContractBoardState> state = board->GetBoardState(company, mrt::Str(kBoardName));
        const mrt::Ref<ContractList> offers = GenerateOffers(company, state.Get(), kOfferCount);
        auto shown = mrt::New<ContractList>();
        for (const mrt::Ref<Contract>& c : *offers)
            if (!c->Taken)
                shown->Add(c);
        return shown;
    }

    namespace
    {
        // A new seed drops the lists cached for the previous one.
        void DropCachedLists(ContractBoardState& state)
        {
            // Null is the signal to rebuild: CandidatesFor makes all five lists again when one of
            // the first three is missing.
            state.CandidateTopicIds = nullptr;
            state.OwnTopicIds = nullptr;
            state.CandidatePlatformIds = nullptr;
            state.UsedGenreIds = nullptr;
            state.UsedTopicIds = nullptr;
        }

        // The lists that topics and platforms are drawn from. CandidatesFor sets all three,
        // possibly to empty lists, and ownTopics serves to narrow the topic draw.
        struct OfferCandidates
        {
            mrt::Ref<TopicList> topics;
            mrt::Ref<TopicList> ownTopics;
            mrt::Ref<PlatformList> platforms;
        };

        // The board's candidate topics (the company's own first, then those it
        // may research) and platforms, read back from the cached ids or, without
        // them, made and cached with the last released game's pair as used.
        OfferCandidates CandidatesFor(const ProjectContractProvider& provider, Company* company, ContractBoardState& state)
        {
            const mrt::Ref<TopicList> allTopics = provider.TopicSource ? provider.TopicSource->topics : nullptr;
            OfferCandidates c;
            // The cache counts only when all three lists are there. It holds the choice still
            // while the seed lasts: if the company learned a topic in between, a fresh list would
            // be longer and the same drawn index could mean another topic.
            if (state.CandidateTopicIds && state.OwnTopicIds && state.CandidatePlatformIds)
            {
                c.topics = FromIds(state.CandidateTopicIds, allTopics);
                c.ownTopics = FromIds(state.OwnTopicIds, allTopics);
                c.platforms = FromIds(state.CandidatePlatformIds, provider.Platforms->GetAllPlatforms());
                return c;
            }
            c.ownTopics = mrt::New<TopicList>();
            if (allTopics)
                for (const mrt::Ref<Topic>& t : *allTopics)
                    if (t && company->HasKnownItem(t->id))
                        c.ownTopics->Add(t);
            c.topics = mrt::New<TopicList>();
            for (const mrt::Ref<Topic>& t : *c.ownTopics)
                c.topics->Add(t);
            // The named reference keeps the returned list alive during the loop. Dereferencing the
            // call's result directly in the range would release that temporary reference before
            // the first pass.
            for (const auto held = provider.Weekly->GetTopicResearchOffers(company); const mrt::Ref<Topic>& t : *held)
                c.topics->Add(t);
            c.platforms = mrt::New<PlatformList>();
            // Custom platforms are left out of the candidates.
            for (const auto held = provider.Platforms->GetAvailablePlatforms(company); const mrt::Ref<Platform>& p : *held)
                if (p && !p->IsCustom)
                    c.platforms->Add(p);
            state.CandidateTopicIds = IdsOf(c.topics);
            state.OwnTopicIds = IdsOf(c.ownTopics);
            state.CandidatePlatformIds = IdsOf(c.platforms);
            state.UsedGenreIds = mrt::New<Texts>();
            state.UsedTopicIds = mrt::New<Texts>();
            if (company->releasedGames && company->releasedGames->Count() > 0)
            {
                // The last entry counts as the latest release. Its pair goes into both lists
                // together, with the empty text for a missing part, because PairUsed reads them by
                // index.
                const mrt::Ref<GameProject> last = (*company->releasedGames)[company->releasedGames->Count() - 1];
                state.UsedGenreIds->Add(IdOrEmpty(last->genre ? last->genre->id : nullptr));
                state.UsedTopicIds->Add(IdOrEmpty(last->topic ? last->topic->id : nullptr));
            }
            return c;
        }

        // The small size once, and the large one three times once the company
        // researched the item that opens it.
        mrt::Ref<Texts> OfferSizesFor(Company* company)
        {
            auto sizes = mrt::New<Texts>();
            sizes->Add(mrt::Str(ProjectContractProvider::kSizeSmall));
            // Repeating a text gives it more weight in the draw: with the research done, three of
            // the four entries are the large size. Without it, the small size is the sole entry.
            if (company->HasResearchedTeamLeads())
                for (int i = 0; i < 3; ++i)
                    sizes->Add(mrt::Str(ProjectContractProvider::kSizeLarge));
            return sizes;
        }

        // The order matters, because the draw picks by index and a seed has to lead to the same
        // audience again.
        mrt::Ref<Texts> OfferAudiences()
        {
            auto audiences = mrt::New<Texts>();
            audiences->Add(mrt::Str(PlatformCatalog::kAudience0));
            audiences->Add(mrt::Str(PlatformCatalog::kAudience1));
            audiences->Add(mrt::Str(PlatformCatalog::kAudience2));
            return audiences;
        }

        // A topic whose pair with the genre no offer of this board holds yet,
        // often narrowed to the topics the company knows; null when the
        // candidates are empty or every draw found a used pair.
        mrt::Ref<Topic> DrawTopic(MersenneTwister& random, const OfferCandidates& candidates, const Texts& usedGenres, const Texts& usedTopics,
                                  const mrt::Ref<GameGenreType>& genre)
        {
            for (int32_t tries = 0;; ++tries)
            {
                mrt::Ref<TopicList> pool = candidates.topics;
                // Each try decides anew whether to narrow the pool, so a company whose own topics
                // are all used can still reach the other candidates on a later try.
                if (random.NextDouble() <= 0.7)
                {
                    pool = mrt::New<TopicList>();
                    // When the company has no topic of its own among the candidates, the narrowed
                    // pool is empty and the offer's topic stays open, without another try.
                    for (const mrt::Ref<Topic>& t : *candidates.topics)
                        if (Contains(candidates.ownTopics, t))
                            pool->Add(t);
                }
                const mrt::Ref<Topic> topic = PickFrom(random, pool);
                if (!topic || !PairUsed(usedGenres, usedTopics, genre, topic))
                    return topic;
                if (tries + 1 >= ProjectContractProvider::kTopicDrawLimit)
                    return nullptr;
            }
        }
    }

    // Makes the offers for the state's current seed. The state must not be null, and both Weekly
    // and Platforms are needed.
    mrt::Ref<ContractList> ProjectContractProvider::GenerateOffers(Company* company, ContractBoardState* state, int32_t count)
    {
        // 1. The board may renew; a new seed drops the cached lists.
        const mrt::Nullable<int32_t> previousSeed = state->Seed;
        // GetSeed may put a new seed into the state, so the previous one has to be read before
        // this call for the comparison below to notice a renewal.
        const int32_t seed = RequireBoard(Board)->GetSeed(state);
        const mrt::Ref<MersenneTwister> generator = mrt::New<MersenneTwister>(seed);
        MersenneTwister& random = *generator;
        if (!previousSeed.HasValue() || previousSeed.Value() != seed)
            DropCachedLists(*state);

        // 2. The candidate lists, cached by id for the seed's lifetime.
        const OfferCandidates candidates = CandidatesFor(*this, company, *state);
        const mrt::Ref<PlatformList>& candidatePlatforms = candidates.platforms;

        // 3. Pairs drawn now go to a working copy only.
        const mrt::Ref<Texts> usedGenres = CopyOf(state->UsedGenreIds);
        // If the pairs drawn below went into the state itself, the next call with the same seed
        // would find them used and draw other topics.
        const mrt::Ref<Texts> usedTopics = CopyOf(state->UsedTopicIds);
        int32_t n = ContractProviderRegistry::PickCount(random, count);
        // A new board shows at least one offer; otherwise a count of 0 gives an empty list.
        if (state->IsNew)
            n = std::max(1, n);
        const mrt::Ref<Texts> sizes = OfferSizesFor(company);
        const mrt::Ref<Texts> audiences = OfferAudiences();
        // Read at each call, unlike the cached candidates, so that a platform no longer available
        // can be turned down further below.
        const mrt::Ref<PlatformList> available = Platforms->GetAvailablePlatforms(company);
        const mrt::Ref<GenreList> genres = Weekly->GetAvailableGenres(company);

        auto offers = mrt::New<ContractList>();
        // The counter rises only when an offer is accepted, so a rejected attempt is drawn again
        // from the start.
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
                topic = DrawTopic(random, candidates, *usedGenres, *usedTopics, genre);
                if (topic)
                    fit += 0.1;
            }
            // The pair is recorded at once, so it stays used for the rest of this board even if
            // the attempt is rejected later.
            if (genre || topic)
            {
                usedGenres->Add(IdOrEmpty(genre ? genre->id : nullptr));
                usedTopics->Add(IdOrEmpty(topic ? topic->id : nullptr));
            }
            mrt::Ref<Platform> platform;
            if (random.NextDouble() <= 0.7)
                platform = PickFrom(random, candidatePlatforms);
            mrt::Ref<mrt::String> audience;
            // The chance is drawn only after the research, so finishing it shifts the later draws
            // of the same seed. Without an audience the value stays null.
            if (company->HasResearchedExpoPavilion() && random.NextDouble() <= 0.2)
                audience = PickFrom(random, audiences);
            // Drawn before the size though used after it; swapping the two would change what a
            // seed yields.
            const double q = random.NextDouble();
            mrt::Ref<mrt::String> size = PickFrom(random, sizes);
            // The small size fits every platform, so this ends.
            while (platform && !PlatformCatalog::IsSizeAllowed(platform.Get(), size))
                size = PickFrom(random, sizes);
            // The fit sets the score, the payment and the revenue share. With a genre, a topic and
            // q = 0.25 it is 0.1 + 0.1 + 0.2 = 0.4, which gives a minimum score of 2 + 4 = 6 and a
            // share of 0.10.
            fit += 0.8 * q;
            const int32_t minimumScore = MinimumScoreFor(fit);
            const double base = mrt::String::Equals(size, mrt::Str(kSizeLarge)) ? kBaseLarge : kBaseSmall;
            const double payment = PaymentFor(minimumScore, base);
            const double penalty = PenaltyFor(payment, random.NextDouble());
            mrt::Ref<mrt::String> client;
            // The maker of the wanted platform is sometimes the client itself. The chance is drawn
            // only when there is a platform with a maker; in the other cases a client comes from
            // the list.
            if (platform && !mrt::String::IsNullOrEmpty(platform->Maker) && random.NextDouble() <= 0.2)
                client = platform->Maker;
            else
            {
                const mrt::Ref<ContractClient> c = PickFrom(random, Clients);
                client = c ? c->Name : mrt::String::Empty();
            }
            const mrt::Ref<mrt::String> title = mrt::String::Concat(mrt::String::Concat(topic ? topic->get_DisplayName() : NotedText(kOpenTopicKey), mrt::Str(kTitleSeparator)),
                                                                    genre ? genre->get_DisplayName() : NotedText(kOpenGenreKey));
            // A cached candidate may have become unavailable since the seed was set. The attempt
            // is dropped after its draws are spent, and an attempt without a platform always
            // passes this check.
            if (platform && !Contains(available, platform))
                continue;

            auto offer = mrt::New<Contract>();
            offer->ProviderId = Id;
            offer->Category = Category;
            offer->Title = title;
            offer->Description = StaticHelpers::FormatArgs(NotedText(kOfferTextKey), {client});
            offer->ClientName = client;
            // A null id marks a part that the client leaves open; the size is the one wish drawn
            // for every offer.
            offer->TopicId = topic ? topic->id : nullptr;
            offer->GenreId = genre ? genre->id : nullptr;
            offer->PlatformId = platform ? platform->id : nullptr;
            offer->ProjectTextA = audience;
            offer->ProjectTextB = size;
            offer->MinimumScore = minimumScore;
            offer->Payment = payment;
            offer->Penalty = penalty;
            offer->ProjectTermValue = RevenueShareFor(fit);
            // Comes from the engine's generator, not the seeded one, so it can differ each time
            // the offers are rebuilt and leaves the seeded draws untouched. A value of 0.5 gives
            // 32767.
            offer->ProjectTermInt = static_cast<int32_t>(std::floor(static_cast<double>(IRootServices::Running()->GetEngineRandom()->get_value()) * 65535.0));
            offer->OfferIndex = made;
            offers->Add(offer);
            ++made;
        }
        return offers;
    }

    // Schedules a notice of the outcome. A failure also attaches the penalty to it, while a
    // success books no amount here. Without a company or a contract nothing happens.
    void ProjectContractProvider::Complete(Company* company, bool success, Contract* contract)
    {
        if (!company || !contract)
            return;
        auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kResultHeaderKey), mrt::Str(kNoteText)));
        n->SetText(LocalText::Join({contract->ClientName ? contract->ClientName : mrt::String::Empty(), mrt::Str(kResultSeparator),
                                    LocalText::Lookup(mrt::Str(success ? kSuccessKey : kFailureKey), mrt::Str(kNoteText))}));
        // A random value of 0.5 gives a delay of 3.
        n->delay = 2 + 2 * company->NextRandom();
        n->type = kResultNoticeType;
        n->highlight = true;
        // The penalty is stored as a positive amount, so it is negated here to count as a cost.
        if (!success)
            n->AddCashEffect(LocalText::Lookup(mrt::Str(kPenaltyLabelKey), mrt::Str(kNoteText)), -contract->Penalty);
        company->scheduledNotifications->Add(n);
    }

    void ProjectContractProvider::Bind(mrt::ClassBuilder<ProjectContractProvider>&) {}

    void RegisterProjectContractClasses(mrt::Assembly& a)
    {
        a.Register<ContractClient>("Game", "ContractClient");
        a.Register<ProjectContractProvider>("Game", "ProjectContractProvider");
    }
}

// What the company may choose now: genres, development items, lab projects
// and research topics; and the display names of sizes and audiences.

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/rules/PlatformCatalog.h"
#include "game/model/DirectorSeams.h"

namespace Game
{
    namespace
    {
        using Items = mrt::List<mrt::Ref<ResearchItem>>;
        using TopicList = mrt::List<mrt::Ref<Topic>>;

        // Null matches nothing, not even an empty fixed text. The comparison is exact, including
        // case.
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* fixed) { return text && text->View() == std::u16string_view(fixed); }

        // The company's researched list holds this very item.
        bool Researched(Company* company, const mrt::Ref<ResearchItem>& item)
        {
            // A null item or a company without a researched list counts as not researched; the
            // company itself must not be null.
            return item && company->researched && company->researched->IndexOf(item) >= 0;
        }

        // A null list is treated as empty, so an optional registry list needs no check at the
        // call.
        bool Holds(const mrt::Ref<Items>& list, const mrt::Ref<ResearchItem>& item)
        {
            return list && item && list->IndexOf(item) >= 0;
        }

        mrt::Ref<mrt::String> Localized(const char16_t* key, const char16_t* note)
        {
            return StaticHelpers::LocaGetWithNote(mrt::Str(std::u16string_view(key)), mrt::Str(std::u16string_view(note)));
        }
    }

    // Withholds the genre whose id is kLockedGenreId until the company has researched the unlock
    // item. Once it has, the caller receives the list from GetAll itself; before that, a new list.
    mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> WeeklyProcessor::GetAvailableGenres(Company* company)
    {
        mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> all = Genres->GetAll();
        if (Researched(company, Registry->GenreUnlockItem))
            return all;
        auto open = mrt::New<mrt::List<mrt::Ref<GameGenreType>>>();
        // Only the locked id is filtered out. A null entry passes through, so callers can meet one
        // in the result.
        for (const mrt::Ref<GameGenreType>& genre : *all)
            if (!genre || !Is(genre->id, kLockedGenreId))
                open->Add(genre);
        return open;
    }

    // The always offered items come first, followed by the qualifying researched ones in registry
    // order. Without advanced development the list is empty, not null, so callers can loop over it
    // directly.
    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> WeeklyProcessor::GetDevelopmentItems(Company* company)
    {
        auto items = mrt::New<Items>();
        if (!company->HasResearchedAdvancedDevelopment())
            return items;
        for (const mrt::Ref<ResearchItem>& item : *Registry->AlwaysOfferedItems)
            items->Add(item);
        for (const mrt::Ref<ResearchItem>& item : *Registry->get_AllResearchItems())
        {
            // These are left out even when researched. A missing exclusion list excludes nothing.
            if (!item || Holds(Registry->ExcludedItems, item) || item == Registry->FirstReleaseItemA || item == Registry->FirstReleaseItemB)
                continue;
            // Being researched is not enough: an item with a work amount or level value of zero is
            // not offered.
            if (item->get_WorkAmount() != 0 && item->get_LevelValue() != 0 && Researched(company, item))
                items->Add(item);
        }
        return items;
    }

    // Returns the registry's own list, not a copy. Changing it would also change what
    // GetDevelopmentItems starts with for later calls. No research check is made here beyond
    // advanced development.
    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> WeeklyProcessor::GetUnresearchedDevelopmentItems(Company* company)
    {
        if (!company->HasResearchedAdvancedDevelopment())
            return mrt::New<Items>();
        return Registry->AlwaysOfferedItems;
    }

    // Spreads the share over the features present, so more features lower the result. Two features
    // and one null entry count as 2, giving 50 * share / kFeatureWorkShare.
    double WeeklyProcessor::GetFocusShare(GameProject*, const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& features, double share) const
    {
        int32_t count = 0;
        if (features)
            for (const mrt::Ref<ResearchItem>& feature : *features)
                count += feature ? 1 : 0;
        // With no features the answer is a full 100, which also keeps the division away from a
        // zero count.
        return count == 0 ? 100.0 : 100.0 * share / (kFeatureWorkShare * count);
    }

    // Works on the session's current company rather than one passed in, and inherits the empty
    // result when advanced development is missing.
    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> WeeklyProcessor::GetOptionalDevelopmentItems()
    {
        auto optional = mrt::New<Items>();
        const mrt::Ref<Items> offered = GetDevelopmentItems(Director->GetCompany().Get());
        // OptionFlag may be unset, which counts as not optional; HasValue has to be tested before
        // Value is read.
        for (const mrt::Ref<ResearchItem>& item : *offered)
            if (item && item->OptionFlag.HasValue() && item->OptionFlag.Value())
                optional->Add(item);
        return optional;
    }

    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> WeeklyProcessor::GetLabProjectTemplates(Company* company, int32_t labKind)
    {
        auto templates = mrt::New<Items>();
        for (const mrt::Ref<ResearchItem>& item : *Registry->LabProjectTemplates)
        {
            // Templates of other labs are skipped first, so a missing requirement raises an error
            // only for the lab asked about.
            if (!item || item->LabKind != labKind)
                continue;
            // Every template of a lab carries its requirement.
            if (!item->Requirement)
                mrt::ThrowNullReference();
            if (item->Requirement(company))
                templates->Add(item);
        }
        return templates;
    }

    // Compares ids, not objects, so a run held as a separate object with the same id is still
    // recognised. No active list means nothing is running.
    bool WeeklyProcessor::IsBeingResearched(IGameSession* director, ResearchItem* item)
    {
        const mrt::Ref<Items> runs = director->GetActiveResearch();
        if (runs)
            for (const mrt::Ref<ResearchItem>& run : *runs)
                if (run && mrt::String::Equals(run->Id, item->Id))
                    return true;
        return false;
    }

    // The shuffle is seeded from the company, so repeated calls give the same order as long as the
    // seed and the topic list stay the same.
    mrt::Ref<mrt::List<mrt::Ref<Topic>>> WeeklyProcessor::GetTopicOrder(Company* company)
    {
        const mrt::Ref<TopicList>& topics = Topics->topics;
        // Unshuffled, the caller gets the shared topic list itself and must not alter it.
        if (!Settings->ShuffleTopics)
            return topics;
        // A new generator for each call restarts the sequence. The company's seed must be set by
        // now, because Value is read without a check.
        auto random = mrt::New<MersenneTwister>(company->randomSeed.Value());
        // Drawing removes entries, so it works on a copy and leaves the shared list intact.
        auto pool = mrt::New<TopicList>();
        for (const mrt::Ref<Topic>& topic : *topics)
            pool->Add(topic);
        auto order = mrt::New<TopicList>();
        while (pool->Count() > 0)
        {
            // With A, B, C, D in the pool, a draw of 0.6 gives 2.4, so index 2: C moves to the
            // order and A, B, D remain. The index stays in range as long as the draw is below 1.
            const int32_t i = static_cast<int32_t>(mrt::Math::Floor(random->NextDouble() * pool->Count()));
            order->Add((*pool)[i]);
            pool->RemoveAt(i);
        }
        return order;
    }

    // Walks the fixed order and takes the first topics that are neither known nor targeted by a
    // run. When one drops out, the next in order moves up while the others keep their places.
    mrt::Ref<mrt::List<mrt::Ref<Topic>>> WeeklyProcessor::GetTopicResearchOffers(Company* company)
    {
        auto offers = mrt::New<TopicList>();
        const mrt::Ref<TopicList> order = GetTopicOrder(company);
        const mrt::Ref<Items> runs = Director->GetActiveResearch();
        for (const mrt::Ref<Topic>& topic : *order)
        {
            // Tested before adding, so the walk stops once four offers are held.
            if (offers->Count() > 3)
                break;
            if (!topic || company->HasKnownItem(topic->id))
                continue;
            bool researched = false;
            // A run points to its topic through TargetId, not through its own Id.
            if (runs)
                for (const mrt::Ref<ResearchItem>& run : *runs)
                    researched = researched || (run && mrt::String::Equals(run->TargetId, topic->id));
            if (!researched)
                offers->Add(topic);
        }
        return offers;
    }

    // Gives 0 to 2, or -1 for null and unknown text; callers must deal with -1 before using it as
    // an index.
    int32_t WeeklyProcessor::GetAudienceIndex(const mrt::Ref<mrt::String>& audience)
    {
        static constexpr const char16_t* kAudiences[3] = {PlatformCatalog::kAudience0, PlatformCatalog::kAudience1, PlatformCatalog::kAudience2};
        for (int32_t i = 0; i < 3; ++i)
            if (Is(audience, kAudiences[i]))
                return i;
        return -1;
    }

    double WeeklyProcessor::GetAudienceWeight(const mrt::Ref<GenreWeights>& weights, const mrt::Ref<mrt::String>& audience)
    {
        // Missing weights or an empty audience are neutral and give 1.0. A non-empty but unknown
        // audience is an error, so past the check below the index is 0 to 2.
        if (!weights || !audience || audience->Length() == 0)
            return 1.0;
        const int32_t index = GetAudienceIndex(audience);
        if (index < 0)
            mrt::Throw<mrt::ArgumentException>((mrt::Str(kUnknownAudienceError) + audience)->ToUtf8());
        return weights->GetWeight(index);
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetSizeName(const mrt::Ref<mrt::String>& size)
    {
        // The fourth size keeps the case of its translation, while the others are lowercased.
        if (Is(size, kSize4))
            return Localized(kSizeNameKeys[3], StaticHelpers::kDefaultNote);
        // Null or unknown text falls back to index 0, the name of the first size.
        const int32_t index = Is(size, kSize3) ? 2 : Is(size, kSize2) ? 1 : 0;
        return Localized(kSizeNameKeys[index], StaticHelpers::kDefaultNote)->ToLowerInvariant();
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetLocalizedTextFor(const mrt::Ref<mrt::String>& audience)
    {
        const int32_t index = GetAudienceIndex(audience);
        // Index 1 doubles as the fallback: a null audience gives -1, which selects entry 1. The
        // label and description lookups below use the same rule with their own key tables.
        return Localized(kAudienceTextKeys[index == 0 || index == 2 ? index : 1], kAudienceNote);
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetLocalizedLowerText(const mrt::Ref<mrt::String>& text)
    {
        // Anything that is not one of the four sizes is handled as an audience, so unknown text
        // ends up with the wording of audience 1.
        const bool size = Is(text, kSize1) || Is(text, kSize2) || Is(text, kSize3) || Is(text, kSize4);
        // Lowercased again because GetSizeName leaves the fourth size in its original case.
        return (size ? GetSizeName(text) : GetLocalizedTextFor(text))->ToLowerInvariant();
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetAudienceLabel(const mrt::Ref<mrt::String>& audience)
    {
        const int32_t index = GetAudienceIndex(audience);
        return Localized(kAudienceLabelKeys[index == 0 || index == 2 ? index : 1], kAudienceNote);
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetAudienceDescription(const mrt::Ref<mrt::String>& audience)
    {
        const int32_t index = GetAudienceIndex(audience);
        return Localized(kAudienceDescriptionKeys[index == 0 || index == 2 ? index : 1], kAudienceNote);
    }

    mrt::Ref<mrt::String> WeeklyProcessor::GetSizeDisplayName(const mrt::Ref<mrt::String>& size)
    {
        // The key is built from the size text, so unlike GetSizeName there is no fallback to the
        // first size. A null size looks up the bare prefix.
        const mrt::Ref<mrt::String> name = StaticHelpers::LocaGet(mrt::Str(kSizeNameKeyPrefix) + (size ? size : mrt::String::Empty()));
        return name ? name->ToLowerInvariant() : name;
    }
}

/*
 * Holds the configuration items in groups, flattens them into two cached lists and works out what
 * using an item is worth. FindItem builds on GetAllItems, which builds on GetStageItems; a layer
 * is refilled only when its stamps no longer match its sources, and a refill marks the layer above
 * as stale. The fit and factor methods read items through these layers, while ApplyItem also
 * writes the result into the company's current project. Item order matters throughout: it decides
 * which duplicate key wins and which override column belongs to a stage item.
 */
#include "game/model/data/DevelopmentConfig.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "Platform/Injection/Container.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/Topic.h"

namespace Game
{
    WeightMatrix::WeightMatrix(std::initializer_list<std::initializer_list<double>> values) : rows(mrt::New<mrt::List<mrt::Ref<Row>>>())
    {
        for (const auto& r : values)
        {
            auto row = mrt::New<Row>();
            row->values = mrt::New<mrt::List<double>>();
            for (double v : r)
                row->values->Add(v);
            rows->Add(row);
        }
    }

    // Row first, then column. The rows list and the row's values must be set, as neither is tested
    // here.
    double WeightMatrix::Get(int32_t row, int32_t column) const { return (*(*rows)[row]->values)[column]; }

    void WeightMatrix::Set(int32_t row, int32_t column, double value) { (*(*rows)[row]->values)[column] = value; }

    // A matrix without a rows list counts as having none, so a loop bounded by this does not run.
    int32_t WeightMatrix::GetRowCount() const { return rows ? rows->Count() : 0; }

    void WeightMatrix::Bind(mrt::ClassBuilder<WeightMatrix>& c) { c.Field("rows", &WeightMatrix::rows); }

    struct DevelopmentConfig::KeyTable
    {
        // The transparent hash together with std::equal_to<> lets find take a string view, so a
        // lookup builds no std::u16string.
        struct KeyHash
        {
            using is_transparent = void;
            size_t operator()(std::u16string_view v) const noexcept { return std::hash<std::u16string_view>()(v); }
        };
        // The item pointers own nothing: the all-items list keeps the items alive, and the map is
        // rebuilt after that list is refilled.
        std::unordered_map<std::u16string, ConfigurationItem*, KeyHash, std::equal_to<>> map;
    };

    DevelopmentConfig::DevelopmentConfig()
        : stage1Items(mrt::New<ItemList>()), stage2Items(mrt::New<ItemList>()), stage3Items(mrt::New<ItemList>()),
          stageItemsCache(mrt::New<ItemList>()), extraItems(mrt::New<ItemList>()), allItemsCache(mrt::New<ItemList>())
    {
    }

    // KeyTable is complete only in this source, so the delete has to stand here and not in the
    // header.
    DevelopmentConfig::~DevelopmentConfig() { delete m_FirstByKey; }

    namespace
    {
        void Append(DevelopmentConfig::ItemList& to, const mrt::Ref<DevelopmentConfig::ItemList>& from)
        {
            if (from)
                for (const auto& item : *from)
                    to.Add(item);
        }
    }

    // The same list object with the same version and count matches. A null list matches a stamp
    // that holds null, even one that was never taken.
    bool DevelopmentConfig::ListStamp::Matches(const mrt::Ref<ItemList>& l) const
    {
        if (l.Get() != list.Get())
            return false;
        return !l || (l->Version() == version && l->Count() == count);
    }

    void DevelopmentConfig::ListStamp::Take(const mrt::Ref<ItemList>& l)
    {
        list = l;
        version = l ? l->Version() : -1;
        count = l ? l->Count() : -1;
    }

    // The lists are refilled only when a group, a single item or the handed-out
    // list itself changed since the last fill; lookups run every tenth of a week.
    const mrt::Ref<DevelopmentConfig::ItemList>& DevelopmentConfig::GetStageItems()
    {
        // Pointers to the members, so that a group replaced by another list object is noticed as
        // well as one changed in place.
        const mrt::Ref<ItemList>* groups[3] = {&stage1Items, &stage2Items, &stage3Items};
        bool same = m_StageFilled.Matches(stageItemsCache) && stageItemsCache;
        for (int32_t i = 0; i < 3 && same; ++i)
            same = m_StageSources[i].Matches(*groups[i]);
        if (same)
            return stageItemsCache;
        // The same list object is emptied and filled again, so references handed out earlier show
        // the new content.
        stageItemsCache->Clear();
        for (int32_t i = 0; i < 3; ++i)
        {
            Append(*stageItemsCache, *groups[i]);
            m_StageSources[i].Take(*groups[i]);
        }
        // Taken after the fill, since the filling itself changes the list's version.
        m_StageFilled.Take(stageItemsCache);
        m_AllValid = false;
        return stageItemsCache;
    }

    // Stage 0 and 1 pick the first two groups, any other number the third. The list is new, so a
    // caller can add or remove entries without touching the group, but the items in it are shared.
    mrt::Ref<DevelopmentConfig::ItemList> DevelopmentConfig::GetStageGroup(int32_t stage) const
    {
        auto group = mrt::New<ItemList>();
        Append(*group, stage == 0 ? stage1Items : stage == 1 ? stage2Items : stage3Items);
        return group;
    }

    const mrt::Ref<DevelopmentConfig::ItemList>& DevelopmentConfig::GetAllItems()
    {
        // Has to come before the test below, because a refill of the stage items clears
        // m_AllValid.
        mrt::Ref<ItemList> stages = GetStageItems();
        // The single items are compared by identity: replacing one causes a refill, changing a
        // field inside one does not.
        const bool same = m_AllValid && allItemsCache && m_AllFilled.Matches(allItemsCache) && m_AllSources[0].Matches(stages) &&
                          m_AllSources[1].Matches(extraItems) && m_AllSingles[0].Get() == singleItemA.Get() &&
                          m_AllSingles[1].Get() == singleItemB.Get();
        if (same)
            return allItemsCache;
        allItemsCache->Clear();
        Append(*allItemsCache, stages);
        Append(*allItemsCache, extraItems);
        // Both are added even when null, so code that walks this list has to test each item.
        allItemsCache->Add(singleItemA);
        allItemsCache->Add(singleItemB);
        m_AllSources[0].Take(stages);
        m_AllSources[1].Take(extraItems);
        m_AllSingles[0] = singleItemA;
        m_AllSingles[1] = singleItemB;
        m_AllFilled.Take(allItemsCache);
        m_AllValid = true;
        // The key table and m_KeysAtBuild follow the positions of this list, so they end with its
        // old content.
        m_KeysValid = false;
        return allItemsCache;
    }

    // Holders can nest: only the first one taken and the last one released reset the checked flag.
    // A null configuration is accepted and does nothing.
    DevelopmentConfig::SteadyReads::SteadyReads(mrt::Ref<DevelopmentConfig> config) : m_Config(std::move(config))
    {
        if (m_Config && m_Config->m_SteadyReads++ == 0)
            m_Config->m_CheckedWhileSteady = false;
    }

    DevelopmentConfig::SteadyReads::~SteadyReads()
    {
        if (m_Config && --m_Config->m_SteadyReads == 0)
            m_Config->m_CheckedWhileSteady = false;
    }

    mrt::Ref<ConfigurationItem> DevelopmentConfig::FindItem(const mrt::Ref<mrt::String>& key)
    {
        // Within steady reads the first call does the full check and later ones use the cached
        // list as it is. Anything that changes items during that time would go unnoticed here.
        const bool checked = m_SteadyReads > 0 && m_CheckedWhileSteady;
        const mrt::Ref<ItemList>& all = checked ? allItemsCache : GetAllItems();
        // Key objects are compared by address, which is cheap and enough to notice an item that
        // was given another key. The indexes line up because a refilled list has already cleared
        // m_KeysValid.
        if (m_KeysValid && !checked)
            for (int32_t i = 0; i < all->Count() && m_KeysValid; ++i)
            {
                const mrt::Ref<ConfigurationItem>& item = (*all)[i];
                m_KeysValid = (item ? item->id.Get() : nullptr) == m_KeysAtBuild[static_cast<size_t>(i)].Get();
            }
        m_CheckedWhileSteady = m_SteadyReads > 0;
        if (!m_KeysValid)
        {
            if (!m_FirstByKey)
                m_FirstByKey = new KeyTable();
            m_FirstByKey->map.clear();
            m_KeysAtBuild.clear();
            m_ByKeyText.clear();
            for (const auto& item : *all)
            {
                // Null items get an entry too, so that position i here stays position i in the
                // list.
                m_KeysAtBuild.push_back(item ? item->id : nullptr);
                // emplace leaves an existing entry alone, so of two items with the same key the
                // earlier one wins: stage groups first, then the extra items, then the single
                // items.
                if (item && item->id)
                    m_FirstByKey->map.emplace(std::u16string(item->id->View()), item.Get());
            }
            m_KeysValid = true;
        }
        if (key)
        {
            // Compares addresses only; an equal text in another object falls through to the map.
            for (const auto& [text, item] : m_ByKeyText)
                if (text.Get() == key.Get())
                    return mrt::Ref<ConfigurationItem>(item);
            auto it = m_FirstByKey->map.find(key->View());
            ConfigurationItem* found = it != m_FirstByKey->map.end() ? it->second : nullptr;
            // Misses are kept as well, as null. Once the list is full, further texts go through
            // the map on each call.
            if (m_ByKeyText.size() < kKeyTextsKept)
                m_ByKeyText.emplace_back(key, found);
            return mrt::Ref<ConfigurationItem>(found);
        }
        // The map leaves out items without a key, so for a null key the list is walked and
        // String::Equals decides.
        for (const auto& item : *all)
            if (item && mrt::String::Equals(item->id, key))
                return item;
        return nullptr;
    }

    double DevelopmentConfig::GetRepeatFactor(Company* company, const mrt::Ref<mrt::String>& key)
    {
        // Without a company, a current project or a feature list there is nothing to count, and
        // the use is rated like a first one.
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (!project || !project->features)
            return 1.0;
        int32_t uses = 0;
        for (const auto& f : *project->features)
            if (f && mrt::String::Equals(f->Id, key))
                ++uses;
        return uses == 0 ? 1.0 : uses == 1 ? 0.7 : 0.3;
    }

    // Progress 0.5 gives -0.1 and progress 1.0 gives -0.15.
    double DevelopmentConfig::GetProgressTerm(double progress) { return std::fabs(progress - 0.7) * -0.5; }

    // The share is a fifth of the value, and the second flag takes precedence over the third. For
    // a value of 100: no flag gives 120, the first alone 80, the second alone 110, the first and
    // second 60, the third alone 124, the first and third 120.
    double DevelopmentConfig::AdjustForSequel(double value, bool firstFlag, bool secondFlag, bool thirdFlag)
    {
        double s = value * 0.2;
        if (firstFlag)
            s = -s;
        if (secondFlag)
            s = s >= 0 ? s * 0.5 : s * 2;
        else if (thirdFlag)
            s = s < 0 ? -s : s * 1.2;
        return value + s;
    }

    // Works on its own copy of the weights. Weights beyond the matrix's rows stay as they are, and
    // rows beyond the weights are ignored.
    std::vector<double> DevelopmentConfig::ApplyOverrides(std::vector<double> weights, const WeightMatrix& matrix, int32_t column)
    {
        if (!matrix.rows)
            mrt::Throw<mrt::NullReferenceException>("The override matrix has no rows");
        for (int32_t i = 0; i < matrix.GetRowCount() && i < static_cast<int32_t>(weights.size()); ++i)
        {
            const double v = matrix.Get(i, column);
            // Zero means no override, so a matrix cannot set a weight to 0. Weights 1, 0.8, 0.6
            // with a column of 0, 0.5, 0 become 1, 0.5, 0.6.
            if (std::fabs(v) > std::numeric_limits<double>::denorm_min())
                weights[static_cast<size_t>(i)] = v;
        }
        return weights;
    }

    const mrt::Ref<TallowinCommonCore::Logger>& DevelopmentConfig::Log()
    {
        // Never freed, so the logger reference stays usable while other static objects are
        // destroyed at exit.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<DevelopmentConfig>());
        return *s_Log;
    }

    double DevelopmentConfig::GetItemGenreFit(const mrt::Ref<ConfigurationItem>& item, GameProject* project)
    {
        mrt::Ref<ConfigurationItem> weighted = item;
        if (!item->genreWeights)
            for (const auto& other : *GetAllItems())
                if (other && mrt::String::Equals(other->id, item->id))
                {
                    weighted = other;
                    break;
                }
        // A copy, so that the topic's overrides do not end up in the item's own weights.
        std::vector<double> w(weighted->genreWeights->values->begin(), weighted->genreWeights->values->end());
        const mrt::Ref<Topic>& topic = project->topic;
        if (topic->overrideMatrix)
        {
            const mrt::Ref<ItemList>& stages = GetStageItems();
            // The column is the item's position in the joined stage list: with three items in the
            // first group, the first item of the second group has column 3. Adding or reordering
            // stage items therefore shifts the columns of the topics' matrices. Extra and single
            // items are not in that list and keep their weights.
            const int32_t column = stages->IndexOf(item);
            if (column >= 0)
            {
                if (!topic->overrideMatrix->rows)
                {
                    // ApplyOverrides would throw as well, but only here can the message name the
                    // topic.
                    Log()->Error(mrt::Str(kNoRowsError) + topic->ToString());
                    mrt::ThrowNullReference();
                }
                w = ApplyOverrides(std::move(w), *topic->overrideMatrix, column);
            }
        }
        auto values = mrt::New<GenreWeights::Values>();
        for (double v : w)
            values->Add(v);
        return genres->GetGenreFit(mrt::New<GenreWeightTable>(values), project->genre, project->secondGenre);
    }

    double DevelopmentConfig::GetItemGenreFitByKey(const mrt::Ref<mrt::String>& key, GameProject* project)
    {
        return GetItemGenreFit(FindItem(key), project);
    }

    namespace
    {
        const ExperienceLevels& Levels()
        {
            static const mrt::Ref<ExperienceLevels>* s_Levels = new mrt::Ref<ExperienceLevels>(mrt::New<ExperienceLevels>());
            return **s_Levels;
        }

        // Compares the text, not the object; an item without a kind is not fixed.
        bool IsFixedKind(const mrt::Ref<mrt::String>& kind)
        {
            return kind && (kind->View() == std::u16string_view(DevelopmentConfig::kFixedKindA) ||
                            kind->View() == std::u16string_view(DevelopmentConfig::kFixedKindB));
        }
    }

    double DevelopmentConfig::GetExperienceFactor(const mrt::Ref<ConfigurationItem>& item) { return Levels().GetBonusFactor(item->experience); }

    double DevelopmentConfig::GetItemFactor(Company* company, const mrt::Ref<mrt::String>& key)
    {
        mrt::Ref<ConfigurationItem> item = FindItem(key);
        // Returns before the company is touched, so a fixed item needs no current project.
        if (IsFixedKind(item->kind))
            return 1;
        return GetExperienceFactor(item) * GetItemGenreFit(item, company->currentProject.Get());
    }

    // An unknown key is logged and changes nothing, not even the random sequence. Otherwise the
    // value is built from repeat factor, progress term, item level, base value and genre fit. A
    // first use at progress 0.5 with level 1, base value 5 and fit 1 gives 1.0 - 0.1 = 0.9, so o
    // is 90; with r at 0.5 the value is the floor of 81 + 4.5, which is 85.
    void DevelopmentConfig::ApplyItem(Company* company, const mrt::Ref<mrt::String>& key)
    {
        mrt::Ref<ConfigurationItem> item = FindItem(key);
        if (!item)
        {
            Log()->Error(mrt::Str(kUnknownItemError) + key + mrt::Str(kUnknownItemErrorEnd));
            return;
        }
        GameProject* project = company->currentProject.Get();
        // Has to be read before the use is added to the features below, or the item would count
        // itself as a repeat.
        double e = GetRepeatFactor(company, key);
        e += GetProgressTerm(company->director->GetDevelopmentProgress());
        e = e * Levels().GetItemLevel(item) * (item->baseValue / 5);
        // This fit comes from the topic's own GenreFit, not from the item's weights as in
        // GetItemGenreFit.
        const double fit = genres->GetGenreFit(project->topic->GenreFit, project->genre, project->secondGenre);
        const double o = e * 100 * fit;
        const double r = company->NextRandom();
        // Nine tenths of o are certain and the draw decides the last tenth.
        double value = std::floor(o * 0.9 + r * o * 0.1);
        // A project with a predecessor is a sequel; only then are its details read, and they must
        // be set.
        if (project->predecessorId && project->predecessorId->Length() > 0)
        {
            const GameProjectDetails& d = *project->details;
            value = AdjustForSequel(value, d.milestoneFlagA, d.milestoneFlagB, d.followUpFlag);
        }
        project->totalCost += item->cost;
        project->bonus += value;
        company->AdjustCash(-item->cost, item->name);
        auto use = mrt::New<ResearchItem>();
        use->Id = item->id;
        use->Kind = item->kind;
        project->features->Add(use);
    }

    double DevelopmentConfig::GetMarketFit(Company* company, ConfigurationItem* area) const
    {
        if (IsFixedKind(area->kind))
            return 1.0;
        int32_t uses = 0;
        const int32_t released = company->releasedGames ? company->releasedGames->Count() : 0;
        // Starts at index 0 when there are fewer than five games; with eight released, indexes 3
        // to 7 are read.
        for (int32_t i = std::max(0, released - 5); i < released; ++i)
        {
            const mrt::Ref<GameProject>& game = (*company->releasedGames)[i];
            if (!game || !game->features)
                continue;
            for (const mrt::Ref<ResearchItem>& feature : *game->features)
                if (feature && mrt::String::Equals(feature->Category, area->id))
                {
                    // A game counts once, however many of its features belong to the area. Three
                    // such games give 1.2 - 0.24 = 0.96.
                    ++uses;
                    break;
                }
        }
        return 1.2 - 0.08 * uses;
    }

    // The target must be a DevelopmentConfig, as the cast is unchecked. Existing lists are shared
    // with it, not copied, and its injected genres are left alone. This must not run while
    // SteadyReads holds the target, since checked lookups skip the refill.
    void DevelopmentConfig::CopyDataInto(mrt::Object* target)
    {
        auto* held = static_cast<DevelopmentConfig*>(target);
        // A group the text leaves out is empty, so every walk over the groups holds.
        auto orEmpty = [](const mrt::Ref<ItemList>& list) { return list ? list : mrt::New<ItemList>(); };
        held->stage1Items = orEmpty(stage1Items);
        held->stage2Items = orEmpty(stage2Items);
        held->stage3Items = orEmpty(stage3Items);
        held->extraItems = orEmpty(extraItems);
        held->singleItemA = singleItemA;
        held->singleItemB = singleItemB;
        // New cache lists do not match the target's stamps, so its next unchecked lookup fills
        // them from the new groups.
        held->stageItemsCache = mrt::New<ItemList>();
        held->allItemsCache = mrt::New<ItemList>();
    }

    void DevelopmentNumbers::Bind(mrt::ClassBuilder<DevelopmentNumbers>& c)
    {
        c.Field("CountA", &DevelopmentNumbers::CountA);
        c.Field("FactorB", &DevelopmentNumbers::FactorB);
        c.Field("AmountC", &DevelopmentNumbers::AmountC);
        c.Field("AmountD", &DevelopmentNumbers::AmountD);
        c.Field("AmountE", &DevelopmentNumbers::AmountE);
        c.Field("AmountF", &DevelopmentNumbers::AmountF);
    }

    // The stamps and the key table are not bound, since they are derived from the lists and can be
    // rebuilt.
    void DevelopmentConfig::Bind(mrt::ClassBuilder<DevelopmentConfig>& c)
    {
        c.Field("stage1Items", &DevelopmentConfig::stage1Items);
        c.Field("stage2Items", &DevelopmentConfig::stage2Items);
        c.Field("stage3Items", &DevelopmentConfig::stage3Items);
        c.Field("stageItemsCache", &DevelopmentConfig::stageItemsCache);
        c.Field("extraItems", &DevelopmentConfig::extraItems);
        c.Field("singleItemA", &DevelopmentConfig::singleItemA);
        c.Field("singleItemB", &DevelopmentConfig::singleItemB);
        c.Field("allItemsCache", &DevelopmentConfig::allItemsCache);
        // Marked for injection; the genre fits dereference it, so it has to be filled before they
        // are asked for.
        c.Field("genres", &DevelopmentConfig::genres).Attr<injection::InjectAttribute>();
    }

    void RegisterDevelopmentConfigClasses(mrt::Assembly& a)
    {
        a.Register<WeightMatrix>("Game", "WeightMatrix");
        a.Register<WeightMatrix::Row>("Game", "WeightMatrix/Row");
        a.Register<DevelopmentConfig>("Game", "DevelopmentConfig");
        a.Register<DevelopmentNumbers>("Game", "DevelopmentNumbers");
    }
}

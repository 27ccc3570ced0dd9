#include "game/model/data/GameDataRegistry.h"

#include <algorithm>
#include <optional>
#include <string>

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/LanguageChanges.h"
#include "game/model/staff/Character.h"

namespace Game
{
    using TallowinCommonCore::Logger;

    const char16_t* const GameDataRegistry::kConditionIds[10] = {u"k1", u"k2", u"k3", u"k4", u"k5", u"k6", u"k7", u"k8", u"k9", u"k10"};
    const char16_t* const GameDataRegistry::kLevelIds[6] = {u"level_1", u"level_2", u"level_3", u"level_4", u"level_5", u"level_6"};

    namespace
    {
        using Items = GameDataRegistry::Items;

        struct CategoryTexts
        {
            ResearchCategory category;
            const char16_t* name;
            const char16_t* locaKey;
            const char16_t* experienceKey;
        };

        // Categories 0 and 2 keep their experience under a key of its own.
        constexpr CategoryTexts kCategories[] = {
            {ResearchCategory::Graphics, u"Graphics", u"research_category_graphics", u"experience_graphics"},
            {ResearchCategory::Sound, u"Sound", u"research_category_sound", u"experience_sound"},
            {ResearchCategory::GameDesign, u"GameDesign", u"research_category_game_design", u"research_category_game_design"},
            {ResearchCategory::StoryTelling, u"StoryTelling", u"research_category_story", u"research_category_story"},
            {ResearchCategory::None, u"None", u"research_category_none", nullptr},
            {ResearchCategory::EngineTech, u"EngineTech", u"research_category_engine", u"research_category_engine"},
            {ResearchCategory::ArtificialIntelligence, u"ArtificialIntelligence", u"research_category_ai", u"research_category_ai"},
            {ResearchCategory::PlatformSupport, u"PlatformSupport", u"research_category_platforms", u"research_category_platforms"},
            {ResearchCategory::MarketReach, u"MarketReach", u"research_category_market", u"research_category_market"},
            {ResearchCategory::HardwareLab, u"HardwareLab", u"research_category_hardware", u"research_category_hardware"},
        };

        const CategoryTexts* Find(ResearchCategory c)
        {
            for (const CategoryTexts& t : kCategories)
                if (t.category == c)
                    return &t;
            return nullptr;
        }

        bool Contains(const mrt::Ref<Items>& list, const ResearchItem* item)
        {
            if (list)
                for (const auto& i : *list)
                    if (i.Get() == item)
                        return true;
            return false;
        }

        bool HasText(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& list, std::u16string_view text)
        {
            if (list)
                for (const auto& s : *list)
                    if (s && s->View() == text)
                        return true;
            return false;
        }

        // A requirement that fails counts as not holding, with this report.
        void ReportFailed(Logger& log, const ResearchItem& item, const mrt::Thrown<mrt::Exception>& e)
        {
            log.Error(mrt::Str("GameDataRegistry: the requirement of '") + (item.Id ? item.Id : mrt::Str("")) +
                      mrt::Str("' failed and counts as not met: ") + e.Get()->GetMessage());
        }

        mrt::Ref<mrt::String> Loca(std::u16string_view key) { return StaticHelpers::LocaGet(mrt::String::New(key)); }

        LocalText LocaText(std::u16string_view key) { return LocalText::Lookup(mrt::String::New(key)); }
        LocalText FeatureText(const char* which) { return LocaText(u"feature_text_" + std::u16string(mrt::Str(which)->View())); }
        LocalText Fixed(const char16_t* text) { return mrt::String::New(text); }

        void Schedule(Company* c, const mrt::Ref<Notification>& n)
        {
            if (!c->scheduledNotifications)
                c->scheduledNotifications = mrt::New<Company::Notifications>();
            c->scheduledNotifications->Add(n);
        }

        // The granted-feature notice that shows its marker.
        void NoticeN(Company* c, const LocalText& text)
        {
            auto n = mrt::New<Notification>(LocaText(GameDataRegistry::kFeatureGrantedKey), text);
            n->type = NotificationType::General;
            n->set_FlagOverride(true);
            n->caption = mrt::String::New(GameDataRegistry::kFeatureGrantedKey);
            Schedule(c, n);
        }

        // The highlighted one.
        void NoticeM(Company* c, const LocalText& text, int32_t type)
        {
            auto n = mrt::New<Notification>(LocaText(GameDataRegistry::kFeatureGrantedKey), text);
            n->type = type;
            n->highlight = true;
            Schedule(c, n);
        }

        void Research(Company* c, const mrt::Ref<ResearchItem>& item)
        {
            if (!c->researched)
                c->researched = mrt::New<Items>();
            c->researched->Add(item);
        }

        CompanyProgress& Progress(Company* c)
        {
            if (!c->progress)
                mrt::Throw<mrt::NullReferenceException>("The company has no progress record");
            return *c->progress;
        }

        bool DetailsMarker(Company* c, const char16_t* marker)
        {
            GameProject* p = c->currentProject.Get();
            return p && p->details && p->details->tags && p->details->tags->ContainsKey(mrt::String::New(marker));
        }

        void SetDetailsMarker(Company* c, const char16_t* marker)
        {
            GameProject* p = c->currentProject.Get();
            if (p && p->details && p->details->tags)
                p->details->tags->Set(mrt::String::New(marker), mrt::Str("1"));
        }

        bool CurrentCategoryIs(Company* c, std::u16string_view text)
        {
            GameProject* p = c->currentProject.Get();
            return p && p->categoryText && p->categoryText->View() == text;
        }
    }

    void GameDataFields::CopyDataFieldsInto(GameDataFields& to) const
    {
        const auto orEmpty = [](const mrt::Ref<Items>& list) { return list ? list : mrt::New<Items>(); };
        to.researchItems = orEmpty(researchItems);
        to.topics = topics ? topics : mrt::New<mrt::List<mrt::Ref<Topic>>>();
        to.AdvancedDevelopmentItem = AdvancedDevelopmentItem;
        to.TeamLeadsItem = TeamLeadsItem;
        to.MarketingDepartmentItem = MarketingDepartmentItem;
        to.ExpoPavilionItem = ExpoPavilionItem;
        to.ServiceGamesItem = ServiceGamesItem;
        to.CloudSavesItem = CloudSavesItem;
        to.EngineLicencesItem = EngineLicencesItem;
        to.LargeProjectsItem = LargeProjectsItem;
        to.GenreUnlockItem = GenreUnlockItem;
        to.TopicResearchItem = TopicResearchItem;
        to.AlwaysOfferedItems = orEmpty(AlwaysOfferedItems);
        to.ExcludedItems = orEmpty(ExcludedItems);
        to.LabProjectTemplates = orEmpty(LabProjectTemplates);
        to.FirstReleaseItemA = FirstReleaseItemA;
        to.FirstReleaseItemB = FirstReleaseItemB;
        to.SponsorResearchItem = SponsorResearchItem;
    }

    GameDataRegistry::GameDataRegistry()
        : Log(Logger::For<GameDataRegistry>()), LevelItems(mrt::New<Items>()), AllResearchItems(mrt::New<Items>()),
          FeatureItems(mrt::New<Items>())
    {
        researchItems = mrt::New<Items>();
        topics = mrt::New<mrt::List<mrt::Ref<Topic>>>();
        AlwaysOfferedItems = mrt::New<Items>();
        ExcludedItems = mrt::New<Items>();
        LabProjectTemplates = mrt::New<Items>();
    }

    mrt::Ref<ResearchItem> GameDataRegistry::FindResearchItem(const mrt::Ref<mrt::String>& id) const
    {
        // The rules' full list first: it holds the generated level items,
        // which the data file lacks, so a save naming them loads them back.
        // The data file's records follow for those the list leaves out.
        for (const mrt::Ref<Items>& list : {get_AllResearchItems(), researchItems})
            if (list)
                for (const mrt::Ref<ResearchItem>& item : *list)
                    if (item && mrt::String::Equals(item->Id, id))
                        return item;
        return nullptr;
    }

    const mrt::Ref<mrt::List<ResearchCategory>>& GameDataRegistry::CategoryDisplayOrder()
    {
        static const mrt::Ref<mrt::List<ResearchCategory>> s_Order = [] {
            auto order = mrt::New<mrt::List<ResearchCategory>>();
            for (int32_t c : {3, 4, 10, 2, 7, 0, 11, 6, 9})
                order->Add(static_cast<ResearchCategory>(c));
            return order;
        }();
        return s_Order;
    }

    const mrt::Ref<mrt::String>& GameDataRegistry::ExperienceKey(ResearchCategory c)
    {
        // Texts are never changed in place: each key text is made once, in
        // the slot of its category's value (a value with no key holds none).
        constexpr size_t kSlots = static_cast<size_t>(ResearchCategory::HardwareLab) + 1;
        static_assert([] {
            for (const CategoryTexts& t : kCategories)
                if (static_cast<size_t>(t.category) >= kSlots)
                    return false;
            return true;
        }());
        static const auto* s_Keys = [] {
            auto* keys = new std::array<mrt::Ref<mrt::String>, kSlots + 1>();
            for (const CategoryTexts& t : kCategories)
                if (t.experienceKey)
                    (*keys)[static_cast<size_t>(t.category)] = mrt::String::New(t.experienceKey);
            return keys;
        }();
        const size_t slot = static_cast<size_t>(static_cast<uint32_t>(c));
        return (*s_Keys)[slot < kSlots ? slot : kSlots];
    }

    mrt::Ref<Items> GameDataRegistry::GetCategoryItems(ResearchCategory c) const
    {
        std::vector<Designated> records;
        auto range = [&](Designated from, Designated to) {
            for (int32_t n = Slot(from); n <= Slot(to); ++n)
                records.push_back(static_cast<Designated>(n));
        };
        switch (c)
        {
        case ResearchCategory::None: records = {Designated::GameAnalysis, Designated::AdvancedDevelopment}; break;
        case ResearchCategory::EngineTech: range(Designated::BaseCodeLibrary, Designated::EngineLicensing); break;
        case ResearchCategory::PlatformSupport: range(Designated::SinglePlatformSupport, Designated::GameStreaming); break;
        case ResearchCategory::Graphics: records = {Designated::Polygon3D, Designated::ShaderEffects, Designated::LifelikeLighting}; break;
        case ResearchCategory::StoryTelling: records = {
            Designated::BranchingDialogue, Designated::VoiceActing, Designated::CinematicScenes, Designated::OpenWorlds,
            Designated::EmergentPlots, Designated::LivingWorlds, Designated::SharedUniverse
        }; break;
        case ResearchCategory::GameDesign: records = {
            Designated::GuidedTutorials, Designated::SkillTrees, Designated::StrategicLayers, Designated::ProceduralLevels,
            Designated::OnlineMultiplayer, Designated::SeasonalContent, Designated::CommunityTools,
            Designated::AccessibilityOptions, Designated::PlayerEconomies, Designated::ModdingSupport,
            Designated::ExperimentalPlay
        }; break;
        case ResearchCategory::MarketReach: records = {
            Designated::PressKits, Designated::Trailers, Designated::FanClub
        }; range(Designated::PlayableDemos, Designated::WorldwideLaunch); break;
        case ResearchCategory::Sound: range(Designated::StereoMixing, Designated::LiveRecordings); break;
        case ResearchCategory::HardwareLab: range(Designated::HardwarePrototyping, Designated::ConsoleDesign); break;
        case ResearchCategory::ArtificialIntelligence: range(Designated::Pathfinding, Designated::AICompanions); break;
        default: return nullptr;
        }
        auto list = mrt::New<Items>();
        for (Designated n : records)
            list->Add(d(n));
        return list;
    }

    mrt::Ref<Items> GameDataRegistry::GetUncategorizedItems() const
    {
        auto list = mrt::New<Items>();
        for (Designated n : {
            Designated::ExpoPavilion, Designated::TeamLeads, Designated::MarketingDepartment, Designated::OnlineStorefront,
            Designated::PressRelations, Designated::PublisherNetwork, Designated::ServiceGames, Designated::ExpansionPacks,
            Designated::CloudSaves
        })
            list->Add(d(n));
        return list;
    }

    mrt::Ref<Items> GameDataRegistry::GetStartItems() const
    {
        auto list = mrt::New<Items>();
        for (Designated n : {Designated::BaseCodeLibrary, Designated::DesignFocus1, Designated::SinglePlatformSupport})
            list->Add(d(n));
        return list;
    }

    mrt::Ref<Items> GameDataRegistry::GetItemsOfCategory(ResearchCategory c) const
    {
        mrt::Ref<Items> list = Find(c) ? GetCategoryItems(c) : nullptr;
        if (!list)
        {
            Log->Error(mrt::Str("GameDataRegistry: there is no research category " + std::to_string(static_cast<int32_t>(c))));
            return nullptr;
        }
        if (c == ResearchCategory::GameDesign)
            for (const auto& level : *LevelItems)
                list->Add(level);
        return list;
    }

    mrt::Ref<mrt::String> GameDataRegistry::GetCategoryName(ResearchCategory c) const
    {
        const CategoryTexts* t = Find(c);
        if (!t)
        {
            Log->Error(mrt::Str("GameDataRegistry: there is no research category " + std::to_string(static_cast<int32_t>(c))));
            return nullptr;
        }
        return Loca(t->locaKey);
    }

    ResearchCategory GameDataRegistry::ParseCategory(const mrt::Ref<mrt::String>& text) const
    {
        if (!text || text->Length() == 0)
        {
            Log->Error(mrt::Str("GameDataRegistry: a research record has no category: ") + (text ? text : mrt::Str("")));
            return ResearchCategory::None;
        }
        const std::u16string_view v = text->View();
        if (v == Find(ResearchCategory::MarketReach)->experienceKey)
            return ResearchCategory::MarketReach;
        if (v == Find(ResearchCategory::Sound)->experienceKey)
            return ResearchCategory::Sound;
        if (v == u"graphics")
            return ResearchCategory::Graphics;
        for (std::u16string_view none : {u"none", u"misc", u"other", u"-", u"general"})
            if (v == none)
                return ResearchCategory::None;
        std::u16string name(v);
        const std::u16string_view sep(kSeparator);
        for (size_t at = name.find(sep); at != std::u16string::npos; at = name.find(sep, at))
            name.erase(at, sep.size());
        for (const CategoryTexts& t : kCategories)
            if (name == t.name)
                return t.category;
        Log->Error(mrt::Str("GameDataRegistry: the category '") + text + mrt::Str("' is unknown"));
        return ResearchCategory::None;
    }

    ResearchCategory GameDataRegistry::GetCategoryOfItem(const mrt::Ref<ResearchItem>& item) const
    {
        if (!item)
        {
            Log->Error("GameDataRegistry: no research record to categorise");
            return ResearchCategory::None;
        }
        return ParseCategory(item->Category);
    }

    // Read by most requirements, a few times over in each pass: the pass's
    // levels are read in line, the rest out of it.
    inline double GameDataRegistry::CategoryLevel(ResearchCategory c) const
    {
        const size_t slot = static_cast<size_t>(c);
        if (m_PassLevels && experience && slot < m_PassLevels->category.size() && m_PassLevels->categoryRead[slot])
            return m_PassLevels->category[slot];
        return ReadCategoryLevel(c);
    }

    double GameDataRegistry::ReadCategoryLevel(ResearchCategory c) const
    {
        if (!experience)
            mrt::Throw<mrt::NullReferenceException>("The registry has no experience levels");
        const size_t slot = static_cast<size_t>(c);
        const bool kept = m_PassLevels && slot < m_PassLevels->category.size();
        if (kept && m_PassLevels->categoryRead[slot])
            return m_PassLevels->category[slot];
        const double level = experience->GetLevelByKey(ExperienceKey(c));
        if (kept)
        {
            m_PassLevels->category[slot] = level;
            m_PassLevels->categoryRead[slot] = true;
        }
        return level;
    }

    ResearchItem* GameDataRegistry::FirstResearchRecord(const mrt::Ref<mrt::String>& id) const
    {
        const mrt::Ref<Items>& all = get_AllResearchItems();
        if (!all)
            return nullptr;
        const auto search = [&all, &id]() -> int32_t {
            for (int32_t i = 0; i < all->Count(); ++i)
            {
                const mrt::Ref<ResearchItem>& item = (*all)[i];
                if (item && mrt::String::Equals(item->Id, id))
                    return i;
            }
            return -1;
        };
        // Outside a pass nothing says the list holds still between two reads.
        if (m_PassLevels == nullptr || !id)
        {
            const int32_t i = search();
            return i >= 0 ? (*all)[i].Get() : nullptr;
        }
        ResearchIndex& index = m_ResearchIndex;
        if (index.checkedPass != m_UnlockPasses || index.list.Get() != all.Get() || index.version != all->Version())
        {
            bool same = index.list.Get() == all.Get() && index.ids.size() == static_cast<size_t>(all->Count());
            if (same)
            {
                // Walked side by side: the sizes match, so no place needs its own range check.
                const mrt::Ref<mrt::String>* kept = index.ids.data();
                for (const mrt::Ref<ResearchItem>& item : *all)
                    if ((item ? item->Id.Get() : nullptr) != (kept++)->Get())
                    {
                        same = false;
                        break;
                    }
            }
            if (!same)
            {
                index.list = all;
                index.ids.clear();
                for (const mrt::Ref<ResearchItem>& item : *all)
                    index.ids.push_back(item ? item->Id : nullptr);
                index.first.clear();
            }
            index.checkedPass = m_UnlockPasses;
            index.version = all->Version();
        }
        for (const auto& [text, i] : index.first)
            if (text.Get() == id.Get())
                return i >= 0 ? (*all)[i].Get() : nullptr;
        const int32_t i = search();
        // The requirements read a few fixed texts; other texts are searched each time.
        constexpr size_t kTextsKept = 32;
        if (index.first.size() < kTextsKept)
            index.first.emplace_back(id, i);
        return i >= 0 ? (*all)[i].Get() : nullptr;
    }

    double GameDataRegistry::ResearchLevel(Company* company, int32_t slot) const
    {
        if (!experience)
            mrt::Throw<mrt::NullReferenceException>("The registry has no experience levels");
        const size_t at = static_cast<size_t>(slot);
        if (m_PassLevels && m_PassLevels->researchRead[at])
            return m_PassLevels->research[at];
        // The ids the conditions read are fixed: each text is made once.
        static const auto* s_Texts = [] {
            auto* texts = new std::array<mrt::Ref<mrt::String>, kFixedIdSlots>();
            for (size_t i = 0; i < std::size(kConditionIds); ++i)
                (*texts)[i] = mrt::String::New(kConditionIds[i]);
            for (size_t i = 0; i < std::size(kLevelIds); ++i)
                (*texts)[kLevelIdSlot + i] = mrt::String::New(kLevelIds[i]);
            return texts;
        }();
        const mrt::Ref<mrt::String>& text = s_Texts->at(at);
        bool read = false;
        double level = 0;
        // The levels read a record of this registry's: the first with the id,
        // whose experience gives the level. Found here, it is read without the
        // calls between; a record not found goes the levels' way, which reports it.
        const ExperienceLevels& levels = *experience;
        const ResearchItem* record = levels.registry.Get() == this && levels.thresholds ? FirstResearchRecord(text) : nullptr;
        if (record)
        {
            level = levels.GetLevel(mrt::Nullable<double>(record->ExperiencePoints));
            read = true;
        }
        else
            level = experience->TryGetResearchLevel(company, text, &read);
        if (m_PassLevels && read)
        {
            m_PassLevels->research[at] = level;
            m_PassLevels->researchRead[at] = true;
        }
        return level;
    }

    bool GameDataRegistry::Researched(Company* company, const ResearchItem* item) const
    {
        // A pass for the company marked every record it has researched as the
        // pass began, and nothing in the pass changes the list: a record
        // without the mark is not among them. A pass begun since (inside a
        // requirement) has marked with its own number, so the list is searched.
        if (item && m_PassLevels && m_PassLevels->company == company && m_PassLevels->pass == m_UnlockPasses && item->unlockSkipPass != m_UnlockPasses)
            return false;
        return Contains(company->researched, item);
    }

    void GameDataRegistry::WireConditions()
    {
        for (int32_t n = 1; n <= 81; ++n)
            if (!d(n))
                mrt::Throw<mrt::NullReferenceException>("The research data lacks designated record D" + std::to_string(n));
        for (int32_t n = 1; n <= 11; ++n)
            if (!f(n))
                mrt::Throw<mrt::NullReferenceException>("The research data lacks feature record F" + std::to_string(n));

        auto never = [](Company*) { return false; };
        auto researched = [this](Company* c, const mrt::Ref<ResearchItem>& item) { return Researched(c, item.Get()); };
        auto hasAdvancedDevelopment = [this, researched](Company* c) {
            return m_PassLevels && m_PassLevels->company == c ? m_PassLevels->advancedDevelopment : researched(c, d(Designated::AdvancedDevelopment));
        };
        auto categoryAbove = [this](ResearchCategory cat, double level) {
            return [this, cat, level](Company*) { return CategoryLevel(cat) > level; };
        };
        auto developmentAndCategoryAbove = [this, hasAdvancedDevelopment](ResearchCategory cat, double level) {
            return [this, hasAdvancedDevelopment, cat, level](Company* c) { return hasAdvancedDevelopment(c) && CategoryLevel(cat) > level; };
        };
        auto researchAbove2 = [this](int32_t k) {
            return [this, k](Company* c) { return ResearchLevel(c, k - 1) > 2; };
        };
        auto dateAfter = [](int32_t y, int32_t m, int32_t w) { return [y, m, w](Company* c) { return c->HasReached(y, m, w); }; };
        auto set = [this](auto n, mrt::Function<bool(Company*)> requirement) { d(n)->Requirement = std::move(requirement); };

        for (Designated n : {
            Designated::DesignFocus1, Designated::DesignFocus2, Designated::TechFocus6, Designated::TechFocus7,
            Designated::GuidedTutorials, Designated::PressKits
        })
            set(n, never);
        // The development unlock opens every levelled record, so without it
        // research ends with the few unlevelled ones. Nothing else offers
        // it: it is offered once the company has released a game, which also
        // reaches companies saved past their first release.
        set(Designated::AdvancedDevelopment, [](Company* c) { return c->releasedGames && c->releasedGames->Count() > 0; });
        set(Designated::DesignFocus3, researchAbove2(1));
        set(Designated::DesignFocus4, researchAbove2(2));
        set(Designated::DesignFocus5, researchAbove2(3));
        set(Designated::TechFocus1, researchAbove2(1));
        set(Designated::TechFocus2, researchAbove2(4));
        set(Designated::TechFocus3, researchAbove2(5));
        set(Designated::TechFocus4, researchAbove2(6));
        set(Designated::TechFocus5, researchAbove2(7));
        set(Designated::EngineLicensing, categoryAbove(ResearchCategory::EngineTech, 6));
        d(Designated::EngineLicensing)->ProjectFilter = [](GameProject* p) {
            if (!p || !p->valuedResearch)
                return false;
            for (const auto& r : *p->valuedResearch)
                for (int32_t k = 6; k <= 10; ++k)
                    if (r && r->Id && r->Id->View() == kConditionIds[k - 1])
                        return true;
            return false;
        };
        set(Designated::MultiPlatformSupport, developmentAndCategoryAbove(ResearchCategory::PlatformSupport, 1));
        set(Designated::OnlineServices, categoryAbove(ResearchCategory::PlatformSupport, 3));
        set(Designated::TouchControls, categoryAbove(ResearchCategory::PlatformSupport, 5));
        set(Designated::GameStreaming, categoryAbove(ResearchCategory::PlatformSupport, 6));
        set(Designated::SpritePipeline, developmentAndCategoryAbove(ResearchCategory::Graphics, 1));
        set(Designated::Polygon3D, developmentAndCategoryAbove(ResearchCategory::Graphics, 3));
        set(Designated::ShaderEffects, categoryAbove(ResearchCategory::Graphics, 4));
        set(Designated::LifelikeLighting, categoryAbove(ResearchCategory::Graphics, 8));
        set(Designated::BranchingDialogue, developmentAndCategoryAbove(ResearchCategory::StoryTelling, 1));
        set(Designated::VoiceActing, developmentAndCategoryAbove(ResearchCategory::StoryTelling, 2));
        set(Designated::OpenWorlds, developmentAndCategoryAbove(ResearchCategory::StoryTelling, 3));
        set(Designated::CinematicScenes, [this](Company* c) { return CategoryLevel(ResearchCategory::StoryTelling) > 5 && c->HasReached(13, 1, 1); });
        set(Designated::EmergentPlots, categoryAbove(ResearchCategory::StoryTelling, 6));
        set(Designated::LivingWorlds, categoryAbove(ResearchCategory::StoryTelling, 7));
        set(Designated::SharedUniverse, [](Company* c) { return Progress(c).D33Open; });
        const std::pair<Designated, double> design[] = {{Designated::SkillTrees, 3},        {Designated::StrategicLayers, 4},
                                                        {Designated::ProceduralLevels, 5},  {Designated::PlayerEconomies, 5},
                                                        {Designated::OnlineMultiplayer, 6}, {Designated::SeasonalContent, 8}};
        for (auto [n, level] : design)
            set(n, developmentAndCategoryAbove(ResearchCategory::GameDesign, level));
        set(Designated::AccessibilityOptions,
            [this](Company* c) { return CategoryLevel(ResearchCategory::GameDesign) > 5 && c->HasReached(13, 1, 1); });
        set(Designated::CommunityTools, [this, researched](Company* c) { return researched(c, f(Feature::EngineLicences)); });
        set(Designated::ModdingSupport, [this, researched](Company* c) { return researched(c, f(Feature::ResearchBundles)); });
        set(Designated::ExperimentalPlay, [](Company* c) { return Progress(c).D44Open; });
        for (Designated n : {Designated::CommunityTools, Designated::ModdingSupport, Designated::ExperimentalPlay})
            d(n)->ProjectFilter = [](GameProject*) { return false; };
        const double market[] = {2, 3, 4, 5, 6, 6, 7, 8};
        for (int32_t i = 0; i < 8; ++i)
            set(Slot(Designated::FanClub) + i, categoryAbove(ResearchCategory::MarketReach, market[i]));
        const double sound[] = {2, 3, 5, 5, 6, 7, 8};
        for (int32_t i = 0; i < 7; ++i)
            set(Slot(Designated::StereoMixing) + i, categoryAbove(ResearchCategory::Sound, sound[i]));
        const double hardware[] = {2, 3, 4, 5, 6, 7};
        for (int32_t i = 0; i < 6; ++i)
            set(Slot(Designated::HardwarePrototyping) + i, categoryAbove(ResearchCategory::HardwareLab, hardware[i]));
        const double ai[] = {2, 4, 5, 6, 7};
        for (int32_t i = 0; i < 5; ++i)
            set(Slot(Designated::Pathfinding) + i, categoryAbove(ResearchCategory::ArtificialIntelligence, ai[i]));
        set(Designated::TeamLeads, [](Company* c) { return c->staff && c->staff->Count() > 1; });
        set(Designated::MarketingDepartment, [](Company* c) { return c->audience >= 140001 && c->staff && c->staff->Count() > 4; });
        set(Designated::ExpoPavilion, [](Company* c) { return HasText(c->firedTimelineIds, kTimelineT1); });
        set(Designated::OnlineStorefront, dateAfter(8, 6, 1));
        set(Designated::PressRelations, dateAfter(3, 10, 1));
        set(Designated::PublisherNetwork, [](Company* c) { return HasText(c->firedTimelineIds, kTimelineT2); });
        d(Designated::PublisherNetwork)->OnCompleted = [this](Company*) {
            if (showDesignatedHint)
                showDesignatedHint();
        };
        set(Designated::ServiceGames, dateAfter(12, 8, 1));
        set(Designated::ExpansionPacks,
            [this, researched](Company* c) { return researched(c, f(Feature::EngineLicences)) && c->HasSellingRelease(); });
        set(Designated::CloudSaves, dateAfter(17, 2, 1));

        // Features.
        f(Feature::OwnEngine)->Requirement = [this, researched](Company* c) { return !researched(c, f(Feature::OwnEngine)); };
        f(Feature::OwnEngine)->OnCompleted = [this](Company* c) {
            Research(c, f(Feature::OwnEngine));
            NoticeN(c, FeatureText("1"));
        };
        f(Feature::HardwareLab)->Requirement = [this, researched](Company* c) {
            return !Progress(c).get_S91Done() && researched(c, f(Feature::OwnEngine)) && !researched(c, f(Feature::HardwareLab));
        };
        f(Feature::HardwareLab)->OnCompleted = [this](Company* c) {
            Research(c, f(Feature::HardwareLab));
            // The lab's updates reach a platform of the company's own making.
            bool custom = false;
            if (c->ownPlatforms)
                for (const auto& p : *c->ownPlatforms)
                    custom = custom || (p && p->IsCustom);
            const LocalText text = FeatureText("2a") + Fixed(kSeparator) + FeatureText(custom ? "2b" : "2c") + Fixed(kSeparator) + FeatureText("2d");
            Progress(c).set_S91Done(true);
            NoticeM(c, text, NotificationType::EventResult);
        };
        f(Feature::FanFollowing)->Requirement = [](Company* c) {
            return (c->audience >= 1000000 && !Progress(c).F3Granted) || c->HasReached(23, 1, 1);
        };
        f(Feature::FanFollowing)->OnCompleted = [](Company* c) {
            Progress(c).F3Granted = true;
            NoticeM(c, FeatureText("3"), NotificationType::General);
        };
        // These two read the unguarded level: an id the data lacks throws.
        f(Feature::EngineMasteryI)->Requirement = [this](Company* c) {
            return !Progress(c).get_S93Done() && experience->GetResearchLevel(c, mrt::String::New(kConditionIds[7])) > 3;
        };
        f(Feature::EngineMasteryI)->OnCompleted = [this](Company* c) {
            Progress(c).set_S93Done(true);
            Research(c, d(Designated::TechFocus6));
        };
        f(Feature::EngineMasteryII)->Requirement = [this](Company* c) {
            return !Progress(c).get_S94Done() && experience->GetResearchLevel(c, mrt::String::New(kConditionIds[8])) > 3;
        };
        f(Feature::EngineMasteryII)->OnCompleted = [this](Company* c) {
            Progress(c).set_S94Done(true);
            Research(c, d(Designated::TechFocus7));
        };
        f(Feature::ResearchBundles)->Requirement = [this, researched](Company* c) {
            return c->researchBundles && c->researchBundles->Count() >= 10 && !researched(c, f(Feature::ResearchBundles));
        };
        f(Feature::ResearchBundles)->OnCompleted = [this](Company* c) { Research(c, f(Feature::ResearchBundles)); };
        f(Feature::Sequels)->Requirement = [](Company* c) { return !Progress(c).F7Granted; };
        f(Feature::Sequels)->OnCompleted = [](Company* c) {
            Progress(c).F7Granted = true;
            // The second sentence only while nobody on the staff has just walked in.
            bool arrived = false;
            if (c->staff)
                for (const auto& member : *c->staff)
                    arrived = arrived || (member && member->arrivalMarker > 0);
            NoticeN(c, arrived ? FeatureText("7a") : FeatureText("7a") + Fixed(kSeparator) + FeatureText("7b"));
        };
        f(Feature::EngineLicences)->Requirement = [this, researched](Company* c) {
            return !researched(c, f(Feature::EngineLicences)) && researched(c, f(Feature::OwnEngine));
        };
        f(Feature::EngineLicences)->OnCompleted = [this](Company* c) {
            Research(c, f(Feature::EngineLicences));
            NoticeN(c, FeatureText("8"));
        };
        f(Feature::LargeProjects)->Requirement = [this, researched](Company* c) {
            if (researched(c, f(Feature::LargeProjects)) || !c->releasedGames)
                return false;
            for (const auto& g : *c->releasedGames)
                if (g && g->score == 10 && g->categoryText && g->categoryText->View() == kSecondSizeText)
                    return true;
            return false;
        };
        f(Feature::LargeProjects)->OnCompleted = [this](Company* c) {
            Research(c, f(Feature::LargeProjects));
            LocalText text = FeatureText("9a");
            if (Progress(c).get_ExtraTextFlag())
                text = text + Fixed(u"\n") + FeatureText("9b");
            NoticeN(c, text);
        };
        f(Feature::CasualPolish)->Requirement = [](Company* c) { return CurrentCategoryIs(c, kCategoryT4) && !DetailsMarker(c, u"specialMarkerA"); };
        f(Feature::CasualPolish)->OnCompleted = f(Feature::CasualPolish)->OnClosed = [](Company* c) { SetDetailsMarker(c, u"specialMarkerA"); };
        f(Feature::CasualPolishPlus)->Requirement = [](Company* c) {
            return Progress(c).UpgradeAPurchased && CurrentCategoryIs(c, kCategoryT4) && !DetailsMarker(c, u"specialMarkerB");
        };
        f(Feature::CasualPolishPlus)->OnCompleted =
            f(Feature::CasualPolishPlus)->OnClosed = [](Company* c) { SetDetailsMarker(c, u"specialMarkerB"); };
    }

    void GameDataRegistry::Initialize()
    {
        WireConditions();
        ListenToLanguageChanges(*IRootServices::Running(), m_LanguageHandler, this, &GameDataRegistry::RefreshItemNames);
        for (int32_t n = 1; n <= 6; ++n)
        {
            auto item = mrt::New<ResearchItem>();
            item->Id = mrt::String::New(kLevelIds[n - 1]);
            item->Level = 2 * n;
            item->Category = item->Category2 = item->Category3 = mrt::String::New(kNoCategoryText);
            item->Tags = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            item->Tags->Add(mrt::Str("research_level_tag"));
            item->IsGeneratedLevel = true;
            if (n == 1)
                item->Requirement = [](Company* c) { return Progress(c).LevelChainOpen; };
            else
                item->Requirement = [this, n](Company* c) { return Progress(c).LevelChainOpen && ResearchLevel(c, kLevelIdSlot + n - 2) > 2; };
            L[static_cast<size_t>(n - 1)] = item;
        }
        LevelItems = mrt::New<Items>();
        for (const auto& item : L)
            LevelItems->Add(item);
        FeatureItems = mrt::New<Items>();
        for (Feature n : {Feature::CasualPolish, Feature::CasualPolishPlus, Feature::FanFollowing, Feature::OwnEngine, Feature::HardwareLab,
                          Feature::EngineMasteryI, Feature::EngineMasteryII, Feature::ResearchBundles, Feature::Sequels, Feature::EngineLicences,
                          Feature::LargeProjects})
            FeatureItems->Add(f(n));
        AllResearchItems = mrt::New<Items>();
        // Each group list is held while it is walked.
        for (int32_t c : {5, 3, 4, 10, 2, 7, 0, 11, 6, 9})
        {
            const mrt::Ref<Items> group = GetCategoryItems(static_cast<ResearchCategory>(c));
            for (const auto& item : *group)
                AllResearchItems->Add(item);
        }
        const mrt::Ref<Items> uncategorized = GetUncategorizedItems();
        for (const auto& item : *uncategorized)
            AllResearchItems->Add(item);
        AllResearchItems->Add(d(Designated::MiddlewareCatalogue));
        for (const auto& item : *LevelItems)
            AllResearchItems->Add(item);
        m_Initialized = true;
        ShareDesignatedRecords();
        RefreshItemNames();
    }

    void GameDataRegistry::ShareDesignatedRecords()
    {
        // The data file writes each designated field as a copy of its record;
        // the company's tests and the lists compare records by identity, so
        // every field must hold the one record the rules and the research use.
        AdvancedDevelopmentItem = d(Designated::AdvancedDevelopment);
        TeamLeadsItem = d(Designated::TeamLeads);
        MarketingDepartmentItem = d(Designated::MarketingDepartment);
        ExpoPavilionItem = d(Designated::ExpoPavilion);
        ServiceGamesItem = d(Designated::ServiceGames);
        CloudSavesItem = d(Designated::CloudSaves);
        EngineLicencesItem = f(Feature::EngineLicences);
        LargeProjectsItem = f(Feature::LargeProjects);
        const auto shared = [this](mrt::Ref<ResearchItem>& field) {
            if (field)
                if (mrt::Ref<ResearchItem> record = FindResearchItem(field->Id))
                    field = record;
        };
        shared(GenreUnlockItem);
        shared(FirstReleaseItemA);
        shared(FirstReleaseItemB);
        shared(SponsorResearchItem);
        shared(LabItemA);
        shared(LabItemB);
        for (const mrt::Ref<Items>& list : {AlwaysOfferedItems, ExcludedItems})
            if (list)
                for (int32_t i = 0; i < list->Count(); ++i)
                    shared((*list)[i]);
    }

    void GameDataRegistry::RefreshItemNames()
    {
        auto name = [](const char16_t* key, int32_t n) { return mrt::Format(StaticHelpers::LocaGet(mrt::String::New(key)), n); };
        for (int32_t n = 1; n <= 5; ++n)
            if (d(Slot(Designated::DesignFocus1) + n - 1))
                d(Slot(Designated::DesignFocus1) + n - 1)->Name = name(kPatternA, n);
        for (int32_t n = 1; n <= 7; ++n)
            if (d(Slot(Designated::TechFocus1) + n - 1))
                d(Slot(Designated::TechFocus1) + n - 1)->Name = name(kPatternB, n);
        for (int32_t n = 1; n <= 6; ++n)
            if (l(n))
                l(n)->Name = name(kLevelNameKey, n);
    }

    bool GameDataRegistry::Holds(const ResearchItem& item, Company* company) const
    {
        if (!item.Requirement)
            return false;
        try
        {
            return item.Requirement(company);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            ReportFailed(*Log, item, e);
            return false;
        }
    }

    void GameDataRegistry::UnlockNewResearchItems(Company* company)
    {
        if (!company)
            return;
        if (!company->availableResearch)
            company->availableResearch = mrt::New<Items>();
        mrt::Ref<Items> handled = handledResearchItems ? handledResearchItems(company) : nullptr;
        // Runs every tenth of a week over every record: the records of the
        // lists it leaves out (the start items first) are marked with the
        // pass, and so is each record met, so that a record listed twice
        // counts at its first place only.
        const uint64_t pass = ++m_UnlockPasses;
        for (Designated n : {Designated::BaseCodeLibrary, Designated::DesignFocus1, Designated::SinglePlatformSupport})
            if (ResearchItem* item = d(n).Get())
                item->unlockSkipPass = pass;
        for (const mrt::Ref<Items>& list : {company->researched, company->availableResearch, handled})
            if (list)
                for (const auto& i : *list)
                    if (i)
                        i->unlockSkipPass = pass;
        // Taken out while the pass runs: a pass inside a requirement gets its own.
        std::vector<ResearchItem*> candidates = std::move(m_Candidates);
        // The list is held for the pass, so the records it holds outlive
        // their checks without each being held on its own.
        const mrt::Ref<Items> all = AllResearchItems;
        // The candidates are the first `count` places; the vector keeps room
        // for every record from pass to pass and grows only with the list.
        if (candidates.size() < static_cast<size_t>(all->Count()))
            candidates.resize(static_cast<size_t>(all->Count()));
        ResearchItem** const first = candidates.data();
        ResearchItem** out = first;
        for (const auto& item : *all)
        {
            if (!item || item->unlockSkipPass == pass || item->unlockSeenPass == pass)
                continue;
            item->unlockSeenPass = pass;
            *out++ = item.Get();
        }
        const size_t count = static_cast<size_t>(out - first);
        std::vector<mrt::Ref<ResearchItem>> found;
        const bool advancedDevelopment = Contains(company->researched, d(Designated::AdvancedDevelopment).Get());
        {
            // The levels the requirements read hold for the whole pass.
            struct PassScope
            {
                PassLevels*& current;
                PassLevels* const outer;
                PassScope(PassLevels*& c, PassLevels& levels, Company* company, bool advancedDevelopment, uint64_t pass) : current(c), outer(c)
                {
                    levels.categoryRead.fill(false);
                    levels.researchRead.fill(false);
                    levels.company = company;
                    levels.advancedDevelopment = advancedDevelopment;
                    levels.pass = pass;
                    current = &levels;
                }
                ~PassScope() { current = outer; }
            };
            // A pass inside a requirement keeps its levels apart from the outer pass's.
            std::optional<PassLevels> own;
            const PassScope scope(m_PassLevels, m_PassLevels ? own.emplace() : m_Levels, company, advancedDevelopment, pass);
            // The configuration the category levels come from holds still for the pass too.
            const DevelopmentConfig::SteadyReads steady(experience ? experience->configuration : nullptr);
            // The requirements are called in one guarded run, as `Holds`
            // calls them one by one: a requirement that fails counts as not
            // holding, is reported, and the run goes on with the next record.
            size_t next = 0;
            while (next < count)
            {
                try
                {
                    for (; next < count; ++next)
                    {
                        ResearchItem* record = first[next];
                        if (!record->Requirement || !record->Requirement(company))
                            continue;
                        if (record->Level.HasValue() && !advancedDevelopment)
                            continue;
                        if (std::find_if(found.begin(), found.end(), [record](const mrt::Ref<ResearchItem>& f) { return f.Get() == record; }) == found.end())
                            found.push_back(mrt::Ref<ResearchItem>(record));
                    }
                }
                catch (const mrt::Thrown<mrt::Exception>& e)
                {
                    ReportFailed(*Log, *first[next], e);
                    ++next;
                }
            }
        }
        m_Candidates = std::move(candidates);
        if (!found.empty())
        {
            LocalText text = LocaText(kUnlockIntroKey);
            for (const auto& item : found)
            {
                company->availableResearch->Add(item);
                text = text + Fixed(u"\n") + LocalText::Lookup(item->Name);
            }
            auto n = mrt::New<Notification>(LocalText::Lookup(mrt::String::New(kUnlockHeaderKey), mrt::String::New(kUnlockHeaderNote)), text);
            n->type = kUnlockType;
            n->sound = mrt::String::New(kUnlockSound);
            Schedule(company, n);
        }
        AnnounceFeatureItems(company);
    }

    void GameDataRegistry::AnnounceFeatureItems(Company* company)
    {
        if (!company || !company->progress || !company->progress->UpgradeBPurchased)
            return;
        CompanyProgress& progress = *company->progress;
        if (!progress.announcedFeatureIds)
            progress.announcedFeatureIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        std::u16string text;
        for (const auto& item : *FeatureItems)
        {
            if (!item || !Holds(*item, company) || (item->Id && HasText(progress.announcedFeatureIds, item->Id->View())))
                continue;
            progress.announcedFeatureIds->Add(item->Id);
            text += u"\n";
            if (item->Name)
                text += item->Name->View();
        }
        if (text.empty())
            return;
        auto n = mrt::New<Notification>(LocaText(kFeatureHeaderKey), LocaText(kUnlockIntroKey) + Fixed(kSeparator) + Fixed(u"\n") + Fixed(text.c_str()));
        n->type = kUnlockType;
        Schedule(company, n);
    }

    void GameDataRegistry::GrantReleaseFeatures(Company* company)
    {
        if (!company)
            return;
        for (const mrt::Ref<ResearchItem>& item : {LargeProjectsItem})
            if (item && item->OnCompleted && Holds(*item, company))
                item->OnCompleted(company);
    }

    void GameDataRegistry::Bind(mrt::ClassBuilder<GameDataRegistry>& c)
    {
        BindDataFields(c);
        c.Field("LabItemA", &GameDataRegistry::LabItemA);
        c.Field("LabItemB", &GameDataRegistry::LabItemB);
        // What the rules build and read while the game runs.
        c.Field("Log", &GameDataRegistry::Log).NonSerialized();
        c.Field("LevelItems", &GameDataRegistry::LevelItems).NonSerialized();
        c.Field("AllResearchItems", &GameDataRegistry::AllResearchItems).NonSerialized();
        c.Field("FeatureItems", &GameDataRegistry::FeatureItems).NonSerialized();
        c.Field("experience", &GameDataRegistry::experience).Attr<injection::InjectAttribute>().NonSerialized();
    }

    void RegisterResearchCategory(mrt::Assembly& a) { a.Register<ResearchCategory>("Game", "ResearchCategory"); }
}

#pragma once

// The one registry of the game's research records: the records the data
// file gives, the designated ones the rules name, their categories, their
// unlock conditions and follow-up actions, and the unlock and feature passes
// that make records available to the running company. The data loader fills
// it; `Initialize` wires the rules.

#include <array>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "game/foundation/core/SpriteIds.h"
#include "game/model/messages/NotificationType.h"

namespace Game
{
    class Company;
    class ExperienceLevels;

    // The research records the rules name, by what the shipped data makes of
    // them; the number is the record's slot, "D<n>" in the data's
    // designatedIds (the rules read the record of the slot, whatever item the
    // data puts there).
    enum class Designated : int32_t
    {
        GameAnalysis = 1,
        AdvancedDevelopment = 2,
        BaseCodeLibrary = 3,
        DesignFocus1 = 4,
        DesignFocus2 = 5,
        DesignFocus3 = 6,
        DesignFocus4 = 7,
        DesignFocus5 = 8,
        TechFocus1 = 9,
        TechFocus2 = 10,
        TechFocus3 = 11,
        TechFocus4 = 12,
        TechFocus5 = 13,
        TechFocus6 = 14,
        TechFocus7 = 15,
        EngineLicensing = 16,
        SinglePlatformSupport = 17,
        MultiPlatformSupport = 18,
        OnlineServices = 19,
        GamepadSupport = 20,
        TouchControls = 21,
        GameStreaming = 22,
        SpritePipeline = 23,
        Polygon3D = 24,
        ShaderEffects = 25,
        LifelikeLighting = 26,
        BranchingDialogue = 27,
        VoiceActing = 28,
        OpenWorlds = 29,
        CinematicScenes = 30,
        EmergentPlots = 31,
        LivingWorlds = 32,
        SharedUniverse = 33,
        GuidedTutorials = 34,
        SkillTrees = 35,
        StrategicLayers = 36,
        ProceduralLevels = 37,
        PlayerEconomies = 38,
        OnlineMultiplayer = 39,
        SeasonalContent = 40,
        AccessibilityOptions = 41,
        CommunityTools = 42,
        ModdingSupport = 43,
        ExperimentalPlay = 44,
        PressKits = 45,
        FanClub = 46,
        Trailers = 47,
        PlayableDemos = 48,
        StreamerOutreach = 49,
        Localisation = 50,
        RetailPartners = 51,
        LiveShowcases = 52,
        WorldwideLaunch = 53,
        StereoMixing = 54,
        OrchestralScores = 55,
        SurroundSound = 56,
        AdaptiveMusic = 57,
        FoleyStudio = 58,
        SpatialAudio = 59,
        LiveRecordings = 60,
        HardwarePrototyping = 61,
        ControllerDesign = 62,
        CustomChipsets = 63,
        CoolingSystems = 64,
        DisplayTechnology = 65,
        ConsoleDesign = 66,
        Pathfinding = 67,
        BehaviourTrees = 68,
        SquadTactics = 69,
        LearningOpponents = 70,
        AICompanions = 71,
        TeamLeads = 72,
        MarketingDepartment = 73,
        ExpoPavilion = 74,
        OnlineStorefront = 75,
        PressRelations = 76,
        PublisherNetwork = 77,
        ServiceGames = 78,
        ExpansionPacks = 79,
        CloudSaves = 80,
        MiddlewareCatalogue = 81,
    };
    // The feature records the rules name; the number is the slot, "F<n>" in
    // the data's designatedIds.
    enum class Feature : int32_t
    {
        OwnEngine = 1,
        HardwareLab = 2,
        FanFollowing = 3,
        EngineMasteryI = 4,
        EngineMasteryII = 5,
        ResearchBundles = 6,
        Sequels = 7,
        EngineLicences = 8,
        LargeProjects = 9,
        CasualPolish = 10,
        CasualPolishPlus = 11,
    };
    constexpr int32_t Slot(Designated n) { return static_cast<int32_t>(n); }
    constexpr int32_t Slot(Feature n) { return static_cast<int32_t>(n); }

    // What a data text gives the registry. The registry holds these fields
    // and the snapshot read from a text (game/rules/GameDataSnapshot.h)
    // holds them until it is poured in: one list for both, bound under the
    // text's names in the text's order.
    struct GameDataFields
    {
        using Items = mrt::List<mrt::Ref<ResearchItem>>;

        mrt::Ref<Items> researchItems;
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> topics;
        // Designated items the company's tests read; the registry's `Initialize`
        // makes each the record of its slot.
        mrt::Ref<ResearchItem> AdvancedDevelopmentItem;
        mrt::Ref<ResearchItem> TeamLeadsItem;
        mrt::Ref<ResearchItem> MarketingDepartmentItem;
        mrt::Ref<ResearchItem> ExpoPavilionItem;
        mrt::Ref<ResearchItem> ServiceGamesItem;
        mrt::Ref<ResearchItem> CloudSavesItem;
        mrt::Ref<ResearchItem> EngineLicencesItem;
        mrt::Ref<ResearchItem> LargeProjectsItem;
        // Designated for the availability lists: the item that opens the
        // locked genre, the three development items always offered first,
        // the three never offered and the templates of the lab projects.
        mrt::Ref<ResearchItem> GenreUnlockItem;
        // The run that teaches the company a topic (outside the lists of all items).
        mrt::Ref<ResearchItem> TopicResearchItem;
        mrt::Ref<Items> AlwaysOfferedItems;
        mrt::Ref<Items> ExcludedItems;
        mrt::Ref<Items> LabProjectTemplates;
        // Unlocked by the company's first release.
        mrt::Ref<ResearchItem> FirstReleaseItemA;
        mrt::Ref<ResearchItem> FirstReleaseItemB;
        // The research item a sponsor pays for; also in the list of all items.
        mrt::Ref<ResearchItem> SponsorResearchItem;

        template<class T> static void BindDataFields(mrt::ClassBuilder<T>& c)
        {
            c.Field("researchItems", &T::researchItems);
            c.Field("topics", &T::topics);
            c.Field("D2", &T::AdvancedDevelopmentItem);
            c.Field("D72", &T::TeamLeadsItem);
            c.Field("D73", &T::MarketingDepartmentItem);
            c.Field("D74", &T::ExpoPavilionItem);
            c.Field("D78", &T::ServiceGamesItem);
            c.Field("D80", &T::CloudSavesItem);
            c.Field("F8", &T::EngineLicencesItem);
            c.Field("F9", &T::LargeProjectsItem);
            c.Field("GenreUnlockItem", &T::GenreUnlockItem);
            c.Field("TopicResearchItem", &T::TopicResearchItem);
            c.Field("AlwaysOfferedItems", &T::AlwaysOfferedItems);
            c.Field("ExcludedItems", &T::ExcludedItems);
            c.Field("LabProjectTemplates", &T::LabProjectTemplates);
            c.Field("FirstReleaseItemA", &T::FirstReleaseItemA);
            c.Field("FirstReleaseItemB", &T::FirstReleaseItemB);
            c.Field("SponsorResearchItem", &T::SponsorResearchItem);
        }

        // Every field into `to`, nulls included, but a null list as an empty
        // one: the registry's code walks its lists unguarded.
        void CopyDataFieldsInto(GameDataFields& to) const;
    };

    class GameDataRegistry final : public VezozEngine::ScriptableObject, public GameDataFields
    {
        MRT_CLASS(GameDataRegistry, VezozEngine::ScriptableObject)
    public:
        using Items = mrt::List<mrt::Ref<ResearchItem>>;

        static constexpr const char16_t* kSeparator = u" ";
        static constexpr const char16_t* kUnlockIntroKey = u"research_unlocked_intro";
        static constexpr const char16_t* kUnlockHeaderKey = u"research_unlocked_header";
        static constexpr const char16_t* kUnlockHeaderNote = u"notification header";
        static constexpr const char16_t* kUnlockSound = u"research_unlocked";
        static constexpr const char16_t* kFeatureHeaderKey = u"feature_announcement_header";
        static constexpr const char16_t* kFeatureGrantedKey = u"feature_granted_header";
        static constexpr const char16_t* kLevelNameKey = u"research_level_name";
        static constexpr const char16_t* kPatternA = u"research_pattern_a";
        static constexpr const char16_t* kPatternB = u"research_pattern_b";
        static constexpr const char16_t* kNoCategoryText = u"none";
        static constexpr int32_t kUnlockType = NotificationType::Unlocked;
        // The fixed research ids the conditions read, K1 .. K10.
        static const char16_t* const kConditionIds[10];
        static const char16_t* const kLevelIds[6];
        static constexpr const char16_t* kTimelineT1 = u"timeline_t1";
        static constexpr const char16_t* kTimelineT2 = u"timeline_t2";
        // The second of the four size texts: a 10 for a game of that size
        // opens the large projects, the size above it.
        static constexpr const char16_t* kSecondSizeText = u"medium";
        static constexpr const char16_t* kCategoryT4 = u"casual";

        GameDataRegistry();

        mrt::Ref<TallowinCommonCore::Logger> Log;

        // ---- what the data file gives besides GameDataFields ----
        // The lab projects whose points go to the game in development.
        mrt::Ref<ResearchItem> LabItemA;
        mrt::Ref<ResearchItem> LabItemB;

        // ---- the rules' records ----
        // Designated record n is at n - 1; the loader fills them from the
        // data's slots before `Initialize`.
        std::array<mrt::Ref<ResearchItem>, 81> D;
        std::array<mrt::Ref<ResearchItem>, 6> L;
        std::array<mrt::Ref<ResearchItem>, 11> F;
        mrt::Ref<Items> LevelItems;
        // Rebuilt by `Initialize`: the records the unlock pass and the
        // save-game loader search.
        mrt::Ref<Items> AllResearchItems;
        // The feature items in announcement order; a loaded company finds
        // its researched ones here too.
        mrt::Ref<Items> FeatureItems;

        // What the conditions read.
        mrt::Ref<ExperienceLevels> experience;
        // The records the weekly processing handles itself.
        mrt::Function<mrt::Ref<Items>(Company*)> handledResearchItems;
        // Hint of the publisher network's action.
        mrt::Function<void()> showDesignatedHint;
        // The research whose completion shows the engine hint: the advanced
        // development, which opens engine building.
        const mrt::Ref<ResearchItem>& GetEngineHintItem() const { return AdvancedDevelopmentItem; }

        const mrt::Ref<ResearchItem>& d(int32_t n) const { return D.at(static_cast<size_t>(n - 1)); }
        const mrt::Ref<ResearchItem>& d(Designated n) const { return d(Slot(n)); }
        const mrt::Ref<ResearchItem>& f(int32_t n) const { return F.at(static_cast<size_t>(n - 1)); }
        const mrt::Ref<ResearchItem>& f(Feature n) const { return f(Slot(n)); }
        const mrt::Ref<ResearchItem>& l(int32_t n) const { return L.at(static_cast<size_t>(n - 1)); }

        void Initialize();
        void RefreshItemNames();
        // The rules' list once `Initialize` has run; before, the data file's records.
        const mrt::Ref<Items>& get_AllResearchItems() const { return m_Initialized ? AllResearchItems : researchItems; }
        // The first record of `get_AllResearchItems` with the id (ordinal),
        // else the first such record of the data file, or null.
        mrt::Ref<ResearchItem> FindResearchItem(const mrt::Ref<mrt::String>& id) const;
        // The first record of `get_AllResearchItems` whose id equals this one, or null.
        ResearchItem* FirstResearchRecord(const mrt::Ref<mrt::String>& id) const;

        mrt::Ref<Items> GetCategoryItems(ResearchCategory c) const;
        mrt::Ref<Items> GetUncategorizedItems() const;
        mrt::Ref<Items> GetStartItems() const;
        mrt::Ref<Items> GetItemsOfCategory(ResearchCategory c) const;
        mrt::Ref<mrt::String> GetCategoryName(ResearchCategory c) const;
        ResearchCategory ParseCategory(const mrt::Ref<mrt::String>& text) const;
        ResearchCategory GetCategoryOfItem(const mrt::Ref<ResearchItem>& item) const;
        static const mrt::Ref<mrt::List<ResearchCategory>>& CategoryDisplayOrder();
        static const mrt::Ref<mrt::String>& ExperienceKey(ResearchCategory c);

        void UnlockNewResearchItems(Company* company);
        void AnnounceFeatureItems(Company* company);
        // Grants the features a released game can earn (the large projects,
        // for a 10 on a game of the second size) once their requirements
        // hold; each requirement holds only while its feature is not granted.
        void GrantReleaseFeatures(Company* company);

        static void Bind(mrt::ClassBuilder<GameDataRegistry>& c);

    private:
        void WireConditions();
        // The data file's copies of designated records become the slots' records.
        void ShareDesignatedRecords();
        // A requirement that fails counts as not holding: the pass runs inside
        // the game tick and must not end the rest of it.
        bool Holds(const ResearchItem& item, Company* company) const;
        // The level a pass has read already, else `ReadCategoryLevel`'s.
        double CategoryLevel(ResearchCategory c) const;
        double ReadCategoryLevel(ResearchCategory c) const;
        // The fixed ids the requirements read: K1 .. K10 are slots 0 .. 9,
        // the levels' ids 10 .. 15.
        static constexpr int32_t kLevelIdSlot = 10;
        static constexpr size_t kFixedIdSlots = 16;
        double ResearchLevel(Company* company, int32_t slot) const;
        // Whether the company has researched the record.
        bool Researched(Company* company, const ResearchItem* item) const;

        bool m_Initialized = false;
        // Names the numbered records again when the player picks another
        // language; made once, so `Initialize` subscribes it only once.
        mrt::Ref<mrt::Action<>> m_LanguageHandler;

        // The levels the requirements read during one unlock pass. Nothing a
        // requirement reads changes while the pass checks them, so each
        // level is looked up once per pass; a failed lookup is not kept and
        // fails (and reports) again as before.
        struct PassLevels
        {
            std::array<double, 12> category{};
            std::array<bool, 12> categoryRead{};
            std::array<double, kFixedIdSlots> research{};
            std::array<bool, kFixedIdSlots> researchRead{};
            // Whether the pass's company has researched the advanced development, found once as the pass begins.
            Company* company = nullptr;
            bool advancedDevelopment = false;
            // The pass's number, which marks the records the pass leaves out.
            uint64_t pass = 0;
        };
        mutable PassLevels* m_PassLevels = nullptr;
        // The unlock passes so far (each marks the records it sets aside) and
        // the candidate list of a pass, kept so that a pass allocates nothing.
        uint64_t m_UnlockPasses = 0;
        std::vector<ResearchItem*> m_Candidates;
        PassLevels m_Levels;
        // Where the ids the requirements read first appear in the record
        // list. Checked once per pass against the list and every record's id
        // text (held, so that no other text takes its place), which is all
        // the first match depends on; answers are kept while the check holds.
        struct ResearchIndex
        {
            mrt::Ref<Items> list;
            int32_t version = 0;
            std::vector<mrt::Ref<mrt::String>> ids;
            std::vector<std::pair<mrt::Ref<mrt::String>, int32_t>> first;
            uint64_t checkedPass = 0;
        };
        mutable ResearchIndex m_ResearchIndex;
    };

    void RegisterResearchCategory(mrt::Assembly& a);
}

#pragma once

// The player's company: the root of one play-through's state. Cash and its
// log, audience, the games, staff, research, notifications, platforms, the
// week counter, office level and the company's counted random numbers.

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/company/GameProject.h"
#include "game/model/messages/LocalText.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Character;
    class CompanyProgress;
    class CompanySaveRecord;
    class GameDataRegistry;
    class GameProject;
    class IDueNotificationSource;
    class KeptSaveTexts;
    class IGameSession;
    class KnowledgeStore;
    class KnownItem;
    class MersenneTwister;
    class Notification;
    class OfficeTable;
    class Platform;
    class ResearchBundle;
    class ResearchBundleConverter;
    class ResearchIdConverter;
    class ResearchItem;
    class ResearchValueConverter;

    class CashLogEntry final : public mrt::Object
    {
        MRT_CLASS(CashLogEntry, mrt::Object)
    public:
        double amount = 0;
        mrt::Ref<mrt::String> label;
        // What the label is made of (null: shown as it is, as in a save of before).
        mrt::Ref<TextSource> labelSource;
        // The label made again in the language of the moment.
        void RebuildLabel();
        static void Bind(mrt::ClassBuilder<CashLogEntry>& c);
    };

    // A choice an event leaves for later weeks: its kind and value. The
    // yearly show's stands are such entries, with their tier (1 to 4) as the
    // kind, a name and description in the player's language and a price.
    class EventOption final : public mrt::Object
    {
        MRT_CLASS(EventOption, mrt::Object)
    public:
        int32_t Kind = 0;
        double Value = 0;
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> description;
        int64_t price = 0;
        int32_t get_tier() const { return Kind; }
        static void Bind(mrt::ClassBuilder<EventOption>& c);
    };

    // The four start choices a player may bring to a new company.
    class StartChoices final : public mrt::Object
    {
        MRT_CLASS(StartChoices, mrt::Object)
    public:
        bool extraCash = false;
        bool extraStaff = false;
        bool extraResearch = false;
        bool extraFans = false;
        bool HasAny() const { return extraCash || extraStaff || extraResearch || extraFans; }
        static void Bind(mrt::ClassBuilder<StartChoices>& c);
    };

    class OfficeLevel final : public mrt::Object
    {
        MRT_CLASS(OfficeLevel, mrt::Object)
    public:
        int32_t level = 0;
        mrt::Ref<mrt::String> name;
        double factor = 0;
        mrt::Ref<mrt::String> description;
        int64_t price = 0;
        mrt::Ref<mrt::String> textA;
        mrt::Ref<mrt::String> textB;
        mrt::Ref<mrt::String> textC;
        static void Bind(mrt::ClassBuilder<OfficeLevel>& c);
    };

    class Company final : public mrt::Object
    {
        MRT_CLASS(Company, mrt::Object)
    public:
        static constexpr const char16_t* kFounderId = u"founder";
        static constexpr const char16_t* kFounderNameKey = u"company_founder_name";
        static constexpr const char16_t* kProjectNameKey = u"project_default_name";
        // The header of command pages, which a loaded queue never keeps.
        static constexpr const char16_t* kCommandHeaderKey = u"notification_command";
        // The most counted draws a loaded record may replay.
        static constexpr int32_t kMaxReplayedDraws = 50000000;

        using Projects = mrt::List<mrt::Ref<GameProject>>;
        using Notifications = mrt::List<mrt::Ref<Notification>>;
        using ResearchItems = mrt::List<mrt::Ref<ResearchItem>>;
        using Platforms = mrt::List<mrt::Ref<Platform>>;
        using Texts = mrt::List<mrt::Ref<mrt::String>>;

        class Factory final : public injection::Factory<Company, mrt::Ref<mrt::String>>
        {
            MRT_CLASS(Factory, injection::FactoryBase)
        };

        Company();
        Company(mrt::Ref<mrt::String> name, mrt::Ref<injection::Container> container);

        // Injected.
        mrt::Ref<GameDataRegistry> gameData;
        mrt::Ref<IGameSession> director;
        mrt::Ref<ResearchBundleConverter> bundleConverter;
        mrt::Ref<ResearchIdConverter> researchLookup;
        mrt::Ref<ResearchValueConverter> researchValueConverter;
        mrt::Ref<GameProject::Factory> projectFactory;
        mrt::Ref<injection::Container> container;
        // What is asked for due notifications when they are collected (may be null).
        mrt::Ref<IDueNotificationSource> messageCatalog;
        mrt::Ref<IDueNotificationSource> eventDefinitions;

        mrt::Ref<mrt::String> name;
        // The text key of a name the game gave, null for one the player typed.
        mrt::Ref<mrt::String> nameKey;
        double playTime = 0;
        mrt::Ref<GameProject> currentProject;
        double cash = 0;
        mrt::Ref<mrt::List<mrt::Ref<CashLogEntry>>> cashLog;
        int64_t audience = 0;
        double pendingAudienceChange = 0;
        mrt::Ref<Projects> releasedGames;
        mrt::Ref<Projects> otherGames;
        mrt::Ref<Notifications> scheduledNotifications;
        mrt::Ref<Notifications> notificationQueue;
        mrt::Ref<mrt::List<mrt::Ref<OfficeLevel>>> officeLevels;
        mrt::Ref<mrt::List<mrt::Ref<KnownItem>>> knownItems;
        mrt::Ref<Platforms> ownPlatforms;
        mrt::Ref<Platforms> availablePlatforms;
        double week = 0;
        int32_t officeLevel = 1;
        mrt::Nullable<double> carriedBonus = 0.0;
        mrt::Ref<mrt::List<mrt::Ref<Character>>> staff;
        // The staff members' own commands show in the command menu.
        bool staffCommandsOn = false;
        int32_t stageCounter = 1;
        int32_t researchPoints = 0;
        mrt::Ref<Texts> firedTimelineIds;
        mrt::Ref<Texts> firedTriggerIds;
        mrt::Ref<Texts> seenHints;
        mrt::Nullable<double> officeOffer;
        bool firstReleaseDone = false;
        bool flagB = false;
        mrt::Ref<ResearchItems> availableResearch;
        mrt::Ref<ResearchItems> researched;
        mrt::Ref<KnowledgeStore> knowledge;
        mrt::Ref<mrt::List<mrt::Ref<ResearchBundle>>> researchBundles;
        mrt::Ref<ResearchItems> extraResearch;
        mrt::Ref<ResearchItems> valuedResearchA;
        mrt::Ref<ResearchItems> valuedResearchB;
        int32_t reviewCounter = 0;
        double reviewValueA = 0;
        double reviewValueB = 0;
        mrt::Nullable<double> reviewValueC;
        mrt::Ref<mrt::String> reviewLabel;
        mrt::Ref<CompanyProgress> progress;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>> lookup;
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> label;
        mrt::Nullable<double> reviewValueD;
        int32_t randomDraws = 0;
        mrt::Nullable<int32_t> randomSeed;
        mrt::Ref<MersenneTwister> random;
        mrt::Ref<injection::Container> containerAtCreation;
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> activityListA;
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> activityListB;
        mrt::Ref<mrt::Object> experienceMarker;
        // Choices the events leave for the weekly processing.
        mrt::Ref<mrt::List<mrt::Ref<EventOption>>> eventOptions;
        // The bonus of the last yearly show (not saved: only its result
        // screen reads it).
        mrt::Nullable<double> lastEventBonus;

        const mrt::Ref<Notifications>& get_NotificationQueue() const;
        void set_NotificationQueue(mrt::Ref<Notifications> queue) { notificationQueue = std::move(queue); }
        // The staff's symbol bubbles move or stand still; in the first
        // office they never start moving.
        void SetStaffBubblesAnimating(bool animate);
        mrt::Ref<Character> get_Founder() const;
        mrt::Ref<mrt::String> get_FounderName() const;
        // The founder's name with what it is made of (a default name follows the language).
        LocalText FounderNameText() const;
        // The names the game gave made again in the language of the moment.
        void LocalizeNames();
        // The slot an office move saves the company into, and the one a
        // player continues from: the company's save slot, "_office" and the
        // office level.
        mrt::Ref<mrt::String> OfficeCheckpointSlot(int32_t level) const;
        // Both read the office table bound in the company's creation container
        // (an error when there is none).
        void InitOfficeLevels();
        void LocalizeOfficeLevels();
        const OfficeTable& GetOfficeTable() const;
        mrt::Ref<Character> CreateFounder(const mrt::Ref<mrt::String>& founderId);
        mrt::Ref<mrt::String> NewId() const;
        bool HasKnownItem(const mrt::Ref<mrt::String>& itemId) const;
        // The first member of the staff list; none for an empty list.
        mrt::Ref<Character> GetFirstStaff() const;
        bool HasResearchedAdvancedDevelopment() const;
        bool HasResearchedExpoPavilion() const;
        bool HasResearchedTeamLeads() const;
        bool HasResearchedMarketingDepartment() const;
        bool HasResearchedLargeProjects() const;
        bool HasResearchedServiceGames() const;
        bool HasResearchedCloudSaves() const;
        bool HasResearchedEngineLicences() const;
        // The game creation panel's choices, each opened by a research item
        // of the game data (the audience choice is item B).
        static constexpr const char16_t* kSizeChoiceItemId = u"advanced_development";
        static constexpr const char16_t* kThirdSizeItemId = u"feature_large_projects";
        static constexpr const char16_t* kFourthSizeItemId = u"office_publisher_network";
        static constexpr const char16_t* kSecondGenreItemId = u"advanced_development";
        static constexpr const char16_t* kMorePlatformsItemId = u"multi_platform";
        static constexpr const char16_t* kProjectOptionItemId = u"platform_online_services";
        bool HasResearchedId(const char16_t* itemId) const;
        // The start choices the company took over when it started (its
        // progress record keeps whether the name is the player's own and
        // the tutorial switch).
        mrt::Ref<StartChoices> startChoices;
        bool IsSizeChoiceUnlocked() const { return HasResearchedId(kSizeChoiceItemId); }
        // The creation panel's audience row; without it every game is for
        // everyone. The players who choose without the panel ask here too.
        bool IsAudienceChoiceUnlocked() const { return HasResearchedExpoPavilion(); }
        bool IsThirdSizeUnlocked() const { return HasResearchedId(kThirdSizeItemId); }
        bool IsFourthSizeUnlocked() const { return HasResearchedId(kFourthSizeItemId); }
        bool IsSecondGenreUnlocked() const { return HasResearchedId(kSecondGenreItemId); }
        bool IsMorePlatformsUnlocked() const { return HasResearchedId(kMorePlatformsItemId); }
        bool IsProjectOptionUnlocked() const { return HasResearchedId(kProjectOptionItemId); }
        mrt::Ref<GameProject> FindGameById(const mrt::Ref<mrt::String>& gameId) const;
        // The released games the game picker offers for a sequel (A: those
        // no game follows yet) and for an expansion (B: those on sale), as
        // the command menu offers the two commands.
        mrt::Ref<mrt::List<mrt::Ref<GameProject>>> GetPickListA() const;
        mrt::Ref<mrt::List<mrt::Ref<GameProject>>> GetPickListB() const;
        mrt::Ref<Character> FindCharacterById(const mrt::Ref<mrt::String>& characterId) const;
        bool HasCharacterWithId(const mrt::Ref<mrt::String>& characterId) const;
        bool HasSellingRelease() const;
        mrt::Ref<Projects> GetUnfollowedGames() const;
        mrt::Ref<Projects> GetGamesOnSale() const;
        mrt::Ref<Projects> GetGamesByRank() const;
        // The released game with the most units sold (the first of equals);
        // none without released games.
        mrt::Ref<GameProject> GetBestSellingGame() const;
        // The yearly show's four stands, made when the list has none of
        // them, with their names and descriptions in the current language.
        void RefreshOfferTexts();
        mrt::Ref<Platform> AnyPlatformMatches() const;
        bool IsProjectPending() const;
        bool IsProjectInRange(mrt::Nullable<double> lower, mrt::Nullable<double> upper) const;

        // Cash, audience and new projects.
        void AdjustCash(double amount, const LocalText& label);
        // The same by name, for callers of the reflected method: a label shown as it is.
        void AdjustCashWithText(double amount, const mrt::Ref<mrt::String>& label) { AdjustCash(amount, label); }
        // Appends the cash-log entry of changes already made through AdjustCash
        // without a label: some payments change cash in several steps and log
        // them once, and some log even without a label text.
        void LogCashChange(double amount, const LocalText& label);
        void AddAudienceChange(double change);
        // What the status display does when it shows the company: the
        // pending change, truncated, joins the audience.
        void ApplyPendingAudienceChange();
        void AddProjectBonus(double amount);
        mrt::Ref<GameProject> CreateGameProject();

        // Calendar and counted random numbers.
        static mrt::Ref<GameDate> WeeksToDate(double weeks);
        mrt::Ref<GameDate> get_CurrentDate() const { return WeeksToDate(week); }
        bool HasReached(int32_t year, int32_t month, int32_t week) const;
        bool IsNotAfter(int32_t year, int32_t month, int32_t week) const;
        double NextRandom();

        // The save record; shared lists are the company's own until it is written.
        // With kept texts, a released game whose kept text still holds is a
        // stand-in that only that text's write makes whole.
        mrt::Ref<CompanySaveRecord> ToSaveData(KeptSaveTexts* keptTexts = nullptr);
        // Fills this (injected) company from a record. A list the saver always
        // writes that is missing fails with a null-reference error.
        void FromSaveData(const mrt::Ref<CompanySaveRecord>& record);

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<Company>& c);

    private:
        void InitLists();
        bool HasResearched(const mrt::Ref<ResearchItem>& item) const;
    };

    void RegisterCompanyClasses(mrt::Assembly& assembly);
}

#pragma once

// What the player has learned about how well things fit together, kept in
// knowledge stores, and the grades and labels of fit values. The service's
// own store outlives a game and has a save slot of its own.

#include <vector>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/GenreWeights.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class ConfigurationItem;
    class DevelopmentConfig;
    class GameGenreType;
    class GameGenres;
    class Platform;
    class ResearchItem;
    class Topic;
    class GameProject;
    class IGameSession;
    class IPlatformCatalog;
    class IReleaseRules;
    class ISaveStore;

    // Fit values the player has uncovered, by genre or by audience position;
    // a value that is not 0 is known.
    class LearnedFits final : public GenreWeights
    {
        MRT_CLASS(LearnedFits, GenreWeights)
    public:
        LearnedFits() { InitEmpty(); }
        static void Bind(mrt::ClassBuilder<LearnedFits>&) {}
    };

    class KnowledgeEntry final : public mrt::Object
    {
        MRT_CLASS(KnowledgeEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> topicId;
        mrt::Ref<mrt::String> genreId;
        mrt::Ref<mrt::String> secondGenreId;
        mrt::Ref<mrt::String> itemId;
        mrt::Ref<mrt::String> keyId;
        // Of the platform and topic entries; made on first use.
        mrt::Ref<LearnedFits> learnedGenreFits;
        mrt::Ref<LearnedFits> learnedAudienceFits;
        static void Bind(mrt::ClassBuilder<KnowledgeEntry>& c);
    };

    using KnowledgeList = mrt::List<mrt::Ref<KnowledgeEntry>>;

    class KnowledgeStore final : public mrt::Object
    {
        MRT_CLASS(KnowledgeStore, mrt::Object)
    public:
        mrt::Ref<KnowledgeList> releasedCombinations;
        mrt::Ref<KnowledgeList> itemCombinations;
        mrt::Ref<KnowledgeList> platformFits;
        mrt::Ref<KnowledgeList> topicAudienceFits;
        mrt::Ref<KnowledgeList> seenResearchItems;
        static void Bind(mrt::ClassBuilder<KnowledgeStore>& c);
    };

    class KnowledgeService final : public mrt::Object
    {
        MRT_CLASS(KnowledgeService, mrt::Object)
    public:
        static constexpr const char16_t* kSlot = u"knowledge";
        static constexpr const char* kLoadFailed = "KnowledgeService: the knowledge could not be read: ";
        static constexpr const char* kNoStore = "KnowledgeService: no knowledge was loaded, starting empty";
        // Plain grade labels, best first, and the score label between P1 and P3.
        static constexpr const char16_t* kPlainLabels[5] = {u"+++", u"++", u"o", u"-", u"--"};
        static constexpr const char16_t* kPlainScoreLabel = u"+/-";

        KnowledgeService();

        // Texts of the fit labels and hints.
        static constexpr const char16_t* kStyleMiddle = u"fit_middle";
        static constexpr const char16_t* kStyleOther = u"fit_other";
        static constexpr const char16_t* kFitPattern = u"<style=\"{0}\">{1}</style>";
        static constexpr const char16_t* kResearchValueNameKeys[4] = {u"research_value_design", u"research_value_tech",
                                                                      u"research_value_research", u"research_value_speed"};
        // The three audience texts, in audience-position order.
        static constexpr const char16_t* kAudienceTexts[3] = {u"young", u"everyone", u"mature"};
        static constexpr const char* kUnknownAudience = "KnowledgeService: there is no target audience ";

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<GameGenres> genres;
        // The weekly processing's view: the genres a company may use.
        mrt::Ref<IReleaseRules> weeklyProcessor;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<DevelopmentConfig> configuration;
        mrt::Ref<IPlatformCatalog> platformCatalog;
        mrt::Ref<ISaveStore> saveStore;
        mrt::Ref<KnowledgeStore> store;

        // Position 0, 1 or 2 of an audience text; -1 for an empty or unknown one.
        static int32_t GetAudienceIndex(const mrt::Ref<mrt::String>& audience);

        static int32_t GetFitGrade(double fit);
        static mrt::Ref<mrt::String> GetGradeLabel(bool localized, double fit);
        static mrt::Ref<mrt::String> GetScoreLabel(bool localized, double score);

        // Queries read the store given, else the company's; remembering writes
        // the company's store and then the service's own.
        bool IsCombinationKnown(Company* company, GameProject* project, KnowledgeStore* inStore = nullptr) const;
        void RememberCombination(Company* company, GameProject* project);
        bool IsItemCombinationKnown(Company* company, const mrt::Ref<mrt::String>& itemId, GameProject* project, bool ignoreTopic,
                                    KnowledgeStore* inStore = nullptr) const;
        void RememberItemCombination(Company* company, const mrt::Ref<mrt::String>& itemId, GameProject* project);
        // Into the running company's store.
        void MarkResearchItemSeen(const mrt::Ref<mrt::String>& researchId);
        mrt::Ref<KnowledgeEntry> FindSeenResearchItem(Company* company, const mrt::Ref<mrt::String>& researchId) const;
        // Platform and genre, platform and audience, topic and audience: the
        // queries read the company's store; learning writes the company's and
        // then the service's. An unknown audience fails the learning.
        mrt::Ref<LearnedFits> GetKnownPlatformGenreFits(Company* company, Platform* platform) const;
        mrt::Ref<LearnedFits> GetKnownPlatformAudienceFits(Company* company, Platform* platform) const;
        void LearnPlatformGenreFit(Company* company, Platform* platform, GameGenreType* genre);
        void LearnPlatformAudienceFit(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience);
        bool IsPlatformGenreFitKnown(Company* company, Platform* platform, GameGenreType* genre) const;
        bool IsPlatformAudienceFitKnown(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience) const;
        mrt::Ref<LearnedFits> GetKnownTopicAudienceFits(Company* company, Topic* topic) const;
        void LearnTopicAudienceFit(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience);
        // Without an audience: whether any audience of the topic is known.
        bool IsTopicAudienceFitKnown(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience) const;
        // The names the result analysis calls them by.
        bool IsPlatformGenreKnown(Company* company, Platform* platform, GameGenreType* genre) const
        {
            return IsPlatformGenreFitKnown(company, platform, genre);
        }
        void RememberPlatformGenre(Company* company, Platform* platform, GameGenreType* genre) { LearnPlatformGenreFit(company, platform, genre); }
        bool IsPlatformAudienceKnown(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience) const
        {
            return IsPlatformAudienceFitKnown(company, platform, audience);
        }
        void RememberPlatformAudience(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience)
        {
            LearnPlatformAudienceFit(company, platform, audience);
        }
        bool IsTopicAudienceKnown(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience) const
        {
            return IsTopicAudienceFitKnown(company, topic, audience);
        }
        void RememberTopicAudience(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience)
        {
            LearnTopicAudienceFit(company, topic, audience);
        }

        // Grades of the project's topic and genres, and their texts.
        int32_t GetProjectFitGrade(GameProject* project) const;
        mrt::Ref<mrt::String> GetProjectFitLabel(GameProject* project) const;
        mrt::Ref<mrt::String> GetProjectFitText(GameProject* project) const;
        mrt::Ref<mrt::String> GetProjectFitSummary(GameProject* project) const;
        // The summary pattern with the genres given (the analysis passes its own).
        mrt::Ref<mrt::String> GetComboGradePattern(const GameGenres* genres, GameProject* project) const;

        // The styled plain label of a fit; empty for a fit of 0.
        static mrt::Ref<mrt::String> FormatFit(double fit);
        // Three styled labels by audience, or null while nothing is known
        // (for a platform also until the audience insight is researched).
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> GetPlatformAudienceTexts(Company* company, Platform* platform) const;
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> GetTopicAudienceTexts(Company* company, Topic* topic) const;
        // Every genre the company may use to its styled label (empty when
        // not yet known), or null while nothing is known.
        using GenreTexts = mrt::Dictionary<mrt::Ref<GameGenreType>, mrt::Ref<mrt::String>>;
        mrt::Ref<GenreTexts> GetPlatformGenreTexts(Company* company, Platform* platform) const;

        struct ItemFitHint
        {
            mrt::Ref<mrt::String> text;
            // Learned with this very topic, not only with other ones.
            bool exact = false;
        };
        // None (no text) when the item's combination is not known.
        ItemFitHint GetItemFitHint(ConfigurationItem* item, GameProject* project) const;

        struct ValueRow
        {
            mrt::Ref<mrt::String> key;
            mrt::Ref<mrt::String> name;
            // Null for a value of 0.
            mrt::Ref<mrt::String> label;
        };
        // The four value rows of a seen research item, highest value first;
        // empty while the item has not been seen.
        std::vector<ValueRow> GetResearchItemValueRows(ResearchItem* item) const;
        static mrt::Ref<mrt::String> GetValueLabel(double value);
        void ShareWithCompany(mrt::Ref<KnowledgeStore>& companyStore) const { companyStore = store; }
        bool HasAnyKnowledge() const;

        void LoadKnowledge(mrt::Function<void()> callback);
        void SaveKnowledge(mrt::Function<void()> callback);

        static void Bind(mrt::ClassBuilder<KnowledgeService>& c);
    };

    void RegisterKnowledgeClasses(mrt::Assembly& a);
}

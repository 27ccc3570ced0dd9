#pragma once

// What the player has learned about how well things fit together, kept in
// knowledge stores, and the grades and labels of fit values. The service's
// own store outlives a game and has a save slot of its own.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class GameGenreType;
    class GameGenres;
    class Platform;
    class Topic;
    class GameProject;
    class IGameDirector;
    class ISaveStore;

    class KnowledgeEntry final : public mrt::Object
    {
        MRT_CLASS(KnowledgeEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> topicId;
        mrt::Ref<mrt::String> genreId;
        mrt::Ref<mrt::String> secondGenreId;
        mrt::Ref<mrt::String> itemId;
        mrt::Ref<mrt::String> keyId;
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
        static constexpr const char16_t* kPlainLabels[5] = {u"+++", u"++", u"+", u"-", u"--"};
        static constexpr const char16_t* kPlainScoreLabel = u"+/-";

        KnowledgeService();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IGameDirector> gameDirector;
        mrt::Ref<ISaveStore> saveStore;
        mrt::Ref<KnowledgeStore> store;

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
        // Platform and genre, platform and audience, topic and audience: read
        // the company's store; remembering writes the company's and the service's.
        bool IsPlatformGenreKnown(Company* company, Platform* platform, GameGenreType* genre) const;
        void RememberPlatformGenre(Company* company, Platform* platform, GameGenreType* genre);
        bool IsPlatformAudienceKnown(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience) const;
        void RememberPlatformAudience(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience);
        bool IsTopicAudienceKnown(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience) const;
        void RememberTopicAudience(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience);
        // The localized pattern of the grade of the game's topic and genres.
        mrt::Ref<mrt::String> GetComboGradePattern(const GameGenres* genres, GameProject* project) const;
        void ShareWithCompany(mrt::Ref<KnowledgeStore>& companyStore) const { companyStore = store; }
        bool HasAnyKnowledge() const;

        void LoadKnowledge(std::function<void()> callback);
        void SaveKnowledge(std::function<void()> callback);

        static void Bind(mrt::ClassBuilder<KnowledgeService>& c);
    };

    void RegisterKnowledgeClasses(mrt::Assembly& a);
}

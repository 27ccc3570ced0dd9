#pragma once

// What the review and the market trend ask of the rules, the review's mail
// texts, and what the release asks of the director.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"

namespace Game
{
    class Character;
    class Company;
    class ConfigurationItem;
    class GameProject;
    class Notification;
    class Platform;
    class ResearchItem;

    // The rule queries of the review and the market trend.
    class IReleaseRules : public mrt::Object
    {
        MRT_CLASS(IReleaseRules, mrt::Object)
    public:
        using Areas = mrt::List<mrt::Ref<ConfigurationItem>>;
        using GenreList = mrt::List<mrt::Ref<GameGenreType>>;

        // Weekly processor: size factors and ranks, platform-count factor,
        // the topic's audience weight for the project's audience, names.
        virtual double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) { (void)sizeText; return 1.0; }
        virtual double GetSizeRateFactor(GameProject*) { return 1.0; }
        virtual int32_t GetSizeRank(GameProject*) { return 1; }
        // 1 to 4 for the four size texts, smallest first; 0 for any other.
        virtual int32_t GetSizeNumber(const mrt::Ref<mrt::String>& sizeText) { (void)sizeText; return 0; }
        virtual double GetPlatformCountFactor(GameProject*, bool ignoreEngineDiscount) { (void)ignoreEngineDiscount; return 1.0; }
        virtual double GetTopicAudienceWeight(GameProject*) { return 1.0; }
        virtual mrt::Ref<mrt::String> GetLocalizedTextFor(const mrt::Ref<mrt::String>& audienceText) { return audienceText; }
        virtual mrt::Ref<GenreList> GetAvailableGenres(Company*) { return mrt::New<GenreList>(); }
        // The topic's genre fit for the project's genres (the second left out
        // when withSecond is false).
        virtual double GetTopicGenreFit(GameProject*, bool withSecond) { (void)withSecond; return 1.0; }

        // Platform catalogue.
        virtual double GetCombinedGenreFactor(GameProject*) { return 1.0; }
        virtual double GetPlatformGenreFactor(Platform*, GameProject*) { return 1.0; }
        virtual double GetPlatformAudienceFactor(Platform*, const mrt::Ref<mrt::String>& audienceText, bool raw)
        {
            (void)audienceText;
            (void)raw;
            return 1.0;
        }
        virtual int32_t GetPlatformGeneration(Platform*) { return 1; }

        // Item catalogue.
        virtual double GetProjectItemFit(ResearchItem*, GameProject*) { return 1.0; }
        virtual mrt::Ref<ConfigurationItem> FindArea(const mrt::Ref<mrt::String>& id) { (void)id; return nullptr; }
        virtual mrt::Ref<Areas> GetAllAreas() { return mrt::New<Areas>(); }
        virtual mrt::Ref<mrt::String> GetAreaNameKey(ConfigurationItem*) { return nullptr; }
        virtual mrt::Ref<mrt::String> GetAreaKind(ConfigurationItem*) { return nullptr; }
        virtual double GetAreaFit(ConfigurationItem*, GameProject*) { return 1.0; }

        // Development settings' unit amount.
        virtual int32_t GetUnitAmount() { return 1; }
        // The area the member specialises in, or null.
        virtual mrt::Ref<mrt::String> GetSpecialtyId(Character*) { return nullptr; }
    };

    // The notification texts the review sends.
    class IReviewMail : public mrt::Object
    {
        MRT_CLASS(IReviewMail, mrt::Object)
    public:
        // The first-game mail's text, chosen by the project's score.
        virtual LocalText GetFirstGameMailText(Company* company, GameProject* project);
        // Null when there is nothing to say (a score of 7 or more).
        virtual mrt::Ref<Notification> GetRepeatCombinationMail(Company* company, GameProject* project);
        // Schedules the sequel's or the extension's follow-up mail itself.
        virtual void ScheduleFollowUpMail(Company* company, GameProject* project, bool extension);
        // The recruiting agency's mail after the hiring hint, half a week
        // after the hint's own delay.
        virtual void ScheduleHint4FollowUp(Company* company, double hintDelay);
    };

    // What the release asks of the director: the running contract, its
    // completion, the release notice and the project-closed callback.
    class IReleaseDirector : public mrt::Object
    {
        MRT_CLASS(IReleaseDirector, mrt::Object)
    public:
        // The running contract's category, or null without one.
        virtual mrt::Ref<mrt::String> GetActiveContractCategory() { return nullptr; }
        virtual double GetActiveContractMinimumScore() { return 0.0; }
        virtual void CompleteContract(bool failed) { (void)failed; }
        virtual void ScheduleReleaseNotice(Company*, GameProject*) {}
        // False when no callback is set.
        virtual bool InvokeProjectClosed(GameProject*, double weeksAhead) { (void)weeksAhead; return false; }
    };
}

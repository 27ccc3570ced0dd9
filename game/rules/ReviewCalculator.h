#pragma once

// Turns a released game's development facts into its review score and four
// reviews, keeps the company's benchmark (the best value reached so far,
// grown over time) and schedules the notices that present the reviews.
// Every draw comes from the company, so a loaded game reviews alike.

#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/rules/MarketTrend.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameGenres.h"
#include "game/rules/TutorialController.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/root/AnalyticsService.h"

namespace Game
{
    class Character;
    class Company;
    class GameGenres;
    class GameProject;
    class GameReview;
    class IAnalyticsService;
    class IGameSession;
    class IReleaseRules;
    class IReviewMail;
    class MarketTrend;
    class OneTimeLog;
    class TutorialController;

    class ReviewCalculator final : public mrt::Object
    {
        MRT_CLASS(ReviewCalculator, mrt::Object)
    public:
        using Reviews = mrt::List<mrt::Ref<GameReview>>;
        using Texts = std::vector<mrt::Ref<mrt::String>>;

        static constexpr const char16_t* kReviewers[4] = {u"Pixel Post", u"Joypad Weekly", u"Gamer Sphere", u"Level Up Digest"};
        static constexpr const char16_t* kStartEvent = u"review_started";
        static constexpr const char16_t* kEndEvent = u"review_finished";
        static constexpr const char16_t* kPerfectReviewsEvent = u"reviews_all_ten";
        static constexpr const char16_t* kElevenEvent = u"review_eleven";
        // The header the notification presentation treats as its review command.
        static constexpr const char16_t* kReviewCommand = u"#review";
        // What the creation steps write into the development tasks they copy.
        static constexpr const char16_t* kStepTaskAssignee = u"step_task";
        // The platform that is left out of the generation spread.
        static constexpr const char16_t* kSpecialPlatformId = u"pc";
        // The area kind whose specialists the score cap counts: the
        // development areas of the interviews (the two fixed items have
        // kinds of their own and no specialists).
        static constexpr const char16_t* kSpecialistAreaKind = u"area";
        static constexpr const char16_t* kMailCaption = u"mail_caption";
        static constexpr const char* kBadScoreMessage = "No review texts for the score ";

        mrt::Ref<IReleaseRules> weeklyProcessor;
        mrt::Ref<IReviewMail> notificationBuilder;
        mrt::Ref<OneTimeLog> eventReporter;
        mrt::Ref<IGameSession> gameDirector;
        mrt::Ref<GameGenres> genres;
        mrt::Ref<MarketTrend> marketTrend;
        mrt::Ref<TutorialController> tutorial;
        mrt::Ref<IAnalyticsService> analytics;

        void ReviewGame(Company* company);
        mrt::Ref<Reviews> CalculateScore(Company* company);
        mrt::Ref<Reviews> GenerateReviews(GameProject* project, const Texts& praise, const Texts& criticism, double score);
        mrt::Ref<mrt::String> GetReviewText(GameProject* project, int32_t score);
        double GetScoreCap(Company* company, GameProject* project);
        std::vector<mrt::Ref<Character>> GetShareBandStaff(GameProject* project);
        double GetBenchmark(Company* company);
        void RaiseBenchmark(Company* company, double value);
        void RecordTopHit(Company* company, double value);

        static void Bind(mrt::ClassBuilder<ReviewCalculator>& c);

    private:
        // The company whose draws the calculation uses: the one reviewed, or
        // the director's when a part is asked for on its own.
        mrt::Ref<Company> drawing;
        bool calculating = false;
        void UseDirectorsCompany();
        Texts praise;
        Texts criticism;
        int32_t positive = 0;
        int32_t negative = 0;
        double bonus = 0;

        double Draw();
        int32_t Sign();
        template <class T> const T& Pick(const std::vector<T>& items);
        mrt::Ref<mrt::String> AreaName(const mrt::Ref<mrt::String>& itemId, bool localized);
        // The score's steps and the values they pass on (ReviewCalculator.cpp).
        struct ScoreWork;
    };

    void RegisterReviewCalculatorClasses(mrt::Assembly& assembly);
}

#include "game/rules/ReviewCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/flow/MarketTrend.h"
#include "game/foundation/core/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"
#include "game/services/GameServices.h"
#include "game/services/ReleaseServices.h"

namespace Game
{
    namespace
    {
        constexpr double kTiny = std::numeric_limits<double>::denorm_min();
        bool Same(double a, double b) { return std::fabs(a - b) <= kTiny; }
        double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

        mrt::Ref<mrt::String> Loca(const std::string& key) { return StaticHelpers::LocaGet(mrt::Str(key)); }
        mrt::Ref<mrt::String> Header(const char* key)
        {
            return StaticHelpers::LocaGetWithNote(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote));
        }
        mrt::Ref<mrt::String> Fill(const std::string& key, std::initializer_list<mrt::FormatArg> args)
        {
            return StaticHelpers::FormatArgs(Loca(key), args);
        }
        mrt::Ref<mrt::String> Fixed(const char16_t* text) { return mrt::String::New(text); }

        // The sum of the member's shares of all released games.
        double ReleaseShareTotal(const Character& member) { return member.condition ? member.condition->extraValue : 0.0; }

        // The texts of GetReviewText per score 1 to 11.
        constexpr int32_t kReviewTextCount[12] = {0, 8, 7, 5, 4, 4, 4, 4, 4, 7, 8, 4};
    }

    double ReviewCalculator::Draw() { return drawing->NextRandom(); }

    void ReviewCalculator::UseDirectorsCompany()
    {
        if (!calculating)
            drawing = gameDirector->GetCompany();
    }
    int32_t ReviewCalculator::Sign() { return Draw() >= 0.5 ? 1 : -1; }

    template <class T> const T& ReviewCalculator::Pick(const std::vector<T>& items)
    {
        size_t i = static_cast<size_t>(std::floor(Draw() * static_cast<double>(items.size())));
        if (i >= items.size())
            i = items.size() - 1;
        return items[i];
    }

    mrt::Ref<mrt::String> ReviewCalculator::AreaName(const mrt::Ref<mrt::String>& itemId, bool localized)
    {
        const mrt::Ref<ConfigurationItem> area = weeklyProcessor->FindArea(itemId);
        const mrt::Ref<mrt::String> key = area ? weeklyProcessor->GetAreaNameKey(area.Get()) : nullptr;
        if (!localized || !key)
            return key;
        return StaticHelpers::LocaGet(key);
    }

    void ReviewCalculator::ReviewGame(Company* company)
    {
        const mrt::Ref<GameProject> project = company->currentProject;
        const mrt::Ref<Reviews> reviews = CalculateScore(company);
        project->reviews = reviews;
        const double lead = project->releaseWeek - company->week;
        // Single-precision constant of the original tuning, widened.
        const double gap = static_cast<double>(0.33f);

        mrt::Ref<Notification> notice = mrt::New<Notification>(Header("review_notice_header"),
                                                                Fill("review_notice_text", {project->name}), Loca("button_ok"), lead + 0.3);
        notice->highlight = true;
        notice->type = NotificationType::ReviewResult;
        company->scheduledNotifications->Add(notice);

        mrt::Ref<Notification> command = mrt::New<Notification>(Fixed(kReviewCommand), mrt::String::Empty(), mrt::String::Empty(), lead + 0.3 + gap);
        company->scheduledNotifications->Add(command);

        if (tutorial)
            tutorial->ShowHintNumber(41, lead + 0.6 + gap);

        if (company->releasedGames->Count() == 0)
        {
            mrt::Ref<Notification> mail = mrt::New<Notification>(
                Header("first_game_mail_header"), notificationBuilder->GetFirstGameMailText(company, project.Get()), Loca("button_ok"), lead + 0.7);
            mail->type = NotificationType::News;
            mail->showMarker = true;
            mail->caption = Fixed(kMailCaption);
            mail->category = 4;
            company->scheduledNotifications->Add(mail);
        }
        if (project->details->RepeatsLastCombination)
        {
            const mrt::Ref<Notification> mail = notificationBuilder->GetRepeatCombinationMail(company, project.Get());
            if (mail)
            {
                mail->delay = lead + 1;
                company->scheduledNotifications->Add(mail);
            }
        }
    }

    mrt::Ref<ReviewCalculator::Reviews> ReviewCalculator::CalculateScore(Company* company)
    {
        drawing = mrt::Ref<Company>(company);
        calculating = true;
        struct Done
        {
            ReviewCalculator& self;
            ~Done()
            {
                self.calculating = false;
                self.drawing = nullptr;
            }
        } done{*this};
        praise.clear();
        criticism.clear();
        positive = 0;
        negative = 0;
        bonus = 0;

        const mrt::Ref<GameProject> project = company->currentProject;
        GameProject& p = *project;
        GameProjectDetails& details = *p.details;
        const double strict = details.IsServiceGame ? 2.0 : 1.0;
        if (eventReporter)
            eventReporter->Report(gameDirector, Fixed(kStartEvent));

        // Predecessor.
        mrt::Ref<GameProject> predecessor;
        if (!mrt::String::IsNullOrEmpty(p.predecessorId))
        {
            predecessor = company->FindGameById(p.predecessorId);
            if (predecessor && predecessor->releaseWeek > company->week - 40)
                details.PredecessorTooRecent = true;
        }

        // Point balance: first points are the game's technology, second its design.
        const int32_t first = p.techPoints;
        const int32_t second = p.designPoints;
        const double total = static_cast<double>(first) + second;
        if (total >= 30)
        {
            const double f = genres->GetGenreFactor(p.genre, p.secondGenre);
            const double d = f * second - first;
            const double pct = std::fabs(d / std::max(first, second) * 100);
            StaticHelpers::LogDebug(mrt::Str("point balance " + std::to_string(pct)));
            if (pct <= 25)
            {
                praise.push_back(Loca("review_praise_balanced"));
                positive = 1;
                bonus = 0.1;
            }
            else if (pct > 50)
            {
                criticism.push_back(Loca(d < 0 ? "review_criticism_first_heavy" : "review_criticism_second_heavy"));
                bonus = -0.1;
            }
        }

        // Development items copied from the step lists.
        const double unitAmount = weeklyProcessor->GetUnitAmount();
        std::vector<mrt::Ref<ResearchItem>> good, misplaced, neglected;
        for (const mrt::Ref<ResearchItem>& item : *p.features)
        {
            if (!item->Assignee || item->Assignee->View() != kStepTaskAssignee)
                continue;
            const double fit = weeklyProcessor->GetProjectItemFit(item.Get(), project.Get());
            if (!item->DurationOverride.HasValue())
                continue;
            const double effort = item->DurationOverride.Value() / weeklyProcessor->GetFactorForText(p.categoryText) /
                                  weeklyProcessor->GetPlatformCountFactor(project.Get(), false) / (3 * unitAmount);
            if (fit >= 0.9 && effort >= 0.4)
                good.push_back(item);
            else if (fit < 0.8 && effort >= 0.4)
                misplaced.push_back(item);
            else if (fit >= 0.9 && effort <= 0.2)
                neglected.push_back(item);
        }
        if (good.size() >= 2)
        {
            std::vector<mrt::Ref<mrt::String>> names;
            for (const mrt::Ref<ResearchItem>& item : good)
                if (weeklyProcessor->FindArea(item->Id))
                    names.push_back(AreaName(item->Id, true));
            praise.push_back(Fill("review_praise_good_items", {names.empty() ? nullptr : Pick(names)}));
            positive += static_cast<int32_t>(good.size());
            bonus += 0.2;
        }
        else if (good.size() == 1)
        {
            positive += 1;
            bonus += 0.1;
        }
        else
            bonus -= 0.15 * strict;
        int32_t misplacedCount = 0;
        if (misplaced.size() == 2)
        {
            criticism.push_back(Fill("review_criticism_misplaced", {AreaName(Pick(misplaced)->Id, true)}));
            bonus -= 0.2 * strict;
            misplacedCount = 2;
        }
        else if (misplaced.size() == 1)
        {
            bonus -= 0.1 * strict;
            misplacedCount = 1;
        }
        for (const mrt::Ref<ResearchItem>& item : neglected)
        {
            criticism.push_back(Fill("review_criticism_neglected", {AreaName(item->Id, false)}));
            bonus -= 0.15 * strict;
        }
        negative = misplacedCount + static_cast<int32_t>(neglected.size());

        // Topic and genres.
        const mrt::Ref<mrt::String> topicName = p.topic ? p.topic->get_DisplayName() : nullptr;
        const double gf = weeklyProcessor->GetTopicGenreFit(project.Get(), true);
        if (gf <= 0.6)
            criticism.push_back(Fill("review_criticism_poor_genre", {topicName, p.GetGenreText()}));
        else if (Same(gf, 1.0))
            praise.push_back(Fill("review_praise_perfect_genre", {topicName, p.GetGenreText()}));
        const mrt::Ref<mrt::String> genreLabel = p.GetGenreText();

        // Repetition of the last game.
        if (company->releasedGames->Count() > 0 && !details.IsExtension)
        {
            const mrt::Ref<GameProject>& last = (*company->releasedGames)[company->releasedGames->Count() - 1];
            if (last->genre == p.genre && last->secondGenre == p.secondGenre && last->topic == p.topic)
            {
                criticism.push_back(Fill("review_criticism_repeat", {genreLabel, topicName}));
                details.RepeatsLastCombination = true;
                negative += 1;
                bonus -= 0.4;
                StaticHelpers::LogDebug(mrt::Str("repeats the last combination"));
            }
        }

        // Platform fit.
        const double pf = weeklyProcessor->GetCombinedGenreFactor(project.Get());
        if (pf <= 0.6 || pf > 1.0)
        {
            mrt::Ref<Platform> chosen;
            double chosenFit = 0;
            for (const mrt::Ref<Platform>& platform : *p.platforms)
            {
                const double fit = weeklyProcessor->GetPlatformGenreFactor(platform.Get(), project.Get());
                if (!chosen || (pf <= 0.6 ? fit < chosenFit : fit > chosenFit))
                {
                    chosen = platform;
                    chosenFit = fit;
                }
            }
            const mrt::Ref<mrt::String> platformName = chosen ? chosen->name : nullptr;
            if (pf <= 0.6)
                criticism.push_back(Fill("review_criticism_poor_platform", {genreLabel, platformName}));
            else
                praise.push_back(Fill("review_praise_good_platform", {genreLabel, platformName}));
        }

        // Audience fit.
        const double af = weeklyProcessor->GetTopicAudienceWeight(project.Get());
        if (af <= 0.6)
            criticism.push_back(Fill("review_criticism_poor_audience", {topicName, weeklyProcessor->GetLocalizedTextFor(p.audienceText)}));

        // A follow-up too soon after its predecessor.
        if (details.PredecessorTooRecent)
        {
            negative += 1;
            if (details.IsExtension)
                criticism.push_back(Loca("review_criticism_extension_too_early"));
            else
                criticism.push_back(Fill("review_criticism_sequel_too_early", {predecessor ? predecessor->name : nullptr}));
            bonus -= 0.4;
        }

        if (details.MinorPenalty && !details.IsExtension)
        {
            negative += 1;
            bonus -= 0.1;
        }
        else if (details.MinorBonus)
        {
            positive += 1;
            bonus += 0.2;
        }
        if (details.IsServiceGame && gf < 1.0)
            bonus -= 0.15;

        // Defects.
        double defectFactor = 1;
        if (p.bugs >= 1)
        {
            const double pct = Clamp(100 / total * p.bugs, 0, 100);
            defectFactor = 1 - 0.8 * pct / 100;
        }
        if (defectFactor <= 0.6)
            criticism.push_back(Loca("review_criticism_many_defects"));
        else if (defectFactor < 0.9)
            criticism.push_back(Loca("review_criticism_some_defects"));

        // Spread of the platforms' generations, leaving out the special platform.
        double spread = 1;
        int32_t minLevel = 0, maxLevel = 0;
        const int32_t platformCount = p.platforms->Count();
        if (platformCount >= 2)
        {
            const auto isSpecial = [](const mrt::Ref<Platform>& pl) { return pl->id && pl->id->View() == kSpecialPlatformId; };
            const int32_t start = isSpecial((*p.platforms)[0]) ? 1 : 0;
            minLevel = maxLevel = weeklyProcessor->GetPlatformGeneration((*p.platforms)[start].Get());
            for (int32_t i = start + 1; i < platformCount; ++i)
            {
                const mrt::Ref<Platform>& pl = (*p.platforms)[i];
                if (isSpecial(pl))
                    continue;
                const int32_t g = weeklyProcessor->GetPlatformGeneration(pl.Get());
                minLevel = std::min(minLevel, g);
                maxLevel = std::max(maxLevel, g);
            }
            spread = 1 - (maxLevel - minLevel) / 20.0;
        }

        // Value against the benchmark.
        const double ratio = (total * 0.5) / weeklyProcessor->GetSizeRateFactor(project.Get());
        const double quality = af * pf * (ratio + ratio * bonus);
        const double trend = marketTrend ? marketTrend->GetTrendFactor(project.Get()) : 1.0;
        details.TrendFactor = trend;
        double value = quality * defectFactor * spread * trend;
        const double benchmark = GetBenchmark(company);
        double a = value / benchmark;
        if (a >= 0.6 && (gf <= 0.7 || af <= 0.7))
            a = 0.6 + (a - 0.6) * 0.5;
        if (a > 0.7)
        {
            for (const mrt::Ref<Platform>& pl : *p.platforms)
                if (weeklyProcessor->GetPlatformAudienceFactor(pl.Get(), p.audienceText, false) <= 0.8)
                {
                    value *= weeklyProcessor->GetPlatformAudienceFactor(pl.Get(), p.audienceText, true);
                    a = value / benchmark;
                    break;
                }
            StaticHelpers::LogDebug(mrt::Str("value " + std::to_string(value) + " benchmark " + std::to_string(benchmark) + " a " +
                                             std::to_string(a)));
        }
        double score = Clamp(a * 10, 1, 10);

        // How much of the team has shipped before.
        details.StaffScore = 0;
        for (const mrt::Ref<Character>& member : *company->staff)
            details.StaffScore += ReleaseShareTotal(*member) < 1 ? 1.0 : p.GetContributionShare(member);
        details.StaffScore /= company->staff->Count();

        // Late raise of a weak game by a seasoned, well-sized team.
        if (company->reviewValueA > 0 && positive > negative && positive >= 1 && score <= 5.2 - 0.2 * platformCount &&
            details.StaffScore >= 0.8)
        {
            const int32_t c = details.contributions->Count();
            const int32_t e = weeklyProcessor->GetSizeRank(project.Get());
            const int32_t diff = std::abs(e - c);
            double r = diff <= 1 ? 6 : 6 - (diff - 1);
            r -= 0.5 * static_cast<double>(GetShareBandStaff(project.Get()).size());
            r = 0.5 * positive - 0.5 * negative + r;
            if (defectFactor <= 0.6)
                r -= 1;
            else if (defectFactor < 0.9)
                r -= 0.5;
            if (pf <= 0.8)
                r -= 1 - pf;
            if (af <= 0.8)
                r -= 1 - af;
            if (platformCount >= 2)
                r -= 2 * (maxLevel - minLevel);
            const double candidate = std::min(r - Draw(), 7.7);
            if (candidate > score)
            {
                details.ScoreBeforeRaise = score;
                score = candidate;
            }
            const int32_t released = company->releasedGames->Count();
            if (released >= 4)
            {
                bool anyGood = false;
                for (int32_t i = released - 1; i >= released - 3; --i)
                {
                    const mrt::Ref<GameProject>& g = (*company->releasedGames)[i];
                    if (g->score > 5.2 - 0.2 * g->platforms->Count() && Same(g->details->ScoreBeforeRaise, 0))
                        anyGood = true;
                }
                if (!anyGood)
                {
                    company->reviewValueA = value;
                    details.BenchmarkReset = true;
                }
            }
        }

        // Cap by size, office and specialists.
        const double capFactor = GetScoreCap(company, project.Get()) / 10;
        const int32_t size = weeklyProcessor->GetSizeNumber(p.categoryText);
        if (size != 1 && size != 2 && capFactor < 1)
            criticism.push_back(Loca("review_criticism_cap"));
        score *= capFactor;

        // The top range is rolled rather than earned outright.
        if (score >= 9)
        {
            bool roll = false;
            if (bonus < 0.1 && Draw() < 0.8)
                roll = true;
            if (!roll)
            {
                const std::vector<mrt::Ref<Character>> band = GetShareBandStaff(project.Get());
                if (!band.empty())
                {
                    details.TopGameStaffIds->Clear();
                    for (const mrt::Ref<Character>& member : band)
                        details.TopGameStaffIds->Add(member->id);
                    roll = true;
                }
            }
            if (roll)
            {
                const int32_t n = details.TopGameStaffIds->Count();
                score = n >= 1 ? Draw() * 0.95 / n + 8.15 : Draw() * 0.65 + 8.45;
                if (Draw() < 0.1)
                    score = 9 + 0.25 * Draw();
                RaiseBenchmark(company, value);
            }
        }

        if (predecessor || !mrt::String::IsNullOrEmpty(p.predecessorId))
        {
            const char* kind = details.IsExtension ? "extension" : "sequel";
            if (score <= 4)
                criticism.push_back(Loca(std::string("review_criticism_poor_") + kind));
            else if (score <= 7)
                criticism.push_back(Loca(std::string("review_criticism_average_") + kind));
            else if (details.IsExtension)
                criticism.push_back(Loca("review_criticism_good_extension"));
            else
                praise.push_back(Loca("review_praise_good_sequel"));
        }

        // The first years hold back the very top.
        if (company->reviewCounter <= 1 && company->get_CurrentDate()->year <= 3)
        {
            if (Same(score, 10))
            {
                score = 10 - (Draw() * 0.45 + 1.05);
                RecordTopHit(company, value);
            }
            else if (score >= 9)
            {
                score -= Draw() * 0.2 + 1.05;
                RecordTopHit(company, value);
            }
            else if (score > 8.5)
                score -= Draw() * 0.2 + 0.4;
        }
        if (score >= 9)
            RecordTopHit(company, value);

        double final = score;
        if (Same(score, 10))
            final = 10;
        else if (details.TopHit)
            final = company->reviewCounter == 3 ? 10 : score;
        p.score = final;
        StaticHelpers::LogDebug(mrt::Str("review score " + std::to_string(final)));

        if (!mrt::String::IsNullOrEmpty(p.predecessorId))
        {
            bool anyFollowUp = false;
            for (const mrt::Ref<GameProject>& g : *company->releasedGames)
                if (g->predecessorId)
                    anyFollowUp = true;
            if (Draw() <= 0.5 || !anyFollowUp)
                notificationBuilder->ScheduleFollowUpMail(company, project.Get(), details.IsExtension);
        }

        const mrt::Ref<Reviews> reviews = GenerateReviews(project.Get(), praise, criticism, final);
        if (eventReporter)
            eventReporter->Report(gameDirector, Fixed(kEndEvent));

        bool allTen = true, anyEleven = false;
        for (const mrt::Ref<GameReview>& r : *reviews)
        {
            allTen = allTen && Same(r->score, 10);
            anyEleven = anyEleven || Same(r->score, 11);
        }
        if (analytics)
        {
            const auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            if (allTen)
                analytics->Send(Fixed(kPerfectReviewsEvent), parameters);
            if (anyEleven)
                analytics->Send(Fixed(kElevenEvent), parameters);
        }
        return reviews;
    }

    mrt::Ref<ReviewCalculator::Reviews> ReviewCalculator::GenerateReviews(GameProject* project, const Texts& praiseTexts,
                                                                          const Texts& criticismTexts, double score)
    {
        UseDirectorsCompany();
        const int32_t base = score >= 9.5 ? 10 : static_cast<int32_t>(std::floor(Clamp(score, 1, 10)));
        const bool belowTen = std::floor(score) < 10;
        mrt::Ref<Reviews> reviews = mrt::New<Reviews>();
        std::vector<mrt::Ref<mrt::String>> given;
        int32_t factor = 1;
        for (int32_t i = 0; i < 4; ++i)
        {
            if (base == 5 || base == 6)
                factor = Draw() < 0.05 ? 2 : 1;
            const int32_t offset = Sign() == 1 ? 0 : Sign() * factor;
            int32_t s = StaticHelpers::Clamp(base + offset, 1, 10);
            if (s == 10 && i == 3)
            {
                double sum = 0;
                for (const mrt::Ref<GameReview>& r : *reviews)
                    sum += r->score;
                if (std::fabs(sum / 3 - 10) < 0.001)
                {
                    if (project->details->SpecialistsMatched)
                        s = belowTen ? 10 : (Draw() < 0.4 ? 11 : 10);
                    else
                        s = belowTen ? 9 : (Draw() < 0.8 ? 9 : 10);
                }
            }

            mrt::Ref<mrt::String> t;
            // Bounded so that a text table with too few distinct texts cannot
            // hang the release; the cap is far beyond what real tables need.
            for (int32_t pass = 0; pass < 1000; ++pass)
            {
                if (Draw() <= 0.2)
                {
                    if (s >= 6 && offset >= 0 && !praiseTexts.empty())
                        t = Pick(praiseTexts);
                    else if (s <= 5 && offset < 0 && !criticismTexts.empty())
                        t = Pick(criticismTexts);
                }
                else
                    t = nullptr;
                if (mrt::String::IsNullOrEmpty(t))
                    t = GetReviewText(project, s);
                const bool repeated = std::any_of(given.begin(), given.end(), [&](const mrt::Ref<mrt::String>& g) { return mrt::String::Equals(g, t); });
                if (!repeated)
                    break;
            }
            given.push_back(t);
            mrt::Ref<GameReview> review = mrt::New<GameReview>();
            review->source = Fixed(kReviewers[i]);
            review->score = s;
            review->text = t;
            reviews->Add(review);
        }
        return reviews;
    }

    mrt::Ref<mrt::String> ReviewCalculator::GetReviewText(GameProject* project, int32_t score)
    {
        UseDirectorsCompany();
        const bool nameEdited = project->details->NameEdited;
        if (score >= 4 && score <= 6 && !nameEdited && Draw() <= 0.1)
        {
            std::vector<mrt::Ref<mrt::String>> fillers;
            for (int32_t i = 1; i <= 5; ++i)
                fillers.push_back(Loca("review_filler_" + std::to_string(i)));
            const std::vector<int32_t> numbers = {1, 2, 3, 4, 5, 6};
            std::vector<mrt::Ref<mrt::String>> special;
            special.push_back(StaticHelpers::FormatArgs(
                StaticHelpers::LocaGetWithNote(mrt::Str("review_special_mid_pattern"), mrt::Str(StaticHelpers::kDefaultNote)), {Pick(fillers)}));
            special.push_back(Loca("review_special_mid_a"));
            special.push_back(Loca("review_special_mid_b"));
            special.push_back(Fill("review_special_mid_number", {Pick(numbers)}));
            return Pick(special);
        }
        if (score >= 7 && !nameEdited && Draw() <= 0.1)
        {
            const std::vector<mrt::Ref<mrt::String>> special = {Loca("review_special_high_a"), Loca("review_special_high_b")};
            return Pick(special);
        }
        if (score < 1 || score > 11)
            mrt::Throw<mrt::ArgumentException>(std::string(kBadScoreMessage) + std::to_string(score));
        std::vector<mrt::Ref<mrt::String>> texts;
        for (int32_t i = 1; i <= kReviewTextCount[score]; ++i)
            texts.push_back(Loca("review_text_" + std::to_string(score) + "_" + std::to_string(i)));
        return Pick(texts);
    }

    double ReviewCalculator::GetScoreCap(Company* company, GameProject* project)
    {
        GameProjectDetails& details = *project->details;
        int32_t matched = 0;
        // Held here: a list made for this call would be gone before the loop ran.
        const auto areas = weeklyProcessor->GetAllAreas();
        for (const mrt::Ref<ConfigurationItem>& area : *areas)
        {
            // The catalogue's fixed entries may be unset.
            if (!area)
                continue;
            const mrt::Ref<mrt::String> kind = weeklyProcessor->GetAreaKind(area.Get());
            if (!kind || kind->View() != kSpecialistAreaKind || weeklyProcessor->GetAreaFit(area.Get(), project) < 0.9)
                continue;
            mrt::Ref<mrt::String> staffId;
            if (!area->id || !details.AreaAssignments->TryGetValue(area->id, staffId))
                continue;
            const mrt::Ref<Character> member = company->FindCharacterById(staffId);
            if (member && mrt::String::Equals(weeklyProcessor->GetSpecialtyId(member.Get()), area->id))
                ++matched;
        }
        if (matched >= 2)
            details.SpecialistsMatched = true;

        switch (weeklyProcessor->GetSizeNumber(project->categoryText))
        {
        case 1:
            return company->officeLevel > 1 ? 9 : 10;
        case 2:
            return company->audience < 100001 ? 9 : 10;
        case 3:
            return 10 - Clamp(3 - details.QualityCredits, 0, 3);
        case 4:
            return 10 - (Clamp(5 - details.QualityCredits, 0, 3) + 0.6 * Clamp(3 - matched, 0, 3));
        default:
            return 10;
        }
    }

    std::vector<mrt::Ref<Character>> ReviewCalculator::GetShareBandStaff(GameProject* project)
    {
        std::vector<mrt::Ref<Character>> band;
        const auto& contributions = project->details->contributions;
        if (!contributions)
            return band;
        const mrt::Ref<Company> company = gameDirector->GetCompany();
        for (int32_t i = 1; i < company->staff->Count(); ++i)
        {
            const mrt::Ref<Character>& member = (*company->staff)[i];
            const double share = ReleaseShareTotal(*member);
            if (member->id && contributions->ContainsKey(member->id) && share >= 0.2 && share <= 2)
                band.push_back(member);
        }
        return band;
    }

    // Benchmark fields: reviewValueA the top score, reviewValueB its step,
    // reviewValueC the week of the last raise, reviewLabel the size of the
    // game that raised it, reviewValueD the floor, reviewCounter the top hits.
    double ReviewCalculator::GetBenchmark(Company* company)
    {
        const double top = company->reviewValueA;
        if (Same(top, 0))
            return 20;
        const int32_t year = company->get_CurrentDate()->year;
        const double growth = year < 7 ? 1.15 : year <= 23 ? 1.2 : 1.1;
        const double full = std::floor(top + growth * company->reviewValueB);
        if (!company->reviewValueC.HasValue())
            return full;
        const double since = company->reviewValueC.Value();
        const double period = 9 * weeklyProcessor->GetFactorForText(company->reviewLabel) + 6;
        if (company->week >= since + period)
            return full;
        const double start = company->reviewValueD.HasValue() ? company->reviewValueD.Value() : 20;
        return std::floor(start + (full - start) * (company->week - since) / period);
    }

    void ReviewCalculator::RaiseBenchmark(Company* company, double value)
    {
        const double old = company->reviewValueA;
        if (!Same(old, 0) && value <= old)
            return;
        const double b = GetBenchmark(company);
        if (Same(old, 0))
            company->reviewValueB = std::max(value - b, 0.1 * b);
        else
        {
            double step = std::max(value - old, 0.1 * b);
            if (step > 0.2 * old && company->officeLevel >= 2)
                step = 0.2 * old;
            company->reviewValueB = step;
        }
        const double start = std::min(b, std::max(old, 20.0));
        company->reviewValueD = std::min(start + std::fabs(value - start) / 3, value);
        company->reviewValueA = value;
        company->reviewValueC = company->week;
        company->reviewLabel = company->currentProject ? company->currentProject->categoryText : nullptr;
    }

    void ReviewCalculator::RecordTopHit(Company* company, double value)
    {
        company->reviewCounter += 1;
        if (company->currentProject)
            company->currentProject->details->TopHit = true;
        RaiseBenchmark(company, value);
    }

    void ReviewCalculator::Bind(mrt::ClassBuilder<ReviewCalculator>& c)
    {
        c.Field("weeklyProcessor", &ReviewCalculator::weeklyProcessor).Attr<injection::InjectAttribute>();
        c.Field("notificationBuilder", &ReviewCalculator::notificationBuilder).Attr<injection::InjectAttribute>();
        c.Field("eventReporter", &ReviewCalculator::eventReporter).Attr<injection::InjectAttribute>();
        c.Field("gameDirector", &ReviewCalculator::gameDirector).Attr<injection::InjectAttribute>();
        c.Field("genres", &ReviewCalculator::genres).Attr<injection::InjectAttribute>();
        c.Field("marketTrend", &ReviewCalculator::marketTrend).Attr<injection::InjectAttribute>();
        c.Field("tutorial", &ReviewCalculator::tutorial).Attr<injection::InjectAttribute>();
        c.Field("analytics", &ReviewCalculator::analytics).Attr<injection::InjectAttribute>();
    }

    void RegisterReviewCalculatorClasses(mrt::Assembly& a) { a.Register<ReviewCalculator>("Game", "ReviewCalculator"); }
}

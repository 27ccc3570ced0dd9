/*
 * Turns a company's current project into four reviews with scores and texts, and schedules the
 * notifications that go with them. CalculateScore clears the shared remark lists, counts and
 * bonus, then runs one ScoreWork through a fixed chain of steps, where later steps read what
 * earlier ones left behind. The game's value is measured against a benchmark kept on the company,
 * which rises with strong games, so the same game scores lower later on. The resulting score is
 * then raised, capped, rolled or held back before GenerateReviews spreads it over the reviewers.
 * Draw supplies the random numbers throughout and needs a company to draw from.
 */
#include "game/rules/ReviewCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/rules/MarketTrend.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewWeights.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace
    {
        constexpr double kTiny = std::numeric_limits<double>::denorm_min();
        // With the smallest denormal as tolerance this is practically exact equality: 0.1 + 0.2 is
        // not Same as 0.3, and a score of 9.999 is not Same as 10. NaN is not Same as anything,
        // itself included.
        bool Same(double a, double b) { return std::fabs(a - b) <= kTiny; }
        // Infinity ends at the nearer bound, which JudgeDefects relies on when a project has no
        // points; NaN passes through unchanged.
        double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

        mrt::Ref<mrt::String> Loca(const std::string& key) { return StaticHelpers::LocaGet(mrt::Str(key)); }
        LocalText Header(const char* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote)); }
        LocalText Key(const char* key) { return LocalText::Lookup(mrt::Str(key)); }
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

    // Needs drawing to be set. CalculateScore does this for the length of its run; GenerateReviews
    // and GetReviewText call UseDirectorsCompany first, so they also work when called on their
    // own.
    double ReviewCalculator::Draw() { return drawing->NextRandom(); }

    // During a calculation the company under review stays the source of the draws, even though
    // GenerateReviews and GetReviewText call this again on the way.
    void ReviewCalculator::UseDirectorsCompany()
    {
        if (!calculating)
            drawing = gameDirector->GetCompany();
    }
    // Uses up one draw; exactly 0.5 counts as positive.
    int32_t ReviewCalculator::Sign() { return Draw() >= 0.5 ? 1 : -1; }

    // The list must not be empty, since size() - 1 would wrap around. The result refers into the
    // list, so it must be copied before the list goes away.
    template <class T> const T& ReviewCalculator::Pick(const std::vector<T>& items)
    {
        // With 4 items a draw of 0.6 gives floor(2.4), index 2. A draw of 1 would give index 4,
        // which the next check pulls back to the last item.
        size_t i = static_cast<size_t>(std::floor(Draw() * static_cast<double>(items.size())));
        if (i >= items.size())
            i = items.size() - 1;
        return items[i];
    }

    // Gives null when the id has no area or the area has no name key; without localized it gives
    // the key itself, not its text.
    mrt::Ref<mrt::String> ReviewCalculator::AreaName(const mrt::Ref<mrt::String>& itemId, bool localized)
    {
        const mrt::Ref<ConfigurationItem> area = weeklyProcessor->FindArea(itemId);
        const mrt::Ref<mrt::String> key = area ? weeklyProcessor->GetAreaNameKey(area.Get()) : nullptr;
        if (!localized || !key)
            return key;
        return StaticHelpers::LocaGet(key);
    }

    // The times handed to the notifications count from the current week: lead covers the weeks
    // until release and the fractions put the messages in order. With release week 12 and current
    // week 10, lead is 2, the notice comes at 2.3, the command at 2.63, the first-game mail at
    // 2.7, the tutorial hint at 2.93 and the repeat mail at 3.
    void ReviewCalculator::ReviewGame(Company* company)
    {
        const mrt::Ref<GameProject> project = company->currentProject;
        // Must run before the checks below, because JudgeRepetition sets the
        // RepeatsLastCombination flag that decides on the last mail. The project must not be in
        // releasedGames yet, or it would be compared with itself.
        const mrt::Ref<Reviews> reviews = CalculateScore(company);
        project->reviews = reviews;
        const double lead = project->releaseWeek - company->week;
        // Single-precision constant of the original tuning, widened.
        const double gap = static_cast<double>(0.33f);

        mrt::Ref<Notification> notice = mrt::New<Notification>(Header("review_notice_header"),
                                                                LocalText::Format(Key("review_notice_text"), {project->name}), Key("button_ok"), lead + 0.3);
        notice->highlight = true;
        notice->type = NotificationType::ReviewResult;
        company->scheduledNotifications->Add(notice);

        // Carries a command instead of a readable text, so header and button stay empty. It
        // follows the notice by gap.
        mrt::Ref<Notification> command = mrt::New<Notification>(Fixed(kReviewCommand), mrt::String::Empty(), mrt::String::Empty(), lead + 0.3 + gap);
        company->scheduledNotifications->Add(command);

        if (tutorial)
            tutorial->ShowHintNumber(41, lead + 0.6 + gap);

        // An empty list means this is the company's first release, as the current project is not
        // counted.
        if (company->releasedGames->Count() == 0)
        {
            mrt::Ref<Notification> mail = mrt::New<Notification>(
                Header("first_game_mail_header"), notificationBuilder->GetFirstGameMailText(company, project.Get()), Key("button_ok"), lead + 0.7);
            mail->type = NotificationType::News;
            mail->showMarker = true;
            mail->caption = Fixed(kMailCaption);
            mail->category = 4;
            company->scheduledNotifications->Add(mail);
        }
        if (project->details->RepeatsLastCombination)
        {
            // The builder may return null, in which case no mail is scheduled.
            const mrt::Ref<Notification> mail = notificationBuilder->GetRepeatCombinationMail(company, project.Get());
            if (mail)
            {
                mail->delay = lead + 1;
                company->scheduledNotifications->Add(mail);
            }
        }
    }

    // One review score's working state, passed from step to step in the order
    // of the calculation; the praise and criticism texts, the remark counts and
    // the bonus are the calculator's.
    struct ReviewCalculator::ScoreWork
    {
        ReviewCalculator& self;
        Company* company;
        // Holds the project for as long as the work exists; p and details are plain references
        // into it. Members initialize in declaration order, so project has to stay ahead of p, p
        // ahead of details, and details ahead of strict.
        mrt::Ref<GameProject> project;
        GameProject& p;
        GameProjectDetails& details;
        // Scales the penalties of JudgeDevelopmentItems only; bonuses and the penalties of the
        // other steps are the same for service games.
        double strict;
        mrt::Ref<GameProject> predecessor;
        // Sum of both point kinds, set by JudgePointBalance and read again for the defect share
        // and the value.
        double total = 0;
        mrt::Ref<mrt::String> topicName;
        mrt::Ref<mrt::String> genreLabel;
        // Fit of topic and genres. Together with af it decides whether a high ratio is damped, but
        // it does not multiply into the value itself.
        double gf = 0;
        // Combined genre factor of the platforms; a factor of the value and a cost in
        // RaiseWeakGame when low.
        double pf = 0;
        // Weight of the topic for the chosen audience, used in the same two places as pf.
        double af = 0;
        // 1 means no loss through defects; it shrinks as the share of bugs grows.
        double defectFactor = 1;
        double spread = 1;
        // Both levels stay 0 with fewer than two platforms, so they may only be read after
        // checking platformCount.
        int32_t minLevel = 0;
        int32_t maxLevel = 0;
        int32_t platformCount = 0;
        // The game's worth on the benchmark's scale. It has no upper limit and is what
        // RaiseBenchmark stores, while score is the limited figure derived from it.
        double value = 0;
        double score = 0;
        double finalScore = 0;

        ScoreWork(ReviewCalculator& calculator, Company* c)
            : self(calculator), company(c), project(c->currentProject), p(*project), details(*p.details),
              strict(details.IsServiceGame ? ReviewWeights::kServiceStrictness : ReviewWeights::kStrictness)
        {
        }

        void FindPredecessor();
        void JudgePointBalance();
        void JudgeDevelopmentItems();
        void JudgeTopicAndGenres();
        void JudgeRepetition();
        void JudgePlatformAndAudienceFit();
        void JudgeFollowUpAndRecordFlags();
        void JudgeDefects();
        void MeasureGenerationSpread();
        void ScoreAgainstBenchmark();
        void RaiseWeakGame();
        void CapScore();
        void RollTopRange();
        void RemarkOnFollowUp();
        void HoldBackEarlyTop();
        void SetFinalScore();
        mrt::Ref<Reviews> WriteReviews();
    };

    // An id that finds no game leaves predecessor null; later steps must cope with a follow-up
    // whose predecessor is unknown.
    void ReviewCalculator::ScoreWork::FindPredecessor()
    {
        if (mrt::String::IsNullOrEmpty(p.predecessorId))
            return;
        predecessor = company->FindGameById(p.predecessorId);
        // The flag is read by JudgeFollowUpAndRecordFlags, so this step has to come first. It is
        // set here but not cleared.
        if (predecessor && predecessor->releaseWeek > company->week - ReviewWeights::kFollowUpGapWeeks)
            details.PredecessorTooRecent = true;
    }

    // Point balance: first points are the game's technology, second its design.
    void ReviewCalculator::ScoreWork::JudgePointBalance()
    {
        using namespace ReviewWeights;
        const int32_t first = p.techPoints;
        const int32_t second = p.designPoints;
        // Set before the early return below, because the defect and benchmark steps need it for
        // small games too.
        total = static_cast<double>(first) + second;
        if (total < kBalanceMinPoints)
            return;
        const double f = self.genres->GetGenreFactor(p.genre, p.secondGenre);
        // The genre factor says how many first points should match one second point. With 60 first
        // and 40 second points and a factor of 1.25, d is 50 - 60 = -10: too much of the first
        // kind. Measured against the larger count, 60, that is a sixth of kPercent.
        const double d = f * second - first;
        const double pct = std::fabs(d / std::max(first, second) * kPercent);
        StaticHelpers::LogDebug(mrt::Str("point balance " + std::to_string(pct)));
        if (pct <= kBalancedPercent)
        {
            self.praise.push_back(Loca("review_praise_balanced"));
            // Count and bonus are assigned, not added, which is right only while this is the first
            // step that touches them. Placed later, it would wipe out what other steps had
            // gathered.
            self.positive = 1;
            self.bonus = kBalancedBonus;
        }
        else if (pct > kUnbalancedPercent)
        {
            self.criticism.push_back(Loca(d < 0 ? "review_criticism_first_heavy" : "review_criticism_second_heavy"));
            // Unbalanced points change the bonus and leave a remark, but do not raise the negative
            // count.
            self.bonus = kUnbalancedBonus;
        }
    }

    // Development items copied from the step lists.
    void ReviewCalculator::ScoreWork::JudgeDevelopmentItems()
    {
        using namespace ReviewWeights;
        IReleaseRules& rules = *self.weeklyProcessor;
        const double unitAmount = rules.GetUnitAmount();
        std::vector<mrt::Ref<ResearchItem>> good, misplaced, neglected;
        for (const mrt::Ref<ResearchItem>& item : *p.features)
        {
            // Only items assigned to the step task are judged; other features of the project do
            // not count here.
            if (!item->Assignee || item->Assignee->View() != kStepTaskAssignee)
                continue;
            const double fit = rules.GetProjectItemFit(item.Get(), project.Get());
            // Without a recorded duration there is no effort to measure, so the item is passed
            // over.
            if (!item->DurationOverride.HasValue())
                continue;
            // Dividing by size, platform count and unit amount makes efforts of small and large
            // projects comparable. A duration of 12 with a size factor of 2, a platform factor of
            // 1.5 and 4 for the last bracket gives an effort of 1.
            const double effort = item->DurationOverride.Value() / rules.GetFactorForText(p.categoryText) /
                                  rules.GetPlatformCountFactor(project.Get(), false) / (kEffortUnits * unitAmount);
            // Sorts by fit and effort. An item that meets none of the three cases, such as a badly
            // suited one that got little work, has no influence on the bonus or the counts.
            if (fit >= kSuitedItemFit && effort >= kWorkedEffort)
                good.push_back(item);
            else if (fit < kMisplacedItemFit && effort >= kWorkedEffort)
                misplaced.push_back(item);
            else if (fit >= kSuitedItemFit && effort <= kNeglectedEffort)
                neglected.push_back(item);
        }
        if (good.size() >= 2)
        {
            std::vector<mrt::Ref<mrt::String>> names;
            // Items without a known area are left out of the names but still count in good.size().
            // If no name remains, the text is filled with null and no draw is used.
            for (const mrt::Ref<ResearchItem>& item : good)
                if (rules.FindArea(item->Id))
                    names.push_back(self.AreaName(item->Id, true));
            self.praise.push_back(Fill("review_praise_good_items", {names.empty() ? nullptr : self.Pick(names)}));
            self.positive += static_cast<int32_t>(good.size());
            self.bonus += kSuitedItemsBonus;
        }
        else if (good.size() == 1)
        {
            // A single suited item counts and helps the bonus, but earns no praise text.
            self.positive += 1;
            self.bonus += kOneSuitedItemBonus;
        }
        else
            self.bonus -= kNoSuitedItemPenalty * strict;
        int32_t misplacedCount = 0;
        if (misplaced.size() == 2)
        {
            self.criticism.push_back(Fill("review_criticism_misplaced", {self.AreaName(self.Pick(misplaced)->Id, true)}));
            self.bonus -= kTwoMisplacedPenalty * strict;
            misplacedCount = 2;
        }
        else if (misplaced.size() == 1)
        {
            self.bonus -= kOneMisplacedPenalty * strict;
            misplacedCount = 1;
        }
        // Unlike the misplaced items, each neglected item adds its own criticism and its own
        // penalty.
        for (const mrt::Ref<ResearchItem>& item : neglected)
        {
            self.criticism.push_back(Fill("review_criticism_neglected", {self.AreaName(item->Id, false)}));
            self.bonus -= kNeglectedItemPenalty * strict;
        }
        // Can be assigned because nothing before this step raises the negative count; the steps
        // after it add to it.
        self.negative = misplacedCount + static_cast<int32_t>(neglected.size());
    }

    // Also fills topicName and genreLabel, which the repetition, platform and audience remarks
    // use, so it must run before them. topicName is null for a project without a topic.
    void ReviewCalculator::ScoreWork::JudgeTopicAndGenres()
    {
        topicName = p.topic ? p.topic->get_DisplayName() : nullptr;
        gf = self.weeklyProcessor->GetTopicGenreFit(project.Get(), true);
        // The poor end is a threshold, whereas praise needs the perfect value exactly; anything in
        // between draws no remark.
        if (gf <= ReviewWeights::kPoorFit)
            self.criticism.push_back(Fill("review_criticism_poor_genre", {topicName, p.GetGenreText()}));
        else if (Same(gf, ReviewWeights::kPerfectFit))
            self.praise.push_back(Fill("review_praise_perfect_genre", {topicName, p.GetGenreText()}));
        genreLabel = p.GetGenreText();
    }

    // Repetition of the last game.
    void ReviewCalculator::ScoreWork::JudgeRepetition()
    {
        // Extensions are exempt, since they naturally share topic and genres with the game they
        // extend.
        if (company->releasedGames->Count() == 0 || details.IsExtension)
            return;
        const mrt::Ref<GameProject>& last = (*company->releasedGames)[company->releasedGames->Count() - 1];
        // Only the latest release counts, and all three parts must match; a different second genre
        // is enough to avoid the penalty.
        if (last->genre == p.genre && last->secondGenre == p.secondGenre && last->topic == p.topic)
        {
            self.criticism.push_back(Fill("review_criticism_repeat", {genreLabel, topicName}));
            // Read again by ReviewGame, which may then schedule a mail about it.
            details.RepeatsLastCombination = true;
            self.negative += 1;
            self.bonus -= ReviewWeights::kRepeatPenalty;
            StaticHelpers::LogDebug(mrt::Str("repeats the last combination"));
        }
    }

    // Names one platform as the example for the remark, while the judgement itself rests on the
    // combined factor.
    void ReviewCalculator::ScoreWork::JudgePlatformAndAudienceFit()
    {
        using namespace ReviewWeights;
        IReleaseRules& rules = *self.weeklyProcessor;
        pf = rules.GetCombinedGenreFactor(project.Get());
        if (pf <= kPoorFit || pf > kPerfectFit)
        {
            // The worst platform for a poor fit, the best one for a good one.
            mrt::Ref<Platform> chosen;
            double chosenFit = 0;
            for (const mrt::Ref<Platform>& platform : *p.platforms)
            {
                const double fit = rules.GetPlatformGenreFactor(platform.Get(), project.Get());
                // The first platform is taken whatever its fit, and ties keep the earlier one. For
                // a poor fit with 0.7, 0.6 and 0.6, the second platform is named.
                if (!chosen || (pf <= kPoorFit ? fit < chosenFit : fit > chosenFit))
                {
                    chosen = platform;
                    chosenFit = fit;
                }
            }
            const mrt::Ref<mrt::String> platformName = chosen ? chosen->name : nullptr;
            if (pf <= kPoorFit)
                self.criticism.push_back(Fill("review_criticism_poor_platform", {genreLabel, platformName}));
            else
                self.praise.push_back(Fill("review_praise_good_platform", {genreLabel, platformName}));
        }

        // Unlike the platform fit, a good audience fit earns no praise text; it only helps through
        // the value.
        af = rules.GetTopicAudienceWeight(project.Get());
        if (af <= kPoorFit)
            self.criticism.push_back(Fill("review_criticism_poor_audience", {topicName, rules.GetLocalizedTextFor(p.audienceText)}));
    }

    // A follow-up too soon after its predecessor, and the record's own flags.
    void ReviewCalculator::ScoreWork::JudgeFollowUpAndRecordFlags()
    {
        using namespace ReviewWeights;
        if (details.PredecessorTooRecent)
        {
            self.negative += 1;
            // The text for extensions takes no name; the one for sequels gets null when the
            // predecessor was not found.
            if (details.IsExtension)
                self.criticism.push_back(Loca("review_criticism_extension_too_early"));
            else
                self.criticism.push_back(Fill("review_criticism_sequel_too_early", {predecessor ? predecessor->name : nullptr}));
            self.bonus -= kEarlyFollowUpPenalty;
        }

        // An extension skips the penalty branch, so if it has both flags it falls through to the
        // bonus.
        if (details.MinorPenalty && !details.IsExtension)
        {
            self.negative += 1;
            self.bonus -= kMinorPenalty;
        }
        else if (details.MinorBonus)
        {
            self.positive += 1;
            self.bonus += kMinorBonus;
        }
        // Needs gf from JudgeTopicAndGenres. It lowers the bonus without a remark and without
        // raising the negative count.
        if (details.IsServiceGame && gf < kPerfectFit)
            self.bonus -= kServiceMisfitPenalty;
    }

    // Measures bugs against points, so the same number of bugs hurts a small game more.
    void ReviewCalculator::ScoreWork::JudgeDefects()
    {
        using namespace ReviewWeights;
        defectFactor = 1;
        if (p.bugs >= 1)
        {
            // With 200 points and 10 bugs the share is a twentieth of kPercent, and the factor
            // becomes 1 - kDefectWeight / 20. With no points at all the division gives infinity,
            // which the clamp turns into the full share.
            const double pct = Clamp(kPercent / total * p.bugs, 0, kPercent);
            defectFactor = 1 - kDefectWeight * pct / kPercent;
        }
        // The harsher limit is tested first, so a game gets at most one of the two defect remarks.
        if (defectFactor <= kManyDefectsFactor)
            self.criticism.push_back(Loca("review_criticism_many_defects"));
        else if (defectFactor < kSomeDefectsFactor)
            self.criticism.push_back(Loca("review_criticism_some_defects"));
    }

    // Spread of the platforms' generations, leaving out the special platform.
    void ReviewCalculator::ScoreWork::MeasureGenerationSpread()
    {
        IReleaseRules& rules = *self.weeklyProcessor;
        // Includes the special platform, so the raise threshold later counts it even though the
        // spread does not.
        platformCount = p.platforms->Count();
        // A single platform has no spread: the factor stays 1 and the levels stay 0.
        if (platformCount < 2)
            return;
        const auto isSpecial = [](const mrt::Ref<Platform>& pl) { return pl->id && pl->id->View() == kSpecialPlatformId; };
        // The levels start from a real platform, so a special one in first place is stepped over
        // here; the loop skips it at later positions.
        const int32_t start = isSpecial((*p.platforms)[0]) ? 1 : 0;
        minLevel = maxLevel = rules.GetPlatformGeneration((*p.platforms)[start].Get());
        for (int32_t i = start + 1; i < platformCount; ++i)
        {
            const mrt::Ref<Platform>& pl = (*p.platforms)[i];
            if (isSpecial(pl))
                continue;
            const int32_t g = rules.GetPlatformGeneration(pl.Get());
            minLevel = std::min(minLevel, g);
            maxLevel = std::max(maxLevel, g);
        }
        // Generations 3 and 5 cost 2 / kGenerationSpreadRange of the value; equal generations cost
        // nothing.
        spread = 1 - (maxLevel - minLevel) / ReviewWeights::kGenerationSpreadRange;
    }

    // Value against the benchmark.
    void ReviewCalculator::ScoreWork::ScoreAgainstBenchmark()
    {
        using namespace ReviewWeights;
        IReleaseRules& rules = *self.weeklyProcessor;
        // Points relative to the project's size, so a larger size needs more points for the same
        // ratio.
        const double ratio = (total * kPointValue) / rules.GetSizeRateFactor(project.Get());
        // The bonus acts as a share of the ratio. With a ratio of 2, a bonus of 0.1, af 0.9 and pf
        // 1, quality is 0.9 * 2.2 = 1.98; a negative bonus lowers it the same way.
        const double quality = af * pf * (ratio + ratio * self.bonus);
        // Without a market trend the factor is neutral; either way it is recorded on the project.
        const double trend = self.marketTrend ? self.marketTrend->GetTrendFactor(project.Get()) : 1.0;
        details.TrendFactor = trend;
        value = quality * defectFactor * spread * trend;
        const double benchmark = self.GetBenchmark(company);
        double a = value / benchmark;
        // For a weak fit only the part of the ratio above kDampingStart is shrunk, so there is no
        // jump at that point. value stays as it is.
        if (a >= kDampingStart && (gf <= kWeakFit || af <= kWeakFit))
            a = kDampingStart + (a - kDampingStart) * kDampingFactor;
        if (a > kAudienceCheckRatio)
        {
            // The first platform at or below the limit lowers the value once, and the loop ends
            // there; further such platforms do not add up.
            for (const mrt::Ref<Platform>& pl : *p.platforms)
                if (rules.GetPlatformAudienceFactor(pl.Get(), p.audienceText, false) <= kPlatformAudienceLimit)
                {
                    // Changes value and not just the ratio, so a later benchmark raise stores the
                    // lowered figure as well.
                    value *= rules.GetPlatformAudienceFactor(pl.Get(), p.audienceText, true);
                    a = value / benchmark;
                    break;
                }
            StaticHelpers::LogDebug(mrt::Str("value " + std::to_string(value) + " benchmark " + std::to_string(benchmark) + " a " +
                                             std::to_string(a)));
        }
        score = Clamp(a * kScorePerRatio, kMinScore, kMaxScore);
    }

    // How much of the team has shipped before, and the late raise of a weak
    // game by a seasoned, well-sized team.
    void ReviewCalculator::ScoreWork::RaiseWeakGame()
    {
        using namespace ReviewWeights;
        details.StaffScore = 0;
        // A member whose release total is below kShippedShare counts as a full 1, the others with
        // their contribution share; the mean over the staff is stored. One such member and two
        // with shares of 0.4 and 0.7 give 2.1 / 3 = 0.7.
        for (const mrt::Ref<Character>& member : *company->staff)
            details.StaffScore += ReleaseShareTotal(*member) < kShippedShare ? 1.0 : p.GetContributionShare(member);
        details.StaffScore /= company->staff->Count();

        // The raise needs an earlier top value, more positive than negative remarks and a weak
        // score. Each platform lowers the limit under which a score counts as weak.
        if (!(company->reviewValueA > 0 && self.positive > self.negative && self.positive >= 1 &&
              score <= kWeakScoreBase - kWeakScorePerPlatform * platformCount && details.StaffScore >= kSeasonedStaffScore))
            return;
        const int32_t c = details.contributions->Count();
        const int32_t e = self.weeklyProcessor->GetSizeRank(project.Get());
        const int32_t diff = std::abs(e - c);
        // Compares the project's size rank with the number of contributors. A difference of 0 or 1
        // is free and each further step costs 1: rank 4 with one contributor differs by 3 and
        // gives kRaiseBase - 2.
        double r = diff <= 1 ? kRaiseBase : kRaiseBase - (diff - 1);
        r -= kRaisePerBandMember * static_cast<double>(self.GetShareBandStaff(project.Get()).size());
        // Only the surplus of remarks matters: 4 positive and 1 negative add three times
        // kRaisePerRemark.
        r = kRaisePerRemark * self.positive - kRaisePerRemark * self.negative + r;
        if (defectFactor <= kManyDefectsFactor)
            r -= kRaiseManyDefectsCost;
        else if (defectFactor < kSomeDefectsFactor)
            r -= kRaiseSomeDefectsCost;
        // The cost is the distance to 1, so a factor of 0.8 takes off 0.2; the audience weight
        // below works alike.
        if (pf <= kRaiseFitLimit)
            r -= 1 - pf;
        if (af <= kRaiseFitLimit)
            r -= 1 - af;
        if (platformCount >= 2)
            r -= kRaisePerGeneration * (maxLevel - minLevel);
        // A random part is taken off and the result capped. The raise applies only if it beats the
        // current score, so this step cannot lower it.
        const double candidate = std::min(r - self.Draw(), kRaiseCap);
        if (candidate > score)
        {
            // A nonzero entry marks the game as raised; the look-back below does not count such a
            // game as a good one.
            details.ScoreBeforeRaise = score;
            score = candidate;
        }
        const int32_t released = company->releasedGames->Count();
        // kResetAfterReleases must not be smaller than kResetLookBack, or the loop below would run
        // past the start of the list.
        if (released < kResetAfterReleases)
            return;
        bool anyGood = false;
        for (int32_t i = released - 1; i >= released - kResetLookBack; --i)
        {
            const mrt::Ref<GameProject>& g = (*company->releasedGames)[i];
            // Each earlier game is held to the weak limit for its own platform count, and must
            // have passed it without a raise.
            if (g->score > kWeakScoreBase - kWeakScorePerPlatform * g->platforms->Count() && Same(g->details->ScoreBeforeRaise, 0))
                anyGood = true;
        }
        if (!anyGood)
        {
            // After a run of weak games the top is set to this game's value even when that is
            // lower, which RaiseBenchmark would refuse. Step, week and floor of the benchmark are
            // left alone.
            company->reviewValueA = value;
            details.BenchmarkReset = true;
        }
    }

    // Cap by size, office and specialists.
    void ReviewCalculator::ScoreWork::CapScore()
    {
        // GetScoreCap also sets SpecialistsMatched, which GenerateReviews reads, so this step must
        // come before the reviews are written.
        const double capFactor = self.GetScoreCap(company, project.Get()) / ReviewWeights::kMaxScore;
        const int32_t size = self.weeklyProcessor->GetSizeNumber(p.categoryText);
        // Sizes 1 and 2 can be capped as well, but without a remark.
        if (size != 1 && size != 2 && capFactor < 1)
            self.criticism.push_back(Loca("review_criticism_cap"));
        // The cap scales every score instead of cutting off the top: with a cap of 9 and a maximum
        // of 10, an 8 becomes 7.2.
        score *= capFactor;
    }

    // The top range is rolled rather than earned outright.
    void ReviewCalculator::ScoreWork::RollTopRange()
    {
        using namespace ReviewWeights;
        // Runs after the cap, so a capped game has to be that much better to get here.
        if (score < kTopScore)
            return;
        bool roll = false;
        // The draw is used only when the bonus is below its limit; changing the order of the two
        // tests would shift all later draws.
        if (self.bonus < kRollBelowBonus && self.Draw() < kRollChance)
            roll = true;
        if (!roll)
        {
            // Without a roll so far, the top score stands unless the project has contributors in
            // the share band.
            const std::vector<mrt::Ref<Character>> band = self.GetShareBandStaff(project.Get());
            if (!band.empty())
            {
                details.TopGameStaffIds->Clear();
                for (const mrt::Ref<Character>& member : band)
                    details.TopGameStaffIds->Add(member->id);
                roll = true;
            }
        }
        if (!roll)
            return;
        // The ids were refilled only if the band decided; after a roll by bonus the list is as it
        // was before.
        const int32_t n = details.TopGameStaffIds->Count();
        // More band members narrow the random part: with two of them a draw of 0.6 adds 0.3 *
        // kBandRollSpan to the base.
        score = n >= 1 ? self.Draw() * kBandRollSpan / n + kBandRollBase : self.Draw() * kRollSpan + kRollBase;
        // Replaces the rolled score and puts it back into the top range.
        if (self.Draw() < kLuckyChance)
            score = kTopScore + kLuckySpan * self.Draw();
        // Uses the value, not the rolled score, so a strong game raises the bar even if its roll
        // turned out low. A later call with the same value changes nothing, as it is no longer
        // above the stored top.
        self.RaiseBenchmark(company, value);
    }

    // Judges the score after cap and roll but before HoldBackEarlyTop, so the remark can be kinder
    // than the final score.
    void ReviewCalculator::ScoreWork::RemarkOnFollowUp()
    {
        using namespace ReviewWeights;
        // A known id is enough; the predecessor itself need not have been found.
        if (!predecessor && mrt::String::IsNullOrEmpty(p.predecessorId))
            return;
        const char* kind = details.IsExtension ? "extension" : "sequel";
        if (score <= kPoorFollowUpScore)
            self.criticism.push_back(Loca(std::string("review_criticism_poor_") + kind));
        else if (score <= kAverageFollowUpScore)
            self.criticism.push_back(Loca(std::string("review_criticism_average_") + kind));
        else if (details.IsExtension)
            self.criticism.push_back(Loca("review_criticism_good_extension"));
        else
            self.praise.push_back(Loca("review_praise_good_sequel"));
    }

    // The first years hold back the very top.
    void ReviewCalculator::ScoreWork::HoldBackEarlyTop()
    {
        using namespace ReviewWeights;
        // Both conditions must hold, so reaching enough top hits ends the restraint before the
        // years do.
        if (company->reviewCounter <= kEarlyReviews && company->get_CurrentDate()->year <= kEarlyYears)
        {
            if (Same(score, kMaxScore))
            {
                score = kMaxScore - (self.Draw() * kEarlyPerfectDropSpan + kEarlyTopDrop);
                // The game counts as a top hit although its visible score has just been lowered.
                self.RecordTopHit(company, value);
            }
            else if (score >= kTopScore)
            {
                score -= self.Draw() * kEarlyTopDropSpan + kEarlyTopDrop;
                self.RecordTopHit(company, value);
            }
            else if (score > kEarlyHighScore)
                score -= self.Draw() * kEarlyTopDropSpan + kEarlyHighDrop;
        }
        // Past the early phase, this is where a top score is recorded.
        if (score >= kTopScore)
            self.RecordTopHit(company, value);
    }

    // Needs HoldBackEarlyTop to have run, because the TopHit flag and the counter it compares may
    // have changed there.
    void ReviewCalculator::ScoreWork::SetFinalScore()
    {
        using namespace ReviewWeights;
        finalScore = score;
        if (Same(score, kMaxScore))
            finalScore = kMaxScore;
        else if (details.TopHit)
            finalScore = company->reviewCounter == kTopHitReviewCount ? kMaxScore : score;
        p.score = finalScore;
        // The released-games list shows a score only for a project whose review holds one.
        p.reviewValue = finalScore;
        StaticHelpers::LogDebug(mrt::Str("review score " + std::to_string(finalScore)));

        if (!mrt::String::IsNullOrEmpty(p.predecessorId))
        {
            bool anyFollowUp = false;
            for (const mrt::Ref<GameProject>& g : *company->releasedGames)
                if (g->predecessorId)
                    anyFollowUp = true;
            // The draw comes first and is used up either way. A company without an earlier
            // follow-up among its released games always gets the mail; after that it is left to
            // chance.
            if (self.Draw() <= kFollowUpMailChance || !anyFollowUp)
                self.notificationBuilder->ScheduleFollowUpMail(company, project.Get(), details.IsExtension);
        }
    }

    // Runs last, since the texts depend on the complete remark lists and the final score.
    mrt::Ref<ReviewCalculator::Reviews> ReviewCalculator::ScoreWork::WriteReviews()
    {
        const mrt::Ref<Reviews> reviews = self.GenerateReviews(project.Get(), self.praise, self.criticism, finalScore);
        if (self.eventReporter)
            self.eventReporter->Report(self.gameDirector, Fixed(kEndEvent));

        // An 11 makes allTen false, so the two events cannot both be sent for the same game.
        bool allTen = true, anyEleven = false;
        for (const mrt::Ref<GameReview>& r : *reviews)
        {
            allTen = allTen && Same(r->score, 10);
            anyEleven = anyEleven || Same(r->score, 11);
        }
        if (self.analytics)
        {
            const auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            if (allTen)
                self.analytics->Send(Fixed(kPerfectReviewsEvent), parameters);
            if (anyEleven)
                self.analytics->Send(Fixed(kElevenEvent), parameters);
        }
        return reviews;
    }

    // Works on the company's current project, which must exist. The shared lists and counts hold
    // only the latest run, and calls must not be nested.
    mrt::Ref<ReviewCalculator::Reviews> ReviewCalculator::CalculateScore(Company* company)
    {
        drawing = mrt::Ref<Company>(company);
        calculating = true;
        // The destructor ends the calculation on every way out, including the exception
        // GetReviewText throws for a bad score; otherwise drawing would stay fixed on this
        // company.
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

        ScoreWork work(*this, company);
        if (eventReporter)
            eventReporter->Report(gameDirector, Fixed(kStartEvent));
        // The order carries data. Topic and genre texts come before the remarks that use them,
        // fits, defects and spread before the benchmark, and the remark counts before the raise.
        // Each step also draws random numbers, so moving one changes the results of those after
        // it.
        work.FindPredecessor();
        work.JudgePointBalance();
        work.JudgeDevelopmentItems();
        work.JudgeTopicAndGenres();
        work.JudgeRepetition();
        work.JudgePlatformAndAudienceFit();
        work.JudgeFollowUpAndRecordFlags();
        work.JudgeDefects();
        work.MeasureGenerationSpread();
        work.ScoreAgainstBenchmark();
        work.RaiseWeakGame();
        work.CapScore();
        work.RollTopRange();
        work.RemarkOnFollowUp();
        work.HoldBackEarlyTop();
        work.SetFinalScore();
        return work.WriteReviews();
    }

    // Spreads one score over four reviewers. It can be called outside a calculation with any
    // texts, and reads only the project's details beyond them.
    mrt::Ref<ReviewCalculator::Reviews> ReviewCalculator::GenerateReviews(GameProject* project, const Texts& praiseTexts,
                                                                          const Texts& criticismTexts, double score)
    {
        UseDirectorsCompany();
        // Rounds down, except that 9.5 and above become 10: 9.4 gives 9, 9.6 gives 10 and 0.5 is
        // lifted to 1.
        const int32_t base = score >= 9.5 ? 10 : static_cast<int32_t>(std::floor(Clamp(score, 1, 10)));
        // Tells a 10 that was only rounded up, such as 9.6, from a real one; the fourth review
        // treats them differently.
        const bool belowTen = std::floor(score) < 10;
        mrt::Ref<Reviews> reviews = mrt::New<Reviews>();
        std::vector<mrt::Ref<mrt::String>> given;
        int32_t factor = 1;
        for (int32_t i = 0; i < 4; ++i)
        {
            // Only middling games can have a review two points off, and the chance is drawn anew
            // for each reviewer.
            if (base == 5 || base == 6)
                factor = Draw() < 0.05 ? 2 : 1;
            // A positive first sign keeps the base; otherwise a second sign decides between up and
            // down. With evenly spread draws, half the reviews equal the base and a quarter each
            // lie above and below.
            const int32_t offset = Sign() == 1 ? 0 : Sign() * factor;
            int32_t s = StaticHelpers::Clamp(base + offset, 1, 10);
            // The last reviewer is special only after three tens. Earlier scores are limited to
            // 10, so an average of 10 means that all three are tens.
            if (s == 10 && i == 3)
            {
                double sum = 0;
                for (const mrt::Ref<GameReview>& r : *reviews)
                    sum += r->score;
                if (std::fabs(sum / 3 - 10) < 0.001)
                {
                    // With matched specialists a real 10 has a 0.4 chance of becoming 11 and a
                    // rounded one stays 10. Without them a rounded one drops to 9, and a real one
                    // keeps its 10 only with a chance of 0.2.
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
                // About one text in five comes from the remarks gathered while scoring. Praise
                // needs a good score that is not below the base, criticism a low score that is; a
                // 9 from base 10 therefore gets a general text.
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
                // No two reviewers should say the same, so a repeated text starts another pass. If
                // the passes run out, the repeat is accepted.
                const bool repeated = std::any_of(given.begin(), given.end(), [&](const mrt::Ref<mrt::String>& g) { return mrt::String::Equals(g, t); });
                if (!repeated)
                    break;
            }
            given.push_back(t);
            mrt::Ref<GameReview> review = mrt::New<GameReview>();
            // kReviewers has to hold at least as many names as there are rounds in this loop.
            review->source = Fixed(kReviewers[i]);
            review->score = s;
            review->text = t;
            reviews->Add(review);
        }
        return reviews;
    }

    // Picks a general text for one score from 1 to 11, with a small chance of a special one.
    // Projects with an edited name never get the special texts.
    mrt::Ref<mrt::String> ReviewCalculator::GetReviewText(GameProject* project, int32_t score)
    {
        UseDirectorsCompany();
        const bool nameEdited = project->details->NameEdited;
        // The tests before the draw short-circuit, so scores outside 4 to 6 and edited names use
        // no draw here.
        if (score >= 4 && score <= 6 && !nameEdited && Draw() <= 0.1)
        {
            std::vector<mrt::Ref<mrt::String>> fillers;
            for (int32_t i = 1; i <= 5; ++i)
                fillers.push_back(Loca("review_filler_" + std::to_string(i)));
            const std::vector<int32_t> numbers = {1, 2, 3, 4, 5, 6};
            std::vector<mrt::Ref<mrt::String>> special;
            // All variants are built before one is picked, so the draws for the filler and the
            // number are used even if another variant wins.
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
        // Keeps the index into kReviewTextCount valid; its entry 0 is empty, and Pick could not
        // handle an empty list.
        if (score < 1 || score > 11)
            mrt::Throw<mrt::ArgumentException>(std::string(kBadScoreMessage) + std::to_string(score));
        std::vector<mrt::Ref<mrt::String>> texts;
        // Keys run from 1 up to the count for the score, for example review_text_3_1 to
        // review_text_3_5. A change to the number of texts must be matched in kReviewTextCount.
        for (int32_t i = 1; i <= kReviewTextCount[score]; ++i)
            texts.push_back(Loca("review_text_" + std::to_string(score) + "_" + std::to_string(i)));
        return Pick(texts);
    }

    // Gives the highest reachable score for the project's size and, as a side effect, marks
    // projects with matched specialists.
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
            // Only specialist areas that suit the project well can count as matched.
            if (!kind || kind->View() != kSpecialistAreaKind || weeklyProcessor->GetAreaFit(area.Get(), project) < 0.9)
                continue;
            mrt::Ref<mrt::String> staffId;
            if (!area->id || !details.AreaAssignments->TryGetValue(area->id, staffId))
                continue;
            const mrt::Ref<Character> member = company->FindCharacterById(staffId);
            // The person assigned to the area must have that very area as specialty; an assignment
            // alone is not enough.
            if (member && mrt::String::Equals(weeklyProcessor->GetSpecialtyId(member.Get()), area->id))
                ++matched;
        }
        // Set for every size, though only size 4 uses the number of matches for its cap. The flag
        // is not cleared here.
        if (matched >= 2)
            details.SpecialistsMatched = true;

        switch (weeklyProcessor->GetSizeNumber(project->categoryText))
        {
        case 1:
            return company->officeLevel > 1 ? 9 : 10;
        case 2:
            return company->audience < 100001 ? 9 : 10;
        case 3:
            // One quality credit leaves 3 - 1 = 2 missing and caps the score at 8; three or more
            // remove the cap.
            return 10 - Clamp(3 - details.QualityCredits, 0, 3);
        case 4:
            // Three credits and one matched specialist give 10 - (2 + 0.6 * 2) = 6.8. Both parts
            // are limited to 3, so the lowest cap is 5.2.
            return 10 - (Clamp(5 - details.QualityCredits, 0, 3) + 0.6 * Clamp(3 - matched, 0, 3));
        default:
            return 10;
        }
    }

    // Reads the staff of the director's company, so during a calculation that should be the
    // company under review.
    std::vector<mrt::Ref<Character>> ReviewCalculator::GetShareBandStaff(GameProject* project)
    {
        std::vector<mrt::Ref<Character>> band;
        const auto& contributions = project->details->contributions;
        if (!contributions)
            return band;
        const mrt::Ref<Company> company = gameDirector->GetCompany();
        // Starts at 1, leaving out the first member of the staff.
        for (int32_t i = 1; i < company->staff->Count(); ++i)
        {
            const mrt::Ref<Character>& member = (*company->staff)[i];
            const double share = ReleaseShareTotal(*member);
            // A member must have contributed to this project and have a release total from 0.2 to
            // 2, both ends included.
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
        // No top value yet: the first game is measured against a fixed 20.
        if (Same(top, 0))
            return 20;
        const int32_t year = company->get_CurrentDate()->year;
        // Years up to 6 use 1.15, years 7 to 23 use 1.2 and later ones 1.1.
        const double growth = year < 7 ? 1.15 : year <= 23 ? 1.2 : 1.1;
        const double full = std::floor(top + growth * company->reviewValueB);
        if (!company->reviewValueC.HasValue())
            return full;
        const double since = company->reviewValueC.Value();
        // A larger size of the game that set the top gives players a longer climb; a factor of 1
        // makes 15 weeks.
        const double period = 9 * weeklyProcessor->GetFactorForText(company->reviewLabel) + 6;
        if (company->week >= since + period)
            return full;
        const double start = company->reviewValueD.HasValue() ? company->reviewValueD.Value() : 20;
        // Climbs in a straight line from the floor to the full benchmark. With top 100, step 20
        // and growth 1.2, full is 124; five weeks into a period of 15, from a floor of 70, it is
        // 70 + 54 * 5 / 15 = 88.
        return std::floor(start + (full - start) * (company->week - since) / period);
    }

    // Moves the benchmark up only; a value at or below the current top changes nothing, except
    // that the first value is always taken.
    void ReviewCalculator::RaiseBenchmark(Company* company, double value)
    {
        const double old = company->reviewValueA;
        if (!Same(old, 0) && value <= old)
            return;
        // Must be read before the fields change, because GetBenchmark computes from the same
        // fields.
        const double b = GetBenchmark(company);
        if (Same(old, 0))
            company->reviewValueB = std::max(value - b, 0.1 * b);
        else
        {
            double step = std::max(value - old, 0.1 * b);
            // From office level 2 on, one outstanding game cannot push the step beyond a fifth of
            // the old top. With old 100 and value 150 the step would be 50 and is cut to 20.
            if (step > 0.2 * old && company->officeLevel >= 2)
                step = 0.2 * old;
            company->reviewValueB = step;
        }
        const double start = std::min(b, std::max(old, 20.0));
        // The floor lies a third of the way from start to the new value and never above that
        // value. With start 100 and value 150 it is about 116.7, so the next games face a lower
        // bar at first.
        company->reviewValueD = std::min(start + std::fabs(value - start) / 3, value);
        company->reviewValueA = value;
        // Restarts the climb in GetBenchmark from the current week, with the label below setting
        // its length.
        company->reviewValueC = company->week;
        company->reviewLabel = company->currentProject ? company->currentProject->categoryText : nullptr;
    }

    // Counter and flag change even when the value is too low to raise the benchmark.
    void ReviewCalculator::RecordTopHit(Company* company, double value)
    {
        company->reviewCounter += 1;
        if (company->currentProject)
            company->currentProject->details->TopHit = true;
        RaiseBenchmark(company, value);
    }

    void ReviewCalculator::Bind(mrt::ClassBuilder<ReviewCalculator>& c)
    {
        // eventReporter, marketTrend, tutorial and analytics are checked for null before use and
        // may be absent; the other four are used without a check and must be injected before any
        // scoring.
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

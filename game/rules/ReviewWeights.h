#pragma once

// The weights of the review score (ReviewCalculator::CalculateScore), by the
// step that uses them. "Bonus" is the score bonus: a share of the game's point
// value added to it (0.1 adds a tenth). A fit is a factor of 0..1 (1 fits
// best); a score is on the reviews' scale of 1..10.

#include <cstdint>

namespace Game::ReviewWeights
{
    // ---- predecessor ----
    // A follow-up released within this many weeks of its predecessor comes too early (weeks).
    constexpr double kFollowUpGapWeeks = 40;

    // ---- point balance ----
    // Points (technology + design) below which the balance is not judged (points).
    constexpr double kBalanceMinPoints = 30;
    // Turns the deviation of the weighted points into percent (percent per 1).
    constexpr double kPercent = 100;
    // Deviation up to which the balance is praised, and above which it is criticised (percent).
    constexpr double kBalancedPercent = 25;
    constexpr double kUnbalancedPercent = 50;
    // Bonus of a balanced and of an unbalanced game (bonus).
    constexpr double kBalancedBonus = 0.1;
    constexpr double kUnbalancedBonus = -0.1;

    // ---- development items ----
    // An item's effort is its time against this many unit amounts (unit amounts).
    constexpr double kEffortUnits = 3;
    // Fit from which an item suits the game, and below which it is misplaced (fit).
    constexpr double kSuitedItemFit = 0.9;
    constexpr double kMisplacedItemFit = 0.8;
    // Effort from which an item was worked on, and up to which it was neglected (effort).
    constexpr double kWorkedEffort = 0.4;
    constexpr double kNeglectedEffort = 0.2;
    // Bonus of two or more and of one suited item worked on (bonus).
    constexpr double kSuitedItemsBonus = 0.2;
    constexpr double kOneSuitedItemBonus = 0.1;
    // Penalties, each times the strictness below (bonus): no suited item, two
    // misplaced items, one misplaced item, each neglected item.
    constexpr double kNoSuitedItemPenalty = 0.15;
    constexpr double kTwoMisplacedPenalty = 0.2;
    constexpr double kOneMisplacedPenalty = 0.1;
    constexpr double kNeglectedItemPenalty = 0.15;
    // The strictness of a service game and of any other (factor on the item penalties).
    constexpr double kServiceStrictness = 2.0;
    constexpr double kStrictness = 1.0;

    // ---- topic, genres, platforms and audience ----
    // A topic-genre, platform-genre or topic-audience fit up to this is poor (fit).
    constexpr double kPoorFit = 0.6;
    // The topic-genre fit that is praised, and the platform fit above which the platform is (fit).
    constexpr double kPerfectFit = 1.0;

    // ---- repetition and follow-ups ----
    // Penalty of repeating the last game's genres and topic, and of a follow-up that comes too early (bonus).
    constexpr double kRepeatPenalty = 0.4;
    constexpr double kEarlyFollowUpPenalty = 0.4;
    // The development record's minor penalty and minor bonus (bonus).
    constexpr double kMinorPenalty = 0.1;
    constexpr double kMinorBonus = 0.2;
    // Penalty of a service game whose topic and genres do not fit perfectly (bonus).
    constexpr double kServiceMisfitPenalty = 0.15;

    // ---- defects ----
    // Share of the value that defects take at 100 defect percent (factor).
    constexpr double kDefectWeight = 0.8;
    // Defect factors up to which many and below which some defects are remarked (factor).
    constexpr double kManyDefectsFactor = 0.6;
    constexpr double kSomeDefectsFactor = 0.9;

    // ---- platform generations ----
    // Each generation between the oldest and the newest platform costs 1/20 of the value (generations).
    constexpr double kGenerationSpreadRange = 20.0;

    // ---- value against the benchmark ----
    // The game's value per point (value per point).
    constexpr double kPointValue = 0.5;
    // A fit up to this damps the part of the ratio above the damping start by the damping factor (fit, ratio, factor).
    constexpr double kWeakFit = 0.7;
    constexpr double kDampingStart = 0.6;
    constexpr double kDampingFactor = 0.5;
    // A ratio above this is checked against the platforms' audience, whose factor up to the limit applies (ratio, factor).
    constexpr double kAudienceCheckRatio = 0.7;
    constexpr double kPlatformAudienceLimit = 0.8;
    // The ratio times this is the score, kept within the reviews' scale (score per ratio, score).
    constexpr double kScorePerRatio = 10;
    constexpr double kMinScore = 1;
    constexpr double kMaxScore = 10;

    // ---- late raise of a weak game ----
    // The staff score counts a member who shipped less than this share as fully new (share).
    constexpr double kShippedShare = 1;
    // A game scoring up to the base less the step per platform may be raised (score).
    constexpr double kWeakScoreBase = 5.2;
    constexpr double kWeakScorePerPlatform = 0.2;
    // The team's staff score from which it counts as seasoned (share).
    constexpr double kSeasonedStaffScore = 0.8;
    // The raise starts at this score and loses a point per step of size rank past the first (score).
    constexpr double kRaiseBase = 6;
    // Per positive and negative remark and per member of the share band (score).
    constexpr double kRaisePerRemark = 0.5;
    constexpr double kRaisePerBandMember = 0.5;
    // For many and for some defects (score).
    constexpr double kRaiseManyDefectsCost = 1;
    constexpr double kRaiseSomeDefectsCost = 0.5;
    // A platform or audience fit up to this costs its shortfall to 1 (fit).
    constexpr double kRaiseFitLimit = 0.8;
    // Per generation of spread between the platforms (score).
    constexpr double kRaisePerGeneration = 2;
    // The highest raised score (score).
    constexpr double kRaiseCap = 7.7;
    // The benchmark resets once this many games were released and none of the
    // last this-many was a good unraised one (games).
    constexpr int32_t kResetAfterReleases = 4;
    constexpr int32_t kResetLookBack = 3;

    // ---- the top range ----
    // Scores from here on are rolled (score).
    constexpr double kTopScore = 9;
    // A bonus below this rolls with the chance below (bonus, chance).
    constexpr double kRollBelowBonus = 0.1;
    constexpr double kRollChance = 0.8;
    // A roll with a share band: base plus up to the span over the band's size (score).
    constexpr double kBandRollSpan = 0.95;
    constexpr double kBandRollBase = 8.15;
    // A roll without one (score).
    constexpr double kRollSpan = 0.65;
    constexpr double kRollBase = 8.45;
    // The chance of a lucky roll into the top, and its span above the top score (chance, score).
    constexpr double kLuckyChance = 0.1;
    constexpr double kLuckySpan = 0.25;

    // ---- follow-up remarks ----
    // A follow-up scoring up to these is poor or average (score).
    constexpr double kPoorFollowUpScore = 4;
    constexpr double kAverageFollowUpScore = 7;

    // ---- the first years ----
    // Up to this many reviews and up to this year the very top is held back (reviews, year).
    constexpr int32_t kEarlyReviews = 1;
    constexpr int32_t kEarlyYears = 3;
    // A 10 drops by the base and up to the span, a top score by the base and up to the smaller span (score).
    constexpr double kEarlyTopDrop = 1.05;
    constexpr double kEarlyPerfectDropSpan = 0.45;
    constexpr double kEarlyTopDropSpan = 0.2;
    // A score above this drops by its base and up to the smaller span (score).
    constexpr double kEarlyHighScore = 8.5;
    constexpr double kEarlyHighDrop = 0.4;

    // ---- final score ----
    // The top hit that makes this review count's game a 10 (reviews).
    constexpr int32_t kTopHitReviewCount = 3;
    // The chance that a follow-up's mail is scheduled when the company made follow-ups before (chance).
    constexpr double kFollowUpMailChance = 0.5;
}

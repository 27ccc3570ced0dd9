#pragma once

// The settings assets of the game rules: switches and balancing numbers that
// the director, the weekly processing and the sales read by name. The values
// here are those of a freshly created asset; the shipped assets are edited.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    // Of the asset's unnamed switches, the second is read as MidYearEventOff,
    // the third as LogRuleErrors and the fifth as ShuffleTopics (defaults
    // false, false and true); the others keep placeholder names.
    class RulesSettings final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(RulesSettings, VezozEngine::ScriptableObject)
    public:
        bool SwitchA = true;
        // The yearly mid-year event is neither offered nor resolved while set.
        bool MidYearEventOff = false;
        // The rate formulas log the items they cannot rate while set.
        bool LogRuleErrors = false;
        // The game-over check does nothing while set.
        bool NoGameOver = false;
        // The research offers walk the topics in the company's seeded order while set.
        bool ShuffleTopics = true;
        bool SwitchF = true;
        double SizeCostFactor1 = 1.0;
        double SizeCostFactor2 = 2.0;
        double SizeCostFactor3 = 3.0;
        double SizeCostFactor4 = 6.0;
        // Cost factor of each platform after the first.
        double ExtraPlatformFactor = 1.45;
        double FactorA = 0.7;
        double SizeRateFactor1 = 1.0;
        double SizeRateFactor2 = 1.2;
        double SizeRateFactor3 = 1.4;
        double SizeRateFactor4 = 1.8;
        int32_t CountA = 144;
        // Divisor factor of the development progress and limit of its display.
        int32_t ProgressScale = 9;
        bool SwitchG = true;
        bool SwitchH = true;
        bool SwitchI = false;
        bool SwitchJ = false;
        bool SwitchK = false;
        // Read through the director's rules switch.
        bool SwitchL = false;
        bool SwitchM = false;
        // Late flops, and the autosave exception.
        bool LateFlopRisk = false;

        static void Bind(mrt::ClassBuilder<RulesSettings>& c);
    };

    // The balancing numbers of the development rates and item costs.
    class DevelopmentSettings final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(DevelopmentSettings, VezozEngine::ScriptableObject)
    public:
        // The shipped values are content; these keep a fresh asset usable.
        int32_t RateBase = 10;
        double RateCFactor = 1.0;
        int32_t UnitAmount = 1000;
        int32_t SpecialAreaCostA = 0;
        int32_t SpecialAreaCostB = 0;

        // A project's base of the research rate, set when the game is
        // confirmed: by size, times the audience's factor, plus a share for
        // each research item the project carries.
        double ResearchBaseSize1 = 0;
        double ResearchBaseSize2 = 0;
        double ResearchBaseSize3 = 0;
        double ResearchBaseSize4 = 0;
        double ResearchAudienceYoung = 1.0;
        double ResearchAudienceEveryone = 1.0;
        double ResearchAudienceMature = 1.0;
        double ResearchPerFeature = 0;

        // Quality credits a finished stage item earns its project: a fitting
        // area given its weight, the area's specialist at work on it, a
        // research item of the area the project carries, a project with a
        // bonus; weight on an area that does not fit costs credits. The
        // project holds between none and the most.
        double CreditFittingStage = 0;
        double CreditMisplacedStage = 0;
        double CreditSpecialist = 0;
        double CreditFeature = 0;
        double CreditBoost = 0;
        double CreditMost = 7;

        // What a training costs per point of its base amount, and how long it runs (ms).
        double TrainingPricePerAmount = 0;
        double TrainingDurationMs = 0;

        static void Bind(mrt::ClassBuilder<DevelopmentSettings>& c);
    };

    // Further balancing numbers: the staff work step's divisor, multiplier and
    // research factor, the lifetime of a custom platform and the decay of the
    // platform weights.
    class BalancingSettings final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(BalancingSettings, VezozEngine::ScriptableObject)
    public:
        double WorkTimeDivisor = 1.0;
        double PointsMultiplier = 1.0;
        double ResearchFactor = 1.0;
        // Weeks a custom platform stays on the market.
        double CustomPlatformLifetime = 260.0;
        // The first of several platforms weighs k, the next k of the rest, and so on.
        double PlatformWeightDecay = 0.6;

        static void Bind(mrt::ClassBuilder<BalancingSettings>& c);
    };

    void RegisterRulesSettingsClasses(mrt::Assembly& a);
}

/*
 * Binds the three settings assets of the game rules under fixed names and registers their classes
 * with the assembly. Each Bind method lists every data field its class declares, so a new setting
 * needs both a member in the header and a line here. Nothing is computed or checked here; limits
 * on the values are up to whoever edits the assets.
 */
#include "game/model/data/RulesSettings.h"

namespace Game
{
    // The string is the name a reader by name has to use, and the member pointer supplies the
    // type. Renaming a member leaves the string as it is, so the two can drift apart unnoticed by
    // the compiler.
    void RulesSettings::Bind(mrt::ClassBuilder<RulesSettings>& c)
    {
        c.Field("SwitchA", &RulesSettings::SwitchA);
        c.Field("MidYearEventOff", &RulesSettings::MidYearEventOff);
        c.Field("LogRuleErrors", &RulesSettings::LogRuleErrors);
        c.Field("NoGameOver", &RulesSettings::NoGameOver);
        c.Field("ShuffleTopics", &RulesSettings::ShuffleTopics);
        c.Field("SwitchF", &RulesSettings::SwitchF);
        // Four separate fields, one for each size, rather than a list. A fresh asset makes the
        // fourth size cost six times the first (6.0 against 1.0).
        c.Field("SizeCostFactor1", &RulesSettings::SizeCostFactor1);
        c.Field("SizeCostFactor2", &RulesSettings::SizeCostFactor2);
        c.Field("SizeCostFactor3", &RulesSettings::SizeCostFactor3);
        c.Field("SizeCostFactor4", &RulesSettings::SizeCostFactor4);
        c.Field("ExtraPlatformFactor", &RulesSettings::ExtraPlatformFactor);
        c.Field("FactorA", &RulesSettings::FactorA);
        // Grows more slowly than the cost factors: 1.8 against 6.0 at the fourth size.
        c.Field("SizeRateFactor1", &RulesSettings::SizeRateFactor1);
        c.Field("SizeRateFactor2", &RulesSettings::SizeRateFactor2);
        c.Field("SizeRateFactor3", &RulesSettings::SizeRateFactor3);
        c.Field("SizeRateFactor4", &RulesSettings::SizeRateFactor4);
        c.Field("CountA", &RulesSettings::CountA);
        // Used as part of a divisor, so an edited asset must not set it to 0.
        c.Field("ProgressScale", &RulesSettings::ProgressScale);
        c.Field("SwitchG", &RulesSettings::SwitchG);
        c.Field("SwitchH", &RulesSettings::SwitchH);
        c.Field("SwitchI", &RulesSettings::SwitchI);
        c.Field("SwitchJ", &RulesSettings::SwitchJ);
        c.Field("SwitchK", &RulesSettings::SwitchK);
        c.Field("SwitchL", &RulesSettings::SwitchL);
        c.Field("SwitchM", &RulesSettings::SwitchM);
        c.Field("LateFlopRisk", &RulesSettings::LateFlopRisk);
    }

    void DevelopmentSettings::Bind(mrt::ClassBuilder<DevelopmentSettings>& c)
    {
        c.Field("RateBase", &DevelopmentSettings::RateBase);
        c.Field("RateCFactor", &DevelopmentSettings::RateCFactor);
        c.Field("UnitAmount", &DevelopmentSettings::UnitAmount);
        c.Field("SpecialAreaCostA", &DevelopmentSettings::SpecialAreaCostA);
        c.Field("SpecialAreaCostB", &DevelopmentSettings::SpecialAreaCostB);
        // These are 0 in a fresh asset, and so is ResearchPerFeature. The research base is then 0
        // * 1.0 plus 0 for each item, whatever the size or audience, until the asset is edited.
        c.Field("ResearchBaseSize1", &DevelopmentSettings::ResearchBaseSize1);
        c.Field("ResearchBaseSize2", &DevelopmentSettings::ResearchBaseSize2);
        c.Field("ResearchBaseSize3", &DevelopmentSettings::ResearchBaseSize3);
        c.Field("ResearchBaseSize4", &DevelopmentSettings::ResearchBaseSize4);
        c.Field("ResearchAudienceYoung", &DevelopmentSettings::ResearchAudienceYoung);
        c.Field("ResearchAudienceEveryone", &DevelopmentSettings::ResearchAudienceEveryone);
        c.Field("ResearchAudienceMature", &DevelopmentSettings::ResearchAudienceMature);
        c.Field("ResearchPerFeature", &DevelopmentSettings::ResearchPerFeature);
        c.Field("CreditFittingStage", &DevelopmentSettings::CreditFittingStage);
        c.Field("CreditMisplacedStage", &DevelopmentSettings::CreditMisplacedStage);
        c.Field("CreditSpecialist", &DevelopmentSettings::CreditSpecialist);
        c.Field("CreditFeature", &DevelopmentSettings::CreditFeature);
        c.Field("CreditBoost", &DevelopmentSettings::CreditBoost);
        // The upper limit of the credits, not an amount earned. A fresh asset has a limit of 7 but
        // earns 0 from each source.
        c.Field("CreditMost", &DevelopmentSettings::CreditMost);
        c.Field("TrainingPricePerAmount", &DevelopmentSettings::TrainingPricePerAmount);
        c.Field("TrainingDurationMs", &DevelopmentSettings::TrainingDurationMs);
    }

    void BalancingSettings::Bind(mrt::ClassBuilder<BalancingSettings>& c)
    {
        // A divisor like ProgressScale, so it must not be 0; the default of 1.0 leaves the work
        // step unscaled.
        c.Field("WorkTimeDivisor", &BalancingSettings::WorkTimeDivisor);
        c.Field("PointsMultiplier", &BalancingSettings::PointsMultiplier);
        c.Field("ResearchFactor", &BalancingSettings::ResearchFactor);
        c.Field("CustomPlatformLifetime", &BalancingSettings::CustomPlatformLifetime);
        // Meant to lie between 0 and 1. With 0.6 and several platforms, the first weighs 0.6 and
        // the next 0.6 of the remaining 0.4, which is 0.24.
        c.Field("PlatformWeightDecay", &BalancingSettings::PlatformWeightDecay);
    }

    void RegisterRulesSettingsClasses(mrt::Assembly& a)
    {
        a.Register<RulesSettings>("Game", "RulesSettings");
        a.Register<DevelopmentSettings>("Game", "DevelopmentSettings");
        a.Register<BalancingSettings>("Game", "BalancingSettings");
    }
}

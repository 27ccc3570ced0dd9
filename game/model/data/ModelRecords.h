#pragma once

// Small data records that the model's projects refer to; the subsystems
// that own them add their behaviour later.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/ui/AudienceWeights.h"

namespace Game
{
    // A point of a platform's installed-base curve.
    class MarketStage final : public mrt::Object
    {
        MRT_CLASS(MarketStage, mrt::Object)
    public:
        mrt::Ref<GameDate> Date;
        double Size = 0;
        static void Bind(mrt::ClassBuilder<MarketStage>& c)
        {
            c.Field("Date", &MarketStage::Date);
            c.Field("Size", &MarketStage::Size);
        }
    };

    // A platform of the market.
    class Platform final : public mrt::Object
    {
        MRT_CLASS(Platform, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> name;
        // The first and second flag the company's platform match reads.
        bool isAvailable = false;
        bool isRetired = false;
        // The market life and installed base: sizes in units of 5,000,000.
        mrt::Ref<mrt::String> Maker;
        double StartSize = 0;
        double EndSize = 0;
        // The licence price; a platform with one is offered, one without is the company's own.
        int64_t Price = 0;
        mrt::Ref<GameDate> ReleaseDate;
        // Its text is the open-end marker when the platform never leaves.
        mrt::Ref<GameDate> EndDate;
        mrt::Ref<GenreWeightTable> GenreWeights;
        mrt::Ref<Game::AudienceWeights> AudienceWeights;
        int32_t Generation = 0;
        bool IsCustom = false;
        // When empty the icon name is derived from the id.
        mrt::Ref<mrt::String> IconName;
        bool IsTopGeneration = false;
        double QualityFactor = 0;
        // How players rate an own platform (1 is good).
        double Rating = 0;
        bool FreezeSize = false;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> IconStageDates;
        // A custom platform's sales so far, in money (50 a unit).
        double SalesTotal = 0;
        mrt::Ref<mrt::List<mrt::Ref<MarketStage>>> MarketStages;
        bool Discontinued = false;
        mrt::Ref<mrt::List<double>> SalesHistoryA;
        mrt::Ref<mrt::List<double>> SalesHistoryB;
        double UnitCount = 0;
        double PriceFactor = 1.0;
        // An own platform's weekly sales state.
        bool IsFirstSalesWeek = false;
        mrt::Nullable<double> WeeklyRevenue;
        mrt::Nullable<double> SupportScore;
        double SupportReserve = 0;
        // An own platform's launch: its best component's level / 22, the
        // launch factor, and values carried from the lab project.
        double ComponentScore = 0;
        double LaunchFactor = 0;
        int32_t ProjectValueA = 0;
        mrt::Ref<mrt::Object> CarryValue;

        Platform() : SalesHistoryA(mrt::New<mrt::List<double>>()), SalesHistoryB(mrt::New<mrt::List<double>>()) {}
        mrt::Ref<mrt::String> ToString() const override { return mrt::Str(u"Platform(") + id + mrt::Str(u")"); }
        // The signed-in player's name, or the localized default name.
        static mrt::Ref<mrt::String> GetPlayerName();

        static void Bind(mrt::ClassBuilder<Platform>& c)
        {
            c.Field("id", &Platform::id);
            c.Field("name", &Platform::name);
            c.Field("isAvailable", &Platform::isAvailable);
            c.Field("isRetired", &Platform::isRetired);
            c.Field("Maker", &Platform::Maker);
            c.Field("StartSize", &Platform::StartSize);
            c.Field("EndSize", &Platform::EndSize);
            c.Field("Price", &Platform::Price);
            c.Field("ReleaseDate", &Platform::ReleaseDate);
            c.Field("EndDate", &Platform::EndDate);
            c.Field("GenreWeights", &Platform::GenreWeights);
            c.Field("AudienceWeights", &Platform::AudienceWeights);
            c.Field("Generation", &Platform::Generation);
            c.Field("IsCustom", &Platform::IsCustom);
            c.Field("IconName", &Platform::IconName);
            c.Field("IsTopGeneration", &Platform::IsTopGeneration);
            c.Field("QualityFactor", &Platform::QualityFactor);
            c.Field("Rating", &Platform::Rating);
            c.Field("FreezeSize", &Platform::FreezeSize);
            c.Field("IconStageDates", &Platform::IconStageDates);
            c.Field("SalesTotal", &Platform::SalesTotal);
            c.Field("MarketStages", &Platform::MarketStages);
            c.Field("Discontinued", &Platform::Discontinued);
            c.Field("SalesHistoryA", &Platform::SalesHistoryA);
            c.Field("SalesHistoryB", &Platform::SalesHistoryB);
            c.Field("UnitCount", &Platform::UnitCount);
            c.Field("PriceFactor", &Platform::PriceFactor);
            c.Field("IsFirstSalesWeek", &Platform::IsFirstSalesWeek);
            c.Field("WeeklyRevenue", &Platform::WeeklyRevenue);
            c.Field("SupportScore", &Platform::SupportScore);
            c.Field("SupportReserve", &Platform::SupportReserve);
            c.Field("ComponentScore", &Platform::ComponentScore);
            c.Field("LaunchFactor", &Platform::LaunchFactor);
            c.Field("ProjectValueA", &Platform::ProjectValueA);
            c.Field("CarryValue", &Platform::CarryValue);
        }
    };

    // One review of a game.
    class GameReview final : public mrt::Object
    {
        MRT_CLASS(GameReview, mrt::Object)
    public:
        mrt::Ref<mrt::String> source;
        double score = 0;
        mrt::Ref<mrt::String> text;
        static void Bind(mrt::ClassBuilder<GameReview>& c)
        {
            c.Field("source", &GameReview::source);
            c.Field("score", &GameReview::score);
            c.Field("text", &GameReview::text);
        }
    };

    // An entry of the development configuration's list.
    class ConfigurationItem final : public mrt::Object
    {
        MRT_CLASS(ConfigurationItem, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        // The cash-log label when the item is paid.
        mrt::Ref<mrt::String> name;
        // Grows with use; levelled like staff experience.
        double experience = 0;
        // Six weights in genre order; null takes the weights of the item with the same key.
        mrt::Ref<GenreWeights> genreWeights;
        // Two fixed kinds mark the items that take no part in the rates and whose factor is 1.
        mrt::Ref<mrt::String> kind;
        double baseValue = 0;
        double cost = 0;
        // The share of the first and second point kind the item's work earns.
        double WeightA = 0;
        double WeightB = 0;
        // Set by the interview answers; 0 is none.
        double Rating = 0;
        // Reset for every new game.
        double GameValue = 0;
        // Localisation key of the area's name.
        mrt::Ref<mrt::String> nameKey;
        static void Bind(mrt::ClassBuilder<ConfigurationItem>& c)
        {
            c.Field("id", &ConfigurationItem::id);
            c.Field("name", &ConfigurationItem::name);
            c.Field("experience", &ConfigurationItem::experience);
            c.Field("genreWeights", &ConfigurationItem::genreWeights);
            c.Field("kind", &ConfigurationItem::kind);
            c.Field("baseValue", &ConfigurationItem::baseValue);
            c.Field("cost", &ConfigurationItem::cost);
            c.Field("WeightA", &ConfigurationItem::WeightA);
            c.Field("WeightB", &ConfigurationItem::WeightB);
            c.Field("Rating", &ConfigurationItem::Rating);
            c.Field("GameValue", &ConfigurationItem::GameValue);
            c.Field("nameKey", &ConfigurationItem::nameKey);
        }
    };

    // An id-bearing record the company knows.
    class KnownItem final : public mrt::Object
    {
        MRT_CLASS(KnownItem, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        static void Bind(mrt::ClassBuilder<KnownItem>& c) { c.Field("id", &KnownItem::id); }
    };

    inline void RegisterModelRecordClasses(mrt::Assembly& a)
    {
        // Before the platform, whose stages are of it.
        a.Register<MarketStage>("Game", "MarketStage");
        a.Register<Platform>("Game", "Platform");
        a.Register<GameReview>("Game", "GameReview");
        a.Register<ConfigurationItem>("Game", "ConfigurationItem");
        a.Register<KnownItem>("Game", "KnownItem");
    }
}

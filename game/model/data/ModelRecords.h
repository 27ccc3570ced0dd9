#pragma once

// Small data records that the model's projects refer to; the subsystems
// that own them add their behaviour later.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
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
        static void Bind(mrt::ClassBuilder<Platform>& c)
        {
            c.Field("id", &Platform::id);
            c.Field("name", &Platform::name);
            c.Field("isAvailable", &Platform::isAvailable);
            c.Field("isRetired", &Platform::isRetired);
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
        // Localisation key of the area's name.
        mrt::Ref<mrt::String> nameKey;
        // Marks the two fixed areas; other areas leave it empty.
        mrt::Ref<mrt::String> areaKind;
        // Set by the interview answers; 0 is none.
        double rating = 0;
        static void Bind(mrt::ClassBuilder<ConfigurationItem>& c)
        {
            c.Field("id", &ConfigurationItem::id);
            c.Field("nameKey", &ConfigurationItem::nameKey);
            c.Field("areaKind", &ConfigurationItem::areaKind);
            c.Field("rating", &ConfigurationItem::rating);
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
        a.Register<Platform>("Game", "Platform");
        a.Register<GameReview>("Game", "GameReview");
        a.Register<ConfigurationItem>("Game", "ConfigurationItem");
        a.Register<KnownItem>("Game", "KnownItem");
    }
}

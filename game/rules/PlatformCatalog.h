#pragma once

// Every platform of the game data: when each enters and leaves the market,
// its installed base in a week, its market share, the platforms a company
// can use, the icon that stands for a platform at a time, and how well a
// platform suits a game's genres and audience.

#include <utility>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/TypedJsonConverter.h"
#include "game/model/data/GameDataCopy.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/company/ProjectSeams.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class BalancingSettings;
    class Company;
    class GameGenreType;
    class GameGenres;
    class WeeklyProcessor;

    class PlatformCatalog final : public IPlatformCatalog, public IGameData
    {
        MRT_CLASS(PlatformCatalog, IPlatformCatalog)
    public:
        using Platforms = mrt::List<mrt::Ref<Platform>>;

        // Fixed texts of the game data.
        // The platform whose base the others are measured against.
        static constexpr const char16_t* kLeadingPlatformId = u"pc";
        // An end date with this text never comes.
        static constexpr const char16_t* kOpenEndMarker = u"0/0/0";
        static constexpr const char16_t* kIconPrefixA = u"platform_";
        static constexpr const char16_t* kIconPrefixB = u"platform_alt_";
        static constexpr const char16_t* kIconStageSeparator = u"_";
        // Platforms that take only the two smaller game sizes.
        static constexpr const char16_t* kSmallSizesOnlyIds[5] = {u"mobile_a", u"mobile_b", u"mobile_c", u"handheld_a", u"handheld_b"};
        static constexpr const char* kNoInstalledBaseError = "PlatformCatalog: no platform on the market has an installed base";
        static constexpr const char* kNoGenreError = "PlatformCatalog: a genre factor needs a genre";
        static constexpr const char* kUnknownGenreError = "PlatformCatalog: unknown genre ";
        static constexpr const char* kUnknownAudienceError = "PlatformCatalog: unknown audience ";
        // The three audience texts, youngest first.
        static constexpr const char16_t* kAudience0 = u"young";
        static constexpr const char16_t* kAudience1 = u"everyone";
        static constexpr const char16_t* kAudience2 = u"mature";
        static constexpr double kUnitsPerSize = 5000000.0;

        PlatformCatalog();
        ~PlatformCatalog() override;

        // Converts the data dates to weeks and knows the running game.
        mrt::WeakRef<WeeklyProcessor> Calendar;
        mrt::Ref<TallowinCommonCore::Logger> Log;
        // The list a platform is in picks its icon prefix.
        mrt::Ref<Platforms> PlatformsA;
        mrt::Ref<Platforms> PlatformsB;
        // The custom-platform lifetime and the platform weight decay.
        mrt::Ref<BalancingSettings> Balancing;
        // The six genres, in the order of the genre tables.
        mrt::Ref<GameGenres> Genres;

        mrt::Ref<Platforms> GetAllPlatforms() override;
        // The sizes the game data gives the platforms: the yearly show raises
        // them during a game (the company's save keeps them), and a new game
        // or a load starts from the data's again. Kept when the data is
        // applied; a platform listed since is kept as it stands when first
        // met here.
        void KeepDataSizes();
        void RestoreDataSizes();
        double GetReleaseWeek(Platform* p);
        double GetEndWeek(Platform* p);
        mrt::Ref<mrt::String> GetIconName(Platform* p, double week);
        double GetInstalledBase(Platform* p, Company* company, bool withoutBonus, double week);
        double GetInstalledBaseNow(Platform* p, Company* company);
        // False when the leading platform is not available to the company.
        bool IsLeadingPlatform(Platform* p, Company* company, double week);
        bool IsOnMarket(Platform* p);
        mrt::Ref<Platforms> GetCompanyPlatforms(Company* company, bool allCatalogue);
        mrt::Ref<Platforms> GetAvailablePlatforms(Company* company);
        // Percent of the installed base of the available platforms.
        double GetMarketShare(Platform* p, Company* company);
        // The shares of several platforms, each as GetMarketShare gives it,
        // the available platforms' base summed once for them all.
        std::vector<double> GetMarketShares(const std::vector<Platform*>& platforms, Company* company);

        // --- suitability ---
        static double BoostWeight(double w);
        static double WeightToFactor(double w);
        double GetGenreFactor(const mrt::Ref<GenreWeights>& weights, const mrt::Ref<GameGenreType>& primary,
                              const mrt::Ref<GameGenreType>& secondary);
        double GetCombinedGenreFactor(const mrt::Ref<Platforms>& platforms, const mrt::Ref<GameGenreType>& primary,
                                      const mrt::Ref<GameGenreType>& secondary);
        static double GetAudienceFactor(const mrt::Ref<GenreWeights>& weights, const mrt::Ref<mrt::String>& audience, bool raw);
        double GetCombinedAudienceFactor(const mrt::Ref<Platforms>& platforms, const mrt::Ref<mrt::String>& audience, bool raw);
        static bool IsSizeAllowed(Platform* platform, const mrt::Ref<mrt::String>& size);
        // The raw audience factor of the game's platforms.
        double GetAudienceFit(const mrt::Ref<Platforms>& platforms, const mrt::Ref<mrt::String>& audienceText) override;

        // The two platform lists of a freshly read catalogue.
        void CopyDataInto(mrt::Object* target) override;

        static void Bind(mrt::ClassBuilder<PlatformCatalog>& c);

    private:
        friend class PlatformCatalogData;
        std::vector<std::pair<mrt::Ref<Platform>, double>> m_DataSizes;
        Company* RunningCompany();
        double GetWeeksOf(const mrt::Ref<GameDate>& date);
        // Platform weights k, k of the rest, ..., the last taking what remains.
        template <class Factor> double Combine(const mrt::Ref<Platforms>& platforms, Factor factor);
    };

    // The two platform lists read from the game data.
    class PlatformCatalogData final : public mrt::Object
    {
        MRT_CLASS(PlatformCatalogData, mrt::Object)
    public:
        PlatformCatalogData();
        mrt::Ref<PlatformCatalog::Platforms> PlatformsA;
        mrt::Ref<PlatformCatalog::Platforms> PlatformsB;
        // The catalogue's lists become copies of these.
        void ApplyTo(PlatformCatalog* catalogue) const;
        // NotImplementedException: the data is only ever read into a catalogue.
        void ReadFrom(PlatformCatalog* catalogue);
        static void Bind(mrt::ClassBuilder<PlatformCatalogData>& c);
    };

    // Saves a catalogue platform by its id and reads it back as the
    // catalogue's own instance; a custom platform is saved whole.
    class PlatformJsonConverter final : public TypedJsonConverter<Platform>
    {
        MRT_CLASS(PlatformJsonConverter, TypedJsonConverter<Platform>)
    public:
        static constexpr const char* kIdKey = "id";
        mrt::Ref<PlatformCatalog> Catalog;
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        // InvalidCastException for a value that is no platform.
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
        static void Bind(mrt::ClassBuilder<PlatformJsonConverter>& c);
    };

    void RegisterPlatformCatalogClasses(mrt::Assembly& a);
}

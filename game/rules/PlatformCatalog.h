#pragma once

// Every platform of the game data: when each enters and leaves the market,
// its installed base in a week, its market share, the platforms a company
// can use and the icon that stands for a platform at a time.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/ModelRecords.h"
#include "game/services/GameServices.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class WeeklyProcessor;

    class PlatformCatalog final : public IPlatformCatalog
    {
        MRT_CLASS(PlatformCatalog, IPlatformCatalog)
    public:
        using Platforms = mrt::List<mrt::Ref<Platform>>;

        PlatformCatalog();
        ~PlatformCatalog() override;

        // Converts the data dates to weeks.
        mrt::WeakRef<WeeklyProcessor> Calendar;
        mrt::Ref<TallowinCommonCore::Logger> Log;
        // The list a platform is in picks its icon prefix.
        mrt::Ref<Platforms> PlatformsA;
        mrt::Ref<Platforms> PlatformsB;

        mrt::Ref<Platforms> GetAllPlatforms() override;
        double GetAudienceFit(const mrt::Ref<Platforms>& platforms, const mrt::Ref<mrt::String>& audienceText) override;

        static void Bind(mrt::ClassBuilder<PlatformCatalog>& c);
    };

    void RegisterPlatformCatalogClasses(mrt::Assembly& a);
}

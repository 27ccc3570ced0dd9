#include "game/rules/PlatformCatalog.h"

#include "game/flow/WeeklyProcessor.h"

namespace Game
{
    PlatformCatalog::PlatformCatalog()
        : Log(TallowinCommonCore::Logger::For<PlatformCatalog>()), PlatformsA(mrt::New<Platforms>()), PlatformsB(mrt::New<Platforms>())
    {
    }

    PlatformCatalog::~PlatformCatalog() = default;

    mrt::Ref<PlatformCatalog::Platforms> PlatformCatalog::GetAllPlatforms()
    {
        mrt::Ref<Platforms> all = mrt::New<Platforms>();
        for (const mrt::Ref<Platforms>& list : {PlatformsA, PlatformsB})
            if (list)
                for (int32_t i = 0; i < list->Count(); ++i)
                    all->Add((*list)[i]);
        return all;
    }

    double PlatformCatalog::GetAudienceFit(const mrt::Ref<Platforms>&, const mrt::Ref<mrt::String>&) { return 1.0; }

    void PlatformCatalog::Bind(mrt::ClassBuilder<PlatformCatalog>& c)
    {
        c.Field("Log", &PlatformCatalog::Log);
        c.Field("PlatformsA", &PlatformCatalog::PlatformsA);
        c.Field("PlatformsB", &PlatformCatalog::PlatformsB);
    }

    void RegisterPlatformCatalogClasses(mrt::Assembly& a) { a.Register<PlatformCatalog>("Game", "PlatformCatalog"); }
}

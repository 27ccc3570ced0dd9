#pragma once

// The classes of the cloud saves and the social services, and what the
// windowed player binds of them.

#include "Platform/Injection/Container.h"
#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class AchievementIdTable;
    class AchievementManager;
    class AnalyticsForwarder;
    class AppRoot;
    class CloudSaveAdapter;
    class ISaveStore;

    // Made when installing ends in the windowed player: the local stand-ins
    // of the data folder, the save manager's cloud store, and the root's
    // achievements and analytics.
    class PlatformServiceLinks final : public mrt::Object, public injection::IInitialize
    {
        MRT_CLASS(PlatformServiceLinks, mrt::Object)
    public:
        mrt::Ref<ISaveStore> saves;
        mrt::Ref<CloudSaveAdapter> cloud;
        mrt::Ref<AchievementManager> achievements;
        mrt::Ref<AnalyticsForwarder> analytics;
        mrt::Ref<AchievementIdTable> idTable;
        mrt::Ref<AppRoot> root;
        void Initialize() override;
        static void Bind(mrt::ClassBuilder<PlatformServiceLinks>& c);
    };

    // The achievement ids paired with the platform's: the game's id under
    // the studio's prefix.
    mrt::Ref<AchievementIdTable> MakeAchievementIdTable();
    inline constexpr const char* kPlatformIdPrefix = "com.vezoz.studio.";

    void RegisterPlatformServiceClasses(mrt::Assembly& assembly);
}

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

    // Made when installing ends where achievements are wanted: the root's
    // achievements over the saves on disk; in the windowed player also the
    // local stand-ins of the data folder, the save manager's cloud store, the
    // root's analytics and its sign-in.
    class PlatformServiceLinks final : public mrt::Object, public injection::IInitialize
    {
        MRT_CLASS(PlatformServiceLinks, mrt::Object)
    public:
        mrt::Ref<ISaveStore> saves;
        mrt::Ref<AchievementManager> achievements;
        mrt::Ref<AchievementIdTable> idTable;
        mrt::Ref<AppRoot> root;
        mrt::Ref<injection::Container> container;
        // Resolved when the stand-ins are wanted (the windowed player).
        mrt::Ref<CloudSaveAdapter> cloud;
        mrt::Ref<AnalyticsForwarder> analytics;
        void Initialize() override;
        static void Bind(mrt::ClassBuilder<PlatformServiceLinks>& c);
    };

    // The achievement ids paired with the platform's: the game's id under
    // the studio's prefix.
    mrt::Ref<AchievementIdTable> MakeAchievementIdTable();
    inline constexpr const char* kPlatformIdPrefix = "com.vezoz.studio.";

    void RegisterPlatformServiceClasses(mrt::Assembly& assembly);
}

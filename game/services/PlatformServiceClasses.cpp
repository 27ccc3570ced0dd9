#include "game/services/PlatformServiceClasses.h"

#include <string>
#include <vector>

#include "game/foundation/core/AchievementIdTable.h"
#include "game/model/data/SaveManager.h"
#include "game/flow/AppRoot.h"
#include "game/services/PlatformServices.h"
#include "game/services/recording/StreamingBridge.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "game/services/save/WebRequests.h"
#include "game/services/social/AchievementManager.h"
#include "game/services/social/SocialService.h"
#include "game/services/social/SocialTexts.h"
#include "game/services/sound/GameSound.h"
#include "game/services/testing/TestCompanyInstaller.h"
#include "game/services/web/EngineWebTransport.h"
#include "game/services/web/ScriptedWebTransport.h"
#include "game/services/web/TransferServiceStandIn.h"
#include "managed/common-framework/Core/AnalyticsService.h"
#include "managed/engine/Application/Application.h"

namespace Game
{
    mrt::Ref<AchievementIdTable> MakeAchievementIdTable()
    {
        auto table = mrt::New<AchievementIdTable>();
        for (const SocialTexts::AchievementRow& row : SocialTexts::kAchievements)
            table->SetPlatformId(mrt::Str(row.id), mrt::Str(std::string(kPlatformIdPrefix) + row.id));
        return table;
    }

    void PlatformServiceLinks::Initialize()
    {
        // The unlock record is kept by the saves on disk; the memory store has none.
        auto* manager = dynamic_cast<SaveManager*>(saves.Get());
        // The cast gives null for a null store and for a store that is not a SaveManager; the
        // achievement manager's saveManager then stays as it was.
        if (achievements && manager)
            achievements->saveManager = mrt::Ref<SaveManager>(manager);
        if (achievements)
        {
            root->achievements = achievements;
            // The scene's root may have woken before this and taken the
            // stand-in root's services: it reports through the same manager.
            if (const mrt::Ref<AppRoot>& live = AppRoot::Get(); live && live.Get() != root.Get())
                live->achievements = achievements;
        }
        // Leaving here keeps cloud and analytics null and does not touch the root's analytics or
        // its sign-in callback.
        if (!PlatformServices::LocalStandInsWanted() || !container)
        {
            // Dropped on this early way out too, or the container and these links would keep each
            // other alive.
            container = nullptr;
            return;
        }

        // A folder set on FileStore wins over the engine's persistent data path; the analytics log
        // and the social kit's data go to whichever is chosen.
        const std::string dataFolder =
            FileStore::DataFolder.empty() ? mrt::ToUtf8(VezozEngine::Application::get_persistentDataPath()) : FileStore::DataFolder;
        std::vector<std::string> nativeIds;
        for (const auto& entry : *idTable)
            nativeIds.push_back(mrt::ToUtf8(entry->platformId));
        // Runs before the two resolves, so that whatever they construct can already find the saved
        // games and the social platform installed.
        PlatformServices::MakeLocalStandIns(dataFolder, nativeIds);
        cloud = container->Resolve<CloudSaveAdapter>();
        analytics = container->Resolve<AnalyticsForwarder>();
        // The container holds these links: not the other way round.
        container = nullptr;
        if (manager && cloud)
            manager->cloudStore = cloud;

        auto log = mrt::New<TallowinCommonCore::AnalyticsLogFile>();
        log->path = dataFolder + "/" + TallowinCommonCore::AnalyticsLogFile::kFileName;
        // Clearing first keeps a second run from adding a second log beside the first.
        TallowinCommonCore::AnalyticsService::ClearBackends();
        TallowinCommonCore::AnalyticsService::AddBackend(log);

        // The root's sign-in signs the local player in; once signed in, the
        // cloud copy of the settings and slots is fetched (until then every
        // cloud load fails) and the achievements are reconciled with the
        // platform's.
        if (root->SignInService && achievements && achievements->social)
        {
            // The callback is stored in the sign-in service itself, so a strong reference to that
            // service would keep it alive through its own member. The store is weak as well: when
            // the saves are gone by the time the answer comes, only the fetch is skipped.
            const mrt::WeakRef<NativeSignIn> signIn(root->SignInService);
            const mrt::Ref<AchievementManager> manager = achievements;
            const mrt::WeakRef<ISaveStore> store(saves);
            root->SignInService->platformSignIn = [signIn, manager, store] {
                manager->social->Authenticate([signIn, manager, store](bool ok) {
                    const mrt::Ref<NativeSignIn> service = signIn.Lock();
                    if (!service)
                        return;
                    // The result is stored before Deliver runs. Deliver runs for a refused sign-in
                    // as well; only the fetch and the sync wait for a successful one.
                    service->result = ok;
                    service->Deliver();
                    if (!ok)
                        return;
                    // The fetch gets no completion callback, so the sync is requested without
                    // learning whether the fetch has ended.
                    if (const mrt::Ref<ISaveStore> saves = store.Lock())
                        saves->FetchCloud(nullptr);
                    manager->RequestSync();
                });
            };
        }
        if (analytics)
        {
            root->analytics = analytics;
            // As with the achievements: a scene root that woke first took
            // the stand-in's recording analytics.
            if (const mrt::Ref<AppRoot>& live = AppRoot::Get(); live && live.Get() != root.Get())
                live->analytics = analytics;
        }
    }

    void PlatformServiceLinks::Bind(mrt::ClassBuilder<PlatformServiceLinks>& c)
    {
        c.Field("saves", &PlatformServiceLinks::saves).Attr<injection::InjectAttribute>();
        c.Field("achievements", &PlatformServiceLinks::achievements).Attr<injection::InjectAttribute>();
        c.Field("container", &PlatformServiceLinks::container).Attr<injection::InjectAttribute>();
        c.Field("idTable", &PlatformServiceLinks::idTable).Attr<injection::InjectAttribute>();
        c.Field("root", &PlatformServiceLinks::root).Attr<injection::InjectAttribute>();
    }

    void RegisterPlatformServiceClasses(mrt::Assembly& assembly)
    {
        RegisterCloudSaveClasses(assembly);
        RegisterWebRequestClasses(assembly);
        RegisterSocialServiceClasses(assembly);
        RegisterAchievementManagerClasses(assembly);
        RegisterRecordingClasses(assembly);
        RegisterSoundClasses(assembly);
        RegisterScriptedWebTransportClasses(assembly);
        RegisterEngineWebTransportClasses(assembly);
        RegisterTransferServiceClasses(assembly);
        RegisterTestCompanyInstallerClasses(assembly);
        assembly.Register<PlatformServiceLinks>("Game", "PlatformServiceLinks");
    }
}

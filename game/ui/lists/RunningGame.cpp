/*
 * Answers requests for the running game's services by looking them up afresh on each call, so
 * nothing is cached here. Two sources feed the answers: fields of the application root, read
 * through one null-checked helper, and the services of the session that the root's director runs.
 * The second kind needs both levels, so it can be null while the root's own parts are already
 * there. Settings and sprites differ in falling back to a current instance when the running game
 * has none to give.
 */
#include "game/ui/lists/RunningGame.h"

#include "game/flow/SessionParts.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/KnowledgeService.h"
#include "game/flow/AppRoot.h"
#include "game/flow/PanelServices.h"
#include "game/model/data/EngineRandom.h"
#include "Platform/Injection/Container.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"
#include "game/model/root/SoundService.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/GameAssetLookup.h"

namespace Game::RunningGame
{
    namespace
    {
        // The one way in to the running root: every answer below goes through it.
        const mrt::Ref<AppRoot>& Root() { return AppRoot::Get(); }

        // Takes a pointer to the root's field, so one null check serves the one-line answers
        // below. The reference is returned by value: a caller that keeps it holds on to that
        // object even if the root's field is later set to another.
        template <class T> mrt::Ref<T> RootPart(mrt::Ref<T> AppRoot::*part)
        {
            const mrt::Ref<AppRoot>& root = Root();
            return root ? (*root).*part : nullptr;
        }

        // The running session's services, null before a game session runs.
        DirectorServices* SessionServices() { return SessionParts::ServicesOf(Director().Get()); }
    }

    mrt::Ref<IGameSession> Director() { return RootPart(&AppRoot::Director); }
    mrt::Ref<ISoundService> Sound() { return RootPart(&AppRoot::sound); }
    mrt::Ref<EngineRandom> Random() { return RootPart(&AppRoot::engineRandom); }
    mrt::Ref<IPanelHost> Panels() { return RootPart(&AppRoot::Panels); }
    mrt::Ref<IAchievementService> Achievements() { return RootPart(&AppRoot::achievements); }
    mrt::Ref<IAnalyticsService> Analytics() { return RootPart(&AppRoot::analytics); }
    mrt::Ref<IPlatformAccount> PlatformAccount() { return RootPart(&AppRoot::platformAccount); }
    mrt::Ref<IPriceFactors> PriceFactors() { return RootPart(&AppRoot::weeklyProcessor); }
    mrt::Ref<IViewRegistry> Views() { return RootPart(&AppRoot::viewRegistry); }
    mrt::Ref<ITutorialHints> Tutorial() { return RootPart(&AppRoot::tutorial); }
    mrt::Ref<GameDataRegistry> Data() { return RootPart(&AppRoot::DataRegistry); }
    mrt::Ref<injection::Container> Container() { return RootPart(&AppRoot::Container); }
    // Hands out the root's own list rather than a copy, so what a caller adds or removes is seen
    // by everyone who reads it.
    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> SelectedFeatures() { return RootPart(&AppRoot::selectedFeatures); }
    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> ExtraItems() { return RootPart(&AppRoot::ExtraItems); }
    // Comes straight from the root, so it needs no session, unlike Platforms(), which goes through
    // the session's weekly processor.
    mrt::Ref<PlatformCatalog> LoadedPlatforms() { return RootPart(&AppRoot::InjectedData); }
    // The root's own event; a screen listens to it only while a root runs.
    mrt::Event<void()>& LanguageChanged() { return Root()->LanguageChanged; }
    mrt::Ref<mrt::List<int32_t>> SupportedLanguages() { return RootPart(&AppRoot::supportedLanguageIds); }

    void SetLanguage(const mrt::Ref<mrt::String>& code)
    {
        if (const mrt::Ref<AppRoot>& root = Root())
            root->SetLanguage(code);
    }

    void ApplyFrameRateMode(int32_t mode)
    {
        if (const mrt::Ref<AppRoot>& root = Root())
            root->ApplyFrameRateMode(mode);
    }

    mrt::Ref<WeeklyProcessor> Rules()
    {
        const DirectorServices* services = SessionServices();
        return services ? services->WeeklyProcessor : nullptr;
    }

    // Null at either step, no session or no processor in it, gives null here.
    mrt::Ref<PlatformCatalog> Platforms()
    {
        const mrt::Ref<WeeklyProcessor> rules = Rules();
        return rules ? rules->Platforms : nullptr;
    }

    mrt::Ref<GameUiController> Ui()
    {
        const DirectorServices* services = SessionServices();
        return services ? mrt::As<GameUiController>(services->GameUiController) : nullptr;
    }

    // The callback is moved into the session's saving record and replaces one given earlier. On
    // false it is dropped, so the caller has to offer it again once a director runs.
    bool FeedTitleScenes(mrt::Function<void()> load)
    {
        SavingState* saving = SessionParts::SavingRecordOf(Director().Get());
        if (!saving)
            return false;
        saving->LoadTitleScenes = std::move(load);
        return true;
    }

    mrt::Ref<ISaveStore> Saves()
    {
        const DirectorServices* services = SessionServices();
        return services ? services->Saves : nullptr;
    }

    // Reached through the UI controller, so it is null until the session has one, even if the
    // session itself runs.
    mrt::Ref<KnowledgeService> Knowledge()
    {
        const mrt::Ref<GameUiController> ui = Ui();
        return ui ? ui->Knowledge : nullptr;
    }

    mrt::Ref<GameConfig> RootSettings() { return RootPart(&AppRoot::Config); }

    bool ShowsResearchCosts()
    {
        const mrt::Ref<AppRoot>& root = Root();
        return root && root->costDisplay;
    }

    mrt::Ref<GameConfig> Settings()
    {
        const mrt::Ref<AppRoot>& root = Root();
        // The config is tested with the engine's own object check, not just for a null reference.
        // A config that fails it is passed over for the current one, as is a missing root.
        return root && VezozEngine::Object::op_Implicit(root->Config) ? root->Config : GameConfig::Current();
    }

    mrt::Ref<VezozEngine::Sprite> CategoryIcon(int32_t category)
    {
        const mrt::Ref<GameConfig> settings = Settings();
        return settings ? settings->FindById(category) : nullptr;
    }

    mrt::Ref<VezozEngine::Sprite> StaffGroupIcon(int32_t group)
    {
        const mrt::Ref<GameConfig> settings = Settings();
        // Staff groups are looked up with FindByIdB and categories with FindById, so a group's
        // number must not be passed to CategoryIcon.
        return settings ? settings->FindByIdB(group) : nullptr;
    }

    mrt::Ref<ISpriteLookup> Sprites()
    {
        const mrt::Ref<GameUiController> ui = Ui();
        // Before a session runs Ui() is null, so the shared lookup answers; the same happens while
        // the controller has no assets yet.
        return ui && ui->Assets ? ui->Assets : GameAssetLookup::Current();
    }
}

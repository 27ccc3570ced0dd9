/*
 * Builds a game world on one injection container and takes it apart again. The constructor creates
 * the installers, empty settings assets and the application root, which it makes the current one;
 * tests then adjust those and name substitutes. Build runs the installers, lays the substitutes
 * over their bindings and resolves the director. TearDown undoes this in order, also from the
 * destructor.
 */
#include "testing/GameWorld.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/GameDirector.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/foundation/office/AssetRegistry.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/OfficeTable.h"
#include "game/flow/AppRoot.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ResourcePathTable.h"

namespace GameTest
{
    GameWorld::GameWorld() : GameWorld(ModelTest::ShippedOfficeTable()) {}

    GameWorld::GameWorld(mrt::Ref<Game::OfficeTable> officeTable)
        : game(mrt::New<Game::GameInstaller>()), settings(mrt::New<Game::GameSettingsInstaller>()), config(mrt::New<Game::GameConfig>())
    {
        settings->platformCatalog = mrt::New<Game::PlatformCatalog>();
        settings->gameDataRegistry = mrt::New<Game::GameDataRegistry>();
        settings->developmentConfig = mrt::New<Game::DevelopmentConfig>();
        settings->resourcePathTable = mrt::New<Game::ResourcePathTable>();
        settings->assetRegistry = mrt::New<Game::AssetRegistry>();
        settings->balancingSettings = mrt::New<Game::BalancingSettings>();
        settings->rulesSettings = mrt::New<Game::RulesSettings>();
        settings->developmentSettings = mrt::New<Game::DevelopmentSettings>();
        settings->trainingCatalog = mrt::New<Game::TrainingCatalog>();
        settings->developmentNumbers = mrt::New<Game::DevelopmentNumbers>();
        settings->officeTable = std::move(officeTable);
        // The hints are the tutorial's; a world plays without them unless a
        // test asks for them.
        config->SkipHints = true;
        game->gameConfig = config;
        root = mrt::New<Game::AppRoot>();
        root->continueStartupItself = false;
        // The current root is process-wide: a world made while another lives takes its place.
        Game::AppRoot::Set(root);
        game->appRoot = root;
        game->screenStates = mrt::New<TallowinCommonCore::AppStateMachine>();
        game->office = mrt::New<Game::HeadlessOffice>();
    }

    GameWorld::~GameWorld() { TearDown(); }

    // Only recorded here and bound in Build, after which a substitute would come too late, hence
    // the exception.
    GameWorld& GameWorld::Substitute(mrt::ClassInfo* seam, mrt::Ref<mrt::Object> instance)
    {
        if (container)
            mrt::Throw<mrt::InvalidOperationException>("substitutes are bound before the world is built");
        m_Substitutes.emplace_back(seam, std::move(instance));
        return *this;
    }

    GameWorld& GameWorld::Build()
    {
        if (container)
            mrt::Throw<mrt::InvalidOperationException>("the world is built once");
        // Set before anything is installed, so a Build that throws halfway cannot simply be called
        // again, while TearDown still finds the container to dispose.
        container = mrt::New<injection::Container>();
        // In the scene context's order: the game installer, the settings,
        // the states, the office last (it binds only what is still missing).
        const mrt::Ref<Game::GameStatesInstaller> states = mrt::New<Game::GameStatesInstaller>();
        const auto install = [this](auto& installer) {
            installer.set_TargetContainer(container);
            installer.InstallBindings();
        };
        install(*game);
        install(*settings);
        install(*states);
        install(*game->office);
        // After all installers, so that a substitute replaces whatever they bound, and before
        // installing is finished and the director resolved, so that the director is made with the
        // substitutes.
        for (const std::pair<mrt::ClassInfo*, mrt::Ref<mrt::Object>>& substitute : m_Substitutes)
            container->Rebind(substitute.first).ToInstance(substitute.second);
        container->FinishInstalling();
        director = container->Resolve<Game::GameDirector>();
        return *this;
    }

    // May be called by a test and then again by the destructor: each step checks or clears what it
    // works on, and a world that was never built has neither director nor container to end.
    void GameWorld::TearDown()
    {
        // The tickers are dropped while the director and the container still exist, ahead of
        // everything else.
        if (director)
            director->Clock().Tickers->Clear();
        director = nullptr;
        m_Substitutes.clear();
        // Cleared only if it is still this world's root, so that ending an older world leaves a
        // newer one's root in place.
        if (root && Game::AppRoot::Get() == root)
            Game::AppRoot::Set(nullptr);
        if (container)
        {
            // Taken first: what the container frees may reach back here.
            const mrt::Ref<injection::Container> ending = std::move(container);
            ending->Dispose();
        }
    }
}

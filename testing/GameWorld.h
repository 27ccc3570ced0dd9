#pragma once

// The game's world for tests, built by the game's own installers
// (game/services/Installers.h) as the first scene runs them: the game
// installer, the settings installer with its assets, the states installer and
// the headless office, on one container. A test fills the settings assets it
// cares about and names the seams it substitutes; everything else is the
// composition the player runs.
//
//     GameTest::GameWorld world;
//     world.Substitute<Game::ISaveStore>(store);
//     world.Build();
//     world.director->NewGame(...);
//
// The world's objects hold each other through injected fields (the director
// and its services, a company and its director); the world ends them with
// the container (injection::Container::Dispose), so that none outlives it.
// A game test program gets it with the game's test support
// (game/foundation/core/Tests/GameTests.cmake).

#include <utility>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/services/Installers.h"

namespace Game
{
    class AppRoot;
    class GameConfig;
    class GameDirector;
    class MainThreadDispatcher;
    class OfficeTable;
}

namespace GameTest
{
    class GameWorld
    {
    public:
        // The settings assets are new and empty but for the shipped office
        // table, the game settings skip the tutorial's hints; nothing is
        // bound until Build.
        GameWorld();
        // The same over the given office table (a world over other content
        // reads its own, and need not read the shipped one).
        explicit GameWorld(mrt::Ref<Game::OfficeTable> officeTable);
        ~GameWorld();
        GameWorld(const GameWorld&) = delete;
        GameWorld& operator=(const GameWorld&) = delete;

        // Binds the instance over the seam in place of the installers'
        // binding (or as the only one, when no installer binds it).
        GameWorld& Substitute(mrt::ClassInfo* seam, mrt::Ref<mrt::Object> instance);
        template <class Seam, class T> GameWorld& Substitute(const mrt::Ref<T>& instance)
        {
            return Substitute(mrt::TypeOf<Seam>::Get(), mrt::Ref<mrt::Object>(instance));
        }

        // Runs the installers, binds the substitutes, finishes installing and
        // resolves the director. Once.
        GameWorld& Build();

        // What the composition binds to the contract (Build first).
        template <class T> mrt::Ref<T> Get() { return container->Resolve<T>(); }

        // Lets go of everything the world made (what Build made and what the
        // container injected since); the destructor does it too.
        void TearDown();

        // The scene's components and the settings assets, filled by the test
        // before Build.
        mrt::Ref<Game::GameInstaller> game;
        mrt::Ref<Game::GameSettingsInstaller> settings;
        mrt::Ref<Game::GameConfig> config;
        // The application root of the world's scene, the running one while
        // the world lives; it does not go on with the start-up by itself.
        mrt::Ref<Game::AppRoot> root;

        mrt::Ref<injection::Container> container;
        mrt::Ref<Game::GameDirector> director;

    private:
        std::vector<std::pair<mrt::ClassInfo*, mrt::Ref<mrt::Object>>> m_Substitutes;
    };
}

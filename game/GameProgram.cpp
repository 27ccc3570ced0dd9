/*
 * Keeps one ordered list of managed assemblies, gives it out whole or as a prefix, and turns the
 * command line into settings of the game's services. Both compose functions ask the same helper
 * whether the run has a screen, so they agree on which switches count. Their choices go into
 * settings shared by the whole process, not into an object the caller holds.
 */
#include "game/GameProgram.h"

#include <cstring>

#include <strings.h>

#include "game/GameAssembly.h"
#include "game/flow/AppRoot.h"
#include "game/services/Installers.h"
#include "game/services/PlatformServices.h"
#include "game/services/sound/EngineAudioBackend.h"
#include "game/services/sound/EngineMicrophone.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/ui/UiRegistration.h"

namespace GameProgram
{
    const std::vector<Assembly>& Assemblies()
    {
        // Built once, on the first call, and kept until the program ends, so the returned
        // reference stays valid.
        static const std::vector<Assembly> s_Assemblies = [] {
            std::vector<Assembly> rows;
            for (const VezozEngine::ManagedAssemblyRow& row : VezozEngine::EngineAssemblies())
                rows.push_back({row.fileName, row.registerClasses});
            rows.push_back({VezozEngine::UI::kUiAssembly, &VezozEngine::UI::RegisterUiClasses});
            rows.push_back({VezozEngine::TextMesh::kTextMeshAssembly, &VezozEngine::TextMesh::RegisterTextMeshClasses});
            rows.push_back({TallowinCommonCore::kCommonFrameworkAssembly, &TallowinCommonCore::RegisterCommonFrameworkClasses});
            rows.push_back({Game::kGameAssembly, &Game::RegisterGameClasses});
            return rows;
        }();
        return s_Assemblies;
    }

    std::vector<Assembly> AssembliesThrough(const char* fileName)
    {
        std::vector<Assembly> rows;
        for (const Assembly& row : Assemblies())
        {
            rows.push_back(row);
            // The row is already added when its name is compared, which is why the named assembly
            // is included. The comparison minds case: "game.dll" matches nothing and gives all the
            // rows.
            if (fileName != nullptr && std::strcmp(row.fileName, fileName) == 0)
                break;
        }
        return rows;
    }

    void RegisterGame()
    {
        // An assembly that the start listed by name is filled here instead of a second one being
        // added.
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        if (game == nullptr)
            game = &mrt::Registry::Get().AddAssembly(Game::kGameAssembly);
        Game::RegisterGameClasses(*game);
    }

    namespace
    {
        bool WithoutScreens(int argc, const char* const* argv)
        {
            // Starts at 1 to pass over the program's own name. Case is ignored but the whole
            // argument must match: "-BatchMode" counts, "-batchmode=1" does not.
            for (int i = 1; i < argc; ++i)
                if (strcasecmp(argv[i], "-nographics") == 0 || strcasecmp(argv[i], "-batchmode") == 0)
                    return true;
            return false;
        }
    }

    void ComposePlayer(int argc, const char* const* argv)
    {
        Game::UseSavesOnDisk(true);
        Game::AppRoot::ScreensUnseen = WithoutScreens(argc, argv);
    }

    void ComposeWindowedPlayer(int argc, const char* const* argv)
    {
        // "-nographics" and "-batchmode" keep the silent, do-nothing stores,
        // and with nobody at a screen the root runs the start-up itself.
        if (WithoutScreens(argc, argv))
        {
            Game::AppRoot::StartScreenBypassed = true;
            return;
        }
        Game::PlatformServices::UseLocalStandIns(argc, argv);
        Game::UseEngineSound(true);
        Game::UseEngineMicrophone();
    }
}

#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/GameAssembly.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace
{
    // The game's classes derive from the framework's, which derive from the
    // core module's: the assemblies register in that order.
    EngineStartOptions MakeOptions()
    {
        EngineStartOptions options;
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.dll", nullptr});
        options.managedAssemblies.push_back(
            EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
        options.managedAssemblies.push_back(EngineManagedAssembly{TallowinCommonCore::kCommonFrameworkAssembly,
                                                                  &TallowinCommonCore::RegisterCommonFrameworkClasses});
        options.managedAssemblies.push_back(EngineManagedAssembly{Game::kGameAssembly, &Game::RegisterGameClasses});
        return options;
    }
}

const EngineStartOptions& PlayerDataEngineOptions()
{
    static const EngineStartOptions s_Options = MakeOptions();
    return s_Options;
}

#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

namespace PlayerDataBuild
{
    namespace
    {
        // Engine assemblies carry type 2, which lets a class asked of
        // "VezozEngine.dll" resolve in the engine's modules; the framework
        // and the game are user assemblies (0).
        int32_t AssemblyType(const char* fileName)
        {
            return std::strncmp(fileName, "VezozEngine", 11) == 0 ? 2 : 0;
        }
    }

    // The build's scripts in creation order and its assemblies in load order.
    void SetMonoManager(MonoManager& manager, const Build& build)
    {
        for (MonoScript* script : build.scripts)
            manager.GetScripts().push_back(PPtr<MonoScript>(script->GetInstanceID()));
        for (const EngineManagedAssembly& assembly : PlayerDataEngineOptions().managedAssemblies)
        {
            manager.GetAssemblyNames().push_back(assembly.fileName);
            manager.GetAssemblyTypes().push_back(AssemblyType(assembly.fileName));
        }
    }
}

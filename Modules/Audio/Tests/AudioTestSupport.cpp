#include "Modules/Audio/Tests/AudioSettingsRecorder.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void RegisterAudioModuleAssembly(mrt::Assembly& assembly)
    {
        assembly.Register<AudioTest::AudioSettings>("VezozEngine", "AudioSettings");
    }

    // The manager's tests need the engine's types and its module lists, and
    // a stand-in audio module assembly to hear the managed callbacks.
    void FillOptions(EngineStartOptions& options)
    {
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.AudioModule.dll", &RegisterAudioModuleAssembly});
    }

    const EngineTestSetup s_Setup(&FillOptions);
}

#include "Modules/Audio/Tests/AudioSettingsRecorder.h"
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "testing/EngineTestEnvironment.h"

RUNTIME_TYPE_RECORD(RigidbodyStandIn, &Vezoz::Component::s_TypeRecord, "Rigidbody", "", 54, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    void RegisterAudioModuleAssembly(mrt::Assembly& assembly)
    {
        assembly.Register<AudioTest::AudioSettings>("VezozEngine", "AudioSettings");
    }

    void RegisterAudioTestTypes()
    {
        RegisterTypeWithModule(RigidbodyStandIn::s_TypeRecord, "Audio", ProduceHelper<RigidbodyStandIn>);
    }

    // The manager's tests need the engine's types and its module lists, a
    // rigid body class (none exists before physics) and a stand-in audio
    // module assembly to hear the managed callbacks.
    void FillOptions(EngineStartOptions& options)
    {
        options.registerNativeTypes.push_back(&RegisterAudioTestTypes);
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.AudioModule.dll", &RegisterAudioModuleAssembly});
    }

    const EngineTestSetup s_Setup(&FillOptions);
}

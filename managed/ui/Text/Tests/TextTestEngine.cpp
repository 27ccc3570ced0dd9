// Starts the engine for the UI text tests with the engine's assemblies and
// the text classes in the UI assembly.

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "managed/ui/Text/FontData.h"
#include "testing/EngineAssemblies.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void RegisterUiTextClasses()
    {
        mrt::Assembly& ui = mrt::Registry::Get().AddAssembly("VezozEngine.UI.dll");
        ui.Register<VezozEngine::UI::FontData>("VezozEngine.UI", "FontData");
    }
    void FillOptions(EngineStartOptions& options)
    {
        AddEngineAssemblies(options);
        options.registerManagedClasses.push_back(&RegisterUiTextClasses);
    }
    // No scripting manager runs here: the stored-form tests need the field handlers.
    void AfterStart() { CreateManagedHandlerTables(); }
    const EngineTestSetup s_Setup(&FillOptions, &AfterStart);
}

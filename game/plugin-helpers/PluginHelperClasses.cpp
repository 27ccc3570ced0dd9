/*
 * Makes the helpers known to the runtime in one call: it registers the component and converter
 * classes with the assembly, hands the same assembly on to the project tool, and publishes one
 * native function by name.
 */
#include "game/plugin-helpers/PluginHelperClasses.h"

#include "game/plugin-helpers/BlurBehind.h"
#include "game/plugin-helpers/SceneComponents.h"
#include "game/plugin-helpers/VectorJsonConverters.h"
#include "game/plugin-helpers/project-tool/ProjectObjects.h"

namespace Game::PluginHelpers
{
    void RegisterPluginHelperClasses(mrt::Assembly& assembly)
    {
        // The converters derive from the JSON layer's base.
        jsonser::RegisterJsonSerializerClasses();
        assembly.Register<BlurBehind>("Game", "BlurBehind");
        assembly.Register<BlurBehindViewport>("Game", "BlurBehindViewport");
        assembly.Register<ScreenWidthScaler>("Game", "ScreenWidthScaler");
        assembly.Register<PlayModeObjectSwitcher>("Game", "PlayModeObjectSwitcher");
        assembly.Register<VectorJsonConverterBase>("Game", "VectorJsonConverterBase");
        assembly.Register<Vector2JsonConverter>("Game", "Vector2JsonConverter");
        assembly.Register<Vector3JsonConverter>("Game", "Vector3JsonConverter");
        assembly.Register<Vector4JsonConverter>("Game", "Vector4JsonConverter");
        ProjectTool::RegisterProjectToolClasses(assembly);
        // ScreenWidthScaler::Apply looks the function up under this same name; until this line has
        // run it gets an empty rectangle and leaves its object's scale alone.
        nativeservices::RegisterTypedEntryPoint<nativeservices::ScreenRectFunction>(nativeservices::kScreenRectEntryPoint, &ScreenRectOfObject);
    }
}

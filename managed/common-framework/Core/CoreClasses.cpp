/*
 * Gathers the registration of the core area's managed classes into one call, which hands the same
 * assembly to each group's register function in turn.
 */
#include "managed/common-framework/Core/CoreClasses.h"

#include "managed/common-framework/Core/AnalyticsService.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/common-framework/Core/CoroutineHost.h"
#include "managed/common-framework/Core/DebugConsole.h"
#include "managed/common-framework/Core/FrameworkComponent.h"
#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/common-framework/Core/HierarchyHelpers.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Core/MathHelpers.h"
#include "managed/common-framework/Core/ObjectSpawner.h"
#include "managed/common-framework/Core/StringHelpers.h"
#include "managed/common-framework/Core/VezozExtensions.h"

namespace TallowinCommonCore
{
    // A new group of core classes needs its call added here, placed after the group that registers
    // its parent classes.
    void RegisterCoreClasses(mrt::Assembly& assembly)
    {
        RegisterLoggerClasses(assembly);
        RegisterCommonBehaviourClasses(assembly);
        RegisterCommonUtilsClasses(assembly);
        RegisterMathHelpersClasses(assembly);
        RegisterStringHelpersClasses(assembly);
        RegisterGUIHelperClasses(assembly);
        RegisterCoroutineHostClasses(assembly);
        RegisterVezozExtensionsClasses(assembly);
        RegisterHierarchyHelpersClasses(assembly);
        RegisterObjectSpawnerClasses(assembly);
        RegisterDebugConsoleClasses(assembly);
        RegisterAnalyticsServiceClasses(assembly);
        // FrameworkComponent consists of a header alone and has no register function, so it is
        // registered directly.
        assembly.Register<FrameworkComponent>("TallowinCommonCore", "FrameworkComponent");
    }
}

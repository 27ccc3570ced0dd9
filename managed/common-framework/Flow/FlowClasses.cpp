/*
 * Enters the flow classes into the assembly's class table, under a single namespace, from one
 * call.
 */
#include "managed/common-framework/Flow/FlowClasses.h"

#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/DelayedInvocation.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/common-framework/Flow/GenericSingleton.h"
#include "managed/common-framework/Flow/SceneStartup.h"

namespace TallowinCommonCore
{
    void RegisterFlowClasses(mrt::Assembly& assembly)
    {
        constexpr const char* kNamespace = "TallowinCommonCore";
        assembly.Register<NamedObjectList>(kNamespace, "NamedObjectList");
        assembly.Register<TaggedObjectFilter>(kNamespace, "TaggedObjectFilter");
        assembly.Register<CommonUIElement>(kNamespace, "CommonUIElement");
        assembly.Register<AppState>(kNamespace, "AppState");
        assembly.Register<EffectItem>(kNamespace, "EffectItem");
        assembly.Register<EffectPlayer>(kNamespace, "EffectPlayer");
        assembly.Register<AppStateMachine>(kNamespace, "AppStateMachine");
        // Only the part that does not depend on T is registered here. RegisterRootClass adds the
        // closed GenericSingleton for each root, which derives from this class, so this call
        // belongs before it.
        assembly.Register<GenericSingletonCore>(kNamespace, "GenericSingletonCore");
        // Registers the iterators' base with its interfaces, then the iterators.
        RegisterDelayedInvocationClasses(assembly);
        // C++ enumerators carry no names at run time, so each mode is paired with its name by
        // hand; a new mode needs its own line here.
        assembly.Register<SceneLoadMode>(kNamespace, "SceneLoadMode")
            .Value("Immediate", SceneLoadMode::Immediate)
            .Value("AsyncAdditive", SceneLoadMode::AsyncAdditive)
            .Value("OnePerFrame", SceneLoadMode::OnePerFrame);
        assembly.Register<SceneEntry>(kNamespace, "SceneEntry");
        assembly.Register<SceneStartupData>(kNamespace, "SceneStartupData");
        assembly.Register<SceneStartup>(kNamespace, "SceneStartup");
    }
}

/*
 * Hands one assembly to the registration function of each framework area in turn, so a program
 * needs a single call for the whole framework.
 */
#include "managed/common-framework/CommonFramework.h"

#include "managed/common-framework/Core/CoreClasses.h"
#include "managed/common-framework/Effects/ParticleEffects.h"
#include "managed/common-framework/Flow/FlowClasses.h"
#include "managed/common-framework/Localization/LocalizationClasses.h"
#include "managed/common-framework/Social/SocialPlatformHelper.h"
#include "managed/common-framework/Telemetry/Telemetry.h"
#include "managed/common-framework/Text/TextClasses.h"
#include "managed/common-framework/Ui/UiClasses.h"
#include "managed/common-framework/Web/WebImageCache.h"

namespace TallowinCommonCore
{
    // One line per area; each area keeps its own list of classes.
    void RegisterCommonFrameworkClasses(mrt::Assembly& assembly)
    {
        // The header promises a fixed order, so keep these lines in sequence when an area is
        // added. A new area needs its include and its own line here.
        RegisterCoreClasses(assembly);
        RegisterTextClasses(assembly);
        RegisterLocalizationClasses(assembly);
        RegisterFlowClasses(assembly);
        RegisterFrameworkUiClasses(assembly);
        RegisterWebClasses(assembly);
        RegisterTelemetryClasses(assembly);
        RegisterEffectsClasses(assembly);
        RegisterSocialClasses(assembly);
    }
}
